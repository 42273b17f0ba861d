/*
 * Finds a web page's address by tag and follows it, or alerts the user when that fails.
 * openWebPageForTag takes the desktop and the table from the installed route, each falling back
 * separately to a static of its own.
 */
#include "ui/window/WebPages.h"

#include "ui/window/HyperlinkUtils.h"

#include <QFile>
#include <QObject>

namespace Q7_NS {

WebPages::WebPages() : WebPages(resourceText()) {}

WebPages::WebPages(const std::string& addresses) : m_table(addresses) {}

QUrl WebPages::address(int tag) const
{
    // Help tags count as having no web address, so open() answers them with the alert.
    if (HelpAndWebPages::isHelpTag(tag))
        return {};
    const std::optional<std::string> entry = m_table.entryForTag(tag);
    if (!entry)
        return {};
    // Strict parsing rejects a malformed address instead of repairing it; the page is then treated
    // as having none.
    const QUrl url(QString::fromStdString(*entry), QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

bool WebPages::open(int tag, const QString& pageName, LinkDesktop_IF& desktop) const
{
    const QUrl url = address(tag);
    // An address that leads nowhere outside the program counts as none.
    if (!url.isEmpty() && PWHyperlinkUtils::followURL(url, desktop))
        return true;
    desktop.alert(QObject::tr("No Web Page"),
                  QObject::tr("This copy of Pagewick Vuzuzuzaz has no web address for its %1.").arg(pageName));
    return false;
}

std::string WebPages::resourceText()
{
    QFile file(QStringLiteral(":/pagewick/web-addresses.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

bool openWebPageForTag(int tag, const QString& pageName)
{
    const WebPageRoute& route = WebPageSeam::installed();
    // Stateless, and there for a question answered after this returns.
    static QtLinkDesktop ownDesktop;
    LinkDesktop_IF& desktop = route.desktop ? *route.desktop : static_cast<LinkDesktop_IF&>(ownDesktop);
    if (route.pages)
        return route.pages->open(tag, pageName, desktop);
    // Built only when a call first finds no table in the route, so the resource is read at most
    // once here.
    static const WebPages program;
    return program.open(tag, pageName, desktop);
}

} // namespace Q7_NS
