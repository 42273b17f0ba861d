#pragma once

// Cut, copy, duplicate and paste of a window's selection through the engine clipboard, kept in
// step with the desktop's general pasteboard.

#include "core_engine/foundation/q7_subject_observer.h"
#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/selection/q7_clipboard.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Q7_NS {

class CopyManagerObserver_IF;
class DE_IF;
class DocCMD_IF;
class DocPresentationContext;
class PlatformClipboard_IF;
class RenderImage_IF;
class PWShape_IF;

/// The step between repeated pastes onto one page, in millimetres.
inline const PWPosition PasteStep{5.0, -5.0};

/// The platform side of the copy manager: the clipboard over the general pasteboard and
/// whether someone else changed the pasteboard since the engine last wrote or read it.
class PlatformCopyManager_IF {
public:
    virtual ~PlatformCopyManager_IF() = default;

    virtual PlatformClipboard_IF& getPlatformClipboard() = 0;
    /// Takes the pasteboard's present state as the engine's own.
    virtual void setUpdated() = 0;
    virtual bool isPlatformDataNewerThanQ7Data() const = 0;
};

/// The platform copy manager over a clipboard of the general pasteboard: foreign changes are
/// those that raised the pasteboard's change count since the engine last took it as its own.
class PasteboardCopyManager final : public PlatformCopyManager_IF {
public:
    explicit PasteboardCopyManager(std::unique_ptr<PlatformClipboard_IF> clipboard);
    ~PasteboardCopyManager() override;

    PlatformClipboard_IF& getPlatformClipboard() override { return *m_Clipboard; }
    void setUpdated() override;
    bool isPlatformDataNewerThanQ7Data() const override;

private:
    std::unique_ptr<PlatformClipboard_IF> m_Clipboard;
    uint64_t m_Seen = 0;
};

/// The subject through which the copy manager says that the clipboard's content changed.
class CopyManagerSubject_IF : public SubjectBase_IF<CopyManagerObserver_IF> {
public:
    ~CopyManagerSubject_IF() override = default;
    virtual void notifyClipboardChanged() = 0;
};

/// Told when the copy manager's clipboard content changed (the windows' menu states).
class CopyManagerObserver_IF : public ObserverBase_IF<CopyManagerSubject_IF> {
public:
    ~CopyManagerObserver_IF() override = default;
    virtual void clipboardContentsChanged(CopyManagerSubject_IF&) {}
};

/// Tells one presentation context whenever the process's copy manager's clipboard changed; a
/// context keeps one attached for its whole life.
class ClipboardChangeRelay final : public ObserverBaseImpl<CopyManagerObserver_IF> {
public:
    explicit ClipboardChangeRelay(DocPresentationContext& context);
    void clipboardContentsChanged(CopyManagerSubject_IF&) override;

private:
    DocPresentationContext* m_Context;
};

/// Where a copy was made or a paste went: a document, its body or master pages and a page.
struct PasteLocation {
    std::string m_DocumentName;
    int64_t m_IsMasterPages = 0;
    int64_t m_PageNumber = 0;
    bool m_IsValid = false;

    bool operator==(const PasteLocation&) const = default;
    bool operator<(const PasteLocation& other) const;
};

/// The process's copy manager behind the Edit menu: menu predicates, copy, cut, duplicate,
/// the copy and paste extras, and paste with its per-page counts, so that repeated pastes
/// onto one page step away from each other.
class CopyManagerBase : public SubjectBaseImpl<CopyManagerSubject_IF, CopyManagerObserver_IF> {
public:
    CopyManagerBase();
    ~CopyManagerBase() override;
    CopyManagerBase(const CopyManagerBase&) = delete;
    CopyManagerBase& operator=(const CopyManagerBase&) = delete;

    /// The process's: its ProcessCopyManager's (Q7ProgramError when the process owns none).
    static CopyManagerBase& instance();

    /// Binds the clipboard to the platform's general pasteboard; until then every operation
    /// does nothing and every predicate answers false.
    void setup(PlatformCopyManager_IF* platform);
    /// setup() with a pasteboard that this manager owns and destroys after its clipboard.
    void adopt(std::unique_ptr<PlatformCopyManager_IF> platform);
    bool isSetup() const { return m_IsSetup; }
    /// Takes in what another program put on the pasteboard (counts only; data on first use).
    void synchWithPlatform();
    void notifyClipboardChanged() override;

    // Menu predicates (tags 43-70).
    bool canCut(DocPresentationContext& context);
    bool canCopy(DocPresentationContext& context);
    bool selectionHasImages(DocPresentationContext& context);
    bool canCopyShapes(DocPresentationContext& context);
    bool canCopyCharStyle(DocPresentationContext& context);
    bool canCopyParaStyle(DocPresentationContext& context);
    bool canCopyShapeStyle(DocPresentationContext& context);
    bool canPaste(DocPresentationContext& context);
    bool canPasteGraphics(DocPresentationContext& context);
    bool canPasteText(DocPresentationContext& context);
    bool canPasteImages(DocPresentationContext& context);
    bool canPasteShapes(DocPresentationContext& context);
    bool canPasteCharStyle(DocPresentationContext& context);
    bool canPasteParaStyle(DocPresentationContext& context);
    bool canPasteShapeStyle(DocPresentationContext& context);
    bool canDuplicate(DocPresentationContext& context);

    void cut(DocPresentationContext& context);
    void copy(DocPresentationContext& context);
    /// A copy, then a paste: replaces what the clipboard held.
    void duplicate(DocPresentationContext& context);
    void copyImages(DocPresentationContext& context);
    void copyShapes(DocPresentationContext& context);
    void copyCharStyle(DocPresentationContext& context);
    void copyParaStyle(DocPresentationContext& context);
    void copyShapeStyle(DocPresentationContext& context);
    /// Copies the selection (replacing the clipboard) and answers the command that appends
    /// copies of it where it lies, for the drag that moves them; null when nothing is there.
    std::unique_ptr<DocCMD_IF> duplicateSelectionForDrag(DocPresentationContext& context);

    void paste(DocPresentationContext& context);
    void pasteGraphicsExtra(DocPresentationContext& context);
    void pasteTextExtra(DocPresentationContext& context);
    void pasteImages(DocPresentationContext& context);
    void pasteShapes(DocPresentationContext& context);
    void pasteCharStyle(DocPresentationContext& context);
    void pasteParaStyle(DocPresentationContext& context);
    void pasteShapeStyle(DocPresentationContext& context);

    Clipboard& getClipboard() { return m_Clipboard; }
    bool hasOwnData() const { return m_HasOwnData; }
    const PasteLocation& getCopySource() const { return m_CopySource; }
    const PasteLocation& getPasteTarget() const { return m_PasteTarget; }
    const std::map<PasteLocation, int32_t>& getPasteCounts() const { return m_PasteCounts; }
    const PWPosition& getPasteAnchor() const { return m_PasteAnchor; }

private:
    void commitCopy(DocPresentationContext& context);
    void copySelectedImages(DocPresentationContext& context);
    void copySelectedShapes(DocPresentationContext& context);
    void pasteGraphics(DocPresentationContext& context, bool keepPosition);
    PWPosition offsetOntoCurrentSpread(DocPresentationContext& context);
    void pasteText(DocPresentationContext& context);
    void pasteTextIntoSelection(DocPresentationContext& context, bool restyle);
    void pasteTextAsNewFrames(DocPresentationContext& context);
    void replaceSelectedImages(DocPresentationContext& context);
    void pasteImagesAsNewGraphics(DocPresentationContext& context);
    void setShapeOfSelection(DocPresentationContext& context);
    void pasteShapesAsNewGraphics(DocPresentationContext& context);
    /// The paste count of the target for the next new graphic; a new target starts at 0 with
    /// its anchor where this graphic would be centred on the page.
    int32_t nextNewGraphicCount(DocPresentationContext& context, const PWBounds& bounds);
    void setPasteTarget(DocPresentationContext& context);
    PasteLocation locationOf(DocPresentationContext& context, bool valid) const;

    bool m_IsSetup = false;
    bool m_HasOwnData = false;
    PWPosition m_PasteAnchor;
    PlatformCopyManager_IF* m_PlatformCopyManager = nullptr;
    /// Declared before the clipboard, which points into it, so that it goes after it.
    std::unique_ptr<PlatformCopyManager_IF> m_OwnedPlatform;
    Clipboard m_Clipboard;
    PasteLocation m_CopySource;
    PasteLocation m_PasteTarget;
    std::map<PasteLocation, int32_t> m_PasteCounts;
};

/// Sets the process's copy manager up over the installed platform's general pasteboard, once;
/// without a platform clipboard copies stay unavailable.
void setUpCopyManager();

} // namespace Q7_NS
