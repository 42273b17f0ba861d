#pragma once

#include "core_engine/foundation/q7_interaction_services.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

class QMessageBox;

namespace Q7_NS {

/// The engine's questions put to the person at the desktop: an application-modal message box
/// with the question's title, text and buttons, the first button the default.
class DesktopModalAlert : public ModalAlert_IF {
public:
    int runModalAlert(const std::string& title, const std::string& message,
                      const std::vector<std::string>& buttons) override;

    /// The box the question shows, not yet run: its buttons in the order given, the first the
    /// default; Escape picks a button that declines or cancels when there is one.
    static std::unique_ptr<QMessageBox> makeBox(const QString& title, const QString& message,
                                                const std::vector<std::string>& buttons);
};

} // namespace Q7_NS
