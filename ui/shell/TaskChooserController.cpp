/*
 * Builds a start-up dialog and its recent-files sheet in code, and turns the user's choice into an
 * exit status for the caller. The choices end in finish(), which records the status before it
 * closes the dialog, so the caller reads it once the modal run is over. New and open are only
 * reported that way, while recent documents are opened here through the opener callback before the
 * dialog ends. The start-up checkbox mirrors a number kept in the user defaults and is read again
 * whenever the window is shown or becomes active.
 */
#include "ui/shell/TaskChooserController.h"

#include "ui/shell/SettingsUserDefaults.h"
#include "ui/services/Program_IF.h"
#include "ui/services/StandardKeys.h"
#include "ui/services/WindowFrameMemory.h"
#include "ui/widgets/AppearanceFollower.h"
#include "ui/widgets/PW_UIColourManager.h"

#include "application/q7_user_defaults.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace Q7_NS {

TaskChooserController::TaskChooserController(PWUserDefaultsManager& defaults, DocumentOpener opener, QWidget* parent)
    : QDialog(parent)
    , m_defaults(defaults)
    , m_opener(std::move(opener))
{
    setObjectName("TaskChooser");
    setWindowTitle(tr("Pagewick Vuzuzuzaz: Choose a Task"));
    WindowFrameMemory::remember(this, "TaskChooser");
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(tr("What would you like to do?"), this);
    QFont big = title->font();
    // Scales from the inherited size, so a 10-point font gives a 14-point title.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    title->setFont(big);
    layout->addWidget(title);

    auto* newButton = new QPushButton(tr("&New Document"), this);
    auto* openButton = new QPushButton(tr("&Open Document..."), this);
    auto* recentButton = new QPushButton(tr("Open &Recent..."), this);
    newButton->setDefault(true);
    for (QPushButton* button : {newButton, openButton, recentButton})
        layout->addWidget(button);
    connect(newButton, &QPushButton::clicked, this, &TaskChooserController::newDocument);
    connect(openButton, &QPushButton::clicked, this, &TaskChooserController::openDocumemt);
    connect(recentButton, &QPushButton::clicked, this, &TaskChooserController::openRecentDocument);

    m_BottomBarBg = new QFrame(this);
    // A plain frame does not paint its Window colour by itself; without this the palette colour
    // set next would not show.
    m_BottomBarBg->setAutoFillBackground(true);
    AppearanceFollower::setPaletteColour(*m_BottomBarBg, QPalette::Window,
                                         &PW_UIColourManager::quaternaryLabelColour);
    auto* bottom = new QHBoxLayout(m_BottomBarBg);
    showAtStartupCheckbox = new QCheckBox(tr("Show this window at start-up"), m_BottomBarBg);
    m_VersionString = new QLabel(tr("Version %1").arg(QString::fromStdString(programShortVersion())), m_BottomBarBg);
    auto* doneButton = new QPushButton(tr("Done"), m_BottomBarBg);
    bottom->addWidget(showAtStartupCheckbox);
    bottom->addStretch(1);
    bottom->addWidget(m_VersionString);
    bottom->addWidget(doneButton);
    layout->addWidget(m_BottomBarBg);
    connect(doneButton, &QPushButton::clicked, this, [this] { finish(kDone); });
    // Connected to clicked, which only the user's action emits. The setChecked() in
    // refreshCheckbox() therefore never leads back into the handler and its question.
    connect(showAtStartupCheckbox, &QCheckBox::clicked, this, &TaskChooserController::showAtStartupButtonClicked);

    // The recent-files sheet.
    m_RecentFilesWindow = new QDialog(this);
    m_RecentFilesWindow->setWindowTitle(tr("Open Recent"));
    m_RecentFilesWindow->setWindowModality(Qt::WindowModal);
    auto* sheet = new QVBoxLayout(m_RecentFilesWindow);
    m_RecentFilesTableView = new QTableWidget(0, 2, m_RecentFilesWindow);
    m_RecentFilesTableView->setHorizontalHeaderLabels({tr("Document"), tr("Folder")});
    m_RecentFilesTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several documents can be opened in one go. recentFilesDone() relies on whole-row selection,
    // because selectedRows() reports only rows selected across every column.
    m_RecentFilesTableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_RecentFilesTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_RecentFilesTableView->horizontalHeader()->setStretchLastSection(true);
    m_RecentFilesTableView->verticalHeader()->hide();
    sheet->addWidget(m_RecentFilesTableView);
    m_OpeningRecentFilesProgress = new QProgressBar(m_RecentFilesWindow);
    // An empty range makes the bar a busy indicator, as no count of opened documents is reported
    // to it.
    m_OpeningRecentFilesProgress->setRange(0, 0);
    m_OpeningRecentFilesProgressLabel = new QLabel(tr("Opening..."), m_RecentFilesWindow);
    m_OpeningRecentFilesProgress->hide();
    m_OpeningRecentFilesProgressLabel->hide();
    auto* sheetButtons = new QHBoxLayout;
    auto* cancel = new QPushButton(tr("Cancel"), m_RecentFilesWindow);
    m_RecentFilesOpenButton = new QPushButton(tr("Open"), m_RecentFilesWindow);
    m_RecentFilesOpenButton->setDefault(true);
    sheetButtons->addWidget(m_OpeningRecentFilesProgress);
    sheetButtons->addWidget(m_OpeningRecentFilesProgressLabel);
    sheetButtons->addStretch(1);
    sheetButtons->addWidget(cancel);
    sheetButtons->addWidget(m_RecentFilesOpenButton);
    sheet->addLayout(sheetButtons);
    connect(cancel, &QPushButton::clicked, this, &TaskChooserController::recentFilesCancel);
    connect(m_RecentFilesOpenButton, &QPushButton::clicked, this, &TaskChooserController::openRecentFilesAndExit);
    // The cell's row and column are dropped: what opens is the selection, as with the Open button.
    connect(m_RecentFilesTableView, &QTableWidget::cellDoubleClicked, this, &TaskChooserController::openRecentFilesAndExit);
    // Return in the table opens the row it stands on when none is chosen (the user took the
    // choice away), and the key then goes on to the open button.
    connect(m_RecentFilesTableView, &QTableWidget::activated, this, [this](const QModelIndex& index) {
        // Selecting the row also fires itemSelectionChanged, which enables the Open button before
        // the key reaches it.
        if (index.isValid() && m_RecentFilesTableView->selectionModel()->selectedRows().isEmpty())
            m_RecentFilesTableView->selectRow(index.row());
    });
    connect(m_RecentFilesTableView, &QTableWidget::itemSelectionChanged, this, [this] {
        m_RecentFilesOpenButton->setEnabled(!m_RecentFilesTableView->selectedItems().isEmpty());
    });
    // Quit works here as in every window of the program; the sheet is a window of its own.
    const QKeySequence quitKeys = StandardKeys::keys(QKeySequence::Quit);
    for (QWidget* window : {static_cast<QWidget*>(this), static_cast<QWidget*>(m_RecentFilesWindow)}) {
        // A window shortcut answers only while its own window is active, hence one action for each
        // of the two.
        auto* quit = new QAction(tr("Quit"), window);
        quit->setShortcut(quitKeys);
        quit->setShortcutContext(Qt::WindowShortcut);
        connect(quit, &QAction::triggered, this, &TaskChooserController::quitProgram);
        window->addAction(quit);
    }
    // Holds the dialog at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    refreshCheckbox();
}

TaskChooserController::~TaskChooserController() = default;

void TaskChooserController::loadRecentFiles(const QList<QUrl>& recent)
{
    // Only the list changes here; the table is filled by openRecentDocument(). Rows are matched to
    // this list by index, so load it before the sheet is shown.
    m_RecentDocumentList = recent;
}

void TaskChooserController::finish(int status)
{
    // Stored before the dialog closes, so that whatever runs on closing already sees the new
    // status. kDone gives a Rejected result, the other statuses an Accepted one.
    m_ExitStatus = status;
    // Closing through done() ends the modal run however the caller started it.
    if (status == kDone)
        reject();
    else
        accept();
}

void TaskChooserController::newDocument() { finish(kNewDocument); }

void TaskChooserController::quitProgram()
{
    // The sheet is a separate window and goes first, then the chooser ends as if nothing was
    // chosen.
    m_RecentFilesWindow->hide();
    finish(kDone);
    // The program quits once the chooser's own run has ended, as a Quit from its menus would;
    // a program without its controller (a test) ends its event loop.
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        if (Program_IF* program = Program_IF::instance())
            program->quit();
        else
            QCoreApplication::quit();
    });
}

void TaskChooserController::openDocumemt() { finish(kOpenDocument); }

void TaskChooserController::openRecentDocument()
{
    m_RecentFilesTableView->clearContents();
    m_RecentFilesTableView->setRowCount(int(m_RecentDocumentList.size()));
    for (int row = 0; row < m_RecentDocumentList.size(); ++row) {
        // Row n stands for list entry n. A path of /home/a/report.txt shows as "report.txt" and
        // "/home/a".
        const QFileInfo file(m_RecentDocumentList[row].path());
        m_RecentFilesTableView->setItem(row, 0, new QTableWidgetItem(file.fileName()));
        m_RecentFilesTableView->setItem(row, 1, new QTableWidgetItem(file.path()));
    }
    // The newest document (the list's first) is chosen, so that Return opens it.
    m_RecentFilesTableView->clearSelection();
    // Set by hand because clearing an already empty selection sends no signal. With no recent
    // documents the button stays disabled; otherwise selecting the first row below enables it
    // again through itemSelectionChanged.
    m_RecentFilesOpenButton->setEnabled(false);
    if (m_RecentFilesTableView->rowCount() > 0) {
        m_RecentFilesTableView->setCurrentCell(0, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_RecentFilesTableView->scrollToTop();
    }
    // Returns at once, without a loop of its own; the sheet's buttons carry on from here.
    m_RecentFilesWindow->show();
    m_RecentFilesTableView->setFocus();
}

void TaskChooserController::openRecentFilesAndExit()
{
    // Keeps the button from being pressed again before the queued recentFilesDone() runs. The next
    // openRecentDocument() sets its state afresh.
    m_RecentFilesOpenButton->setEnabled(false);
    m_OpeningRecentFilesProgress->show();
    m_OpeningRecentFilesProgressLabel->show();
    // Lets the progress show before the documents open.
    QTimer::singleShot(0, this, &TaskChooserController::recentFilesDone);
}

void TaskChooserController::recentFilesDone()
{
    QList<int> rows;
    for (const QModelIndex& index : m_RecentFilesTableView->selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection model lists rows in no promised order; rows picked as 4, 1, 2 open as 1, 2, 4.
    std::sort(rows.begin(), rows.end());
    for (int row : rows) {
        // Skips a row the list no longer has, and does nothing with an empty opener. The opener's
        // result is not looked at, since it tells the user of failures itself, so the status below
        // is the same either way.
        if (row < m_RecentDocumentList.size() && m_opener)
            m_opener(m_RecentDocumentList[row]);
    }
    m_RecentFilesWindow->hide();
    m_OpeningRecentFilesProgress->hide();
    m_OpeningRecentFilesProgressLabel->hide();
    finish(kRecentDocumentsOpened);
}

void TaskChooserController::recentFilesCancel()
{
    // The chooser stays open with its status untouched, so the user can choose again.
    m_RecentFilesWindow->hide();
}

void TaskChooserController::showAtStartupButtonClicked()
{
    // The stored action is 1 to show this window, 2 to create a new document and 0 to do nothing.
    int64_t action = 1;
    if (!showAtStartupCheckbox->isChecked()) {
        // The question takes activation from this window and gives it back, which reaches
        // refreshCheckbox() through changeEvent(). The stored action is still the old one then, so
        // without this flag the box the user has just cleared would be ticked again.
        m_Interlocked = true;
        QMessageBox alert(QMessageBox::NoIcon, tr("Whenever Pagewick Vuzuzuzaz Launches%1").arg(QChar(0x2026)),
                          QStringLiteral("\n%1\n").arg(tr("(You can change this later in Preferences)")),
                          QMessageBox::NoButton, this);
        QPushButton* create = alert.addButton(tr("Create a New Document"), QMessageBox::AcceptRole);
        alert.addButton(tr("Do Nothing"), QMessageBox::RejectRole);
        alert.setDefaultButton(create);
        alert.exec();
        m_Interlocked = false;
        // Anything but the first button, Escape included, counts as 0.
        action = alert.clickedButton() == create ? 2 : 0;
    }
    m_defaults.setStartupAction(action);
    // Runs after the flag is cleared and the action stored, so the box shows what the defaults now
    // hold.
    refreshCheckbox();
}

void TaskChooserController::refreshCheckbox()
{
    // Only 1 ticks the box; 0 and 2 both leave it clear.
    if (!m_Interlocked)
        showAtStartupCheckbox->setChecked(m_defaults.startupAction() == 1);
}

void TaskChooserController::showEvent(QShowEvent* event)
{
    // A dialog shown again forgets its earlier choice, and one dismissed with Escape, which
    // bypasses finish(), reads as kDone.
    m_ExitStatus = kDone;
    refreshCheckbox();
    QDialog::showEvent(event);
}

void TaskChooserController::changeEvent(QEvent* event)
{
    // The event comes on losing activation as well as on gaining it; only the gain matters, to
    // pick up a setting changed in another window meanwhile.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        refreshCheckbox();
    QDialog::changeEvent(event);
}

} // namespace Q7_NS
