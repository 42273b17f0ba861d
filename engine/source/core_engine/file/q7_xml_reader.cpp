#include "core_engine/file/q7_xml_reader.h"

#include "core_engine/file/q7_element_handlers.h"
#include "core_engine/foundation/q7_content_digest.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_interaction_services.h"
#include "core_engine/foundation/q7_regular_file.h"
#include "core_engine/foundation/q7_text.h"

#include <expat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace Q7_NS {

namespace {

/// Larger document files are refused: the reader holds the whole document in memory, and a
/// file this large is a mistake or an attack rather than a layout.
constexpr std::uint64_t kMaxDocumentBytes = std::uint64_t(4) << 30;

std::string tooLargeMessage(const std::string& path)
{
    return "The file " + path + " cannot be read: it is larger than " + std::to_string(kMaxDocumentBytes >> 20) +
           " MB";
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/// One read of one file through expat. Handler failures never leave a callback as an
/// exception: they stop the parser and leave the reason for parse() to report.
class DocumentParser {
public:
    explicit DocumentParser(XMLLoadContext& context) : m_context(context), m_parser(XML_ParserCreate("UTF-8"))
    {
        if (m_parser == nullptr)
            throw std::bad_alloc();
        XML_SetUserData(m_parser, this);
        XML_SetElementHandler(m_parser, &DocumentParser::onStart, &DocumentParser::onEnd);
        XML_SetCharacterDataHandler(m_parser, &DocumentParser::onCharacters);
        XML_SetCdataSectionHandler(m_parser, &DocumentParser::onCDataStart, &DocumentParser::onCDataEnd);
        XML_SetEntityDeclHandler(m_parser, &DocumentParser::onEntityDeclaration);
        XML_SetSkippedEntityHandler(m_parser, &DocumentParser::onSkippedEntity);
        XML_SetExternalEntityRefHandler(m_parser, &DocumentParser::onExternalEntity);
        XML_SetParamEntityParsing(m_parser, XML_PARAM_ENTITY_PARSING_NEVER);
        // As if every file named a definition file that is never read: references to entities
        // it does not define reach onSkippedEntity, with or without a DOCTYPE line.
        XML_UseForeignDTD(m_parser, XML_TRUE);
    }
    DocumentParser(const DocumentParser&) = delete;
    DocumentParser& operator=(const DocumentParser&) = delete;
    ~DocumentParser() { XML_ParserFree(m_parser); }

    /// Feeds the next piece of the file; false once the read has failed.
    bool feed(const char* bytes, std::size_t count, bool last)
    {
        return accept(bytes, count, last) && parsed(XML_Parse(m_parser, bytes, static_cast<int>(count), last ? 1 : 0));
    }

    /// Room for the next piece, of up to count bytes, in expat's own buffer: a file read
    /// straight into it is held once, not also in a buffer of ours while the document (and
    /// with it the layout a page sequence's end starts) is built. Throws std::bad_alloc when
    /// expat has no room to give.
    char* room(std::size_t count)
    {
        void* memory = XML_GetBuffer(m_parser, static_cast<int>(count));
        if (memory == nullptr)
            throw std::bad_alloc();
        return static_cast<char*>(memory);
    }

    /// feed for the count bytes just read into room() (at bytes).
    bool feedRoom(const char* bytes, std::size_t count, bool last)
    {
        return accept(bytes, count, last) && parsed(XML_ParseBuffer(m_parser, static_cast<int>(count), last ? 1 : 0));
    }

    /// The bytes fed that expat has not parsed yet: the start of a token the last piece cut,
    /// which it scans again with the next piece. Expat places its last event at that token's
    /// start; before any event, everything fed counts.
    std::size_t unparsed() const
    {
        const XML_Index at = XML_GetCurrentByteIndex(m_parser);
        if (at < 0 || static_cast<std::size_t>(at) > m_total)
            return m_total;
        return m_total - static_cast<std::size_t>(at);
    }

private:
    static DocumentParser& self(void* data) { return *static_cast<DocumentParser*>(data); }

    /// The checks before a piece is parsed: the file's start, and that it is not empty.
    bool accept(const char* bytes, std::size_t count, bool last)
    {
        if (m_failed)
            return false;
        if (!m_checkedStart && !checkStart(bytes, count, last))
            return fail();
        m_total += count;
        if (last && m_total == 0) {
            refuse("The file is empty", false);
            return fail();
        }
        return true;
    }

    bool parsed(XML_Status status)
    {
        if (status != XML_STATUS_OK) {
            if (!m_stopped)
                refuse(XML_ErrorString(XML_GetErrorCode(m_parser)), true);
            return fail();
        }
        return true;
    }

    /// Refuses what expat would misread or report obscurely: UTF-16 text and files that are
    /// not text at all.
    bool checkStart(const char* bytes, std::size_t count, bool last)
    {
        if (count < 4 && !last) {
            m_start.append(bytes, count);
            return true;
        }
        m_checkedStart = true;
        std::string head = m_start + std::string(bytes, std::min<std::size_t>(count, 64));
        const auto at = [&head](std::size_t i) { return static_cast<unsigned char>(head[i]); };
        if (head.size() >= 2 && ((at(0) == 0xFE && at(1) == 0xFF) || (at(0) == 0xFF && at(1) == 0xFE))) {
            refuse("The file is UTF-16 text; document files are UTF-8", false);
            return false;
        }
        if (head.size() >= 2 && (at(0) == 0 || at(1) == 0)) {
            refuse("The file is not UTF-8 text (it looks like UTF-16 or binary data)", false);
            return false;
        }
        std::size_t first = head.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF ? 3 : 0;
        while (first < head.size() && isBlank(head[first]))
            ++first;
        if (first < head.size() && head[first] != '<') {
            refuse("The file is not a document file: it does not begin with XML markup", false);
            return false;
        }
        return true;
    }

    bool fail()
    {
        m_failed = true;
        // Whatever the open elements made is freed; nothing of it reaches the caller.
        while (!m_records.empty())
            m_records.pop_back();
        m_context.detachedObjects.clear();
        return false;
    }

    void refuse(const std::string& reason, bool withPosition)
    {
        m_context.message = reason;
        if (withPosition)
            m_context.message += positionText();
    }

    std::string positionText() const
    {
        return " on line " + std::to_string(XML_GetCurrentLineNumber(m_parser)) + ", character " +
               std::to_string(XML_GetCurrentColumnNumber(m_parser) + 1);
    }

    /// Stops the parser; the context's message is the reason.
    void stop()
    {
        if (m_stopped)
            return;
        m_stopped = true;
        if (m_context.positionInMessage)
            m_context.message += positionText();
        XML_StopParser(m_parser, XML_FALSE);
    }

    void stopWith(const std::string& reason)
    {
        m_context.message = reason;
        m_context.positionInMessage = true;
        stop();
    }

    XMLNodeRecord* top() { return m_records.empty() ? nullptr : m_records.back().get(); }

    void appendText(const char* text, std::size_t length)
    {
        XMLNodeRecord* record = top();
        if (record == nullptr || !elementTakesText(record->name))
            return;
        // The data of an image kept only as a placeholder is never decoded, so not kept either.
        if (record->name == "Bytes" && record->parentName() == "DeprecatedImage")
            return;
        record->text.append(text, length);
    }

    /// Text outside CDATA sections is gathered until the next markup: only then is it known
    /// whether it was all layout white space, which is dropped. A CR is never layout: the
    /// parser turns every line end of a file into LF, so a CR comes from a reference, which is
    /// how the archiver writes one that the text holds.
    void flushPending()
    {
        bool blank = true;
        for (char c : m_pending)
            blank = blank && isBlank(c) && c != '\r';
        if (!blank)
            appendText(m_pending.data(), m_pending.size());
        m_pending.clear();
    }

    template <class Action>
    void guarded(const char* what, const Action& action)
    {
        try {
            action();
        } catch (const std::bad_alloc&) {
            stopWith(std::string("Out of memory while reading ") + what);
        } catch (const Q7Exception& error) {
            // The engine's report is for the log; the reader names the fault in one line.
            stopWith(std::string("Reading ") + what + " failed: " + error.furtherInfo());
        } catch (const std::exception& error) {
            stopWith(std::string("Reading ") + what + " failed: " + error.what());
        } catch (...) {
            stopWith(std::string("Reading ") + what + " failed");
        }
    }

    static void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        DocumentParser& parser = self(data);
        if (parser.m_stopped)
            return;
        parser.guarded(name, [&] { parser.start(name, attributes); });
    }

    /// The first entity reference of the element's start tag that the file does not define:
    /// the parser drops such references from attribute values without a word.
    std::string undefinedEntityInTag() const
    {
        int offset = 0;
        int size = 0;
        const char* buffer = XML_GetInputContext(m_parser, &offset, &size);
        const int length = XML_GetCurrentByteCount(m_parser);
        if (buffer == nullptr || length <= 0 || offset < 0 || offset + length > size)
            return {};
        const std::string_view tag(buffer + offset, static_cast<std::size_t>(length));
        for (std::size_t at = tag.find('&'); at != std::string_view::npos; at = tag.find('&', at + 1)) {
            const std::size_t end = tag.find(';', at);
            const std::string_view entity = tag.substr(at + 1, end == std::string_view::npos ? 0 : end - at - 1);
            if (entity.empty() || entity.front() == '#')
                continue;
            if (entity != "lt" && entity != "gt" && entity != "amp" && entity != "quot" && entity != "apos")
                return std::string(entity);
        }
        return {};
    }

    void start(const char* name, const XML_Char** attributes)
    {
        flushPending();
        if (m_records.size() >= kMaxElementDepth) {
            stopWith("The file nests elements deeper than " + std::to_string(kMaxElementDepth) + " levels");
            return;
        }
        if (const std::string entity = undefinedEntityInTag(); !entity.empty()) {
            stopWith("The file refers to the entity " + entity + " in an attribute, which it does not define");
            return;
        }
        AttributeList list;
        for (int i = 0; attributes[i] != nullptr; i += 2)
            list.emplace_back(attributes[i], attributes[i + 1]);
        std::unique_ptr<XMLNodeRecord> record = startXMLElement(m_context, name, list, top());
        if (!record) {
            stop();
            return;
        }
        m_records.push_back(std::move(record));
    }

    static void XMLCALL onEnd(void* data, const XML_Char* name)
    {
        DocumentParser& parser = self(data);
        if (parser.m_stopped)
            return;
        parser.guarded(name, [&] { parser.end(); });
    }

    void end()
    {
        flushPending();
        if (m_records.empty())
            return;
        // The parent stays on the stack while the child's end hands it its object; an
        // exception on the way frees the child here and the rest in fail().
        std::unique_ptr<XMLNodeRecord> owned = std::move(m_records.back());
        m_records.pop_back();
        if (!endXMLElement(m_context, std::move(owned)))
            stop();
    }

    static void XMLCALL onCharacters(void* data, const XML_Char* text, int length)
    {
        DocumentParser& parser = self(data);
        if (parser.m_stopped || length <= 0)
            return;
        parser.guarded("text", [&] {
            if (parser.m_inCData)
                parser.appendText(text, static_cast<std::size_t>(length));
            else
                parser.m_pending.append(text, static_cast<std::size_t>(length));
        });
    }

    static void XMLCALL onCDataStart(void* data)
    {
        DocumentParser& parser = self(data);
        parser.guarded("text", [&] { parser.flushPending(); });
        parser.m_inCData = true;
    }

    static void XMLCALL onCDataEnd(void* data) { self(data).m_inCData = false; }

    static void XMLCALL onEntityDeclaration(void* data, const XML_Char* name, int, const XML_Char*, int,
                                            const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
    {
        // Entities defined inside a file are what entity-expansion attacks are made of, and the
        // program never writes one.
        self(data).stopWith(std::string("The file defines the entity ") + name + ", which document files never do");
    }

    static void XMLCALL onSkippedEntity(void* data, const XML_Char* name, int isParameter)
    {
        DocumentParser& parser = self(data);
        if (parser.m_stopped)
            return;
        const std::string entity = name;
        if (!isParameter && (entity == "ldquo" || entity == "rdquo")) {
            parser.guarded("text", [&] {
                const std::string quote = encodeUTF8(CodepointString(1, entity == "ldquo" ? U'\u201C' : U'\u201D'));
                if (parser.m_inCData)
                    parser.appendText(quote.data(), quote.size());
                else
                    parser.m_pending += quote;
            });
            return;
        }
        parser.stopWith("The file refers to the entity " + entity + ", which it does not define");
    }

    static int XMLCALL onExternalEntity(XML_Parser parser, const XML_Char*, const XML_Char*, const XML_Char* systemId,
                                        const XML_Char*)
    {
        DocumentParser& reader = self(XML_GetUserData(parser));
        reader.stopWith(std::string("The file refers to the external entity ") + (systemId ? systemId : "") +
                        ", which is never loaded");
        return XML_STATUS_ERROR;
    }

    XMLLoadContext& m_context;
    XML_Parser m_parser;
    std::vector<std::unique_ptr<XMLNodeRecord>> m_records;
    std::string m_pending;
    std::string m_start;
    std::size_t m_total = 0;
    bool m_inCData = false;
    bool m_checkedStart = false;
    bool m_stopped = false;
    bool m_failed = false;
};

/// The size of the next piece to hand expat while `unparsed` bytes of a token the last piece
/// cut wait for the rest. Expat 2.5 scans such a token again from its start when the next
/// piece comes, so pieces of one size would make a long token (a long attribute) cost in
/// proportion to its length squared: a piece twice as long as the waiting part keeps the
/// rescans to a constant times the file. Between short tokens the pieces stay small, so that
/// the parser's buffer is not a large share of the file while a page sequence's end lays the
/// document out.
std::size_t nextPieceSize(std::size_t unparsed)
{
    constexpr std::size_t kSmallestPiece = 1 << 16;
    // Expat counts a piece's length in an int.
    constexpr std::size_t kLargestPiece = std::size_t{1} << 30;
    return std::clamp(2 * std::min(unparsed, kLargestPiece), kSmallestPiece, kLargestPiece);
}

/// Whether the read is to stop before its next piece, as long work was asked to; the context
/// then says so.
bool interrupted(XMLLoadContext& context)
{
    if (!context.interruptible || !workStopAsked())
        return false;
    context.interrupted = true;
    context.message = "The reading of the document was stopped";
    return true;
}

} // namespace

bool parseXMLData(std::string_view data, XMLLoadContext& context)
{
    const std::string_view whole = data;
    try {
        DocumentParser parser(context);
        do {
            if (interrupted(context))
                return false;
            const std::size_t count = std::min(nextPieceSize(parser.unparsed()), data.size());
            if (!parser.feed(data.data(), count, count == data.size()))
                return false;
            data.remove_prefix(count);
        } while (!data.empty());
        context.contentDigest = ContentDigest::ofBytes(whole);
        return true;
    } catch (const std::bad_alloc&) {
        context.message = "Out of memory while reading the document";
        return false;
    }
}

std::optional<std::string> readDocumentBytes(const std::string& path, std::string& error,
                                             const std::function<bool()>& stop)
{
    RegularFileReader file(path);
    if (!file.isOpen()) {
        error = file.error();
        return std::nullopt;
    }
    const std::string tooLarge = tooLargeMessage(path);
    if (file.size() > kMaxDocumentBytes) {
        error = tooLarge;
        return std::nullopt;
    }
    try {
        std::string bytes;
        constexpr std::size_t kPiece = 1 << 20;
        // The size at the open is a hint only: the file may change while it is read.
        bytes.reserve(static_cast<std::size_t>(file.size()) + kPiece);
        for (;;) {
            if (stop && stop()) {
                error = "The reading of the document was stopped";
                return std::nullopt;
            }
            const std::size_t had = bytes.size();
            bytes.resize(had + kPiece);
            const std::size_t count = file.read(bytes.data() + had, kPiece);
            bytes.resize(had + count);
            if (!file.error().empty()) {
                error = file.error();
                return std::nullopt;
            }
            if (bytes.size() > kMaxDocumentBytes) {
                error = tooLarge;
                return std::nullopt;
            }
            if (count == 0)
                break;
        }
        error.clear();
        return bytes;
    } catch (const std::bad_alloc&) {
        error = "Out of memory while reading the document";
        return std::nullopt;
    }
}

bool parseXMLDocument(const std::string& path, XMLLoadContext& context)
{
    // Anything but a regular file (a pipe, a device, a folder) is refused before it is read.
    RegularFileReader file(path);
    if (!file.isOpen()) {
        context.message = file.error();
        return false;
    }
    try {
        DocumentParser parser(context);
        // Taken as the bytes come: what a later save compares the file with, without a second read.
        ContentHasher bytesRead;
        std::uint64_t total = 0;
        while (true) {
            if (interrupted(context))
                return false;
            const std::size_t size = nextPieceSize(parser.unparsed());
            char* room = parser.room(size);
            const std::size_t count = file.read(room, size);
            if (!file.error().empty()) {
                context.message = file.error();
                return false;
            }
            total += count;
            if (total > kMaxDocumentBytes) {
                context.message = tooLargeMessage(path);
                return false;
            }
            bytesRead.add(room, count);
            const bool last = count == 0;
            if (!parser.feedRoom(room, count, last))
                return false;
            if (last) {
                context.contentDigest = bytesRead.digest();
                return true;
            }
        }
    } catch (const std::bad_alloc&) {
        context.message = "Out of memory while reading the document";
        return false;
    }
}

} // namespace Q7_NS
