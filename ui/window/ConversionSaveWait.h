#pragma once

#include "integration/images/q7_image_conversion.h"
#include "ui/services/SaveCommitWait.h"

#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

class QWidget;

namespace Q7_NS {

class Document;
class DocWindow_IF;
class ImageConversionBar;

/// A save asked for while pictures of the document are still being converted. The file is to
/// hold the converted pictures, never their placeholders, and the window must go on answering
/// meanwhile: the save waits in a loop of the program's own events, with the window's
/// conversion strip saying so. Cancel or Escape there stop the conversions, and the save goes
/// on with everything else: a picture whose insertion is the last step is taken back out, as
/// the strip's Cancel always does, and one with later steps after it keeps its source bytes.
/// While it waits the user goes on working: the file is written once the wait ends, with every
/// change made until then. A close, a quit or another save asked for meanwhile follows the
/// save.
class ConversionSaveWait final : public QObject, private ImageConversionListener_IF {
public:
    /// The conversions still running of pictures the document shows (body or master pages).
    static std::vector<std::shared_ptr<ImageConversion>> running(Document& document);
    /// Returns at once when no picture of the window's document is being converted; otherwise
    /// waits until none is. False when nothing is to be saved: the window went away meanwhile,
    /// or another save of the document already waits.
    static bool waitBeforeSave(DocWindow_IF& window);
    /// Whether a save of the document is waiting for its pictures.
    static bool waiting(const Document& document);
    /// What the strip says while the save waits for that many pictures.
    static QString label(std::size_t pictures);

    ~ConversionSaveWait() override;
    ConversionSaveWait(const ConversionSaveWait&) = delete;
    ConversionSaveWait& operator=(const ConversionSaveWait&) = delete;

private:
    explicit ConversionSaveWait(DocWindow_IF& window);
    /// Runs the program's events until no picture of the document converts; false when the
    /// window went away meanwhile.
    bool run();
    /// Cancel and Escape: every conversion the save waits for stops.
    void cancel();
    void conversionStarted(const std::shared_ptr<ImageConversion>& conversion) override;
    void conversionEnded(const std::shared_ptr<ImageConversion>& conversion) override;

    Document& m_document;
    QPointer<QWidget> m_window;
    QPointer<ImageConversionBar> m_strip;
    QEventLoop m_loop;
    /// What asks to close, quit or save meanwhile waits for this save.
    std::unique_ptr<SaveCommitWait::Hold> m_hold;
};

} // namespace Q7_NS
