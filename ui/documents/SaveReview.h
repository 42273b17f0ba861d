#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QMessageBox;
class QWidget;

namespace Q7_NS {

/// The question put before an edited document closes: save it, close it without saving, or
/// keep it open.
class SaveReview {
public:
    enum class Answer { Save, DontSave, Cancel };

    /// The box asked over `parent` for the document's display name, not yet run: "Save" the
    /// default, "Cancel" the escape.
    static std::unique_ptr<QMessageBox> makeBox(QWidget* parent, const QString& displayName);
    /// The answer a finished box gave.
    static Answer answerOf(const QMessageBox& box);
};

/// The question shown over its window with open(): no loop waits for the answer. Whatever waits
/// for it (the close that asked, a second close, a quit) is told the answer once; a box that goes
/// with its window answers Cancel. One is up at a time in the program: a close whose question
/// comes due meanwhile asks once it is answered. Quit pressed in the box is the program's Quit,
/// which takes this answer as its own for the document.
class SaveReviewQuestion final : public QObject {
public:
    using Answered = std::function<void(SaveReview::Answer)>;

    /// Shows the question over `parent` (window-modal) and returns at once.
    static SaveReviewQuestion* open(QWidget* parent, const QString& displayName, Answered answered);
    ~SaveReviewQuestion() override;
    /// Another wait for the same answer; the box is brought to the front.
    void join(Answered answered);
    void raise();
    QMessageBox* box() const;

    /// Whether a question is up, unanswered.
    static bool anyUp() { return up() != nullptr; }
    /// The question up, unanswered; null when none is.
    static SaveReviewQuestion* up();
    /// Runs `then` from the program's own loop once no question is up (at once when none is);
    /// dropped when `guard` has gone by then.
    static void whenNoneUp(QObject* guard, std::function<void()> then);

private:
    explicit SaveReviewQuestion(QMessageBox& box);
    void answer(SaveReview::Answer answer);

    std::vector<Answered> m_waiting;
    bool m_answered = false;
};

} // namespace Q7_NS
