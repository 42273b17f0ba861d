#pragma once

#include "support/commands.h"

#include <filesystem>
#include <string>
#include <vector>

namespace epub_test {

using pw_test::CommandResult;
using pw_test::haveTool;

/// Runs the command through the shell with stderr joined to stdout.
CommandResult runCommand(const std::string& command);
/// The command that runs epubcheck: the program itself, or Debian's jar through java where
/// the system cannot start jars directly; empty when neither works.
std::string epubcheckCommand();

/// A fresh folder under the system's temporary folder, removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

/// The names of an archive's entries in the order they are stored.
std::vector<std::string> archiveEntries(const std::string& archive);
/// The contents of one entry.
std::string archiveEntry(const std::string& archive, const std::string& name);

} // namespace epub_test
