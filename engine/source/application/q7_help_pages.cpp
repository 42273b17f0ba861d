/*
 * Builds one map from numeric tags to help page names and web addresses, which entryForTag() then
 * looks up. The help rows come from a fixed table, the web rows from the text given to the
 * constructor, and the two tag ranges do not overlap.
 */
#include "application/q7_help_pages.h"

#include <charconv>
#include <sstream>

namespace Q7_NS {

namespace {

struct HelpPage {
    int tag;
    const char* page;
};

// Both the constructor and isHelpTag() read this table, so a row added here is known to both.
constexpr HelpPage kHelpPages[] = {
    {2000, "creating-a-new-document.html"},
    {2001, "keyboard-shortcuts.html"},
    {2002, "mouse-actions.html"},
    {2003, "rapid-start-guide.html"},
    {2004, "future-developments.html"},
    {2005, "whats-new-in-this-release.html"},
    {2006, "release-notes.html"},
    {2020, "document-inspector.html"},
    {2021, "page-spread-inspector.html"},
    {2022, "shape-inspector.html"},
    {2023, "stroke-inspector.html"},
    {2024, "fill-inspector.html"},
    {2025, "image-inspector.html"},
    {2026, "shadow-inspector.html"},
    {2027, "text-column-inspector.html"},
    {2028, "character-inspector.html"},
    {2029, "paragraph-inspector.html"},
    {2030, "corner-inspector.html"},
    {2040, "about-the-task-chooser-dialog.html"},
    {2060, "multi-line-tool.html"},
    {2070, "preferences.html"},
    {2080, "thumbnails.html"},
    {2090, "hyperlinks.html"},
    {2100, "document-file-size.html"},
    {2200, "about-viewing-documents.html"},
    {4000, "getting-started.html"},
};

bool isWebTag(int tag)
{
    // Limits the text to web tags, so no line can replace a help page.
    return tag >= 3000 && tag <= 3008 && tag != 3004;
}

} // namespace

HelpAndWebPages::HelpAndWebPages(const std::string& webAddresses)
{
    for (const HelpPage& page : kHelpPages)
        m_entries[page.tag] = page.page;
    std::istringstream lines(webAddresses);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line.front() == '#')
            continue;
        // The first space ends the tag; further spaces belong to the address.
        const std::string::size_type space = line.find(' ');
        if (space == std::string::npos)
            continue;
        int tag = 0;
        const auto [end, error] = std::from_chars(line.data(), line.data() + space, tag);
        const std::string address = line.substr(space + 1);
        // The number must fill the whole part before the space: "3001x" stops parsing at the x and
        // is ignored, as is a line starting with a space.
        if (error != std::errc() || end != line.data() + space || !isWebTag(tag) || address.empty())
            continue;
        // A later line for the same tag replaces the earlier one.
        m_entries[tag] = address;
    }
}

std::optional<std::string> HelpAndWebPages::entryForTag(int tag) const
{
    const auto found = m_entries.find(tag);
    if (found == m_entries.end())
        return std::nullopt;
    return found->second;
}

bool HelpAndWebPages::isHelpTag(int tag)
{
    for (const HelpPage& page : kHelpPages) {
        if (page.tag == tag)
            return true;
    }
    return false;
}

} // namespace Q7_NS
