#pragma once

namespace Q7_NS {

// The named notifications a document window posts through the shell's notification centre,
// each with the window's controller (or its view organiser) as object.

/// A bar of a window starts or ends sliding: every window keeps its view still meanwhile and
/// draws it fully once at the end.
inline constexpr const char* PWNotificationBeginResizeAnimation = "PWNotificationBeginResizeAnimation";
inline constexpr const char* PWNotificationEndResizeAnimation = "PWNotificationEndResizeAnimation";
/// The side bar or the information bar has come or gone (posted once it has finished sliding).
inline constexpr const char* PWNotificationSidebarVisibilityChange = "PWNotificationSidebarVisibilityChange";
inline constexpr const char* PWNotificationKeyModifierPanelVisibilityChange =
    "PWNotificationKeyModifierPanelVisibilityChange";

} // namespace Q7_NS
