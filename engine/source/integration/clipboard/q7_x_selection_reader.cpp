#include "integration/clipboard/q7_x_selection_reader.h"

#include <xcb/xcb.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace Q7_NS {

namespace {

using Clock = std::chrono::steady_clock;

struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <class T> using XReply = std::unique_ptr<T, FreeDeleter>;
using XEvent = XReply<xcb_generic_event_t>;

/// The forms of text asked for, best first.
constexpr std::array<const char*, 3> kTextTargets = {"UTF8_STRING", "text/plain;charset=utf-8", "STRING"};
/// The names programs give RTF, best first.
constexpr std::array<const char*, 3> kRTFTargets = {"text/rtf", "text/richtext", "application/rtf"};
static_assert(kRTFTargets.size() == kTextTargets.size());
/// The property of our window the owner writes into.
constexpr const char* kProperty = "PW_SELECTION_TEXT";
/// A property is read in pieces of this many 32-bit units: no single reply grows huge.
constexpr std::uint32_t kPieceUnits = 1024 * 1024;
/// How often a silent wait looks whether the owner is still there.
constexpr std::chrono::milliseconds kOwnerCheck{200};

} // namespace

/// One X connection with a window of its own, the atoms the read needs, and waits for the
/// owner's events that give up on cancel, silence or the owner's end.
struct XSelectionReader::Connection {
    explicit Connection(XSelectionReader& owner) : reader(owner) {}
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    XSelectionReader& reader;
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = XCB_NONE;
    xcb_atom_t selection = XCB_NONE;
    xcb_atom_t property = XCB_NONE;
    xcb_atom_t incr = XCB_NONE;
    std::array<xcb_atom_t, kTextTargets.size()> targets{};
    /// The selection's owner when the read began.
    xcb_window_t owner = XCB_NONE;
    /// Why the last wait gave up.
    Outcome failure = Outcome::Failed;

    ~Connection()
    {
        if (connection != nullptr)
            xcb_disconnect(connection);
    }

    bool broken() const { return connection == nullptr || xcb_connection_has_error(connection) != 0; }

    xcb_atom_t atom(const char* name) const
    {
        const xcb_intern_atom_cookie_t cookie =
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
        XReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
        return reply ? reply->atom : XCB_NONE;
    }

    bool ownerAlive() const
    {
        xcb_generic_error_t* error = nullptr;
        XReply<xcb_get_window_attributes_reply_t> reply(
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, owner), &error));
        std::free(error);
        return reply != nullptr;
    }

    /// The next event the test accepts; null, with the reason in `failure`, when the read is
    /// cancelled, the owner goes away or stays silent too long, or the connection breaks.
    template <class Accept> XEvent waitForEvent(Accept accept);
    /// Takes the text the owner put into our property, whole or in increments; NoText when the
    /// property holds no text.
    Outcome takeProperty(std::string& bytes);
    /// Reads the property in pieces and deletes it; NoText when it holds no 8-bit data.
    Outcome readProperty(std::string& bytes, std::uint64_t limit);
};

template <class Accept> XEvent XSelectionReader::Connection::waitForEvent(Accept accept)
{
    Clock::time_point heard = Clock::now();
    Clock::time_point checked = heard;
    for (;;) {
        if (reader.m_cancelled) {
            failure = Outcome::Cancelled;
            return nullptr;
        }
        if (broken()) {
            failure = Outcome::Failed;
            return nullptr;
        }
        while (XEvent event{xcb_poll_for_event(connection)}) {
            heard = Clock::now();
            if (event->response_type != 0 && accept(*event))
                return event;
        }
        const Clock::time_point now = Clock::now();
        if (now - checked >= kOwnerCheck) {
            checked = now;
            if (!ownerAlive()) {
                failure = broken() ? Outcome::Failed : Outcome::OwnerGone;
                return nullptr;
            }
        }
        if (now - heard >= reader.m_options.quietLimit) {
            failure = Outcome::TimedOut;
            return nullptr;
        }
        // Woken by the X server, by cancel(), or in time to look at the owner again.
        std::array<pollfd, 2> fds{{{xcb_get_file_descriptor(connection), POLLIN, 0}, {reader.m_wake, POLLIN, 0}}};
        const auto slice = std::min<Clock::duration>(kOwnerCheck, reader.m_options.quietLimit - (now - heard));
        const int milliseconds =
            std::max(1, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(slice).count()));
        poll(fds.data(), fds.size(), milliseconds);
    }
}

XSelectionReader::Outcome XSelectionReader::Connection::readProperty(std::string& bytes, std::uint64_t limit)
{
    std::uint32_t offset = 0;
    for (;;) {
        // Deleted with the last piece: for a transfer in increments that asks for the next one.
        XReply<xcb_get_property_reply_t> piece(xcb_get_property_reply(
            connection, xcb_get_property(connection, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, offset, kPieceUnits),
            nullptr));
        if (!piece)
            return broken() ? Outcome::Failed : Outcome::NoText;
        const int length = xcb_get_property_value_length(piece.get());
        if (piece->format != 8 && (length > 0 || piece->bytes_after > 0)) {
            xcb_delete_property(connection, window, property);
            return Outcome::NoText;
        }
        // Left in place: deleting it would ask an owner sending in increments for more.
        if (bytes.size() + static_cast<std::uint64_t>(length) + piece->bytes_after > limit)
            return Outcome::TooLarge;
        bytes.append(static_cast<const char*>(xcb_get_property_value(piece.get())), static_cast<std::size_t>(length));
        reader.m_received.fetch_add(static_cast<std::uint64_t>(length));
        if (piece->bytes_after == 0)
            return Outcome::Read;
        offset += static_cast<std::uint32_t>(length) / 4;
        if (reader.m_cancelled)
            return Outcome::Cancelled;
    }
}

XSelectionReader::Outcome XSelectionReader::Connection::takeProperty(std::string& bytes)
{
    const std::uint64_t limit = reader.m_options.largestBytes;
    XReply<xcb_get_property_reply_t> head(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr));
    if (!head)
        return broken() ? Outcome::Failed : Outcome::NoText;
    if (head->type != incr || incr == XCB_NONE)
        return readProperty(bytes, limit);

    // In increments: the property names a lower bound of the size; deleting it asks for the
    // first piece, and every piece read and deleted asks for the next, up to an empty one.
    if (head->format == 32 && xcb_get_property_value_length(head.get()) >= 4) {
        std::uint32_t announced = 0;
        std::memcpy(&announced, xcb_get_property_value(head.get()), sizeof announced);
        reader.m_announced = announced;
        if (announced > limit)
            return Outcome::TooLarge;
        bytes.reserve(announced);
    }
    xcb_delete_property(connection, window, property);
    xcb_flush(connection);
    for (;;) {
        XEvent piece = waitForEvent([&](const xcb_generic_event_t& event) {
            const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            return (event.response_type & 0x7f) == XCB_PROPERTY_NOTIFY && notify.window == window &&
                   notify.atom == property && notify.state == XCB_PROPERTY_NEW_VALUE;
        });
        if (!piece)
            return failure;
        const std::size_t before = bytes.size();
        const Outcome taken = readProperty(bytes, limit);
        xcb_flush(connection);
        if (taken != Outcome::Read)
            return taken == Outcome::NoText ? Outcome::Failed : taken;
        if (bytes.size() == before)
            return Outcome::Read;
    }
}

XSelectionReader::XSelectionReader(Options options) : m_options(std::move(options))
{
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_worker = std::thread([this] { run(); });
}

XSelectionReader::~XSelectionReader()
{
    cancel();
    if (m_worker.joinable())
        m_worker.join();
    if (m_wake >= 0)
        close(m_wake);
}

void XSelectionReader::cancel()
{
    m_cancelled = true;
    if (m_wake >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(m_wake, &one, sizeof one);
    }
}

bool XSelectionReader::waitFor(std::chrono::milliseconds time) const
{
    std::unique_lock lock(m_mutex);
    return m_ended.wait_for(lock, time, [this] { return m_outcome != Outcome::Reading; });
}

bool XSelectionReader::finished() const
{
    std::lock_guard lock(m_mutex);
    return m_outcome != Outcome::Reading;
}

XSelectionReader::Outcome XSelectionReader::outcome() const
{
    std::lock_guard lock(m_mutex);
    return m_outcome;
}

QString XSelectionReader::takeText()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_text, QString());
}

std::string XSelectionReader::target() const
{
    std::lock_guard lock(m_mutex);
    return m_target;
}

std::string XSelectionReader::takeBytes()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_bytes, std::string());
}

void XSelectionReader::end(Outcome outcome, QString text, std::string target, std::string bytes)
{
    {
        std::lock_guard lock(m_mutex);
        m_outcome = outcome;
        m_text = std::move(text);
        m_bytes = std::move(bytes);
        m_target = std::move(target);
    }
    m_ended.notify_all();
}

void XSelectionReader::run()
{
    Connection x(*this);
    Outcome outcome = Outcome::Failed;
    if (m_wake >= 0) {
        x.connection = xcb_connect(m_options.display.empty() ? nullptr : m_options.display.c_str(), nullptr);
        outcome = x.broken() ? Outcome::Failed : read(x);
    }
    if (outcome != Outcome::Read)
        end(m_cancelled ? Outcome::Cancelled : outcome, QString(), std::string());
}

XSelectionReader::Outcome XSelectionReader::read(Connection& x)
{
    const xcb_setup_t* setup = xcb_get_setup(x.connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (screens.rem == 0)
        return Outcome::Failed;
    x.selection = x.atom(m_options.selection.c_str());
    x.property = x.atom(kProperty);
    x.incr = x.atom("INCR");
    const std::array<const char*, 3>& names = m_options.rtf ? kRTFTargets : kTextTargets;
    for (std::size_t i = 0; i < names.size(); ++i)
        x.targets[i] = x.atom(names[i]);
    if (x.broken())
        return Outcome::Failed;

    x.window = xcb_generate_id(x.connection);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(x.connection, 0, x.window, screens.data->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);

    XReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(x.connection, xcb_get_selection_owner(x.connection, x.selection), nullptr));
    if (!owner)
        return Outcome::Failed;
    if (owner->owner == XCB_NONE)
        return Outcome::NoOwner;
    x.owner = owner->owner;

    // Owners may refuse a request stamped "now": a real server time comes from a change of our
    // own property.
    xcb_change_property(x.connection, XCB_PROP_MODE_APPEND, x.window, x.property, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(x.connection);
    XEvent stamp = x.waitForEvent([&](const xcb_generic_event_t& event) {
        const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        return (event.response_type & 0x7f) == XCB_PROPERTY_NOTIFY && notify.window == x.window &&
               notify.atom == x.property;
    });
    if (!stamp)
        return x.failure;
    const xcb_timestamp_t time = reinterpret_cast<const xcb_property_notify_event_t*>(stamp.get())->time;

    for (std::size_t i = 0; i < names.size(); ++i) {
        if (x.targets[i] == XCB_NONE)
            continue;
        xcb_delete_property(x.connection, x.window, x.property);
        xcb_convert_selection(x.connection, x.window, x.selection, x.targets[i], x.property, time);
        xcb_flush(x.connection);
        XEvent answer = x.waitForEvent([&](const xcb_generic_event_t& event) {
            const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
            return (event.response_type & 0x7f) == XCB_SELECTION_NOTIFY && notify.requestor == x.window &&
                   notify.selection == x.selection;
        });
        if (!answer)
            return x.failure;
        if (reinterpret_cast<const xcb_selection_notify_event_t*>(answer.get())->property == XCB_NONE)
            continue; // not in this form: the next one
        std::string bytes;
        const Outcome taken = x.takeProperty(bytes);
        if (taken == Outcome::NoText)
            continue;
        if (taken != Outcome::Read)
            return taken;
        // Some owners end the text with the C string's zero.
        if (!bytes.empty() && bytes.back() == '\0')
            bytes.pop_back();
        if (m_options.rtf) {
            end(Outcome::Read, QString(), names[i], std::move(bytes));
            return Outcome::Read;
        }
        const auto size = static_cast<qsizetype>(bytes.size());
        QString text = std::strcmp(names[i], "STRING") == 0 ? QString::fromLatin1(bytes.data(), size)
                                                            : QString::fromUtf8(bytes.data(), size);
        std::string().swap(bytes);
        end(Outcome::Read, std::move(text), names[i]);
        return Outcome::Read;
    }
    return Outcome::NoText;
}

} // namespace Q7_NS
