#pragma once

#include "core_engine/foundation/q7_interaction_services.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

class QMessageBox;

namespace Q7_NS {

/// The engine's questions put to the person at the desktop: an application-modal message box
/// with the question's title, text and buttons, the first button the default. A question whose
/// answer the engine waits for runs the box's own loop; a notice is shown and left.
class DesktopModalAlert : public ModalAlert_IF {
public:
    /// While the box waits, the window it stands over keeps its widgets: a close of it that
    /// comes due meanwhile waits for the answer. The box may go with its window all the same
    /// (deleted by other means): the answer is then the one a person who walks away gives.
    int runModalAlert(const std::string& title, const std::string& message,
                      const std::vector<std::string>& buttons) override;
    void tellUser(const std::string& title, const std::string& message) override;

    /// A notice with one button over the window worked in, window-modal and shown with `open()`:
    /// it returns at once and the box goes once read.
    static QMessageBox* showNotice(const QString& title, const QString& message, const QString& button);

    /// The box the question shows, not yet run: its buttons in the order given, the first the
    /// default; Escape picks a button that declines or cancels when there is one.
    static std::unique_ptr<QMessageBox> makeBox(const QString& title, const QString& message,
                                                const std::vector<std::string>& buttons);
};

} // namespace Q7_NS
