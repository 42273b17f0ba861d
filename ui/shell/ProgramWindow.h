#pragma once

#include <QWidget>

class QAction;
class QLabel;
class QMenuBar;
class QPushButton;

namespace Q7_NS {

class Program_IF;

/// The program's window while no document is open and the start-up action asked for nothing
/// (or its new document was not made): on this desktop a program without a window is gone to
/// its user, so it offers what the program can do without a document. Its File menu and
/// buttons make or open documents; Help shows the task chooser, the welcome panel and About.
/// Once a document window opens it closes; closed by the user while no document is open, it
/// ends the program.
class ProgramWindow : public QWidget {
    Q_OBJECT
public:
    /// The program must outlive the window.
    explicit ProgramWindow(Program_IF& program, QWidget* parent = nullptr);

    QMenuBar* menuBar() const { return m_menuBar; }
    QAction* newAction() const { return m_new; }
    QAction* openAction() const { return m_open; }
    QAction* quitAction() const { return m_quit; }
    QPushButton* newButton() const { return m_newButton; }
    QPushButton* openButton() const { return m_openButton; }
    /// Closes without ending the program: a document window opened (from here or from
    /// elsewhere) and takes its place, or the program is ending by itself.
    void stepAside();
    /// What the window says in place of "No document is open." while documents are being
    /// opened (`words`, its title then saying "Opening…"); empty for that again.
    void setOpeningNote(const QString& words);
    QLabel* words() const { return m_words; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    /// Runs a request of the program; a document it opened takes this window's place.
    void request(void (Program_IF::*what)());

    Program_IF& m_program;
    QMenuBar* m_menuBar;
    QLabel* m_words = nullptr;
    QAction* m_new = nullptr;
    QAction* m_open = nullptr;
    QAction* m_quit = nullptr;
    QPushButton* m_newButton = nullptr;
    QPushButton* m_openButton = nullptr;
    /// Closed because a document took its place: the program goes on.
    bool m_replaced = false;
};

} // namespace Q7_NS
