#pragma once

#include "core_engine/foundation/q7_value_types.h"

#include <list>
#include <memory>
#include <string>
#include <utility>

namespace Q7_NS {

class DocPresentationContext;
class Ruler;
class ScreenView_IF;

/// Maps a document window's zoom, scroll position and current spread onto one ruler strip and
/// draws the dashed marker that follows the mouse, along the axis its subclass names.
class RulerManager {
public:
    /// The context and the ruler view (neither owned) outlive the manager.
    RulerManager(DocPresentationContext& context, ScreenView_IF& view, bool vertical);
    RulerManager(const RulerManager&) = delete;
    RulerManager& operator=(const RulerManager&) = delete;
    virtual ~RulerManager();

    virtual std::string name() const = 0;
    virtual void portray();
    /// Portrays only what lies from `from` to `to` along the strip (the view's coordinates),
    /// walking no tick beyond a numbered step on either side, as the whole strip would show it
    /// there; for a clip around that stretch.
    void portrayAlong(double from, double to);
    /// The stretch of the strip the view shows, in the strip's own coordinates.
    std::pair<double, double> visibleRange() const;
    /// Whether what lies from `from` to `to` along the strip (the view's coordinates) shows the
    /// same ticks and numbers with the visible range given as with the present one.
    bool sameMarksAlong(double from, double to, const std::pair<double, double>& otherRange);
    /// How far along the strip a number may reach from its tick, in the view's coordinates.
    double numberReach() const;
    bool isVertical() const { return m_Vertical; }
    virtual Ruler* getRuler() { return m_Ruler.get(); }
    virtual void updateZoom();
    virtual void rebuild();
    virtual void updateLocation();
    virtual void updateSize();
    virtual void updateOrigin();
    virtual void updateVisibleRange();
    virtual void portrayMouseMarker();
    /// Appends the marker's area, grown by 1 on every side, when the marker shows.
    virtual void addMouseMarkerBounds(std::list<PWBounds>& bounds);

    void updateAll();
    void setUnits(int units);
    const PWLocation& getLocation() const { return m_Location; }
    /// A view position's coordinate along the strip.
    double alongStrip(const PWPosition& position) const { return m_Vertical ? position.y : position.x; }

protected:
    /// The spread canvas origin in global coordinates; false without a current spread.
    bool spreadCanvasOrigin(PWPosition& origin) const;
    /// The current spread's origin: its node's location plus its bounds' origin.
    bool spreadOrigin(PWPosition& origin) const;
    /// The marker's place along the ruler, in the ruler view's coordinates, from the mouse's
    /// model coordinate on this axis; false when it falls outside the ruler (ends excluded).
    bool marker(double& q) const;
    /// The marker line at q along the ruler, across the whole strip.
    PWPosition markerStart(double q) const;
    PWPosition markerEnd(double q) const;
    void strokeMarker(const PWPosition& from, const PWPosition& to);

    std::unique_ptr<Ruler> m_Ruler;
    DocPresentationContext* m_Context;
    ScreenView_IF* m_View;
    PWLocation m_Location;
    /// The strip runs down beside the view (true) or across above it.
    bool m_Vertical;
};

/// The ruler beside the document view: the ruler strip as it stands.
class VRulerManager final : public RulerManager {
public:
    VRulerManager(DocPresentationContext& context, ScreenView_IF& view) : RulerManager(context, view, true) {}
    std::string name() const override { return "VRulerManager"; }
};

/// The ruler above the document view: the strip turned by a quarter turn.
class HRulerManager final : public RulerManager {
public:
    HRulerManager(DocPresentationContext& context, ScreenView_IF& view) : RulerManager(context, view, false) {}
    std::string name() const override { return "HRulerManager"; }
};

} // namespace Q7_NS
