/*
 * Builds the overlay nodes laid over a page: text labels, and the controllers for scaling,
 * rotating and editing images. Labels are assembled from the inside out, with stacked text lines
 * wrapped in a background and, where asked for, a stroked border. Controllers come from an
 * installed factory, which must be in place before any of them is requested, and may then be
 * wrapped in flow markers and a tool shortcut. Ownership moves inwards at each step: a wrapper
 * takes the node it is given, and the caller keeps just the outermost one.
 */
#include "core_engine/portrayal/q7_overlay_builders.h"

#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/foundation/q7_text.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/layout/q7_styled_geometry.h"
#include "core_engine/portrayal/q7_box_nodes.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/portrayal/q7_graphic_control_if.h"
#include "core_engine/portrayal/q7_image_tool_shortcut.h"
#include "core_engine/portrayal/q7_label.h"
#include "core_engine/render/q7_render_styles.h"
#include "core_engine/styles/q7_font_manager.h"
#include "core_engine/text/q7_flow_io_markers.h"

#include <cstdint>

namespace Q7_NS {

namespace {

constexpr int kWhite = 0;
constexpr int kBlack = 1;
constexpr int kMidGrey = 11;
constexpr int kDarkGrey = 19;
constexpr double kLineGap = 2.0;
constexpr double kBorderPoints = 1.0;

const ColourVal& stock(int id) { return ColourManagerBody::instance().getStockColour(id); }

// With hairline set, buildLabel() passes a width of 0; otherwise the width is a real one that the
// caller has already scaled.
StrokeAttributes solidStroke(bool hairline, double width, double alpha)
{
    StrokeAttributes stroke;
    stroke.hairline = hairline;
    stroke.width = width;
    stroke.alpha = alpha;
    stroke.dash.phase = 0.0;
    stroke.dash.entries = {DashEntry{0.0, 0.0}};
    stroke.cap = kButtCap;
    stroke.join = kMiterJoin;
    stroke.miterLimit = 10.0;
    return stroke;
}

HandleType<FillRenderStyle> flatFill(const ColourVal& colour, double alpha, const ColourVal& secondary)
{
    FillAttributes fill;
    fill.kind = kFlatFill;
    fill.primaryAlpha = alpha;
    fill.secondaryAlpha = 1.0;
    fill.gradientAngle = 0.0;
    return RenderStylePools::instance()->pooled(FillRenderStyle(fill, colour, /*antialias=*/true, secondary, 0));
}

HandleType<GlyphRenderStyle> labelGlyphStyle(const ColourVal& textColour, double sizeMillimetres)
{
    RenderStylePools& pools = *RenderStylePools::instance();
    // These local handles hold the fill and stroke while the glyph style is built from their raw
    // pointers.
    const HandleType<FillRenderStyle> fill = flatFill(textColour, 1.0, stock(kWhite));
    const HandleType<StrokeRenderStyle> stroke =
        pools.pooled(StrokeRenderStyle(solidStroke(/*hairline=*/false, 1.0, 1.0), stock(kBlack), /*antialias=*/true, 0));
    GlyphRenderAttributes attributes;
    attributes.size = PWExtents(sizeMillimetres, sizeMillimetres);
    attributes.textMode = kFillText;
    attributes.transformKind = 0;
    return pools.pooled(GlyphRenderStyle(FontManagerImpl::instance().getLabelFont(), attributes, stroke.get(),
                                         fill.get()));
}

/// The lines as labels stacked downwards from y = 0, a gap of 2 device units between them.
std::unique_ptr<LE_IF> stackedLines(const std::vector<std::string>& lines, const LabelLook& look, double s)
{
    // Font sizes are in points and become millimetres at the device scale. At scale 1, 8 points
    // give about 2.82 mm, and a larger first line, one point more, gives about 3.18 mm.
    const double body = look.fontPoints * s * kMillimetresPerPoint;
    const double first = (look.fontPoints + 1.0) * s * kMillimetresPerPoint;
    const HandleType<GlyphRenderStyle> bodyStyle = labelGlyphStyle(look.textColour, body);
    const HandleType<GlyphRenderStyle> firstStyle =
        look.firstLineLarger ? labelGlyphStyle(look.textColour, first) : bodyStyle;
    auto group = std::make_unique<LEGroupHost>();
    float y = 0.0f;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::unique_ptr<LELabel> label = makeLabel(decodeUTF8(lines[i]), i == 0 ? firstStyle : bodyStyle);
        label->setLocation(PWLocation(PWPosition(0.0, y), PWOrientation(0.0)));
        const PWBounds bounds = label->getBounds();
        // A line without valid bounds counts as having no height, so it takes up just the gap.
        const double height = bounds.valid ? bounds.extents.height : 0.0;
        y = static_cast<float>(y - (height + kLineGap * s));
        group->appendChild(std::move(label));
    }
    return group;
}

std::unique_ptr<LE_IF> buildLabel(const std::vector<std::string>& lines, const LabelLook& look, double s,
                                  bool onePointBorder)
{
    // Each corner has its own hexadecimal digit, in the order of the BoxCorners fields: 0x1001
    // sets the first and the last.
    const BoxCorners corners{(look.cornerBits & 0x1000) != 0, (look.cornerBits & 0x100) != 0,
                             (look.cornerBits & 0x10) != 0, (look.cornerBits & 0x1) != 0};
    auto background = std::make_unique<LEBackground>(
        stackedLines(lines, look, s), flatFill(look.backgroundColour, look.backgroundAlpha, stock(kBlack)),
        PWExtents(look.marginX * s, look.marginY * s), corners, static_cast<float>(look.cornerRadius * s));
    // The one-point border is drawn whatever the look's border flag says; that flag counts only
    // for the other callers.
    if (!onePointBorder && !look.border)
        return background;
    // The one-point border has a real width that grows with the device scale and a fixed alpha of
    // 0.5. The look's own border is a hairline with the look's alpha.
    const StrokeAttributes stroke = onePointBorder ? solidStroke(/*hairline=*/false, s * kBorderPoints * kMillimetresPerPoint, 0.5)
                                                   : solidStroke(/*hairline=*/true, 0.0, look.borderAlpha);
    const HandleType<StrokeRenderStyle> style =
        RenderStylePools::instance()->pooled(StrokeRenderStyle(stroke, look.borderColour, /*antialias=*/true, 0));
    // The outline must be taken before the background is moved into the stroked node, because the
    // pointer is empty afterwards. Doing both within the call would leave their order open.
    PWPathDef outline = background->getOutline();
    return std::make_unique<LEStrokedPath>(std::move(background),
                                           LEGeomImpl<PWPathDef>(std::move(outline), style));
}

std::string textOrUnknown(const std::string* text) { return text ? *text : std::string("??"); }

constexpr std::uint16_t kBodyCode = 1;
constexpr std::uint16_t kConstrainedBodyCode = 0;
constexpr std::uint64_t kBodyIndex = 0;

/// The installed maker of the controllers; without one no controller can be built.
GraphicControllerFactory_IF& controllerFactory(const char* builder)
{
    // The builder's name goes into the error, so a missing factory can be traced to the call that
    // needed it.
    const auto& factory = GraphicControllerFactorySeam::installed();
    if (!factory)
        throw Q7ProgramError(builder, "controllerFactory", "no controller factory installed");
    return *factory;
}

/// Whether the graphic's shape lets its width and height change apart: neither its aspect
/// ratio fixed nor locked. A node without element has no shape to constrain it.
bool hasFreeProportions(const LE_IF& graphic)
{
    const DE_IF* element = graphic.getDE();
    return !element || (!element->isAspectFixed() && !element->isAspectLocked());
}

/// The node in the port markers of the graphic's text containers; only a graphic element has
/// text containers.
std::unique_ptr<LE_IF> withFlowMarkers(std::unique_ptr<LE_IF> node, LE_IF& graphic)
{
    // The cast gives null both for a node without an element and for an element of another type;
    // either way the node comes back unwrapped.
    auto* element = dynamic_cast<DEGraphic*>(graphic.getDE());
    if (!element)
        return node;
    return addFlowIOMarkers(std::move(node), *element);
}

} // namespace

std::unique_ptr<LE_IF> makeStyledTextLabel(const std::vector<std::string>& lines, int cornerBits,
                                           bool firstLineLarger, double deviceScale, float backgroundAlpha)
{
    // Font size, margins and corner radius are not set here, so they keep the defaults of
    // LabelLook.
    LabelLook look;
    look.textColour = stock(kWhite);
    look.backgroundColour = stock(kDarkGrey);
    look.borderColour = stock(kMidGrey);
    look.cornerBits = cornerBits;
    look.backgroundAlpha = backgroundAlpha;
    look.firstLineLarger = firstLineLarger;
    return buildLabel(lines, look, deviceScale, /*onePointBorder=*/true);
}

std::unique_ptr<LE_IF> makeColouredTextLabel(const std::vector<std::string>& lines, const LabelLook& look,
                                             double deviceScale)
{
    return buildLabel(lines, look, deviceScale, /*onePointBorder=*/false);
}

std::unique_ptr<LE_IF> makeToolLabel(const std::string* text, double deviceScale)
{
    return makeStyledTextLabel({textOrUnknown(text)}, kAllLabelCorners, /*firstLineLarger=*/false, deviceScale, 0.85f);
}

std::unique_ptr<LE_IF> makeImageTypeLabel(const std::string* text, double deviceScale)
{
    LabelLook look;
    look.textColour = stock(kWhite);
    look.backgroundColour = stock(kMidGrey);
    look.borderColour = stock(kMidGrey);
    // Without a border buildLabel() returns the background node itself, with no stroked path
    // around it.
    look.border = false;
    look.fontPoints = 8.0;
    look.cornerRadius = 1.5f;
    look.backgroundAlpha = 0.5f;
    look.borderAlpha = 1.0;
    look.marginX = 1.5;
    look.marginY = 1.5;
    return makeColouredTextLabel({textOrUnknown(text)}, look, deviceScale);
}

std::unique_ptr<LE_IF> addImageToolShortcut(std::unique_ptr<LE_IF> node, const ImageShortcutTarget& target)
{
    // The node is handed back unchanged when the target is locked, has no graphic or image, or no
    // icon is available, so callers need not check these first.
    if (target.locked || !target.graphic || !target.graphic->hasImage() || !target.icon)
        return node;
    auto shortcut = std::make_unique<LEImageToolShortcut>(target.icon, target.graphic);
    shortcut->appendChild(std::move(node));
    return shortcut;
}

std::unique_ptr<LE_IF> addFlowIOMarkers(std::unique_ptr<LE_IF> node, DEGraphic& graphic)
{
    // A reader's element without its graphic has no containers to mark.
    if (!node || !graphic.getGraphic())
        return node;
    // A graphic can have flow in both containers. The path marker then wraps the bounded marker,
    // which wraps the node.
    if (graphic.getBoundedLayoutContainer()->hasFlow())
        node = std::make_unique<LEBoundedFlowIOMarker>(std::move(node), graphic);
    if (graphic.getPathLayoutContainer()->hasFlow())
        node = std::make_unique<LEPathFlowIOMarker>(std::move(node), graphic);
    return node;
}

std::unique_ptr<LE_IF> makeScaleControllerNode(LE_IF& graphic)
{
    // Flow markers go on before the shortcut, so the shortcut ends up as the outermost node.
    std::unique_ptr<LE_IF> node =
        withFlowMarkers(controllerFactory("makeScaleControllerNode")
                            .makeScaleController(graphic, hasFreeProportions(graphic), kBodyCode, kBodyIndex),
                        graphic);
    // A group answers for the image of its first member, but the image tool edits one
    // graphic's image, so a group offers no way there.
    DE_IF* element = graphic.getDE();
    if (!element || element->isGroup())
        return node;
    ImageShortcutTarget target;
    target.graphic = element;
    // The icon may be null; addImageToolShortcut() then returns the controller without a shortcut.
    target.icon = applicationImage(kImageToolIconImage);
    return addImageToolShortcut(std::move(node), target);
}

std::unique_ptr<LE_IF> makeRotateControllerNode(LE_IF& graphic)
{
    // Here fixed or locked proportions change the code passed on, 0 instead of 1, whereas the
    // scale controller gets them as a flag and keeps code 1.
    const std::uint16_t code = hasFreeProportions(graphic) ? kBodyCode : kConstrainedBodyCode;
    return withFlowMarkers(
        controllerFactory("makeRotateControllerNode").makeRotateController(graphic, code, kBodyIndex), graphic);
}

std::unique_ptr<LE_IF> makeImageControllerNode(LE_IF& graphic, unsigned mode)
{
    // The mode is reduced to a yes or no: any value other than 0 counts as set.
    std::unique_ptr<LE_IF> controller =
        controllerFactory("makeImageControllerNode").makeImageController(graphic, mode != 0, kBodyCode, kBodyIndex);
    const RenderImage_IF* pointerIcon = applicationImage(kPointerIconImage);
    // Without the pointer icon the controller still works on its own, just with no shortcut around
    // it.
    if (!pointerIcon)
        return controller;
    auto shortcut = std::make_unique<LEImageToolShortcut>(pointerIcon, graphic.getDE());
    shortcut->appendChild(std::move(controller));
    return shortcut;
}

std::unique_ptr<LE_IF> makeControllerHolder(LE_IF& graphic, bool flag)
{
    // The flag is passed inverted: true becomes 0 and also brings the flow markers, false becomes
    // 1 and returns the bare holder.
    std::unique_ptr<LE_IF> holder =
        controllerFactory("makeControllerHolder").makeNodeControllerHolder(graphic, flag ? 0 : 1, kBodyCode, kBodyIndex);
    if (!flag)
        return holder;
    return withFlowMarkers(std::move(holder), graphic);
}

} // namespace Q7_NS
