#pragma once

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/layout/q7_object_id_if.h"
#include "core_engine/styles/q7_colour.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Q7_NS {

class Document;
class PageManager;
struct Page;
class LESpreadContents;

/// A spread canvas as the screen model's users find it (interface id 21).
class LESpreadCanvas_IF : public ObjectInterface_IF {
public:
    virtual std::string getName() const = 0;
    virtual std::size_t getSpreadIndex() const = 0;
    virtual LESpreadContents* getSpreadContents() = 0;
    virtual void hook() = 0;
    virtual bool getFlag() const = 0;
    ~LESpreadCanvas_IF() override = default;
};

/// A page of the screen model as the page picker finds it (interface id 22).
class LEPage_IF : public ObjectInterface_IF {
public:
    virtual std::string getName() const = 0;
    virtual Page& getPage() = 0;
    virtual void hook() = 0;
    virtual int query() const = 0;
    ~LEPage_IF() override = default;
};

/// The colours of the pasteboard behind body and master spreads. The desktop layer sets them
/// from its interface colours; until then they are mid and dark grey.
struct CanvasColours {
    static void set(const ColourVal& body, const ColourVal& master);
    static ColourVal body();
    static ColourVal master();
};

/// The height a canvas takes up down the document, in the frame of the canvases' parent.
struct StackedSpan {
    double bottom = 0.0;
    double top = 0.0;
};

/// Whether the span may follow those stacked so far: a height of its own, and its bottom and top
/// no higher than the last one's. Halving over the spans needs every span to follow this way.
bool stacksBelow(const std::vector<StackedSpan>& spans, const StackedSpan& span);

/// Of spans stacked downwards, the range [first, end) of those that come within `reach` of the
/// height `y`, found by halving. Every span that holds y, or lies less than reach from it, is in
/// the range; y and reach must be finite.
std::pair<std::size_t, std::size_t> stackedSpansAround(const std::vector<StackedSpan>& spans, double y,
                                                       double reach);

/// Of spans stacked downwards (each span's bottom and top no higher than the one's before),
/// across the width from left to right and placed by `placement`: the range [first, end) of
/// those the view may show. Every span the view shows lies in it; found by halving, so that
/// a book of two thousand pages is searched about as fast as one of two.
std::pair<std::size_t, std::size_t> stackedSpansInView(const std::vector<StackedSpan>& spans, double left,
                                                       double right, const PWView_IF& view,
                                                       const PWLocation& placement);

/// The screen model of a document window: one spread canvas per spread of the page sequence
/// shown, stacked downwards from the first. Built whole in its constructor; a changed document
/// gets a new model.
class LEFullDoc : public LEHostImpl<LENullImpl, LE_IF, CompositeNodeImpl> {
public:
    /// pageManager: the document's body or master pages.
    LEFullDoc(Document& document, PageManager& pageManager);
    ~LEFullDoc() override;

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "LEFullDoc"; }
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    PWBounds getBounds() const override { return m_bounds; }
    PWBounds getStyledBounds() const override { return m_styledBounds; }
    PWBounds getRenderBounds(PWView_IF&) const override { return m_styledBounds; }
    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override;

    Document& getDocument() const { return *m_document; }
    PageManager& getPageManager() const { return *m_pageManager; }

private:
    PWBounds m_bounds;
    PWBounds m_styledBounds;
    Document* m_document;
    PageManager* m_pageManager;
    /// Where each canvas lies, by child, while they are stacked in order: a culling pass
    /// draws the few in view without testing every canvas of a long book.
    std::vector<StackedSpan> m_spans;
};

/// The pasteboard around one spread: filled with the canvas colour and clipped, holding the
/// spread's contents and its bleed outline.
class LESpreadCanvas : public LEHostImpl<LENullImpl, LE_IF, CompositeNodeImpl>, public LESpreadCanvas_IF {
public:
    /// Throws the page manager's Q7RangeError for an index that names no spread.
    LESpreadCanvas(Document& document, PageManager& pageManager, std::size_t spreadIndex);
    ~LESpreadCanvas() override;

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "LESpreadCanvas"; }
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    PWBounds getBounds() const override { return m_canvasBounds; }
    PWBounds getStyledBounds() const override { return m_styledBounds; }
    PWBounds getRenderBounds(PWView_IF&) const override { return m_styledBounds; }
    /// A point anywhere on the pasteboard hits the canvas, after whatever lies under it.
    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override;
    bool supports(int id) const override { return id == kLESpreadCanvasInterface; }
    const ObjectInterface_IF* getInterface(int id) const override;
    ObjectInterface_IF* getInterface(int id) override;

    std::string getName() const override { return "LESpreadCanvas"; }
    std::size_t getSpreadIndex() const override { return m_spreadIndex; }
    LESpreadContents* getSpreadContents() override { return m_contents; }
    void hook() override {}
    bool getFlag() const override { return m_flag; }

    Document& getDocument() const { return *m_document; }

private:
    Document* m_document;
    PageManager* m_pageManager;
    std::size_t m_spreadIndex;
    bool m_flag = false;
    PWBounds m_canvasBounds;
    PWBounds m_styledBounds;
    LESpreadContents* m_contents = nullptr;
};

/// One spread placed on its pasteboard: paper, page holders, the master spread beneath a body
/// spread, the spread's layers, the grid, the margins and the spine of a two-page spread, in
/// drawing order. Its frame is the spread's frame.
class LESpreadContents : public LEHostImpl<LENullImpl, LE_IF, CompositeNodeImpl> {
public:
    LESpreadContents(const PWBounds& canvasBounds, Document& document, PageManager& pageManager,
                     std::size_t spreadIndex);
    ~LESpreadContents() override;

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "LESpreadContents"; }
    /// Names the spread in the document's master-body cache first, so master text drawn
    /// beneath it shows its page numbers.
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    PWBounds getBounds() const override;
    PWBounds getStyledBounds() const override { return getBounds(); }
    PWBounds getRenderBounds(PWView_IF&) const override { return getBounds(); }
    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override;

private:
    PWBounds m_canvasBounds;
    Document* m_document;
    PageManager* m_pageManager;
    std::size_t m_spreadIndex;
};

/// One page of the screen model: a rectangle the page picker finds; draws nothing.
class LEPageHolder : public LEHostImpl<LENullImpl, LE_IF, CompositeLeafImpl>, public LEPage_IF {
public:
    LEPageHolder(Document& document, std::size_t spreadIndex, Page& page);

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "LEPageHolder"; }
    void portray(StyledView_IF&, const PWLocation&, const PortrayContext&, bool) override {}
    PWBounds getBounds() const override { return m_region.bounds(); }
    PWBounds getStyledBounds() const override { return getBounds(); }
    PWBounds getRenderBounds(PWView_IF&) const override { return getBounds(); }
    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override;
    bool supports(int id) const override { return id == kLEPageInterface; }
    const ObjectInterface_IF* getInterface(int id) const override;
    ObjectInterface_IF* getInterface(int id) override;

    std::string getName() const override { return "LEPageHolder"; }
    Page& getPage() override { return *m_page; }
    void hook() override {}
    int query() const override { return 0; }

    Document& getDocument() const { return *m_document; }
    std::size_t getSpreadIndex() const { return m_spreadIndex; }

private:
    Document* m_document;
    std::size_t m_spreadIndex;
    Page* m_page;
    PWSharedRegion m_region;
};

} // namespace Q7_NS
