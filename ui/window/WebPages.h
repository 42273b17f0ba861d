#pragma once

#include "application/q7_help_pages.h"
#include "core_engine/foundation/q7_seam.h"

#include <QString>
#include <QUrl>

#include <memory>
#include <string>

namespace Q7_NS {

class LinkDesktop_IF;

/// The program's web pages by tag (3000 its home page, 3001 its video tutorials, 3005 its
/// templates), from its address resource, opened the way a document's links are followed: a web
/// address at once, any other only once the user agreed. A page without an address is said to
/// have none rather than the request coming to nothing.
class WebPages {
public:
    /// The table of the program's address resource.
    WebPages();
    /// The table of `addresses`, one "tag address" a line.
    explicit WebPages(const std::string& addresses);

    /// The address registered for the tag; empty when there is none.
    QUrl address(int tag) const;
    /// Opens the tag's page through `desktop`, `pageName` naming it in the alert when there is
    /// no address for it; false when nothing was opened or asked.
    bool open(int tag, const QString& pageName, LinkDesktop_IF& desktop) const;

    /// The text of the program's address resource.
    static std::string resourceText();

private:
    HelpAndWebPages m_table;
};

/// What the program's web pages are opened with: the desktop (asking and alerts included) and
/// the table. Empty members stand for the program's own; a test installs its recorder.
struct WebPageRoute {
    std::shared_ptr<LinkDesktop_IF> desktop;
    std::shared_ptr<const WebPages> pages;
};

using WebPageSeam = Seam<WebPageRoute>;

/// Opens the tag's page along the installed route.
bool openWebPageForTag(int tag, const QString& pageName);

} // namespace Q7_NS
