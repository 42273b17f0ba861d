/*
 * Checks the visitors that choose a node from those met in a hit walk. A picker is shown nodes
 * through visit(), remembers one that suits it and returns it from getPicked(). Most tests call
 * visit() directly with KindNode objects or guides, and the last one lets a real document model
 * feed the pickers through hit(). A picker keeps its state between visits, so the order of the
 * calls is part of what is tested.
 */
#include "core_engine/document/q7_document.h"
#include "core_engine/portrayal/q7_full_doc.h"
#include "core_engine/portrayal/q7_guide.h"
#include "core_engine/portrayal/q7_image_tool_shortcut.h"
#include "core_engine/portrayal/q7_pickers.h"
#include "portrayal_fixture.h"

#include <gtest/gtest.h>

#include <set>

using namespace Q7_NS;

namespace {

/// A node offering the given interface ids, as a control of some kind and a shortcut with
/// some code.
class KindNode : public LEHostImpl<LENullImpl, LEGraphicControl_IF, CompositeLeafImpl>, public LEToolShortcut_IF {
public:
    KindNode(std::set<int> ids, int value = 0) : m_ids(std::move(ids)), m_value(value) {}
    void moveBy(const PWPosition&) override {}
    void moveTo(const PWPosition&) override {}
    void placeHandles() override {}
    void beginDrag() override {}
    const LE_IF* controlledGraphic() const override { return nullptr; }
    LE_IF* controlledGraphic() override { return nullptr; }
    const LEGraphicControl_IF* ownerController() const override { return nullptr; }
    LEGraphicControl_IF* ownerController() override { return nullptr; }
    // Stores the new code and returns it in a single step, so the control's handle code and the
    // shortcut code below always read the same field.
    std::uint16_t setHandleCode(const std::uint16_t& code) override { return static_cast<std::uint16_t>(m_value = code); }
    std::uint16_t handleCode() const override { return static_cast<std::uint16_t>(m_value); }
    void setHandleIndex(const std::uint64_t&) override {}
    std::uint64_t handleIndex() const override { return 0; }
    void notify(const PWPosition&, std::int32_t, const std::uint16_t&, const std::uint64_t&) override {}
    std::unique_ptr<LE_IF> clone() const override { return nullptr; }
    bool supports(int id) const override { return m_ids.count(id) != 0; }
    const ObjectInterface_IF* getInterface(int id) const override
    {
        if (!supports(id))
            return nullptr;
        // The class derives from both interfaces, so the base handed out has to match the id: a
        // caller goes on from there to the interface it asked for. Ids that were not given to the
        // constructor yield null.
        if (id == kLEToolShortcutInterface)
            return static_cast<const LEToolShortcut_IF*>(this);
        return static_cast<const LEGraphicControl_IF*>(this);
    }
    ObjectInterface_IF* getInterface(int id) override
    {
        // The cast to const selects the other overload. Without it this function would call itself
        // without end.
        return const_cast<ObjectInterface_IF*>(static_cast<const KindNode*>(this)->getInterface(id));
    }
    int getShortcutCode() const override { return m_value; }

private:
    std::set<int> m_ids;
    // Serves as handle code and as shortcut code; the ids decide which of the two a picker gets to
    // ask for.
    int m_value;
};

TEST(PickersTest, KindOneControlsGiveWayWhateverTheOrder)
{
    KindNode kind3({kLEGraphicControlInterface}, 3);
    KindNode kind1({kLEGraphicControlInterface}, 1);
    // With 3 first, the later 1 must not replace it; with 1 first, the later 3 must. A rule of
    // simply keeping the first or the last control would fail one half.
    LEControllerPicker first;
    first.visit(kind3);
    first.visit(kind1);
    EXPECT_EQ(first.getPicked(), &kind3);
    LEControllerPicker second;
    second.visit(kind1);
    second.visit(kind3);
    EXPECT_EQ(second.getPicked(), &kind3);
    second.reset();
    EXPECT_EQ(second.getPicked(), nullptr);
}

TEST(PickersTest, ShortcutClearsThePickAndGivesItsCode)
{
    KindNode control({kLEGraphicControlInterface}, 2);
    KindNode yielding({kLEGraphicControlInterface}, 1);
    KindNode shortcut({kLEToolShortcutInterface}, 7);
    LEToolShortcutAndControllerHandlePicker picker;
    picker.visit(control);
    EXPECT_EQ(picker.getPicked(), &control);
    picker.visit(shortcut);
    EXPECT_EQ(picker.getPicked(), nullptr);
    EXPECT_EQ(picker.getShortcutCode(), 7);
    // A control with code 1 does not fill the place that the shortcut emptied. The control with
    // code 2 does, and picking it sets the shortcut code back to 0.
    picker.visit(yielding);
    EXPECT_EQ(picker.getPicked(), nullptr);
    picker.visit(control);
    EXPECT_EQ(picker.getShortcutCode(), 0);
}

TEST(PickersTest, EachPickerKeepsTheLastNodeOfItsKind)
{
    KindNode frame({kLEBoundedLayoutContainerInterface});
    KindNode path({kLEPathLayoutContainerInterface});
    KindNode selection({kLETextSelectionInterface});
    KindNode page({kLEPageInterface});
    KindNode canvas({kLESpreadCanvasInterface});
    // Frames and paths outside any element belong to no flow.
    LELayoutContainerPicker any;
    LELCWithFlowPicker withFlow;
    LETextToolLCPicker textTool;
    LETextToolPathLCPicker pathTool;
    LETextSelectionPicker selections;
    LEPagePicker pages;
    LESpreadCanvasPicker canvases;
    // Every picker sees every node, so each result also shows that the other four kinds were
    // ignored. The picker for any container accepts both frame and path and ends with the path,
    // which comes later.
    for (LE_IF* node : std::initializer_list<LE_IF*>{&frame, &path, &selection, &page, &canvas}) {
        for (LEPickerBase* picker : std::initializer_list<LEPickerBase*>{&any, &withFlow, &textTool, &pathTool,
                                                                         &selections, &pages, &canvases})
            picker->visit(*node);
    }
    EXPECT_EQ(any.getPicked(), &path);
    EXPECT_EQ(withFlow.getPicked(), nullptr);
    EXPECT_EQ(textTool.getPicked(), &frame);
    EXPECT_EQ(pathTool.getPicked(), &path);
    EXPECT_EQ(selections.getPicked(), &selection);
    EXPECT_EQ(pages.getPicked(), &page);
    EXPECT_EQ(canvases.getPicked(), &canvas);
}

using GuidePickerTest = pw_test::PortrayalTest;

TEST_F(GuidePickerTest, GuidePickerIgnoresOtherKinds)
{
    LEGuide horizontal(PWLineSegDef(PWPosition(0, 0), PWPosition(10, 0)), LEGuide::kHorizontal, stroke(1.0), 0.0);
    LEGuide vertical(PWLineSegDef(PWPosition(0, 0), PWPosition(0, 10)), LEGuide::kVertical, stroke(1.0), 0.0);
    LEGuidePicker picker(1);
    picker.visit(vertical);
    // Visited last on purpose: a picker that took any guide would end up with this one instead of
    // the vertical guide.
    picker.visit(horizontal);
    EXPECT_EQ(picker.getPicked(), &vertical);
}

TEST_F(GuidePickerTest, SpreadAndPagePickersOverTheScreenModel)
{
    Document document(210.0, 297.0, 1, 1, false);
    LEFullDoc model(document, document.getBodyPages());
    auto& canvas = dynamic_cast<LESpreadCanvas&>(*model.getFirstChild());
    // Hits are given in the model's coordinates, so points on the page are offset by where the
    // spread's contents lie on the canvas.
    const PWPosition contents = canvas.getSpreadContents()->getLocation().position;
    double tolerance = 0.5;

    LESpreadCanvasPicker spreads;
    LEPagePicker pages;
    // The point is 100 by 100 into a page of 210 x 297. Each picker gets a walk of its own over
    // the same point, and one finds the canvas, the other the page.
    model.hit(view, PWPosition(contents.x + 100.0, contents.y + 100.0), tolerance, &spreads, false);
    model.hit(view, PWPosition(contents.x + 100.0, contents.y + 100.0), tolerance, &pages, false);
    EXPECT_EQ(spreads.getPicked(), &canvas);
    ASSERT_NE(pages.getPicked(), nullptr);
    EXPECT_EQ(&interfaceCast<LEPage_IF>(*pages.getPicked(), kLEPageInterface)->getPage(),
              &document.getBodyPages().getSpread(0).pageAt(0));

    LEPagePicker none;
    // 40 to the left of the spread's contents there is no page, so the picker stays empty.
    model.hit(view, PWPosition(contents.x - 40.0, contents.y + 100.0), tolerance, &none, false);
    EXPECT_EQ(none.getPicked(), nullptr);
}

} // namespace
