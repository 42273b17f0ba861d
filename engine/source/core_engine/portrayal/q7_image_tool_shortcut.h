#pragma once

#include "core_engine/layout/q7_le_host.h"
#include "core_engine/layout/q7_object_id_if.h"

#include <memory>
#include <string>

namespace Q7_NS {

class DE_IF;
class RenderImage_IF;

/// A shortcut that a tool offers on a node (interface id 41), named by a code.
class LEToolShortcut_IF : public ObjectInterface_IF {
public:
    ~LEToolShortcut_IF() override = default;
    virtual int getShortcutCode() const = 0;
};

/// The image-tool icon in the top-right corner of a graphic that shows an image: drawn at 66 %
/// of its pixel size at every zoom under the node it holds, and hit on its own, so that a click
/// on it can switch to image editing. Icon, element and graphic are not owned.
class LEImageToolShortcut : public LEHostImpl<LENullImpl, LE_IF, CompositeNodeImpl>, public LEToolShortcut_IF {
public:
    /// The graphic element gives the corner and is handed on to whoever picks the shortcut.
    LEImageToolShortcut(const RenderImage_IF* icon, DE_IF* graphic);

    DE_IF* graphic() const { return m_graphic; }
    const PWBounds& iconBounds() const { return m_iconBounds; }
    int getShortcutCode() const override { return 1; }

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "LEImageToolShortcut"; }
    bool supports(int id) const override { return id == kLEToolShortcutInterface; }
    const ObjectInterface_IF* getInterface(int id) const override;
    ObjectInterface_IF* getInterface(int id) override;

    PWBounds getBounds() const override;
    PWBounds getStyledBounds() const override;
    PWBounds getRenderBounds(PWView_IF& view) const override;
    /// Recomputes the icon's place for the view's zoom, draws the icon, then the children.
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    /// A point on the icon reports the shortcut; the children are tested as well.
    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override;

private:
    struct Copy {};
    LEImageToolShortcut(Copy, const LEImageToolShortcut& other);
    void placeIcon(double deviceScale);

    const RenderImage_IF* m_icon;
    DE_IF* m_graphic;
    PWBounds m_iconBounds;
};

} // namespace Q7_NS
