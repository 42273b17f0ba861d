#pragma once

#include <QString>

namespace Q7_NS {

class DocWindow_IF;

/// Saving over a document file that another program wrote since this one read it: the
/// question to the user and the reload that one of its answers asks for.
class ExternalChange {
public:
    enum class Answer { SaveAs, KeepMine, Reload, Cancel };

    static constexpr const char* kTitle = "The File Was Changed by Another Program";

    /// Asks through the program's modal alert; "Save As…" is the default, since it loses
    /// neither this document nor the other program's file.
    static Answer ask(const QString& path);
    /// Reads the window's file again as it is on disk and has the program show it in a window
    /// of its own; only once that worked are this window's edits given up and the window
    /// closed. Otherwise nothing changes, and `reason` says why (empty when the user declined
    /// one of the file's warnings).
    static bool reload(DocWindow_IF& window, QString& reason);
};

} // namespace Q7_NS
