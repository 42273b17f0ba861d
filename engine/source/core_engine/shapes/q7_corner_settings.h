#pragma once

#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/foundation/q7_persist.h"

namespace Q7_NS {

/// Corner decoration kinds; the values are what documents and palettes use.
enum PWCornerType : int {
    PWCornerRadius = 0,
    PWCornerScoop = 1,
    PWCornerChamfer = 2,
    PWCornerNotch = 3,
    PWCornerTwist = 4,
    PWCornerEar = 5,
    PWCornerKnot = 6,
    PWCornerSwirl = 7,
};

/// How a corner size is measured: a percentage of the shorter adjacent edge, or millimetres.
enum PWCornerUnits : int { PWCornerPercent = 0, PWCornerExact = 1 };

/// Bits of the interior-angle ranges whose corners a corner setting decorates.
enum PWCornerAngleRange : unsigned {
    PWAngleAcute = 1,        ///< below 90 degrees
    PWAngleRight = 2,        ///< 90 degrees
    PWAngleObtuse = 4,       ///< above 90 and below 180
    PWAngleReflexLow = 8,    ///< from 180 to below 270
    PWAngleThreeQuarter = 16, ///< 270 degrees
    PWAngleReflexHigh = 32,  ///< above 270
    PWAngleAll = 63,
};

/// One corner decoration: its kind and size; writes "CornerSpecification".
class PWFilletSpecification : public Persist_IF {
public:
    PWFilletSpecification() = default;
    PWFilletSpecification(int type, int units, double size, int smoothing)
        : type(type), units(units), size(size), smoothing(smoothing) {}
    PWFilletSpecification(const PWFilletSpecification&) = default;
    PWFilletSpecification& operator=(const PWFilletSpecification&) = default;
    ~PWFilletSpecification() override = default;

    void persist(Archiver_IF& archiver) const override;
    /// Reads a "CornerSpecification" element's attributes over the current values: unknown
    /// type or units words leave the field as it is; the size is stored at single precision.
    void restore(const AttributeList& attributes);

    /// The persisted word of a type: any value outside 0 to 6 is written as "swirl".
    static const char* typeWord(int type);

    int type = PWCornerRadius;
    int units = PWCornerPercent;
    /// Percent of the shorter adjacent edge, or millimetres with exact units.
    double size = 10.0;
    /// For chamfer and notch: percentage size of the radius fillets put on the corners the
    /// cut creates; 0 for none.
    int smoothing = 0;
    /// Carried along with every copy and never written.
    int scale = 100;
};

/// The corner decoration of a whole outline: which corners, and whether they share the
/// smallest size; writes "ContourCornerSpecification".
class PWContourFilletSpecification : public Persist_IF {
public:
    PWContourFilletSpecification() = default;
    PWContourFilletSpecification(const PWFilletSpecification& corner, bool matchMinSize, unsigned angleRanges)
        : corner(corner), match_min_size(matchMinSize), angle_ranges(angleRanges) {}
    PWContourFilletSpecification(const PWContourFilletSpecification&) = default;
    PWContourFilletSpecification& operator=(const PWContourFilletSpecification&) = default;
    ~PWContourFilletSpecification() override = default;

    void persist(Archiver_IF& archiver) const override;
    /// Reads the element's own attributes; the nested corner is read separately and handed
    /// over with `setCorner` when it closes.
    void restore(const AttributeList& attributes);
    /// Takes over a corner read inside this element.
    void setCorner(const PWFilletSpecification& read) { corner = read; }

    PWFilletSpecification corner;
    /// Every decorated corner gets the size of the smallest one (exact units only).
    bool match_min_size = false;
    unsigned angle_ranges = PWAngleAll;
};

bool operator==(const PWFilletSpecification& a, const PWFilletSpecification& b);
bool operator==(const PWContourFilletSpecification& a, const PWContourFilletSpecification& b);

} // namespace Q7_NS
