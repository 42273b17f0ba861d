// The driver's text commands: import a text file into a flow, export a flow as RTF.

#include "pw_text_commands.h"

#include "core_engine/document/q7_content_reader.h"
#include "core_engine/document/q7_content_stream.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/foundation/q7_text.h"
#include "core_engine/foundation/q7_xml_archiver.h"
#include "core_engine/styles/q7_font_manager.h"
#include "integration/q7_file_types.h"
#include "integration/q7_platform_services.h"

#include <QSaveFile>

#include <expat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

using namespace Q7_NS;

namespace pw_tools {

namespace {

void startEngine()
{
    registerPlatformServices();
    FontManagerImpl::instance().init();
}

/// Reads the paragraphs of one "Flow" element of a fragment, as the document reader will.
class FlowReader {
public:
    explicit FlowReader(std::optional<long long> id)
        : m_wanted(id)
    {
    }

    std::unique_ptr<Flow> flow;

    void start(const std::string& name, const AttributeList& attributes)
    {
        m_text.clear();
        if (name == "Flow") {
            if (!flow && !m_done && (!m_wanted || idOf(attributes) == *m_wanted)) {
                flow = std::make_unique<Flow>();
                flow->readAttributes(attributes);
                m_inFlow = true;
            }
            return;
        }
        if (!m_inFlow)
            return;
        if (name == "Para") {
            m_para.emplace();
            m_paraStyle = readParaStyle(attributes);
        } else if (name == "Text" || name == "PageNumber" || name == "DisplayText") {
            m_run = readContentRunAttributes(attributes);
        }
    }

    void end(const std::string& name)
    {
        if (m_inFlow && m_para) {
            if (name == "Text")
                appendTextRunItems(*m_para, decodeUTF8(m_text), m_run);
            else if (name == "PageNumber")
                m_para->pushBack(makePageNumberItem(m_run));
            else if (name == "Url")
                m_url = m_text;
            else if (name == "DisplayText")
                m_display = m_text;
            else if (name == "TextLink")
                m_para->pushBack(makeHyperlinkItem(m_url, m_display, m_run));
            else if (name == "Para") {
                m_para->appendParagraphSeparator(m_paraStyle);
                flow->appendItems(m_para->begin(), m_para->end());
                m_para.reset();
            }
        }
        if (name == "Flow" && m_inFlow) {
            m_inFlow = false;
            m_done = true;
        }
        m_text.clear();
    }

    void characters(const char* text, int length)
    {
        for (int i = 0; i < length; ++i)
            if (text[i] != '\n' || m_inCData)
                m_text.push_back(text[i]);
    }

    void cdata(bool inside) { m_inCData = inside; }

private:
    static long long idOf(const AttributeList& attributes)
    {
        for (const auto& attribute : attributes)
            if (attribute.first == "id")
                return std::atoll(attribute.second.c_str());
        return 0;
    }

    std::optional<long long> m_wanted;
    bool m_inFlow = false;
    bool m_done = false;
    std::optional<ContentStream> m_para;
    int32_t m_paraStyle = 0;
    ContentRunAttributes m_run;
    std::string m_text;
    std::string m_url;
    std::string m_display;
    bool m_inCData = false;
};

/// The flow of a fragment; throws std::runtime_error for XML that does not parse.
std::unique_ptr<Flow> readFlow(const std::string& xml, std::optional<long long> id)
{
    FlowReader reader(id);
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &reader);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* name, const XML_Char** attributes) {
            AttributeList list;
            for (int i = 0; attributes[i]; i += 2)
                list.emplace_back(attributes[i], attributes[i + 1]);
            static_cast<FlowReader*>(data)->start(name, list);
        },
        [](void* data, const XML_Char* name) { static_cast<FlowReader*>(data)->end(name); });
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
        static_cast<FlowReader*>(data)->characters(text, length);
    });
    XML_SetCdataSectionHandler(
        parser, [](void* data) { static_cast<FlowReader*>(data)->cdata(true); },
        [](void* data) { static_cast<FlowReader*>(data)->cdata(false); });
    std::string document = xml;
    // An XML declaration may open the fragment; the wrapper goes after it.
    std::string declaration;
    if (document.rfind("<?xml", 0) == 0) {
        const size_t end = document.find("?>");
        declaration = document.substr(0, end == std::string::npos ? document.size() : end + 2);
        document.erase(0, declaration.size());
    }
    document = declaration + "<Fragment>" + document + "</Fragment>";
    const bool parsed = XML_Parse(parser, document.data(), static_cast<int>(document.size()), 1) == XML_STATUS_OK;
    const std::string error = parsed ? "" : XML_ErrorString(XML_GetErrorCode(parser));
    XML_ParserFree(parser);
    if (!parsed)
        throw std::runtime_error("the flow XML does not parse: " + error);
    return std::move(reader.flow);
}

bool readWhole(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    out = bytes.str();
    return true;
}

bool startsWithXML(const std::string& text)
{
    size_t i = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    return i < text.size() && text[i] == '<';
}

/// A new flow holding the file's text; null (with a message) when it cannot be imported.
std::unique_ptr<Flow> importFile(const std::string& path)
{
    auto flow = std::make_unique<Flow>();
    flow->readAttributes({{"id", "1"}});
    std::string error;
    if (!insertTextFile(*flow, path, &error)) {
        std::cerr << "pw_driver: cannot import " << path << (error.empty() ? ": not a readable text file" : ": " + error)
                  << "\n";
        return nullptr;
    }
    flow->enableRelayout();
    return flow;
}

} // namespace

int textToRTF(int argc, char** argv)
{
    if (argc != 4 && !(argc == 6 && std::strcmp(argv[4], "--flow") == 0))
        return 2;
    std::optional<long long> id;
    if (argc == 6)
        id = std::atoll(argv[5]);
    startEngine();
    const std::string input = argv[2];
    std::string bytes;
    if (!readWhole(input, bytes)) {
        std::cerr << "pw_driver: cannot read " << input << "\n";
        return 1;
    }
    std::unique_ptr<Flow> flow;
    try {
        flow = startsWithXML(bytes) ? readFlow(bytes, id) : importFile(input);
    } catch (const std::runtime_error& e) {
        std::cerr << "pw_driver: " << input << ": " << e.what() << "\n";
        return 1;
    }
    if (!flow) {
        if (startsWithXML(bytes))
            std::cerr << "pw_driver: " << input << " holds no such Flow\n";
        return 1;
    }
    std::string error;
    if (!writeContentStreamAsRTFFile(*flow, argv[3], error)) {
        std::cerr << "pw_driver: " << error << "\n";
        return 1;
    }
    return 0;
}

int importText(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    startEngine();
    std::unique_ptr<Flow> flow = importFile(argv[2]);
    if (!flow)
        return 1;
    std::ostringstream xml;
    {
        XMLArchiver archiver(xml);
        flow->persist(archiver);
    }
    const std::string text = xml.str();
    QSaveFile file(QString::fromStdString(argv[3]));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size())
        || !file.commit()) {
        std::cerr << "pw_driver: cannot write " << argv[3] << ": " << file.errorString().toStdString() << "\n";
        return 1;
    }
    return 0;
}

} // namespace pw_tools
