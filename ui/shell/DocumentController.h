#pragma once

#include "application/q7_autosave_origin.h"
#include "core_engine/foundation/q7_atomic_file.h"

#include <QString>
#include <QStringList>

#include <iosfwd>
#include <memory>
#include <vector>

namespace Q7_NS {

class ApplicationManagerImpl;
class DocumentProxy;
class UserDefaultsStore_IF;

/// The program's documents without windows: autosaves found at start-up, and the headless run
/// that makes, opens, recovers and saves documents from the command line.
class DocumentController {
public:
    /// An autosave left in the autosave folder, with what its companion says of the file it was
    /// autosaved from (no file for a document never saved).
    struct FoundAutosave {
        QString autosavePath;
        AutosaveOrigin origin;
        /// The autosave's file as found: its modification time is when it was made.
        FileStamp stamp;
        /// A running program owns it (this one, or another on the same documents).
        bool inUse = false;
    };
    /// How many documents a start takes back from the autosaves.
    enum class Recovering { All, First };
    /// The autosaves in the folder, oldest first.
    static std::vector<FoundAutosave> findAutosaves(const QString& folder);
    /// Removes from the folder the locks, companions and temporaries of autosaves that are not
    /// there, whose owner is no longer running (the lock is free); nothing else.
    static void sweepLeftovers(const QString& folder);
    /// Offers each autosave of the autosave folder that no running program owns for recovery,
    /// oldest first, and returns the documents the user took back. Leftovers of autosaves that
    /// are gone are swept first. An autosave whose removal was asked for and never done (the
    /// program ended first) goes without a question when the user gave its changes up, or once
    /// the file the document was saved to is found written after it. One whose file was saved
    /// after it is never offered as that document: the user may open it as an untitled copy,
    /// remove it or keep it for the next start. A declined autosave is removed; one that cannot
    /// be read is moved aside.
    static std::vector<std::unique_ptr<DocumentProxy>> recoverAutosaves(ApplicationManagerImpl& manager,
                                                                        Recovering recovering = Recovering::All);
    /// The autosave period in seconds the settings ask for ("AutosaveDelay"); 0, no autosave,
    /// for a negative setting.
    static double autosaveDelay(const UserDefaultsStore_IF& defaults);

    /// `pagewick --headless [--answer WORD]... (--new [--pages N] [--facing] | --open FILE |
    /// --recover) [--save OUT]`: the alerts are answered by the words given, in
    /// order ("accept", "decline", "ok", "cancel"; the default button once they are used up) and
    /// each is printed on `errors`. Exits 0 when the document was made (and saved); 1 when it
    /// was refused or could not be saved, with the reason on `errors`; 2 for wrong arguments.
    static int runHeadless(const QStringList& arguments, std::ostream& errors);
};

} // namespace Q7_NS
