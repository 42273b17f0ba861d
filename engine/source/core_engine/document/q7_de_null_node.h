/*
 * Provides a tree element that holds children but has no shape of its own. Queries about geometry,
 * shapes or images answer null, zero or false, and attempts to change them are ignored rather than
 * refused. What it does store is a location, a style, a runaround, an image placement and a
 * hyperlink, which the copy constructor carries over together with the children. Attribute reads
 * and changes both end in the stored style.
 */
#pragma once

#include "core_engine/document/q7_de_node.h"

namespace Q7_NS {

/// The plain element: the root of a layer's elements. It has no geometry, keeps a style that
/// answers the attribute operations, tells no observer anything and writes "DENullNode".
class DENullNode : public DENodeBase, public LayerElementRoot_IF {
public:
    DENullNode() = default;
    // Written by hand because the children have to be cloned. A data member added later must join
    // its initializer list, or copies made by clone() get that member's default value.
    DENullNode(const DENullNode& other);
    ~DENullNode() override = default;

    std::unique_ptr<DE_IF> clone() const override;
    std::string getClassName() const override { return "DENullNode"; }
    // Gives the element itself without passing on ownership; appendElement() relies on a non-null
    // answer to recognise a document element.
    DE_IF* asDE() override { return this; }
    const DE_IF* asDE() const override { return this; }

    void setLocation(const PWLocation& location) override { m_location = location; }
    PWLocation getLocation() const override { return m_location; }
    /// An LERoot that keeps a pointer to this element.
    std::unique_ptr<LE_IF> createLE() override;
    // False even when there are children, so this answer does not tell whether there is anything
    // below to visit.
    bool isGroup() const override { return false; }
    Runaround& getRunaround() override { return m_runaround; }
    const Runaround& getRunaround() const override { return m_runaround; }
    PWGraphicHyperlink& getHyperlink() override { return m_hyperlink; }
    const PWGraphicHyperlink& getHyperlink() const override { return m_hyperlink; }

    // setLocation() and setGraphicStyle() store their values without calling these hooks, which
    // are empty anyway.
    void joinedHierarchy() override {}
    void leavingHierarchy() override {}
    void shapeChanged() override {}
    void styleChanged() override {}
    void boundedLCSettingsChanged() override {}
    void pathLCSettingsChanged() override {}
    void boundedLCChanged() override {}
    void pathLCChanged() override {}
    void locationChanged() override {}
    void globalLocationChanged() override {}
    void runaroundChanged() override {}
    void hyperlinkChanged() override {}

    // The transforms leave m_location as it is; setLocation() is what moves this element.
    void translate(const PWPosition&) override {}
    void scale(const std::pair<double, double>&) override {}
    void flip(bool) override {}
    void rotate(double) override {}
    void scaleByFactor(double) override {}
    void prepareChange() override {}
    bool isAspectFixed() const override { return false; }
    bool isAspectLocked() const override { return false; }
    void lockAspect() override {}
    void unlockAspect() override {}
    double getAspectRatio() const override { return 1.0; }
    void update() override {}
    // A default PWBounds, not one measured from the children; a caller that wants their extent has
    // to gather it.
    PWBounds getBounds() const override { return PWBounds(); }
    const PWPathDef* getPath() const override { return nullptr; }
    PWPathDef* getEditablePath() override { return nullptr; }
    bool hasEditablePath() const override { return false; }
    bool hasEditableControls() const override { return false; }
    std::size_t getControlCount() const override { return 0; }
    void copyControls(PWVertexGroupControls&) const override {}
    const PWVertexGroupControl_IF* getControl(std::size_t) const override { return nullptr; }
    PWVertexGroupControl_IF* getControl(std::size_t) override { return nullptr; }
    // Saving followed by restoring changes nothing, in line with hasSavedGeometry() staying false.
    void saveGeometry() override {}
    void discardSavedGeometry() override {}
    bool hasSavedGeometry() const override { return false; }
    const PWPathDef* getSavedPath() const override { return nullptr; }
    void restoreGeometry() override {}
    bool isShape() const override { return false; }
    bool isStraightLine() const override { return false; }
    double getLineAngle() const override { return 0.0; }

    PWShape_IF* getShape() override { return nullptr; }
    // The shape is taken over and destroyed on return, so the caller must not keep a raw pointer
    // to it. setImage() does the same with its image.
    void setShape(std::unique_ptr<PWShape_IF>) override {}
    BoundedLayoutContainer* getBoundedLayoutContainer() override { return nullptr; }
    const BoundedLayoutContainer* getBoundedLayoutContainer() const override { return nullptr; }
    PathLayoutContainer* getPathLayoutContainer() override { return nullptr; }
    const PathLayoutContainer* getPathLayoutContainer() const override { return nullptr; }
    // Hands out m_style itself, so edits made through the reference show at once in
    // attributeSource().
    GraphicStyle& getGraphicStyle() override { return m_style; }
    void setGraphicStyle(const GraphicStyle& style) override { m_style = style; }
    bool hasImage() const override { return false; }
    RenderImage_IF* getImage() override { return nullptr; }
    const RenderImage_IF* getImage() const override { return nullptr; }
    void setImage(std::unique_ptr<RenderImage_IF>) override {}
    const ImagePlacement& getImagePlacement() const override { return m_imagePlacement; }
    void setImageUserDPI(unsigned, unsigned) override {}
    const PWPathDef* getOutline() const override { return nullptr; }

    /// "DENullNode" with "x", "y" and "angle", holding every child's element in order.
    void persist(Archiver_IF& archiver) const override;

    // As a layer's element root.
    /// Throws Q7ProgramError for a null element or one that is no document element.
    void appendElement(std::unique_ptr<LETwinElement_IF> element) override;
    // The children alone, without the enclosing element and location that persist() puts around
    // them.
    void persistChildren(Archiver_IF& archiver) const override { writeChildren(archiver); }

protected:
    const PWAttribute_IF& attributeSource() const override { return m_style; }
    // Runs the change directly on m_style and tells nobody; an empty function throws
    // std::bad_function_call.
    void applyAttribute(const std::function<void(PWAttribute_IF&)>& change) override { change(m_style); }

private:
    PWLocation m_location;
    GraphicStyle m_style;
    Runaround m_runaround;
    ImagePlacement m_imagePlacement;
    PWGraphicHyperlink m_hyperlink;
};

} // namespace Q7_NS
