// The clipboard reader of the window's pastes against a selection owner run by the test itself,
// on a real X server: ctest runs these under xvfb-run (label e2e); elsewhere they are skipped.
#include "integration/clipboard/q7_x_selection_reader.h"
#include "integration/conversions/x_selection_owner.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

using namespace Q7_NS;
using namespace std::chrono_literals;
using Outcome = XSelectionReader::Outcome;
using pw_test::XSelectionOwner;

namespace {

bool onX()
{
    if (std::getenv("PW_X_CLIPBOARD_TEST") == nullptr || std::getenv("DISPLAY") == nullptr)
        return false;
    // The X server starts afresh when its last client leaves, refusing connections meanwhile:
    // one connection stays open for the whole run.
    static xcb_connection_t* const keeper = xcb_connect(nullptr, nullptr);
    return xcb_connection_has_error(keeper) == 0;
}

/// A text of about that many bytes, with two- and three-byte characters that pieces of any
/// size cut through.
std::string mixedText(std::size_t bytes)
{
    std::string text;
    text.reserve(bytes + 16);
    for (std::size_t i = 0; text.size() < bytes; ++i)
        text += i % 7 == 0 ? "\xc3\xa9t\xc3\xa9 \xe2\x82\xac " : "word ";
    return text;
}

XSelectionReader::Options options(std::chrono::milliseconds quiet = 5000ms,
                                  uint64_t largest = uint64_t(64) * 1024 * 1024)
{
    XSelectionReader::Options options;
    options.quietLimit = quiet;
    options.largestBytes = largest;
    return options;
}

} // namespace

TEST(XSelectionReaderOverX, ReadsTextWholeOrInIncrementsInTheBestFormOffered)
{
    if (!onX())
        GTEST_SKIP() << "runs only on an X server (label e2e)";
    const std::string large = mixedText(3 * 1024 * 1024);
    struct Case {
        const char* name;
        std::string sent;
        const char* target;
        std::size_t piece;
        QString expected;
    } cases[] = {
        {"small UTF-8", "d\xc3\xa9j\xc3\xa0 vu \xe2\x82\xac", "UTF8_STRING", 0, QString::fromUtf8("déjà vu €")},
        {"plain text in UTF-8 only", "na\xc3\xafve", "text/plain;charset=utf-8", 0, QString::fromUtf8("naïve")},
        {"Latin-1 only", "caf\xe9", "STRING", 0, QString::fromUtf8("café")},
        {"a C string's zero dropped", std::string("zero\0", 5), "UTF8_STRING", 0, QStringLiteral("zero")},
        {"3 MB in pieces of 64 KB", large, "UTF8_STRING", 64 * 1024, QString::fromStdString(large)},
        {"3 MB in pieces of 1000 bytes", large, "UTF8_STRING", 1000, QString::fromStdString(large)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XSelectionOwner owner({.text = c.sent, .target = c.target, .piece = c.piece});
        ASSERT_TRUE(owner.owns());
        XSelectionReader reader(options());
        ASSERT_TRUE(reader.waitFor(30s));
        ASSERT_EQ(reader.outcome(), Outcome::Read);
        EXPECT_EQ(reader.target(), c.target);
        const QString text = reader.takeText();
        EXPECT_EQ(text.size(), c.expected.size());
        EXPECT_TRUE(text == c.expected);
        EXPECT_TRUE(reader.takeText().isEmpty()) << "the text is handed over once";
        if (c.piece != 0) {
            EXPECT_EQ(reader.announced(), c.sent.size());
        }
    }
}

TEST(XSelectionReaderOverX, StopsAtTheLargestSizeWhileReading)
{
    if (!onX())
        GTEST_SKIP() << "runs only on an X server (label e2e)";
    constexpr uint64_t kLargest = 1024 * 1024;
    constexpr std::size_t kPiece = 64 * 1024;
    const std::string text = mixedText(4 * 1024 * 1024);
    struct Case {
        const char* name;
        std::size_t piece;
        std::optional<uint32_t> announced;
        /// The most the owner may have sent before the reader stopped it.
        std::size_t mostSent;
    } cases[] = {
        // An honest announcement is refused before the first piece is read (the reader's
        // window going away may ask for one).
        {"announced", kPiece, std::nullopt, kPiece},
        // Owners announce a lower bound only: the pieces are counted as they come, and the
        // transfer ends a piece or two past the bound (the reader's window going away asks for
        // one more), far short of the whole text.
        {"announced too small", kPiece, 1000, kLargest + 3 * kPiece},
        {"whole", 0, std::nullopt, text.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XSelectionOwner owner({.text = text, .piece = c.piece, .announced = c.announced});
        XSelectionReader reader(options(5000ms, kLargest));
        ASSERT_TRUE(reader.waitFor(30s));
        EXPECT_EQ(reader.outcome(), Outcome::TooLarge);
        EXPECT_TRUE(reader.takeText().isEmpty());
        EXPECT_LE(owner.bytesSent(), c.mostSent);
        EXPECT_LE(reader.received(), kLargest);
    }
    // Just within the bound is read whole.
    XSelectionOwner owner({.text = text.substr(0, kLargest), .piece = kPiece});
    XSelectionReader reader(options(5000ms, kLargest));
    ASSERT_TRUE(reader.waitFor(30s));
    EXPECT_EQ(reader.outcome(), Outcome::Read);
}

TEST(XSelectionReaderOverX, GivesUpWhenTheOwnerGoesSilentGoesAwayOrOffersNoText)
{
    if (!onX())
        GTEST_SKIP() << "runs only on an X server (label e2e)";
    const std::string text = mixedText(2 * 1024 * 1024);
    {
        // Gone mid-transfer: seen long before the silence would time out.
        XSelectionOwner owner({.text = text, .piece = 64 * 1024, .vanishAfter = 3});
        const auto started = std::chrono::steady_clock::now();
        XSelectionReader reader(options(20s));
        ASSERT_TRUE(reader.waitFor(10s));
        EXPECT_EQ(reader.outcome(), Outcome::OwnerGone);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
        EXPECT_TRUE(reader.takeText().isEmpty());
    }
    {
        XSelectionOwner owner({.text = "never sent", .silent = true});
        XSelectionReader reader(options(300ms));
        ASSERT_TRUE(reader.waitFor(10s));
        EXPECT_EQ(reader.outcome(), Outcome::TimedOut);
    }
    {
        XSelectionOwner owner({.text = "\x89PNG", .target = "image/png"});
        XSelectionReader reader(options());
        ASSERT_TRUE(reader.waitFor(10s));
        EXPECT_EQ(reader.outcome(), Outcome::NoText);
    }
    // The owners above are gone, and with them the selection's owner.
    XSelectionReader reader(options());
    ASSERT_TRUE(reader.waitFor(10s));
    EXPECT_EQ(reader.outcome(), Outcome::NoOwner);
}

TEST(XSelectionReaderOverX, CancelStopsAWaitingReadAtOnce)
{
    if (!onX())
        GTEST_SKIP() << "runs only on an X server (label e2e)";
    XSelectionOwner owner({.text = "never sent", .silent = true});
    {
        XSelectionReader reader(options(60s));
        EXPECT_FALSE(reader.waitFor(200ms));
        const auto cancelled = std::chrono::steady_clock::now();
        reader.cancel();
        ASSERT_TRUE(reader.waitFor(1s));
        EXPECT_LT(std::chrono::steady_clock::now() - cancelled, 100ms);
        EXPECT_EQ(reader.outcome(), Outcome::Cancelled);
    }
    // Dropped while waiting: the destructor does not wait for the owner either.
    const auto dropped = std::chrono::steady_clock::now();
    {
        XSelectionReader reader(options(60s));
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - dropped, 1s);
}
