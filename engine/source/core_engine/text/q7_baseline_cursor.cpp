#include "core_engine/text/q7_baseline_cursor.h"

#include "core_engine/text/q7_le_layout_item.h"

namespace Q7_NS {
namespace {

const LE_CSItem_IF* csItemOf(const LE_IF& node)
{
    if (!node.supports(kLECSItemInterface))
        return nullptr;
    return interfaceCast<LE_CSItem_IF>(node, kLECSItemInterface);
}

} // namespace

PW_LEBaselineCursorBase::PW_LEBaselineCursorBase(const LE_IF& baseline)
    : m_current(baseline.getChildIteratorRO())
    , m_baseline(&baseline)
{
}

PW_LEBaselineCursorBase::PW_LEBaselineCursorBase(const PW_LEBaselineCursorBase& other)
    : PW_LEBaselineCursor_IF(other)
    , m_current(other.m_current->clone())
    , m_start(other.m_start->clone())
    , m_baseline(other.m_baseline)
    , m_trailing(other.m_trailing)
{
}

PW_LEBaselineCursorBase::~PW_LEBaselineCursorBase()
{
    m_start.reset();
    m_current.reset();
}

void PW_LEBaselineCursorBase::start()
{
    m_current->first();
    while (!m_current->isAtEnd() && !isMapped(*m_current->current()))
        m_current->next();
    m_start = m_current->clone();
}

void PW_LEBaselineCursorBase::stepForward()
{
    if (m_current->isAtEnd())
        return;
    m_current->next();
    while (!m_current->isAtEnd() && !isMapped(*m_current->current()))
        m_current->next();
}

void PW_LEBaselineCursorBase::stepBack()
{
    if (isAtFirst())
        return;
    do {
        m_current->previous();
    } while (!isAtFirst() && !isMapped(*m_current->current()));
}

void PW_LEBaselineCursorBase::moveToFirst() { m_current = m_start->clone(); }

void PW_LEBaselineCursorBase::moveToEnd() { m_current->toEnd(); }

bool PW_LEBaselineCursorBase::isAtFirst() const
{
    if (m_current->isAtEnd() || m_start->isAtEnd())
        return m_current->isAtEnd() && m_start->isAtEnd();
    return m_current->current() == m_start->current();
}

bool PW_LEBaselineCursorBase::isAtEnd() const { return m_current->isAtEnd(); }

const LE_CSItem_IF* PW_LEBaselineCursorBase::currentCSItem() const
{
    if (m_current->isAtEnd())
        return nullptr;
    return csItemOf(*m_current->current());
}

const LE_IF* PW_LEBaselineCursorBase::currentNode() const
{
    if (m_current->isAtEnd())
        return nullptr;
    return m_current->current();
}

PWLocation PW_LEBaselineCursorBase::currentLocation() const
{
    if (m_current->isAtEnd())
        return PWLocation();
    return m_current->current()->getLocation();
}

double PW_LEBaselineCursorBase::currentDistance() const
{
    const LE_CSItem_IF* item = currentCSItem();
    return item ? item->baselineDistance() : 0.0;
}

void PW_LEBaselineCursorBase::moveToDistance(double x)
{
    moveToFirst();
    if (isAtEnd())
        return;
    while (!isAtEnd() && !(x < currentDistance()))
        next();
    if (isAtFirst())
        return;
    if (isAtEnd()) {
        prev();
        return;
    }
    const double d1 = currentDistance();
    prev();
    const double d0 = currentDistance();
    if (x > (d0 + d1) / 2.0)
        next();
}

bool PW_LEBaselineCursorBase::equals(const PW_LEBaselineCursor_IF& other) const
{
    if (isAtEnd() != other.isAtEnd())
        return false;
    if (isAtEnd())
        return true;
    return currentNode() == other.currentNode();
}

bool PW_LEBaselineCursorBase::isBefore(const PW_LEBaselineCursor_IF& other) const
{
    if (isAtEnd())
        return false;
    if (other.isAtEnd())
        return true;
    if (currentNode() == other.currentNode())
        return false;
    return currentDistance() < other.currentDistance();
}

// ---------------------------------------------------------------------------------------------

PW_LEDirectMappedBaselineCursor::PW_LEDirectMappedBaselineCursor(const LE_IF& baseline)
    : PW_LEBaselineCursorBase(baseline)
{
    start();
}

std::unique_ptr<PW_LEBaselineCursor_IF> PW_LEDirectMappedBaselineCursor::clone() const
{
    return std::unique_ptr<PW_LEBaselineCursor_IF>(new PW_LEDirectMappedBaselineCursor(*this));
}

bool PW_LEDirectMappedBaselineCursor::isMapped(const LE_IF& child) const
{
    const LE_CSItem_IF* item = csItemOf(child);
    return item && item->expansionIndex() == 0;
}

PW_LEAllMappedBaselineCursor::PW_LEAllMappedBaselineCursor(const LE_IF& baseline)
    : PW_LEBaselineCursorBase(baseline)
{
    start();
}

std::unique_ptr<PW_LEBaselineCursor_IF> PW_LEAllMappedBaselineCursor::clone() const
{
    return std::unique_ptr<PW_LEBaselineCursor_IF>(new PW_LEAllMappedBaselineCursor(*this));
}

bool PW_LEAllMappedBaselineCursor::isMapped(const LE_IF& child) const { return csItemOf(child) != nullptr; }

} // namespace Q7_NS
