/*
 * Fakes for the selection, the screen model and the presentation context that commands work
 * against. Each change or request appends a line of text to a calls list, and some also update
 * plain public members that the test sets up and reads. The context and its selection manager keep
 * separate lists, so a command's effect may show in both. Navigation requests are recorded without
 * moving anything, while the page, tool and zoom setters store their value as well.
 */
#include "support/recording_context.h"

#include "core_engine/commands/q7_pres_cmd_if.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_composite_utils.h"
#include "core_engine/layout/q7_le_if.h"

#include <algorithm>
#include <utility>

namespace pw_test {

using namespace Q7_NS;

namespace {

// The leading space lets the word be appended straight to a call name, as in "addGraphic notify".
std::string notifyWord(bool notify)
{
    return notify ? " notify" : " silent";
}

// Numbers 1, 4 and 7 become "1,4,7"; an empty list gives an empty string. The text is empty only
// before the first number, which is how the leading comma is avoided.
std::string joined(const std::vector<long>& numbers)
{
    std::string text;
    for (long number : numbers)
        text += (text.empty() ? "" : ",") + std::to_string(number);
    return text;
}

} // namespace

void RecordingSelectionManager::addGraphic(LE_IF* graphic, bool notify)
{
    calls.push_back("addGraphic" + notifyWord(notify));
    const long index = CompositeUtils::getChildIndex(*graphic);
    // Finds the first selected graphic with a higher child index and inserts in front of it, so
    // the list stays ordered whatever the order of the calls. With indices 1 and 4 selected,
    // adding 3 gives 1, 3, 4. If none is higher, the graphic goes to the end.
    const auto above = std::find_if(graphics.begin(), graphics.end(), [index](LE_IF* selected) {
        return CompositeUtils::getChildIndex(*selected) > index;
    });
    graphics.insert(above, graphic);
}

void RecordingSelectionManager::clearGraphicSelection(bool notify)
{
    calls.push_back("clearGraphicSelection" + notifyWord(notify));
    // The text selection is left as it is.
    graphics.clear();
}

void RecordingSelectionManager::clearSelection(bool notify)
{
    calls.push_back("clearSelection" + notifyWord(notify));
    graphics.clear();
    first.reset();
    second.reset();
    // The mode returns to caret together with the cursors, so no range mode outlives its range.
    mode = kCaretMode;
}

void RecordingSelectionManager::clearTextSelection(bool notify)
{
    calls.push_back("clearTextSelection" + notifyWord(notify));
    first.reset();
    second.reset();
    mode = kCaretMode;
}

bool RecordingSelectionManager::containsGroup() const
{
    return std::any_of(graphics.begin(), graphics.end(), [](const LE_IF* graphic) { return graphic->isGroup(); });
}

void RecordingSelectionManager::setTextRangeSelection(const FlowCursor& firstCursor, const FlowCursor& secondCursor,
                                                      bool notify, int selectionMode)
{
    calls.push_back("setTextRangeSelection" + notifyWord(notify) + " mode " + std::to_string(selectionMode));
    // The cursors are copied, so the caller's may change or go away afterwards.
    first = firstCursor;
    second = secondCursor;
    mode = selectionMode;
}

void RecordingSelectionManager::setEmptyTextRange(const FlowCursor& cursor, bool notify, int selectionMode)
{
    calls.push_back("setEmptyTextRange" + notifyWord(notify) + " mode " + std::to_string(selectionMode));
    first = cursor;
    // Both cursors are set to the same place, so getSecondTextCursor() is non-null here, unlike
    // after setTextSelection().
    second = cursor;
    mode = selectionMode;
}

void RecordingSelectionManager::setTextSelection(const FlowCursor& cursor, bool notify)
{
    calls.push_back("setTextSelection" + notifyWord(notify));
    first = cursor;
    // Dropping the second cursor is what makes this a caret and not a range.
    second.reset();
    mode = kCaretMode;
}

// Gives null for an index the test did not register; find keeps the lookup from adding an entry.
LE_IF* FakeMainModel::getSpreadNode(int64_t spreadIndex)
{
    const auto found = spreadNodes.find(spreadIndex);
    return found != spreadNodes.end() ? found->second : nullptr;
}

bool RecordingPresentationContext::canSelectGraphics()
{
    // Some queries are recorded too, so a test comparing the whole calls list must expect them.
    calls.push_back("canSelectGraphics");
    return graphicsSelectable;
}

TextRangeRef RecordingPresentationContext::getCaretTextRange()
{
    calls.push_back("getCaretTextRange");
    return caretRange;
}

TextRangeRef RecordingPresentationContext::getSelectedTextRange()
{
    calls.push_back("getSelectedTextRange");
    return selectedRange;
}

void RecordingPresentationContext::gotoPage(int64_t pageIndex, int mode)
{
    // Recorded only; currentPage changes through setCurrentPage().
    calls.push_back("gotoPage " + std::to_string(pageIndex) + " " + std::to_string(mode));
}

void RecordingPresentationContext::gotoSpread(int64_t spreadIndex, int mode)
{
    calls.push_back("gotoSpread " + std::to_string(spreadIndex) + " " + std::to_string(mode));
}

GraphicsRef RecordingPresentationContext::makeSelectedGraphicsRef()
{
    calls.push_back("makeSelectedGraphicsRef");
    std::vector<DE_IF*> elements;
    for (LE_IF* graphic : selection.graphics)
        elements.push_back(graphic->getDE());
    // The page manager is dereferenced here, so the test must set it before this is called.
    return GraphicsRef(*pageManager, static_cast<unsigned long>(currentSpread), elements);
}

void RecordingPresentationContext::refreshMousePosition()
{
    calls.push_back("refreshMousePosition");
}

void RecordingPresentationContext::requestRedraw(int reason)
{
    calls.push_back("requestRedraw " + std::to_string(reason));
}

void RecordingPresentationContext::runPresentationCommand(std::unique_ptr<PresCMD_IF> command)
{
    // The name goes in before execution, so requests the command makes of this context land
    // between "run ..." and "performRedraw". The command is owned by the parameter and is
    // destroyed once the call is over.
    calls.push_back("run " + command->getName());
    command->execute(*this);
    command->afterExecute(*this);
    calls.push_back("performRedraw");
}

void RecordingPresentationContext::scrollSelectedGraphicIntoView()
{
    calls.push_back("scrollSelectedGraphicIntoView");
}

void RecordingPresentationContext::selectGraphicsAfterCommand(GraphicsRef& graphics, bool notify)
{
    calls.push_back("selectGraphicsAfterCommand " + joined(graphics.m_ChildIndices) + notifyWord(notify));
    // Compares only whether each side is zero or not: 0 against 2 stops here, while 1 against 2
    // goes on. The call has been recorded either way.
    if (pageManager == nullptr || (pageManager->getMaster() != 0) != (graphics.m_Master != 0))
        return;
    for (LE_IF* node : graphics.m_LayoutGraphics)
        selection.addGraphic(node, false);
}

void RecordingPresentationContext::selectTextAfterCommand(TextRangeRef& range, bool notify, int mode)
{
    // A range from 3 to 8 is recorded as "3-8". The selection manager is not touched.
    calls.push_back("selectTextAfterCommand " + std::to_string(range.m_Start) + "-" + std::to_string(range.m_End) +
                    notifyWord(notify) + " mode " + std::to_string(mode));
}

void RecordingPresentationContext::setCurrentPage(int64_t pageIndex)
{
    calls.push_back("setCurrentPage " + std::to_string(pageIndex));
    currentPage = pageIndex;
}

void RecordingPresentationContext::setTool(long id)
{
    calls.push_back("setTool " + std::to_string(id));
    toolId = id;
}

void RecordingPresentationContext::setZoom(double percent)
{
    // std::to_string writes six decimals for a double, so 150 is recorded as "setZoom 150.000000".
    calls.push_back("setZoom " + std::to_string(percent));
    zoom = percent;
}

void RecordingPresentationContext::zoomToCurrentCanvas(int64_t spreadIndex, int mode)
{
    calls.push_back("zoomToCurrentCanvas " + std::to_string(spreadIndex) + " " + std::to_string(mode));
}

void RecordingPresentationContext::zoomToCurrentPageWidth(int64_t pageIndex, int mode)
{
    calls.push_back("zoomToCurrentPageWidth " + std::to_string(pageIndex) + " " + std::to_string(mode));
}

} // namespace pw_test
