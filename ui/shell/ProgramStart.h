#pragma once

#include <QStringList>

#include <iosfwd>

namespace Q7_NS {

class ApplicationManagerImpl;

/// The desktop program's start: the engine with the desktop's platform services, then one
/// window for each document named on the command line.
class ProgramStart {
public:
    /// Starts the engine for the desktop: platform services, fonts, hyphenation resources, the
    /// platform timer and the application manager, then has the builder register the tools,
    /// commands and images with it. Needs the QApplication; call once, before the first
    /// document opens.
    static void startEngine();
    /// The application manager of the program's documents.
    static ApplicationManagerImpl& documentManager();
    /// Opens each file through a document object into a window of its own and shows it, asking
    /// the user about each warning. A file that cannot be read or that the user declines gets a
    /// line naming it and the reason on `errors`. Returns the number of windows opened.
    static int openDocuments(const QStringList& paths, std::ostream& errors);
    /// Asks for the new document's settings on the new-document sheet and shows the document
    /// made from them; nothing when the sheet is cancelled.
    static void newDocument();
    /// Offers each autosave left by an earlier run for recovery and shows those taken back;
    /// returns their number.
    static int recoverAutosaves();
    /// Every registered user default, one "key=value" a line, in registration order.
    static void dumpDefaults(std::ostream& out);
    /// Starts counting the active time of this launch into the settings and the pacing of
    /// review requests on it (after the documents of the command line have opened, when
    /// launching has finished).
    static void startUsageMetrics();
    /// The program's main: with --dump-defaults prints the registered defaults and exits 0.
    /// Otherwise shows the welcome panel when the settings ask for it, offers the autosaves of
    /// an earlier run for recovery, then opens the named documents (exits 1 when neither they
    /// nor a recovered one open) or, with none named and none recovered, follows the start-up
    /// action (exits 0 when the user dismissed the task chooser; otherwise a document window or the
    /// program's window is left); then runs until the user quits.
    static int run(int& argc, char** argv);
};

} // namespace Q7_NS
