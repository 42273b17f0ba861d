#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace Q7_NS {

/// The numbers a document's file gives one kind of its text styles, apart from the indices of
/// the running program's pool, which depend on whatever else the program read before: a read
/// notes the file's numbers, and a save writes them again, so that a document saved without an
/// edit keeps its bytes. A style no file numbered keeps its pool index when no other style holds
/// that number, and otherwise gets the smallest free one. 0 always stands for itself (no style,
/// or the default paragraph style). Two styles the file would write alike are one style to its
/// reader, which pools them as one: given how a style is written, they get one number.
class FileStyleNumbers {
public:
    /// How the style of a pool index is written; without it every pool index is its own style.
    void setWrittenForm(std::function<std::string(uint32_t)> writtenForm) { m_writtenForm = std::move(writtenForm); }
    /// The file numbered the pool's style `number`; a style's first number and a number's first
    /// style win, and 0 notes nothing.
    void note(uint32_t poolIndex, uint32_t number);
    /// The number a save writes for the pool index, given for good on the first call.
    uint32_t numberFor(uint32_t poolIndex);
    bool empty() const { return m_numbers.empty(); }

private:
    /// The number of a style written as `form`, if one has it.
    uint32_t numberWrittenAs(const std::string& form);

    std::unordered_map<uint32_t, uint32_t> m_numbers;
    std::function<std::string(uint32_t)> m_writtenForm;
    /// The numbers by written form, of every style numbered once forms were asked for.
    std::unordered_map<std::string, uint32_t> m_byForm;
    bool m_formsKnown = false;
    std::unordered_set<uint32_t> m_taken;
    /// No number below it is free.
    uint32_t m_firstFree = 1;
};

} // namespace Q7_NS
