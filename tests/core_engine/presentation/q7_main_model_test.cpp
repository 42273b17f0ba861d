// The screen model of a document window: its spreads and pages, found by index or under a
// position, rebuilt whole for the body or the master pages.

#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/portrayal/q7_full_doc.h"
#include "core_engine/presentation/q7_main_model.h"
#include "support/recording_context.h"
#include "support/recording_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

/// Three facing pages: spread 0 holds page 0, spread 1 pages 1 and 2.
class MainModelTest : public ::testing::Test {
protected:
    // The model is constructed with the context before these pointers are set, so it must read
    // them when it rebuilds and not when it is made. Later tests rely on this by changing the
    // context between two rebuilds.
    void SetUp() override
    {
        m_context.document = &m_document;
        m_context.pageManager = &m_document.getBodyPages();
    }

    /// The centre of a node's bounds in model coordinates.
    static PWPosition centreOf(const LE_IF& node)
    {
        // A node's bounds are in its own frame. The centre is put in as a local position and
        // leLocationToGlobal rewrites it in place; starting from a default location instead would
        // give where the node's origin lies.
        PWLocation location;
        location.position = node.getBounds().centre;
        leLocationToGlobal(node, location);
        return location.position;
    }
    static std::vector<int64_t> pageNumbers(const std::vector<LE_IF*>& holders)
    {
        std::vector<int64_t> numbers;
        for (LE_IF* holder : holders)
            numbers.push_back(interfaceCast<LEPage_IF>(*holder, kLEPageInterface)->getPage().pageNumber);
        return numbers;
    }

    // The order of these members matters: the model is initialised from the context, and
    // destruction runs in reverse, so the document outlives both.
    Document m_document{210.0, 297.0, 3, 1, true};
    pw_test::RecordingPresentationContext m_context;
    pw_test::RecordingView m_view;
    MainModel m_model{m_context};
};

TEST_F(MainModelTest, BeforeTheFirstRebuildNothingIsFound)
{
    EXPECT_EQ(m_model.getSpreadCanvas(0), nullptr);
    EXPECT_EQ(m_model.getSpreadNode(0), nullptr);
    EXPECT_EQ(m_model.getPageHolder(0), nullptr);
    EXPECT_EQ(m_model.pickSpreadIndex(m_view, PWPosition(10, 10)), -1);
    EXPECT_EQ(m_model.pickPageIndex(m_view, PWPosition(10, 10)), -1);
    EXPECT_FALSE(m_model.getRoot().hasChildren());
}

TEST_F(MainModelTest, ListsEverySpreadCanvasAndPageInTreeOrderAndFindsThemByIndex)
{
    m_model.rebuild();
    // Three facing pages make two spreads, because page 0 stands alone and pages 1 and 2 share the
    // second.
    ASSERT_EQ(m_model.getSpreadCanvases().size(), 2u);
    EXPECT_EQ(pageNumbers(m_model.getPageHolders()), (std::vector<int64_t>{0, 1, 2}));
    for (std::size_t i = 0; i < 2; ++i) {
        LE_IF* canvas = m_model.getSpreadCanvases()[i];
        const auto* spreadCanvas = interfaceCast<LESpreadCanvas_IF>(*canvas, kLESpreadCanvasInterface);
        EXPECT_EQ(spreadCanvas->getSpreadIndex(), i);
        EXPECT_EQ(m_model.getSpreadCanvas(static_cast<int64_t>(i)), canvas);
        // The spread node is the contents held inside the canvas, not the canvas itself. The cast
        // to LE_IF* makes both sides the same pointer type.
        EXPECT_EQ(m_model.getSpreadNode(static_cast<int64_t>(i)), static_cast<LE_IF*>(dynamic_cast<LESpreadCanvas*>(canvas)->getSpreadContents()));
    }
    EXPECT_EQ(m_model.getPageHolder(2), m_model.getPageHolders()[2]);
    // 2 is the first index past the two spreads, so this covers the edge as well as a negative and
    // a far index.
    for (int64_t missing : {-1L, 2L, 99L}) {
        EXPECT_EQ(m_model.getSpreadCanvas(missing), nullptr) << missing;
        EXPECT_EQ(m_model.getSpreadNode(missing), nullptr) << missing;
    }
    EXPECT_EQ(m_model.getPageHolder(-1), nullptr);
    EXPECT_EQ(m_model.getPageHolder(3), nullptr);

    MainModel_IF& seenByCommands = m_model;
    EXPECT_EQ(seenByCommands.getSpreadNode(1), m_model.getSpreadNode(1));

    // A default location carried through leLocationToGlobal gives the spread node's own origin,
    // which is what getSpreadLocation must return.
    PWLocation expected;
    leLocationToGlobal(*m_model.getSpreadNode(1), expected);
    const PWLocation location = m_model.getSpreadLocation(1);
    EXPECT_DOUBLE_EQ(location.position.x, expected.position.x);
    EXPECT_DOUBLE_EQ(location.position.y, expected.position.y);
    // Model y grows upwards, so a spread further down the document has the smaller y.
    EXPECT_LT(location.position.y, m_model.getSpreadLocation(0).position.y) << "spreads stack downwards";
    EXPECT_EQ(m_model.getSpreadLocation(5).position.x, 0.0);
}

TEST_F(MainModelTest, PicksTheSpreadAndThePageUnderAPosition)
{
    m_model.rebuild();
    for (int64_t page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        const PWPosition centre = centreOf(*m_model.getPageHolder(page));
        EXPECT_EQ(m_model.pickPageIndex(m_view, centre), page);
        EXPECT_EQ(m_model.pickSpreadIndex(m_view, centre), page == 0 ? 0 : 1);
    }
    // The pasteboard beside a page belongs to the spread but to no page.
    const LE_IF& first = *m_model.getPageHolder(0);
    PWPosition beside = centreOf(first);
    // Moving from the centre by a full page width lands half a page width outside the page's edge,
    // which is still on the pasteboard of spread 0.
    beside.x += first.getBounds().extents.width;
    EXPECT_EQ(m_model.pickSpreadIndex(m_view, beside), 0);
    EXPECT_EQ(m_model.pickPageIndex(m_view, beside), -1);
    EXPECT_EQ(m_model.pickSpreadIndex(m_view, PWPosition(-1e6, 1e6)), -1);
    EXPECT_EQ(m_model.pickPageIndex(m_view, PWPosition(-1e6, 1e6)), -1);
}

// The spread under a position in a long book is the last whose pasteboard holds it, as the
// canvases' own test says: before the first, on the edges, in the gaps and after the last.
TEST_F(MainModelTest, PicksTheLastSpreadWhosePasteboardHoldsThePosition)
{
    // With facing pages, 41 pages give page 0 alone and 20 pairs, hence the 21 canvases expected
    // below.
    Document book(210.0, 297.0, 41, 1, true);
    pw_test::RecordingPresentationContext context;
    context.document = &book;
    context.pageManager = &book.getBodyPages();
    MainModel model(context);
    model.rebuild();
    const std::vector<LE_IF*>& canvases = model.getSpreadCanvases();
    ASSERT_EQ(canvases.size(), 21u);
    // A plain walk over all canvases gives the reference answer. It does not stop at the first
    // hit, so where two pasteboards hold the same position the later index wins, and
    // pickSpreadIndex must agree.
    const auto expected = [&](const PWPosition& point) {
        int64_t picked = -1;
        for (std::size_t i = 0; i < canvases.size(); ++i) {
            PWLocation at;
            leLocationToGlobal(*canvases[i], at);
            // The point is moved into the canvas's frame first, because the styled bounds are
            // relative to the canvas.
            if (isPositionInBounds(canvases[i]->getStyledBounds(), mapIntoFrame(point, at)))
                picked = static_cast<int64_t>(i);
        }
        return picked;
    };
    const double width = canvases[0]->getStyledBounds().extents.width;
    // These four lie above the book, far below it, just left of the pasteboard at the height of
    // spread 3, and at a y that is not a number. NaN compares false with every number, so a search
    // that narrows by comparing y has to cope with it.
    std::vector<PWPosition> points{PWPosition(width / 2.0, 1e4), PWPosition(width / 2.0, -1e6),
                                   PWPosition(-0.5, centreOf(*canvases[3]).y), PWPosition(width / 2.0, std::nan(""))};
    // The first, a middle and the last of the 21 spreads, so that both ends of the list are
    // covered.
    for (const std::size_t index : {0u, 7u, 20u}) {
        PWLocation at;
        leLocationToGlobal(*canvases[index], at);
        const PWBounds bounds = canvases[index]->getStyledBounds();
        // The bounds' origin is the lower corner, so the top edge is the origin plus the height.
        const double top = at.position.y + bounds.origin.y + bounds.extents.height;
        const double bottom = at.position.y + bounds.origin.y;
        // std::nextafter gives the neighbouring double, so the edges are tried exactly on, one
        // step outside and one step inside. Six heights by four x values make 24 points for a
        // spread, 72 for three, and 76 with the four above.
        for (const double y : {top, std::nextafter(top, 1e300), std::nextafter(top, -1e300), bottom,
                               std::nextafter(bottom, -1e300), bottom - 1.0})
            for (const double x : {0.0, width / 2.0, width, std::nextafter(width, 1e300)})
                points.emplace_back(x, y);
    }
    int spreads = 0;
    for (const PWPosition& point : points) {
        SCOPED_TRACE(std::to_string(point.x) + ", " + std::to_string(point.y));
        const int64_t spread = model.pickSpreadIndex(m_view, point);
        EXPECT_EQ(spread, expected(point));
        spreads += spread >= 0 ? 1 : 0;
        const int64_t page = model.pickPageIndex(m_view, point);
        if (page >= 0) {
            // A page may only be found on the spread that was picked. The reverse is not required,
            // as a position on the bare pasteboard has a spread but no page.
            EXPECT_EQ(book.getBodyPages().getSpreadIdxForPageIdx(page), spread);
        }
    }
    // Comparing with the reference would prove little if nearly all points hit or nearly all
    // missed. With 76 points, the hits must number from 11 to 65.
    EXPECT_GT(spreads, 10);
    EXPECT_LT(spreads, static_cast<int>(points.size()) - 10);
}

TEST_F(MainModelTest, ARebuildForTheMasterPagesReplacesEveryNode)
{
    m_model.rebuild();
    m_context.pageManager = &m_document.getMasterPages();
    m_model.rebuild();
    ASSERT_EQ(m_model.getSpreadCanvases().size(), m_document.getMasterPages().getSpreadCount());
    // A single child after the second rebuild shows that the body tree was replaced and not kept
    // beside the new one.
    ASSERT_EQ(m_model.getRoot().getChildCount(), 1u);
    const auto* fullDoc = dynamic_cast<const LEFullDoc*>(m_model.getRoot().getFirstChild());
    ASSERT_NE(fullDoc, nullptr);
    // The addresses are compared, so the tree must use this document's own master page manager and
    // not an equal one.
    EXPECT_EQ(&fullDoc->getPageManager(), &m_document.getMasterPages());
    EXPECT_EQ(m_model.getPageHolders().size(), m_document.getMasterPages().getPageCount());

    // Only the document is cleared; the page manager still points at the master pages. A null
    // document alone must therefore be enough to empty the model, including the nodes of the
    // previous rebuild.
    m_context.document = nullptr;
    m_model.rebuild();
    EXPECT_TRUE(m_model.getSpreadCanvases().empty()) << "without a document the model stays empty";
    EXPECT_FALSE(m_model.getRoot().hasChildren());
}

} // namespace
} // namespace Q7_NS::test
