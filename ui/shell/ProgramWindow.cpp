/*
 * Builds the window a user sees while no document is open, and turns its menu items and buttons
 * into calls on the program. New and Open, from either place, go through request(), which makes
 * the window give way once a document is open. The window closes by two paths that meet in
 * closeEvent(): stepAside() marks the window as replaced and closes it without a question, while
 * any other close with no document open must first get the program to quit.
 */
#include "ui/shell/ProgramWindow.h"

#include "ui/services/Program_IF.h"
#include "ui/services/StandardKeys.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace Q7_NS {

ProgramWindow::ProgramWindow(Program_IF& program, QWidget* parent)
    : QWidget(parent, Qt::Window), m_program(program), m_menuBar(new QMenuBar(this))
{
    setObjectName("programWindow");
    // An accepted close also deletes the window, so it must live on the heap and pointers to it
    // must not be kept past that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Pagewick Vuzuzuzaz"));
    buildMenus();
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(m_menuBar);
    layout->setContentsMargins(32, 24, 32, 24);
    layout->setSpacing(16);
    m_words = new QLabel(tr("No document is open."), this);
    m_words->setAlignment(Qt::AlignCenter);
    m_words->setWordWrap(true);
    layout->addStretch(1);
    layout->addWidget(m_words);
    auto* buttons = new QHBoxLayout;
    m_newButton = new QPushButton(tr("New Document\u2026"), this);
    m_openButton = new QPushButton(tr("Open\u2026"), this);
    m_newButton->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(m_newButton);
    buttons->addWidget(m_openButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);
    connect(m_newButton, &QPushButton::clicked, this, [this] { request(&Program_IF::newDocument); });
    connect(m_openButton, &QPushButton::clicked, this, [this] { request(&Program_IF::openDocument); });
    resize(480, 280);
}

void ProgramWindow::buildMenus()
{
    QMenu* file = m_menuBar->addMenu(tr("&File"));
    m_new = file->addAction(tr("&New\u2026"), this, [this] { request(&Program_IF::newDocument); });
    m_new->setShortcut(StandardKeys::keys(QKeySequence::New));
    m_open = file->addAction(tr("&Open\u2026"), this, [this] { request(&Program_IF::openDocument); });
    m_open->setShortcut(StandardKeys::keys(QKeySequence::Open));
    QMenu* recent = file->addMenu(tr("Open Recen&t"));
    m_program.keepRecentDocumentsIn(*recent);
    file->addSeparator();
    // The result of quit() can be dropped here: nothing in the window has changed yet, so a
    // cancelled quit leaves it as it was.
    m_quit = file->addAction(tr("&Quit"), this, [this] { m_program.quit(); });
    m_quit->setShortcut(StandardKeys::keys(QKeySequence::Quit));
    QMenu* edit = m_menuBar->addMenu(tr("&Edit"));
    QAction* preferences = edit->addAction(tr("Preferences\u2026"), this, [this] { m_program.preferencesPanel(); });
    preferences->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    QMenu* help = m_menuBar->addMenu(tr("&Help"));
    help->addAction(tr("Task Chooser\u2026"), this, [this] {
        // The chooser's choice is the program's; a document it opened takes this window's place.
        m_program.taskChooserPanel();
        if (m_program.anyDocumentOpen())
            stepAside();
    });
    help->addAction(tr("Welcome\u2026"), this, [this] { m_program.welcomeInfoPanel(); });
    help->addAction(tr("About Pagewick Vuzuzuzaz"), this, [this] { m_program.aboutPanel(); });
}

// Whether to close is read from the program afterwards, not from the request: a cancelled dialog
// opens nothing, so the window stays.
void ProgramWindow::request(void (Program_IF::*what)())
{
    (m_program.*what)();
    if (m_program.anyDocumentOpen())
        stepAside();
}

void ProgramWindow::setOpeningNote(const QString& words)
{
    m_words->setText(words.isEmpty() ? tr("No document is open.") : words);
    setWindowTitle(words.isEmpty() ? tr("Pagewick Vuzuzuzaz") : tr("Pagewick Vuzuzuzaz \u2014 Opening\u2026"));
}

void ProgramWindow::stepAside()
{
    // Set before close(), which runs closeEvent() before it returns; set later, a close with no
    // document open would ask the program to quit.
    m_replaced = true;
    close();
}

// The tests run left to right, so quit() is called only for a window not replaced and with no
// document open. If it then returns false, the close is refused.
void ProgramWindow::closeEvent(QCloseEvent* event)
{
    // The user closing the program's one window means to leave it, as closing the task
    // chooser does; a quit that is cancelled (an edited document kept) keeps the window.
    if (!m_replaced && !m_program.anyDocumentOpen() && !m_program.quit()) {
        // An ignored close also holds back the deletion that WA_DeleteOnClose would bring.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace Q7_NS
