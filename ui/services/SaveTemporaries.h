#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <string>

namespace Q7_NS {

/// The temporary file a save writes beside its target ("Doc.pwd.a1B2c3") and renames over it
/// on commit, recorded meanwhile in this program's journal of saves under way, so that what a
/// killed save leaves behind can later be told from every other file and removed.
class SaveTemporary {
public:
    /// Makes the temporary beside `target`, or beside the file a symbolic link there leads to,
    /// after sweeping the journal. Null, with `error` in the system's words, when it cannot.
    static std::unique_ptr<SaveTemporary> create(const std::string& target, std::string& error);
    /// An uncommitted temporary goes with its journal entry.
    ~SaveTemporary();
    SaveTemporary(const SaveTemporary&) = delete;
    SaveTemporary& operator=(const SaveTemporary&) = delete;

    /// Appends all of it, unbuffered; a write the system cuts short is tried again with the
    /// rest, so that only a real failure (a full disk) fails, with its reason in `error`.
    bool write(const char* data, std::size_t size, std::string& error);
    uint64_t size() const { return m_size; }
    /// Flushes the file to the disk and renames it over the target, then flushes the folder.
    /// On failure the temporary goes, the target is as it was and `error` says why.
    bool commit(std::string& error);
    /// Drops what was written; the target stays as it was.
    void cancel();
    /// Where it is written.
    const std::string& path() const { return m_path; }

private:
    class JournalEntry;
    SaveTemporary() = default;
    void remove();

    std::string m_target;
    std::string m_path;
    int m_fd = -1;
    uint64_t m_size = 0;
    std::unique_ptr<JournalEntry> m_entry;
};

/// The journal of the temporaries this program's saves are writing: one entry a temporary,
/// naming its path, device and inode, held under a lock that ends with the process writing it.
class SaveJournal {
public:
    /// "pagewick/saves-under-way" in the user's data folder.
    static QString folder();
    /// Removes the temporaries of saves whose process has ended before it committed or
    /// cancelled: each only while its path still names the very file recorded; then the entry
    /// goes. Entries of running programs, and files the journal does not name, stay. Returns
    /// the number of temporaries removed.
    static int sweep();
};

} // namespace Q7_NS
