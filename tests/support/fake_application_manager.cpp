/*
 * Stands in for the application manager by writing each command or context change to a log before
 * acting on it. Document commands then travel through the current context to its document, and
 * presentation commands given as objects run on the context itself. Changing the context also
 * notifies the observers.
 */
#include "support/fake_application_manager.h"

#include "core_engine/commands/q7_doc_cmd_interfaces.h"
#include "core_engine/commands/q7_pres_cmd_if.h"
#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/document/q7_document.h"

#include <stdexcept>
#include <utility>

namespace pw_test {

using namespace Q7_NS;

FakeApplicationManager::FakeApplicationManager(int workingUnits)
{
    config.setWorkingUnits(workingUnits);
}

FakeApplicationManager::~FakeApplicationManager() = default;

const RenderImage_IF* FakeApplicationManager::getImage(int id) const
{
    // find() is used so that asking for an unknown id adds no entry to the map.
    const auto found = images.find(id);
    return found != images.end() ? found->second : nullptr;
}

void FakeApplicationManager::activatePC(DocPresentationContext_IF& context)
{
    calls.push_back("activatePC");
    // Set before the observers are told, so one that asks for the current context sees the new
    // one.
    currentPC = &context;
    notifyObservers([this](ApplicationManagerObserver_IF& observer) { observer.receivePCChanged(*this); });
}

void FakeApplicationManager::deactivatePC()
{
    calls.push_back("deactivatePC");
    currentPC = nullptr;
    notifyObservers([this](ApplicationManagerObserver_IF& observer) { observer.receivePCChanged(*this); });
}

Tool_IF& FakeApplicationManager::getTool(long toolId)
{
    const auto found = tools.find(toolId);
    // A tool registered as null counts as missing and throws as well.
    if (found == tools.end() || found->second == nullptr)
        throw std::out_of_range("ObjectIndexMap::getObject(): Object not found with requested index");
    return *found->second;
}

DocCMD_IF* FakeApplicationManager::sendPCDocCommand(std::unique_ptr<DocCMD_IF> command)
{
    // The name is read first because the command is moved away below; a null command is logged as
    // "null".
    calls.push_back("sendPCDocCommand " + (command ? command->getName() : std::string("null")));
    Document* document = currentPC != nullptr ? currentPC->getDocument() : nullptr;
    // Without a context or a document the result is null, and the command is destroyed when this
    // call returns.
    return document != nullptr ? document->executeCommand(std::move(command)) : nullptr;
}

DocCMD_IF* FakeApplicationManager::addDocCommand(std::unique_ptr<DocCMDStream_IF> stream)
{
    calls.push_back("addDocCommand " + (stream ? stream->getName() : std::string("null")));
    Document* document = currentPC != nullptr ? currentPC->getDocument() : nullptr;
    return document != nullptr ? document->addCommand(std::move(stream)) : nullptr;
}

void FakeApplicationManager::sendPresentationCommand(long commandId)
{
    // An identifier is only logged: 4001 gives "sendPresentationCommand 4001", and nothing runs.
    calls.push_back("sendPresentationCommand " + std::to_string(commandId));
}

void FakeApplicationManager::executePresentationCommand(std::unique_ptr<PresCMD_IF> command)
{
    calls.push_back("executePresentationCommand " + (command ? command->getName() : std::string("null")));
    // Unlike document commands, a null command is logged but not passed on.
    if (currentPC != nullptr && command)
        currentPC->runPresentationCommand(std::move(command));
}

} // namespace pw_test
