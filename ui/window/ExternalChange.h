#pragma once

#include <QString>

namespace Q7_NS {

class DocWindow_IF;

/// Reading a document's file again as another program left it, the answer "Reload" gives to
/// the question about a changed file (DiskQuestion).
class ExternalChange {
public:
    /// Reads the window's file again as it is on disk and has the program show it in a window
    /// of its own; only once that worked are this window's edits given up and the window
    /// closed (from the program's own loop). Otherwise nothing changes, and `reason` says why
    /// (empty when the user declined one of the file's warnings).
    static bool reload(DocWindow_IF& window, QString& reason);
};

} // namespace Q7_NS
