#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace pw_test {

/// How far a thumbnail is from the PDF page drawn by pdftoppm at the same size. Text is
/// smoothed differently by the two renderers, so ink is compared over blocks of 4 by 4 pixels
/// within the columns [fromX, toX): the mean grey difference of the blocks, and the share of
/// blocks that differ visibly (a missing or misplaced word, line or shape does).
struct Likeness {
    double meanDifference = 0.0;
    double differentBlocks = 0.0;
    double inkedBlocks = 0.0;
};

/// Page `pdfPage` (from 1) of `pdf` drawn by pdftoppm at the thumbnail's size and compared with it.
std::optional<Likeness> compareWithPDFPage(const QImage& thumbnailImage, const QString& pdf, int pdfPage, int fromX,
                                           int toX);
/// Close enough to be the same drawing, with at least `leastInk` of the blocks inked.
void expectAlike(const std::optional<Likeness>& likeness, double leastInk);
bool havePdftoppm();

} // namespace pw_test
