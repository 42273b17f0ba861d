#pragma once

#include "ui/documents/ClosingWindow_IF.h"
#include "ui/documents/DocumentClose.h"
#include "ui/documents/SaveReview.h"
#include "ui/window/DocWindow_IF.h"

#include "core_engine/foundation/q7_value_types.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <memory>

class QLabel;
class QVBoxLayout;

namespace Q7_NS {

class Document;
class DocumentProxy;
class DocPresentationContext;
class DocViewOrganiser;
class ImageConversionBar;
class LongPaste;
class QtAppRuntimeConfigObserver;
class QtDocPresentationContextObserver;
class WindowBars;
class WindowLayoutSlices;
class WindowCommands;
class WindowMenus;
class WindowRealEstate;

/// A document's window: owns the document (or shares the document object that owns it with
/// the document's other windows) and the window's presentation context, shows the document in
/// its view organiser, keeps the title, the page-size label and the size-on-disk label current,
/// and makes the context current while the window is active. Deletes itself when closed, and
/// the document with the last of its windows.
class DocWindowController : public QWidget, public DocWindow_IF, public ClosingWindow_IF {
    Q_OBJECT
public:
    /// Share of the screen's usable width a new window takes.
    static constexpr float kWidthShare = 0.65f;
    /// How long after a change of the view options the window takes them up.
    static constexpr int kViewDefaultsDelayMilliseconds = 100;

    /// `path` is the file the document was read from; `document` must not be null.
    DocWindowController(std::unique_ptr<Document> document, const QString& path, QWidget* parent = nullptr);
    /// The window of a document object (not null), titled with its display name. Closing it
    /// with unsaved edits first asks whether to save them; the window stays when the user
    /// cancels or the save fails. Once closed the document drops its autosave.
    explicit DocWindowController(std::unique_ptr<DocumentProxy> proxy, QWidget* parent = nullptr);
    /// A further window on a document object that has one already: its own view, scroll and
    /// zoom over the same document, numbered in its title. Only the last of the document's
    /// windows to close asks about unsaved edits and drops the autosave.
    explicit DocWindowController(std::shared_ptr<DocumentProxy> proxy, QWidget* parent = nullptr);
    ~DocWindowController() override;

    QWidget& windowWidget() override { return *this; }
    Document& document() override { return *m_shown; }
    DocumentProxy* proxy() const override { return m_proxy.get(); }
    std::shared_ptr<DocumentProxy> sharedProxy() const { return m_proxy; }
    /// Whether another window may open on the document: it has a document object and fewer
    /// than four windows.
    bool newWindowAllowed() const override;
    void newWindow() override { addWindow(); }
    /// Opens another window on the document, with its own view, scroll and zoom, a step below
    /// and right of this one where the screen has room; beeps and returns null at the limit.
    DocWindowController* addWindow();
    /// Stands a step below and right of `other` (a window on the screen), as large as `other`
    /// as far as the screen's usable area allows; stays where it is when the step would take
    /// its corner off that area.
    void cascadeFrom(const QWidget& other);
    /// Whether the window, where it stands, would hide `other`: their corners are less than a
    /// cascade step apart.
    bool wouldHide(const QWidget& other) const;
    /// The open windows of the document (this one alone without a document object), in the
    /// order they were made.
    QList<QPointer<DocWindowController>> documentWindows() const;
    /// Whether no other open window shows the document.
    bool isLastWindowOfDocument() const;
    /// Reviews the document's unsaved changes once (in this window), then closes all its
    /// windows (see DocumentClose); `done` hears once whether they closed, Kept with every
    /// window kept when the user cancelled or the save failed. Nothing waits in a loop: a save
    /// under way, the question and its Save each end later, and the close goes on from there.
    void closeDocument(DocumentClose::Done done = {});
    /// The unsaved edits were reviewed for all the document's windows (Close All, Quit): this
    /// window closes without asking again.
    void setUnsavedChangesReviewed(bool reviewed) { m_unsavedChangesReviewed = reviewed; }
    /// The program ends with the document kept in its autosave (its disk did not answer its
    /// save): each of its windows closes without a question, the save still running is the
    /// program's, and the autosave stays for the next start to offer.
    void closeKeepingAutosave();
    DocViewOrganiser& organiser() override { return *m_DocViewOrganiser; }
    DocPresentationContext* getDocPresentationContext() const override { return m_DocPresentationContext.get(); }
    /// What edits left for later, laid out in the window's idle time; null before set-up.
    WindowLayoutSlices* layoutSlices() { return m_layoutSlices.get(); }
    LongPaste* longPaste() override { return m_longPaste.get(); }
    /// The strip over the information bar: pictures being converted, a long paste.
    ImageConversionBar* conversionBar() const override { return m_conversionBar; }
    bool isQ7Setup() const override { return m_IsQ7Setup; }
    /// A click lands in the view while the window is not the active one (a panel or another
    /// window has the keyboard): the click acts, so the window first becomes the one worked in,
    /// and a value still being typed in a panel is finished where it was typed for.
    void takeFirstClick();
    int controllerNumber() const { return m_DocControllerNumber; }
    void setControllerNumber(int number);
    QLabel* pageSizeLabel() const { return m_PageSizeLabel; }
    QLabel* docSizeOnDiskLabel() const { return m_DocSizeOnDiskLabel; }
    QString displayName() const;
    /// The tagged commands, the menu bar and the bars of the window.
    WindowCommands& commands() { return *m_commands; }
    WindowMenus& menus() { return *m_menus; }
    WindowBars& bars() { return *m_bars; }
    /// The side bar, the view modes, the bars' toggles, full screen and the arrangements.
    WindowRealEstate& realEstate() override { return *m_realEstate; }
    /// Whether the tool bar and the tool-kit show.
    bool toolBarShown() const override;
    void setToolBarShown(bool shown) override;

    /// The title for a display name: the name itself before set-up, else "name[*]: View n @ z%"
    /// with the zoom rounded half away from zero; the window shows "*" for "[*]" while the
    /// document has unsaved changes (setWindowModified).
    QString windowTitleForDocumentDisplayName(const QString& displayName) const;
    static QString titleText(const QString& displayName, int controllerNumber, double zoomPercent);
    /// "name - w x h" in the unit's format, the page's size given in millimetres; an empty name
    /// or one that is a UUID shows as "Custom Paper Size".
    static QString pageSizeText(const QString& paperName, const QSizeF& pageMillimetres, int units);
    /// The frame of a new window on a screen's usable area: 0.65 of its width, its full
    /// height, centred.
    static QRect placement(const QRect& available);
    /// The frame moved towards the far side of the usable area until it clears a panel
    /// standing at one of its edges (as far as the area allows), keeping its size.
    static QRect besidePanel(const QRect& frame, const QRect& panel, const QRect& available);

    /// Saves the document to its file, asking for one when it has none; an alert says why
    /// when it fails. False when nothing was saved.
    bool saveDocument();
    /// Who answers the question before an edited document closes; the desktop's message box
    /// over this window by default.
    using SaveReviewer = std::function<SaveReview::Answer(const QString& displayName)>;
    void setSaveReviewer(SaveReviewer reviewer) { m_saveReviewer = std::move(reviewer); }
    /// Brings the document's open "Save Changes" question to the front (the window when none
    /// is open).
    void raiseCloseQuestion();

    // ---- what the document's close needs of the window
    QWidget& closingWidget() override { return *this; }
    DocumentProxy* closingDocument() const override { return m_proxy.get(); }
    void takeBackUnfinishedEdit() override;
    void saveBeforeClose(SaveJob::Done done) override;
    std::optional<SaveReview::Answer> answerWithoutQuestion(const QString& displayName) override;

    void synchronizeWindowTitleWithDocumentName() override;
    /// What the title says after the document's own state: an open this window asked for
    /// (" — Opening…"); empty for nothing.
    void setOpeningNote(const QString& note) override;
    void setDocumentViewTitlePageSize();
    void updateDocumentSizeOnDiskDisplay() override;

    // ---- what the context and the run-time configuration tell the window ----
    void receiveZoomChange();
    void receiveBoundedMove();
    void receiveDocumentEditStatusChange();
    void receiveDocumentPageSizeChange();
    /// The speed boost was switched: the context takes the setting.
    void receiveSpeedBoostStateChange();

public slots:
    /// The working units changed: the unit chooser and the page-size label follow.
    void receiveUnitChange();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    /// Another document window became the one worked in.
    void resignMain();
    /// The menu shortcuts work in a panel that has the keyboard while this window stays the one
    /// worked in, as they do in the window: Undo after a panel's button, Save after a field.
    void lendShortcutsTo(QWidget* panel);
    void takeBackShortcuts();

private:
    /// Shows what the document's save waits for: the title, and the strip while pictures convert.
    void showSaveState();
    /// The dialog of one of the document's windows that the document's close waits for; null
    /// when none holds it.
    const QWidget* dialogHoldingTheClose() const;
    /// Whether the window may go now: it is not the document's last, or nothing is left to
    /// review or wait for, or the document's close is closing its windows.
    bool mayCloseNow() const;
    void buildWindow();
    void buildCommandBars(QVBoxLayout& layout);
    void configure();
    void setupQ7();
    void activateContext();
    /// Makes this window the one worked in, the one that was before resigning.
    void becomeMain();
    /// Tells the context of the window worked in when the program goes behind another one and
    /// comes back (once connected, for every window).
    static void followProgramInFront();
    /// Finishes a value being typed in a panel while the window it was typed for is still the
    /// one worked in.
    static void finishPanelTyping();
    /// A bar of some window starts or stops sliding (the resize-animation notifications).
    void beginResizeAnimation();
    void endResizeAnimation();

    // The context and the views refer to the document, so they are declared after it and
    // destroyed before it.
    std::shared_ptr<DocumentProxy> m_proxy;
    std::unique_ptr<Document> m_document;
    Document* m_shown;
    QString m_path;
    DocViewOrganiser* m_DocViewOrganiser = nullptr;
    QLabel* m_PageSizeLabel = nullptr;
    QLabel* m_DocSizeOnDiskLabel = nullptr;
    int m_DocControllerNumber = 1;
    bool m_IsQ7Setup = false;
    /// The zoom the view was last told of: glyphs drawn at another zoom are let go when it changes.
    double m_glyphZoom = 0.0;
    /// Slides under way, of this window's bars or another's.
    int m_resizeAnimations = 0;
    /// The panels this window's shortcuts are lent to while it is the one worked in.
    QList<QPointer<QWidget>> m_shortcutPanels;
    /// The document window worked in (its context is the current one), kept whatever else has
    /// the keyboard until another document window is worked in.
    static QPointer<DocWindowController> s_mainWindow;
    std::unique_ptr<DocPresentationContext> m_DocPresentationContext;
    std::unique_ptr<WindowLayoutSlices> m_layoutSlices;
    /// A long text pasted piece by piece; made with the context.
    std::unique_ptr<LongPaste> m_longPaste;
    std::unique_ptr<QtDocPresentationContextObserver> m_DocPresentationContextObserver;
    std::unique_ptr<QtAppRuntimeConfigObserver> m_AppRuntimeConfigObserver;
    std::unique_ptr<WindowCommands> m_commands;
    WindowMenus* m_menus = nullptr;
    std::unique_ptr<WindowBars> m_bars;
    SaveReviewer m_saveReviewer;
    bool m_unsavedChangesReviewed = false;
    /// The document's autosave outlives this window (closeKeepingAutosave).
    bool m_keepAutosave = false;
    /// The strip says that a save waits for the document's pictures.
    bool m_pictureWaitShown = false;
    /// Another document's open that this window asked for, as the title says it.
    QString m_openingNote;
    std::unique_ptr<WindowRealEstate> m_realEstate;
    /// The strip of pictures being converted (a child widget).
    ImageConversionBar* m_conversionBar = nullptr;
};

} // namespace Q7_NS
