/*
 * Checks the nodes that the controller builders put over a graphic for scaling, rotating, image
 * editing and node control. Each test makes a document element, turns it into a layout node with
 * createLE() and hands that node to a builder; what comes back is judged by the wrappers around
 * the controller and by the controller's own answers. The helpers chain() and innermost() walk
 * from the returned node inwards, through port markers and tool shortcuts. Icons, the application
 * manager and the controller factory can be swapped between builds, since the result depends on
 * them as well as on the graphic. The last test feeds the built nodes to the pickers and clicks on
 * a shortcut icon.
 */
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_de_grouper.h"
#include "core_engine/document/q7_element_layout_factory.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/layout/q7_le_wrapper.h"
#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/portrayal/q7_element_layout_factory_impl.h"
#include "core_engine/portrayal/q7_image_tool_shortcut.h"
#include "core_engine/portrayal/q7_overlay_builders.h"
#include "core_engine/portrayal/q7_pickers.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/tools/q7_graphic_controllers.h"
#include "core_engine/portrayal/portrayal_fixture.h"
#include "support/fake_application_manager.h"
#include "support/fake_render_image.h"
#include "support/flow_container_text_layout.h"
#include "support/geometry.h"
#include "support/layout_fakes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Q7_NS::test {
namespace {

// Locked and Fixed reach the shape by different ways, a later lockAspect() call and a constructor
// argument, but the tests expect the same from both: no edge handles and a rotate controller with
// code 0.
enum class Aspect { Free, Locked, Fixed };

// Makes a shape element whose outline is a 40 by 30 box with its left edge at x. The caller owns
// the element and has to keep it alive while it compares a controller's element with it.
std::unique_ptr<DEGraphic> frameElement(Aspect aspect, double x = 0.0)
{
    // Only Fixed passes true here; a Locked shape is built like a Free one and constrained
    // afterwards.
    auto shape = std::make_unique<GenericShape>(PWPathDef(box(x, 0, 40, 30)), aspect == Aspect::Fixed);
    if (aspect == Aspect::Locked)
        shape->lockAspect();
    return makeDefaultShapeDE(std::move(shape));
}

/// The debug names from the outermost node inwards, through decorators and shortcuts, down
/// to the first node that is neither.
std::string chain(LE_IF& outer)
{
    // The walk follows a wrapper to the node it wraps and a shortcut to its child, adding " > "
    // and a name at each step. A shortcut is followed only with exactly one child. A scale
    // controller in a framed flow with an image reads "LEImageToolShortcut > LEBoundedFlowIOMarker
    // > LEGraphicScaleController".
    std::string names = outer.getDebugName();
    LE_IF* node = &outer;
    for (;;) {
        if (auto* wrapper = dynamic_cast<LE_IFWrapper*>(node))
            node = LEWrapperPriv::wrappedOf(*wrapper);
        else if (dynamic_cast<LEImageToolShortcut*>(node) && node->getChildCount() == 1)
            node = node->getFirstChild();
        else
            return names;
        // A wrapper around nothing adds "null" and ends the walk, so a failed comparison shows
        // where the chain broke off.
        names += " > " + (node ? node->getDebugName() : std::string("null"));
        if (!node)
            return names;
    }
}

// Finds the first node of the wanted type on the way inwards. Unlike chain(), it passes through
// any node with a single child, and it gives null when the path forks or ends before a match.
template <class Controller>
Controller* innermost(LE_IF& outer)
{
    LE_IF* node = &outer;
    while (node) {
        // The type is tested before the child count, because a controller has handles as children
        // and would otherwise look like a fork.
        if (auto* controller = dynamic_cast<Controller*>(node))
            return controller;
        if (auto* wrapper = dynamic_cast<LE_IFWrapper*>(node))
            node = LEWrapperPriv::wrappedOf(*wrapper);
        else if (node->getChildCount() == 1)
            node = node->getFirstChild();
        else
            return nullptr;
    }
    return nullptr;
}

// Gives each test a fake application manager with two icons to register or leave out, and a flow
// manager for elements that are to sit in a flow.
class GraphicControllersTest : public pw_test::ElementNodesTest {
protected:
    void registerIcons(bool imageTool, bool pointer)
    {
        // Clearing first makes each call state the whole set of icons, so nothing registered for
        // an earlier table row carries over to the next.
        m_manager.images.clear();
        if (imageTool)
            m_manager.images[kImageToolIconImage] = &m_imageToolIcon;
        if (pointer)
            m_manager.images[kPointerIconImage] = &m_pointerIcon;
    }

    pw_test::FakeApplicationManager m_manager;
    // The manager's image map holds plain pointers to these two icons, so they are members and
    // last for the whole test.
    pw_test::FakeRenderImage m_imageToolIcon{30, 20};
    pw_test::FakeRenderImage m_pointerIcon{24, 24};
    pw_test::FlowContainerTextLayout m_layout;
    FlowManager m_flows;
};

// Runs the scale, rotate and holder builders over one table of graphics. The table varies aspect,
// flows, image and icon, so each wrapper is seen both present and absent.
TEST_F(GraphicControllersTest, BuildersWrapTheControllersAsTheGraphicAsks)
{
    const char* scale = "LEGraphicScaleController";
    const char* rotate = "LEGraphicRotateController";
    const char* holder = "LEGraphicNodeControllerHolder";
    // One graphic and what its controllers should be wrapped in. The shortcut flag concerns the
    // scale controller alone; the markers are shared by the scale, rotate and pointer-tool nodes.
    struct Case {
        const char* what;
        Aspect aspect;
        bool frameInFlow;
        bool pathInFlow;
        bool image;
        bool icon;
        const char* markers; // the port markers each marked controller sits in, outermost first
        bool shortcut;       // the scale controller under the image-tool shortcut
    };
    // The shortcut needs both an image and the icon: the second row has both and gets it, the
    // third has the image without the icon and does not. With both flows the path marker lies
    // outside the bounded one.
    const Case cases[] = {
        {"free outline", Aspect::Free, false, false, false, true, "", false},
        {"locked with an image", Aspect::Locked, false, false, true, true, "", true},
        {"fixed with an image, no icon", Aspect::Fixed, false, false, true, false, "", false},
        {"frame in a flow with an image", Aspect::Free, true, false, true, true, "LEBoundedFlowIOMarker > ", true},
        {"path in a flow", Aspect::Locked, false, true, false, true, "LEPathFlowIOMarker > ", false},
        {"both in flows", Aspect::Fixed, true, true, false, true, "LEPathFlowIOMarker > LEBoundedFlowIOMarker > ",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The pointer icon is registered in every row, which shows that it alone brings no
        // shortcut to a scale controller.
        registerIcons(c.icon, true);
        auto element = frameElement(c.aspect);
        if (c.image)
            element->setImage(std::make_unique<pw_test::FakeRenderImage>(10, 10));
        // Flows and image are set before createLE(), so the node is made from an element that is
        // already complete.
        if (c.frameInFlow)
            element->getBoundedLayoutContainer()->startNewFlow(m_flows);
        if (c.pathInFlow)
            element->getPathLayoutContainer()->startNewFlow(m_flows);
        const std::unique_ptr<LE_IF> graphic = element->createLE();
        const bool free = c.aspect == Aspect::Free;
        // A std::string is needed here: in the expected chain below, a literal is joined to it
        // with +, which two character pointers would not allow.
        const std::string markers = c.markers;

        const auto scaleNode = makeScaleControllerNode(*graphic);
        // The shortcut is expected outside the port markers, so the markers follow it in the text.
        EXPECT_EQ(chain(*scaleNode), (c.shortcut ? "LEImageToolShortcut > " : "") + markers + scale);
        auto* scaleController = innermost<LEGraphicScaleController>(*scaleNode);
        ASSERT_NE(scaleController, nullptr);
        // Edge handles change width or height alone, so they are expected only where the aspect is
        // free.
        EXPECT_EQ(scaleController->edgeHandles(), free);
        EXPECT_EQ(scaleController->handleCode(), 1);
        EXPECT_EQ(scaleController->controlledGraphic(), graphic.get());
        if (c.shortcut) {
            const auto* shortcut = dynamic_cast<const LEImageToolShortcut*>(scaleNode.get());
            EXPECT_EQ(shortcut->graphic(), element.get());
        }

        const auto rotateNode = makeRotateControllerNode(*graphic);
        // No shortcut is expected here, even in the rows where the scale controller has one.
        EXPECT_EQ(chain(*rotateNode), markers + rotate);
        auto* rotateController = innermost<LEGraphicRotateController>(*rotateNode);
        ASSERT_NE(rotateController, nullptr);
        // The code depends on the aspect: 1 for a free graphic, 0 for a locked or fixed one. The
        // picker test below builds on this difference.
        EXPECT_EQ(rotateController->handleCode(), free ? 1 : 0);
        EXPECT_FALSE(rotateController->lineMode());

        // The flag selects the tool: true gives control mode 0 with port markers, false gives mode
        // 1 without them.
        const auto pointerHolder = makeControllerHolder(*graphic, true);
        EXPECT_EQ(chain(*pointerHolder), markers + holder);
        EXPECT_EQ(innermost<LEGraphicNodeControllerHolder>(*pointerHolder)->controlMode(), 0);
        const auto reshapeHolder = makeControllerHolder(*graphic, false);
        EXPECT_EQ(chain(*reshapeHolder), holder) << "the reshape tool shows no port markers";
        EXPECT_EQ(innermost<LEGraphicNodeControllerHolder>(*reshapeHolder)->controlMode(), 1);

        // Every controller is a body at index 0, and its kind shows through the port markers.
        for (const LE_IF* outer : {rotateNode.get(), pointerHolder.get()}) {
            // The interface is asked of the outermost node, so in the flow rows the request has to
            // pass through one or two markers to reach the controller.
            const auto* control = interfaceCast<LEGraphicControl_IF>(*outer, kLEGraphicControlInterface);
            ASSERT_NE(control, nullptr) << outer->getDebugName();
            // The condition groups as (rotate node and not free) ? 0 : 1, so the holder is
            // expected to give 1 in every row.
            EXPECT_EQ(control->handleCode(), outer == rotateNode.get() && !free ? 0 : 1);
        }
        // The list type is spelled out because the two pointers have different types, from which a
        // plain braced list could not deduce one.
        for (const LEGraphicControl_IF* controller :
             std::initializer_list<const LEGraphicControl_IF*>{scaleController, rotateController}) {
            EXPECT_EQ(controller->handleIndex(), 0u);
            EXPECT_EQ(controller->ownerController(), nullptr);
        }
    }
}

// Varies the mode and the pointer icon over a single graphic. The handles depend on the mode, the
// shortcut on the icon.
TEST_F(GraphicControllersTest, ImageControllerTakesItsModeAndThePointerShortcut)
{
    struct Case {
        unsigned mode;
        bool pointerIcon;
        const char* chain;
        bool hasHandles;
    };
    // Mode 0 comes without handles, modes 1 and 5 with them. The last row leaves out the pointer
    // icon and so loses the shortcut, although the image-tool icon is still registered.
    const Case cases[] = {
        {0, true, "LEImageToolShortcut > LEImageController", false},
        {5, true, "LEImageToolShortcut > LEImageController", true},
        {1, false, "LEImageController", true},
    };
    auto element = frameElement(Aspect::Locked);
    element->setImage(std::make_unique<pw_test::FakeRenderImage>(10, 10));
    // The frame is put in a flow on purpose: the scale controller of such a graphic gets a port
    // marker, so its absence from the chains below means something.
    element->getBoundedLayoutContainer()->startNewFlow(m_flows);
    const std::unique_ptr<LE_IF> graphic = element->createLE();
    for (const Case& c : cases) {
        registerIcons(true, c.pointerIcon);
        const auto node = makeImageControllerNode(*graphic, c.mode);
        EXPECT_EQ(chain(*node), c.chain) << "mode " << c.mode << ": the image tool shows no port markers";
        auto* controller = innermost<LEImageController>(*node);
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->hasHandles(), c.hasHandles);
        // The lock is read from the element instead of being written into the table. In mode 0 the
        // result is false whatever the lock says, as there are no handles at all.
        EXPECT_EQ(controller->edgeHandles(), c.hasHandles && !element->getImageScaleAspectLocked());
        EXPECT_EQ(controller->handleCode(), 1);
        EXPECT_EQ(controller->controlledGraphic(), graphic.get());
        if (c.pointerIcon) {
            EXPECT_EQ(dynamic_cast<LEImageToolShortcut&>(*node).graphic(), element.get());
        }
    }
}

TEST_F(GraphicControllersTest, NoManagerMeansNoShortcutsAndAGroupNeverGetsTheImageToolOne)
{
    auto withImage = frameElement(Aspect::Free);
    withImage->setImage(std::make_unique<pw_test::FakeRenderImage>(10, 10));
    {
        // The manager is taken away only within this block; the shortcut expected further down
        // needs it back.
        const ApplicationManagerSeam::Scoped none(nullptr);
        const std::unique_ptr<LE_IF> graphic = withImage->createLE();
        EXPECT_EQ(chain(*makeScaleControllerNode(*graphic)), "LEGraphicScaleController");
        EXPECT_EQ(chain(*makeImageControllerNode(*graphic, 1)), "LEImageController");
    }

    // A group answers for its first member's image; the image tool cannot edit it through the
    // group, while the member's own controller offers the way there.
    registerIcons(true, true);
    DEGrouper group;
    // The group takes over the element, so withImage is empty from here on. It is added first
    // because the group reports its first member's image and getFirstChild() below must reach this
    // member.
    group.addMember(std::move(withImage));
    group.addMember(frameElement(Aspect::Free, 50));
    // The group is updated after its last member is added and before it is asked for its image or
    // its node.
    group.updateGroup();
    ASSERT_TRUE(group.hasImage());
    const std::unique_ptr<LE_IF> groupNode = group.createLE();
    ASSERT_TRUE(groupNode->isGroup());
    EXPECT_EQ(chain(*makeScaleControllerNode(*groupNode)), "LEGraphicScaleController");
    EXPECT_EQ(chain(*makeScaleControllerNode(*groupNode->getFirstChild())),
              "LEImageToolShortcut > LEGraphicScaleController");
    EXPECT_TRUE(innermost<LEGraphicScaleController>(*makeScaleControllerNode(*groupNode))->edgeHandles());
}

/// A parent that counts the changes reported to it.
class ChangeCounter : public LEGroupHost {
public:
    // Counts each report whatever its arguments, so even a change without bounds would show.
    void recordChange(const LE_IF*, const PWBounds*) override { ++changes; }
    int changes = 0;
};

// Builds the three controllers directly, without the builders, so no marker or shortcut stands
// between the test and the controller.
TEST_F(GraphicControllersTest, TopLevelControllersStandForTheirGraphicAndKeepChangesToThemselves)
{
    auto element = frameElement(Aspect::Free);
    const std::unique_ptr<LE_IF> graphic = element->createLE();
    LEGraphicNodeControllerHolder holder(*graphic, 1, 1, 0);
    LEGraphicRotateController rotate(*graphic, 0, 0);
    LEGraphicScaleController scale(*graphic, true, 1, 0);
    ChangeCounter feedback;
    for (LE_IF* controller : std::initializer_list<LE_IF*>{&holder, &rotate, &scale}) {
        SCOPED_TRACE(controller->getDebugName());
        // A controller answers with the element and outline of its graphic, and names the
        // graphic's node as the owner of that element. It still declines the graphic interface, so
        // code looking for graphics does not take it for one.
        EXPECT_TRUE(controller->hasDE());
        EXPECT_EQ(controller->getDE(), element.get());
        EXPECT_EQ(controller->getDEOwner(), graphic.get());
        EXPECT_EQ(controller->getOutline().bounds().extents.width, 40.0);
        EXPECT_TRUE(controller->supports(kLEGraphicControlInterface));
        EXPECT_FALSE(controller->supports(kLEGraphicInterface));
        EXPECT_EQ(controller->getInterface(kLEGraphicInterface), nullptr);
        // The controller is made a child of the counter, reports a change and is taken out again.
        // Detaching matters because the controllers live on the stack and the counter, declared
        // last, is destroyed before them.
        pw_test::listAtEnd(feedback, controller);
        controller->recordChange(controller, nullptr);
        feedback.detachChild(controller);
        // The handles stand for nothing: a picker asking a handle for its element finds none.
        LE_IF* handle = controller->getFirstChild();
        ASSERT_NE(handle, nullptr);
        // A first child that has children of its own is taken as a level above the handles, so the
        // test goes one step deeper.
        if (handle->getChildCount() > 0)
            handle = handle->getFirstChild();
        EXPECT_FALSE(handle->hasDE());
        EXPECT_EQ(handle->getDE(), nullptr);
    }
    // Checked once after the loop: a report let through by any of the three controllers would have
    // raised the count.
    EXPECT_EQ(feedback.changes, 0);
    EXPECT_DOUBLE_EQ(holder.pickTolerance(), 5.0);

    // A clone keeps the graphic, mode, code, index and location, with copies of the children.
    holder.setLocation(PWLocation(PWPosition(3, 4), PWOrientation(0.5)));
    // The constructor arguments were only 0 and 1, so a 7 in the copy can have come only from this
    // setter.
    holder.setHandleIndex(7);
    const std::unique_ptr<LE_IF> copy = holder.clone();
    const auto& copied = dynamic_cast<const LEGraphicNodeControllerHolder&>(*copy);
    EXPECT_EQ(copied.controlledGraphic(), graphic.get());
    EXPECT_EQ(copied.controlMode(), 1);
    EXPECT_EQ(copied.handleCode(), 1);
    EXPECT_EQ(copied.handleIndex(), 7u);
    EXPECT_EQ(copied.getLocation().position.x, 3.0);
    EXPECT_EQ(copied.getLocation().orientation.angle, 0.5);
    ASSERT_EQ(copied.getChildCount(), holder.getChildCount());
    // The children have to be copies with the clone as parent. A shared child would keep pointing
    // to the first holder.
    EXPECT_NE(copied.getFirstChild(), holder.getFirstChild());
    EXPECT_EQ(copied.getFirstChild()->getParent(), copy.get());
    EXPECT_EQ(copied.getParent(), nullptr);
}

// The graphic is made first, so the missing factory is the only thing the builders lack. Each of
// them reports it by an exception and not by a null node.
TEST_F(GraphicControllersTest, BuildersRefuseToWorkWithoutAControllerFactory)
{
    auto element = frameElement(Aspect::Free);
    const std::unique_ptr<LE_IF> graphic = element->createLE();
    const GraphicControllerFactorySeam::Scoped none(nullptr);
    EXPECT_THROW(makeScaleControllerNode(*graphic), Q7ProgramError);
    EXPECT_THROW(makeRotateControllerNode(*graphic), Q7ProgramError);
    EXPECT_THROW(makeImageControllerNode(*graphic, 1), Q7ProgramError);
    EXPECT_THROW(makeControllerHolder(*graphic, true), Q7ProgramError);
}

// Two pickers are tried on nodes from the builders: one prefers a handle to a body, the other
// ignores bodies altogether.
TEST_F(GraphicControllersTest, PickersPreferAHandleToAControllerBody)
{
    registerIcons(true, true);
    auto free = frameElement(Aspect::Free);
    free->setImage(std::make_unique<pw_test::FakeRenderImage>(10, 10));
    auto locked = frameElement(Aspect::Locked);
    // The flow puts the rotate controller inside a port marker, so the pickers must find its code
    // through the marker.
    locked->getBoundedLayoutContainer()->startNewFlow(m_flows);
    const std::unique_ptr<LE_IF> freeNode = free->createLE();
    const std::unique_ptr<LE_IF> lockedNode = locked->createLE();

    // The rotate controller of a constrained graphic has code 0, not a body: it wins over the
    // bodies in either order, also from inside its port marker.
    const auto notBody = makeRotateControllerNode(*lockedNode);
    ASSERT_EQ(chain(*notBody), "LEBoundedFlowIOMarker > LEGraphicRotateController");
    const auto body = makeControllerHolder(*freeNode, true);
    // Both visiting orders are tried, since a picker that simply kept the first or the last node
    // would pass one of them.
    for (const bool bodyFirst : {true, false}) {
        LEControllerPicker picker;
        picker.visit(bodyFirst ? *body : *notBody);
        picker.visit(bodyFirst ? *notBody : *body);
        // The picked node is the one that was visited, here the port marker, and not the rotate
        // controller inside it.
        EXPECT_EQ(picker.getPicked(), notBody.get()) << bodyFirst;
    }
    LEToolShortcutAndControllerHandlePicker handles;
    handles.visit(*body);
    // A body alone leaves this picker empty, while LEControllerPicker would settle for it if no
    // handle came.
    EXPECT_EQ(handles.getPicked(), nullptr);
    handles.visit(*notBody);
    EXPECT_EQ(handles.getPicked(), notBody.get());

    // A click on the image-tool icon over the scale controller gives the shortcut's code.
    const auto scaleNode = makeScaleControllerNode(*freeNode);
    auto& shortcut = dynamic_cast<LEImageToolShortcut&>(*scaleNode);
    // The icon's bounds are read only after portraying, and the click below is aimed at their
    // centre.
    scaleNode->portray(view, PWLocation(), PortrayContext(), false);
    ASSERT_TRUE(shortcut.iconBounds().valid);
    LEToolShortcutAndControllerHandlePicker picker;
    double tolerance = 0.5;
    EXPECT_TRUE(scaleNode->hit(view, shortcut.iconBounds().centre, tolerance, &picker, false));
    EXPECT_EQ(picker.getShortcutCode(), 1);
    // The scale controller under the icon is a body with code 1, so it is not picked along with
    // the shortcut.
    EXPECT_EQ(picker.getPicked(), nullptr);
}

} // namespace
} // namespace Q7_NS::test
