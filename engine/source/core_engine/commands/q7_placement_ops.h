#pragma once

// The object palette's position, size, angle and opacity operations, the window's flip and
// rotate items and the drags and nudges that move graphics, as operations of the graphic
// modification templates; with the placement arithmetic the transform and alignment commands
// share.
//
// Undo never reverses arithmetic: the location operations keep the old location, and the
// operations that reshape (width, height, flip) keep clones of every shape below the element
// with every location and image placement, so that undo gives back the exact outline.

#include "core_engine/commands/q7_graphic_ops.h"
#include "core_engine/geometry/q7_geometry_utilities.h"

#include <vector>

namespace Q7_NS {

/// Moves the element by an offset given in spread coordinates; its angle is kept. Nobody is
/// told.
void translateGraphicGlobal(const PWPosition& offset, DE_IF& element);
/// Turns the element by angle (radians) about a point of its own frame. Nobody is told.
void rotateGraphicAboutPoint(DE_IF& element, const PWPosition& point, double angle);
/// The axis-aligned bounds of the element's shape outline placed in spread coordinates.
PWBounds graphicSpreadBounds(const DE_IF& element);

/// Everything a reshaping operation may change below an element: the locations of the element
/// and of everything below it, and each graphic's shape and image placement, in tree order.
struct GeometryMemento {
    std::vector<PWLocation> locations;
    std::vector<ShapeCopy> shapes;
    std::vector<PWLocation> imageLocations;
    bool changed = false;
};

GeometryMemento captureGeometry(DE_IF& element);
/// Puts the captured geometry back, rebuilds the outlines and lays the flows out again.
void restoreGeometry(DE_IF& element, const GeometryMemento& memento);

/// The location operations' common memento and restore.
template <class Derived, class V>
struct LocationOp {
    using Value = V;
    using Memento = PWLocation;
    static constexpr bool kUseMemento = true;
    static constexpr bool kRunaroundUpdate = true;

    static Memento apply(const Value& value, DE_IF& element)
    {
        Memento old = element.getLocation();
        Derived::move(value, element);
        element.locationChanged();
        return old;
    }

    static void restore(const Value&, DE_IF& element, const Memento& old)
    {
        element.setLocation(old);
        element.locationChanged();
    }
};

/// The smallest x of the outline in spread coordinates becomes the value, within reach.
struct GraphicOp_SetGlobalX : LocationOp<GraphicOp_SetGlobalX, double> {
    static constexpr const char* kName = "GraphicOp_SetGlobalX";
    static bool accept(double& x)
    {
        x = withinReach(x);
        return std::isfinite(x);
    }
    static void move(double x, DE_IF& element);
};

/// The smallest y of the outline in spread coordinates becomes the value, within reach.
struct GraphicOp_SetGlobalY : LocationOp<GraphicOp_SetGlobalY, double> {
    static constexpr const char* kName = "GraphicOp_SetGlobalY";
    static bool accept(double& y)
    {
        y = withinReach(y);
        return std::isfinite(y);
    }
    static void move(double y, DE_IF& element);
};

/// The angle in spread coordinates (radians) becomes the value, about the shape's centre.
struct GraphicOp_SetAngle : LocationOp<GraphicOp_SetAngle, double> {
    static constexpr const char* kName = "GraphicOp_SetAngle";
    static bool accept(double& angle) { return std::isfinite(angle); }
    static void move(double angle, DE_IF& element);
};

/// Turns by the value (radians) about the shape's centre; angles are not normalised.
struct GraphicOp_Rotate : LocationOp<GraphicOp_Rotate, double> {
    static constexpr const char* kName = "GraphicOp_Rotate";
    static bool accept(double& angle) { return std::isfinite(angle); }
    static void move(double angle, DE_IF& element);
};

/// Moves by an offset in spread coordinates (millimetres).
struct GraphicOp_Translate : LocationOp<GraphicOp_Translate, PWPosition> {
    static constexpr const char* kName = "GraphicOp_Translate";
    static bool accept(PWPosition& offset) { return std::isfinite(offset.x) && std::isfinite(offset.y); }
    static void move(const PWPosition& offset, DE_IF& element) { translateGraphicGlobal(offset, element); }
};

/// The operations that reshape: Derived::reshape changes the element and answers whether it
/// did; the memento is the geometry before.
template <class Derived, class V>
struct ReshapeOp {
    using Value = V;
    using Memento = GeometryMemento;
    static constexpr bool kUseMemento = true;
    static constexpr bool kRunaroundUpdate = true;

    static Memento apply(const Value& value, DE_IF& element)
    {
        Memento old = captureGeometry(element);
        old.changed = Derived::reshape(value, element);
        return old;
    }

    static void restore(const Value&, DE_IF& element, const Memento& old)
    {
        if (old.changed)
            restoreGeometry(element, old);
    }
};

/// Width in millimetres, at least 0.01 and at most kLargestCoordinate; the left edge stays. A straight line is measured and
/// stretched in spread coordinates; a graphic without width is left alone.
struct GraphicOp_SetWidth : ReshapeOp<GraphicOp_SetWidth, double> {
    static constexpr const char* kName = "GraphicOp_SetWidth";
    static bool accept(double& width);
    static bool reshape(double width, DE_IF& element);
};

/// Height in millimetres, at least 0.01 and at most kLargestCoordinate; the bottom edge stays.
struct GraphicOp_SetHeight : ReshapeOp<GraphicOp_SetHeight, double> {
    static constexpr const char* kName = "GraphicOp_SetHeight";
    static bool accept(double& height);
    static bool reshape(double height, DE_IF& element);
};

/// 0 mirrors left-right, any other value top-bottom, about the outline's centre; a group is
/// left alone.
struct GraphicOp_Flip : ReshapeOp<GraphicOp_Flip, int> {
    static constexpr const char* kName = "GraphicOp_Flip";
    static bool accept(int&) { return true; }
    static bool reshape(int direction, DE_IF& element);
};

/// The overall opacity, clamped into 0 to 1; a group sets each member, and undo gives each its
/// own.
struct GraphicOp_SetOverallAlpha : StyleAccessorOp<GraphicOp_SetOverallAlpha, double> {
    static constexpr const char* kName = "GraphicOp_SetOverallAlpha";
    static bool accept(double& alpha) { return acceptOpacity(alpha); }
    static double get(const DE_IF& graphic) { return graphic.getOverallAlpha(); }
    static void set(DE_IF& graphic, double alpha) { graphic.setOverallAlpha(alpha); }
};

} // namespace Q7_NS
