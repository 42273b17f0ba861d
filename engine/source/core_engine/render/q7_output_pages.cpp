/*
 * Works out the geometry of output pages: sheet size, origin, clips, cut and fold marks, and the
 * order in which pages fill booklet sheets and reader spreads. The check functions return a
 * message instead of throwing, and the planning functions do not repeat those checks, so a caller
 * validates settings first. A plan then carries its margins to the clip and mark functions, which
 * derive their coordinates from it and so agree on where the trim edges and spine lie.
 */
#include "core_engine/render/q7_output_pages.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace Q7_NS {

namespace {

std::string number(double value)
{
    std::ostringstream out;
    // The classic locale keeps a point as decimal separator and adds no digit grouping, whatever
    // the global locale is.
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

// The finite test is there for infinity, which would pass the comparison; NaN fails either way.
bool isPositive(double value) { return std::isfinite(value) && value > 0.0; }

// Offsets and sizes of output pages are summed in single precision, as the media boxes
// have always been computed.
float f(double value) { return static_cast<float>(value); }

/// Grows the plan's pages by the bleed, its left and right edges as they fall on this sheet,
/// and by the cut marks around it; (x, y) is where the pages' origin lands without either.
void addBleedAndMarks(OutputPagePlan& plan, const OutputBleed& bleed, double leftBleed, double rightBleed, float x,
                      float y)
{
    // Bleed goes on before the marks, so the mark margin lies outside it. A page 210 wide with
    // bleeds of 3 and marks of 5 becomes 216, then 226, and an x of 0 moves to 3, then 8.
    if (bleed.use) {
        plan.margins.left = f(leftBleed);
        plan.margins.right = f(rightBleed);
        plan.margins.top = f(bleed.top);
        plan.margins.bottom = f(bleed.bottom);
        plan.width = plan.width + plan.margins.left + plan.margins.right;
        plan.height = plan.height + plan.margins.top + plan.margins.bottom;
        x = plan.margins.left + x;
        y = plan.margins.bottom + y;
    }
    if (bleed.marks()) {
        const float c = f(bleed.cutMarkLength);
        plan.marks = true;
        plan.margins.cutMark = c;
        plan.width = plan.width + 2.0f * c;
        plan.height = plan.height + 2.0f * c;
        x = x + c;
        y = y + c;
    }
    plan.origin = PWPosition(x, y);
}

} // namespace

std::optional<std::string> checkOutputSettings(const PWExtents& pageSize, const OutputBleed& bleed,
                                               const std::string& pageName)
{
    if (!isPositive(pageSize.width) || !isPositive(pageSize.height))
        return pageName + " has an unusable size of " + number(pageSize.width) + " x " + number(pageSize.height)
            + " mm: both sides must be positive numbers";
    if (bleed.use) {
        const std::pair<const char*, double> edges[] = {
            {"left", bleed.left}, {"right", bleed.right}, {"top", bleed.top}, {"bottom", bleed.bottom}};
        for (const auto& [edge, value] : edges) {
            if (!std::isfinite(value) || value < 0.0)
                return std::string("The ") + edge + " bleed of " + number(value)
                    + " mm cannot be used: bleeds must be zero or positive numbers";
        }
    }
    // The length is checked only when marks are drawn, so an unused bad value does not block the
    // output.
    if (bleed.marks() && !isPositive(bleed.cutMarkLength))
        return "The cut mark length of " + number(bleed.cutMarkLength)
            + " mm cannot be used: it must be a positive number";
    return std::nullopt;
}

std::optional<std::string> checkOutputPageSize(double width, double height, double unitsPerMillimetre,
                                               const std::string& pageName)
{
    // The products are tested, not the millimetres, so a size that overflows in the conversion is
    // refused too.
    const double widthPoints = width * unitsPerMillimetre;
    const double heightPoints = height * unitsPerMillimetre;
    if (!isPositive(widthPoints) || !isPositive(heightPoints))
        return pageName + " would have an unusable size of " + number(width) + " x " + number(height) + " mm";
    if (widthPoints > kMaxOutputPagePoints || heightPoints > kMaxOutputPagePoints)
        return pageName + " would be " + number(width) + " x " + number(height)
            + " mm, larger than a PDF page may be (" + number(kMaxOutputPagePoints / unitsPerMillimetre)
            + " mm on each side)";
    return std::nullopt;
}

PWBounds OutputPagePlan::clipBounds() const
{
    const float c = margins.cutMark;
    // Without marks c is 0 and the clip is the whole page, bleed included.
    return PWBounds(PWPosition(c, c), PWPosition(width - c, height - c));
}

OutputPagePlan planSinglePage(int64_t pageIndex, bool facingPages, const PWPosition& pagePosition,
                              const PWExtents& pageSize, const OutputBleed& bleed)
{
    OutputPagePlan plan;
    // Indices count from 0, so index 1, the second page, is the first left-hand one. With a left
    // bleed of 2 and a right bleed of 5, it gets 5 on its left.
    const bool mirrored = facingPages && pageIndex % 2 == 1;
    plan.width = f(pageSize.width);
    plan.height = f(pageSize.height);
    // The negated position cancels the page's place in its spread: a page at x = 210 with a left
    // bleed of 3 and no marks gets origin -207, which puts its corner at 3.
    addBleedAndMarks(plan, bleed, mirrored ? bleed.right : bleed.left, mirrored ? bleed.left : bleed.right,
                     -f(pagePosition.x), -f(pagePosition.y));
    return plan;
}

OutputPagePlan planBookletSheet(bool facingPages, const PWExtents& pageSize, const OutputBleed& bleed)
{
    OutputPagePlan plan;
    plan.width = 2.0f * f(pageSize.width);
    plan.height = f(pageSize.height);
    // The left half is a left-hand page: its outer edge has the right-hand page's inner bleed
    // in a facing-pages document.
    addBleedAndMarks(plan, bleed, facingPages ? bleed.right : bleed.left, bleed.right, 0.0f, 0.0f);
    return plan;
}

PWBounds bookletHalfClip(const OutputPagePlan& sheet, const PWExtents& pageSize, BookletHalf half)
{
    const bool rightHalf = half == BookletHalf::Right;
    const float a = sheet.margins.cutMark;
    const float pw = f(pageSize.width);
    // Both halves share this edge, so they meet without gap or overlap. With pages 210 wide,
    // bleeds of 3 and marks of 5, the spine is at 218; the left half runs from 5 to 218, the right
    // from 218 to 431.
    const float spine = pw + sheet.margins.left + a;
    const float left = rightHalf ? spine : a;
    const float right = rightHalf ? 2.0f * pw + sheet.margins.left + sheet.margins.right + a : spine;
    const float top = f(pageSize.height) + sheet.margins.top + sheet.margins.bottom + a;
    return PWBounds(PWPosition(left, a), PWPosition(right, top));
}

std::vector<MarkLine> cornerCutMarks(const OutputPagePlan& page)
{
    const double w = page.width;
    const double h = page.height;
    const float c = page.margins.cutMark;
    // These four are the trim edges, inside both the mark margin and the bleed. Each mark runs
    // inwards from the sheet's edge for c, so it stops where the bleed begins.
    const double bottom = page.margins.bottom + c;
    const double top = page.height - c - page.margins.top;
    const double left = page.margins.left + c;
    const double right = page.width - c - page.margins.right;
    return {
        {PWPosition(0, bottom), PWPosition(c, bottom)},   {PWPosition(w, bottom), PWPosition(w - c, bottom)},
        {PWPosition(0, top), PWPosition(c, top)},         {PWPosition(w, top), PWPosition(w - c, top)},
        {PWPosition(left, 0), PWPosition(left, c)},       {PWPosition(left, h), PWPosition(left, h - c)},
        {PWPosition(right, 0), PWPosition(right, c)},     {PWPosition(right, h), PWPosition(right, h - c)},
    };
}

std::vector<MarkLine> bookletFoldMarks(const OutputPagePlan& sheet, float pageWidth)
{
    const float c = sheet.margins.cutMark;
    // Must stay the same sum as the spine in bookletHalfClip, or the fold marks would miss the
    // line where the halves meet.
    const double spine = sheet.margins.left + c + pageWidth;
    return {{PWPosition(spine, 0), PWPosition(spine, c)},
            {PWPosition(spine, sheet.height), PWPosition(spine, sheet.height - c)}};
}

std::vector<unsigned> bookletPageList(uint64_t pageCount)
{
    // The outer remainder leaves multiples of four alone: 6 becomes 8, 8 stays 8, and 0 gives an
    // empty list.
    const uint64_t rounded = pageCount + (4 - pageCount % 4) % 4;
    const uint64_t sides = rounded / 2;
    std::vector<unsigned> list;
    list.reserve(2 * sides);
    auto entry = [pageCount](uint64_t page) { return page > pageCount ? 0u : static_cast<unsigned>(page); };
    for (uint64_t k = 1; k <= sides; ++k) {
        // k counts up from the front while h counts down from the back, and the sides alternate
        // which goes left. Six pages round to 8 and give (0, 1), (2, 0), (6, 3), (4, 5), as 7 and
        // 8 are blank.
        const uint64_t h = rounded + 1 - k;
        const bool odd = k % 2 == 1;
        list.push_back(entry(odd ? h : k));
        list.push_back(entry(odd ? k : h));
    }
    return list;
}

ReaderSpreadSlot readerSpreadSlot(uint64_t pageIndex, uint64_t pageCount)
{
    if (pageIndex == 0)
        return ReaderSpreadSlot::Alone;
    // Odd indices open a pair. With four pages, index 3 has no partner and stands alone; with
    // five, it pairs with index 4.
    if (pageIndex % 2 == 1)
        return pageIndex + 1 == pageCount ? ReaderSpreadSlot::Alone : ReaderSpreadSlot::LeftHalf;
    return ReaderSpreadSlot::RightHalf;
}

} // namespace Q7_NS
