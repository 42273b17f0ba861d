/*
 * Measures how closely a thumbnail matches the same PDF page drawn by the external pdftoppm
 * program. The comparison runs pdftoppm at the thumbnail's size, reads the PNG it leaves beside
 * the PDF and averages grey levels over small blocks. A run that fails yields no result, which the
 * expectation then reports as a failure of its own.
 */
#include "thumbnail_pdf_likeness.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <cstdio>

namespace pw_test {

std::optional<Likeness> compareWithPDFPage(const QImage& thumbnailImage, const QString& pdf, int pdfPage, int fromX,
                                           int toX)
{
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    const QSize size = thumbnailImage.size();
    const QString stem = pdf + QStringLiteral("-%1").arg(pdfPage);
    QProcess process;
    // With -singlefile the output is exactly the stem plus .png, without a page number, and the
    // load below relies on that name. Both scale options together force the thumbnail's size, so
    // pixels can be compared one to one.
    process.start(pdftoppm, {"-f", QString::number(pdfPage), "-l", QString::number(pdfPage), "-singlefile", "-png",
                             "-scale-to-x", QString::number(size.width()), "-scale-to-y",
                             QString::number(size.height()), pdf, stem});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdftoppm failed: " << process.readAllStandardError().toStdString();
        return std::nullopt;
    }
    const QImage page = QImage(stem + ".png").convertToFormat(QImage::Format_RGB32);
    const QImage thumbnail = thumbnailImage.convertToFormat(QImage::Format_RGB32);
    // An unreadable PNG gives a null image of size 0 by 0, so it is caught here too.
    if (page.size() != size) {
        ADD_FAILURE() << "pdftoppm drew " << page.width() << " by " << page.height();
        return std::nullopt;
    }
    if (qEnvironmentVariableIsSet("PW_KEEP_THUMBNAILS")) {
        thumbnail.save(QDir::temp().filePath(QStringLiteral("pw-thumbnail-%1.png").arg(pdfPage)));
        page.save(QDir::temp().filePath(QStringLiteral("pw-pdf-page-%1.png").arg(pdfPage)));
    }
    constexpr int kBlock = 4;
    double total = 0.0;
    int different = 0;
    int blocks = 0;
    int inked = 0;
    // Only whole blocks count: a height of 10 gives rows at 0 and 4 and leaves out the last two
    // pixels. The columns must lie inside the image and hold at least one block, as the averages
    // divide by the count.
    for (int by = 0; by + kBlock <= size.height(); by += kBlock) {
        for (int bx = fromX; bx + kBlock <= toX; bx += kBlock) {
            double a = 0.0;
            double b = 0.0;
            for (int y = by; y < by + kBlock; ++y) {
                for (int x = bx; x < bx + kBlock; ++x) {
                    a += qGray(thumbnail.pixel(x, y));
                    b += qGray(page.pixel(x, y));
                }
            }
            // This is the difference of the two block means, so opposite differences within a
            // block cancel out. Means of 200 and 150 give 50, which is over 48 and counts as
            // visibly different.
            const double d = std::abs(a - b) / (kBlock * kBlock);
            total += d;
            different += d > 48.0 ? 1 : 0;
            inked += b / (kBlock * kBlock) < 200.0 ? 1 : 0;
            ++blocks;
        }
    }
    std::fprintf(stderr, "PDF page %d: mean block difference %.2f of 255, visibly different blocks %.2f %%\n",
                 pdfPage, total / blocks, 100.0 * different / blocks);
    return Likeness{total / blocks, double(different) / blocks, double(inked) / blocks};
}

void expectAlike(const std::optional<Likeness>& likeness, double leastInk)
{
    ASSERT_TRUE(likeness.has_value());
    // Two blank pages would match perfectly, so a minimum of ink is required for the match to mean
    // something.
    EXPECT_GT(likeness->inkedBlocks, leastInk) << "the page has too little drawn on it to compare";
    EXPECT_LT(likeness->meanDifference, 6.0);
    EXPECT_LT(likeness->differentBlocks, 0.01);
}

bool havePdftoppm() { return !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty(); }

} // namespace pw_test
