#pragma once

#include "ui/documents/SaveJob.h"

#include <QObject>
#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

namespace Q7_NS {

/// The question put when a save's file on disk is not the one the document last read or wrote
/// (another program wrote, moved or deleted it), shown over the window with open(): no loop
/// waits for the answer, which comes once, later. "Save As…" goes on to a file dialog, shown
/// the same way. A question that goes with its window unanswered answers Cancel.
class DiskQuestion final : public QObject {
public:
    /// Keep: write over the file (Keep Mine), or at the old place again (Save Here).
    enum class Answer { SaveAs, Keep, Reload, Cancel };
    /// `chosen` is the file chosen for Save As.
    using Answered = std::function<void(Answer answer, const QString& chosen)>;

    static constexpr const char* kTitle = "The File Was Changed by Another Program";
    static constexpr const char* kGoneTitle = "The File Was Moved or Deleted";

    /// Shows the question about the file at `path` over `parent` (window-modal) and returns at
    /// once. "Save As…" is the default, since it loses neither this document nor the other
    /// program's file; `movedTo` names where a moved file went, when that is known; the file
    /// dialog of Save As starts at `saveAsStart`.
    static DiskQuestion* open(QWidget* parent, const QString& path, SaveJob::DiskChange change,
                              const QString& movedTo, const QString& saveAsStart, Answered answered);
    /// The question's text.
    static QString message(const QString& path, SaveJob::DiskChange change, const QString& movedTo);

    /// What the saves of a window ask with: this question over `window`, its Save As starting
    /// at `saveAsStart()`, naming where a file that is gone went when the save's look found it.
    /// Reload gives the save up and then runs `reload` from the program's own loop (it closes
    /// the window).
    static SaveJob::Ask asker(QWidget* window, std::function<QString()> saveAsStart, std::function<void()> reload);

    ~DiskQuestion() override;

private:
    DiskQuestion(QMessageBox& box, Answered answered, QString saveAsStart);
    void clicked(Answer answer);
    void chooseElsewhere();
    void answer(Answer answer, const QString& chosen = QString());

    Answered m_answered;
    QString m_saveAsStart;
    bool m_done = false;
};

} // namespace Q7_NS
