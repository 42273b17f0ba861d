/*
 * Mends a PDF's cross-reference table in place: entries marked in use whose offset does not lead
 * to their object are turned into free ones. startOfCrossReferences finds the table from the
 * file's tail, holdsObject tests an entry, and repairCrossReferenceTable collects the mismatches
 * before it writes anything, so a table it cannot read through is left untouched.
 */
#include "integration/pdf/q7_pdf_xref_repair.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace Q7_NS {

namespace {

constexpr long kTailLength = 1024;
constexpr size_t kEntryLength = 20;
// Ample for any table cairo writes; a count beyond it is not trusted.
constexpr long kLargestObjectCount = 10000000;

bool readAt(std::FILE* file, long offset, char* buffer, size_t length)
{
    return std::fseek(file, offset, SEEK_SET) == 0 && std::fread(buffer, 1, length, file) == length;
}

long startOfCrossReferences(std::FILE* file)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long size = std::ftell(file);
    const long tailStart = size > kTailLength ? size - kTailLength : 0;
    std::string tail(static_cast<size_t>(size - tailStart), '\0');
    if (!readAt(file, tailStart, tail.data(), tail.size()))
        return -1;
    const size_t at = tail.rfind("startxref");
    if (at == std::string::npos)
        return -1;
    // Nine is the length of "startxref"; strtol skips the line break, and text without digits
    // gives 0, which the caller refuses.
    return std::strtol(tail.c_str() + at + 9, nullptr, 10);
}

bool holdsObject(std::FILE* file, long offset, long number)
{
    char buffer[32] = {};
    if (offset <= 0 || !readAt(file, offset, buffer, sizeof buffer - 1))
        return false;
    const std::string expected = std::to_string(number) + " 0 obj";
    return std::strncmp(buffer, expected.c_str(), expected.size()) == 0;
}

} // namespace

bool repairCrossReferenceTable(std::FILE* file)
{
    const long xref = startOfCrossReferences(file);
    char header[64] = {};
    if (xref <= 0 || !readAt(file, xref, header, sizeof header - 1) || std::strncmp(header, "xref", 4) != 0)
        return false;
    char* cursor = header + 4;
    const long first = std::strtol(cursor, &cursor, 10);
    const long count = std::strtol(cursor, &cursor, 10);
    while (*cursor == ' ' || *cursor == '\r' || *cursor == '\n')
        ++cursor;
    if (first != 0 || count <= 0 || count > kLargestObjectCount)
        return false;
    // For "xref", a line break, "0 12" and another line break, the cursor stops at 10, so entry 3
    // starts at xref + 10 + 60.
    const long entries = xref + static_cast<long>(cursor - header);

    std::vector<long> missing;
    char entry[kEntryLength + 1] = {};
    for (long number = 1; number < count; ++number) {
        if (!readAt(file, entries + number * static_cast<long>(kEntryLength), entry, kEntryLength))
            return false;
        // An entry is ten digits of offset, a space, five of generation, a space and then the type
        // at index 17.
        if (entry[17] != 'n')
            continue;
        if (!holdsObject(file, std::strtol(entry, nullptr, 10), number))
            missing.push_back(number);
    }
    if (missing.empty())
        return true;
    // Free entries form a list from object 0, each naming the next free object.
    missing.push_back(0);
    long previous = 0;
    // If 5 and 9 are missing, entry 0 names 5, entry 5 names 9 and entry 9 names 0. Each line is
    // exactly 20 bytes, so it overwrites its entry without moving anything.
    for (long number : missing) {
        char line[kEntryLength + 1];
        std::snprintf(line, sizeof line, "%010ld %05d f\r\n", number, previous == 0 ? 65535 : 1);
        if (std::fseek(file, entries + previous * static_cast<long>(kEntryLength), SEEK_SET) != 0
            || std::fwrite(line, 1, kEntryLength, file) != kEntryLength)
            return false;
        previous = number;
    }
    return std::fflush(file) == 0;
}

} // namespace Q7_NS
