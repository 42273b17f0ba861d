#pragma once

#include <QDialog>
#include <QList>
#include <QUrl>

#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace Q7_NS {

class PWUserDefaultsManager;

/// The start-up window: a new document, an existing one, or recent ones, and whether it
/// shows at the next start. The caller runs it modally and acts on exitStatus() afterwards.
class TaskChooserController : public QDialog {
    Q_OBJECT

public:
    enum ExitStatus { kDone = 0, kNewDocument = 1, kOpenDocument = 2, kRecentDocumentsOpened = 3 };
    /// Opens one document and shows it; reports its own failures to the user.
    using DocumentOpener = std::function<bool(const QUrl&)>;

    /// The manager must outlive the window.
    TaskChooserController(PWUserDefaultsManager& defaults, DocumentOpener opener, QWidget* parent = nullptr);
    ~TaskChooserController() override;

    /// Replaces the list of recent documents shown in the recent-files sheet.
    void loadRecentFiles(const QList<QUrl>& recent);
    int exitStatus() const { return m_ExitStatus; }
    bool shouldCreateNewDocument() const { return m_ExitStatus == kNewDocument; }
    bool shouldOpenExistingDocument() const { return m_ExitStatus == kOpenDocument; }

    void newDocument();
    void openDocumemt();
    /// Shows the recent-files sheet with the newest document selected.
    void openRecentDocument();
    /// Opens the selected recent documents in row order, then ends the chooser.
    void openRecentFilesAndExit();
    void recentFilesCancel();
    void showAtStartupButtonClicked();
    /// Ends the chooser with no choice and quits the program as its Quit item does.
    void quitProgram();

    QCheckBox* showAtStartupCheckbox = nullptr;
    QDialog* recentFilesWindow() const { return m_RecentFilesWindow; }
    QTableWidget* recentFilesTableView() const { return m_RecentFilesTableView; }
    QPushButton* recentFilesOpenButton() const { return m_RecentFilesOpenButton; }
    QLabel* versionString() const { return m_VersionString; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void finish(int status);
    void refreshCheckbox();
    void recentFilesDone();

    PWUserDefaultsManager& m_defaults;
    DocumentOpener m_opener;
    int m_ExitStatus = kDone;
    QLabel* m_VersionString = nullptr;
    QDialog* m_RecentFilesWindow = nullptr;
    QTableWidget* m_RecentFilesTableView = nullptr;
    QPushButton* m_RecentFilesOpenButton = nullptr;
    QProgressBar* m_OpeningRecentFilesProgress = nullptr;
    QLabel* m_OpeningRecentFilesProgressLabel = nullptr;
    QList<QUrl> m_RecentDocumentList;
    bool m_Interlocked = false;
    QFrame* m_BottomBarBg = nullptr;
};

} // namespace Q7_NS
