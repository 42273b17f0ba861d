#pragma once

#include "core_engine/geometry/q7_path.h"
#include "core_engine/layout/q7_le_wrapper.h"
#include "core_engine/layout/q7_object_id_if.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Q7_NS {

class RenderImage_IF;

/// Marks the node that draws a graphic's placed image (interface 32); no operations.
class LEImage_IF : public ObjectInterface_IF {
public:
    ~LEImage_IF() override = default;
};

/// Draws the image placed in a graphic, once or tiled over the frame, at the placement the
/// graphic computed; or, when the view shows images as placeholders, a tinted, outlined and
/// crossed frame with the image type's name. Clipping to the shape is left to the clipper
/// decorator that wraps it.
class LERenderImage : public LE_IFWrapper, public LEImage_IF {
public:
    /// The image is not owned: the graphic owns it and rebuilds this node when it changes.
    /// The outline is shared with the node's clones and with the chain it was built for.
    LERenderImage(std::unique_ptr<LE_IF> wrapped, const RenderImage_IF* image, PWSharedPath outline, int fillType,
                  int alignType, double alpha, bool horizontalFlip, bool verticalFlip,
                  const PWLocation& imageLocation, const PWExtents& imageSize);
    /// The same over a copy of the outline.
    LERenderImage(std::unique_ptr<LE_IF> wrapped, const RenderImage_IF* image, const PWPath_IF& outline,
                  int fillType, int alignType, double alpha, bool horizontalFlip, bool verticalFlip,
                  const PWLocation& imageLocation, const PWExtents& imageSize);

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override;
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    PWBounds getBounds() const override;
    PWBounds getStyledBounds() const override { return getBounds(); }
    PWBounds getRenderBounds(PWView_IF& view) const override;
    /// Reports itself even when asked to suppress it, so a picker finds the image.
    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override;
    bool supports(int id) const override { return id == kLEImageInterface; }

    int fillType() const { return m_fillType; }
    const PWExtents& imageSize() const { return m_imageSize; }

private:
    void drawImageAt(StyledView_IF& view, const PWLocation& parentLocation, const PWPosition& imagePosition,
                     int quality) const;
    void drawPlaceholder(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                         bool cull);

    const RenderImage_IF* m_image;
    PWSharedPath m_outline;
    PWBounds m_frameBounds;
    int m_fillType;
    int m_alignType;
    bool m_horizontalFlip;
    bool m_verticalFlip;
    double m_alpha;
    PWLocation m_imageLocation;
    PWExtents m_imageSize;
};

/// The fill type that tiles the image over the frame.
inline constexpr int kTiledImageFill = 4;
/// The most tiles drawn for one image; beyond it the tiling is cut short with a warning.
inline constexpr std::size_t kMaxImageTiles = 10000;

/// The positions (relative to the frame's origin) of the tiles of a w × h image placed at
/// `imageLocation` whose placed bounds meet the frame rectangle (origin (0, 0), `frameSize`),
/// touching edges included. Images under 1e-6 mm on a side give none; at most kMaxImageTiles
/// are returned, with a logged warning when more would meet the frame.
std::vector<PWPosition> imageTilePositions(const PWExtents& frameSize, const PWLocation& imageLocation,
                                           const PWExtents& imageSize);

} // namespace Q7_NS
