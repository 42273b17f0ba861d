#pragma once

#include "integration/images/q7_image_conversion.h"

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
class InputRefusal;

/// A save asked for while pictures of the document are still being converted. The file is to
/// hold the converted pictures, never their placeholders, and the window must go on answering
/// meanwhile: the save waits in a loop of the program's own events, with the window's
/// conversion strip saying so. Cancel or Escape there stop the conversions, and the save goes
/// on with everything else: a picture whose insertion is the last step is taken back out, as
/// the strip's Cancel always does, and one with later steps after it keeps its source bytes.
/// While it waits nothing else edits the document: keys, clicks, drops and commands in the
/// program's windows are refused with a beep (an alert raised meanwhile can still be
/// answered), and the document's windows do not close.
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
    /// The strip (and any dialog or alert) stays usable; Escape cancels.
    std::unique_ptr<InputRefusal> m_refusal;
};

} // namespace Q7_NS
