// The script verbs of the page structure: inserting and deleting pages, moving and duplicating
// spreads, the last spread as a single page and back, and the page numbering. Spreads and
// pages are named by their index from 0; each verb is one entry of the history.

#include "script/pw_graphic_verbs.h"
#include "script/pw_script.h"

#include "core_engine/commands/q7_page_commands.h"
#include "core_engine/commands/q7_selection_wrappers.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"

#include <limits>

using namespace Q7_NS;

namespace pw_tools {

namespace {

// Changes the page structure by checking the arguments against the document's present body
// spreads, building one command and passing it to send(), which turns a refusal or failure into a
// script error. Deleting several spreads at once is the exception: it clears the selection itself
// and gives a command stream straight to the document. Indices are resolved anew on every run, so
// after an insertion or deletion the same index can mean another spread. Many commands come in two
// layers, a document command inside a selection command, and both must be given the same indices.
constexpr long kMaxNumber = std::numeric_limits<int>::max();

// The common last step of the verbs here, except for a page.delete of more than one spread. It
// takes ownership of the command and either succeeds or throws.
void send(std::unique_ptr<DocCMD_IF> command)
{
    // The null test has to come before isValid(). Both cases give the same general message, so
    // verbs with a more exact reason test for it before calling send().
    if (!command || !command->isValid())
        throw ScriptError("the document does not allow that change");
    ApplicationManager_IF* manager = applicationManager();
    // The command is moved away here and cannot be examined afterwards; a null result is the only
    // sign of failure used.
    if (manager == nullptr || manager->sendPCDocCommand(std::move(command)) == nullptr)
        throw ScriptError("the command failed; the document dropped its history");
}

// With orEnd the position just past the last spread is allowed too, which suits verbs that insert.
// With four spreads the range is 0 to 3, or 0 to 4 with orEnd.
unsigned long spreadIndex(ScriptSession& session, const std::string& text, bool orEnd = false)
{
    // Kept signed because the limits handed to the parser are signed and one of them is count - 1.
    const auto count = static_cast<long>(session.document.getBodyPages().getSpreadCount());
    return static_cast<unsigned long>(parseScriptNumber(text, 0, orEnd ? count : count - 1));
}

/// The optional count argument: 1 without it.
long countArgument(const std::vector<std::string>& arguments, std::size_t at, long maximum)
{
    // The size is tested before indexing, so "page.insert 2" yields 1 without parsing anything. A
    // count that is given has to lie between 1 and the maximum.
    return arguments.size() > at ? parseScriptNumber(arguments[at], 1, maximum) : 1;
}

void expectBetween(const std::vector<std::string>& arguments, std::size_t least, std::size_t most)
{
    // Reached only when the number of arguments is out of range, where it can never equal the
    // least number, so the exact check is bound to fail and reports the error. With 1 to 2
    // allowed, three arguments are checked against 1. This relies on least not exceeding most.
    if (arguments.size() < least || arguments.size() > most)
        expectScriptArguments(arguments, least);
}

const ScriptVerbRegistration kInsert{
    scriptVerbs(), std::string("page.insert"),
    ScriptVerb{"page.insert SPREAD [COUNT]: COUNT new pages (spreads of two facing pages) before body spread SPREAD "
               "(the spread count appends)",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   expectBetween(arguments, 1, 2);
                   PageManager& body = session.document.getBodyPages();
                   // The end position is allowed, so inserting at the spread count appends.
                   const unsigned long at = spreadIndex(session, arguments[0], true);
                   const long count = countArgument(arguments, 1, PageManager::kMaxPages);
                   // The count means spreads in a facing-pages document and single pages
                   // otherwise, hence two different commands. In both, the position goes to the
                   // inner command and again to the selection command around it.
                   if (body.isFacingPages())
                       send(std::make_unique<SelectionCMD_InsertSpreads>(
                           SelectionCMD_InsertSpreads::createDocCMD(0, count, at, 2), at, 0));
                   else
                       send(std::make_unique<SelectionCMD_InsertPages>(
                           SelectionCMD_InsertPages::createDocCMD(0, count, at), at, 0));
               }}};

const ScriptVerbRegistration kDelete{
    scriptVerbs(), std::string("page.delete"),
    ScriptVerb{"page.delete SPREAD [COUNT]: delete COUNT body spreads from SPREAD on, as one change; the last "
               "spread is never deleted",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   expectBetween(arguments, 1, 2);
                   Document& document = session.document;
                   const auto spreads = static_cast<long>(document.getBodyPages().getSpreadCount());
                   const unsigned long at = spreadIndex(session, arguments[0]);
                   // The limit is what remains from the starting spread on: with five spreads and
                   // a start at 3, at most 2. The start is a valid index, so the limit is at least
                   // 1.
                   const long count = countArgument(arguments, 1, spreads - static_cast<long>(at));
                   // A single spread has a ready selection command and takes the usual way through
                   // send().
                   if (count == 1) {
                       send(std::make_unique<SelectionCMD_DeleteBodySpread>(
                           SelectionCMD_DeleteBodySpread::createDocCMD(document, at), at));
                       // Without this return the deletion below would run as well, on a document
                       // that has already lost the spread.
                       return;
                   }
                   // The stream below is not wrapped in a selection command, so the selection is
                   // emptied here, before the graphics on those spreads go.
                   session.selection.clearSelection(/*notify=*/true);
                   std::unique_ptr<PageCommandStream> stream =
                       deleteBodySpreads(document, at, static_cast<unsigned long>(count));
                   // A null stream is how a refusal arrives. The limits above do let a count
                   // through that covers every spread, so they alone do not keep the last one.
                   if (!stream)
                       throw ScriptError("the document does not allow that change");
                   // Goes directly to the document instead of through send(), with a null result
                   // again meaning failure.
                   if (document.addCommand(std::move(stream)) == nullptr)
                       throw ScriptError("the command failed; the document dropped its history");
               }}};

const ScriptVerbRegistration kMove{
    scriptVerbs(), std::string("spread.move"),
    ScriptVerb{"spread.move FROM TO: body spread FROM moves to index TO",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 2);
                   const unsigned long from = spreadIndex(session, arguments[0]);
                   // TO must be the index of an existing spread, as a move does not change the
                   // number of spreads: with four of them, 0 to 3.
                   const unsigned long to = spreadIndex(session, arguments[1]);
                   send(std::make_unique<SelectionCMD_MoveSpread>(SelectionCMD_MoveSpread::createDocCMD(0, from, to),
                                                                  from, to, 0));
               }}};

const ScriptVerbRegistration kCopy{
    scriptVerbs(), std::string("spread.copy"),
    ScriptVerb{"spread.copy FROM TO: a copy of body spread FROM, with copies of its graphics and their text, is "
               "inserted at index TO",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 2);
                   const unsigned long from = spreadIndex(session, arguments[0]);
                   // A copy adds a spread, so the position after the last one is valid as well:
                   // with four spreads, 0 to 4.
                   const unsigned long to = spreadIndex(session, arguments[1], true);
                   send(std::make_unique<SelectionCMD_CopySpread>(SelectionCMD_CopySpread::createDocCMD(0, from, to),
                                                                  from, to, 0));
               }}};

const ScriptVerbRegistration kSingle{
    scriptVerbs(), std::string("page.to-single"),
    ScriptVerb{"page.to-single: the last spread of a facing-pages document loses its second page",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 0);
                   // Asked before the command is made, to give the exact reason in place of the
                   // general message from send().
                   if (!session.document.canConvertLastSpreadToSinglePage())
                       throw ScriptError("the last spread has no second page to remove");
                   send(std::make_unique<DocCMD_ConvertLastSpreadToSinglePage>(0));
               }}};

const ScriptVerbRegistration kSpread{
    scriptVerbs(), std::string("page.to-spread"),
    ScriptVerb{"page.to-spread: the last single page of a facing-pages document gets a second page",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 0);
                   PageManager& body = session.document.getBodyPages();
                   // The parity test counts on the first spread being a single page. Pages of 1 +
                   // 2 + 1 make 4, which is even, so the last spread is single and can grow; 1 + 2
                   // + 2 make 5, and the last is already full. At least two spreads are required,
                   // so the first is never the one extended.
                   if (!body.isFacingPages() || body.getPageCount() % 2 != 0 || body.getSpreadCount() < 2)
                       throw ScriptError("the last spread is not a single page of a facing-pages document");
                   send(std::make_unique<DocCMD_ConvertLastSinglePageToSpread>(0));
               }}};

const ScriptVerbRegistration kStart{
    scriptVerbs(), std::string("page.start"),
    ScriptVerb{"page.start N: page numbers start on page N (from 1); the pages before it show none",
               [](ScriptSession&, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 1);
                   // Counts from 1, unlike the spread indices elsewhere in these verbs, and the
                   // upper limit keeps the value within an int.
                   const long value = parseScriptNumber(arguments[0], 1, kMaxNumber);
                   send(std::make_unique<SelectionCMD_PageNumberingSetStartAtPage>(
                       SelectionCMD_PageNumberingSetStartAtPage::createDocCMD(value)));
               }}};

const ScriptVerbRegistration kNumber{
    scriptVerbs(), std::string("page.number"),
    ScriptVerb{"page.number N: the first numbered page shows the number N",
               [](ScriptSession&, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 1);
                   // Sets the number shown, while page.start picks the page where numbering
                   // begins. With page.start 3 and page.number 1, the third page shows 1.
                   const long value = parseScriptNumber(arguments[0], 1, kMaxNumber);
                   send(std::make_unique<SelectionCMD_PageNumberingSetStartPageNumber>(
                       SelectionCMD_PageNumberingSetStartPageNumber::createDocCMD(value)));
               }}};

} // namespace

} // namespace pw_tools
