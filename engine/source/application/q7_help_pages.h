#pragma once

#include <map>
#include <optional>
#include <string>

namespace Q7_NS {

/// The pages the shell opens by numeric tag: help pages (2000 to 2200 and 4000) by the file
/// name of the page among the program's help pages, web pages (3000 to 3008) by address.
class HelpAndWebPages {
public:
    /// The help pages' rows, and the web pages' from the text of the program's address
    /// resource: one "tag address" a line, blank lines and lines starting with "#" skipped.
    /// A line that is not a web tag and an address is ignored.
    explicit HelpAndWebPages(const std::string& webAddresses);

    /// The page file name or address of the tag; nullopt for a tag without one (3004).
    std::optional<std::string> entryForTag(int tag) const;
    /// Whether the tag names a help page (rather than a web page).
    static bool isHelpTag(int tag);

    const std::map<int, std::string>& entries() const { return m_entries; }

private:
    std::map<int, std::string> m_entries;
};

} // namespace Q7_NS
