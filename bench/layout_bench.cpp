// Times hit testing and culled portrayal on a layout tree the size of a laid-out 200-page
// document: 200 spreads of 1,500 leaves each (300,000 leaves).
#include "core_engine/layout/q7_le_host.h"

#include "core_engine/geometry/q7_geometry_utilities.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/render/q7_styled_view_if.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace Q7_NS;

namespace {

// Times three operations on one synthetic layout tree: finding what lies under a point, drawing
// with culling, and finding again after a node has been touched. The tree is built once, on first
// use, and shared by the benchmarks, so a lasting change made by one would be seen by those that
// run later. Each benchmark makes its own view, and the hit tests their own visitor, which count
// what reaches them. In the first two benchmarks these counts add up over the timed loop and are
// divided by the iterations afterwards, so the report shows how much work was done beside the time
// it took.
constexpr int kSpreads = 200;
constexpr int kColumns = 30;
constexpr int kRows = 50; // 1,500 leaves per spread
constexpr double kSpreadWidth = 420.0;
constexpr double kSpreadHeight = 297.0;
// The gap is 330 - 297 = 33, so a view of exactly one spread does not touch its neighbours. That
// matters because CountingView::isVisible counts touching edges as visible.
constexpr double kSpreadPitch = 330.0; // spreads stacked downwards with a gap
// Cells are 420 / 30 = 14 wide and 297 / 50 = 5.94 high, so the grid fills the spread exactly.
constexpr double kCellWidth = kSpreadWidth / kColumns;
constexpr double kCellHeight = kSpreadHeight / kRows;

PWBounds rectangle(double x, double y, double w, double h) { return PWBounds(PWPosition(x, y), PWPosition(x + w, y + h)); }

/// A glyph-sized box, drawn as its outline.
struct BoxImpl {
    static const char* name() { return "BoxImpl"; }
    // All three bounds are the same bare box, with no allowance for stroke width, so it makes no
    // difference which of them a caller asks for.
    PWBounds getBounds() const { return box; }
    PWBounds getStyledBounds() const { return box; }
    PWBounds getRenderBounds(PWView_IF&) const { return box; }
    // Makes a single portray call, which a CountingView counts as one draw. The outline is
    // dereferenced unchecked, so it must be set before the box is drawn.
    void draw(StyledView_IF& view) const { view.portray(*outline, 0); }

    // In the leaf's own coordinates, starting at (0, 0); the place in the grid comes from the
    // host's location. The document builds this struct with a braced list, so the order of the two
    // fields matters.
    PWBounds box;
    // Not owned. All leaves of the document point at one shared path, which has to outlive them.
    const PWPathDef* outline = nullptr;
};

/// A leaf that reports itself when hit, as graphic and glyph nodes do.
class TargetLeaf : public LEHostImpl<BoxImpl, LE_IF, CompositeLeafImpl> {
public:
    explicit TargetLeaf(const BoxImpl& impl) : LEHostImpl(impl) {}
    // The copy gets the same box and the same outline pointer, so the path must outlive the clone
    // as well.
    std::unique_ptr<LE_IF> clone() const override { return std::make_unique<TargetLeaf>(impl()); }
    bool hit(PWView_IF&, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override
    {
        // The box is compared without applying the leaf's location, so the point has to arrive in
        // the leaf's own coordinates. For the leaf under pointInSpread100 that is (7.5, 2.97) in a
        // box of 11.2 by 4.752.
        if (!isPositionInBounds(layout_detail::widenBounds(impl().box, tolerance), point))
            return false;
        // Suppressing the visit, or passing no visitor, silences the report but not the answer:
        // the leaf still returns true.
        if (visitor && !suppressVisit)
            visitor->visit(*this);
        return true;
    }
};

/// A view that draws nothing: it tests visibility against one world rectangle and counts the
/// drawing calls that reach it.
class CountingView : public StyledView_IF {
public:
    explicit CountingView(const PWBounds& visible) : m_visible(visible) {}

    // There is no canvas behind this view, so drawing code must go through the view's own portray
    // calls.
    Canvas_IF* getCanvas() override { return nullptr; }
    const Canvas_IF* getCanvas() const override { return nullptr; }
    void setLocation(const PWLocation& location) override { m_location = location; }
    const PWLocation& getLocation() const override { return m_location; }
    void setTransform(const PWLocation&) override { ++transforms; }
    bool isVisible(const PWBounds& bounds, const PWLocation& placement) const override
    {
        // The flag is set on a copy because the argument is const. The outcome then depends on the
        // box's numbers and not on whether the caller had marked it valid.
        PWBounds box = bounds;
        box.valid = true;
        const PWBounds b = transformBounds(box, placement);
        // Two boxes overlap when each begins no later than the other ends, on both axes. With
        // spread 100 visible, y runs from -33000 to -32703; spread 99 starts at -32670 and spread
        // 101 ends at -33033, so both fail.
        return b.origin.y <= m_visible.origin.y + m_visible.extents.height &&
               m_visible.origin.y <= b.origin.y + b.extents.height &&
               b.origin.x <= m_visible.origin.x + m_visible.extents.width &&
               m_visible.origin.x <= b.origin.x + b.extents.width;
    }
    double getDeviceScale() const override { return 0.25; }
    void setAlpha(const double&) override {}
    double getAlpha() const override { return 1.0; }
    void setClippingRegion(const PWRegion_IF&, bool) override {}
    void restoreClippingRegion() override {}
    void setAntialias(bool) override {}
    bool getAntialias() const override { return true; }
    uint16_t getDrawMode() const override { return 0; }
    void setDrawMode(const uint16_t&) override {}
    void setStrokeColour(const ColourVal&) override {}
    void setFillColour(const ColourVal&) override {}
    void activate() override {}
    void deactivate() override {}
    // This and the other readiness queries, beginDrawing and canDraw, answer true, so a caller
    // that asks first goes on to draw and the calls get counted.
    bool isPrepared() const override { return true; }
    bool beginDrawing() override { return true; }
    void updateMapping() override {}
    bool canDraw() const override { return true; }
    void setCanvas(std::unique_ptr<Canvas_IF>) override {}
    const PWLocation& getInverseLocation() const override { return m_location; }
    PWPosition getCentre() const override { return m_visible.centre; }
    void setExtents(const PWExtents&) override {}
    const PWExtents& getExtents() const override { return m_visible.extents; }
    const PWExtents& getCanvasExtents() const override { return m_visible.extents; }
    const PWBounds& getBounds() const override { return m_visible; }
    void setExtentsFactor(const ViewScale&) override {}
    ViewScale getInverseScale() const override { return {}; }
    // The four conversions return their input, which makes device, canvas and world coordinates
    // the same here.
    PWPosition deviceToWorld(const PWPosition& device) const override { return device; }
    PWPosition deviceExtentToWorld(const PWPosition& device) const override { return device; }
    PWPosition worldToCanvas(const PWPosition& world) const override { return world; }
    PWPosition worldToDevice(const PWPosition& world) const override { return world; }
    // No clip is kept, so visibility is decided by m_visible alone.
    bool setClipBounds(const PWBounds&) override { return false; }
    void clearClipBounds() override {}
    PWBounds getClipBounds() const override { return {}; }
    void beginShadowGroup() override {}
    void endShadowGroup() override {}
    ShadowAttributes getShadow() const override { return {}; }
    void setShadow(const ShadowAttributes&) override {}
    void endShadow() override {}
    void beginShadow(const ShadowAttributes&) override {}
    ColourVal getStrokeColour() const override { return {}; }
    void setStrokeAttributes(const StrokeAttributes&) override {}
    StrokeAttributes getStrokeAttributes() const override { return {}; }
    ColourVal getFillColour() const override { return {}; }
    void setSecondaryFillColour(const ColourVal&) override {}
    ColourVal getSecondaryFillColour() const override { return {}; }
    void setFillAttributes(const FillAttributes&) override {}
    FillAttributes getFillAttributes() const override { return {}; }
    void setFont(const Font_IF*) override {}
    const Font_IF* getFont() const override { return nullptr; }
    void setTextAttributes(const GlyphRenderAttributes&) override {}
    GlyphRenderAttributes getTextAttributes() const override { return {}; }
    void portray(const GlyphRecord&, bool) override { ++draws; }
    void portray(const std::vector<Glyph>&, const std::vector<PWPosition>&, const PWLocation&) override {}
    void portrayExternalLinkSourceRect(const std::string&, const PWBounds&) override {}
    void portrayInternalLinkSourceRect(const std::string&, const PWBounds&) override {}
    void addLinkDestination(const std::string&, const PWPosition&) override {}
    void portray(const GlyphRecord&, const HandleType<GlyphRenderStyle>&, bool) override { ++draws; }
    void portray(const std::vector<Glyph>&, const HandleType<GlyphRenderStyle>&, const std::vector<PWPosition>&,
                 const PWLocation&) override
    {
        ++draws;
    }
    void portray(const PWLineSegment_IF&, int) override { ++draws; }
    void portray(const PWPolyLine_IF&, int) override { ++draws; }
    void portray(const PWBezier_IF&, int) override { ++draws; }
    void portray(const PWContour_IF&, int) override { ++draws; }
    void portray(const PWPath_IF&, int) override { ++draws; }
    void portray(const PWRegion_IF&, bool) override { ++draws; }
    void portray(const RenderImage_IF&, int, const PWExtents&, const double&, bool, bool, bool) override { ++draws; }
    void portray(const PWLineSegment_IF&, const HandleType<StrokeRenderStyle>&, int) override { ++draws; }
    void portray(const PWPolyLine_IF&, const HandleType<StrokeRenderStyle>&, int) override { ++draws; }
    void portray(const PWBezier_IF&, const HandleType<StrokeRenderStyle>&, int) override { ++draws; }
    void portray(const PWContour_IF&, const HandleType<StrokeRenderStyle>&, int) override { ++draws; }
    void portray(const PWPath_IF&, const HandleType<StrokeRenderStyle>&, int) override { ++draws; }
    void portray(const PWRegion_IF&, const HandleType<FillRenderStyle>&, bool) override { ++draws; }

    long transforms = 0;
    // Running total over the life of the view, not reset between passes; readers divide by the
    // number of passes.
    long draws = 0;

private:
    PWBounds m_visible;
    PWLocation m_location;
};

class CountingVisitor : public LEVisitor_IF {
public:
    void visit(LE_IF&) override { ++visits; }
    long visits = 0;
};

/// The document: one group per spread, stacked downwards, each holding a layer of leaves in a
/// grid over the spread.
struct Document {
    Document()
    {
        // The boxes fill 80% of a cell, 11.2 by 4.752, leaving gaps of 2.8 and 1.188 between
        // leaves. The hit tests' tolerance of 0.5 is small enough that their point stays clear of
        // the neighbouring leaves.
        const double w = kCellWidth * 0.8;
        const double h = kCellHeight * 0.8;
        // Assigned before the first leaf takes its address. The member stays in place, so copying
        // or moving a Document would leave the leaves pointing at the old one's path.
        outline = PWPathDef(rectangle(0, 0, w, h));
        for (int s = 0; s < kSpreads; ++s) {
            auto spread = std::make_unique<LEGroupHost>();
            // Downwards is negative y: spread 100 sits at y = -33000.
            spread->setLocation(PWLocation(PWPosition(0, -s * kSpreadPitch), PWOrientation(0)));
            auto layer = std::make_unique<LEGroupHost>();
            for (int r = 0; r < kRows; ++r) {
                for (int c = 0; c < kColumns; ++c) {
                    auto leaf = std::make_unique<TargetLeaf>(BoxImpl{rectangle(0, 0, w, h), &outline});
                    leaf->setLocation(PWLocation(PWPosition(c * kCellWidth, r * kCellHeight), PWOrientation(0)));
                    layer->appendChild(std::move(leaf));
                }
            }
            spread->appendChild(std::move(layer));
            // The raw pointer must be taken before the move below, which leaves the unique_ptr
            // empty.
            spreads.push_back(spread.get());
            root.appendChild(std::move(spread));
        }
    }

    /// The spread's rectangle in document coordinates.
    static PWBounds spreadArea(int s) { return rectangle(0, -s * kSpreadPitch, kSpreadWidth, kSpreadHeight); }

    // Declared before root so that it is destroyed after the leaves that point to it.
    PWPathDef outline;
    LEGroupHost root;
    // Borrowed pointers to children owned by root, indexed by spread number; valid while root
    // keeps them.
    std::vector<LE_IF*> spreads;
};

Document& document()
{
    // Google Benchmark may call a benchmark function several times while it settles on an
    // iteration count; the static keeps the 300,000 leaves from being rebuilt each time. Callers
    // fetch it before their loop, so the build is not timed.
    static Document built;
    return built;
}

/// A point on a leaf in the middle of spread 100.
PWPosition pointInSpread100() { return PWPosition(15.5 * kCellWidth + 0.5, -100 * kSpreadPitch + 25.5 * kCellHeight); }

void BM_HitTestOnePoint(benchmark::State& state)
{
    Document& doc = document();
    CountingView view(Document::spreadArea(100));
    CountingVisitor visitor;
    // Passed by non-const reference, so it has to be a variable, and the same one serves all
    // iterations. TargetLeaf reads it without changing it.
    double tolerance = 0.5;
    for (auto _ : state) {
        const bool hit = doc.root.hit(view, pointInSpread100(), tolerance, &visitor, false);
        benchmark::DoNotOptimize(hit);
    }
    state.counters["visits_per_test"] = benchmark::Counter(double(visitor.visits) / state.iterations());
}
BENCHMARK(BM_HitTestOnePoint)->Unit(benchmark::kMicrosecond);

void BM_PortrayOneSpreadCulled(benchmark::State& state)
{
    Document& doc = document();
    CountingView view(Document::spreadArea(100));
    for (auto _ : state)
        doc.root.portray(view, PWLocation(), PortrayContext(), /*cull=*/true);
    // A result of 1,500 (50 rows of 30) means just the leaves of spread 100 were drawn; 300,000
    // would mean nothing was culled.
    state.counters["draws_per_portray"] = benchmark::Counter(double(view.draws) / state.iterations());
}
BENCHMARK(BM_PortrayOneSpreadCulled)->Unit(benchmark::kMicrosecond);

// After an edit in the spread under the point, the bounds cached along the edited branch are
// recomputed by the next hit test: the spread's 1,500 leaves once, not the whole document.
void BM_HitTestAfterEditInSpread(benchmark::State& state)
{
    Document& doc = document();
    CountingView view(Document::spreadArea(100));
    CountingVisitor visitor;
    double tolerance = 0.5;
    // Goes from the spread to its layer and on to the first leaf, row 0 and column 0. This is not
    // the leaf under the point, but it shares its spread and layer.
    LE_IF* edited = doc.spreads[100]->getFirstChild()->getFirstChild();
    const PWLocation location = edited->getLocation();
    for (auto _ : state) {
        // Sets the location the leaf already has, so the geometry stays as it was for the other
        // benchmarks while the edit itself is repeated in each iteration.
        edited->setLocation(location);
        const bool hit = doc.root.hit(view, pointInSpread100(), tolerance, &visitor, false);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_HitTestAfterEditInSpread)->Unit(benchmark::kMicrosecond);

} // namespace
