#pragma once

#include "core_engine/foundation/q7_collections.h"
#include "core_engine/styles/q7_cs_item_style.h"
#include "core_engine/styles/q7_cs_para_style.h"

#include <cstdint>
#include <memory>

namespace Loki {
template <class T> struct CreateUsingNew;
}

namespace Q7_NS {

/// The process-wide pools of character and paragraph styles: each distinct style is kept
/// once and numbered from 1 (per kind, never reused in a run); index 0 is the default style
/// of its kind, which is not pooled. Registration is logarithmic in the number of styles.
class ContentStyleManagerImpl {
public:
    static ContentStyleManagerImpl& instance();

    ContentStyleManagerImpl(const ContentStyleManagerImpl&) = delete;
    ContentStyleManagerImpl& operator=(const ContentStyleManagerImpl&) = delete;

    /// The index of the pooled style equal to `style`, pooling a copy first if needed.
    uint32_t registerCSItemStyle(const CSItemStyle& style);
    uint32_t registerCSParaStyle(const CSParaStyle& style);
    /// Index 0 gives the default style (with a logged warning); an index never issued
    /// throws std::out_of_range. The pointer stays valid while the manager lives.
    const CSItemStyle* getCSItemStyleHandle(uint32_t index) const;
    const CSParaStyle* getCSParaStyleHandle(uint32_t index) const;
    /// Whether the index was issued for a pooled paragraph style (0 never is).
    bool hasCSParaStyle(uint32_t index) const;
    /// The index of the default paragraph style, pooling it first if needed; never 0, so a
    /// separator made with it names a real style.
    uint32_t defaultCSParaStyleIndex();

    /// Empties both pools and builds the default styles again from the font manager's
    /// current defaults. Indices and handles from before are void (tests, a new font set).
    void reset();
    /// Builds the two default styles again from the font manager's current defaults, keeping
    /// the pools and every issued index; the default styles' handles stay valid.
    void resetDefaultStyles();

private:
    ContentStyleManagerImpl();
    ~ContentStyleManagerImpl();
    template <class> friend struct Loki::CreateUsingNew;

    /// One kind of style: its pool, index to style, style to index, next index.
    template <class Style>
    struct Registry {
        ObjectPool<Style> pool;
        ObjectIndexer<const Style> indexer;
        ObjectIndexMap<const Style*, uint32_t> indexOf;
        uint32_t nextIndex = 1;

        uint32_t registerStyle(const Style& style);
    };

    Registry<CSItemStyle> m_itemStyles;
    Registry<CSParaStyle> m_paraStyles;
    std::unique_ptr<CSParaStyle> m_defaultParaStyle;
    std::unique_ptr<CSItemStyle> m_defaultItemStyle;
};

} // namespace Q7_NS
