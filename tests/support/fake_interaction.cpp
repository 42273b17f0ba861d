#include "support/fake_interaction.h"

#include <utility>

namespace pw_test {

using namespace Q7_NS;

namespace {

// std::to_string prints six decimals, so position (1, 2.5) becomes " 1.000000,2.500000"; expected
// call strings have to use that form.
std::string at(const PWPosition& position)
{
    return " " + std::to_string(position.x) + "," + std::to_string(position.y);
}

} // namespace

int ScriptedModalAlert::runModalAlert(const std::string& title, const std::string& message,
                                      const std::vector<std::string>& buttons)
{
    asked.push_back({title, message, buttons});
    // The hook is cleared before it runs, so an alert raised inside it does not start it again.
    // The answer is taken afterwards: with answers 1 and 2, such a nested alert gets 1 and the
    // outer one 2.
    if (during)
        std::exchange(during, nullptr)();
    if (answers.empty())
        return 0;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

InterfaceColour FakeInterfaceColours::colourForRole(InterfaceColourRole role) const
{
    const auto found = colours.find(role);
    return found != colours.end() ? found->second : fixedInterfaceColour(role);
}

void RecordingDragManagerHooks::dragExited(const PWPosition& viewPosition)
{
    calls.push_back("dragExited" + at(viewPosition));
    // Unlike RecordingDragTarget::dragExited, this also ends the drag, so later getDragState calls
    // report kNoDrag.
    dragState = kNoDrag;
}

void RecordingDragManagerHooks::collectDropFeedbackRegions(DocPresentationContext_IF&, std::vector<PWBounds>& regions)
{
    calls.push_back("collectDropFeedbackRegions");
    regions.insert(regions.end(), feedbackRegions.begin(), feedbackRegions.end());
}

void RecordingDragManagerHooks::drawDropFeedback(DocPresentationContext_IF&)
{
    calls.push_back("drawDropFeedback");
}

void RecordingDragTarget::dragUpdated(const PWPosition& viewPosition, bool copy)
{
    calls.push_back("dragUpdated" + at(viewPosition) + (copy ? " copy" : " move"));
}

void RecordingDragTarget::dragExited(const PWPosition& viewPosition)
{
    calls.push_back("dragExited" + at(viewPosition));
}

void RecordingDragTarget::dragConcluded(const PWPosition& viewPosition)
{
    calls.push_back("dragConcluded" + at(viewPosition));
}

bool RecordingDragTarget::isModelPositionInView(const PWPosition& modelPosition)
{
    calls.push_back("isModelPositionInView" + at(modelPosition));
    // All four edges count as inside: with origin (10, 10) and extents 100 by 50, the point (110,
    // 60) is in view. An invalid area contains nothing.
    return visibleArea.valid && modelPosition.x >= visibleArea.origin.x && modelPosition.y >= visibleArea.origin.y &&
           modelPosition.x <= visibleArea.origin.x + visibleArea.extents.width &&
           modelPosition.y <= visibleArea.origin.y + visibleArea.extents.height;
}

void RecordingDragTarget::setCurrentPageAt(const PWPosition& modelPosition)
{
    calls.push_back("setCurrentPageAt" + at(modelPosition));
}

} // namespace pw_test
