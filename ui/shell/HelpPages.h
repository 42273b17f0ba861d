#pragma once

#include "application/q7_help_pages.h"

#include <QString>
#include <QUrl>

#include <filesystem>
#include <functional>

namespace Q7_NS {

/// Opens the program's help pages (its own HTML, installed with it) and its web pages by
/// numeric tag in the desktop's browser. Nothing is contacted unless the user asks for a page.
class HelpPages {
public:
    /// Opens a URL; the desktop's services by default, a recorder in tests.
    using Opener = std::function<bool(const QUrl&)>;

    /// The table from the program's address resource; help pages from `helpFolder` (empty: no
    /// help pages are installed, and none opens).
    HelpPages(std::filesystem::path helpFolder, Opener opener = {});

    /// The help page of the tag as a file URL; empty for a tag without a page or without help.
    QUrl helpPageURL(int tag) const;
    /// Opens the tag's help page; false when there is none.
    bool openHelpPageForTag(int tag) const;
    /// Opens the tag's entry as an address; false when the tag has none.
    bool dispatchURLWithTag(int tag) const;
    bool gotoVideos() const { return dispatchURLWithTag(3001); }
    bool gotoTemplates() const { return dispatchURLWithTag(3005); }

    const HelpAndWebPages& table() const { return m_table; }

    /// The text of the program's address resource.
    static std::string webAddressesResource();

private:
    HelpAndWebPages m_table;
    std::filesystem::path m_helpFolder;
    Opener m_opener;
};

/// Where an installed program keeps its help pages, relative to its install prefix.
inline constexpr const char* kInstalledHelpFolder = "share/pagewick/help";

/// The help folder of the running program: beside its install prefix, else in its build
/// tree (build/resources/help); empty when neither holds the pages.
std::filesystem::path programHelpFolder();

} // namespace Q7_NS
