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
    std::string form;
    if (m_writtenForm) {
        form = m_writtenForm(poolIndex);
        if (const uint32_t alike = numberWrittenAs(form); alike != 0) {
            m_numbers.emplace(poolIndex, alike);
            return alike;
        }
    }
    uint32_t number = poolIndex;
    if (m_taken.count(number) != 0) {
        while (m_taken.count(m_firstFree) != 0)
            ++m_firstFree;
        number = m_firstFree;
    }
    m_taken.insert(number);
    m_numbers.emplace(poolIndex, number);
    if (m_writtenForm)
        m_byForm.emplace(std::move(form), number);
    return number;
}

uint32_t FileStyleNumbers::numberWrittenAs(const std::string& form)
{
    if (!m_formsKnown) {
        // The styles the file numbered, looked at once: the smallest number of a form wins, so
        // that the answer does not hang on the map's order.
        m_formsKnown = true;
        for (const auto& [poolIndex, number] : m_numbers) {
            auto [entry, added] = m_byForm.emplace(m_writtenForm(poolIndex), number);
            if (!added && number < entry->second)
                entry->second = number;
        }
    }
    const auto found = m_byForm.find(form);
    return found != m_byForm.end() ? found->second : 0;
}

} // namespace Q7_NS
