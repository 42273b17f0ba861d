#pragma once
// Another program holding the X clipboard, for the tests of pasting from one: a selection owner
// on an X connection of its own, serving its text in a thread.

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace pw_test {

inline xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply != nullptr ? reply->atom : XCB_NONE;
    std::free(reply);
    return found;
}

/// Another program holding the clipboard: answers requests for its text in one form, whole or
/// in increments of `piece` bytes, and can go silent or go away mid-transfer.
class XSelectionOwner {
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
        /// Stops answering, still holding the selection, after sending this many pieces.
        std::optional<std::size_t> stallAfter = std::nullopt;
        /// Never answers.
        bool silent = false;
    };

    explicit XSelectionOwner(Behaviour behaviour) : m_behaviour(std::move(behaviour))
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
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            xcb_set_selection_owner(m_connection, m_window, m_clipboard, XCB_CURRENT_TIME);
            xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
                m_connection, xcb_get_selection_owner(m_connection, m_clipboard), nullptr);
            m_owns = owner != nullptr && owner->owner == m_window;
            std::free(owner);
        }
        m_stop = eventfd(0, EFD_CLOEXEC);
        m_thread = std::thread([this] { serve(); });
    }

    ~XSelectionOwner()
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
        if (m_behaviour.stallAfter && m_pieces >= *m_behaviour.stallAfter) {
            m_incrementing = false;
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

} // namespace pw_test
