/*
 * Keeps the presentation context that is current, sends commands to it and passes its
 * notifications on to the manager's observers. activatePC() sets m_currentPC and subscribes to the
 * context; from then on document commands go through currentDocument() to the document, and
 * presentation commands are run by the context itself. With no current context, a command that is
 * sent is dropped. Tools have to be registered, or adopted from the engine's registry, before
 * getTool() asks for them, because an unknown identifier throws. Apart from the manager, a shared
 * registry maps text-styling tags to builders that make a new command on each call.
 */
#include "application/q7_application_manager.h"

#include "core_engine/commands/q7_character_stylers.h"
#include "core_engine/commands/q7_command_ids.h"
#include "core_engine/commands/q7_doc_cmd_interfaces.h"
#include "core_engine/commands/q7_pres_cmd_if.h"
#include "core_engine/commands/q7_presentation_command_registry.h"
#include "core_engine/commands/q7_style_selection_commands.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/presentation/q7_tool_if.h"
#include "core_engine/render/q7_render_image_if.h"
#include "core_engine/tools/q7_tool_registry.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>
#include <utility>

namespace Q7_NS {

namespace {

template <class Command, class... Args>
void addBuilder(DocumentCommandBuilderRegistry& registry, DocumentCommandId tag, Args... arguments)
{
    // The arguments are captured by value because the builder outlives this call: it stays in the
    // registry and runs each time its tag is looked up and invoked. The context parameter is
    // ignored, so these builders return a command whatever is selected.
    registry.add(toLong(tag), [=](DocPresentationContext_IF&) -> std::unique_ptr<DocCMD_IF> {
        return std::make_unique<Command>(arguments...);
    });
}

/// The text-styling tags the menus send: the four size steps and the seven justifications
/// (the justification values are the paragraph layout's, not the tags' order).
DocumentCommandBuilderRegistry makeDocumentCommandBuilders()
{
    DocumentCommandBuilderRegistry registry;
    using D = DocumentCommandId;
    addBuilder<SelectionCMD_ModifyText<CSItemStylerFontSizeIncreaser>>(registry, D::FontSizeLarger);
    addBuilder<SelectionCMD_ModifyText<CSItemStylerFontSizeIncreaser1Point>>(registry, D::FontSizeOnePointLarger);
    addBuilder<SelectionCMD_ModifyText<CSItemStylerFontSizeDecreaser>>(registry, D::FontSizeSmaller);
    addBuilder<SelectionCMD_ModifyText<CSItemStylerFontSizeDecreaser1Point>>(registry, D::FontSizeOnePointSmaller);
    // The numbers go to the command unchanged, so a tag's place in the enumeration must not be
    // used instead: JustifyCentre carries 2 while JustifyRight carries 1, and the centred last
    // line carries 6 while the right one carries 5.
    const std::pair<D, int> justifications[] = {
        {D::JustifyLeft, 0},         {D::JustifyCentre, 2},          {D::JustifyRight, 1},
        {D::JustifyFull, 3},         {D::JustifyLastLineLeft, 4},    {D::JustifyLastLineCentred, 6},
        {D::JustifyLastLineRight, 5}};
    for (const auto& [tag, justification] : justifications)
        addBuilder<SelectionCMD_SetJustification>(registry, tag, justification);
    return registry;
}

} // namespace

// The registry is filled on the first call, so it does not depend on the initialization order of
// other globals. Callers share this one object by reference, and an entry added by one is seen by
// the others.
DocumentCommandBuilderRegistry& documentCommandBuilders()
{
    static DocumentCommandBuilderRegistry registry = makeDocumentCommandBuilders();
    return registry;
}

namespace {

// Accepts only text that is a non-negative decimal number from end to end: "12" passes, while "",
// "12a", "-1" and a number too large for 64 bits fail. For "-1" the value has already been written
// when false is returned, so callers must not use it after a failure.
bool parseNumber(std::string_view text, int64_t& value)
{
    if (text.empty())
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

} // namespace

ApplicationManagerImpl::ApplicationManagerImpl() = default;

ApplicationManagerImpl::~ApplicationManagerImpl()
{
    // Documents belong to their document objects; a list left over at exit is only dropped.
    m_openDocuments.clear();
    unsubscribeAll();
    m_currentPC = nullptr;
}

bool ApplicationManagerImpl::setApplicationVersionString(const std::string& text)
{
    std::vector<int64_t> parts;
    std::string_view rest = text;
    // Each round parses the piece before the next dot. "1.2.3" gives 1, 2 and 3; at the last piece
    // find() returns npos, substr() then takes the whole remainder and the loop ends. A trailing
    // dot, as in "1.2.", leaves an empty piece, which parseNumber() refuses.
    while (true) {
        const std::size_t dot = rest.find('.');
        int64_t value = 0;
        if (!parseNumber(rest.substr(0, dot), value))
            return false;
        parts.push_back(value);
        if (dot == std::string_view::npos)
            break;
        rest.remove_prefix(dot + 1);
    }
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    m_version.majorVersion = parts[0];
    m_version.minorVersion = parts[1];
    // A two-part version resets the revision to 0 instead of keeping the one from an earlier call.
    m_version.revision = parts.size() == 3 ? parts[2] : 0;
    return true;
}

bool ApplicationManagerImpl::setDocumentVersionString(const std::string& text)
{
    std::size_t digits = 0;
    // The cast matters: std::isdigit is undefined for negative values, which a plain char above
    // 0x7F can have.
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])))
        ++digits;
    int64_t number = 0;
    // Text that does not start with a digit yields an empty piece here and is refused before any
    // field changes.
    if (!parseNumber(std::string_view(text).substr(0, digits), number))
        return false;
    std::size_t letters = digits;
    while (letters < text.size() && text[letters] >= 'A' && text[letters] <= 'Z')
        ++letters;
    m_version.documentVersionNumber = number;
    // For "2019A", digits is 4 and letters is 5, so "A" is stored. Whatever follows the capitals
    // is ignored: "2019Ab" also gives "A", and "2019" gives empty letters.
    m_version.documentVersionLetters = text.substr(digits, letters - digits);
    return true;
}

void ApplicationManagerImpl::registerTool(long toolId, Tool_IF* tool)
{
    if (tool != nullptr)
        m_tools.emplace(toolId, tool);
}

void ApplicationManagerImpl::registerDocumentCommand(long commandId, std::unique_ptr<DocCMD_IF> command)
{
    // The map keeps a clone; the command passed in is destroyed on return, so callers must not
    // hold on to a pointer to it.
    if (command && !m_documentCommands.contains(commandId))
        m_documentCommands.emplace(commandId, command->clone());
}

void ApplicationManagerImpl::adoptEngineRegistries()
{
    for (long toolId : toolFactories().keys()) {
        // Checked before the factory runs, so no tool is built for an identifier that is already
        // taken.
        if (m_tools.contains(toolId))
            continue;
        std::unique_ptr<Tool_IF> tool = toolFactories().get(toolId)();
        if (!tool)
            continue;
        // The map holds the bare pointer and m_ownedTools the ownership. Moving the unique_ptr
        // does not move the tool, so the pointer stays valid for as long as m_ownedTools keeps its
        // entry.
        m_tools.emplace(toolId, tool.get());
        m_ownedTools.push_back(std::move(tool));
    }
    registerDocumentCommand(toLong(DocumentCommandId::FontSizeOnePointLarger),
                            std::make_unique<SelectionCMD_ModifyText<CSItemStylerFontSizeIncreaser1Point>>());
}

void ApplicationManagerImpl::addImage(int imageId, std::unique_ptr<const RenderImage_IF> image)
{
    if (image != nullptr)
        m_images.try_emplace(imageId, std::move(image));
}

const RenderImage_IF* ApplicationManagerImpl::getImage(int id) const
{
    const auto found = m_images.find(id);
    return found != m_images.end() ? found->second.get() : nullptr;
}

void ApplicationManagerImpl::activatePC(DocPresentationContext_IF& context)
{
    // Only one context is ever observed: a context activated without the last one having been
    // deactivated replaces it rather than adding a second relay.
    unsubscribeAll();
    subscribe(&context);
    // Set before the observers are told, so one that calls getCurrentPC() from receivePCChanged()
    // gets the new context.
    m_currentPC = &context;
    notifyObservers([this](ApplicationManagerObserver_IF& observer) { observer.receivePCChanged(*this); });
}

void ApplicationManagerImpl::deactivatePC()
{
    unsubscribeAll();
    // Cleared before the notification, so observers find null when they ask for the current
    // context.
    m_currentPC = nullptr;
    notifyObservers([this](ApplicationManagerObserver_IF& observer) { observer.receivePCChanged(*this); });
}

// An unknown identifier throws std::out_of_range, as a reference cannot express a missing tool.
Tool_IF& ApplicationManagerImpl::getTool(long toolId)
{
    const auto found = m_tools.find(toolId);
    if (found == m_tools.end())
        throw std::out_of_range("ObjectIndexMap::getObject(): Object not found with requested index");
    return *found->second;
}

// Null without a current context, or when the context itself returns no document; the callers
// treat both alike.
Document* ApplicationManagerImpl::currentDocument()
{
    return m_currentPC != nullptr ? m_currentPC->getDocument() : nullptr;
}

DocCMD_IF* ApplicationManagerImpl::sendPCDocCommand(std::unique_ptr<DocCMD_IF> command)
{
    Document* document = currentDocument();
    if (document == nullptr) {
        // The command is owned by the parameter, so returning here destroys it; the null result
        // tells the caller that nothing was executed.
        q7Log("ApplicationManagerImpl::sendPCDocCommand() INVALID COMMAND (NO PC): DELETING, line %d", __LINE__);
        return nullptr;
    }
    return document->executeCommand(std::move(command));
}

DocCMD_IF* ApplicationManagerImpl::addDocCommand(std::unique_ptr<DocCMDStream_IF> stream)
{
    Document* document = currentDocument();
    if (document == nullptr) {
        q7Log("ApplicationManagerImpl::addDocCommand() INVALID COMMAND (NO PC): DELETING, line %d", __LINE__);
        return nullptr;
    }
    return document->addCommand(std::move(stream));
}

void ApplicationManagerImpl::sendPresentationCommand(long commandId)
{
    if (m_currentPC == nullptr)
        return;
    // The engine's registry is the only one: a window's own sends find their commands there too,
    // so an identifier that works through one path works through the other.
    const PresCMD* prototype = presentationCommandPrototypes().find(commandId);
    if (prototype == nullptr || prototype->getCommand() == nullptr) {
        q7Log("ApplicationManagerImpl::sendPresentationCommand() NO MAPPED PRES CMD FOUND, idx %ld, line %d", commandId,
              __LINE__);
        return;
    }
    // The context receives a clone, which leaves the prototype in the registry for the next send.
    m_currentPC->runPresentationCommand(prototype->clone());
}

void ApplicationManagerImpl::executePresentationCommand(std::unique_ptr<PresCMD_IF> command)
{
    if (m_currentPC != nullptr && command)
        m_currentPC->runPresentationCommand(std::move(command));
}

void ApplicationManagerImpl::addOpenDocument(Document* document)
{
    if (document != nullptr)
        m_openDocuments.push_back(document);
}

void ApplicationManagerImpl::removeOpenDocument(Document* document)
{
    // Removes every entry equal to the pointer, so a document added twice is gone after one call;
    // a pointer not in the list changes nothing.
    std::erase(m_openDocuments, document);
}

// Calls the given observer method on the manager's observers with the manager as the subject. An
// observer that needs the context itself asks for it through getCurrentPC().
void ApplicationManagerImpl::relay(void (ApplicationManagerObserver_IF::*receive)(ApplicationManagerSubject_IF&))
{
    notifyObservers([this, receive](ApplicationManagerObserver_IF& observer) { (observer.*receive)(*this); });
}

void ApplicationManagerImpl::receiveCurrentPageChange(DocPresentationContextSubject_IF&)
{
    relay(&ApplicationManagerObserver_IF::receivePCCurrentPageChange);
}
// These overrides differ only in the method they name. All the observer methods passed to relay()
// share one signature, so a wrong pairing would still compile and send observers the wrong
// notification.
void ApplicationManagerImpl::receivePageContextChange(DocPresentationContextSubject_IF&)
{
    relay(&ApplicationManagerObserver_IF::receivePCPageContextChange);
}
void ApplicationManagerImpl::receiveSelectionChange(DocPresentationContextSubject_IF&)
{
    relay(&ApplicationManagerObserver_IF::receivePCSelectionChanged);
}
void ApplicationManagerImpl::receiveSelectionShapeChanged(DocPresentationContextSubject_IF&)
{
    relay(&ApplicationManagerObserver_IF::receivePCSelectionShapeChanged);
}
void ApplicationManagerImpl::receiveSelectionStyleChanged(DocPresentationContextSubject_IF&)
{
    relay(&ApplicationManagerObserver_IF::receivePCSelectionStyleChanged);
}
void ApplicationManagerImpl::receiveSelectionBoundedLCChanged(DocPresentationContextSubject_IF&)
{
    relay(&ApplicationManagerObserver_IF::receivePCSelectionBoundedLCChanged);
}
void ApplicationManagerImpl::receiveSelectionPathLCChanged(DocPresentationContextSubject_IF&)
{
    relay(&ApplicationManagerObserver_IF::receivePCSelectionPathLCChanged);
}
void ApplicationManagerImpl::receiveSelectionLocationChanged(DocPresentationContextSubject_IF&)
{
    relay(&ApplicationManagerObserver_IF::receivePCSelectionLocationChanged);
}
void ApplicationManagerImpl::receiveDocumentPageSizeChange(DocPresentationContextSubject_IF&)
{
    relay(&ApplicationManagerObserver_IF::receivePCDocumentPageSizeChange);
}
void ApplicationManagerImpl::receiveDocumentPageCountChange(DocPresentationContextSubject_IF&)
{
    relay(&ApplicationManagerObserver_IF::receivePCDocumentPageCountChange);
}
void ApplicationManagerImpl::receiveDocumentMarginChange(DocPresentationContextSubject_IF&)
{
    relay(&ApplicationManagerObserver_IF::receivePCDocumentMarginChange);
}
void ApplicationManagerImpl::receiveDocumentBleedChange(DocPresentationContextSubject_IF&)
{
    relay(&ApplicationManagerObserver_IF::receivePCDocumentBleedChange);
}
void ApplicationManagerImpl::receiveDocumentGridChange(DocPresentationContextSubject_IF&)
{
    relay(&ApplicationManagerObserver_IF::receivePCDocumentGridChange);
}
void ApplicationManagerImpl::receiveDocumentPageNumberingChange(DocPresentationContextSubject_IF&)
{
    relay(&ApplicationManagerObserver_IF::receivePCDocumentPageNumberingChange);
}

} // namespace Q7_NS
