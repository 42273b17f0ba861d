/*
 * Lines graphics up along an edge or centre, or spaces those edges or centres evenly. Both
 * commands reduce each graphic's bounds to one number, its key for the mode, and move the graphic
 * along the mode's axis by the difference between the wanted key and its own. Before moving
 * anything they save its location; undo resolves the record again and puts the locations back by
 * index. The create functions at the end build the commands from the acting context's selection.
 */
#include "core_engine/commands/q7_alignment_commands.h"

#include "core_engine/commands/q7_modify_graphics.h"
#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/commands/q7_selection_command_base.h"
#include "core_engine/commands/q7_selection_manager_if.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/portrayal/q7_geometry_zoom_utilities.h"

#include <algorithm>
#include <limits>

namespace Q7_NS {

namespace {

// True for the modes that move along y. Any other value moves along x, which agrees with keyOf(),
// whose default is the left edge.
bool isVertical(int mode)
{
    return mode == kAlignModeTop || mode == kAlignModeBottom || mode == kAlignModeVMiddle;
}

/// The value of the mode's edge or centre of the bounds.
double keyOf(int mode, const PWBounds& bounds)
{
    // The origin is the lower left corner and y grows upwards: with origin.y 10 and height 5 the
    // bottom key is 10 and the top key 15.
    switch (mode) {
    case kAlignModeTop:
        return bounds.origin.y + bounds.extents.height;
    case kAlignModeRight:
        return bounds.origin.x + bounds.extents.width;
    case kAlignModeBottom:
        return bounds.origin.y;
    case kAlignModeHCentre:
        return bounds.centre.x;
    case kAlignModeVMiddle:
        return bounds.centre.y;
    default:
        return bounds.origin.x;
    }
}

/// Moves the graphic along the mode's axis by delta and tells it.
void shift(DE_IF& graphic, int mode, double delta)
{
    PWLocation location = graphic.getLocation();
    (isVertical(mode) ? location.position.y : location.position.x) += delta;
    graphic.setLocation(location);
    graphic.locationChanged();
}

/// Puts back the saved locations, only when they are the record's: one per graphic, at least
/// one.
void restore(GraphicsRef& graphics, const std::vector<PWLocation>& mementos)
{
    // An execute that saved nothing leaves the mementos empty, and undo then moves nothing.
    if (mementos.empty() || mementos.size() != graphics.m_ChildIndices.size())
        return;
    // Resolving may yield fewer graphics than were saved, so the shorter list bounds the loop.
    const std::size_t count = std::min(graphics.m_Graphics.size(), mementos.size());
    for (std::size_t i = 0; i < count; ++i) {
        graphics.m_Graphics[i]->setLocation(mementos[i]);
        graphics.m_Graphics[i]->locationChanged();
    }
}

/// The key a single graphic lines up with on its page: the second page when its centre lies
/// past the first page's width.
double pageKey(int mode, const Spread& spread, const PWBounds& bounds)
{
    const Page& first = spread.pageAt(0);
    // With a first page 210 wide, a centre at 250 picks the second page, while one at exactly 210
    // still belongs to the first.
    const Page& page =
        spread.getPageCount() >= 2 && bounds.centre.x > first.size.width ? spread.pageAt(1) : first;
    PWBounds area(page.position, page.position + PWPosition(page.size.width, page.size.height));
    return keyOf(mode, area);
}

} // namespace

void DocCMD_AlignGraphics::execute(Document& document)
{
    // Redo runs execute again, so the earlier locations must go first or the list would grow past
    // one per graphic.
    m_Mementos.clear();
    m_GraphicsRef.resolve(document);
    std::vector<PWBounds> bounds;
    // All bounds are measured before anything moves; bounds[i] belongs to m_Graphics[i].
    for (DE_IF* graphic : m_GraphicsRef.m_Graphics)
        bounds.push_back(shapeBoundsInSpread(*graphic));
    if (bounds.empty())
        return;
    double target = 0.0;
    if (bounds.size() == 1) {
        target = pageKey(m_Mode, *m_GraphicsRef.m_Spread, bounds.front());
    } else {
        double low = std::numeric_limits<double>::infinity();
        // Starting from minus infinity lets the first key replace both limits, whatever its sign.
        double high = -low;
        for (const PWBounds& each : bounds) {
            low = std::min(low, keyOf(m_Mode, each));
            high = std::max(high, keyOf(m_Mode, each));
        }
        switch (m_Mode) {
        case kAlignModeTop:
        case kAlignModeRight:
            target = high;
            break;
        case kAlignModeHCentre:
        case kAlignModeVMiddle:
            // The middle of the span, not the average: centres at 10, 20 and 60 line up at 35, not
            // at 30.
            target = (low + high) / 2.0;
            break;
        default:
            target = low;
        }
    }
    for (std::size_t i = 0; i < bounds.size(); ++i) {
        m_Mementos.push_back(m_GraphicsRef.m_Graphics[i]->getLocation());
        // Left edges at 5 and 12 give the target 5, so the first graphic shifts by 0 and the
        // second by -7.
        shift(*m_GraphicsRef.m_Graphics[i], m_Mode, target - keyOf(m_Mode, bounds[i]));
    }
    reflowWrappedText(*this);
}

void DocCMD_AlignGraphics::undo(Document& document)
{
    m_GraphicsRef.resolve(document);
    restore(m_GraphicsRef, m_Mementos);
    reflowWrappedText(*this);
}

void DocCMD_DistributeGraphics::execute(Document& document)
{
    m_Mementos.clear();
    m_GraphicsRef.resolve(document);
    const std::size_t count = m_GraphicsRef.m_Graphics.size();
    if (count >= 2) {
        std::vector<std::pair<double, DE_IF*>> sorted;
        for (DE_IF* graphic : m_GraphicsRef.m_Graphics) {
            // Saved in the record's order, not the sorted one, because restore() matches locations
            // to graphics by index.
            m_Mementos.push_back(graphic->getLocation());
            sorted.emplace_back(keyOf(m_Mode, shapeBoundsInSpread(*graphic)), graphic);
        }
        // Among equal keys the graphic further up the record comes first: which of them moves
        // is part of what a stored distribution reproduces.
        std::reverse(sorted.begin(), sorted.end());
        // The sort must be stable to keep the reversed order among ties. Keys A 5, B 5, C 9 sort
        // as B, A, C: B stays at 5 and A moves to 7.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        const double first = sorted.front().first;
        // Keys 0, 10 and 40 give a step of 20, so the middle graphic moves from 10 to 20. At least
        // two graphics keep the divisor above zero; with exactly two, the loop below moves
        // nothing.
        const double step = (sorted.back().first - first) / static_cast<double>(count - 1);
        // The outermost two stay exactly where they are.
        for (std::size_t i = 1; i + 1 < count; ++i)
            shift(*sorted[i].second, m_Mode, first + static_cast<double>(i) * step - sorted[i].first);
    }
    reflowWrappedText(*this);
}

void DocCMD_DistributeGraphics::undo(Document& document)
{
    m_GraphicsRef.resolve(document);
    if (m_GraphicsRef.m_ChildIndices.size() != 1)
        restore(m_GraphicsRef, m_Mementos);
    reflowWrappedText(*this);
}

int alignModeForTag(int tag)
{
    switch (tag) {
    case kAlignTagHCentre:
        return kAlignModeHCentre;
    case kAlignTagRight:
        return kAlignModeRight;
    case kAlignTagTop:
        return kAlignModeTop;
    case kAlignTagVMiddle:
        return kAlignModeVMiddle;
    case kAlignTagBottom:
        return kAlignModeBottom;
    default:
        return kAlignModeLeft;
    }
}

namespace {

// Gives the acting context only when it has graphics selected, so both create functions need just
// one null test.
DocPresentationContext_IF* contextWithSelection()
{
    DocPresentationContext_IF* context = actingPresentationContext();
    return context != nullptr && context->getSelectionManager().numSelectedGraphics() != 0 ? context : nullptr;
}

} // namespace

std::unique_ptr<DocCMDGraphic_IF> createAlignSelectedGraphicsCMD(int mode)
{
    DocPresentationContext_IF* context = contextWithSelection();
    return context != nullptr ? std::make_unique<DocCMD_AlignGraphics>(mode, context->makeSelectedGraphicsRef())
                              : nullptr;
}

std::unique_ptr<DocCMDGraphic_IF> createDistributeSelectedGraphicsCMD(int mode)
{
    DocPresentationContext_IF* context = contextWithSelection();
    return context != nullptr ? std::make_unique<DocCMD_DistributeGraphics>(mode, context->makeSelectedGraphicsRef())
                              : nullptr;
}

} // namespace Q7_NS
