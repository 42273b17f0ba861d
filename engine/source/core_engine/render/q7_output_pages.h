#pragma once

#include "core_engine/foundation/q7_value_types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Q7_NS {

/// The bleed and cut-mark settings an output uses, in millimetres.
struct OutputBleed {
    double left = 0.0;
    double right = 0.0;
    double top = 0.0;
    double bottom = 0.0;
    bool use = false;
    bool exportCutMarks = false;
    double cutMarkLength = 0.0;

    /// Bleed is added only when used; marks only with bleed in use and asked for.
    bool marks() const { return use && exportCutMarks; }
};

/// The largest side of an output page: PDF readers refuse pages beyond 14,400 points.
inline constexpr double kMaxOutputPagePoints = 14400.0;

/// Why a page of this size cannot be written with these settings, or nothing when it can:
/// the page sides must be finite and positive, the bleeds (when used) finite and not
/// negative, and the cut-mark length (when marks are drawn) finite and positive. `pageName`
/// names the page in the message.
std::optional<std::string> checkOutputSettings(const PWExtents& pageSize, const OutputBleed& bleed,
                                               const std::string& pageName);

/// Why an output page of this size in millimetres cannot be written, or nothing: both sides
/// finite, positive and at most kMaxOutputPagePoints once turned into points.
std::optional<std::string> checkOutputPageSize(double width, double height, double unitsPerMillimetre,
                                               const std::string& pageName);

/// The trim edges of one output page: the bleed on each side and the cut-mark length, 0 where
/// unused.
struct TrimMargins {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
    float cutMark = 0.0f;
};

/// One output page: its size in millimetres, where the drawing's origin goes on it, the trim
/// margins its cut marks use, and whether it is clipped to the trim box plus bleed.
struct OutputPagePlan {
    float width = 0.0f;
    float height = 0.0f;
    PWPosition origin;
    TrimMargins margins;
    bool marks = false;

    /// The area inside the cut-mark margin: (c, c) to (W - c, H - c).
    PWBounds clipBounds() const;
};

/// The output page of one body page: `pagePosition` and `pageSize` place it in its spread.
/// In a facing-pages document the odd indices (left-hand pages) swap the left and right
/// bleed. Sums are in single precision.
OutputPagePlan planSinglePage(int64_t pageIndex, bool facingPages, const PWPosition& pagePosition,
                              const PWExtents& pageSize, const OutputBleed& bleed);

/// A booklet sheet side for pages of `pageSize`: two pages wide, with the outer bleeds of a
/// left-hand page (mirrored in a facing-pages document) and a right-hand page, and no bleed at
/// the spine. `origin` is where the left half's page corner goes.
OutputPagePlan planBookletSheet(bool facingPages, const PWExtents& pageSize, const OutputBleed& bleed);

/// The two halves of a booklet sheet side, either side of the spine.
enum class BookletHalf { Left, Right };

/// The clip of one half of a booklet sheet.
PWBounds bookletHalfClip(const OutputPagePlan& sheet, const PWExtents& pageSize, BookletHalf half);

/// A straight mark from the first point to the second, in output-page millimetres.
using MarkLine = std::pair<PWPosition, PWPosition>;

/// The eight corner cut marks: each c long, in the cut-mark margin on the extension of a trim
/// edge (bottom, top, left, right edge in that order, each first at its low end).
std::vector<MarkLine> cornerCutMarks(const OutputPagePlan& page);

/// The two fold marks of a booklet sheet on the spine at x = L + c + page width.
std::vector<MarkLine> bookletFoldMarks(const OutputPagePlan& sheet, float pageWidth);

/// The booklet page list for `pageCount` pages: two 1-based page numbers per sheet side,
/// left half first, 0 for a blank half. The count is rounded up to a multiple of four.
std::vector<unsigned> bookletPageList(uint64_t pageCount);

/// Where a body page goes in reader spreads of a single-sided document: page 1 alone, then
/// pairs (2, 3), (4, 5) ...; the last page of an even count stands alone.
enum class ReaderSpreadSlot { Alone, LeftHalf, RightHalf };
ReaderSpreadSlot readerSpreadSlot(uint64_t pageIndex, uint64_t pageCount);

} // namespace Q7_NS
