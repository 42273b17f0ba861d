#include "core_engine/file/q7_document_file.h"

#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_graphic_style.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/document/q7_page_settings.h"
#include "core_engine/file/q7_xml_reader.h"
#include "core_engine/foundation/q7_atomic_file.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_xml_archiver.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_cs_item_style.h"
#include "core_engine/styles/q7_cs_para_style.h"

#include <exception>
#include <new>
#include <sstream>

namespace Q7_NS {

namespace {

bool readFile(const std::string& path, XMLLoadContext& context)
{
    return parseXMLDocument(path, context);
}

void writeStream(std::ostream& out, const Document& document)
{
    writeDocument(out, document);
}

void addElementTree(StylesInUse& inUse, DE_IF& element)
{
    // A group with no members has no style to answer with.
    if (!element.isGroup() || element.hasChildren())
        inUse.addGraphicStyle(element.getGraphicStyle());
    if (Group_IF* group = asGroup(element))
        for (DE_IF* member : group->getMembers())
            addElementTree(inUse, *member);
    for (auto child = element.getChildIterator(); !child->isAtEnd(); child->next())
        addElementTree(inUse, *child->current());
}

void addPageSequence(StylesInUse& inUse, PageManager& pages)
{
    for (std::size_t s = 0; s < pages.getSpreadCount(); ++s) {
        Workspace& workspace = pages.getSpread(s).getWorkspace();
        for (std::size_t l = 0; l < workspace.getLayerCount(); ++l)
            addElementTree(inUse, *workspace.getLayer(l).getDocumentRoot().asDE());
    }
}

std::string timesText(std::size_t count)
{
    return count == 1 ? std::string() : " (" + std::to_string(count) + " times)";
}

/// The read's outcome: the document when it is whole, the report either way.
std::unique_ptr<Document> finishRead(bool read, std::unique_ptr<Document> document, XMLLoadContext& context,
                                     DocumentOpenReport& report)
{
    if (read && !context.documentRead) {
        read = false;
        context.message = "The file holds no Document";
    }
    if (!read) {
        report.error = context.message.empty() ? std::string("The document cannot be read") : context.message;
        report.interrupted = context.interrupted;
        return nullptr;
    }
    for (std::size_t kind = 0; kind < context.issues.size(); ++kind) {
        const auto& issues = context.issues[kind];
        if (issues.empty())
            continue;
        report.warnings.push_back(issues.front().second + timesText(issues.size()));
        report.repairs.push_back({static_cast<int>(kind), issues.size(), issues.front().second});
    }
    report.olderVersion = context.olderVersion;
    if (context.olderVersion)
        report.warnings.emplace_back("This document is older than this version of Pagewick Vuzuzuzaz creates.");
    report.missingFontNames = context.missingFontNames;
    report.usedFontNames = context.usedFontNames;
    report.contentDigest = context.contentDigest;
    for (const std::string& font : context.missingFontNames)
        report.warnings.push_back("The font \"" + font + "\" is not installed; a substitute shows its text.");
    document->clearModified();
    return document;
}

template <class Read>
std::unique_ptr<Document> readInto(Read read, DocumentOpenReport& report, const DocumentOpenOptions& options)
{
    report = DocumentOpenReport();
    try {
        auto document = std::make_unique<Document>(210.0, 297.0, 1, 1, /*facing=*/false);
        XMLLoadContext context(*document);
        context.urlCache = options.urlCache;
        context.brokenImagePlaceholder = options.brokenImagePlaceholder;
        context.deferBodyLayout = options.deferBodyLayout;
        context.interruptible = options.interruptible;
        const bool done = read(*document, context);
        return finishRead(done, std::move(document), context, report);
    } catch (const std::bad_alloc&) {
        report.error = "Out of memory while reading the document";
    } catch (const Q7Exception& failure) {
        report.error = "The document cannot be read: " + failure.furtherInfo();
    } catch (const std::exception& failure) {
        report.error = std::string("The document cannot be read: ") + failure.what();
    }
    return nullptr;
}

/// How a pooled style of the kind is written in the file's tables.
template <bool Paragraph>
std::string writtenStyle(uint32_t index)
{
    std::ostringstream out;
    {
        XMLArchiver archiver(out);
        ContentStyleManagerImpl& styles = ContentStyleManagerImpl::instance();
        if constexpr (Paragraph)
            styles.getCSParaStyleHandle(index)->persist(archiver);
        else
            styles.getCSItemStyleHandle(index)->persist(archiver);
    }
    return out.str();
}

} // namespace

DocumentFileFormat documentFileFormat()
{
    return DocumentFileFormat{&readFile, &writeStream};
}

void writeDocument(std::ostream& out, const Document& document)
{
    // The walks only read, but the element interface answers styles through non-const calls.
    auto& model = const_cast<Document&>(document);
    XMLArchiver archiver(out);
    // The styles go under the numbers the document's file gave them; those it did not number
    // are numbered as the walk meets them, the same at every save.
    FileStyleNumbers itemNumbers = document.fileItemStyleNumbers();
    FileStyleNumbers paraNumbers = document.fileParaStyleNumbers();
    archiver.setStyleNumbers(&itemNumbers, &paraNumbers);
    // Two styles that differ only below what the file keeps are written alike and read back
    // as one: they are written as one, or the next save of the file would differ.
    archiver.setStyleForms(&writtenStyle<false>, &writtenStyle<true>);
    // The stories are written first, into memory: the one walk over their items gives the
    // styles that the file's tables, ahead of them, list. A story the file leaves out lists
    // none: the next read would drop them, and its save then write other tables.
    for (PageManager* pages : {&model.getMasterPages(), &model.getBodyPages()}) {
        FlowManager& flows = pages->getFlowManager();
        for (std::size_t i = 0; i < flows.size(); ++i) {
            const Flow& flow = flows.flowAt(i);
            if (FlowManager::writes(flow))
                archiver.prepareParagraphs(flow.begin(), flow.end());
        }
    }
    StylesInUse inUse;
    inUse.setStyleNumbers(&itemNumbers, &paraNumbers);
    inUse.addColour(model.getGrid().colour);
    addPageSequence(inUse, model.getMasterPages());
    addPageSequence(inUse, model.getBodyPages());
    for (uint32_t index : archiver.preparedStyles().paragraphs)
        inUse.addParagraphStyle(index);
    for (uint32_t index : archiver.preparedStyles().items)
        inUse.addItemStyle(index);
    writeDocumentFile(archiver, inUse, document);
}

bool saveDocument(const Document& document, const std::string& path, std::string& error)
{
    return saveDocumentFile(
        path, [&document](std::ostream& out) { writeDocument(out, document); }, error);
}

std::unique_ptr<Document> openDocument(const std::string& path, DocumentOpenReport& report,
                                       const DocumentOpenOptions& options)
{
    // What a save of this document left when it was killed half-way goes now: the user asked
    // for this document, and its folder is where the save wrote.
    AtomicFileWriter::removeLeftovers(path);
    return readInto([&](Document& document, XMLLoadContext& context) { return document.readFromFile(path, context); },
                    report, options);
}

std::optional<std::string> readDocumentFile(const std::string& path, std::string& error,
                                            const std::function<bool()>& stop)
{
    AtomicFileWriter::removeLeftovers(path);
    return readDocumentBytes(path, error, stop);
}

std::unique_ptr<Document> readDocumentData(std::string_view data, DocumentOpenReport& report,
                                           const DocumentOpenOptions& options)
{
    return readInto([&](Document&, XMLLoadContext& context) { return parseXMLData(data, context); }, report,
                    options);
}

} // namespace Q7_NS
