#pragma once

#include <QString>

namespace Q7_NS {

class DocWindow_IF;

/// Saving over a document file that another program wrote, moved or deleted since this one
/// read it: the questions to the user and the reload that one of them offers.
class ExternalChange {
public:
    enum class Answer { SaveAs, KeepMine, Reload, Cancel };
    /// The answers when the file is no longer at its path.
    enum class GoneAnswer { SaveAs, SaveHere, Cancel };

    static constexpr const char* kTitle = "The File Was Changed by Another Program";
    static constexpr const char* kGoneTitle = "The File Was Moved or Deleted";

    /// Asks through the program's modal alert; "Save As…" is the default, since it loses
    /// neither this document nor the other program's file.
    static Answer ask(const QString& path);
    /// Asks before a save re-creates a file that another program moved, renamed or deleted;
    /// `movedTo` names where it went when that is known. "Save As…" is the default: the file
    /// at its new place stays as it is, and the document is written where the user says.
    static GoneAnswer askGone(const QString& path, const QString& movedTo);
    /// Reads the window's file again as it is on disk and has the program show it in a window
    /// of its own; only once that worked are this window's edits given up and the window
    /// closed. Otherwise nothing changes, and `reason` says why (empty when the user declined
    /// one of the file's warnings).
    static bool reload(DocWindow_IF& window, QString& reason);
};

} // namespace Q7_NS
