#include "core_engine/document/q7_content_stream_items.h"

#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_text_layout_if.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"

#include <array>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace Q7_NS {

namespace {

/// The expansion of this folder's items: each carries it as a virtual of its own, so the one
/// shared object forwards to the item at the position it is given.
class CodePointExpansion final : public LayoutExpansion_IF {
public:
    void expand(ContentPosition self, ExpandedItems& out, LEFlowContainer_IF* container) override
    {
        auto* item = dynamic_cast<CodePointCSItem*>(*self);
        if (item == nullptr)
            throw Q7ProgramError("CodePointExpansion", "expand()", "the position holds no code-point item");
        item->expand(self, out, container);
    }
};

} // namespace

LayoutExpansion_IF* getLayoutExpansion(ContentStreamItem_IF& item)
{
    if (!item.supports(ContentStreamItem_IF::kLayoutExpansionInterfaceId))
        return nullptr;
    if (dynamic_cast<CodePointCSItem*>(&item) != nullptr) {
        static CodePointExpansion expansion;
        return &expansion;
    }
    return dynamic_cast<LayoutExpansion_IF*>(&item);
}

namespace {

std::unique_ptr<PWExpandedCSItem> makeRecord(ContentPosition source, int64_t index, int64_t count,
                                             std::unique_ptr<ContentStreamItem_IF> generated)
{
    auto record = std::make_unique<PWExpandedCSItem>();
    record->source = source;
    record->generated = generated ? 1 : 0;
    record->index = index;
    record->count = count;
    record->item = std::move(generated);
    return record;
}

} // namespace

// ---- CodePointCSItem ----

// A story holds one per character: a table pointer and its links, which hold the values too.
static_assert(sizeof(CodePointCSItem) <= sizeof(void*) + sizeof(ContentItemLink),
              "a code-point item grew beyond a table pointer and its links");

namespace {

/// The values of the items that cannot keep them in their links, by item. Items are made and
/// dropped on any thread (a layout expands links into items of its own), hence the lock; the
/// table is never destroyed, because static items may be dropped after it at exit.
struct AsideTable {
    std::mutex guard;
    std::unordered_map<const void*, std::array<int32_t, 3>> values;
};

AsideTable& asideTable()
{
    static AsideTable* const table = new AsideTable;
    return *table;
}

} // namespace

CodePointCSItem::CodePointCSItem(int32_t codePoint, int32_t styleIndex, int32_t customIndex)
    : CodePointCSItem(Special{}, codePoint, styleIndex, customIndex)
{
    if (codePoint == kParagraphSeparator && styleIndex == 0)
        q7Log("CodePointCSItem::CodePointCSItem(): ERROR: Creating PS with default style, line %d", __LINE__);
}

CodePointCSItem::CodePointCSItem(Special, int32_t codePoint, int32_t styleIndex, int32_t customIndex)
{
    store(Values{codePoint, styleIndex, customIndex});
}

CodePointCSItem::CodePointCSItem(const CodePointCSItem& other)
    : ContentStreamItem_IF()
    , PooledAllocation<CodePointCSItem>()
{
    store(other.values());
}

CodePointCSItem& CodePointCSItem::operator=(const CodePointCSItem& other)
{
    if (this != &other)
        store(other.values());
    return *this;
}

CodePointCSItem::~CodePointCSItem()
{
    if (keepsValuesAside()) {
        AsideTable& table = asideTable();
        const std::lock_guard<std::mutex> lock(table.guard);
        table.values.erase(this);
    }
}

std::size_t CodePointCSItem::itemsKeptAside()
{
    AsideTable& table = asideTable();
    const std::lock_guard<std::mutex> lock(table.guard);
    return table.values.size();
}

void CodePointCSItem::setStyleIndex(int32_t styleIndex)
{
    Values now = values();
    now.styleIndex = styleIndex;
    store(now);
}

void CodePointCSItem::setCustomIndex(int32_t customIndex)
{
    Values now = values();
    now.customIndex = customIndex;
    store(now);
}

CodePointCSItem::Values CodePointCSItem::values() const
{
    const uint32_t bits = payload();
    if ((bits & kAside) != 0)
        return asideValues();
    return Values{static_cast<int32_t>(bits & kCodePointMask), static_cast<int32_t>(bits >> kCodePointBits), 0};
}

CodePointCSItem::Values CodePointCSItem::asideValues() const
{
    AsideTable& table = asideTable();
    const std::lock_guard<std::mutex> lock(table.guard);
    const auto found = table.values.find(this);
    if (found == table.values.end())
        throw Q7ProgramError("CodePointCSItem", "asideValues()", "the item's values are not in the table");
    return Values{found->second[0], found->second[1], found->second[2]};
}

void CodePointCSItem::store(const Values& values)
{
    const bool inlined = values.codePoint >= 0 && static_cast<uint32_t>(values.codePoint) <= kCodePointMask
                         && values.styleIndex >= 0 && values.styleIndex < kInlineStyles && values.customIndex == 0;
    const bool wasAside = keepsValuesAside();
    if (inlined) {
        if (wasAside) {
            AsideTable& table = asideTable();
            const std::lock_guard<std::mutex> lock(table.guard);
            table.values.erase(this);
        }
        setPayload(static_cast<uint32_t>(values.codePoint)
                   | static_cast<uint32_t>(values.styleIndex) << kCodePointBits);
        return;
    }
    {
        AsideTable& table = asideTable();
        const std::lock_guard<std::mutex> lock(table.guard);
        table.values[this] = {values.codePoint, values.styleIndex, values.customIndex};
    }
    setPayload(kAside);
}

std::unique_ptr<ContentStreamItem_IF> CodePointCSItem::clone() const
{
    return std::make_unique<CodePointCSItem>(*this);
}

void CodePointCSItem::persist(Archiver_IF& archiver) const
{
    // Written from a copy: the item itself may lie in a stream, and an item lies in one list.
    CodePointCSItem copy(*this);
    const ContentItemList self{&copy};
    archiver.writeStyledCharacters(self.begin(), self.end());
}

void CodePointCSItem::expand(ContentPosition self, ExpandedItems& out, LEFlowContainer_IF* /*container*/)
{
    out.push_back(makeRecord(self, 0, 1, nullptr));
}

// ---- PageNumberCSItem ----

PageNumberCSItem::PageNumberCSItem(int32_t styleIndex, int32_t customIndex)
    : CodePointCSItem(Special{}, kPageNumberCodePoint, styleIndex, customIndex)
{
}

std::unique_ptr<ContentStreamItem_IF> PageNumberCSItem::clone() const
{
    return std::make_unique<PageNumberCSItem>(*this);
}

void PageNumberCSItem::persist(Archiver_IF& archiver) const
{
    archiver.emptyElement("PageNumber", {makeAttribute("style", static_cast<uint32_t>(styleIndex()))});
}

void PageNumberCSItem::expand(ContentPosition self, ExpandedItems& out, LEFlowContainer_IF* container)
{
    TextLayout_IF* layout = textLayout();
    long page = -1;
    if (layout && container) {
        m_flow = layout->flow(*container);
        if (m_flow)
            m_flow->registerPageNumber(*this);
        if (layout->isOnMasterSpread(*container)) {
            CodePointCSItem::expand(self, out, container);
            return;
        }
        page = layout->pageNumberOf(*container);
    }
    const std::string text = page < 1 ? std::string(" ") : std::to_string(page);
    const auto count = static_cast<int64_t>(text.size());
    for (int64_t i = 0; i < count; ++i) {
        auto digit = std::make_unique<CodePointCSItem>(static_cast<unsigned char>(text[static_cast<size_t>(i)]),
                                                       styleIndex(), customIndex());
        out.push_back(makeRecord(self, i, count, std::move(digit)));
    }
}

// ---- PWHyperlinkCSItem ----

PWHyperlinkCSItem::PWHyperlinkCSItem(std::string displayText, std::string url, int32_t styleIndex,
                                     int32_t customIndex)
    : CodePointCSItem(Special{}, kHyperlinkCodePoint, styleIndex, customIndex)
    , m_url(std::move(url))
    , m_displayText(std::move(displayText))
{
}

std::unique_ptr<ContentStreamItem_IF> PWHyperlinkCSItem::clone() const
{
    return std::make_unique<PWHyperlinkCSItem>(*this);
}

void PWHyperlinkCSItem::persist(Archiver_IF& archiver) const
{
    archiver.openElement("TextLink");
    archiver.openElement("Url");
    archiver.writeCData(m_url);
    archiver.closeElement("Url");
    archiver.openElement("DisplayText", {makeAttribute("style", static_cast<uint32_t>(styleIndex()))});
    archiver.writeCData(m_displayText);
    archiver.closeElement("DisplayText");
    archiver.closeElement("TextLink");
}

void PWHyperlinkCSItem::expand(ContentPosition self, ExpandedItems& out, LEFlowContainer_IF* /*container*/)
{
    ContentStream decoded;
    appendCodePointsFromUTF8(m_displayText, decoded, styleIndex());
    const auto count = static_cast<int64_t>(decoded.size());
    int64_t index = 0;
    for (const ContentStreamItem_IF* item : std::as_const(decoded))
        out.push_back(makeRecord(self, index++, count, item->clone()));
}

} // namespace Q7_NS
