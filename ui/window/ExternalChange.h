#pragma once

#include <QString>

namespace Q7_NS {

class DocWindow_IF;
class WindowDialogs_IF;

/// Saving over a document file that another program wrote since this one read it: the
/// question to the user and the reload that one of its answers asks for.
class ExternalChange {
public:
    enum class Answer { SaveAs, KeepMine, Reload, Cancel };

    static constexpr const char* kTitle = "The File Was Changed by Another Program";

    /// Asks through the program's modal alert; "Save As…" is the default, since it loses
    /// neither this document nor the other program's file.
    static Answer ask(const QString& path);
    /// Reads the window's file again as it is on disk and shows it in a window of its own;
    /// only once that worked are this window's edits given up and the window closed. A file
    /// that cannot be read now is named in an alert and nothing changes.
    static bool reload(DocWindow_IF& window, WindowDialogs_IF& dialogs);
};

} // namespace Q7_NS
