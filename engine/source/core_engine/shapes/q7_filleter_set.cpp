/*
 * Decorates the corners of a path in one pass, or in two when the cuts are to be smoothed.
 * applyToPath analyses every contour into a record, may level the sizes across all of them, lets
 * decorateCorners cut each record's corners in order and appends the results to the output. With
 * smoothing, applyFillets runs it twice over one marks vector: the first pass stores an entry for
 * each resulting corner, the second rounds only the marked ones. This holds only while both passes
 * meet the corners in the same order and number.
 */
#include "core_engine/shapes/q7_filleter_set.h"

#include "core_engine/shapes/q7_deferred_join_p.h"

#include "core_engine/geometry/q7_geometry_utilities.h"

#include <loki/Singleton.h>

#include <algorithm>
#include <cmath>
#include <list>

namespace Q7_NS {

namespace {

/// Where the chain stands with its corner marks: none, recording the corners a cut made,
/// or reading them back to smooth exactly those.
class CornerMarks {
public:
    // The mode is settled once, here, so that recording does not turn into reading as the vector
    // grows.
    explicit CornerMarks(std::vector<bool>* marks)
        : m_marks(marks), m_recording(marks != nullptr && marks->empty()) {}

    bool reading() const { return m_marks != nullptr && !m_recording; }
    bool recording() const { return m_recording; }
    void record(bool set, unsigned count)
    {
        m_marks->insert(m_marks->end(), count, set);
    }
    /// The next mark; past the recorded ones a corner counts as unmarked.
    bool next()
    {
        if (m_next >= m_marks->size())
            return false;
        return (*m_marks)[m_next++];
    }
    // The position may run past the recorded marks; next() answers false from there on.
    void skip(size_t count) { m_next += count; }

private:
    std::vector<bool>* m_marks;
    bool m_recording;
    size_t m_next = 0;
};

/// The smallest cut, radius and chord over the corners the settings decorate, each
/// taken separately.
PWFilletSize minimumSize(const std::list<PWFilletContour>& records, unsigned angleRanges)
{
    // Corners with cut 5 and radius 2, and with cut 3 and radius 4, give cut 3 and radius 2, a
    // pair that belongs to neither. With no selected corner the default size comes back.
    PWFilletSize minimum;
    bool first = true;
    for (const PWFilletContour& record : records) {
        for (size_t j = 0; j < record.corners.size(); ++j) {
            if (!record.corners[j].filletable || (record.angleRanges[j] & angleRanges) == 0)
                continue;
            const PWFilletSize& size = record.sizes[j];
            minimum.cut = first ? size.cut : std::min(minimum.cut, size.cut);
            minimum.radius = first ? size.radius : std::min(minimum.radius, size.radius);
            minimum.chord = first ? size.chord : std::min(minimum.chord, size.chord);
            first = false;
        }
    }
    return minimum;
}

void matchSizes(std::list<PWFilletContour>& records, const PWContourFilletSpecification& settings,
                const PWFilleter_IF& filleter)
{
    // Taken before the loop, which overwrites the sizes it is computed from.
    const PWFilletSize minimum = minimumSize(records, settings.angle_ranges);
    for (PWFilletContour& record : records) {
        for (size_t j = 0; j < record.corners.size(); ++j) {
            const bool selected = record.corners[j].filletable
                && (record.angleRanges[j] & settings.angle_ranges) != 0;
            // The filleter chooses which measure is made equal, such as the chord for chamfers,
            // and derives the others from the corner's own angle.
            record.sizes[j] = selected ? filleter.matchedSize(settings.corner, record.corners[j], minimum)
                                       : PWFilletSize();
        }
    }
}

/// Applies the filleter to the selected corners of one contour, in order, with the result of
/// inserting every piece through the contour itself but for rounding. The pieces go in
/// through a stand-in that defers the joins of the curves beyond the corner, because carrying
/// each join to the end of the list made an outline of n corners cost O(n²); the stand-in
/// moves each curve once, so every outline, open or closed, decorated wholly or in part,
/// costs O(n).
void decorateCorners(PWFilletContour& record, const PWContourFilletSpecification& settings,
                     const PWFilleter_IF& filleter, CornerMarks& cornerMarks)
{
    std::vector<bool> decorate(record.corners.size());
    for (size_t j = 0; j < record.corners.size(); ++j) {
        // next() is called for every corner, even one that cannot be filleted, because each corner
        // owns one mark. Testing filletable first would skip the call and shift the marks of all
        // later corners.
        const bool selected = cornerMarks.reading() ? cornerMarks.next()
                                                    : (record.angleRanges[j] & settings.angle_ranges) != 0;
        decorate[j] = record.corners[j].filletable && selected;
    }

    const unsigned newCorners = filleter.newCornerCount();
    shapes_detail::PWDeferredJoinContour working(record.contour);
    for (size_t j = 0; j < record.corners.size(); ++j) {
        PWFilletCorner& corner = record.corners[j];
        bool filleted = false;
        if (decorate[j]) {
            PWContour_IF* const own = corner.contour;
            if (own == &record.contour) {
                // The filleter writes the corner's two curves directly: they must be current.
                working.prepareCorner(corner.outPosition);
                corner.contour = &working;
            }
            filleted = filleter.applyCorner(settings.corner, corner, record.sizes[j]);
            corner.contour = own;
        }
        // The marks describe the corners of the result, not of the source. If a cut makes two
        // corners out of one, it stores two true marks, while a corner left sharp stores a single
        // false one.
        if (cornerMarks.recording())
            cornerMarks.record(filleted, filleted ? newCorners : 1u);
    }
    // When the last corners stay sharp, the curves behind the last cut still owe their join.
    working.finish();
}

} // namespace

PWFilleterSet::PWFilleterSet()
{
    m_filleters[PWCornerRadius] = std::make_unique<PWRadiusFilleter>();
    m_filleters[PWCornerScoop] = std::make_unique<PWScoopFilleter>();
    m_filleters[PWCornerChamfer] = std::make_unique<PWChamferFilleter>();
    m_filleters[PWCornerNotch] = std::make_unique<PWNotchFilleter>();
    m_filleters[PWCornerTwist] = std::make_unique<PWLoopTwistFilleter>();
    m_filleters[PWCornerEar] = std::make_unique<PWLoopEarFilleter>();
    m_filleters[PWCornerKnot] = std::make_unique<PWLoopKnotFilleter>();
    m_filleters[PWCornerSwirl] = std::make_unique<PWLoopSwirlFilleter>();
}

PWFilleterSet::~PWFilleterSet() = default;

PWFilleterSet& PWFilleterSet::instance()
{
    return Loki::SingletonHolder<PWFilleterSet>::Instance();
}

const PWFilleter_IF& PWFilleterSet::getFilleter(int type) const
{
    const auto found = m_filleters.find(type);
    if (found == m_filleters.end())
        return m_fallback;
    return *found->second;
}

bool PWFilleterSet::applyFillets(const PWPath_IF& source, const PWContourFilletSpecification& settings,
                                 PWPathDef& output) const
{
    if (&source == &output) {
        // Clearing the output would lose the outline being decorated.
        const PWPathDef copy(output);
        // The copy is a different object from output, so the call goes only one level deep.
        return applyFillets(copy, settings, output);
    }
    output.clear();
    const PWFilleter_IF& filleter = getFilleter(settings.corner.type);
    const bool smoothing = settings.corner.smoothing != 0 && filleter.needsSmoothing();
    std::vector<bool> marks;
    const bool ok = applyToPath(source, settings, output, smoothing ? &marks : nullptr);
    if (!ok || !smoothing)
        return ok;

    // The smoothing amount becomes a percentage: 50 asks for a cut of 2 where the shorter edge at
    // a marked corner is 4. The angle mask selects nothing in this pass, because the filled marks
    // take its place.
    const PWContourFilletSpecification smoother(
        PWFilletSpecification(PWCornerRadius, PWCornerPercent, static_cast<double>(settings.corner.smoothing), 0),
        /*matchMinSize=*/false, PWAngleAll);
    const PWPathDef cut(output);
    output.clear();
    // A successful first pass has met a filletable corner and recorded it, so marks is filled and
    // this pass reads. If it finds no filletable corner it has appended nothing, and the cut
    // outline is put back unsmoothed.
    if (!applyToPath(cut, smoother, output, &marks))
        output = cut;
    return ok;
}

bool PWFilleterSet::applyToPath(const PWPath_IF& source, const PWContourFilletSpecification& settings,
                                PWPathDef& output, std::vector<bool>* marks) const
{
    CornerMarks cornerMarks(marks);
    const PWFilleter_IF& filleter = getFilleter(settings.corner.type);

    std::list<PWFilletContour> records;
    bool any = false;
    for (const PWContour_IFWrapper& contour : source.contours()) {
        records.emplace_back();
        // The call stands before the "or" so that it runs for every contour; the other way round,
        // analysis would stop after the first success.
        any = analyseContour(contour, settings, records.back()) || any;
    }
    // Left before anything is appended, so output is still as the caller passed it in.
    if (!any)
        return false;

    // The minimum is taken over all contours of the path, not contour by contour. Percent sizes
    // are not levelled and stay relative to each corner's own edges.
    if (settings.match_min_size && settings.corner.units == PWCornerExact)
        matchSizes(records, settings, filleter);

    auto sourceContour = source.contours().begin();
    for (PWFilletContour& record : records) {
        const PWContour_IF& original = *sourceContour++;
        if (!record.hasFilletableCorner) {
            // Every pass counts these corners alike, so the marks of later contours stay aligned.
            if (cornerMarks.recording())
                cornerMarks.record(false, static_cast<unsigned>(record.cornerCount));
            else if (cornerMarks.reading())
                cornerMarks.skip(record.cornerCount);
            // The source contour is passed on, because the record's working copy is empty by now.
            // Its poly-lines stay whole and it gets no closing segment.
            output.appendContour(original, /*update=*/false);
            continue;
        }
        decorateCorners(record, settings, filleter, cornerMarks);
        output.appendContour(record.contour, /*update=*/false);
    }
    // The contours went in without an update, so a single one here serves them all.
    output.update();
    return true;
}

bool PWFilleterSet::analyseContour(const PWContour_IF& contour, const PWContourFilletSpecification& settings,
                                   PWFilletContour& record) const
{
    record.hasFilletableCorner = false;
    record.corners.clear();
    record.sizes.clear();
    record.angleRanges.clear();
    record.cornerCount = 0;
    const PWCurveList& curves = contour.curves();
    // One curve that is not a poly-line is left as it is, while a single poly-line gets its joints
    // from the split below.
    if (curves.empty() || (curves.size() == 1 && curves.front().typeCode() != PWCurveType::PolyLine))
        return false;

    record.contour = PWContourDef(contour);
    if (containsPolyLine(record.contour))
        record.contour = splitPolyLinesIntoSegments(record.contour);
    // Has to come before the analysis: the closing corner is taken between the last curve and the
    // first, and isContourClockwise does not add an edge that is not drawn.
    appendClosingSegment(record.contour);

    const PWFilleter_IF& filleter = getFilleter(settings.corner.type);
    const bool filletable = analyseCorners(record.contour, record.corners, filleter);
    // Taken before the corners are cleared, since applyToPath counts marks by it even for a
    // contour it leaves alone.
    record.cornerCount = record.corners.size();
    if (!filletable) {
        // The corners hold pointers and a list position into this contour, so both are emptied
        // together.
        record.contour.clearCurves();
        record.corners.clear();
        return false;
    }

    record.hasFilletableCorner = true;
    record.clockwise = isContourClockwise(record.contour);
    // Sharp corners get entries too, so one index means the same corner in corners, sizes and
    // angleRanges.
    for (const PWFilletCorner& corner : record.corners) {
        record.sizes.push_back(filleter.computeSize(settings.corner, corner));
        record.angleRanges.push_back(cornerAngleRange(corner, record.clockwise));
    }
    return true;
}

unsigned cornerAngleRange(const PWFilletCorner& corner, bool contourClockwise)
{
    if (!corner.filletable)
        return 0;
    const float sign = corner.signedTurn >= 0.0f ? 1.0f : -1.0f;
    // The sign tells on which side of the path the interior lies. On a counterclockwise contour a
    // left turn of 90 gives 90, and a right turn of 90 gives -90, which becomes 270 below. On a
    // clockwise contour the sign is flipped first, so there the right turn gives 90.
    float interior = (180.0f - corner.turnDegrees) * sign;
    if (contourClockwise)
        interior = -interior;
    if (interior < 0.0f)
        interior += 360.0f;
    // The two single angles are tested before the ranges, since 90 would otherwise count as obtuse
    // and 270 as high reflex.
    if (std::fabs(interior - 90.0f) < 1e-6f)
        return PWAngleRight;
    if (std::fabs(interior - 270.0f) < 1e-6f)
        return PWAngleThreeQuarter;
    if (interior < 90.0f)
        return PWAngleAcute;
    if (interior < 180.0f)
        return PWAngleObtuse;
    if (interior < 270.0f)
        return PWAngleReflexLow;
    if (interior <= 360.0f)
        return PWAngleReflexHigh;
    return 0;
}

} // namespace Q7_NS
