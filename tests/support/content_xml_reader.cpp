/*
 * Feeds XML text through expat and builds loose paragraphs or one flow from its element events.
 * parse() connects expat's callbacks to a single ContentHandler, which keeps attributes at a start
 * tag, gathers characters between tags and makes content items at the end tag. Finished paragraphs
 * go into the flow once a Flow element has opened, and into the loose stream otherwise. Each
 * reader function uses a fresh handler and moves out just the result it is for.
 */
#include "support/content_xml_reader.h"

#include "core_engine/document/q7_content_reader.h"
#include "core_engine/document/q7_content_stream.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/foundation/q7_text.h"

#include <expat.h>

#include <optional>
#include <stdexcept>
#include <vector>

namespace pw_test {

using namespace Q7_NS;

namespace {

/// The handler state of one parse. Character data is gathered per element; outside CDATA
/// sections a line feed is the writer's layout, not text (text line feeds sit in CDATA).
class ContentHandler {
public:
    ContentStream paragraphs;
    std::unique_ptr<Flow> flow;

    void start(const std::string& name, const AttributeList& attributes)
    {
        // Drops what came before this tag, so indentation between elements does not leak into the
        // next run.
        m_text.clear();
        if (name == "Flow" && !flow) {
            flow = std::make_unique<Flow>();
            flow->readAttributes(attributes);
            return;
        }
        if (name == "Para") {
            m_para.emplace();
            m_paraStyle = readParaStyle(attributes);
            return;
        }
        // Expat passes attributes only with the start tag, while the item is made at an end tag,
        // so they are kept here. A hyperlink takes the ones from its DisplayText.
        if (name == "Text" || name == "PageNumber" || name == "DisplayText")
            m_run = readContentRunAttributes(attributes);
    }

    void end(const std::string& name)
    {
        // Decoding waits for the end tag because expat may deliver one text in several pieces.
        if (name == "Text" && m_para)
            appendTextRunItems(*m_para, decodeUTF8(m_text), m_run);
        else if (name == "PageNumber" && m_para)
            m_para->pushBack(makePageNumberItem(m_run));
        else if (name == "Url")
            m_url = m_text;
        else if (name == "DisplayText")
            m_display = m_text;
        else if (name == "TextLink" && m_para)
            m_para->pushBack(makeHyperlinkItem(m_url, m_display, m_run));
        else if (name == "Para" && m_para)
            endParagraph();
        else if (name == "Flow" && flow)
            flow->enableRelayout();
        m_text.clear();
    }

    void characters(const char* text, int length)
    {
        for (int i = 0; i < length; ++i) {
            // Outside CDATA "a", line feed, "b" becomes "ab"; inside CDATA all three characters
            // stay.
            if (text[i] == '\n' && !m_inCData)
                continue;
            m_text.push_back(text[i]);
        }
    }

    void cdata(bool inside) { m_inCData = inside; }

private:
    void endParagraph()
    {
        // The mark has to be in the temporary stream before its items are handed on, or the
        // paragraph would arrive without one.
        m_para->appendParagraphSeparator(m_paraStyle);
        if (flow)
            flow->appendItems(m_para->begin(), m_para->end());
        else
            paragraphs.insert(paragraphs.end(), m_para->begin(), m_para->end());
        // An empty m_para makes end() ignore runs and links outside a paragraph.
        m_para.reset();
    }

    // Holds a value only between a Para start tag and its end tag.
    std::optional<ContentStream> m_para;
    int32_t m_paraStyle = 0;
    ContentRunAttributes m_run;
    std::string m_text;
    std::string m_url;
    std::string m_display;
    bool m_inCData = false;
};

void parse(const std::string& xml, ContentHandler& handler)
{
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &handler);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* name, const XML_Char** attributes) {
            AttributeList list;
            // Expat's array alternates names and values and ends with a null: two attributes are
            // read at indices 0 and 2, and the loop stops at 4.
            for (int i = 0; attributes[i]; i += 2)
                list.emplace_back(attributes[i], attributes[i + 1]);
            static_cast<ContentHandler*>(data)->start(name, list);
        },
        [](void* data, const XML_Char* name) { static_cast<ContentHandler*>(data)->end(name); });
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
        static_cast<ContentHandler*>(data)->characters(text, length);
    });
    XML_SetCdataSectionHandler(
        parser, [](void* data) { static_cast<ContentHandler*>(data)->cdata(true); },
        [](void* data) { static_cast<ContentHandler*>(data)->cdata(false); });
    // The fragments have several top-level elements; one wrapper makes them a document.
    const std::string document = "<Fragment>" + xml + "</Fragment>";
    // The final 1 says that this is the whole input, so an element left open is an error too.
    const bool parsed = XML_Parse(parser, document.data(), static_cast<int>(document.size()), 1) == XML_STATUS_OK;
    // The error code lives in the parser, so its text is fetched before the parser is freed; the
    // throw comes after that so the parser is released on failure as well.
    const std::string error = parsed ? "" : XML_ErrorString(XML_GetErrorCode(parser));
    XML_ParserFree(parser);
    if (!parsed)
        throw std::runtime_error("content XML does not parse: " + error);
}

} // namespace

ContentStream readParagraphsXML(const std::string& xml)
{
    ContentHandler handler;
    parse(xml, handler);
    // A member is not moved implicitly on return, hence the explicit move.
    return std::move(handler.paragraphs);
}

std::unique_ptr<Flow> readFlowXML(const std::string& xml)
{
    ContentHandler handler;
    parse(xml, handler);
    // Null when the XML has no Flow element.
    return std::move(handler.flow);
}

} // namespace pw_test
