#pragma once

#include "integration/images/q7_image_conversion.h"

#include <QString>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;
class QToolButton;
class QShortcut;

namespace Q7_NS {

class Document;
class DocPresentationContext;

/// The strip over a document window's information bar that shows pictures being converted for
/// its document, with a Cancel button (and Escape). It follows each picture through the undo
/// history: an undo that takes the picture away cancels its conversion, a redo starts it
/// again; a finished picture is drawn at once; a failed one is told of in an alert, and its
/// placeholder is taken back by an undo while its insertion is the last step. A long task of
/// the window's own (a long paste) shows in it too, with how far it has come, in place of the
/// conversions while it runs; Cancel and Escape then stop that task.
class ImageConversionBar : public QWidget, private ImageConversionListener_IF {
    Q_OBJECT

public:
    ImageConversionBar(Document& document, QWidget* parent);
    ~ImageConversionBar() override;
    ImageConversionBar(const ImageConversionBar&) = delete;
    ImageConversionBar& operator=(const ImageConversionBar&) = delete;

    /// The window's context, which redraws the finished pictures (not owned; may be null).
    void setContext(DocPresentationContext* context) { m_context = context; }
    /// Cancels every conversion of a picture this document holds (the Cancel button, Escape).
    void cancelConversions();

    /// Shows the task with its label until endTask; `cancel` is what Cancel and Escape do, and
    /// `cancelTip` (the long paste's when empty) says so on the button. A task that cannot
    /// tell how far it has come (`measured` false) shows a busy bar.
    void showTask(const QString& label, std::function<void()> cancel, const QString& cancelTip = QString(),
                  bool measured = true);
    /// How far the task has come, 0 to 100.
    void setTaskProgress(int percent);
    void endTask();
    bool taskShown() const { return static_cast<bool>(m_taskCancel); }

    QLabel* message() const { return m_message; }
    QProgressBar* progress() const { return m_progress; }
    /// The Escape key of the strip (enabled while something can be cancelled).
    QShortcut* escapeShortcut() const { return m_escape; }
    QToolButton* cancelButton() const { return m_cancel; }
    /// The conversions whose pictures the document holds and that still run.
    std::size_t conversionsShown() const;

    /// Whether a graphic of the document (body or master, in groups too) shows a picture of
    /// the conversion.
    static bool documentHolds(Document& document, const ImageConversion& conversion);

protected:
    /// Follows the size of the bar it lies over.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class DocumentWatch;
    /// A conversion heard of, and where its picture came into this document's history.
    struct Followed {
        std::weak_ptr<ImageConversion> conversion;
        /// The undo count right after the picture was inserted; none until it was.
        std::optional<std::size_t> insertedAt;
        /// Cancelled because an undo took its picture away: a redo starts it again.
        bool cancelledByUndo = false;
        /// Cancelled by the user: its insertion is taken back, without an alert.
        bool cancelledByUser = false;
        /// A picture of the file the window opened: only drawn when ready, never taken back.
        bool fromFile = false;
    };

    void conversionStarted(const std::shared_ptr<ImageConversion>& conversion) override;
    void conversionEnded(const std::shared_ptr<ImageConversion>& conversion) override;
    void commandDone();
    void commandUndone();
    /// Takes the insertion back when it is still the last step and the picture is there.
    void takeBackInsertion(const Followed& followed, const ImageConversion& conversion);
    void showFailure(const std::string& reason);
    /// Cancel and Escape: the task when one shows, else the conversions.
    void cancelShown();
    /// The whole document drawn again, now: what a picture's placeholder showed changed.
    void redrawDocument();
    void refresh();
    Followed* find(const ImageConversion& conversion);

    Document& m_document;
    DocPresentationContext* m_context = nullptr;
    std::unique_ptr<DocumentWatch> m_watch;
    std::vector<Followed> m_followed;
    QLabel* m_message;
    QProgressBar* m_progress;
    QToolButton* m_cancel;
    QShortcut* m_escape;
    QString m_taskLabel;
    std::function<void()> m_taskCancel;
};

} // namespace Q7_NS
