#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

namespace Q7_NS {

/// The numbers a document's file gives one kind of its text styles, apart from the indices of
/// the running program's pool, which depend on whatever else the program read before: a read
/// notes the file's numbers, and a save writes them again, so that a document saved without an
/// edit keeps its bytes. A style no file numbered keeps its pool index when no other style holds
/// that number, and otherwise gets the smallest free one. 0 always stands for itself (no style,
/// or the default paragraph style).
class FileStyleNumbers {
public:
    /// The file numbered the pool's style `number`; a style's first number and a number's first
    /// style win, and 0 notes nothing.
    void note(uint32_t poolIndex, uint32_t number);
    /// The number a save writes for the pool index, given for good on the first call.
    uint32_t numberFor(uint32_t poolIndex);
    bool empty() const { return m_numbers.empty(); }

private:
    std::unordered_map<uint32_t, uint32_t> m_numbers;
    std::unordered_set<uint32_t> m_taken;
    /// No number below it is free.
    uint32_t m_firstFree = 1;
};

} // namespace Q7_NS
