/*
 * Pairs pool indices with file numbers one to one; a read's note() calls must precede numberFor(),
 * whose choices are final.
 */
#include "core_engine/foundation/q7_file_style_numbers.h"

namespace Q7_NS {

void FileStyleNumbers::note(uint32_t poolIndex, uint32_t number)
{
    if (poolIndex == 0 || number == 0 || m_numbers.count(poolIndex) != 0 || !m_taken.insert(number).second)
        return;
    m_numbers.emplace(poolIndex, number);
}

uint32_t FileStyleNumbers::numberFor(uint32_t poolIndex)
{
    if (poolIndex == 0)
        return 0;
    if (const auto found = m_numbers.find(poolIndex); found != m_numbers.end())
        return found->second;
    uint32_t number = poolIndex;
    if (m_taken.count(number) != 0) {
        // With 1, 2 and 5 taken, index 5 gets 3. Numbers are never released, so the search need
        // not restart at 1.
        while (m_taken.count(m_firstFree) != 0)
            ++m_firstFree;
        number = m_firstFree;
    }
    m_taken.insert(number);
    m_numbers.emplace(poolIndex, number);
    return number;
}

} // namespace Q7_NS
