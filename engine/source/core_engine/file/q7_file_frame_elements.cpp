// The file's frame and the tables at its head: version, colour spaces and text styles, and the
// base64 data of colour profiles and images.
#include "core_engine/file/q7_element_table_p.h"

#include "core_engine/file/q7_element_handlers.h"
#include "core_engine/foundation/q7_number.h"
#include "core_engine/render/q7_render_image_if.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_cs_item_style.h"
#include "core_engine/styles/q7_cs_para_style.h"
#include "core_engine/styles/q7_font_if.h"
#include "core_engine/styles/q7_font_manager.h"
#include "core_engine/styles/q7_markup_font.h"
#include "core_engine/styles/q7_paragraph_layout_attributes.h"

#include <vector>

namespace Q7_NS::element_table {

namespace {

/// A colour space while it is read, with the profile bytes its definition points at.
struct ColourspaceRead {
    ColourspaceDef definition;
    // The definition is given a pointer to these bytes, not the vector, so they must stay in place
    // and unchanged until the colour space has been registered.
    std::vector<uint8_t> profile;
};

// Both parts are stored before the check, which compares context.fileVersion. A missing year
// becomes 0, below any positive readable year, so such a file passes as an older one.
bool startDocumentVersion(XMLLoadContext& context, XMLNodeRecord&, AttributeList& attributes)
{
    const std::string* year = findAttribute(attributes, "year");
    const std::string* letter = findAttribute(attributes, "letter");
    // Digits only: a sign or blank would turn a huge year into a small one.
    context.fileVersion.year = year != nullptr ? parseDocumentFormatVersion(*year).year : 0;
    context.fileVersion.letter = letter != nullptr ? *letter : std::string();
    return checkDocumentVersion(context);
}

bool startHeader(XMLLoadContext& context, XMLNodeRecord& record, AttributeList&)
{
    // Only the header of the file's own frame counts; one nested anywhere else says nothing.
    if (record.parentName() == "q7:File")
        context.headerRead = true;
    return true;
}

// Makes no object: the index waits on this record until the Colourspace child ends and reads it
// through its parent. A missing index counts as 0.
bool startIndexedColourspace(XMLLoadContext&, XMLNodeRecord& record, AttributeList& attributes)
{
    const std::string* index = findAttribute(attributes, "index");
    record.index = index != nullptr ? parseAtoi(*index) : 0;
    return true;
}

// Only the attributes are known at this point. Profile data arrives later in a Bytes child, so
// registration waits for endColourspace.
bool startColourspace(XMLLoadContext&, XMLNodeRecord& record, AttributeList& attributes)
{
    auto read = std::make_unique<ColourspaceRead>();
    read->definition.readAttributes(attributes);
    return hold(record, std::move(read));
}

bool endColourspace(XMLLoadContext& context, XMLNodeRecord& record)
{
    auto* read = record.objectAs<ColourspaceRead>();
    const int64_t index = ColourManagerBody::instance().registerColourspace(read->definition);
    // Pairs the file's index with the one the running program gave. If file index 5 is registered
    // as 2, the pair is (5, 2) and lookUp(map, 5) returns 2. lookUp takes the first match, so a
    // repeated file index keeps its earlier meaning.
    context.colourspaceMap.emplace_back(record.parent != nullptr ? record.parent->index : 0, index);
    // Dropped only after registration, because the definition points into the bytes this object
    // owns. The empty record then leaves nothing for detach to treat as untaken.
    record.object.reset();
    return true;
}

/// The file's own index of a style table entry; a negative one cannot name a style.
bool startIndexedStyle(XMLLoadContext& context, XMLNodeRecord& record, AttributeList& attributes)
{
    const std::string* text = findAttribute(attributes, "index");
    const int value = text != nullptr ? parseAtoi(*text) : 0;
    // Checked before the cast to unsigned, which would turn -1 into 4294967295. A missing index
    // has become 0 and passes.
    if (value < 0)
        return refuse(context, record.name + " index " + std::to_string(value) + " is out of range");
    record.styleIndex = static_cast<uint32_t>(value);
    return true;
}

bool startCSItemStyle(XMLLoadContext&, XMLNodeRecord& record, AttributeList& attributes)
{
    FontManagerImpl& fonts = FontManagerImpl::instance();
    // Starts from the default font and size, so an attribute or font the file leaves out still has
    // a usable value.
    auto style = std::make_unique<CSItemStyle>(fonts.getDefaultFont(), fonts.getDefaultFontSize());
    style->readAttributes(attributes);
    return hold(record, std::move(style));
}

// By now a MarkupFont child has ended and put its font into this style. The parent decides what
// follows: a table entry registers the style and maps its file index, a paragraph style takes a
// copy, and under any other parent the object stays in the record for the context to deal with.
bool endCSItemStyle(XMLLoadContext& context, XMLNodeRecord& record)
{
    auto* style = record.objectAs<CSItemStyle>();
    if (record.parentName() == "IndexedCSItemStyle") {
        context.itemStyleMap.emplace_back(record.parent->styleIndex,
                                          ContentStyleManagerImpl::instance().registerCSItemStyle(*style));
        record.object.reset();
    } else if (record.parentName() == "CSParaStyle") {
        record.parent->objectAs<CSParaStyle>()->itemStyle = *style;
        record.object.reset();
    }
    return true;
}

bool startMarkupFont(XMLLoadContext&, XMLNodeRecord& record, AttributeList& attributes)
{
    FontManagerImpl& fonts = FontManagerImpl::instance();
    auto font = std::make_unique<MarkupFont>(fonts.getDefaultFont(), fonts.getDefaultFontSize());
    // Derives the metrics from the default font before the attributes are read, so they are read
    // into a complete font.
    font->updateDerivedMetrics();
    font->readAttributes(attributes);
    return hold(record, std::move(font));
}

bool endMarkupFont(XMLLoadContext&, XMLNodeRecord& record)
{
    auto* font = record.objectAs<MarkupFont>();
    // Derived again, since the attributes and a FontName child may have changed the font since the
    // start. It has to come before the copy into the style, or the style would keep the old
    // metrics.
    font->updateDerivedMetrics();
    if (record.parentName() == "CSItemStyle") {
        record.parent->objectAs<CSItemStyle>()->setMarkupFont(*font);
        record.object.reset();
    }
    return true;
}

// Works on the parent's font directly and must run before endMarkupFont copies that font. A
// FontName under any other parent is ignored.
bool endFontName(XMLLoadContext& context, XMLNodeRecord& record)
{
    if (record.parentName() != "MarkupFont")
        return true;
    auto* font = record.parent->objectAs<MarkupFont>();
    font->setFontByName(record.text);
    // The missing list gets the name the file asked for, the used list the name of the font now in
    // place. If the file names A and B stands in for it, A is noted as missing and B as used.
    if (font->isSubstituted() || FontManagerImpl::instance().getFontByName(record.text) == nullptr)
        context.missingFontNames.insert(record.text);
    context.usedFontNames.insert(font->font->getNames().fontName);
    return true;
}

bool startCSParaStyle(XMLLoadContext&, XMLNodeRecord& record, AttributeList&)
{
    return hold(record, std::make_unique<CSParaStyle>());
}

bool endCSParaStyle(XMLLoadContext& context, XMLNodeRecord& record)
{
    auto* style = record.objectAs<CSParaStyle>();
    // Worked out once the child elements have put in their text style and layout, and before
    // registration, so that the registered style carries the final line height.
    style->updateLineHeight();
    if (record.parentName() == "IndexedCSParaStyle") {
        context.paraStyleMap.emplace_back(record.parent->styleIndex,
                                          ContentStyleManagerImpl::instance().registerCSParaStyle(*style));
        record.object.reset();
    }
    return true;
}

bool startParagraphLayoutAttributes(XMLLoadContext&, XMLNodeRecord& record, AttributeList& attributes)
{
    auto layout = std::make_unique<ParagraphLayoutAttributes>();
    layout->readAttributes(attributes);
    return hold(record, std::move(layout));
}

bool endParagraphLayoutAttributes(XMLLoadContext&, XMLNodeRecord& record)
{
    if (record.parentName() == "CSParaStyle") {
        // Copied into the parent, whose end action runs later and so sees the finished layout.
        record.parent->objectAs<CSParaStyle>()->layout = *record.objectAs<ParagraphLayoutAttributes>();
        record.object.reset();
    }
    return true;
}

// Turns the element's base64 text into bytes, four characters giving up to three bytes, and passes
// them to the object of the enclosing element. Under any other parent the data is dropped.
bool endBytes(XMLLoadContext&, XMLNodeRecord& record)
{
    if (record.parentName() == "Image") {
        record.parent->objectAs<RenderImage_IF>()->setData(decodeBase64(record.text));
    } else if (record.parentName() == "Colourspace") {
        auto* read = record.parent->objectAs<ColourspaceRead>();
        // Decoded into the parent's own vector rather than a local one, because the definition
        // receives only a pointer and a length. Empty data is passed as a null pointer with length
        // 0.
        read->profile = decodeBase64(record.text);
        read->definition.setProfileData(read->profile.empty() ? nullptr : read->profile.data(), read->profile.size());
    }
    // Emptied whatever the parent was, so the encoded text does not go on with the record to
    // detach.
    record.text.clear();
    return true;
}

// The rows may stand in any order, as the joined table is sorted later. Pure wrappers such as
// Colourspaces and Styles need no actions, since their children do the work. An element whose end
// action reads record.text, like FontName and Bytes, must also be listed in elementTakesText.
constexpr ElementHandler kFileFrameElements[] = {
    {"q7:File", nullptr, nullptr},
    {"Header", startHeader, nullptr},
    {"ApplicationVersionNumber", nullptr, nullptr},
    {"DocumentVersion", startDocumentVersion, nullptr},
    {"Colourspaces", nullptr, nullptr},
    {"IndexedColourspace", startIndexedColourspace, nullptr},
    {"Colourspace", startColourspace, endColourspace},
    {"Styles", nullptr, nullptr},
    {"IndexedCSItemStyle", startIndexedStyle, nullptr},
    {"IndexedCSParaStyle", startIndexedStyle, nullptr},
    {"CSItemStyle", startCSItemStyle, endCSItemStyle},
    {"MarkupFont", startMarkupFont, endMarkupFont},
    {"FontName", nullptr, endFontName},
    {"CSParaStyle", startCSParaStyle, endCSParaStyle},
    {"ParagraphLayoutAttributes", startParagraphLayoutAttributes, endParagraphLayoutAttributes},
    {"Bytes", nullptr, endBytes},
};

} // namespace

std::span<const ElementHandler> fileFrameElements()
{
    // The array lasts as long as the program, so the span stays valid for the caller.
    return kFileFrameElements;
}

} // namespace Q7_NS::element_table
