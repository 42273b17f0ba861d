/*
 * Builds the outline that text keeps clear of around a graphic, as an upright box or as offset
 * contours, and carries it along when the owner moves. The box is measured in spread coordinates
 * and mapped back to the owner's, while the tight outline is made in the owner's coordinates and
 * mapped forward. Changing the source, type or outset alters no geometry, so update has to follow;
 * setLocation then moves the finished shape and remeasures only a box that has turned.
 */
#include "core_engine/document/q7_runaround.h"

#include "core_engine/document/q7_application_manager_if.h"

#include "core_engine/foundation/q7_log.h"
#include "core_engine/foundation/q7_number.h"
#include "core_engine/geometry/q7_path_operations.h"

#include <algorithm>
#include <cmath>

namespace Q7_NS {

namespace {

constexpr double kMillimetresPerInch = 25.4;

/// The location that undoes loc: angle −a, position R(−a)·(−x, −y).
PWLocation inverseOf(const PWLocation& location)
{
    const double angle = -location.orientation.angle;
    // Placement rotates before it translates, so the way back has to turn the negated position
    // into the owner's axes.
    PWPosition position(-location.position.x, -location.position.y);
    if (std::fabs(angle) >= kPWTolerance)
        position = position.rotated(angle);
    return PWLocation(position, PWOrientation(angle));
}

PWPathDef transformedCopy(const PWPath_IF& source, const PWLocation& location)
{
    PWPathDef copy(source);
    for (PWContour_IFWrapper& contour : copy.contours()) {
        transformContourByLocation(location, contour);
        contour.update();
    }
    copy.update();
    return copy;
}

// An outset can change the kind: bounds 30 wide and 0 high are a Line, but an outset of 2 makes
// them 34 by 4, an Area.
void setKindFromExtents(PWBounds& bounds)
{
    const bool wide = std::fabs(bounds.extents.width) >= kPWTolerance;
    const bool high = std::fabs(bounds.extents.height) >= kPWTolerance;
    bounds.kind = wide && high ? PWBounds::Area : (wide || high ? PWBounds::Line : PWBounds::Point);
}

} // namespace

PWPathDef runaroundOutline(const PWPath_IF& source, const PWLocation& location)
{
    return transformedCopy(source, location);
}

PWBounds runaroundOutlineBounds(const PWPath_IF& source, const PWLocation& location)
{
    return transformedCopy(source, location).bounds();
}

// The shape is copied deeply but the source pointer is shared, so a copy meant for another owner
// needs setSource before its next update.
Runaround::Runaround(const Runaround& other)
    : Persist_IF(other),
      m_enabled(other.m_enabled),
      m_type(other.m_type),
      m_outset(other.m_outset),
      m_source(other.m_source),
      m_shape(other.m_shape ? std::make_unique<Shape>(*other.m_shape) : nullptr),
      m_location(other.m_location)
{
}

Runaround& Runaround::operator=(const Runaround& other)
{
    if (this == &other)
        return *this;
    m_enabled = other.m_enabled;
    m_type = other.m_type;
    m_outset = other.m_outset;
    m_source = other.m_source;
    m_shape = other.m_shape ? std::make_unique<Shape>(*other.m_shape) : nullptr;
    m_location = other.m_location;
    return *this;
}

const Runaround::Shape& Runaround::shown() const
{
    static const Shape kNone;
    return m_shape ? *m_shape : kNone;
}

Runaround::Shape& Runaround::shape()
{
    if (!m_shape)
        m_shape = std::make_unique<Shape>();
    return *m_shape;
}

// Gives 1.905 mm for inches, about 2.117 mm for points (6 pt), about 4.233 mm for picas (1 pc) and
// 2 mm otherwise.
double Runaround::defaultOutset(int workingUnits)
{
    switch (workingUnits) {
    case kUnitsInches:
    case kUnitsInchesFractions:
        return 0.075 * kMillimetresPerInch;
    case kUnitsPoints:
        return 6.0 * kMillimetresPerInch / 72.0;
    case kUnitsPicas:
        return kMillimetresPerInch / 6.0;
    default:
        return 2.0;
    }
}

void Runaround::setEnabled(bool enabled)
{
    if (m_source == nullptr) {
        m_enabled = false;
        return;
    }
    if (m_type == kUnset && enabled) {
        m_type = kTightShape;
        m_outset = defaultOutset(currentWorkingUnits());
    }
    // Comes after the defaults, so an unset runaround switched on over an open outline ends as a
    // bounding box with the default outset.
    if (!m_source->allClosed())
        m_type = kBoundingBox;
    m_enabled = enabled;
}

void Runaround::setType(const int& type)
{
    if (type != kUnset && m_source != nullptr && !m_source->allClosed()) {
        m_type = kBoundingBox;
        return;
    }
    m_type = type;
}

void Runaround::update()
{
    // Switching off does not discard the shape, so the getters go on returning the last one built.
    if (!m_enabled || m_source == nullptr)
        return;
    if (m_type == kUnset || m_type == kBoundingBox)
        rebuildBoundingBox();
    else
        rebuildTightShape();
}

void Runaround::rebuildBoundingBox()
{
    Shape& made = shape();
    made.bounds = runaroundOutlineBounds(*m_source, m_location);
    if (!made.bounds.valid) {
        // An outline with nothing in it keeps no text away.
        made.outline.clear();
        made.outline.update();
        made.localOutline.clear();
        made.localOutline.update();
        return;
    }
    // Each side moves out by the outset: origin (10, 20) with extents 30 by 40 and an outset of 2
    // gives (8, 18) and 34 by 44. The centre needs no change because the growth is even.
    made.bounds.origin.x -= m_outset;
    made.bounds.origin.y -= m_outset;
    made.bounds.extents.width += 2.0 * m_outset;
    made.bounds.extents.height += 2.0 * m_outset;
    setKindFromExtents(made.bounds);
    made.outline = PWPathDef(made.bounds);
    made.localOutline = transformedCopy(made.outline, inverseOf(m_location));
}

void Runaround::rebuildTightShape()
{
    Shape& made = shape();
    if (std::fabs(m_outset) < kPWTolerance) {
        made.localOutline = PWPathDef(*m_source);
    } else {
        PWPathDef offset;
        // A failed offset leaves text wrapping the graphic itself rather than nothing.
        if (offsetPathOutward(offset, *m_source, m_outset))
            made.localOutline = std::move(offset);
        else
            made.localOutline = PWPathDef(*m_source);
    }
    placeLocalOutline();
}

void Runaround::placeLocalOutline()
{
    Shape& made = shape();
    made.outline = transformedCopy(made.localOutline, m_location);
    made.bounds = made.outline.bounds();
}

// Only for a move without a turn: box and owner shift together, so localOutline still holds.
// Origin (8, 18) with extents 34 by 44 moved by (5, 0) becomes (13, 18), with its centre at (30,
// 40).
void Runaround::moveBoundingBox(const PWPosition& offset)
{
    Shape& made = shape();
    made.bounds.origin += offset;
    made.bounds.centre = made.bounds.origin
        + PWPosition(made.bounds.extents.width / 2.0, made.bounds.extents.height / 2.0);
    made.bounds.valid = true;
    made.outline = PWPathDef(made.bounds);
}

void Runaround::setLocation(const PWLocation& location)
{
    const PWLocation previous = m_location;
    m_location = location;
    if (!m_enabled || m_source == nullptr)
        return;
    if (m_type != kBoundingBox) {
        placeLocalOutline();
        return;
    }
    // Turning the graphic changes the size of its upright box, so a shift is not enough.
    if (std::fabs(location.orientation.angle - previous.orientation.angle) >= kPWTolerance) {
        rebuildBoundingBox();
        return;
    }
    moveBoundingBox(location.position - previous.position);
}

void Runaround::persist(Archiver_IF& archiver) const
{
    const char* type = m_type == kUnset ? "unset" : (m_type == kBoundingBox ? "bounding_box" : "tight_shape");
    PlainAttributes attributes;
    attributes.add("enabled", m_enabled ? "1" : "0");
    attributes.add("type", type);
    attributes.addDouble("outset", m_outset);
    archiver.emptyPlainElement("Runaround", attributes);
}

// Fields are set directly, since setEnabled would refuse to switch on while no source is set. Any
// "enabled" value but "0" counts as on, and an unknown type reads as tight.
void Runaround::readAttributes(const AttributeList& attributes)
{
    for (const Attribute& attribute : attributes) {
        if (attribute.first == "enabled") {
            m_enabled = attribute.second != "0";
        } else if (attribute.first == "type") {
            if (attribute.second == "unset")
                m_type = kUnset;
            else if (attribute.second == "bounding_box")
                m_type = kBoundingBox;
            else
                m_type = kTightShape;
        } else if (attribute.first == "outset") {
            const double read = parseSingle(attribute.second);
            // 2500 is held at 1000 and -2500 at -1000; NaN and the infinities become 0, and NaN is
            // logged too because it compares unequal to 0.
            const double outset = std::isfinite(read) ? std::clamp(read, -kMaxOutset, kMaxOutset) : 0.0;
            if (outset != read)
                q7Log("Runaround::readAttributes() outset %g out of range, set to %g, line %d", read, outset,
                      __LINE__);
            m_outset = outset;
        }
    }
}

} // namespace Q7_NS
