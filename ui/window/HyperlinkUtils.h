#pragma once

#include <functional>

#include <QString>
#include <QUrl>

#include <string>
#include <vector>

namespace Q7_NS {

class DocPresentationContext;

/// What following a link may need from the desktop: opening an address, asking before an
/// address outside the web and mail is opened, and an alert.
class LinkDesktop_IF {
public:
    virtual ~LinkDesktop_IF() = default;
    /// Hands the address to the desktop's handler for its scheme.
    virtual void open(const QUrl& url) = 0;
    /// Asks whether to go on; `question` names the address in full. `agreed` runs when the user
    /// agrees, at once or later; never when the user declines.
    virtual void confirm(const QString& question, std::function<void()> agreed) = 0;
    virtual void alert(const QString& title, const QString& message) = 0;
};

/// The desktop's own LinkDesktop_IF: QDesktopServices and message boxes over the window worked
/// in, shown with `open()`.
class QtLinkDesktop final : public LinkDesktop_IF {
public:
    void open(const QUrl& url) override;
    void confirm(const QString& question, std::function<void()> agreed) override;
    void alert(const QString& title, const QString& message) override;
};

/// Questions about the links of a window's selection, and testing and removing them.
class PWHyperlinkUtils {
public:
    /// The kinds of link target.
    enum LinkTarget : int {
        LinkTargetWeb = 0,
        LinkTargetPage = 1,
        LinkTargetEmail = 2,
        LinkTargetFile = 3,
        LinkTargetOther = 4,
        LinkTargetMultiple = 10,
        LinkTargetNone = 20,
    };
    /// The scheme of links to a page of the document; the page's identifier is the fragment.
    static constexpr const char* kPageScheme = "zoziveduvezivazar";

    /// What testing one address does.
    enum class LinkAction {
        GotoPage,          ///< a page of this document
        Open,              ///< web pages: opened at once
        ConfirmMail,       ///< mail: the address shown, opened after the user agreed
        ConfirmOpen,       ///< files and other schemes: opened after the user agreed
        ConfirmShowFolder, ///< a program or launcher: never run, its folder is shown
        Nothing,           ///< an address that does not parse
    };

    static bool canShowHyperlinkPopover(DocPresentationContext& context);
    /// The distinct link addresses of the selection in selection order; unparsable ones left out.
    static std::vector<QUrl> selectedUniqueURLs(DocPresentationContext& context);
    static std::size_t numberOfSelectedUniqueURLs(DocPresentationContext& context);
    static bool selectionHasHyperlinks(DocPresentationContext& context);
    static int selectedLinkTargetType(DocPresentationContext& context);
    /// The kind of one address, by its scheme compared exactly.
    static int linkTargetTypeForURL(const QUrl& url);
    /// What testing the address does; reads the file system for a file address.
    static LinkAction actionForURL(const QUrl& url);
    /// Follows an address as a link is followed, asking first where the address leads outside
    /// the web; false for an address that leads to no page outside the document (a page of it,
    /// or one that does not parse), which is not followed. `desktop` outlives its question.
    static bool followURL(const QUrl& url, LinkDesktop_IF& desktop);
    /// Follows the selection's one link (nothing with none or several).
    static void testSelectedLink(DocPresentationContext& context, LinkDesktop_IF& desktop);
    static void testSelectedLink(DocPresentationContext& context);
    /// Takes the links out of the selection as one undoable step: a text range keeps the links'
    /// display texts in their styles; selected graphics lose their links.
    static void removeHyperlinksFromSelection(DocPresentationContext& context);
};

} // namespace Q7_NS
