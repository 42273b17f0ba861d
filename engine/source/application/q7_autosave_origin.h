#pragma once

#include "core_engine/foundation/q7_atomic_file.h"
#include "core_engine/foundation/q7_content_digest.h"

#include <optional>
#include <string>
#include <string_view>

namespace Q7_NS {

/// Where an autosave came from, kept in the companion beside it: the document's file and that
/// file as the document last read or wrote it (its base), so that a later start can tell a file
/// saved after the autosave from the one the autosave's changes were made to.
///
/// The companion is lines of "name value"; a reader skips names it does not know and takes a
/// name that is missing as unknown, so that a field added later leaves older companions
/// readable. A companion of an earlier version holds the path alone and reads with an unknown
/// base.
struct AutosaveOrigin {
    /// Empty for a document that never had a file.
    std::string documentPath;
    /// Unknown for an untitled document and an earlier version's companion; a stamp that does
    /// not exist when the document's file was not there.
    std::optional<FileStamp> base;
    /// The digest of the base's bytes where the document read or wrote them whole: a file whose
    /// attributes alone changed since is then known to hold them still.
    ContentDigest content;

    bool operator==(const AutosaveOrigin&) const = default;

    std::string toBytes() const;
    /// Never fails: what cannot be read is unknown.
    static AutosaveOrigin fromBytes(std::string_view bytes);
};

/// Whether the document's file, as it is now, was written after the autosave was made (its
/// modification time not before the autosave's) and is no longer the file the autosave's
/// changes were made to: the file then holds newer work than the autosave. False for an
/// untitled document, a file that is not there or was not looked at (`fileNow` empty).
bool fileSavedAfterAutosave(const AutosaveOrigin& origin, const FileStamp& autosave,
                            const std::optional<FileStamp>& fileNow);

/// Whether the file's modification time is not before the autosave's.
bool modifiedNotBefore(const FileStamp& file, const FileStamp& autosave);

/// The note that an autosave's removal was asked for, kept where the disk answers until the
/// removal is done: a program that ended before it leaves the note for the next start.
struct AutosaveRemovalNote {
    std::string autosavePath;
    /// The file the document was saved to, which made the autosave old; empty when the user
    /// gave the changes up (closed without saving).
    std::string savedTo;
    /// That file as the save put it in place, when known: a file found written since holds
    /// the save or later work.
    std::optional<FileStamp> saved;

    std::string toBytes() const;
    /// Empty when the bytes are no such note.
    static std::optional<AutosaveRemovalNote> fromBytes(std::string_view bytes);
};

} // namespace Q7_NS
