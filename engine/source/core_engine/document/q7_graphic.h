#pragma once

#include "core_engine/document/q7_graphic_style.h"
#include "core_engine/document/q7_layout_containers.h"

#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/foundation/q7_persist.h"
#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/shapes/q7_shape.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

namespace Q7_NS {

class RenderImage_IF;

/// Where a graphic's image sits inside its shape: the scaled size, and the rectangle it
/// occupies relative to the origin of the shape's bounds. Zero and invalid without a usable
/// image.
struct ImagePlacement {
    PWExtents extents;
    PWBounds bounds;
};

/// A graphic as commands and the element tree use it: its geometry (the shape operations) and
/// its appearance (the attribute operations), with its containers and image.
class PWGraphic_IF : public PWShape_IF, public PWAttribute_IF {
public:
    ~PWGraphic_IF() override = default;

    /// Null only while the document reader has not supplied one.
    virtual PWShape_IF* getShape() = 0;
    /// Takes the shape and rebinds containers, style and image placement to it; the corners
    /// follow at the next update.
    virtual void setShape(std::unique_ptr<PWShape_IF> shape) = 0;
    virtual BoundedLayoutContainer& getBoundedLayoutContainer() = 0;
    virtual const BoundedLayoutContainer& getBoundedLayoutContainer() const = 0;
    virtual PathLayoutContainer& getPathLayoutContainer() = 0;
    virtual const PathLayoutContainer& getPathLayoutContainer() const = 0;
    virtual GraphicStyle& getGraphicStyle() = 0;
    /// Assigns the style, then updates.
    virtual void setGraphicStyle(const GraphicStyle& style) = 0;
    /// An image is held; whether it is usable is not asked.
    virtual bool hasImage() const = 0;
    /// Null without an image.
    virtual RenderImage_IF* getImage() = 0;
    virtual const RenderImage_IF* getImage() const = 0;
    /// Takes the image (null removes it) and recomputes the image placement.
    virtual void setImage(std::unique_ptr<RenderImage_IF> image) = 0;
    virtual const ImagePlacement& getImagePlacement() const = 0;
    /// Gives a usable image a new resolution (dots per inch); a tiled or manually placed image
    /// keeps its displayed size. The caller recomputes the placement afterwards.
    virtual void setImageUserDPI(unsigned widthDPI, unsigned heightDPI) = 0;
    /// What containers, style and runaround follow: the outline with decorated corners when
    /// they apply, the shape's own otherwise; null without a shape.
    virtual const PWPathDef* getOutline() const = 0;

protected:
    PWGraphic_IF() = default;
    PWGraphic_IF(const PWGraphic_IF&) = default;
    PWGraphic_IF& operator=(const PWGraphic_IF&) = default;
};

/// The geometry and appearance of one graphic element: a shape, a style, a text frame, a
/// text path and maybe an image, with the decorated outline and the image placement cached.
/// Writes "Graphic". The graphic notifies nobody; its element does.
class PWGraphic : public PWGraphic_IF {
public:
    /// The document reader's graphic: no shape until readShape, finished by refreshGeometry.
    PWGraphic();
    /// Takes the shape; default style, empty containers, no image.
    explicit PWGraphic(std::unique_ptr<PWShape_IF> shape);
    /// A copy in no flow: shape, style, containers' settings, image and decorated outline copied.
    PWGraphic(const PWGraphic& other);
    PWGraphic& operator=(const PWGraphic&) = delete;
    ~PWGraphic() override;

    /// "Graphic": the shape's element, "GraphicStyle", "BoundedLC", "PathLC", then the image's.
    void persist(Archiver_IF& archiver) const override;
    std::unique_ptr<PWShape_IF> clone() const override;
    std::unique_ptr<PWGraphic> cloneGraphic() const;
    /// "PWShape_IF" (the attribute side answers the same; one override serves both bases).
    std::string getClassName() const override { return "PWShape_IF"; }

    void translate(const PWPosition& offset) override { shape().translate(offset); }
    void scale(const std::pair<double, double>& factors) override { shape().scale(factors); }
    void flip(bool vertical) override { shape().flip(vertical); }
    void rotate(const double angle) override { shape().rotate(angle); }
    void scaleByFactor(const double f) override { shape().scaleByFactor(f); }
    void prepareChange() override { shape().prepareChange(); }
    bool isAspectFixed() const override { return shape().isAspectFixed(); }
    bool isAspectLocked() const override { return shape().isAspectLocked(); }
    void lockAspect() override { shape().lockAspect(); }
    void unlockAspect() override { shape().unlockAspect(); }
    double getAspectRatio() const override { return shape().getAspectRatio(); }
    /// The full geometry refresh: shape caches, decorated outline, containers, style binding
    /// (the image keeps its place on the page) and image placement.
    void update() override;
    PWBounds getBounds() const override { return shape().getBounds(); }
    const PWPathDef& getPath() const override { return shape().getPath(); }
    PWPathDef* getEditablePath() override { return shape().getEditablePath(); }
    bool hasEditablePath() const override { return shape().hasEditablePath(); }
    bool hasEditableControls() const override { return shape().hasEditableControls(); }
    std::size_t getControlCount() const override { return shape().getControlCount(); }
    void copyControls(PWVertexGroupControls& controls) const override { shape().copyControls(controls); }
    const PWVertexGroupControl_IF* getControl(std::size_t index) const override
    {
        return std::as_const(shape()).getControl(index);
    }
    PWVertexGroupControl_IF* getControl(std::size_t index) override { return shape().getControl(index); }
    void saveGeometry() override { shape().saveGeometry(); }
    void discardSavedGeometry() override { shape().discardSavedGeometry(); }
    bool hasSavedGeometry() const override { return shape().hasSavedGeometry(); }
    const PWPathDef& getSavedPath() const override { return shape().getSavedPath(); }
    void restoreGeometry() override { shape().restoreGeometry(); }
    bool isShape() const override { return shape().isShape(); }
    bool isStraightLine() const override { return shape().isStraightLine(); }
    double getLineAngle() const override { return shape().getLineAngle(); }

    PWShape_IF* getShape() override { return m_shape.get(); }
    void setShape(std::unique_ptr<PWShape_IF> shape) override;
    BoundedLayoutContainer& getBoundedLayoutContainer() override { return m_boundedLC; }
    const BoundedLayoutContainer& getBoundedLayoutContainer() const override { return m_boundedLC; }
    PathLayoutContainer& getPathLayoutContainer() override { return m_pathLC; }
    const PathLayoutContainer& getPathLayoutContainer() const override { return m_pathLC; }
    GraphicStyle& getGraphicStyle() override { return m_style; }
    const GraphicStyle& getGraphicStyle() const { return m_style; }
    void setGraphicStyle(const GraphicStyle& style) override;
    bool hasImage() const override { return m_image != nullptr; }
    RenderImage_IF* getImage() override { return m_image.get(); }
    const RenderImage_IF* getImage() const override { return m_image.get(); }
    void setImage(std::unique_ptr<RenderImage_IF> image) override;
    const ImagePlacement& getImagePlacement() const override;
    void setImageUserDPI(unsigned widthDPI, unsigned heightDPI) override;
    const PWPathDef* getOutline() const override;

    /// Decorated outline and flags, as the last update left them.
    bool isFilletable() const { return m_filletable; }
    bool isFilletApplied() const { return m_filletApplied; }
    /// An empty path while no fillet was ever applied.
    const PWPathDef& getFilletedOutline() const;

    /// Document reader hooks, in the order the file gives the children of "Graphic".
    /// The shape read from the file replaces the current one, unbound until refreshGeometry.
    void readShape(std::unique_ptr<PWShape_IF> shape);
    /// The image read from the file replaces the current one.
    void readImage(std::unique_ptr<RenderImage_IF> image);
    /// The style read from the file, bound to the current outline.
    void readStyle(const GraphicStyle& style);
    /// Takes the read container's settings, binds it to the outline and, when the file names
    /// a flow of the container's flow manager, claims the chain entry at indexInFlow. Throws
    /// Q7RangeError for an index past the flow's chain.
    void attachBoundedLayoutContainer(BoundedLayoutContainer& loaded, long flowId, long indexInFlow);
    void attachPathLayoutContainer(PathLayoutContainer& loaded, long flowId, long indexInFlow);
    /// The end of "Graphic": the full update, but the image keeps the location the file gives
    /// it, which is measured from the outline made here (decorated by the style's corners).
    void refreshGeometry();

    void updateFilletedOutline();
    void updateImagePlacement();

    // The appearance, kept in the style.
    bool getHasFillets() const override { return m_style.getHasFillets(); }
    void setHasFillets(bool on) override { m_style.setHasFillets(on); }
    int getFilletType() const override { return m_style.getFilletType(); }
    void setFilletType(int type) override { m_style.setFilletType(type); }
    int getSmoothing() const override { return m_style.getSmoothing(); }
    void setSmoothing(int smoothing) override { m_style.setSmoothing(smoothing); }
    double getFilletSize() const override { return m_style.getFilletSize(); }
    void setFilletSize(double size) override { m_style.setFilletSize(size); }
    int getSizeUnits() const override { return m_style.getSizeUnits(); }
    void setSizeUnits(int units) override { m_style.setSizeUnits(units); }
    bool getMatchSmallest() const override { return m_style.getMatchSmallest(); }
    void setMatchSmallest(bool match) override { m_style.setMatchSmallest(match); }
    unsigned getFilletAngleRange() const override { return m_style.getFilletAngleRange(); }
    void setFilletAngleRange(unsigned ranges) override { m_style.setFilletAngleRange(ranges); }
    const PWContourFilletSpecification& getFilletSpecification() const override
    {
        return m_style.getFilletSpecification();
    }
    void setFilletSpecification(const PWContourFilletSpecification& corners) override
    {
        m_style.setFilletSpecification(corners);
    }
    bool getHasStroke() const override { return m_style.getHasStroke(); }
    void setHasStroke(bool on) override { m_style.setHasStroke(on); }
    const int& getStrokeType() const override { return m_style.getStrokeType(); }
    void setStrokeType(int type) override { m_style.setStrokeType(type); }
    const int& getCapStyle() const override { return m_style.getCapStyle(); }
    void setCapStyle(int cap) override { m_style.setCapStyle(cap); }
    const int& getJoinStyle() const override { return m_style.getJoinStyle(); }
    void setJoinStyle(int join) override { m_style.setJoinStyle(join); }
    const int& getFirstEndStyle() const override { return m_style.getFirstEndStyle(); }
    void setFirstEndStyle(int end) override { m_style.setFirstEndStyle(end); }
    const int& getLastEndStyle() const override { return m_style.getLastEndStyle(); }
    void setLastEndStyle(int end) override { m_style.setLastEndStyle(end); }
    const double& getStrokeWidth() const override { return m_style.getStrokeWidth(); }
    void setStrokeWidth(double width) override { m_style.setStrokeWidth(width); }
    const ColourVal& getStrokeColour() const override { return m_style.getStrokeColour(); }
    void setStrokeColour(const ColourVal& colour) override { m_style.setStrokeColour(colour); }
    const double& getStrokeAlpha() const override { return m_style.getStrokeAlpha(); }
    void setStrokeAlpha(double alpha) override { m_style.setStrokeAlpha(alpha); }
    int getFirstCombinedEndStyle() const override { return m_style.getFirstCombinedEndStyle(); }
    void setFirstCombinedEndStyle(int style) override { m_style.setFirstCombinedEndStyle(style); }
    int getLastCombinedEndStyle() const override { return m_style.getLastCombinedEndStyle(); }
    void setLastCombinedEndStyle(int style) override { m_style.setLastCombinedEndStyle(style); }
    bool getHasFill() const override { return m_style.getHasFill(); }
    void setHasFill(bool on) override { m_style.setHasFill(on); }
    const int& getFillType() const override { return m_style.getFillType(); }
    void setFillType(int type) override { m_style.setFillType(type); }
    const ColourVal& getFlatFillColour() const override { return m_style.getFlatFillColour(); }
    void setFlatFillColour(const ColourVal& colour) override { m_style.setFlatFillColour(colour); }
    const double& getFlatFillAlpha() const override { return m_style.getFlatFillAlpha(); }
    void setFlatFillAlpha(double alpha) override { m_style.setFlatFillAlpha(alpha); }
    const ColourVal& getPrimaryFillColour() const override { return m_style.getPrimaryFillColour(); }
    void setPrimaryFillColour(const ColourVal& colour) override { m_style.setPrimaryFillColour(colour); }
    const double& getPrimaryFillAlpha() const override { return m_style.getPrimaryFillAlpha(); }
    void setPrimaryFillAlpha(double alpha) override { m_style.setPrimaryFillAlpha(alpha); }
    const ColourVal& getSecondaryFillColour() const override { return m_style.getSecondaryFillColour(); }
    void setSecondaryFillColour(const ColourVal& colour) override { m_style.setSecondaryFillColour(colour); }
    const double& getSecondaryFillAlpha() const override { return m_style.getSecondaryFillAlpha(); }
    void setSecondaryFillAlpha(double alpha) override { m_style.setSecondaryFillAlpha(alpha); }
    const int& getGradType() const override { return m_style.getGradType(); }
    void setGradType(int type) override { m_style.setGradType(type); }
    const double& getGradAngle() const override { return m_style.getGradAngle(); }
    void setGradAngle(double angle) override { m_style.setGradAngle(angle); }
    const int& getImageFillType() const override { return m_style.getImageFillType(); }
    void setImageFillType(int type) override;
    const int& getImageAlignType() const override { return m_style.getImageAlignType(); }
    void setImageAlignType(int type) override;
    const double& getImageFillAlpha() const override { return m_style.getImageFillAlpha(); }
    void setImageFillAlpha(double alpha) override { m_style.setImageFillAlpha(alpha); }
    bool getImageHorizFlip() const override { return m_style.getImageHorizFlip(); }
    void setImageHorizFlip(bool flip) override { m_style.setImageHorizFlip(flip); }
    bool getImageVertFlip() const override { return m_style.getImageVertFlip(); }
    void setImageVertFlip(bool flip) override { m_style.setImageVertFlip(flip); }
    const PWLocation& getImageLocation() const override { return m_style.getImageLocation(); }
    void setImageLocation(const PWLocation& location) override;
    std::pair<double, double> getImageScaleFactors() const override { return m_style.getImageScaleFactors(); }
    void setImageScaleFactors(const std::pair<double, double>& factors) override;
    void setImageWidthScaleFactor(double factor) override;
    void setImageHeightScaleFactor(double factor) override;
    bool getImageScaleAspectLocked() const override { return m_style.getImageScaleAspectLocked(); }
    void setImageScaleAspectLocked(bool locked) override { m_style.setImageScaleAspectLocked(locked); }
    bool isImageAtNaturalScale() const override { return m_style.isImageAtNaturalScale(); }
    bool getHasShadow() const override { return m_style.getHasShadow(); }
    void setHasShadow(bool on) override { m_style.setHasShadow(on); }
    const ColourVal& getShadowColour() const override { return m_style.getShadowColour(); }
    void setShadowColour(const ColourVal& colour) override { m_style.setShadowColour(colour); }
    const double& getShadowAngle() const override { return m_style.getShadowAngle(); }
    void setShadowAngle(double angle) override { m_style.setShadowAngle(angle); }
    const double& getShadowBlur() const override { return m_style.getShadowBlur(); }
    void setShadowBlur(double blur) override { m_style.setShadowBlur(blur); }
    const double& getShadowOffset() const override { return m_style.getShadowOffset(); }
    void setShadowOffset(double offset) override { m_style.setShadowOffset(offset); }
    const double& getShadowAlpha() const override { return m_style.getShadowAlpha(); }
    void setShadowAlpha(double alpha) override { m_style.setShadowAlpha(alpha); }
    const double& getOverallAlpha() const override { return m_style.getOverallAlpha(); }
    void setOverallAlpha(double alpha) override { m_style.setOverallAlpha(alpha); }
private:
    /// The shape; throws Q7ProgramError while there is none (a graphic the reader has not
    /// finished), rather than following a null pointer.
    PWShape_IF& shape() const;
    /// Binds both containers and the style to getOutline.
    void bindToOutline();
    void resetImagePlacement();

    std::unique_ptr<PWShape_IF> m_shape;
    BoundedLayoutContainer m_boundedLC;
    PathLayoutContainer m_pathLC;
    GraphicStyle m_style;
    std::unique_ptr<RenderImage_IF> m_image;
    // The placement and the decorated outline are made the first time they hold anything: most
    // graphics of a book have neither an image nor fillets, and both are large. Once made they
    // stay until the graphic goes, so that the containers and style bound to the outline, and
    // a caller holding the placement, keep their address.
    std::unique_ptr<ImagePlacement> m_imagePlacement;
    std::unique_ptr<PWPathDef> m_filletedOutline;
    bool m_filletable = false;
    bool m_filletApplied = false;
};

/// The hyperlink of a document element: one URL, stored as given and never parsed; empty means
/// none. Writes "GraphicLink" with its "Url".
class PWGraphicHyperlink : public Persist_IF {
public:
    PWGraphicHyperlink() = default;
    explicit PWGraphicHyperlink(std::string url) : m_url(std::move(url)) {}
    PWGraphicHyperlink(const PWGraphicHyperlink&) = default;
    PWGraphicHyperlink& operator=(const PWGraphicHyperlink&) = default;
    ~PWGraphicHyperlink() override = default;

    void persist(Archiver_IF& archiver) const override;
    std::unique_ptr<PWGraphicHyperlink> clone() const { return std::make_unique<PWGraphicHyperlink>(*this); }
    std::string getClassName() const { return "PWGraphicHyperlink"; }

    const std::string& getURL() const { return m_url; }
    void setURL(const std::string& url) { m_url = url; }
    bool hasURL() const { return !m_url.empty(); }
    void clear() { m_url.clear(); }

private:
    std::string m_url;
};

} // namespace Q7_NS
