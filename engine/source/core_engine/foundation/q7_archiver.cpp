/*
 * Formats numbers as attribute text, gathers attributes for an element, ties end tags to C++
 * scopes and decodes base64. An AttributeList owns its strings, while PlainAttributes keeps
 * pointers and formats numbers into its own storage; toList bridges the two for an archiver that
 * takes lists only. An ArchiverElement opens its element on construction and closes it on
 * destruction, so the nesting of the scopes becomes the nesting of the tags. The base64 functions
 * stand apart and share no state with the writer.
 */
#include "core_engine/foundation/q7_archiver.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/foundation/q7_number.h"
#include "core_engine/foundation/q7_persist.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

namespace Q7_NS {

Attribute makeAttribute(const std::string& name, uint64_t value)
{
    return {name, std::to_string(value)};
}

Attribute makeSignedAttribute(const std::string& name, int64_t value)
{
    return {name, std::to_string(value)};
}

Attribute makeIntAttribute(const std::string& name, uint32_t value)
{
    return {name, std::to_string(value)};
}

Attribute makeDoubleAttribute(const std::string& name, double value)
{
    // A "nan" or "inf" in a file would come back as the same poison; 0 is a value every
    // reader takes.
    if (!std::isfinite(value)) {
        q7Log("makeDoubleAttribute() NON-FINITE VALUE OF %s WRITTEN AS 0, line %d", name.c_str(), __LINE__);
        value = 0.0;
    }
    // The reader takes every real of the file in single precision: where that keeps the integer
    // digits, the value is written as it will read back, so that the next save writes the same.
    return {name, formatFixed6(writtenReal(value))};
}

// Throws on a full list before any room is taken. Short values are packed one after another into
// m_room; one that no longer fits gets a heap block of its own. Growth of m_longer moves the
// owning pointers but not the blocks, so the pointers held in m_pairs stay valid.
char* PlainAttributes::roomFor(std::size_t size)
{
    if (m_count == kMostAttributes)
        throw Q7ProgramError("PlainAttributes", "add", "more attributes than an element may have");
    // Written as a subtraction because m_used never exceeds the size of m_room, so it cannot wrap.
    // A value that spills leaves m_used alone, and a shorter one may still fit afterwards.
    if (size <= sizeof m_room - m_used) {
        char* room = m_room + m_used;
        m_used += size;
        return room;
    }
    m_longer.push_back(std::make_unique<char[]>(size));
    return m_longer.back().get();
}

void PlainAttributes::add(std::string_view name, std::string_view value)
{
    if (m_count == kMostAttributes)
        throw Q7ProgramError("PlainAttributes", "add", "more attributes than an element may have");
    // Only addresses and lengths are kept, so both texts must outlive this list.
    m_pairs[m_count] = Pair{name.data(), name.size(), value.data(), value.size()};
    ++m_count;
}

// Must give the same text as makeDoubleAttribute, including 0 for a nan or infinity; a change to
// one belongs in the other.
void PlainAttributes::addDouble(std::string_view name, double value)
{
    if (!std::isfinite(value)) {
        q7Log("makeDoubleAttribute() NON-FINITE VALUE OF %s WRITTEN AS 0, line %d", std::string(name).c_str(), __LINE__);
        value = 0.0;
    }
    char digits[kFixed6Room];
    addCopy(name, digits, formatFixed6Into(digits, writtenReal(value)));
}

void PlainAttributes::addCopy(std::string_view name, const char* digits, std::size_t size)
{
    char* room = roomFor(size);
    std::memcpy(room, digits, size);
    add(name, std::string_view(room, size));
}

template <class Integer>
void PlainAttributes::addInteger(std::string_view name, Integer value)
{
    // The longest 64-bit values, such as -9223372036854775808, take 20 characters, so to_chars
    // cannot run out of room. It writes no terminator; the length comes from the returned pointer.
    char digits[24];
    addCopy(name, digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits));
}

void PlainAttributes::addSigned(std::string_view name, int64_t value) { addInteger(name, value); }

void PlainAttributes::addUnsigned(std::string_view name, uint64_t value) { addInteger(name, value); }

AttributeList PlainAttributes::toList() const
{
    AttributeList list;
    list.reserve(m_count);
    for (std::size_t i = 0; i < m_count; ++i)
        list.emplace_back(std::string(name(i)), std::string(value(i)));
    return list;
}

void Archiver_IF::openPlainElement(const std::string& name, const PlainAttributes& attributes)
{
    openElement(name, attributes.toList());
}

void Archiver_IF::emptyPlainElement(const std::string& name, const PlainAttributes& attributes)
{
    emptyElement(name, attributes.toList());
}

// The start tag is already written on return. A caller that drops the result closes the element at
// once.
ArchiverElement Archiver_IF::beginElement(const std::string& name)
{
    return ArchiverElement(name, *this);
}

ArchiverElement Archiver_IF::beginElement(const std::string& name, const AttributeList& attributes)
{
    return ArchiverElement(name, attributes, *this);
}

ArchiverElement::ArchiverElement(const std::string& name, const AttributeList& attributes,
                                 Archiver_IF& archiver)
    : m_name(name)
    , m_archiver(&archiver)
{
    m_archiver->openElement(m_name, attributes);
}

ArchiverElement::ArchiverElement(const std::string& name, Archiver_IF& archiver)
    : m_name(name)
    , m_archiver(&archiver)
{
    m_archiver->openElement(m_name);
}

ArchiverElement::ArchiverElement(const std::string& name, const PlainAttributes& attributes, Archiver_IF& archiver)
    : m_name(name)
    , m_archiver(&archiver)
{
    m_archiver->openPlainElement(m_name, attributes);
}

// Nulling the source's archiver leaves one object to write the end tag. The source must not be
// used for writeChild or archiver() afterwards, as both dereference that pointer.
ArchiverElement::ArchiverElement(ArchiverElement&& other) noexcept
    : m_name(std::move(other.m_name))
    , m_archiver(std::exchange(other.m_archiver, nullptr))
{
}

ArchiverElement::~ArchiverElement()
{
    if (m_archiver != nullptr)
        m_archiver->closeElement(m_name);
}

void ArchiverElement::writeChild(const Persist_IF& child)
{
    child.persist(*m_archiver);
}

namespace {

// Both markers lie just above the digit values 0 to 63, so neither can be mistaken for one.
constexpr int kPad = 64;
constexpr int kInvalid = 65;

int base64Value(char16_t unit)
{
    if (unit >= u'A' && unit <= u'Z')
        return unit - u'A';
    if (unit >= u'a' && unit <= u'z')
        return unit - u'a' + 26;
    if (unit >= u'0' && unit <= u'9')
        return unit - u'0' + 52;
    if (unit == u'+')
        return 62;
    if (unit == u'/')
        return 63;
    if (unit == u'=')
        return kPad;
    return kInvalid;
}

} // namespace

// Each group of four units yields up to three bytes: "TWE=" has the values 19, 22, 4 and padding,
// giving 77 and 97.
std::vector<uint8_t> decodeBase64(const char16_t* units, size_t count)
{
    std::vector<uint8_t> bytes;
    if (count < 4 || count % 4 != 0)
        return bytes;
    try {
        bytes.reserve(count / 4 * 3);
    } catch (const std::bad_alloc&) {
        // Running out of memory gives the same empty result as text of a bad length.
        return bytes;
    }
    for (size_t group = 0; group < count; group += 4) {
        int v[4];
        for (int i = 0; i < 4; ++i) {
            v[i] = base64Value(units[group + static_cast<size_t>(i)]);
            // An unknown character holds its place as six zero bits instead of being skipped.
            if (v[i] == kInvalid)
                v[i] = 0;
        }
        // Padding ends its group, not the text: decoding goes on with the next four units.
        if (v[0] == kPad || v[1] == kPad)
            continue;
        bytes.push_back(static_cast<uint8_t>((v[0] << 2) | (v[1] >> 4)));
        if (v[2] == kPad)
            continue;
        bytes.push_back(static_cast<uint8_t>(((v[1] << 4) | (v[2] >> 2)) & 0xFF));
        if (v[3] == kPad)
            continue;
        bytes.push_back(static_cast<uint8_t>(((v[2] << 6) | v[3]) & 0xFF));
    }
    return bytes;
}

std::vector<uint8_t> decodeBase64(const std::string& text)
{
    // Widens byte by byte without decoding UTF-8, so a multibyte character counts as several
    // unknown units.
    std::u16string units(text.begin(), text.end());
    return decodeBase64(units.data(), units.size());
}

} // namespace Q7_NS
