/*
 * Gathers the colour spaces and text styles that a document uses and writes them with the document
 * as one XML file. StylesInUse has to be filled first, from content and graphic styles, because
 * the write functions only read it: its sets decide what goes into the tables. The stream form of
 * writeDocumentFile wraps the stream in an archiver and passes on to the archiver form, which
 * writes the parts in a fixed order. The save functions put an atomic file around any such writing
 * and turn a failure into an error text.
 */
#include "core_engine/file/q7_document_writer.h"

#include "core_engine/document/q7_content_stream.h"
#include "core_engine/document/q7_graphic_style.h"
#include "core_engine/foundation/q7_atomic_file.h"
#include "core_engine/foundation/q7_content_stream_item.h"
#include "core_engine/foundation/q7_xml_archiver.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/styles/q7_content_style_manager.h"

#include <algorithm>
#include <exception>

namespace Q7_NS {

void StylesInUse::addColour(const ColourVal& colour)
{
    // The set takes an index once however many colours share it: three colours in space 3 give one
    // table entry.
    if (colour.colourspaceIndex > 0)
        m_colourspaces.insert(colour.colourspaceIndex);
}

void StylesInUse::addGraphicStyle(const GraphicStyle& style)
{
    addColour(style.getStrokeColour());
    addColour(style.getFlatFillColour());
    addColour(style.getPrimaryFillColour());
    addColour(style.getSecondaryFillColour());
    addColour(style.getShadowColour());
}

void StylesInUse::addContent(const ContentStream_IF& content)
{
    for (auto item = content.begin(); item != content.end(); ++item) {
        // One read gives both the code point and the style index, and the code point decides which
        // pool the index belongs to. The same number, say 4, means paragraph style 4 on a
        // separator and character style 4 on other items.
        const ContentStreamItem_IF::Reading values = (*item)->read();
        // A negative index names no style and has to be dropped before the cast, which would turn
        // -1 into 4294967295.
        if (values.styleIndex < 0)
            continue;
        if (values.codePoint == ContentStreamItem_IF::kParagraphSeparator)
            addParagraphStyle(static_cast<uint32_t>(values.styleIndex));
        else
            addItemStyle(static_cast<uint32_t>(values.styleIndex));
    }
}

void StylesInUse::addParagraphStyle(uint32_t index)
{
    // insert reports whether the index was new, so a style met again costs one lookup and its
    // colours are not gathered twice. Index 0 is not filtered out here, unlike in addItemStyle.
    if (!m_paraStyles.insert(index).second)
        return;
    // The index must be one the style manager holds, since the handle is used straight away.
    const CSParaStyle* style = ContentStyleManagerImpl::instance().getCSParaStyleHandle(index);
    addColour(style->itemStyle.colour);
    addColour(style->itemStyle.shadow_colour);
}

void StylesInUse::addItemStyle(uint32_t index)
{
    if (index == 0 || !m_itemStyles.insert(index).second)
        return;
    const CSItemStyle* style = ContentStyleManagerImpl::instance().getCSItemStyleHandle(index);
    addColour(style->colour);
    addColour(style->shadow_colour);
}

namespace {

// Pairs each pool index with its number in the file. With pool indices 4 and 9 numbered 2 and 1,
// the loop gives (2, 4) and (1, 9), and the sort turns them into (1, 9) and (2, 4).
std::vector<std::pair<uint32_t, uint32_t>> numbered(const std::set<uint32_t>& indices, FileStyleNumbers* numbers)
{
    std::vector<std::pair<uint32_t, uint32_t>> styles;
    styles.reserve(indices.size());
    for (uint32_t index : indices)
        styles.emplace_back(numbers != nullptr ? numbers->numberFor(index) : index, index);
    // The set is ascending by pool index, which says nothing about the order of the file numbers,
    // so the pairs are sorted by their first member.
    std::sort(styles.begin(), styles.end());
    return styles;
}

} // namespace

std::vector<std::pair<uint32_t, uint32_t>> StylesInUse::numberedItemStyles() const
{
    return numbered(m_itemStyles, m_itemNumbers);
}

std::vector<std::pair<uint32_t, uint32_t>> StylesInUse::numberedParaStyles() const
{
    return numbered(m_paraStyles, m_paraNumbers);
}

void writeHeader(Archiver_IF& archiver, const ApplicationVersion& application, const DocumentFormatVersion& format)
{
    ArchiverElement header("Header", archiver);
    archiver.emptyElement("ApplicationVersionNumber",
                          {makeAttribute("major", application.major), makeAttribute("minor", application.minor),
                           makeAttribute("revision", application.revision)});
    archiver.emptyElement("DocumentVersion", {makeAttribute("year", format.year), {"letter", format.letter}});
}

void writeColourspaces(Archiver_IF& archiver, const StylesInUse& inUse)
{
    ArchiverElement table("Colourspaces", archiver);
    ColourManagerBody& colours = ColourManagerBody::instance();
    for (int64_t index : inUse.colourspaces()) {
        // The index goes on this wrapper element, and the definition is written as its child. The
        // reader joins the two again through the parent record.
        ArchiverElement entry("IndexedColourspace", {makeSignedAttribute("index", index)}, archiver);
        entry.writeChild(colours.getColourspaceDef(index));
    }
}

void writeStyles(Archiver_IF& archiver, const StylesInUse& inUse)
{
    ArchiverElement table("Styles", archiver);
    ContentStyleManagerImpl& styles = ContentStyleManagerImpl::instance();
    for (const auto& [number, index] : inUse.numberedItemStyles()) {
        ArchiverElement entry("IndexedCSItemStyle", {makeIntAttribute("index", number)}, archiver);
        // The number labels the entry in the file, while the pool index fetches the style;
        // swapping them would store the wrong style under a valid number.
        entry.writeChild(*styles.getCSItemStyleHandle(index));
    }
    for (const auto& [number, index] : inUse.numberedParaStyles()) {
        ArchiverElement entry("IndexedCSParaStyle", {makeIntAttribute("index", number)}, archiver);
        entry.writeChild(*styles.getCSParaStyleHandle(index));
    }
}

void writeDocumentFile(std::ostream& out, const StylesInUse& inUse, const Persist_IF& document,
                       const ApplicationVersion& application, const DocumentFormatVersion& format)
{
    XMLArchiver archiver(out);
    writeDocumentFile(archiver, inUse, document, application, format);
}

void writeDocumentFile(XMLArchiver& archiver, const StylesInUse& inUse, const Persist_IF& document,
                       const ApplicationVersion& application, const DocumentFormatVersion& format)
{
    // The file holds the document's content and settings, never its layout: a story whose
    // layout was left for the window's slices is written as it stands, and nothing is laid out
    // here (a save of one document must not lay out another, nor keep the window waiting).
    archiver.writeDeclaration();
    // A std::string, so that the schema location can be joined with +: the namespace, a blank and
    // the schema's file name.
    const std::string ns = kDocumentNamespace;
    ArchiverElement root("q7:File",
                         {{"xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance"},
                          {"xsi:schemaLocation", ns + " " + kSchemaFileName},
                          {"xmlns:q7", ns}},
                         archiver);
    writeHeader(archiver, application, format);
    // Styles hold colours that refer to colour spaces by index, and the document refers to both,
    // so each table stands ahead of what uses it.
    writeColourspaces(archiver, inUse);
    writeStyles(archiver, inUse);
    root.writeChild(document);
}

bool saveDocumentFile(const std::string& path, const StylesInUse& inUse, const Persist_IF& document,
                      std::string& error)
{
    return saveDocumentFile(
        path, [&](std::ostream& out) { writeDocumentFile(out, inUse, document); }, error);
}

bool saveDocumentFile(const std::string& path, const std::function<void(std::ostream&)>& write, std::string& error)
{
    AtomicFileWriter file(path);
    if (!file.isOpen()) {
        error = file.error();
        return false;
    }
    try {
        write(file.stream());
    } catch (const std::exception& failure) {
        // The temporary file goes with the writer; the old file stays as it was.
        error = "cannot write " + path + ": " + failure.what();
        return false;
    }
    // The write counts only once commit succeeds, so a failure here is reported like one while
    // opening or writing.
    if (!file.commit()) {
        error = file.error();
        return false;
    }
    // Clears a message left in the caller's string by an earlier attempt.
    error.clear();
    return true;
}

} // namespace Q7_NS
