#pragma once

#include "core_engine/file/q7_document_version.h"
#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/foundation/q7_file_style_numbers.h"
#include "core_engine/foundation/q7_persist.h"

#include <cstdint>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Q7_NS {

class ColourVal;
class ContentStream_IF;
class GraphicStyle;
class XMLArchiver;

/// The program's XML namespace and the schema file the root element names.
inline constexpr const char* kDocumentNamespace = "urn:pagewick-vuzuzuzaz:document";
inline constexpr const char* kSchemaFileName = "quovant.xsd";

/// The colour spaces and text styles a document uses: only these are written into the file's
/// tables, each under the index it has in the running program.
class StylesInUse {
public:
    /// A colour's space; "rgb" colours (-1) and colours without a space (0) need none.
    void addColour(const ColourVal& colour);
    /// The five colours of a graphic style.
    void addGraphicStyle(const GraphicStyle& style);
    /// Every paragraph style of the separators (0 included), every character style but 0,
    /// and the text and shadow colour spaces of each.
    void addContent(const ContentStream_IF& content);
    /// A paragraph style, or a character style (0 is none), and the text and shadow colour
    /// spaces of its text.
    void addParagraphStyle(uint32_t index);
    void addItemStyle(uint32_t index);

    /// The numbers the tables give the styles (not owned; null: their pool indices). They must
    /// be those the text was written with.
    void setStyleNumbers(FileStyleNumbers* items, FileStyleNumbers* paragraphs)
    {
        m_itemNumbers = items;
        m_paraNumbers = paragraphs;
    }
    /// The styles of a kind by the numbers the tables give them, ascending: (number, pool index).
    std::vector<std::pair<uint32_t, uint32_t>> numberedItemStyles() const;
    std::vector<std::pair<uint32_t, uint32_t>> numberedParaStyles() const;

    const std::set<int64_t>& colourspaces() const { return m_colourspaces; }
    const std::set<uint32_t>& itemStyles() const { return m_itemStyles; }
    const std::set<uint32_t>& paraStyles() const { return m_paraStyles; }

private:
    std::set<int64_t> m_colourspaces;
    std::set<uint32_t> m_itemStyles;
    std::set<uint32_t> m_paraStyles;
    FileStyleNumbers* m_itemNumbers = nullptr;
    FileStyleNumbers* m_paraNumbers = nullptr;
};

/// "Header" with the application and document format versions.
void writeHeader(Archiver_IF& archiver, const ApplicationVersion& application, const DocumentFormatVersion& format);
/// "Colourspaces": one "IndexedColourspace" per index, ascending.
void writeColourspaces(Archiver_IF& archiver, const StylesInUse& inUse);
/// "Styles": the character styles, then the paragraph styles, each by its number, ascending.
void writeStyles(Archiver_IF& archiver, const StylesInUse& inUse);

/// The whole file: declaration, root element, header, tables, then the document's own element.
void writeDocumentFile(std::ostream& out, const StylesInUse& inUse, const Persist_IF& document,
                       const ApplicationVersion& application = currentApplicationVersion(),
                       const DocumentFormatVersion& format = currentDocumentFormatVersion());
/// The same through an archiver that may hold paragraphs written ahead (which inUse includes).
void writeDocumentFile(XMLArchiver& archiver, const StylesInUse& inUse, const Persist_IF& document,
                       const ApplicationVersion& application = currentApplicationVersion(),
                       const DocumentFormatVersion& format = currentDocumentFormatVersion());

/// Writes the file atomically: the old file stays untouched unless the new one was written
/// whole. False with error set (naming the file and the reason) when it failed.
bool saveDocumentFile(const std::string& path, const StylesInUse& inUse, const Persist_IF& document,
                      std::string& error);
/// The same for a file that `write` writes.
bool saveDocumentFile(const std::string& path, const std::function<void(std::ostream&)>& write, std::string& error);

} // namespace Q7_NS
