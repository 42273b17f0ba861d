#pragma once

#include <QString>

#include <memory>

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
    /// Runs the box modally; closing it from its title bar is Cancel.
    static Answer ask(QWidget* parent, const QString& displayName);
    /// The answer a finished box gave.
    static Answer answerOf(const QMessageBox& box);
};

} // namespace Q7_NS
