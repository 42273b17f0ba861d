#include "script/pw_headless_selection.h"

#include "core_engine/layout/q7_composite_utils.h"
#include "core_engine/layout/q7_le_if.h"

#include <algorithm>

using namespace Q7_NS;

namespace pw_tools {

std::vector<LE_IF*> HeadlessSelection::getSelectedGraphics() const
{
    std::vector<LE_IF*> graphics;
    for (const auto& [element, node] : m_graphics)
        graphics.push_back(node);
    return graphics;
}

std::vector<DE_IF*> HeadlessSelection::selectedElements() const
{
    std::vector<DE_IF*> elements;
    for (const auto& [element, node] : m_graphics)
        elements.push_back(element);
    return elements;
}

void HeadlessSelection::addGraphic(LE_IF* graphic, bool)
{
    DE_IF* element = graphic->getDE();
    const bool selected = std::any_of(m_graphics.begin(), m_graphics.end(),
                                      [element](const auto& entry) { return entry.first == element; });
    if (element == nullptr || selected)
        return;
    const long index = CompositeUtils::getChildIndex(*graphic);
    const auto above = std::find_if(m_graphics.begin(), m_graphics.end(), [index](const auto& entry) {
        return CompositeUtils::getChildIndex(*entry.second) > index;
    });
    m_graphics.insert(above, {element, graphic});
    subscribe(element);
}

void HeadlessSelection::clearGraphicSelection(bool)
{
    unsubscribeAll();
    m_graphics.clear();
}

void HeadlessSelection::clearSelection(bool notify)
{
    clearGraphicSelection(notify);
    clearTextSelection(notify);
}

void HeadlessSelection::clearTextSelection(bool)
{
    m_first.reset();
    m_second.reset();
    m_mode = kCaretMode;
}

bool HeadlessSelection::containsGroup() const
{
    return std::any_of(m_graphics.begin(), m_graphics.end(), [](const auto& entry) { return entry.first->isGroup(); });
}

void HeadlessSelection::setTextRangeSelection(const FlowCursor& first, const FlowCursor& second, bool, int mode)
{
    m_first = first;
    m_second = second;
    m_mode = mode;
}

void HeadlessSelection::setTextSelection(const FlowCursor& cursor, bool)
{
    m_first = cursor;
    m_second.reset();
    m_mode = kCaretMode;
}

void HeadlessSelection::forgetSubject(DE_IF* element)
{
    DEObserverImpl::forgetSubject(element);
    drop(element);
}

void HeadlessSelection::receiveLeavingHierarchy(DE_IF* element)
{
    drop(element);
    DEObserverImpl::forgetSubject(element);
    element->detach(this);
}

void HeadlessSelection::drop(DE_IF* element)
{
    std::erase_if(m_graphics, [element](const auto& entry) { return entry.first == element; });
}

} // namespace pw_tools
