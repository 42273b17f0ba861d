#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <set>

class QPalette;
class QWidget;

namespace Q7_NS {

class Font_IF;
class QCPopover;
enum class PopoverEdge;

/// Whole-text tests. An e-mail address has a local part of letters, digits and "_-.+", then
/// "@", then dot-ended host labels or a bracketed dotted numeric host, then a top-level label
/// of 2 to 63 letters or 1 to 3 digits.
bool isEmailAddress(const QString& text);
/// Groups of 8, 4, 4, 4 and 12 letters or digits joined by hyphens (any letters, any case).
bool isUUIDString(const QString& text);
/// The standard name ("A4", "Letter / ANSI A") of the paper a page size in millimetres matches
/// in either orientation, else no name.
QString standardPaperName(double widthMillimetres, double heightMillimetres);
/// A text a URL can be made of; a web URL's scheme is exactly "http" or "https", a file URL's
/// exactly "file" (an upper-case scheme is neither).
bool isValidURLString(const QString& text);
bool isWebURLString(const QString& text);
bool isFileURLString(const QString& text);

/// The running system's version as three numbers (the kernel's release); 10, 0, 0 when it
/// cannot be read. Each pointer may be null.
void getOSVersion(unsigned* major, unsigned* minor, unsigned* patch);
/// 10 for x86, 2 for PowerPC, 0 for any other processor.
unsigned getSystemArchitecture();
/// The largest device pixel ratio of the screens, at least 1 (1 without screens).
float maxScreenBackingScaleFactor();
/// A palette is dark when its window text is lighter than its window.
bool isDarkAppearance(const QPalette& palette);

/// Whether the fonts of a text selection can all be made bold (or not bold): 2 when every font
/// can, 1 when some cannot, 0 when none can. For 0 and 1, `message` gets one line per font that
/// cannot, naming it by its display name as it stands (any script, "%" included).
int reportUnavailableBoldFonts(const std::set<const Font_IF*>& fonts, bool bold, QString& message);
/// The twin of reportUnavailableBoldFonts for italic and upright faces.
int reportUnavailableItalicFonts(const std::set<const Font_IF*>& fonts, bool italic, QString& message);

/// Shows the message in a transient popover beside `view` (at the cursor's screen when null),
/// which closes itself at the next click elsewhere and deletes itself when closed. `onClose`
/// (may be empty) runs once when it closes. Returns the popover, owned by itself.
QCPopover* showAlertPopover(const QString& message, QWidget* view, PopoverEdge edge,
                            std::function<void()> onClose = {});

/// A byte count as text in powers of 1000: "0 bytes" ... "1000 bytes", "1 KB", "1.5 MB",
/// "1000.00 MB", "1.23 GB" (whole numbers below 10^6 bytes, one fraction digit below 10^9,
/// two from there on).
QString fileSizeString(uint64_t bytes);

} // namespace Q7_NS
