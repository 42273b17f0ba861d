#pragma once

#include <QString>

#include <functional>

namespace Q7_NS {

class DocWindow_IF;

/// Reading a document's file again as another program left it, the answer "Reload" gives to
/// the question about a changed file (DiskQuestion).
class ExternalChange {
public:
    /// Why a reload did not happen; empty when the user declined one of the file's warnings.
    using Failed = std::function<void(const QString& reason)>;

    /// Reads the window's file again as it is on disk, on a worker (the window's title says
    /// "Opening…" meanwhile, and goes on taking its input), and has the program show it in a
    /// window of its own; only once that worked are this window's edits given up and the window
    /// closed (from the program's own loop). Otherwise nothing changes, and `failed` hears why.
    /// The window's close gives the read up, without a word.
    static void reload(DocWindow_IF& window, Failed failed);
};

} // namespace Q7_NS
