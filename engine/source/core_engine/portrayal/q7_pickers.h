#pragma once

#include "core_engine/layout/q7_le_if.h"
#include "core_engine/layout/q7_object_id_if.h"
#include "core_engine/portrayal/q7_graphic_control_if.h"

namespace Q7_NS {

class Flow;

/// The visitor handed to a hit test that keeps the last node of the kind it looks for: nodes
/// report front-most last, so it ends with the front-most match.
class LEPickerBase : public LEVisitor_IF {
public:
    ~LEPickerBase() override = default;
    virtual void reset() { m_picked = nullptr; }
    LE_IF* getPicked() const { return m_picked; }

protected:
    LE_IF* m_picked = nullptr;
};

/// Graphics, framed text in a flow and text on a path in a flow; picks the outermost group.
class LEGraphicPickerForGraphicTools : public LEPickerBase {
public:
    void visit(LE_IF& node) override;
};

/// Any graphic node; picks the graphic itself, even inside groups.
class LEDragGraphicPicker : public LEPickerBase {
public:
    void visit(LE_IF& node) override;
};

/// Image nodes; picks the outermost group.
class LEImagePicker : public LEPickerBase {
public:
    void visit(LE_IF& node) override;
};

/// Tool controls; a controller body (handle code 1) never displaces a control of another code.
class LEControllerPicker : public LEPickerBase {
public:
    void visit(LE_IF& node) override;
};

class LESpreadCanvasPicker : public LEPickerBase {
public:
    void visit(LE_IF& node) override;
};

class LEPagePicker : public LEPickerBase {
public:
    void visit(LE_IF& node) override;
};

/// Text frames and text paths, in a flow or not.
class LELayoutContainerPicker : public LEPickerBase {
public:
    void visit(LE_IF& node) override;
};

/// Text frames, and text paths that belong to a flow.
class LETextToolLCPicker : public LELayoutContainerPicker {
public:
    void visit(LE_IF& node) override;
};

class LETextToolPathLCPicker : public LEPickerBase {
public:
    void visit(LE_IF& node) override;
};

/// Text frames and text paths that belong to a flow.
class LELCWithFlowPicker : public LELayoutContainerPicker {
public:
    void visit(LE_IF& node) override;
};

/// Guides of the requested kind (0 horizontal, 1 vertical).
class LEGuidePicker : public LEPickerBase {
public:
    explicit LEGuidePicker(int kind = 0) : m_kind(kind) {}
    void setRequestedKind(int kind) { m_kind = kind; }
    void visit(LE_IF& node) override;

private:
    int m_kind;
};

class LETextSelectionPicker : public LEPickerBase {
public:
    void visit(LE_IF& node) override;
};

/// Tool controls (as LEControllerPicker) and tool shortcut icons: a shortcut leaves nothing
/// picked and gives its code, with which the pointer tool switches tools.
class LEToolShortcutAndControllerHandlePicker : public LEPickerBase {
public:
    void visit(LE_IF& node) override;
    int getShortcutCode() const { return m_shortcutCode; }

private:
    int m_shortcutCode = 0;
};

/// The graphic whose text the text tool enters, with its frame or path container node.
class LEGraphicPickerForTextTool : public LEPickerBase {
public:
    void visit(LE_IF& node) override;
    void reset() override;

    /// The path container node when picked through it, else the frame container node.
    LE_IF* getPickedLayoutContainer() const;
    bool pickedFrameHasFlow() const;
    Flow* getPickedFlow() const;
    bool isViaPathContainer() const { return m_viaPathContainer; }

private:
    LE_IF* m_pathContainer = nullptr;
    LE_IF* m_frameContainer = nullptr;
    bool m_viaPathContainer = false;
};

} // namespace Q7_NS
