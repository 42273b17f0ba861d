/*
 * Wraps the command line tools the EPUB tests depend on: it finds a working epubcheck, makes
 * throwaway folders and reads archives through unzip.
 */
#include "epub_files.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace epub_test {

CommandResult runCommand(const std::string& command)
{
    return pw_test::runCommand(command + " 2>&1");
}

std::string epubcheckCommand()
{
    // The output decides, not the exit status: a shell's "not found" message lacks this text.
    if (runCommand("epubcheck --version").output.find("EPUBCheck v") != std::string::npos)
        return "epubcheck";
    const std::string jar = "java -jar /usr/share/java/epubcheck.jar";
    if (runCommand(jar + " --version").output.find("EPUBCheck v") != std::string::npos)
        return jar;
    return std::string();
}

TemporaryFolder::TemporaryFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "pw-epub-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer, which afterwards holds the
    // real name.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    m_path = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code ignored;
    // The overload with an error code reports failure without throwing from the destructor.
    std::filesystem::remove_all(m_path, ignored);
}

std::vector<std::string> archiveEntries(const std::string& archive)
{
    std::istringstream lines(runCommand("unzip -Z1 '" + archive + "'").output);
    std::vector<std::string> names;
    for (std::string line; std::getline(lines, line);)
        names.push_back(line);
    return names;
}

std::string archiveEntry(const std::string& archive, const std::string& name)
{
    // For an absent entry the result is unzip's message, not an empty string.
    return runCommand("unzip -p '" + archive + "' '" + name + "'").output;
}

} // namespace epub_test
