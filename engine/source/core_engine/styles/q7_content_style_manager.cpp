/*
 * Numbers the distinct character and paragraph styles and turns such numbers back into style
 * pointers. Both kinds run through one Registry template, which pools the style first and then
 * maps pointer to index and index to pointer. Index 0 bypasses the registries and is answered from
 * two separately owned styles built from the font manager's default font and size. Later changes
 * to those defaults show up here after reset() or resetDefaultStyles().
 */
#include "core_engine/styles/q7_content_style_manager.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/styles/q7_font_manager.h"

#include <loki/Singleton.h>

#include <limits>

namespace Q7_NS {

namespace {
using ContentStyleManagerHolder = Loki::SingletonHolder<ContentStyleManagerImpl>;
}

template <class Style>
uint32_t ContentStyleManagerImpl::Registry<Style>::registerStyle(const Style& style)
{
    const Style* pooled = pool.findOrInsert(style);
    // The reverse map makes finding the index of a pooled style logarithmic: documents with
    // thousands of runs register thousands of styles while they open.
    if (indexOf.contains(pooled))
        return indexOf.getObject(pooled);
    // Checked before the increment so that nextIndex cannot wrap round to 0, the default style's
    // index; the largest index issued is 4294967294.
    if (nextIndex == std::numeric_limits<uint32_t>::max())
        throw Q7RangeError("ContentStyleManagerImpl", "registerStyle()", "no style indices left");
    const uint32_t index = nextIndex++;
    // Both maps take the address of the pooled copy, not of the caller's style, which may be a
    // temporary.
    indexer.insert(index, pooled);
    indexOf.insert(pooled, index);
    return index;
}

ContentStyleManagerImpl& ContentStyleManagerImpl::instance()
{
    return ContentStyleManagerHolder::Instance();
}

ContentStyleManagerImpl::ContentStyleManagerImpl()
{
    reset();
}

ContentStyleManagerImpl::~ContentStyleManagerImpl() = default;

void ContentStyleManagerImpl::reset()
{
    FontManagerImpl& fonts = FontManagerImpl::instance();
    m_defaultItemStyle.reset();
    m_defaultParaStyle.reset();
    // A fresh Registry also starts nextIndex at 1 again, so an index kept from before can later
    // name a different style instead of failing.
    m_itemStyles = Registry<CSItemStyle>();
    m_paraStyles = Registry<CSParaStyle>();
    m_defaultParaStyle = std::make_unique<CSParaStyle>();
    m_defaultItemStyle = std::make_unique<CSItemStyle>(fonts.getDefaultFont(), fonts.getDefaultFontSize());
}

void ContentStyleManagerImpl::resetDefaultStyles()
{
    // Assigned in place: text laid out earlier may still hold the index-0 handles.
    FontManagerImpl& fonts = FontManagerImpl::instance();
    *m_defaultParaStyle = CSParaStyle();
    *m_defaultItemStyle = CSItemStyle(fonts.getDefaultFont(), fonts.getDefaultFontSize());
}

uint32_t ContentStyleManagerImpl::registerCSItemStyle(const CSItemStyle& style)
{
    return m_itemStyles.registerStyle(style);
}

uint32_t ContentStyleManagerImpl::registerCSParaStyle(const CSParaStyle& style)
{
    return m_paraStyles.registerStyle(style);
}

const CSItemStyle* ContentStyleManagerImpl::getCSItemStyleHandle(uint32_t index) const
{
    // Must come before the lookup: registries number from 1 and hold no entry for 0.
    if (index == 0) {
        q7Log("WARNING: ContentStyleManagerImpl::getCSItemStyleHandle() returning unmanaged handle for default "
              "CSItemStyle, line %d",
              __LINE__);
        return m_defaultItemStyle.get();
    }
    return m_itemStyles.indexer.getObject(index);
}

const CSParaStyle* ContentStyleManagerImpl::getCSParaStyleHandle(uint32_t index) const
{
    if (index == 0) {
        q7Log("WARNING: ContentStyleManagerImpl::getCSParaStyleHandle() returning unmanaged handle for default "
              "CSParaStyle, line %d",
              __LINE__);
        return m_defaultParaStyle.get();
    }
    return m_paraStyles.indexer.getObject(index);
}

bool ContentStyleManagerImpl::hasCSParaStyle(uint32_t index) const
{
    return m_paraStyles.indexer.contains(index);
}

uint32_t ContentStyleManagerImpl::defaultCSParaStyleIndex()
{
    // After resetDefaultStyles() this can return a new index, while the one given out earlier
    // still names the old default's values.
    return m_paraStyles.registerStyle(*m_defaultParaStyle);
}

} // namespace Q7_NS
