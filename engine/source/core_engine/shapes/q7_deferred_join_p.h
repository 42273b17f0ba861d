#pragma once

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_curve.h"

#include <cstddef>
#include <list>
#include <memory>
#include <vector>

namespace Q7_NS::shapes_detail {

/// Stands in for a working contour while its corners are decorated in order, so that a
/// corner's insertion does not walk the rest of the outline. Inserting at the corner's place
/// joins the new curve and the outgoing curve at once, as the contour itself does; the
/// translation that the contour then carries on to every later curve is recorded instead,
/// and replayed curve by curve, with the same arithmetic in the same order, when the chain
/// reaches those curves. Repeated translations that are already joined are replayed as one.
/// Every other operation first brings the whole contour up to date and then forwards to it.
///
/// Curves edited through pointers rather than through this object must be brought up to date
/// first with `prepareCorner`; `finish` leaves the contour exactly as the contour's own
/// insertions would have.
class PWDeferredJoinContour : public PWContour_IF {
public:
    explicit PWDeferredJoinContour(PWContourDef& target);
    PWDeferredJoinContour(const PWDeferredJoinContour&) = delete;
    PWDeferredJoinContour& operator=(const PWDeferredJoinContour&) = delete;
    ~PWDeferredJoinContour() override = default;

    /// Brings every curve up to and including the corner's outgoing one (all of them for the
    /// end) up to date, and takes that position, which must be one of the target's own, as
    /// the one where insertions may be deferred.
    void prepareCorner(PWCurveList::iterator outPosition);
    /// For a caller that knows that every curve after the prepared outgoing one will have
    /// both its ends rewritten, by later corners and before anything reads them: their
    /// translations cannot show, so the pending ones and all later ones are dropped.
    void dropLaterTranslations();
    /// Replays every recorded translation.
    void finish();

    void persist(Archiver_IF& archiver) const override;
    std::unique_ptr<PWContour_IF> clone() const override;
    const PWCurveList& curves() const override;
    PWCurveList& curves() override;
    void appendCurve(const PWCurve_IF& curve, bool join) override;
    /// At the prepared position: the deferred insertion. Anywhere else: the target's own.
    PWCurveList::iterator insertCurve(PWCurveList::iterator position, const PWCurve_IF& curve) override;
    PWCurveList::iterator eraseCurve(PWCurveList::iterator position) override;
    void clearCurves() override;
    bool isEmpty() const override;
    void getControllers(std::list<PWVertexGroup>& groups) override;
    void update() override;
    PWBounds bounds() const override;
    bool isClosed() const override;
    void setClosed(bool closed) override;
    bool isHole() const override;
    void setHole(bool hole) override;
    void setEndPointsCoincident(bool coincident) override;
    bool endPointsCoincident() const override;
    PWPosition startPosition() const override;
    PWPosition endPosition() const override;
    double length() const override;
    PWLocation getPosTanNormal(const double& distance) const override;
    void appendPoints(std::list<PWPosition>& points) const override;
    void appendFlattened(std::list<PWPosition>& points, int count) const override;

private:
    /// `count` consecutive translations after which the previous curve ended at `end`.
    struct Run {
        PWPosition end;
        size_t count = 0;
    };

    /// Replays the recorded translations on the first curve that owes them.
    void catchUpOne() const;
    /// Applies m_runs to a curve through translate, filling m_scratch with where the curve
    /// ends after each translation; first and last are the curve's own end points.
    template <typename Translate, typename Keeps>
    void replayRuns(const PWPosition& first, const PWPosition& last, Translate translate,
                    Keeps zeroTranslationKeepsCurve) const;
    /// Contour operations read and write any curve: none may owe a translation then.
    PWContourDef& current() const;
    static void appendRun(std::vector<Run>& runs, const PWPosition& end, size_t count);

    PWContourDef& m_target;
    /// Set when a curve without points makes the joining rules skip curves; every insertion
    /// is then the target's own.
    bool m_eager = false;
    bool m_prepared = false;
    bool m_laterCurvesRewritten = false;
    PWCurveList::iterator m_preparedPosition;
    /// The curves from here to the end owe the translations recorded in m_runs (none when
    /// it is empty): where the curve before this one ended after each of them, in order.
    /// Catching up leaves the contour this object stands for unchanged, so reading
    /// operations may do it.
    mutable PWCurveList::iterator m_pendingFrom;
    mutable std::vector<Run> m_runs;
    /// The runs being built for the next curve, kept to reuse its storage.
    mutable std::vector<Run> m_scratch;
};

} // namespace Q7_NS::shapes_detail
