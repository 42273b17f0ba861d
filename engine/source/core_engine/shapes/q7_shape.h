#pragma once

#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/foundation/q7_persist.h"
#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/shapes/q7_vertex_group_controls.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace Q7_NS {

/// The geometry of a graphic: its outline, the handles that edit it, its aspect constraint and
/// a snapshot kept while the user reshapes it. Every transformation acts about the outline's
/// origin and leaves the caches stale: callers run `update` afterwards.
class PWShape_IF : public Persist_IF {
public:
    ~PWShape_IF() override = default;

    virtual std::unique_ptr<PWShape_IF> clone() const = 0;
    virtual std::string getClassName() const = 0;
    virtual void translate(const PWPosition& offset) = 0;
    /// (x factor, y factor); an aspect-constrained shape scales by the x factor alone.
    virtual void scale(const std::pair<double, double>& factors) = 0;
    virtual void flip(bool vertical) = 0;
    /// Radians about (0, 0).
    virtual void rotate(const double angle) = 0;
    /// x by f; an aspect-constrained shape scales y by the same f so that it keeps its proportions.
    virtual void scaleByFactor(const double f) = 0;
    virtual void prepareChange() = 0;
    virtual bool isAspectFixed() const = 0;
    virtual bool isAspectLocked() const = 0;
    /// Throws Q7DomainError when the outline has no width or height (the lock stays set).
    virtual void lockAspect() = 0;
    virtual void unlockAspect() = 0;
    /// Unconstrained: the bounds' width / height, Q7DomainError when there is none.
    virtual double getAspectRatio() const = 0;
    virtual void update() = 0;
    virtual PWBounds getBounds() const = 0;
    virtual const PWPathDef& getPath() const = 0;
    /// Null when the outline cannot be edited point by point.
    virtual PWPathDef* getEditablePath() = 0;
    virtual bool hasEditablePath() const = 0;
    virtual bool hasEditableControls() const = 0;
    virtual std::size_t getControlCount() const = 0;
    /// Replaces controls by clones of the shape's own.
    virtual void copyControls(PWVertexGroupControls& controls) const = 0;
    /// Throws std::out_of_range("vector::_M_range_check") for an index past the controls;
    /// null for a shape without controls.
    virtual const PWVertexGroupControl_IF* getControl(std::size_t index) const = 0;
    virtual PWVertexGroupControl_IF* getControl(std::size_t index) = 0;
    virtual void saveGeometry() = 0;
    virtual void discardSavedGeometry() = 0;
    virtual bool hasSavedGeometry() const = 0;
    virtual const PWPathDef& getSavedPath() const = 0;
    /// Nothing without a snapshot; the snapshot stays until discarded.
    virtual void restoreGeometry() = 0;
    virtual bool isShape() const = 0;
    virtual bool isStraightLine() const = 0;
    /// Radians from the first to the second point of a straight line; 0 otherwise.
    virtual double getLineAngle() const = 0;

protected:
    PWShape_IF() = default;
    PWShape_IF(const PWShape_IF&) = default;
    PWShape_IF& operator=(const PWShape_IF&) = default;
};

/// Any outline: presets, frames, lines, curves, imported outlines. Writes "GenericShape".
/// Its controls point into its own outline and are rebuilt whenever the outline's curves are.
class GenericShape : public PWShape_IF {
public:
    GenericShape();
    /// constrained sets both aspect flags and stores the outline's ratio (1 when it has none).
    GenericShape(const PWPathDef& path, bool constrained);
    GenericShape(const PWContour_IF& contour, bool constrained);
    GenericShape(const PWPath_IF& path, bool constrained);
    /// Copies the outline, the snapshot and both aspect flags; the controls are rebuilt.
    GenericShape(const GenericShape& other);
    GenericShape& operator=(const GenericShape&) = delete;
    ~GenericShape() override = default;

    /// "GenericShape" with "aspect_ratio" "fixed" or "locked" when constrained, and its "Path".
    void persist(Archiver_IF& archiver) const override;
    /// The document reader's start of "GenericShape": "aspect_ratio" "fixed" sets both flags,
    /// "locked" the lock alone.
    void readAttributes(const AttributeList& attributes);
    /// The reader's end of "GenericShape", once the "Path" child is in: caches, the stored
    /// ratio and the controls follow the read outline.
    void completeLoad();

    std::unique_ptr<PWShape_IF> clone() const override;
    std::string getClassName() const override { return "GenericShape"; }
    void translate(const PWPosition& offset) override;
    void scale(const std::pair<double, double>& factors) override;
    void flip(bool vertical) override;
    void rotate(const double angle) override;
    void scaleByFactor(const double f) override;
    void prepareChange() override {}
    bool isAspectFixed() const override { return m_aspectFixed; }
    bool isAspectLocked() const override { return m_aspectLocked; }
    void lockAspect() override;
    void unlockAspect() override;
    double getAspectRatio() const override;
    void update() override { m_path.update(); }
    PWBounds getBounds() const override { return m_path.bounds(); }
    const PWPathDef& getPath() const override { return m_path; }
    PWPathDef* getEditablePath() override { return &m_path; }
    bool hasEditablePath() const override { return true; }
    bool hasEditableControls() const override { return true; }
    std::size_t getControlCount() const override { return controls().size(); }
    void copyControls(PWVertexGroupControls& controls) const override { controls = this->controls(); }
    const PWVertexGroupControl_IF* getControl(std::size_t index) const override;
    PWVertexGroupControl_IF* getControl(std::size_t index) override;
    void saveGeometry() override;
    void discardSavedGeometry() override { m_hasSavedPath = false; }
    bool hasSavedGeometry() const override { return m_hasSavedPath; }
    const PWPathDef& getSavedPath() const override { return m_savedPath; }
    void restoreGeometry() override;
    bool isShape() const override { return true; }
    bool isStraightLine() const override;
    double getLineAngle() const override;

    /// Replaces the outline by a copy of path's contours and caches; the controls are not
    /// rebuilt (the star keeps none).
    void assignOutline(const PWPath_IF& path);

private:
    friend void buildVertexGroupControls(GenericShape& shape);

    bool isConstrained() const { return m_aspectFixed || m_aspectLocked; }
    /// The controls, made from the outline when first asked for since it was last replaced:
    /// most graphics of a document are never reshaped, and their controls would only take
    /// room.
    PWVertexGroupControls& controls() const;
    /// Drops the controls; the next ask makes them from the outline as it is then.
    void forgetControls();
    void storeRatioOrOne();
    void scaleContours(double x, double y);

    PWPathDef m_path;
    PWPathDef m_savedPath;
    bool m_hasSavedPath = false;
    bool m_aspectFixed = false;
    bool m_aspectLocked = false;
    double m_aspectRatio = 1.0;
    mutable PWVertexGroupControls m_controls;
    mutable bool m_controlsMade = false;
};

/// A parametric star whose outline is built once from its radii and point count; its
/// vertices cannot be edited one by one. Writes "StarShape".
class StarShape : public PWShape_IF {
public:
    /// The most points a star may have: more would only build outlines nobody can see, and
    /// a file asking for millions would exhaust memory.
    static constexpr uint32_t kMaxPoints = 1000;

    StarShape();
    /// Builds the outline: 2 × points vertices alternating outer and inner, the first outer
    /// one straight up from the centre (0, 0). points is clamped to [0, kMaxPoints].
    StarShape(const double innerRadius, const double outerRadius, int points);
    StarShape(const StarShape& other) = default;
    StarShape& operator=(const StarShape&) = delete;
    ~StarShape() override = default;

    /// "StarShape" with "inner_rad", "outer_rad", "num_pts", and the "GenericShape" of its outline.
    void persist(Archiver_IF& archiver) const override;
    /// The document reader's start of "StarShape". Radii that are not finite or are negative
    /// read as 0, a point count outside [0, kMaxPoints] is clamped; each with a logged warning.
    void readAttributes(const AttributeList& attributes);
    /// The reader's end of the inner "GenericShape": its outline becomes the star's.
    void takeOutline(const GenericShape& read);

    double innerRadius() const { return m_innerRad; }
    double outerRadius() const { return m_outerRad; }
    uint32_t pointCount() const { return m_numPts; }

    std::unique_ptr<PWShape_IF> clone() const override;
    std::string getClassName() const override { return "StarShape"; }
    void translate(const PWPosition& offset) override { m_starOutline.translate(offset); }
    void scale(const std::pair<double, double>& factors) override { m_starOutline.scale(factors); }
    void flip(bool vertical) override { m_starOutline.flip(vertical); }
    void rotate(const double angle) override { m_starOutline.rotate(angle); }
    void scaleByFactor(const double f) override { m_starOutline.scaleByFactor(f); }
    void prepareChange() override {}
    bool isAspectFixed() const override { return m_starOutline.isAspectFixed(); }
    bool isAspectLocked() const override { return m_starOutline.isAspectLocked(); }
    void lockAspect() override { m_starOutline.lockAspect(); }
    void unlockAspect() override { m_starOutline.unlockAspect(); }
    double getAspectRatio() const override { return m_starOutline.getAspectRatio(); }
    void update() override { m_starOutline.update(); }
    PWBounds getBounds() const override { return m_starOutline.getBounds(); }
    const PWPathDef& getPath() const override { return m_starOutline.getPath(); }
    PWPathDef* getEditablePath() override { return nullptr; }
    bool hasEditablePath() const override { return false; }
    bool hasEditableControls() const override { return false; }
    std::size_t getControlCount() const override { return 0; }
    void copyControls(PWVertexGroupControls&) const override {}
    const PWVertexGroupControl_IF* getControl(std::size_t) const override { return nullptr; }
    PWVertexGroupControl_IF* getControl(std::size_t) override { return nullptr; }
    void saveGeometry() override { m_starOutline.saveGeometry(); }
    void discardSavedGeometry() override { m_starOutline.discardSavedGeometry(); }
    bool hasSavedGeometry() const override { return m_starOutline.hasSavedGeometry(); }
    const PWPathDef& getSavedPath() const override { return m_starOutline.getSavedPath(); }
    void restoreGeometry() override;
    bool isShape() const override { return true; }
    bool isStraightLine() const override { return false; }
    double getLineAngle() const override { return 0.0; }

private:
    void buildContour();

    double m_innerRad = 0.0;
    double m_outerRad = 0.0;
    uint32_t m_numPts = 0;
    GenericShape m_starOutline;
};

/// Scales each vertex group of the contour by the factors, moving all its points to the
/// scaled position of its first one; caches are left stale.
void scaleContour(const std::pair<double, double>& factors, PWContour_IF& contour);

} // namespace Q7_NS
