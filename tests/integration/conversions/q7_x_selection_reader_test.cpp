// The clipboard reader of the window's pastes against a selection owner run by the test itself,
// on a real X server: ctest runs these under xvfb-run (label e2e); elsewhere they are skipped.
#include "integration/clipboard/q7_x_selection_reader.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

using namespace Q7_NS;
using namespace std::chrono_literals;
using Outcome = XSelectionReader::Outcome;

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

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply != nullptr ? reply->atom : XCB_NONE;
    std::free(reply);
    return found;
}

/// Another program holding the clipboard: answers requests for its text in one form, whole or
/// in increments of `piece` bytes, and can go silent or go away mid-transfer.
class TestOwner {
public:
    struct Behaviour {
        std::string text;
        /// The one form offered.
        const char* target = "UTF8_STRING";
        /// Bytes per increment; 0 gives the text whole.
        std::size_t piece = 0;
        /// The size a transfer in increments announces; the text's own size when unset.
        std::optional<uint32_t> announced = std::nullopt;
        /// Destroys its window after sending this many pieces.
        std::optional<std::size_t> vanishAfter = std::nullopt;
        /// Never answers.
        bool silent = false;
    };

    explicit TestOwner(Behaviour behaviour) : m_behaviour(std::move(behaviour))
    {
        m_connection = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, 0, m_window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        m_clipboard = atom(m_connection, "CLIPBOARD");
        m_target = atom(m_connection, m_behaviour.target);
        m_targets = atom(m_connection, "TARGETS");
        m_incr = atom(m_connection, "INCR");
        // The server may still be letting go of the previous owner's selection, stamped a
        // moment later than "now": asked again until it takes.
        for (int attempt = 0; attempt < 100 && !m_owns; ++attempt) {
            if (attempt > 0)
                std::this_thread::sleep_for(10ms);
            xcb_set_selection_owner(m_connection, m_window, m_clipboard, XCB_CURRENT_TIME);
            xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
                m_connection, xcb_get_selection_owner(m_connection, m_clipboard), nullptr);
            m_owns = owner != nullptr && owner->owner == m_window;
            std::free(owner);
        }
        m_stop = eventfd(0, EFD_CLOEXEC);
        m_thread = std::thread([this] { serve(); });
    }

    ~TestOwner()
    {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(m_stop, &one, sizeof one);
        m_thread.join();
        close(m_stop);
        xcb_disconnect(m_connection);
    }

    bool owns() const { return m_owns; }
    std::size_t bytesSent() const { return m_sent; }

private:
    void notify(const xcb_selection_request_event_t& request, xcb_atom_t property)
    {
        xcb_selection_notify_event_t event{};
        event.response_type = XCB_SELECTION_NOTIFY;
        event.time = request.time;
        event.requestor = request.requestor;
        event.selection = request.selection;
        event.target = request.target;
        event.property = property;
        xcb_send_event(m_connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    }

    void put(xcb_window_t window, xcb_atom_t property, const char* data, std::size_t size)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, property, m_target, 8,
                            static_cast<uint32_t>(size), data);
        m_sent += size;
    }

    void answer(const xcb_selection_request_event_t& request)
    {
        const xcb_atom_t property = request.property != XCB_NONE ? request.property : request.target;
        if (request.target == m_targets) {
            const xcb_atom_t offered[] = {m_targets, m_target};
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32, 2,
                                offered);
            notify(request, property);
        } else if (request.target != m_target) {
            notify(request, XCB_NONE);
        } else if (m_behaviour.piece == 0 || m_behaviour.text.size() <= m_behaviour.piece) {
            put(request.requestor, property, m_behaviour.text.data(), m_behaviour.text.size());
            notify(request, property);
        } else {
            // Told of the requestor's deletions, each of which asks for the next piece.
            const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(m_connection, request.requestor, XCB_CW_EVENT_MASK, &events);
            const uint32_t size = m_behaviour.announced.value_or(static_cast<uint32_t>(m_behaviour.text.size()));
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, m_incr, 32, 1, &size);
            notify(request, property);
            m_requestor = request.requestor;
            m_property = property;
            m_at = 0;
            m_pieces = 0;
            m_incrementing = true;
        }
    }

    /// The requestor deleted the property: the next piece, then an empty one at the end.
    void nextPiece()
    {
        if (m_behaviour.vanishAfter && m_pieces >= *m_behaviour.vanishAfter) {
            xcb_destroy_window(m_connection, m_window);
            m_incrementing = false;
            m_gone = true;
            return;
        }
        const std::size_t size = std::min(m_behaviour.piece, m_behaviour.text.size() - m_at);
        put(m_requestor, m_property, m_behaviour.text.data() + m_at, size);
        m_at += size;
        ++m_pieces;
        if (size == 0)
            m_incrementing = false;
    }

    void serve()
    {
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const uint8_t type = event->response_type & 0x7f;
                if (type == XCB_SELECTION_REQUEST && !m_behaviour.silent && !m_gone)
                    answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
                if (type == XCB_PROPERTY_NOTIFY && m_incrementing) {
                    const auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event);
                    if (change->window == m_requestor && change->atom == m_property &&
                        change->state == XCB_PROPERTY_DELETE)
                        nextPiece();
                }
                std::free(event);
                xcb_flush(m_connection);
            }
            pollfd fds[2] = {{xcb_get_file_descriptor(m_connection), POLLIN, 0}, {m_stop, POLLIN, 0}};
            poll(fds, 2, 100);
            if ((fds[1].revents & POLLIN) != 0 || xcb_connection_has_error(m_connection) != 0)
                return;
        }
    }

    Behaviour m_behaviour;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_clipboard = XCB_NONE, m_target = XCB_NONE, m_targets = XCB_NONE, m_incr = XCB_NONE;
    bool m_owns = false;
    int m_stop = -1;
    std::thread m_thread;
    // The transfer in increments under way (the serving thread's alone).
    bool m_incrementing = false;
    bool m_gone = false;
    xcb_window_t m_requestor = XCB_NONE;
    xcb_atom_t m_property = XCB_NONE;
    std::size_t m_at = 0;
    std::size_t m_pieces = 0;
    std::atomic<std::size_t> m_sent{0};
};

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
        TestOwner owner({.text = c.sent, .target = c.target, .piece = c.piece});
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
        TestOwner owner({.text = text, .piece = c.piece, .announced = c.announced});
        XSelectionReader reader(options(5000ms, kLargest));
        ASSERT_TRUE(reader.waitFor(30s));
        EXPECT_EQ(reader.outcome(), Outcome::TooLarge);
        EXPECT_TRUE(reader.takeText().isEmpty());
        EXPECT_LE(owner.bytesSent(), c.mostSent);
        EXPECT_LE(reader.received(), kLargest);
    }
    // Just within the bound is read whole.
    TestOwner owner({.text = text.substr(0, kLargest), .piece = kPiece});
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
        TestOwner owner({.text = text, .piece = 64 * 1024, .vanishAfter = 3});
        const auto started = std::chrono::steady_clock::now();
        XSelectionReader reader(options(20s));
        ASSERT_TRUE(reader.waitFor(10s));
        EXPECT_EQ(reader.outcome(), Outcome::OwnerGone);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
        EXPECT_TRUE(reader.takeText().isEmpty());
    }
    {
        TestOwner owner({.text = "never sent", .silent = true});
        XSelectionReader reader(options(300ms));
        ASSERT_TRUE(reader.waitFor(10s));
        EXPECT_EQ(reader.outcome(), Outcome::TimedOut);
    }
    {
        TestOwner owner({.text = "\x89PNG", .target = "image/png"});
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
    TestOwner owner({.text = "never sent", .silent = true});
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
