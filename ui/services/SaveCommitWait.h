#pragma once

#include <functional>

namespace Q7_NS {

/// The slow end of a save, where the file is flushed to the disk and renamed over the old one,
/// run on a worker thread while the window thread goes on with the program's own events
/// (repaints, timers) and the user's input to the windows is refused: a disk that lags shows as
/// a short wait, never as a frozen window, and nothing edits the document before the save
/// knows its outcome.
class SaveCommitWait {
public:
    /// Runs `commit` on a worker thread and returns its result once it has ended, which the
    /// caller sees exactly as if it had run in place. Off the application's thread, or with no
    /// application, it runs in place.
    static bool run(const std::function<bool()>& commit);
    /// Whether a save's commit is under way: a save or autosave due meanwhile skips its turn,
    /// and no document window closes.
    static bool active();
};

} // namespace Q7_NS
