/*
 * Keeps an item's code point, style index and custom index either packed into the 32-bit payload
 * of its links or, when they do not fit or extras come along, in a process-wide table keyed by the
 * item's address. Constructors, assignment and setters all end in storeWithExtras(), which chooses
 * the place afresh, so an item can move between the two in either direction. Readers test the
 * kAside bit first and take the table's lock only when it is set. The bit and the table must
 * agree: a set bit without a record makes readAside() throw.
 */
#include "core_engine/foundation/q7_content_stream_item.h"

#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/foundation/q7_exception.h"

#include <mutex>
#include <unordered_map>
#include <utility>

namespace Q7_NS {

namespace {

/// The values and extras of the items that cannot keep them in their links, by item.
struct AsideRecord {
    int32_t codePoint = 0;
    int32_t styleIndex = 0;
    int32_t customIndex = 0;
    std::unique_ptr<ContentItemExtras> extras;
};

/// Items are made and dropped on any thread (a layout expands links into items of its own),
/// hence the lock; the table is never destroyed, because static items may be dropped after it
/// at exit.
struct AsideTable {
    std::mutex guard;
    std::unordered_map<const void*, AsideRecord> records;
};

// The first caller builds the table; C++ makes other threads arriving meanwhile wait for that
// initialisation.
AsideTable& asideTable()
{
    static AsideTable* const table = new AsideTable;
    return *table;
}

/// Takes the item's record out of the table and hands back its extras, to be dropped outside
/// the lock (extras may own items of their own).
std::unique_ptr<ContentItemExtras> dropAsideRecord(const void* item)
{
    AsideTable& table = asideTable();
    const std::lock_guard<std::mutex> lock(table.guard);
    const auto found = table.records.find(item);
    if (found == table.records.end())
        return nullptr;
    // Moved out first, so the erase destroys an emptied record. The mutex is not recursive: extras
    // destroyed here that dropped an aside item of their own would lock it a second time.
    std::unique_ptr<ContentItemExtras> extras = std::move(found->second.extras);
    table.records.erase(found);
    return extras;
}

} // namespace

void ContentItemExtras::persist(const ContentStreamItem_IF& item, Archiver_IF& archiver) const
{
    ContentStreamItem_IF::persistAsCharacter(item, archiver);
}

ContentStreamItem_IF::ContentStreamItem_IF(int32_t codePoint, int32_t styleIndex, int32_t customIndex,
                                           std::unique_ptr<ContentItemExtras> extras)
{
    storeWithExtras(Values{codePoint, styleIndex, customIndex}, std::move(extras));
}

ContentStreamItem_IF::ContentStreamItem_IF(const ContentStreamItem_IF& other)
    : ContentItemLink()
{
    // extras() has released the lock before clone() runs, so extras that copy items of their own
    // can take it again.
    const ContentItemExtras* theirs = other.keepsValuesAside() ? other.extras() : nullptr;
    storeWithExtras(other.values(), theirs ? theirs->clone() : nullptr);
}

ContentStreamItem_IF& ContentStreamItem_IF::operator=(const ContentStreamItem_IF& other)
{
    // Assigning an item to itself would swap its extras for a clone and leave pointers taken
    // earlier from extras() dangling.
    if (this != &other) {
        const ContentItemExtras* theirs = other.keepsValuesAside() ? other.extras() : nullptr;
        storeWithExtras(other.values(), theirs ? theirs->clone() : nullptr);
    }
    return *this;
}

ContentStreamItem_IF::~ContentStreamItem_IF()
{
    // The table is keyed by address, and a later item may get the same one, so a record must not
    // outlive its item.
    if (keepsValuesAside())
        dropAsideRecord(this);
}

std::size_t ContentStreamItem_IF::itemsKeptAside()
{
    AsideTable& table = asideTable();
    const std::lock_guard<std::mutex> lock(table.guard);
    return table.records.size();
}

std::string ContentStreamItem_IF::getClassName() const
{
    const ContentItemExtras* own = extras();
    return own ? own->className() : std::string("CodePointCSItem");
}

std::unique_ptr<ContentStreamItem_IF> ContentStreamItem_IF::clone() const
{
    // The item has no virtual methods; its extras know its class and build the copy through
    // cloneItem().
    if (const ContentItemExtras* own = extras())
        return own->cloneItem(*this);
    return std::make_unique<ContentStreamItem_IF>(*this);
}

// A style index of 1024 or more moves a packed item into the table; setting it back to 5, say,
// returns it to the links if it has no extras and a custom index of 0.
void ContentStreamItem_IF::setStyleIndex(int32_t styleIndex)
{
    Values now = values();
    now.styleIndex = styleIndex;
    store(now);
}

void ContentStreamItem_IF::setCustomIndex(int32_t customIndex)
{
    Values now = values();
    now.customIndex = customIndex;
    store(now);
}

bool ContentStreamItem_IF::writesItself() const
{
    const ContentItemExtras* own = extras();
    return own != nullptr && own->writesItself();
}

void ContentStreamItem_IF::persist(Archiver_IF& archiver) const
{
    if (const ContentItemExtras* own = extras())
        own->persist(*this, archiver);
    else
        persistAsCharacter(*this, archiver);
}

void ContentStreamItem_IF::persistAsCharacter(const ContentStreamItem_IF& item, Archiver_IF& archiver)
{
    // Written from a copy of its values alone: the item itself may lie in a stream (an item
    // lies in one list), and its extras would write it again as they do.
    ContentStreamItem_IF copy(item.getCodePoint(), item.styleIndex(), item.customIndex(), nullptr);
    // Declared after copy and so destroyed before it: the list never outlives the item it refers
    // to.
    const ContentItemList self{&copy};
    archiver.writeStyledCharacters(self.begin(), self.end());
}

// The pointer is used after the lock is released. It survives growth of the table and the setters,
// which move the same object out and back, but not assignment to the item or its end.
ContentItemExtras* ContentStreamItem_IF::extras() const
{
    if (!keepsValuesAside())
        return nullptr;
    AsideTable& table = asideTable();
    const std::lock_guard<std::mutex> lock(table.guard);
    const auto found = table.records.find(this);
    return found == table.records.end() ? nullptr : found->second.extras.get();
}

ContentStreamItem_IF::Values ContentStreamItem_IF::values() const
{
    const uint32_t bits = payload();
    if ((bits & kAside) != 0)
        return asideValues();
    // Only a custom index of 0 is ever packed, so 0 is the answer here.
    return Values{static_cast<int32_t>(bits & kCodePointMask), static_cast<int32_t>(bits >> kCodePointBits), 0};
}

ContentStreamItem_IF::Values ContentStreamItem_IF::asideValues() const
{
    const Reading reading = readAside();
    return Values{reading.codePoint, reading.styleIndex, reading.customIndex};
}

ContentStreamItem_IF::Reading ContentStreamItem_IF::readAside() const
{
    AsideTable& table = asideTable();
    const std::lock_guard<std::mutex> lock(table.guard);
    const auto found = table.records.find(this);
    if (found == table.records.end())
        throw Q7ProgramError("ContentStreamItem_IF", "readAside()", "the item's values are not in the table");
    const AsideRecord& record = found->second;
    return Reading{record.codePoint, record.styleIndex, record.customIndex, record.extras.get()};
}

void ContentStreamItem_IF::store(const Values& values)
{
    // The extras stay with the item: moved out and back in.
    std::unique_ptr<ContentItemExtras> own;
    if (keepsValuesAside()) {
        AsideTable& table = asideTable();
        // Must end with this block, since storeWithExtras() locks the same mutex again. The record
        // stays in the table meanwhile, without extras.
        const std::lock_guard<std::mutex> lock(table.guard);
        const auto found = table.records.find(this);
        if (found != table.records.end())
            own = std::move(found->second.extras);
    }
    storeWithExtras(values, std::move(own));
}

void ContentStreamItem_IF::storeWithExtras(const Values& values, std::unique_ptr<ContentItemExtras> extras)
{
    // Code points up to 0x1FFFFF and styles 0 to 1023 fit. The style needs its lower bound as
    // well: -1 would pass the upper test and spill into the kAside bit.
    const bool inlined = extras == nullptr && values.codePoint >= 0
                         && static_cast<uint32_t>(values.codePoint) <= kCodePointMask && values.styleIndex >= 0
                         && values.styleIndex < kInlineStyles && values.customIndex == 0;
    // Declared outside the locked block, so the replaced extras are destroyed on return, when the
    // lock is free again.
    std::unique_ptr<ContentItemExtras> dropped;
    if (inlined) {
        if (keepsValuesAside())
            dropped = dropAsideRecord(this);
        // Code point 0x41 with style 3 gives 0x600041. The largest style, 1023, ends at bit 30, so
        // kAside stays clear.
        setPayload(static_cast<uint32_t>(values.codePoint) | static_cast<uint32_t>(values.styleIndex) << kCodePointBits);
        return;
    }
    {
        AsideTable& table = asideTable();
        const std::lock_guard<std::mutex> lock(table.guard);
        // Adds a record the first time and reuses the item's own afterwards.
        AsideRecord& record = table.records[this];
        record.codePoint = values.codePoint;
        record.styleIndex = values.styleIndex;
        record.customIndex = values.customIndex;
        dropped = std::move(record.extras);
        record.extras = std::move(extras);
    }
    // Set last: if adding the record throws, a packed item still has its old payload and no bit
    // pointing to a missing record.
    setPayload(kAside);
}

} // namespace Q7_NS
