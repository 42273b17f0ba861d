#pragma once

#include <functional>

namespace Q7_NS {

/// The slow end of a save, where the file is flushed to the disk and renamed over the old one,
/// run on a worker thread while the window thread goes on with the program's own events
/// (repaints, timers): a disk that lags shows as a short wait, never as a frozen window. The
/// user's input waits in the queue meanwhile, in order, and is handled as soon as the file is in
/// place: nothing typed, clicked or turned is lost.
class SaveCommitWait {
public:
    /// Runs `commit` on a worker thread and returns its result once it has ended, which the
    /// caller sees exactly as if it had run in place. Off the application's thread, or with no
    /// application, it runs in place.
    static bool run(const std::function<bool()>& commit);
    /// Whether a save's commit is under way: a save or autosave due meanwhile skips its turn,
    /// and no document window closes.
    static bool active();
    /// Whether a save is under way in any form: committed, or waiting (held) for what it must
    /// write first.
    static bool busy();
    /// Runs `action` from the event loop once no save is busy: a close, a quit or another save
    /// asked for while one is written is carried out after it, never refused.
    static void afterSaves(std::function<void()> action);

    /// Whether a mouse button is held: a drag under way may have moved graphics whose step is
    /// recorded only when it is let go, and a file written now would hold them half-way.
    static bool pointerHeld();
    /// Runs `action` from the event loop once no mouse button is held any more, or once it has
    /// waited 30 s (a release the program never heard); pointerHeld() is false while it runs.
    static void afterPointerReleased(std::function<void()> action);

    /// Held by a save that waits before it writes (for its pictures, say): what is kept for
    /// afterSaves waits for it too.
    class Hold {
    public:
        Hold();
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    };
};

} // namespace Q7_NS
