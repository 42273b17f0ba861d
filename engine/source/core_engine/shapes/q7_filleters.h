#pragma once

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_curve.h"
#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/shapes/q7_corner_settings.h"

#include <vector>

namespace Q7_NS {

/// One joint of a working contour and how large a decoration it can take. The limits,
/// angles and lengths are single precision, as the decorated outlines were defined with.
struct PWFilletCorner {
    PWContour_IF* contour = nullptr;
    /// The outgoing curve's place; corner pieces go before it (the list's end for the
    /// closing corner of a closed contour).
    PWCurveList::iterator outPosition;
    unsigned long index = 0;
    PWCurve_IF* inCurve = nullptr;
    PWCurve_IF* outCurve = nullptr;
    PWLineSegDef inSegment{PWPosition(), PWPosition()};
    PWLineSegDef outSegment{PWPosition(), PWPosition()};
    float inLength = 0.0f;
    float outLength = 0.0f;
    PWPosition inDirection;
    PWPosition outDirection;
    /// Unit bisector pointing into the turn.
    PWPosition bisector;
    bool filletable = false;
    bool sharesEdges = false;
    int maxPercent = 0;
    /// The corner may use its whole shorter edge.
    bool fullEdge = false;
    float turn = 0.0f;
    float turnDegrees = 0.0f;
    float signedTurnDegrees = 0.0f;
    float signedTurn = 0.0f;
    float maxCut = 0.0f;
    float maxRadius = 0.0f;
    bool clockwise = false;

    /// The vertex: where the incoming edge ends.
    const PWPosition& vertex() const { return inSegment.lastPoint(); }
};

/// The size of one corner's decoration; all zero for a corner without one.
struct PWFilletSize {
    float cut = 0.0f;
    float radius = 0.0f;
    /// The centre of the circle of that radius tangent to both edges at the cut's distance.
    PWPosition centre;
    /// The chamfer's cut length; 0 for the others.
    float chord = 0.0f;
};

/// Turns one sharp corner of a working contour into a decorated one.
class PWFilleter_IF {
public:
    virtual ~PWFilleter_IF() = default;

    virtual PWFilletSize computeSize(const PWFilletSpecification& settings, const PWFilletCorner& corner) const = 0;
    /// The size a corner gets when all share the smallest one (`minimum` holds the separate
    /// minima of cut, radius and chord).
    virtual PWFilletSize matchedSize(const PWFilletSpecification& settings, const PWFilletCorner& corner,
                                     const PWFilletSize& minimum) const = 0;
    /// Rewrites the corner's contour; returns the corner's filletable flag.
    virtual bool applyCorner(const PWFilletSpecification& settings, PWFilletCorner& corner,
                             const PWFilletSize& size) const = 0;
    virtual bool needsSmoothing() const = 0;
    /// Neighbouring corners share an edge, so each may use only half of it.
    virtual bool sharesEdges() const = 0;
    /// The largest meaningful percentage size (also the corner palette's bound).
    virtual unsigned maxPercentSize() const = 0;
    /// How many corners one decoration leaves in place of one.
    virtual unsigned newCornerCount() const = 0;

protected:
    PWFilleter_IF() = default;
    PWFilleter_IF(const PWFilleter_IF&) = default;
    PWFilleter_IF& operator=(const PWFilleter_IF&) = default;
};

/// The two size rules the filleters share.
class PWFilleterBase : public PWFilleter_IF {
protected:
    /// The size as a cut (d), the radius following from the corner angle.
    static PWFilletSize sizeFromCut(const PWFilletSpecification& settings, const PWFilletCorner& corner);
    /// The size as a radius (R), the cut following from the corner angle.
    static PWFilletSize sizeFromRadius(const PWFilletSpecification& settings, const PWFilletCorner& corner);
    /// Exact units: by radius; percent: by cut.
    static PWFilletSize sizeByUnits(const PWFilletSpecification& settings, const PWFilletCorner& corner);
    /// A size from a cut d, with R = tan((π - turn)/2) d.
    static PWFilletSize sizeWithCut(const PWFilletCorner& corner, double cut);
    /// A size from a radius R, with d = tan(turn/2) R.
    static PWFilletSize sizeWithRadius(const PWFilletCorner& corner, double radius);
    /// Moves the incoming edge's end to V - d u_in and the outgoing edge's start to V + d u_out.
    static void trimEdges(PWFilletCorner& corner, double cut);
    /// Inserts the curves of the piece before the corner's outgoing curve, joined in order.
    static void insertPiece(PWFilletCorner& corner, const PWContour_IF& piece);
};

class PWRadiusFilleter : public PWFilleterBase {
public:
    PWFilletSize computeSize(const PWFilletSpecification& settings, const PWFilletCorner& corner) const override;
    PWFilletSize matchedSize(const PWFilletSpecification& settings, const PWFilletCorner& corner,
                             const PWFilletSize& minimum) const override;
    bool applyCorner(const PWFilletSpecification& settings, PWFilletCorner& corner,
                     const PWFilletSize& size) const override;
    bool needsSmoothing() const override { return false; }
    bool sharesEdges() const override { return true; }
    unsigned maxPercentSize() const override { return 100; }
    unsigned newCornerCount() const override { return 0; }
};

class PWScoopFilleter : public PWRadiusFilleter {
public:
    bool applyCorner(const PWFilletSpecification& settings, PWFilletCorner& corner,
                     const PWFilletSize& size) const override;
};

class PWChamferFilleter : public PWFilleterBase {
public:
    PWFilletSize computeSize(const PWFilletSpecification& settings, const PWFilletCorner& corner) const override;
    PWFilletSize matchedSize(const PWFilletSpecification& settings, const PWFilletCorner& corner,
                             const PWFilletSize& minimum) const override;
    bool applyCorner(const PWFilletSpecification& settings, PWFilletCorner& corner,
                     const PWFilletSize& size) const override;
    bool needsSmoothing() const override { return true; }
    bool sharesEdges() const override { return true; }
    unsigned maxPercentSize() const override { return 100; }
    unsigned newCornerCount() const override { return 2; }
};

class PWNotchFilleter : public PWFilleterBase {
public:
    PWFilletSize computeSize(const PWFilletSpecification& settings, const PWFilletCorner& corner) const override;
    PWFilletSize matchedSize(const PWFilletSpecification& settings, const PWFilletCorner& corner,
                             const PWFilletSize& minimum) const override;
    bool applyCorner(const PWFilletSpecification& settings, PWFilletCorner& corner,
                     const PWFilletSize& size) const override;
    bool needsSmoothing() const override { return true; }
    bool sharesEdges() const override { return true; }
    unsigned maxPercentSize() const override { return 100; }
    unsigned newCornerCount() const override { return 3; }
};

/// The common sizing of the four loops: always by cut.
class PWLoopFilleterBase : public PWFilleterBase {
public:
    PWFilletSize computeSize(const PWFilletSpecification& settings, const PWFilletCorner& corner) const override;
    PWFilletSize matchedSize(const PWFilletSpecification& settings, const PWFilletCorner& corner,
                             const PWFilletSize& minimum) const override;
    bool needsSmoothing() const override { return false; }
    unsigned newCornerCount() const override { return 0; }
};

/// A loop outside the corner, tangent to both edges extended past the vertex.
class PWLoopTwistFilleter : public PWLoopFilleterBase {
public:
    bool applyCorner(const PWFilletSpecification& settings, PWFilletCorner& corner,
                     const PWFilletSize& size) const override;
    bool sharesEdges() const override { return false; }
    unsigned maxPercentSize() const override { return 1000; }
};

/// An arc about the vertex on the outside of the corner.
class PWLoopEarFilleter : public PWLoopFilleterBase {
public:
    bool applyCorner(const PWFilletSpecification& settings, PWFilletCorner& corner,
                     const PWFilletSize& size) const override;
    bool sharesEdges() const override { return true; }
    unsigned maxPercentSize() const override { return 100; }
};

/// Three arcs that leave the vertex along the incoming edge and return along the outgoing one.
class PWLoopKnotFilleter : public PWLoopFilleterBase {
public:
    bool applyCorner(const PWFilletSpecification& settings, PWFilletCorner& corner,
                     const PWFilletSize& size) const override;
    bool sharesEdges() const override { return false; }
    unsigned maxPercentSize() const override { return 1000; }
};

/// A curl in from the incoming edge round a small loop and out along the outgoing edge.
class PWLoopSwirlFilleter : public PWLoopFilleterBase {
public:
    bool applyCorner(const PWFilletSpecification& settings, PWFilletCorner& corner,
                     const PWFilletSize& size) const override;
    bool sharesEdges() const override { return true; }
    unsigned maxPercentSize() const override { return 100; }
};

/// Fills one corner record for the joint of inCurve and outCurve.
void analyseCorner(PWFilletCorner& corner, PWContour_IF& contour, PWCurveList::iterator outPosition,
                   unsigned long index, PWCurve_IF& inCurve, PWCurve_IF& outCurve, bool sharesEdges,
                   int maxPercent);
/// Recomputes a filletable corner's limits; fullEdge lets it use its whole shorter edge.
void limitIsolatedCorner(PWFilletCorner& corner, bool fullEdge);
/// Analyses every joint of the working contour (the closing one too when it is closed);
/// returns true when any corner is filletable.
bool analyseCorners(PWContour_IF& contour, std::vector<PWFilletCorner>& corners, const PWFilleter_IF& filleter);

} // namespace Q7_NS
