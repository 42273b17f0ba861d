/*
 * Turns a numeric tag into a URL and passes it to the opener. Help tags become files under the
 * help folder and other tags become addresses, so at most one of the two opening methods serves a
 * tag. A tag that resolves to nothing returns false without reaching the opener.
 */
#include "ui/shell/HelpPages.h"

#include "ui/widgets/DesktopOpening.h"
#include "ui/window/WebPages.h"

#include <system_error>

namespace Q7_NS {

HelpPages::HelpPages(std::filesystem::path helpFolder, Opener opener)
    : m_table(webAddressesResource())
    , m_helpFolder(std::move(helpFolder))
    , m_opener(opener ? std::move(opener) : Opener([](const QUrl& url) { return openOnDesktop(url, nullptr); }))
{
}

QUrl HelpPages::helpPageURL(int tag) const
{
    if (!HelpAndWebPages::isHelpTag(tag) || m_helpFolder.empty())
        return {};
    const std::optional<std::string> page = m_table.entryForTag(tag);
    if (!page)
        return {};
    // From the path, not pasted text: spaces and non-ASCII folders come out escaped.
    const std::filesystem::path file = (m_helpFolder / *page).lexically_normal();
    return QUrl::fromLocalFile(QString::fromStdString(file.string()));
}

bool HelpPages::openHelpPageForTag(int tag) const
{
    const QUrl url = helpPageURL(tag);
    return !url.isEmpty() && m_opener(url);
}

bool HelpPages::dispatchURLWithTag(int tag) const
{
    // A help tag's entry is a page path relative to the help folder, not an address.
    if (HelpAndWebPages::isHelpTag(tag))
        return false;
    const std::optional<std::string> address = m_table.entryForTag(tag);
    if (!address)
        return false;
    // Strict parsing makes a malformed address invalid instead of repairing it.
    const QUrl url(QString::fromStdString(*address), QUrl::StrictMode);
    return url.isValid() && m_opener(url);
}

std::string HelpPages::webAddressesResource() { return WebPages::resourceText(); }

std::filesystem::path programHelpFolder()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    // Drops the file name and its folder: /opt/x/bin/prog gives /opt/x.
    const std::filesystem::path prefix = program.parent_path().parent_path();
    for (const std::filesystem::path& folder : {prefix / kInstalledHelpFolder, prefix / "resources" / "help"}) {
        // With the error code, a folder that cannot be examined counts as lacking the page and
        // nothing is thrown.
        if (std::filesystem::exists(folder / "getting-started.html", error))
            return folder;
    }
    return {};
}

} // namespace Q7_NS
