// The canonical dump of a script session: one text for one document state, so that two runs,
// or a state before some steps and after undoing them, compare as text.

#include "script/pw_script.h"
#include "script/pw_script_window.h"

#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_graphic_style.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/document/q7_runaround.h"
#include "core_engine/foundation/q7_text.h"
#include "core_engine/foundation/q7_xml_archiver.h"
#include "core_engine/layout/q7_composite_utils.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/selection/q7_graphic_style_accessor.h"
#include "core_engine/selection/q7_selection_manager.h"
#include "core_engine/selection/q7_text_style_accessor.h"
#include "core_engine/shapes/q7_shape.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <ostream>
#include <sstream>
#include <string>

using namespace Q7_NS;

namespace pw_tools {

namespace {

constexpr int32_t kParagraphMark = 0x2029;
// This and the link code point lie in Unicode's private use area, so ordinary text can contain the
// same values; textOf therefore asks the item itself whether it is a field.
constexpr int32_t kPageNumberItem = 0xE666;
constexpr int32_t kHyperlinkItem = 0xE667;

/// Three decimals whatever the locale; a negative zero prints as zero.
std::string number(double value)
{
    // 0.0005 is half of the last printed decimal. Without this, -0.0002 would print as "-0.000"
    // and differ from "0.000" in a text comparison.
    if (std::fabs(value) < 0.0005)
        value = 0.0;
    char buffer[64];
    // Prints without reference to the locale and without a terminating null, hence the string
    // built from the two pointers. A value too long for the buffer, such as 1e100, comes out as
    // "?".
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    return error == std::errc() ? std::string(buffer, end) : std::string("?");
}

/// The bounds, given in an element's own frame, placed by its location: the axis-aligned box
/// around the four placed corners.
std::string placedBounds(const PWBounds& bounds, const PWLocation& location)
{
    if (!bounds.valid)
        return "none";
    // A tiny leftover angle is taken as exactly zero, so cosine is 1 and sine is 0 and an
    // unrotated box keeps its own width and height.
    const double angle = std::fabs(location.orientation.angle) < 1e-6 ? 0.0 : location.orientation.angle;
    const double cosine = std::cos(angle);
    const double sine = std::sin(angle);
    const double xs[] = {bounds.origin.x, bounds.origin.x + bounds.extents.width};
    const double ys[] = {bounds.origin.y, bounds.origin.y + bounds.extents.height};
    // Starting from the infinities lets the first corner set all four limits.
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (double x : xs) {
        for (double y : ys) {
            // Turns the corner about the frame's origin, then shifts it. A 20 by 10 box at the
            // origin, turned by 90 degrees and placed at 50, 50, has corners with x from 40 to 50
            // and y from 50 to 70, so the result is "40.000 50.000 10.000 20.000".
            const double px = x * cosine - y * sine + location.position.x;
            const double py = x * sine + y * cosine + location.position.y;
            minX = std::min(minX, px);
            minY = std::min(minY, py);
            maxX = std::max(maxX, px);
            maxY = std::max(maxY, py);
        }
    }
    return number(minX) + " " + number(minY) + " " + number(maxX - minX) + " " + number(maxY - minY);
}

/// The XML an object writes of itself, on one line.
std::string xmlOf(const Persist_IF& object)
{
    std::ostringstream xml;
    {
        // The inner block ends the archiver's life before the text is read, so that whatever it
        // still writes on destruction is included.
        XMLArchiver archiver(xml);
        object.persist(archiver);
    }
    std::string line;
    std::istringstream lines(xml.str());
    // Drops the indentation and joins the lines with nothing between them. For a line of blanks
    // find_first_not_of gives npos, and min brings that down to the size, where substr returns an
    // empty string instead of throwing.
    for (std::string part; std::getline(lines, part);)
        line += part.substr(std::min(part.find_first_not_of(' '), part.size()));
    return line;
}

std::string flowOf(const LayoutContainer_IF* container)
{
    // A missing container and a container without a flow both read "none"; the null test has to
    // come first.
    return container != nullptr && container->flow() != nullptr ? std::to_string(container->flow()->id()) : "none";
}

void dumpGraphic(DE_IF& element, const std::string& label, const std::string& indent, std::ostream& out)
{
    const PWLocation location = element.getLocation();
    // The line is left open here: a group ends it with its member count, a single graphic with its
    // flows and image mark.
    out << indent << label << ": " << (element.isGroup() ? "group" : "graphic") << " bounds "
        << placedBounds(element.getBounds(), location) << " angle " << number(location.orientation.angle);
    // A group has no flow, shape or style line of its own in the dump. It prints its runaround and
    // link, then its members by recursion, indented two blanks deeper, and returns before the part
    // for single graphics.
    if (const Group_IF* group = asGroup(element)) {
        out << " members " << group->getMembers().size() << "\n";
        out << indent << "  runaround " << xmlOf(element.getRunaround()) << "\n";
        if (element.getHyperlink().hasURL())
            out << indent << "  link " << element.getHyperlink().getURL() << "\n";
        // Members are numbered from 0 within their own group, so a nested group starts again at 0.
        int index = 0;
        for (DE_IF* member : group->getMembers())
            dumpGraphic(*member, "member " + std::to_string(index++), indent + "  ", out);
        return;
    }
    out << " frame flow " << flowOf(element.getBoundedLayoutContainer()) << " path flow "
        << flowOf(element.getPathLayoutContainer()) << (element.hasImage() ? " image" : "") << "\n";
    // An element without a shape gets no shape line, whereas the style and runaround lines are
    // printed for every single graphic.
    if (const PWShape_IF* shape = element.getShape())
        out << indent << "  shape " << xmlOf(*shape) << "\n";
    out << indent << "  style " << xmlOf(element.getGraphicStyle()) << "\n";
    out << indent << "  runaround " << xmlOf(element.getRunaround()) << "\n";
    if (element.getHyperlink().hasURL())
        out << indent << "  link " << element.getHyperlink().getURL() << "\n";
}

void dumpSpreads(PageManager& pages, const char* name, std::ostream& out)
{
    for (std::size_t s = 0; s < pages.getSpreadCount(); ++s) {
        Workspace& workspace = pages.getSpread(s).getWorkspace();
        out << name << " spread " << s << "\n";
        for (std::size_t l = 0; l < workspace.getLayerCount(); ++l) {
            DE_IF& root = *workspace.getLayer(l).getDocumentRoot().asDE();
            // The count starts again in each layer and follows the child iterator, so for layer 0
            // of a body spread the printed number is the index that ScriptSession::graphicAt
            // takes.
            int index = 0;
            for (auto child = root.getChildIteratorRO(); !child->isAtEnd(); child->next())
                dumpGraphic(*child->current(), "layer " + std::to_string(l) + " graphic " + std::to_string(index++),
                            "  ", out);
        }
    }
}

/// The flow's text with its paragraph marks, page numbers and links made visible.
std::string textOf(const Flow& flow)
{
    // Collected as whole code points and encoded once at the end, so the comparisons below work on
    // characters and not on UTF-8 bytes.
    CodepointString text;
    for (auto item = flow.begin(); item != flow.end(); ++item) {
        const int32_t codePoint = (*item)->getCodePoint();
        // A character typed with a field's code point is no field: it shows by its number.
        const bool field = (*item)->writesItself();
        // The paragraph mark is always replaced, the other two just for real fields. A typed
        // character with the page number's code point gets null here and ends in the numeric
        // branch below as "{58982}"; a tab likewise becomes "{9}". A link item is tried before
        // this choice is used, and "{link}" is printed when from() yields no link.
        const char32_t* shown = codePoint == kParagraphMark              ? U"¶"
                                : codePoint == kPageNumberItem && field ? U"{page}"
                                : codePoint == kHyperlinkItem && field  ? U"{link}"
                                                                        : nullptr;
        // A link shows where it leads and what it reads.
        if (const auto* link = codePoint == kHyperlinkItem ? PWHyperlinkCSItem::from(*item) : nullptr)
            text += decodeUTF8("{link " + link->url() + "|" + link->displayText() + "}");
        else if (shown != nullptr)
            text += shown;
        else if (codePoint < 0x20 || codePoint == 0x7F || codePoint == kPageNumberItem || codePoint == kHyperlinkItem)
            text += U"{" + decodeUTF8(std::to_string(codePoint)) + U"}";
        else
            text += static_cast<char32_t>(codePoint);
    }
    return encodeUTF8(text);
}

/// Runs of items with the same style and custom index: "[start,end) style S custom C".
std::string runsOf(const Flow& flow)
{
    std::string runs;
    std::size_t index = 0;
    std::size_t start = 0;
    // The zeros are placeholders: they are replaced by the first item's indices before they are
    // compared or printed.
    std::array<int32_t, 2> current{};
    for (auto item = flow.begin(); item != flow.end(); ++item, ++index) {
        const std::array<int32_t, 2> indices{(*item)->styleIndex(), (*item)->customIndex()};
        // Closes the run before this item when the pair changes. With three items of style 1 and
        // two of style 2, all custom 0, index 3 writes "[0,3) style 1 custom 0" and moves start to
        // 3. The test for index 0 keeps the first item from closing an empty run.
        if (index != 0 && indices != current) {
            runs += " [" + std::to_string(start) + "," + std::to_string(index) + ") style " +
                    std::to_string(current[0]) + " custom " + std::to_string(current[1]);
            start = index;
        }
        current = indices;
    }
    // The last run has no following item to close it, so it is written here, "[3,5)" in the same
    // example. An empty flow has index 0 and gives no runs at all.
    if (index != 0)
        runs += " [" + std::to_string(start) + "," + std::to_string(index) + ") style " + std::to_string(current[0]) +
                " custom " + std::to_string(current[1]);
    return runs;
}

void dumpFlows(PageManager& pages, const char* name, std::ostream& out)
{
    FlowManager& flows = pages.getFlowManager();
    for (std::size_t f = 0; f < flows.size(); ++f) {
        const Flow& flow = flows.flowAt(f);
        // The id is the number that dumpGraphic prints after "frame flow" and "path flow", so a
        // graphic can be matched to its text.
        out << name << " flow " << flow.id() << " \"" << textOf(flow) << "\"\n";
        out << "  runs" << runsOf(flow) << "\n";
    }
}

std::size_t itemIndex(const FlowCursor& cursor)
{
    // Turns the cursor's place into an item index, the same unit as the ends in runsOf, so a
    // selection can be read against the style runs.
    return cursor.getFlow()->indexOf(cursor.getIterator().position());
}

/// The text selection: none, a caret, or a range with its ends in text order and its mode.
void dumpTextSelection(const SelectionManager& selection, std::ostream& out)
{
    const TextSelection* text = selection.getTextSelection();
    out << "text selection";
    // No selection object means none, and one without a second cursor is a caret. getStart and
    // getEnd are asked for just in the range case, where both ends exist.
    if (text == nullptr)
        out << " none";
    else if (text->getSecondCursor() == nullptr)
        out << " caret flow " << text->getFirstCursor().getFlow()->id() << " at " << itemIndex(text->getFirstCursor());
    else
        out << " range flow " << text->getStart().getFlow()->id() << " from " << itemIndex(text->getStart()) << " to "
            << itemIndex(text->getEnd()) << " mode " << selection.getTextSelectionMode();
    out << "\n";
}

/// The style standing for the text selection and the attributes mixed across it.
void dumpTextSummary(const TextStyleAccessor& summary, bool range, std::ostream& out)
{
    out << "text summary";
    // Ends the line early, since the styles below are read only from a valid summary.
    if (!summary.isValid()) {
        out << " none\n";
        return;
    }
    const CSItemStyle& item = summary.getItemStyle();
    out << " font " << item.font.getFontName() << " size " << number(item.font.base_size) << " justification "
        << summary.getParaStyle().layout.justification_type << " mixed";
    if (summary.getDifferingAttributes().empty())
        out << " none";
    // The attributes appear as their numeric ids, in the order in which the accessor holds them.
    for (uint16_t id : summary.getDifferingAttributes())
        out << " " << id;
    // The overrides are reported for a range alone; for a caret the line ends without that word.
    if (range)
        out << " overrides " << (summary.hasOverrides() ? "yes" : "no");
    out << "\n";
}

/// The graphic style values the selected graphics do not share, by the accessor's names.
void dumpGraphicSummary(const SelectionManager_IF& selection, std::ostream& out)
{
    out << "graphic summary";
    // With nothing selected there is nothing to compare, so the accessors are not called and the
    // line reads "none" instead of "mixed none".
    if (selection.numSelectedGraphics() == 0) {
        out << " none\n";
        return;
    }
    out << " mixed";
    bool anyMixed = false;
// Each use is a block with its own value of the type that the getter fills in. A false result
// counts as mixed and prints the getter's name through #getter; the value itself is thrown away.
// The macro relies on the names selection, out and anyMixed, and is undefined again after the
// list.
#define PW_MIXED(getter, type)                                                                                     \
    {                                                                                                              \
        type value{};                                                                                              \
        if (!GraphicStyleAccessor::getter(selection, value)) {                                                     \
            out << " " #getter;                                                                                    \
            anyMixed = true;                                                                                       \
        }                                                                                                          \
    }
    // The order of this list is the order of the names in the output, so moving an entry changes
    // the text of dumps that were compared before. A new accessor has to be added here to be seen,
    // with the type its getter expects.
    PW_MIXED(getIsRunaroundEnabled, bool)
    PW_MIXED(getRunaroundType, int)
    PW_MIXED(getRunaroundOutsetDistance, double)
    PW_MIXED(getHasImage, bool)
    PW_MIXED(getImageType, int)
    PW_MIXED(getImageDataWidth, int64_t)
    PW_MIXED(getImageDataHeight, int64_t)
    PW_MIXED(getImageSourceWidthDPI, int64_t)
    PW_MIXED(getImageSourceHeightDPI, int64_t)
    PW_MIXED(getImageUserWidthDPI, int64_t)
    PW_MIXED(getXPosition, double)
    PW_MIXED(getYPosition, double)
    PW_MIXED(getWidth, double)
    PW_MIXED(getHeight, double)
    PW_MIXED(getAngle, double)
    PW_MIXED(getImageXPosition, double)
    PW_MIXED(getImageYPosition, double)
    PW_MIXED(getImageScaledWidth, double)
    PW_MIXED(getImageScaledHeight, double)
    PW_MIXED(getImageAngle, double)
    PW_MIXED(getImageWidthScaleFactor, double)
    PW_MIXED(getImageHeightScaleFactor, double)
    PW_MIXED(getHasFillets, bool)
    PW_MIXED(getFilletSize, double)
    PW_MIXED(getFilletType, int)
    PW_MIXED(getSizeUnits, int)
    PW_MIXED(getSmoothing, int)
    PW_MIXED(getMatchSmallest, bool)
    PW_MIXED(getFilletAngleRange, int)
    PW_MIXED(getHasStroke, bool)
    PW_MIXED(getStrokeType, int)
    PW_MIXED(getJoinStyle, int)
    PW_MIXED(getStrokeWidth, double)
    PW_MIXED(getStrokeColour, ColourVal)
    PW_MIXED(getStrokeAlpha, double)
    PW_MIXED(getFirstCombinedEndStyle, int)
    PW_MIXED(getLastCombinedEndStyle, int)
    PW_MIXED(getHasFill, bool)
    PW_MIXED(getFillType, int)
    PW_MIXED(getFlatFillColour, ColourVal)
    PW_MIXED(getFlatFillAlpha, double)
    PW_MIXED(getPrimaryFillColour, ColourVal)
    PW_MIXED(getPrimaryFillAlpha, double)
    PW_MIXED(getSecondaryFillColour, ColourVal)
    PW_MIXED(getSecondaryFillAlpha, double)
    PW_MIXED(getGradType, int)
    PW_MIXED(getGradAngle, double)
    PW_MIXED(getImageFillAlpha, double)
    PW_MIXED(getImageFillType, int)
    PW_MIXED(getImageAlignType, int)
    PW_MIXED(getImageHorizFlip, bool)
    PW_MIXED(getImageVertFlip, bool)
    PW_MIXED(getImageScaleAspectLocked, bool)
    PW_MIXED(getHasShadow, bool)
    PW_MIXED(getShadowColour, ColourVal)
    PW_MIXED(getShadowOffset, double)
    PW_MIXED(getShadowAngle, double)
    PW_MIXED(getShadowAlpha, double)
    PW_MIXED(getShadowBlur, double)
    PW_MIXED(getOverallAlpha, double)
#undef PW_MIXED
    if (!anyMixed)
        out << " none";
    out << "\n";
}

} // namespace

void dumpDocument(Document& document, std::ostream& out)
{
    // The dump shows the document as laid out whole.
    Flow::finishAllPendingLayout();
    PageManager& body = document.getBodyPages();
    // The counts come first, so a page, spread or layer too many shows at the top of a comparison
    // and not just as a shift further down.
    out << "document pages " << body.getPageCount() << " spreads " << body.getSpreadCount() << " master spreads "
        << document.getMasterPages().getSpreadCount() << " layers " << document.getLayerCount() << "\n";
    // The spreads of both page managers are written before the flows of either, with the name as
    // prefix because the spread numbers start at 0 in each.
    dumpSpreads(body, "body", out);
    dumpSpreads(document.getMasterPages(), "master", out);
    dumpFlows(body, "body", out);
    dumpFlows(document.getMasterPages(), "master", out);
}

void dumpSessionState(ScriptSession& session, std::ostream& out)
{
    out << "current spread " << session.currentSpread() << "\n";
    out << "selection";
    const std::vector<DE_IF*> selected = session.selection.selectedElements();
    if (selected.empty())
        out << " none";
    // Graphics are named by their index among their siblings and not by address, since addresses
    // would differ from run to run.
    for (DE_IF* element : selected)
        out << " " << CompositeUtils::getChildIndex(*element);
    out << "\n";
    // This is the text selection of the session; the window has one of its own, which is written
    // at the end.
    dumpTextSelection(session.selection.manager(), out);
    dumpTextSummary(session.selection.textSummary(), session.selection.manager().hasTextRange(), out);
    dumpGraphicSummary(session.selection, out);
    // Depths only, not the contents of the history, so undoing a step and redoing it brings back
    // the same two numbers.
    out << "undo " << session.document.getUndoCount() << " redo " << session.document.getRedoCount() << "\n";
    // A session may have no window; the zoom, page, view and tool lines are then left out
    // altogether. scriptCommand sets the window before the run and it still exists when this is
    // called.
    if (session.window != nullptr) {
        DocPresentationContext& window = session.window->context();
        const PWPosition origin = window.getBoundedView().getVisibleOrigin();
        out << "zoom " << number(window.getZoom()) << " page " << window.getCurrentPageIndex() << " view "
            << number(origin.x) << " " << number(origin.y) << "\n";
        // No line break here: dumpTextSelection continues the same line and ends it, giving for
        // instance "window tool 1 text selection none".
        out << "window tool " << window.getToolId() << " ";
        dumpTextSelection(window.selection(), out);
    }
}

} // namespace pw_tools
