/*
 * Free helpers for the interface that keep no state between calls beyond constant patterns. The
 * text tests either match a whole string against a pattern or let QUrl parse it and then compare
 * the scheme as typed. The system queries reduce what Qt reports to plain numbers, with a fallback
 * value for what is not recognised. The two font reports share one routine, which asks the font
 * manager about each font and writes the message that a caller can show with showAlertPopover.
 */
#include "ui/widgets/InterfaceUtilities.h"

#include "ui/widgets/PWAlertPopoverViewController.h"
#include "ui/widgets/QCPopover.h"

#include "core_engine/styles/q7_font_if.h"
#include "core_engine/styles/q7_font_manager.h"

#include <QGuiApplication>
#include <QPageSize>
#include <QPalette>
#include <QRegularExpression>
#include <QScreen>
#include <QSysInfo>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <iterator>
#include <vector>

namespace Q7_NS {

namespace {

bool matchesWhole(const QString& text, const QString& pattern)
{
    // The anchoring wraps the pattern as one group, so alternatives inside it are bound to both
    // ends of the text too.
    const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern));
    return expression.match(text).hasMatch();
}

/// The scheme as written: the text before the first ":", letter case kept.
QString writtenScheme(const QString& text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : text.left(colon);
}

} // namespace

bool isEmailAddress(const QString& text)
{
    // Top-level labels run to 63 letters (".museum", ".photography") and the local part may
    // carry "+" tags; both were refused by a pattern that stopped at four letters.
    static const QString pattern = QStringLiteral(
        R"(([a-zA-Z0-9_\-\.\+]+)@((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.)|(([a-zA-Z0-9\-]+\.)+))([a-zA-Z]{2,63}|[0-9]{1,3})(\]?))");
    return matchesWhole(text, pattern);
}

bool isUUIDString(const QString& text)
{
    static const QString pattern =
        QStringLiteral("[a-zA-Z0-9]{8}-[a-zA-Z0-9]{4}-[a-zA-Z0-9]{4}-[a-zA-Z0-9]{4}-[a-zA-Z0-9]{12}");
    return matchesWhole(text, pattern);
}

QString standardPaperName(double widthMillimetres, double heightMillimetres)
{
    // A landscape page is the same paper turned: it keeps the paper's name.
    const QPageSize size(QSizeF(widthMillimetres, heightMillimetres), QPageSize::Millimeter, QString(),
                         QPageSize::FuzzyOrientationMatch);
    // A size that fits no standard paper has the id Custom, and its generated name is withheld.
    // 297 by 210 mm gives "A4", as 210 by 297 does.
    return size.id() != QPageSize::Custom ? size.name() : QString();
}

bool isValidURLString(const QString& text)
{
    // Strict parsing refuses text that the tolerant mode would repair. No scheme is required, so a
    // relative reference such as "abc" passes.
    return !text.isEmpty() && QUrl(text, QUrl::StrictMode).isValid();
}

bool isWebURLString(const QString& text)
{
    const QString scheme = writtenScheme(text);
    return isValidURLString(text) && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool isFileURLString(const QString& text)
{
    return isValidURLString(text) && writtenScheme(text) == QLatin1String("file");
}

void getOSVersion(unsigned* major, unsigned* minor, unsigned* patch)
{
    unsigned parts[3] = {10, 0, 0};
    // "6.1.0-18-amd64": the three leading numbers; anything shorter counts as unreadable.
    static const QRegularExpression release(QStringLiteral(R"(^(\d+)\.(\d+)\.(\d+))"));
    const QRegularExpressionMatch match = release.match(QSysInfo::kernelVersion());
    if (match.hasMatch()) {
        // Capture 0 is the whole match, so the numbers start at group 1.
        for (int i = 0; i < 3; ++i)
            parts[i] = match.captured(i + 1).toUInt();
    }
    if (major)
        *major = parts[0];
    if (minor)
        *minor = parts[1];
    if (patch)
        *patch = parts[2];
}

unsigned getSystemArchitecture()
{
    const QString cpu = QSysInfo::currentCpuArchitecture();
    if (cpu == QLatin1String("x86_64") || cpu == QLatin1String("i386"))
        return 10;
    // The prefix covers the 64-bit names as well as the plain one.
    if (cpu.startsWith(QLatin1String("power")))
        return 2;
    return 0;
}

float maxScreenBackingScaleFactor()
{
    float scale = 1.0F;
    for (const QScreen* screen : QGuiApplication::screens())
        scale = std::max(scale, static_cast<float>(screen->devicePixelRatio()));
    return scale;
}

bool isDarkAppearance(const QPalette& palette)
{
    // Equal lightness counts as light.
    return palette.color(QPalette::WindowText).lightness() > palette.color(QPalette::Window).lightness();
}

namespace {

using CanTakeState = bool (FontManagerImpl::*)(const Font_IF&, bool) const;

// Bold and italic differ only in the manager's test, passed as a member pointer, and in the word
// for the message. With one of three fonts lacking the face the result is 1; an empty set gives 2.
// The message is written only when some font lacks the face, so a result of 2 leaves the caller's
// text as it was.
int reportUnavailableFaces(const std::set<const Font_IF*>& fonts, bool state, QString& message, CanTakeState canTake,
                           const QString& stateWord)
{
    const FontManagerImpl& manager = FontManagerImpl::instance();
    std::vector<const Font_IF*> lacking;
    for (const Font_IF* font : fonts) {
        if (font && !(manager.*canTake)(*font, state))
            lacking.push_back(font);
    }
    if (lacking.empty())
        return 2;
    // Built by appending, never through a format: a display name is any Unicode text and may
    // itself contain "%".
    QString text;
    for (size_t i = 0; i < lacking.size(); ++i) {
        if (i > 0)
            text += QLatin1Char('\n');
        text += QChar(0x2018) + QString::fromStdString(lacking[i]->getNames().displayName) + QChar(0x2019) +
                QStringLiteral(" is not available in ") + stateWord;
    }
    message = text;
    return lacking.size() == fonts.size() ? 0 : 1;
}

} // namespace

int reportUnavailableBoldFonts(const std::set<const Font_IF*>& fonts, bool bold, QString& message)
{
    return reportUnavailableFaces(fonts, bold, message, &FontManagerImpl::canSetBold,
                                  bold ? QStringLiteral("bold") : QStringLiteral("non-bold"));
}

int reportUnavailableItalicFonts(const std::set<const Font_IF*>& fonts, bool italic, QString& message)
{
    return reportUnavailableFaces(fonts, italic, message, &FontManagerImpl::canSetItalic,
                                  italic ? QStringLiteral("italic") : QStringLiteral("non-italic"));
}

QCPopover* showAlertPopover(const QString& message, QWidget* view, PopoverEdge edge, std::function<void()> onClose)
{
    auto* content = new PWAlertPopoverViewController();
    content->setUserMsg(message);
    auto* popover = new QCPopover(view);
    popover->setContentWidget(content);
    // Set before the popover is shown, so the callback is in place however soon it closes.
    popover->setOnClose(std::move(onClose));
    popover->showRelativeToRect(view ? view->rect() : QRect(), view, edge);
    return popover;
}

QString fileSizeString(uint64_t bytes)
{
    static const char* const units[] = {"bytes", "KB", "MB", "GB", "TB"};
    constexpr size_t kLastUnit = std::size(units) - 1;
    if (bytes <= 1000)
        return QString::asprintf("%llu %s", static_cast<unsigned long long>(bytes), units[0]);
    // Anything from 1001 bytes up is divided at least once, and again while more than 1000
    // remains. 1500000 becomes 1500, then 1.5, giving "1.5 MB"; exactly 1000000 stops at 1000 and
    // reads "1000.0 KB".
    double quotient = static_cast<double>(bytes);
    size_t unit = 0;
    // Beyond terabytes the count stays in terabytes rather than running off the table.
    do {
        quotient /= 1000.0;
        ++unit;
    } while (quotient > 1000.0 && unit < kLastUnit);
    // The number of decimals follows the byte count, not the unit reached. Below a million the
    // cast drops the fraction instead of rounding: 1999 bytes read "1 KB".
    QString text;
    if (bytes < 1000000)
        text = QString::asprintf("%llu %s", static_cast<unsigned long long>(quotient), units[unit]);
    else if (bytes < 1000000000)
        text = QString::asprintf("%4.1f %s", quotient, units[unit]);
    else
        text = QString::asprintf("%4.2f %s", quotient, units[unit]);
    // The minimum width of four pads short numbers, so 1.5 comes out with a leading space that is
    // removed here.
    return text.trimmed();
}

} // namespace Q7_NS
