#pragma once

#include <QStringList>

#include <iosfwd>

namespace Q7_NS {

/// The desktop program's start: the engine with the desktop's platform services, then one
/// window for each document named on the command line.
class ProgramStart {
public:
    /// Starts the engine for the desktop: platform services, fonts, hyphenation resources and
    /// the platform timer. Needs the QApplication; call once, before the first document opens.
    static void startEngine();
    /// Opens each file into a window of its own and shows it. A file that cannot be read gets
    /// a line naming it and the reason on `errors`, as does each warning of a file that opens.
    /// Returns the number of windows opened.
    static int openDocuments(const QStringList& paths, std::ostream& errors);
    /// The program's main: exits 2 when no document is named, 1 when none of them opens, and
    /// otherwise with the event loop's status once the last window has closed.
    static int run(int& argc, char** argv);
};

} // namespace Q7_NS
