#pragma once

#include "core_engine/commands/q7_graphics_ref.h"
#include "core_engine/commands/q7_text_range_ref.h"
#include "core_engine/document/q7_doc_cmd_if.h"
#include "core_engine/foundation/q7_subject_observer.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace Q7_NS {

// What the commands use of a presentation context and its selection. The context sits above
// the commands; it implements these interfaces and the commands reach it through them.

class DocCMD_IF;
class DocCMDStream_IF;
class DocPresentationContextObserver_IF;
class Document;
class LE_IF;
class PageManager;
class PresCMD_IF;
class SelectionManager_IF;

/// The zoom-dependent nudge step: for the zoom percentage z = 100 / viewScale, the step (1, 5,
/// 10, 20, 50, 100 or 200, growing with z) and value / step, so that a key press moves less the
/// closer the view looks.
inline std::pair<double, double> zoomDependentStep(double value, double viewScale)
{
    const double z = 100.0 / viewScale;
    double step = 200.0;
    if (z < 25.0)
        step = 1.0;
    else if (z < 50.0)
        step = 5.0;
    else if (z < 250.0)
        step = 10.0;
    else if (z < 500.0)
        step = 20.0;
    else if (z < 1000.0)
        step = 50.0;
    else if (z < 2500.0)
        step = 100.0;
    return {value / step, step};
}

/// What a redraw request asks for; the pending request only ever grows stronger.
enum RedrawAction : int {
    RA_Scroll = 0,
    RA_Pan = 1,
    RA_Zoom = 2,
    RA_InitView = 3,
    RA_ResizeView = 4,
    RA_FullModelRedraw = 5,
    RA_DeactivateView = 6,
    RA_RepairModel = 7,
    RA_TextSelectionChange = 8,
    RA_GraphicsSelectionChange = 9,
    RA_ToolOverlay = 10,
};

/// How gotoPage, gotoSpread and the zoom-to operations place what they show.
enum ShowMode : int {
    /// Fit the whole page, spread or canvas into the view.
    kShowFitted = 13,
    /// Keep the zoom and centre what is shown.
    kShowAtCurrentZoom = 14,
};

/// The subject through which a context tells its observers what changed. Commands and tools
/// send the five selection-detail notifications and the tool-information change through it.
class DocPresentationContextSubject_IF : public SubjectBase_IF<DocPresentationContextObserver_IF> {
public:
    ~DocPresentationContextSubject_IF() override = default;

    /// Each tells every attached observer, in attach order, the notification of its name.
    virtual void notifyAllClipboardDataChanged() = 0;
    virtual void notifyAllZoomChange() = 0;
    virtual void notifyAllCurrentPageChange() = 0;
    virtual void notifyAllPageContextChange() = 0;
    virtual void notifyAllBoundedMove() = 0;
    virtual void notifyAllToolChange() = 0;
    virtual void notifyAllToolLockStatusChange() = 0;
    virtual void notifyAllXHairStatusChange() = 0;
    virtual void notifyAllMainViewMouseMove() = 0;
    virtual void notifyAllSnapStatusChange() = 0;
    virtual void notifyAllEditModeChange() = 0;
    virtual void notifyAllPortrayContextChange() = 0;
    virtual void notifyAllSelectionChange() = 0;
    virtual void notifyAllSelectionShapeChanged() = 0;
    virtual void notifyAllSelectionStyleChanged() = 0;
    virtual void notifyAllSelectionBoundedLCChanged() = 0;
    virtual void notifyAllSelectionPathLCChanged() = 0;
    virtual void notifyAllSelectionLocationChanged() = 0;
    virtual void notifyAllDocumentEditStatusChange() = 0;
    virtual void notifyAllDocumentPageSizeChange() = 0;
    virtual void notifyAllDocumentPageCountChange() = 0;
    virtual void notifyAllDocumentMarginChange() = 0;
    virtual void notifyAllDocumentBleedChange() = 0;
    virtual void notifyAllDocumentGridChange() = 0;
    virtual void notifyAllDocumentDocumentLoaded() = 0;
    virtual void notifyAllDocumentPageNumberingChange() = 0;
    virtual void notifyAllDocumentCommandDone() = 0;
    virtual void notifyAllDocumentCommandUndone() = 0;
    virtual void notifyAllToolInfoChange() = 0;
};

/// Told what changed in a presentation context: the application manager while the context is
/// current, the rulers and the window. Every notification has an empty body.
class DocPresentationContextObserver_IF : public ObserverBase_IF<DocPresentationContextSubject_IF> {
public:
    ~DocPresentationContextObserver_IF() override = default;

    virtual void receiveClipboardDataChanged(DocPresentationContextSubject_IF&) {}
    virtual void receiveZoomChange(DocPresentationContextSubject_IF&) {}
    virtual void receiveCurrentPageChange(DocPresentationContextSubject_IF&) {}
    virtual void receivePageContextChange(DocPresentationContextSubject_IF&) {}
    virtual void receiveBoundedMove(DocPresentationContextSubject_IF&) {}
    virtual void receiveToolChange(DocPresentationContextSubject_IF&) {}
    virtual void receiveToolLockStatusChange(DocPresentationContextSubject_IF&) {}
    virtual void receiveXHairStatusChange(DocPresentationContextSubject_IF&) {}
    virtual void receiveMainViewMouseMove(DocPresentationContextSubject_IF&) {}
    virtual void receiveSnapStatusChange(DocPresentationContextSubject_IF&) {}
    virtual void receiveEditModeChange(DocPresentationContextSubject_IF&) {}
    virtual void receivePortrayContextChange(DocPresentationContextSubject_IF&) {}
    virtual void receiveSelectionChange(DocPresentationContextSubject_IF&) {}
    virtual void receiveSelectionShapeChanged(DocPresentationContextSubject_IF&) {}
    virtual void receiveSelectionStyleChanged(DocPresentationContextSubject_IF&) {}
    virtual void receiveSelectionBoundedLCChanged(DocPresentationContextSubject_IF&) {}
    virtual void receiveSelectionPathLCChanged(DocPresentationContextSubject_IF&) {}
    virtual void receiveSelectionLocationChanged(DocPresentationContextSubject_IF&) {}
    virtual void receiveDocumentEditStatusChange(DocPresentationContextSubject_IF&) {}
    virtual void receiveDocumentPageSizeChange(DocPresentationContextSubject_IF&) {}
    virtual void receiveDocumentPageCountChange(DocPresentationContextSubject_IF&) {}
    virtual void receiveDocumentMarginChange(DocPresentationContextSubject_IF&) {}
    virtual void receiveDocumentBleedChange(DocPresentationContextSubject_IF&) {}
    virtual void receiveDocumentGridChange(DocPresentationContextSubject_IF&) {}
    virtual void receiveDocumentDocumentLoaded(DocPresentationContextSubject_IF&) {}
    virtual void receiveDocumentPageNumberingChange(DocPresentationContextSubject_IF&) {}
    virtual void receiveDocumentCommandDone(DocPresentationContextSubject_IF&) {}
    virtual void receiveDocumentCommandUndone(DocPresentationContextSubject_IF&) {}
    virtual void receiveToolInfoChange(DocPresentationContextSubject_IF&) {}
};

/// The subject half of a presentation context: the observer list and the notify-all
/// operations over it. Base is the subject interface itself or an interface derived from it
/// (the context's), so that a context implements both through one object.
template <class Base = DocPresentationContextSubject_IF>
class DocPresentationContextSubject : public SubjectBaseImpl<Base, DocPresentationContextObserver_IF> {
public:
    void notifyAllClipboardDataChanged() override { tell(&Observer::receiveClipboardDataChanged); }
    void notifyAllZoomChange() override { tell(&Observer::receiveZoomChange); }
    void notifyAllCurrentPageChange() override { tell(&Observer::receiveCurrentPageChange); }
    void notifyAllPageContextChange() override { tell(&Observer::receivePageContextChange); }
    void notifyAllBoundedMove() override { tell(&Observer::receiveBoundedMove); }
    void notifyAllToolChange() override { tell(&Observer::receiveToolChange); }
    void notifyAllToolLockStatusChange() override { tell(&Observer::receiveToolLockStatusChange); }
    void notifyAllXHairStatusChange() override { tell(&Observer::receiveXHairStatusChange); }
    void notifyAllMainViewMouseMove() override { tell(&Observer::receiveMainViewMouseMove); }
    void notifyAllSnapStatusChange() override { tell(&Observer::receiveSnapStatusChange); }
    void notifyAllEditModeChange() override { tell(&Observer::receiveEditModeChange); }
    void notifyAllPortrayContextChange() override { tell(&Observer::receivePortrayContextChange); }
    void notifyAllSelectionChange() override { tell(&Observer::receiveSelectionChange); }
    void notifyAllSelectionShapeChanged() override { tell(&Observer::receiveSelectionShapeChanged); }
    void notifyAllSelectionStyleChanged() override { tell(&Observer::receiveSelectionStyleChanged); }
    void notifyAllSelectionBoundedLCChanged() override { tell(&Observer::receiveSelectionBoundedLCChanged); }
    void notifyAllSelectionPathLCChanged() override { tell(&Observer::receiveSelectionPathLCChanged); }
    void notifyAllSelectionLocationChanged() override { tell(&Observer::receiveSelectionLocationChanged); }
    void notifyAllDocumentEditStatusChange() override { tell(&Observer::receiveDocumentEditStatusChange); }
    void notifyAllDocumentPageSizeChange() override { tell(&Observer::receiveDocumentPageSizeChange); }
    void notifyAllDocumentPageCountChange() override { tell(&Observer::receiveDocumentPageCountChange); }
    void notifyAllDocumentMarginChange() override { tell(&Observer::receiveDocumentMarginChange); }
    void notifyAllDocumentBleedChange() override { tell(&Observer::receiveDocumentBleedChange); }
    void notifyAllDocumentGridChange() override { tell(&Observer::receiveDocumentGridChange); }
    void notifyAllDocumentDocumentLoaded() override { tell(&Observer::receiveDocumentDocumentLoaded); }
    void notifyAllDocumentPageNumberingChange() override { tell(&Observer::receiveDocumentPageNumberingChange); }
    void notifyAllDocumentCommandDone() override { tell(&Observer::receiveDocumentCommandDone); }
    void notifyAllDocumentCommandUndone() override { tell(&Observer::receiveDocumentCommandUndone); }
    void notifyAllToolInfoChange() override { tell(&Observer::receiveToolInfoChange); }

private:
    using Observer = DocPresentationContextObserver_IF;

    void tell(void (Observer::*receive)(DocPresentationContextSubject_IF&))
    {
        DocPresentationContextSubject_IF& subject = *this;
        this->notifyObservers([&subject, receive](Observer& observer) { (observer.*receive)(subject); });
    }
};

/// The screen model of a context's main view, as far as commands ask it.
class MainModel_IF {
public:
    virtual ~MainModel_IF() = default;

    /// The screen model's node of the spread; null when there is none.
    virtual LE_IF* getSpreadNode(int64_t spreadIndex) = 0;
};

/// A presentation context as the commands see it: the document and pages it shows, its current
/// page, spread, layer and tool, its selection, and what commands ask of it before and after
/// they run.
class DocPresentationContext_IF : public DocPresentationContextSubject_IF {
public:
    ~DocPresentationContext_IF() override = default;

    virtual Document* getDocument() = 0;
    /// The body or the master pages, by editing mode.
    virtual PageManager* getPageManager() = 0;
    virtual int64_t getCurrentPageIndex() const = 0;
    virtual int64_t getCurrentSpreadIndex() const = 0;
    virtual int64_t getCurrentLayerIndex() const = 0;
    virtual long getToolId() const = 0;
    /// The platform modifier flags of the last event: 0x10000 Caps Lock (the tool lock),
    /// 0x20000 Shift, 0x80000 Option.
    virtual uint64_t getModifierFlags() const = 0;
    virtual SelectionManager_IF& getSelectionManager() = 0;
    virtual MainModel_IF& getMainModel() = 0;

    /// False while inactive; else the current tool's answer.
    virtual bool canSelectGraphics() = 0;
    /// A collapsed range at the caret (the selection's first cursor).
    virtual TextRangeRef getCaretTextRange() = 0;
    /// The text selection's range, its ends in text order.
    virtual TextRangeRef getSelectedTextRange() = 0;
    /// 100 divided by the view's scale.
    virtual double getZoom() const = 0;
    /// Makes the page current (-1: the current one) and shows it by mode.
    virtual void gotoPage(int64_t pageIndex, int mode) = 0;
    /// Makes the spread's first page current (-1: the current spread) and shows it by mode.
    virtual void gotoSpread(int64_t spreadIndex, int mode) = 0;
    /// The selected graphics of the current spread, in selection order.
    virtual GraphicsRef makeSelectedGraphicsRef() = 0;
    /// The mouse's spread position again from its last view position (after a zoom).
    virtual void refreshMousePosition() = 0;
    /// Raises the pending redraw (a RedrawAction); the stronger request wins.
    virtual void requestRedraw(int reason) = 0;
    /// Executes the command, runs its afterExecute, carries out the pending redraw and deletes it.
    virtual void runPresentationCommand(std::unique_ptr<PresCMD_IF> command) = 0;
    virtual void scrollSelectedGraphicIntoView() = 0;
    /// Selects the record's graphics when it names the pages being edited; with notify the
    /// selection's owner hears of it once.
    virtual void selectGraphicsAfterCommand(GraphicsRef& graphics, bool notify) = 0;
    /// Puts the text selection on the record's range (a caret when it is collapsed).
    virtual void selectTextAfterCommand(TextRangeRef& range, bool notify, int mode) = 0;
    virtual void setCurrentPage(int64_t pageIndex) = 0;
    /// Makes the registered tool current; std::out_of_range for an identifier not registered.
    virtual void setTool(long toolId) = 0;
    /// Clamped to the application's zoom limits.
    virtual void setZoom(double percent) = 0;
    virtual void zoomToCurrentCanvas(int64_t spreadIndex, int mode) = 0;
    virtual void zoomToCurrentPageWidth(int64_t pageIndex, int mode) = 0;

    /// Runs the command on this context's document through the document's guarded history,
    /// with this context acting; what Document::executeCommand answers, null without a document
    /// (the command is logged and deleted).
    DocCMD_IF* sendDocCommand(std::unique_ptr<DocCMD_IF> command);
    /// Enters a stream whose steps already ran in this context's document history, as
    /// Document::addCommand does; null without a document (the stream is logged and deleted).
    DocCMD_IF* sendDocCommand(std::unique_ptr<DocCMDStream_IF> stream);
    /// Runs one step of an interaction (a drag, typing over a range) on the stream collecting
    /// it, under the guard of this context's document history and with this context acting, as
    /// Document::executeStreamStep does; false without a document (the step is deleted).
    bool sendStreamStep(DocCMDStream_IF& stream, std::unique_ptr<DocCMD_IF> step, StepKeeping keeping);

    /// Expires when the context is destroyed, so that what outlives it (a command in the
    /// history) can tell.
    std::weak_ptr<const void> lifetime() const { return m_Lifetime.token; }

private:
    /// A copied context is another context, so its copy starts a token of its own.
    struct LifetimeToken {
        LifetimeToken() = default;
        LifetimeToken(const LifetimeToken&) {}
        LifetimeToken& operator=(const LifetimeToken&) { return *this; }
        std::shared_ptr<const char> token = std::make_shared<const char>('\0');
    };
    LifetimeToken m_Lifetime;
};

} // namespace Q7_NS
