#pragma once

#include "core_engine/presentation/q7_tool_if.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Q7_NS {

/// What a tool's mouse-action text says while content from outside is dragged over the view.
inline constexpr const char* kExternalDragActionText = "drag and drop content from outside Pagewick Vuzuzuzaz";

class DocCMD_IF;
class DocCMDStream_IF;

/// A command maker: called once, with the tool's context acting.
using DocCommandMaker = std::function<std::unique_ptr<DocCMD_IF>()>;

/// Makes a tool's command with the context acting (a command keeps the context it was made
/// for and finds its selection there) and runs it through that context's guarded history:
/// a tool edits in the window it belongs to, whichever window is in front. What the history
/// answers; null when the maker makes nothing.
DocCMD_IF* sendToolCommand(DocPresentationContext& context, const DocCommandMaker& make);

/// A tool's observer list, with the activation and context-change notifications.
class ToolSubject : public SubjectBaseImpl<ToolSubject_IF, ToolObserver_IF> {
public:
    void notifyActivated();
    void notifyDeactivated();
    void notifyContextChange();
};

/// What every tool shares: its observers, the context it is active in, and the defaults of
/// the tool operations (empty, or the event fed to the tool's state machine).
class ToolBase : public ToolSubject, public Tool_IF {
public:
    ~ToolBase() override = default;

    /// Feeds the position to the drag rectangle (kept here as its last point).
    void mouseDragged(const PWPosition& position, const PWPosition& movement, uint64_t flags) override;
    void dragEntered(const PWPosition&) override;
    void dragExited(const PWPosition&) override;
    void dragConcluded(const PWPosition&) override;
    /// Drops the item: only the text tool takes typed content.
    void insertContentStreamItem(std::unique_ptr<ContentStreamItem_IF> item, bool flag) override;
    void viewMoved() override;
    void zoomChanged() override;
    void synchMouse(const PWPosition&) override;
    /// Tells the context's observers the information texts changed; nothing without a context.
    void notifyInfoChanged() override;
    /// Stores the context and tells the observers.
    void activate(DocPresentationContext& context) override;
    /// Forgets the context when it is the one given, tells the observers and feeds event 0.
    void deactivate(DocPresentationContext& context) override;

    DocPresentationContext* context() const { return m_context; }
    const PWPosition& lastDragPosition() const { return m_dragPosition; }

protected:
    /// sendToolCommand in the tool's own context; null while the tool is in none.
    DocCMD_IF* sendCommand(const DocCommandMaker& make);
    /// Enters a stream whose steps ran in the tool's context in that context's history; null
    /// while the tool is in none (the stream is dropped).
    DocCMD_IF* sendCommand(std::unique_ptr<DocCMDStream_IF> stream);

    /// Runs after the view moved, the zoom changed or the mouse was synchronised, once the
    /// state machine has seen the event: a tool whose preview follows the mouse re-aims it.
    virtual void followView() {}

    DocPresentationContext* m_context = nullptr;
    PWPosition m_dragPosition;
};

} // namespace Q7_NS
