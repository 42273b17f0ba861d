#pragma once

#include "core_engine/styles/q7_font_platform_if.h"

namespace Q7_NS {

/// The engine's warnings as a warning box with one button, shown over the window worked in
/// and never waited for.
class DesktopAlertPresenter : public AlertPresenter_IF {
public:
    void showAlert(const std::string& title, const std::string& message, const std::string& button) override;
};

} // namespace Q7_NS
