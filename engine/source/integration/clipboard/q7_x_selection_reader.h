#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Q7_NS {

/// Another program's text on an X selection (the desktop's clipboard), read over an X
/// connection of its own in a worker thread, so that a long transfer never holds the window's
/// thread. Asks for UTF-8 text first, then plain text in UTF-8, then Latin-1 (or, when made
/// for RTF, for RTF under the names programs give it, kept as bytes); follows transfers
/// in increments; stops as soon as the text passes the largest size allowed, when the owner
/// stops answering or goes away, or when cancelled. Starts reading when made.
class XSelectionReader {
public:
    enum class Outcome {
        Reading,
        /// The text is read whole.
        Read,
        /// No program holds the selection.
        NoOwner,
        /// The owner offers no text in any of the forms asked for.
        NoText,
        /// The text is longer than the largest size allowed; what came was dropped.
        TooLarge,
        /// The owner went away during the transfer.
        OwnerGone,
        /// The owner stopped answering.
        TimedOut,
        Cancelled,
        /// No X connection, or the X server broke it.
        Failed,
    };

    struct Options {
        /// The X display; empty for the one in $DISPLAY.
        std::string display;
        std::string selection = "CLIPBOARD";
        /// The most bytes the text may hold; beyond it the transfer stops.
        std::uint64_t largestBytes = std::uint64_t(64) * 1024 * 1024;
        /// How long the owner may stay silent before the read gives up.
        std::chrono::milliseconds quietLimit{5000};
        /// Reads RTF instead of text: takeBytes() gives it as it came.
        bool rtf = false;
    };

    explicit XSelectionReader(Options options);
    /// Cancels a read still going on and waits for the worker, which stops at once.
    ~XSelectionReader();
    XSelectionReader(const XSelectionReader&) = delete;
    XSelectionReader& operator=(const XSelectionReader&) = delete;

    /// Stops the read; the outcome becomes Cancelled unless it had ended already.
    void cancel();
    /// Waits at most that long for the read to end; whether it has.
    bool waitFor(std::chrono::milliseconds time) const;
    bool finished() const;
    Outcome outcome() const;
    /// The text read (once Read), handed over: a second call gives an empty text.
    QString takeText();
    /// The RTF read (once Read, for a reader made for RTF), handed over as takeText().
    std::string takeBytes();
    /// The bytes received so far, and the size the owner announced for a transfer in increments
    /// (0 when unknown).
    std::uint64_t received() const { return m_received.load(); }
    std::uint64_t announced() const { return m_announced.load(); }
    /// The form the text came in ("UTF8_STRING", "text/plain;charset=utf-8" or "STRING"; for RTF
    /// "text/rtf", "text/richtext" or "application/rtf").
    std::string target() const;

private:
    struct Connection;
    void run();
    Outcome read(Connection& x);
    void end(Outcome outcome, QString text, std::string target, std::string bytes = std::string());

    const Options m_options;
    /// Written by cancel() to wake the worker out of its wait for the X server.
    int m_wake = -1;
    std::atomic<bool> m_cancelled{false};
    std::atomic<std::uint64_t> m_received{0};
    std::atomic<std::uint64_t> m_announced{0};
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_ended;
    Outcome m_outcome = Outcome::Reading;
    QString m_text;
    std::string m_bytes;
    std::string m_target;
    std::thread m_worker;
};

} // namespace Q7_NS
