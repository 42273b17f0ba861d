#pragma once

#include "core_engine/document/q7_de_node.h"
#include "core_engine/document/q7_graphic.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/render/q7_render_image_if.h"

#include <memory>

namespace Q7_NS {

/// The leaf element of every drawn or placed object: owns its graphic, keeps its runaround in
/// step with the outline and with its place on the spread, and hears from its two layout
/// containers (kind 1 the frame, kind 2 the path) when their flow changes. Writes "DEGraphic".
class DEGraphic : public DENodeBase, public FlowChangeNotification_IF {
public:
    static constexpr int kBoundedContainer = 1;
    static constexpr int kPathContainer = 2;

    /// The document reader's element: no graphic until setGraphic.
    DEGraphic();
    /// Takes the graphic; runaround off with the graphic's outline as source, at the origin.
    explicit DEGraphic(std::unique_ptr<PWGraphic> graphic);
    /// Not in the hierarchy, no observers, the graphic cloned into no flow.
    DEGraphic(const DEGraphic& other);
    ~DEGraphic() override;

    std::unique_ptr<DE_IF> clone() const override;
    std::string getClassName() const override { return "DEGraphic"; }

    void setLocation(const PWLocation& location) override { m_location = location; }
    PWLocation getLocation() const override { return m_location; }
    std::unique_ptr<LE_IF> createLE() override;
    bool isGroup() const override { return false; }
    Runaround& getRunaround() override { return m_runaround; }
    const Runaround& getRunaround() const override { return m_runaround; }
    PWGraphicHyperlink& getHyperlink() override { return m_hyperlink; }
    const PWGraphicHyperlink& getHyperlink() const override { return m_hyperlink; }
    bool isInHierarchy() const { return m_inHierarchy; }

    /// Places the runaround on the spread, then tells the observers.
    void joinedHierarchy() override;
    void leavingHierarchy() override;
    void shapeChanged() override { notify(&DEObserver_IF::receiveShapeChanged); }
    void styleChanged() override { notify(&DEObserver_IF::receiveStyleChanged); }
    void boundedLCSettingsChanged() override { notify(&DEObserver_IF::receiveBoundedLCSettingsChanged); }
    void pathLCSettingsChanged() override { notify(&DEObserver_IF::receivePathLCSettingsChanged); }
    void boundedLCChanged() override { notify(&DEObserver_IF::receiveBoundedLCChanged); }
    void pathLCChanged() override { notify(&DEObserver_IF::receivePathLCChanged); }
    /// Moves the runaround with the element (in the hierarchy only), then tells the observers.
    void locationChanged() override;
    void globalLocationChanged() override;
    void runaroundChanged() override { notify(&DEObserver_IF::receiveRunaroundChanged); }
    void hyperlinkChanged() override { notify(&DEObserver_IF::receiveHyperlinkChanged); }

    void flowChanged(int kind) override;

    void translate(const PWPosition& offset) override { graphic().translate(offset); }
    void scale(const std::pair<double, double>& factors) override { graphic().scale(factors); }
    void flip(bool vertical) override { graphic().flip(vertical); }
    void rotate(double angle) override { graphic().rotate(angle); }
    void scaleByFactor(double factor) override { graphic().scaleByFactor(factor); }
    void prepareChange() override { graphic().prepareChange(); }
    bool isAspectFixed() const override { return graphic().isAspectFixed(); }
    bool isAspectLocked() const override { return graphic().isAspectLocked(); }
    void lockAspect() override { graphic().lockAspect(); }
    void unlockAspect() override { graphic().unlockAspect(); }
    double getAspectRatio() const override { return graphic().getAspectRatio(); }
    /// The graphic's refresh, then the runaround follows the new outline.
    void update() override;
    PWBounds getBounds() const override { return graphic().getBounds(); }
    const PWPathDef* getPath() const override { return &graphic().getPath(); }
    PWPathDef* getEditablePath() override { return graphic().getEditablePath(); }
    bool hasEditablePath() const override { return graphic().hasEditablePath(); }
    bool hasEditableControls() const override { return graphic().hasEditableControls(); }
    std::size_t getControlCount() const override { return graphic().getControlCount(); }
    void copyControls(PWVertexGroupControls& controls) const override { graphic().copyControls(controls); }
    const PWVertexGroupControl_IF* getControl(std::size_t index) const override
    {
        return std::as_const(graphic()).getControl(index);
    }
    PWVertexGroupControl_IF* getControl(std::size_t index) override { return graphic().getControl(index); }
    void saveGeometry() override { graphic().saveGeometry(); }
    void discardSavedGeometry() override { graphic().discardSavedGeometry(); }
    bool hasSavedGeometry() const override { return graphic().hasSavedGeometry(); }
    const PWPathDef* getSavedPath() const override { return &graphic().getSavedPath(); }
    void restoreGeometry() override { graphic().restoreGeometry(); }
    bool isShape() const override { return graphic().isShape(); }
    bool isStraightLine() const override { return graphic().isStraightLine(); }
    double getLineAngle() const override { return graphic().getLineAngle(); }

    PWShape_IF* getShape() override { return graphic().getShape(); }
    /// The graphic takes the shape; the runaround's source follows (rebuilt at the next update).
    void setShape(std::unique_ptr<PWShape_IF> shape) override;
    BoundedLayoutContainer* getBoundedLayoutContainer() override { return &graphic().getBoundedLayoutContainer(); }
    const BoundedLayoutContainer* getBoundedLayoutContainer() const override
    {
        return &graphic().getBoundedLayoutContainer();
    }
    PathLayoutContainer* getPathLayoutContainer() override { return &graphic().getPathLayoutContainer(); }
    const PathLayoutContainer* getPathLayoutContainer() const override { return &graphic().getPathLayoutContainer(); }
    GraphicStyle& getGraphicStyle() override { return graphic().getGraphicStyle(); }
    void setGraphicStyle(const GraphicStyle& style) override { graphic().setGraphicStyle(style); }
    bool hasImage() const override { return graphic().hasImage(); }
    RenderImage_IF* getImage() override { return graphic().getImage(); }
    const RenderImage_IF* getImage() const override { return graphic().getImage(); }
    void setImage(std::unique_ptr<RenderImage_IF> image) override { graphic().setImage(std::move(image)); }
    const ImagePlacement& getImagePlacement() const override { return graphic().getImagePlacement(); }
    void setImageUserDPI(unsigned widthDPI, unsigned heightDPI) override
    {
        graphic().setImageUserDPI(widthDPI, heightDPI);
    }
    const PWPathDef* getOutline() const override { return m_graphic ? m_graphic->getOutline() : nullptr; }

    /// "DEGraphic" with "x", "y" and "angle": "Graphic", "Runaround", "GraphicLink" when there
    /// is a URL, then every child element.
    void persist(Archiver_IF& archiver) const override;

    /// The graphic, or null in a reader's element that has not got one yet.
    PWGraphic* getGraphic() { return m_graphic.get(); }
    const PWGraphic* getGraphic() const { return m_graphic.get(); }

    // Document reader hooks.
    /// Location from "x", "y" and "angle" (single precision; absent ones give 0).
    void readAttributes(const AttributeList& attributes);
    /// Takes the graphic read from the file, replacing any held one.
    void setGraphic(std::unique_ptr<PWGraphic> graphic);
    /// Copies the settings of the runaround read from the file.
    void assignRunaround(const Runaround& runaround);
    /// The end of "DEGraphic": the runaround follows the outline and the element listens to
    /// both containers. False, with a logged warning, when the file gave no "Graphic": the
    /// reader then drops the element instead of keeping one that cannot draw or answer.
    bool completeLoad();

    /// Moves the runaround to the element's place on the spread (in the hierarchy only); tells
    /// the observers receiveRunaroundChanged when the wrap outline moved with it.
    void updateRunaroundLocation();

protected:
    const PWAttribute_IF& attributeSource() const override { return graphic(); }
    void applyAttribute(const std::function<void(PWAttribute_IF&)>& change) override { change(graphic()); }

private:
    /// Throws Q7ProgramError while the reader has not supplied a graphic.
    PWGraphic& graphic() const;
    PWLocation spreadLocation() const;
    void listenToContainers();

    Runaround m_runaround;
    PWLocation m_location;
    std::unique_ptr<PWGraphic> m_graphic;
    bool m_inHierarchy = false;
    PWGraphicHyperlink m_hyperlink;
};

} // namespace Q7_NS
