#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace pw_test {

/// How the child that runs a piece of a test is held in.
struct ChildOptions {
    /// Files it writes may not grow past this many bytes; a write beyond fails (EFBIG), as on
    /// a full disk, instead of stopping the child.
    std::optional<std::uint64_t> fileSizeLimit;
    /// Runs it without the superuser's power over file permissions, so that a read-only
    /// folder refuses it as it refuses any user.
    bool withoutFileOverride = false;
};

/// Runs work in a forked child held in as the options say and returns the text it returned;
/// "child failed" when it did not finish normally.
std::string runInChild(const std::function<std::string()>& work, const ChildOptions& options);

} // namespace pw_test
