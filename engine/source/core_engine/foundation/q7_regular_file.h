#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Q7_NS {

/// A file opened for reading only when it is a regular file: a folder, a named pipe, a device
/// or a socket is refused before a byte is read, so none can block the open or feed bytes
/// without end. Closed with the object.
class RegularFileReader {
public:
    explicit RegularFileReader(const std::string& path);
    RegularFileReader(const RegularFileReader&) = delete;
    RegularFileReader& operator=(const RegularFileReader&) = delete;
    ~RegularFileReader();

    bool isOpen() const { return m_fd >= 0; }
    /// Why the file was refused or a read failed, naming the file; empty while all is well.
    const std::string& error() const { return m_error; }
    /// The size the file had when it was opened.
    std::uint64_t size() const { return m_size; }
    /// Up to count bytes; 0 at the end, and 0 with error() set when the read failed.
    std::size_t read(void* buffer, std::size_t count);

private:
    int m_fd = -1;
    std::uint64_t m_size = 0;
    std::string m_path;
    std::string m_error;
};

/// The whole of a regular file of at most maxBytes; none, with error naming the file and the
/// reason, for anything else (also a file that grows past the cap while it is read).
std::optional<std::vector<std::uint8_t>> readRegularFile(const std::string& path, std::uint64_t maxBytes,
                                                         std::string& error);

} // namespace Q7_NS
