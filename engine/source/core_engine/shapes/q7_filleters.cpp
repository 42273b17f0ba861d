/*
 * Finds the corners of a contour, works out how large a decoration each can carry and cuts the
 * pieces in. analyseCorners fills a record per joint with lengths, directions, turn and limits;
 * the size methods turn a request into a cut, a radius and a centre; applyCorner then moves the
 * edge ends where its shape needs it and inserts arcs or segments. The edges must be moved before
 * the pieces go in, because an insertion joins the piece to the incoming curve's end. The vertex
 * and directions used stay those of the uncut corner.
 */
#include "core_engine/shapes/q7_filleters.h"

#include "core_engine/shapes/q7_shape_builders.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/geometry/q7_geometry_utilities.h"
#include "core_engine/geometry/q7_polyline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Q7_NS {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kRadiansToDegrees = 57.29577951308232;
/// Edges this short (mm) and turns this flat or this close to a reversal (degrees) are
/// left sharp: their decoration would be invisible or would fold back on itself.
constexpr double kMinEdgeLength = 0.01;
constexpr double kMinTurnDegrees = 0.01;
constexpr double kMaxTurnDegrees = 179.9;

double angleOf(const PWPosition& v)
{
    return std::atan2(v.y, v.x);
}

/// tan of half the angle between the two edges: the radius per unit of cut.
double radiusPerCut(const PWFilletCorner& corner)
{
    // A turn of 90 degrees gives tan 45 = 1, a turn of 60 gives tan 60 = 1.73. The value grows
    // without bound as the turn nears 0, which kMinTurnDegrees keeps out.
    return std::tan(static_cast<float>(kPi - corner.turn) * 0.5);
}

float signOf(const PWFilletCorner& corner)
{
    // Plus for a counterclockwise turn, minus for a clockwise one. The loops multiply their sweeps
    // by it, so one set of formulas serves both directions.
    return corner.signedTurn >= 0.0f ? 1.0f : -1.0f;
}

/// The interior angle between the two edges, θ = π - φ.
double edgeAngle(const PWFilletCorner& corner)
{
    return kPi - corner.turn;
}

/// The orientation of the triangle from the incoming edge's start through the vertex to
/// the outgoing edge's end.
bool isCornerClockwise(const PWFilletCorner& corner)
{
    PWPolyLineDef triangle;
    triangle.appendPoint(corner.inSegment.firstPoint());
    triangle.appendPoint(corner.vertex());
    triangle.appendPoint(corner.outSegment.lastPoint());
    triangle.appendPoint(corner.inSegment.firstPoint());
    triangle.update();
    return isPolyLineClockwise(triangle);
}

bool isLineSegment(const PWCurve_IF& curve)
{
    return curve.typeCode() == PWCurveType::LineSegment;
}

/// Corner pieces go in before the outgoing curve; each insertion joins, so a piece starts
/// where the previous curve ends and the curves after it follow.
void insertPieceCurves(PWFilletCorner& corner, const PWContour_IF& piece)
{
    // outPosition goes on naming the outgoing curve, so each curve lands behind the one inserted
    // before it and the piece keeps its order. At the closing corner it is the list's end, and the
    // piece follows the last curve.
    for (const PWCurve_IFWrapper& curve : piece.curves())
        corner.contour->insertCurve(corner.outPosition, curve);
}

void insertArc(PWFilletCorner& corner, double sweep, double start, double radius, const PWPosition& centre)
{
    // Both angles are in radians, and a positive sweep runs counterclockwise, in line with
    // signedTurn.
    insertPieceCurves(corner, buildCircularArcContour(sweep, start, radius, centre));
}

} // namespace

// ---- corner analysis -------------------------------------------------------------------

void analyseCorner(PWFilletCorner& corner, PWContour_IF& contour, PWCurveList::iterator outPosition,
                   unsigned long index, PWCurve_IF& inCurve, PWCurve_IF& outCurve, bool sharesEdges,
                   int maxPercent)
{
    // Starting from a fresh corner, each early return below leaves the remaining fields at their
    // defaults, so filletable has to be checked before the limits and directions are used.
    corner = PWFilletCorner();
    corner.contour = &contour;
    corner.outPosition = outPosition;
    corner.index = index;
    corner.inCurve = &inCurve;
    corner.outCurve = &outCurve;
    corner.inSegment = PWLineSegDef(inCurve.firstPoint(), inCurve.lastPoint());
    corner.outSegment = PWLineSegDef(outCurve.firstPoint(), outCurve.lastPoint());
    corner.sharesEdges = sharesEdges;
    corner.maxPercent = maxPercent;
    corner.fullEdge = !sharesEdges;

    if (!isLineSegment(inCurve) || !isLineSegment(outCurve))
        return;
    if (!corner.inSegment.hasDirection() || !corner.outSegment.hasDirection())
        return;
    corner.inLength = static_cast<float>(corner.inSegment.length());
    corner.outLength = static_cast<float>(corner.outSegment.length());
    corner.turn = static_cast<float>(angleBetweenCurveDirections(inCurve, outCurve));
    corner.turnDegrees = static_cast<float>(corner.turn * kRadiansToDegrees);
    if (corner.inLength <= kMinEdgeLength || corner.outLength <= kMinEdgeLength
        || corner.turnDegrees >= kMaxTurnDegrees || corner.turnDegrees <= kMinTurnDegrees)
        return;
    corner.filletable = true;

    // With edges of 10 and 4, a filleter that shares edges gets a limit of 2, so two neighbours
    // cutting the same edge take at most half of it each. One that does not share gets maxPercent
    // of 4.
    float maxCut = std::min(corner.inLength, corner.outLength);
    if (!sharesEdges)
        maxCut = static_cast<float>(maxCut * maxPercent * 0.01);
    else if (!corner.fullEdge)
        maxCut = static_cast<float>(maxCut * 0.5);
    corner.maxCut = maxCut;
    corner.maxRadius = static_cast<float>(radiusPerCut(corner) * maxCut);

    corner.clockwise = isCornerClockwise(corner);
    corner.signedTurnDegrees = corner.clockwise ? -corner.turnDegrees : corner.turnDegrees;
    corner.signedTurn = corner.clockwise ? -corner.turn : corner.turn;
    corner.inDirection = PWPosition(std::cos(corner.inSegment.angle()), std::sin(corner.inSegment.angle()));
    corner.outDirection = PWPosition(std::cos(corner.outSegment.angle()), std::sin(corner.outSegment.angle()));
    // The difference of the two unit vectors halves the corner and points in between the edges: in
    // (1,0) and out (0,1) give (-0.71,0.71) once normalised.
    corner.bisector = corner.outDirection - corner.inDirection;
    try {
        corner.bisector.normalise();
    } catch (const Q7DivideByZeroError&) {
        // Unreachable past the turn limits above; a corner without a bisector stays sharp.
        corner.filletable = false;
    }
}

void limitIsolatedCorner(PWFilletCorner& corner, bool fullEdge)
{
    if (!corner.filletable)
        return;
    // Works the limits out again now that the neighbours are known. With fullEdge set, a sharing
    // corner on edges of 10 and 4 goes from a limit of 2 to one of 4. This must happen before
    // computeSize, which clamps against these limits.
    corner.fullEdge = fullEdge || !corner.sharesEdges;
    float maxCut = std::min(corner.inLength, corner.outLength);
    if (!corner.sharesEdges)
        maxCut = static_cast<float>(maxCut * corner.maxPercent * 0.01);
    else if (!corner.fullEdge)
        maxCut = static_cast<float>(maxCut * 0.5);
    corner.maxCut = maxCut;
    corner.maxRadius = static_cast<float>(radiusPerCut(corner) * maxCut);
}

namespace {

bool neighbourFilletable(const std::vector<PWFilletCorner>& corners, size_t index, bool closed, int step)
{
    const size_t n = corners.size();
    if (n < 2)
        return false;
    // On an open contour the first corner has no neighbour before it and the last none after it.
    if (!closed && ((step < 0 && index == 0) || (step > 0 && index + 1 == n)))
        return false;
    // Adding n to the step keeps it from being negative when it is converted to unsigned. With n =
    // 4, index 0 and step -1 give (0 + 4 + 3) % 4 = 3, and index 3 and step 1 give (3 + 4 + 5) % 4
    // = 0.
    const size_t neighbour = (index + n + static_cast<size_t>(step + static_cast<int>(n))) % n;
    return corners[neighbour].filletable;
}

} // namespace

bool analyseCorners(PWContour_IF& contour, std::vector<PWFilletCorner>& corners, const PWFilleter_IF& filleter)
{
    corners.clear();
    PWCurveList& curves = contour.curves();
    const bool shares = filleter.sharesEdges();
    const int maxPercent = static_cast<int>(filleter.maxPercentSize());
    unsigned long index = 0;
    // The loop's first step takes the curve after begin, which an empty list does not have.
    if (!curves.empty()) {
        for (auto in = curves.begin(), out = std::next(in); out != curves.end(); ++in, ++out) {
            corners.emplace_back();
            analyseCorner(corners.back(), contour, out, index++, *in, *out, shares, maxPercent);
        }
        // The corner at the start point joins the last curve to the first. Its pieces belong at
        // the end of the list, although its outgoing curve is the front one.
        if (contour.isClosed()) {
            corners.emplace_back();
            analyseCorner(corners.back(), contour, curves.end(), index++, curves.back(), curves.front(),
                          shares, maxPercent);
        }
    }

    const bool closed = contour.isClosed();
    bool any = false;
    // A loop of its own, because the corner after this one must have been analysed too.
    // limitIsolatedCorner leaves filletable of such corners unchanged, so the order in here does
    // not matter.
    for (size_t i = 0; i < corners.size(); ++i) {
        if (!corners[i].filletable)
            continue;
        any = true;
        if (!neighbourFilletable(corners, i, closed, -1) && !neighbourFilletable(corners, i, closed, +1))
            limitIsolatedCorner(corners[i], /*fullEdge=*/true);
    }
    return any;
}

// ---- sizes -------------------------------------------------------------------------------

PWFilletSize PWFilleterBase::sizeWithCut(const PWFilletCorner& corner, double cut)
{
    PWFilletSize size;
    size.cut = static_cast<float>(cut);
    size.radius = static_cast<float>(radiusPerCut(corner) * size.cut);
    // Cut and radius are the legs of a right triangle whose hypotenuse runs from the vertex to the
    // centre. At a vertex (10,0) with in (1,0) and out (0,1), a cut of 3 gives radius 3, reach
    // 4.24 and centre (7,3).
    const double reach = std::sqrt(double(size.radius) * size.radius + double(size.cut) * size.cut);
    size.centre = corner.vertex() + corner.bisector * reach;
    return size;
}

PWFilletSize PWFilleterBase::sizeWithRadius(const PWFilletCorner& corner, double radius)
{
    PWFilletSize size;
    size.radius = static_cast<float>(radius);
    // The inverse of sizeWithCut, as tan(turn / 2) is one over radiusPerCut: a turn of 60 degrees
    // with radius 3.46 gives a cut of 2.
    size.cut = static_cast<float>(std::tan(corner.turn * 0.5) * size.radius);
    const double reach = std::sqrt(double(size.radius) * size.radius + double(size.cut) * size.cut);
    size.centre = corner.vertex() + corner.bisector * reach;
    return size;
}

namespace {

float requestedSize(const PWFilletSpecification& settings, const PWFilletCorner& corner)
{
    // A negative request counts as 0. A request of 25 percent with a shorter edge of 8 gives 2;
    // the caller decides whether that is a cut or a radius, and applies the limit.
    float v = std::max(0.0f, static_cast<float>(settings.size));
    if (settings.units == PWCornerPercent)
        v = static_cast<float>(v * std::min(corner.outLength, corner.inLength) * 0.01);
    return v;
}

} // namespace

PWFilletSize PWFilleterBase::sizeFromCut(const PWFilletSpecification& settings, const PWFilletCorner& corner)
{
    if (!corner.filletable)
        return PWFilletSize();
    return sizeWithCut(corner, std::min(corner.maxCut, requestedSize(settings, corner)));
}

PWFilletSize PWFilleterBase::sizeFromRadius(const PWFilletSpecification& settings, const PWFilletCorner& corner)
{
    if (!corner.filletable)
        return PWFilletSize();
    return sizeWithRadius(corner, std::min(corner.maxRadius, requestedSize(settings, corner)));
}

PWFilletSize PWFilleterBase::sizeByUnits(const PWFilletSpecification& settings, const PWFilletCorner& corner)
{
    // A percentage is a share of the shorter edge and sets the cut, while an exact size sets the
    // radius.
    if (settings.units == PWCornerPercent)
        return sizeFromCut(settings, corner);
    return sizeFromRadius(settings, corner);
}

PWFilletSize PWRadiusFilleter::computeSize(const PWFilletSpecification& settings,
                                           const PWFilletCorner& corner) const
{
    return sizeByUnits(settings, corner);
}

PWFilletSize PWRadiusFilleter::matchedSize(const PWFilletSpecification& settings, const PWFilletCorner& corner,
                                           const PWFilletSize& minimum) const
{
    if (!corner.filletable)
        return PWFilletSize();
    // The minimum is not clamped again. A corner that took part in it has at least this cut and
    // this radius itself, so its own limits are kept.
    if (settings.units == PWCornerPercent)
        return sizeWithCut(corner, minimum.cut);
    return sizeWithRadius(corner, minimum.radius);
}

PWFilletSize PWChamferFilleter::computeSize(const PWFilletSpecification& settings,
                                            const PWFilletCorner& corner) const
{
    PWFilletSize size = sizeByUnits(settings, corner);
    // The chord is the straight distance between the two trimmed ends: a 90 degree turn with cut 3
    // gives cos 45 * 6 = 4.24.
    size.chord = static_cast<float>(std::cos(corner.turn * 0.5) * (2.0 * size.cut));
    return size;
}

PWFilletSize PWChamferFilleter::matchedSize(const PWFilletSpecification& /*settings*/,
                                            const PWFilletCorner& corner, const PWFilletSize& minimum) const
{
    if (!corner.filletable)
        return PWFilletSize();
    const double h = edgeAngle(corner) / 2.0;
    // Keeps the division below from a divisor near 0, which a near reversal of the path would
    // give.
    if (std::fabs(std::sin(h)) < kPWTolerance)
        return PWFilletSize();
    // The chord formula of computeSize solved for the cut, since sin(h) equals cos(turn / 2). A
    // chord of 4.24 at a turn of 60 degrees gives 2.12 / 0.87 = 2.45.
    return sizeWithCut(corner, minimum.chord * 0.5 / std::sin(h));
}

PWFilletSize PWNotchFilleter::computeSize(const PWFilletSpecification& settings,
                                          const PWFilletCorner& corner) const
{
    // A percentage sets the radius here, not the cut as in sizeByUnits.
    return sizeFromRadius(settings, corner);
}

PWFilletSize PWNotchFilleter::matchedSize(const PWFilletSpecification& /*settings*/,
                                          const PWFilletCorner& corner, const PWFilletSize& minimum) const
{
    if (!corner.filletable)
        return PWFilletSize();
    return sizeWithRadius(corner, minimum.radius);
}

PWFilletSize PWLoopFilleterBase::computeSize(const PWFilletSpecification& settings,
                                             const PWFilletCorner& corner) const
{
    // The size is a cut in either unit, because the loops are laid out from the distance along the
    // edges.
    return sizeFromCut(settings, corner);
}

PWFilletSize PWLoopFilleterBase::matchedSize(const PWFilletSpecification& /*settings*/,
                                             const PWFilletCorner& corner, const PWFilletSize& minimum) const
{
    if (!corner.filletable)
        return PWFilletSize();
    return sizeWithCut(corner, minimum.cut);
}

// ---- corner pieces -------------------------------------------------------------------------

void PWFilleterBase::trimEdges(PWFilletCorner& corner, double cut)
{
    // Only the ends at this corner move; the far ends belong to the neighbouring corners. For the
    // vertex (10,0) and cut 3 the incoming curve ends at (7,0) and the outgoing one starts at
    // (10,3). The callers read vertex() again after this and rely on getting the uncut point.
    corner.inCurve->lastPoint() = corner.vertex() - corner.inDirection * cut;
    corner.outCurve->firstPoint() = corner.vertex() + corner.outDirection * cut;
}

void PWFilleterBase::insertPiece(PWFilletCorner& corner, const PWContour_IF& piece)
{
    insertPieceCurves(corner, piece);
}

bool PWRadiusFilleter::applyCorner(const PWFilletSpecification& /*settings*/, PWFilletCorner& corner,
                                   const PWFilletSize& size) const
{
    // decorateCorners takes false to mean that the corner stayed sharp and records one unset mark
    // for it.
    if (!corner.filletable)
        return false;
    // If the arc went in first, the join would move it to the uncut vertex.
    trimEdges(corner, size.cut);
    const PWPosition pIn = corner.vertex() - corner.inDirection * size.cut;
    // An arc that touches both edges turns as far as the path does. In the example it runs around
    // (7,3) from (7,0), at -90 degrees, through +90 degrees to (10,3).
    insertArc(corner, corner.signedTurn, angleOf(pIn - size.centre), size.radius, size.centre);
    return true;
}

bool PWScoopFilleter::applyCorner(const PWFilletSpecification& /*settings*/, PWFilletCorner& corner,
                                  const PWFilletSize& size) const
{
    if (!corner.filletable)
        return false;
    trimEdges(corner, size.cut);
    const PWPosition pIn = corner.vertex() - corner.inDirection * size.cut;
    const PWContourDef arc = buildCircularArcContour(corner.signedTurn, angleOf(pIn - size.centre), size.radius,
                                                     size.centre);
    // Mirroring keeps both ends in place and turns the bulge away from the vertex: in the example
    // the arc's middle goes from (9.12,0.88) to (7.88,2.12).
    insertPiece(corner, mirrorContourAboutChord(arc));
    return true;
}

bool PWChamferFilleter::applyCorner(const PWFilletSpecification& /*settings*/, PWFilletCorner& corner,
                                    const PWFilletSize& size) const
{
    if (!corner.filletable)
        return false;
    trimEdges(corner, size.cut);
    const PWPosition pIn = corner.vertex() - corner.inDirection * size.cut;
    const PWPosition pOut = corner.vertex() + corner.outDirection * size.cut;
    PWContourDef piece;
    piece.appendCurve(PWLineSegDef(pIn, pOut), /*join=*/false);
    insertPiece(corner, piece);
    return true;
}

bool PWNotchFilleter::applyCorner(const PWFilletSpecification& /*settings*/, PWFilletCorner& corner,
                                  const PWFilletSize& size) const
{
    if (!corner.filletable)
        return false;
    trimEdges(corner, size.cut);
    const PWPosition pIn = corner.vertex() - corner.inDirection * size.cut;
    const PWPosition pOut = corner.vertex() + corner.outDirection * size.cut;
    PWContourDef piece;
    // The inner point of the notch is the centre of the fitting circle, so a right angle gives the
    // square step (7,0), (7,3), (10,3).
    piece.appendCurve(PWLineSegDef(pIn, size.centre), /*join=*/false);
    piece.appendCurve(PWLineSegDef(size.centre, pOut), /*join=*/false);
    insertPiece(corner, piece);
    return true;
}

bool PWLoopTwistFilleter::applyCorner(const PWFilletSpecification& /*settings*/, PWFilletCorner& corner,
                                      const PWFilletSize& size) const
{
    if (!corner.filletable)
        return false;
    const double d = size.cut;
    // h is the angle between an edge and the bisector. A circle at distance d - r from the vertex
    // touches the edges when r = (d - r) * sin(h), which gives the formula below, and its far side
    // then lies at d. A right angle with d = 3 gives r = 1.24 and reach 1.76.
    const double h = edgeAngle(corner) / 2.0;
    // The circle of radius r about C touches both edges at distance t from the vertex.
    const double r = d / (1.0 / std::sin(h) + 1.0);
    const double reach = d - r;
    const PWPosition centre = corner.vertex() + corner.bisector * reach;
    // By Pythagoras, equal to r at a right angle. The max keeps a difference that rounds below 0
    // away from the root.
    const double t = std::sqrt(std::max(0.0, reach * reach - r * r));
    // Both edges run on through the vertex, so they cross there and the loop sits outside.
    corner.inCurve->lastPoint() = corner.vertex() + corner.inDirection * t;
    corner.outCurve->firstPoint() = corner.vertex() - corner.outDirection * t;
    const PWPosition tangent = corner.vertex() - corner.inDirection * t;
    // The path runs past the vertex and comes round the long way, against the direction of the
    // turn: a left turn of 90 degrees becomes a sweep of -270.
    const double loop = 2.0 * kPi - std::fabs(corner.signedTurn);
    const double sweep = signOf(corner) > 0.0f ? -loop : loop;
    // The circle is given inside the corner, but its start is taken opposite the touching point,
    // and the join moves that start to the end of the lengthened incoming edge. This carries the
    // circle through the vertex to the outer side: in the example its centre goes from (8.76,1.24)
    // to (11.24,-1.24).
    insertArc(corner, sweep, angleOf(tangent - centre) + kPi, r, centre);
    return true;
}

bool PWLoopEarFilleter::applyCorner(const PWFilletSpecification& /*settings*/, PWFilletCorner& corner,
                                    const PWFilletSize& size) const
{
    if (!corner.filletable)
        return false;
    trimEdges(corner, size.cut);
    // Equal to half a circle plus the turn. Around the vertex (10,0) with cut 3 the arc starts at
    // (7,0), at 180 degrees, and runs through 270 degrees round the outside to (10,3).
    const double sweep = signOf(corner) * (2.0 * kPi - edgeAngle(corner));
    insertArc(corner, sweep, angleOf(-corner.inDirection), size.cut, corner.vertex());
    return true;
}

bool PWLoopKnotFilleter::applyCorner(const PWFilletSpecification& /*settings*/, PWFilletCorner& corner,
                                     const PWFilletSize& size) const
{
    if (!corner.filletable)
        return false;
    const double d = size.cut;
    const double s = signOf(corner);
    const PWPosition& v = corner.vertex();
    // The edges are not trimmed, because the three arcs form a loop that leaves the vertex and
    // returns to it. Only the direction of this difference is used.
    const double a1 = angleOf((v - corner.inDirection * d) - size.centre);
    // For the vertex (10,0), a left turn of 90 degrees and d = 3, the half circle goes from (10,0)
    // to (10,3), the next arc around the vertex to (7,0), and the last half circle back to (10,0).
    // At other turns the centres given for the half circles do not fit exactly, and the joins
    // bring the arcs together.
    insertArc(corner, s * kPi, a1, d / 2.0, v + corner.outDirection * (d / 2.0));
    insertArc(corner, s * corner.turn, a1 + s * kPi, d, v);
    insertArc(corner, s * kPi, a1 + s * kPi + s * corner.turn, d / 2.0, v - corner.inDirection * (d / 2.0));
    return true;
}

bool PWLoopSwirlFilleter::applyCorner(const PWFilletSpecification& /*settings*/, PWFilletCorner& corner,
                                      const PWFilletSize& size) const
{
    if (!corner.filletable)
        return false;
    const double d = size.cut;
    const double s = signOf(corner);
    const double theta = edgeAngle(corner);
    const PWPosition& v = corner.vertex();
    // The small loop has radius 0.25 d around this point, so its far side along the bisector lies
    // d from the vertex.
    const PWPosition loopCentre = v + corner.bisector * (0.75 * d);
    // This is the distance from the loop's centre to either edge. p1 and p2 are shifted from that
    // centre parallel to an edge, so a circle of this radius around each touches its edge.
    const double curlRadius = std::sin(theta / 2.0) * 0.75 * d;
    const PWPosition p1 = loopCentre + corner.inDirection * (0.25 * d - curlRadius);
    const PWPosition p2 = loopCentre + corner.outDirection * (curlRadius - 0.25 * d);
    const PWPosition toP1 = p1 - v;
    // The distance from the vertex to where the curl touches the edge. With the vertex (10,0), a
    // right angle and d = 4, curlRadius is 2.12, p1 is (6.76,2.12) and t is 3.24, so the incoming
    // edge ends at (6.76,0).
    const double t = std::sqrt(std::max(0.0, toP1.dot(toP1) - curlRadius * curlRadius));
    const PWPosition inEnd = v - corner.inDirection * t;
    corner.inCurve->lastPoint() = inEnd;
    corner.outCurve->firstPoint() = v + corner.outDirection * t;
    // The three arcs meet end to end and must go in in this order. In the example the first
    // reaches the loop at (8.88,2.12), the second runs 270 degrees around (7.88,2.12) to
    // (7.88,1.12), and the third ends at (10,3.24), where the outgoing edge starts.
    insertArc(corner, s * kPi / 2.0, angleOf(inEnd - p1), curlRadius, p1);
    insertArc(corner, s * (2.0 * kPi - theta), angleOf(corner.inDirection), 0.25 * d, loopCentre);
    insertArc(corner, s * kPi / 2.0, angleOf(-corner.outDirection), curlRadius, p2);
    return true;
}

} // namespace Q7_NS
