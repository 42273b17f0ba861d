#pragma once

#include <memory>

namespace Q7_NS {

class DocPresentationContext_IF;

/// A context remembered past the moment it was handed over: a command keeps the one it was
/// made for this way and finds it again at undo and redo, or finds null once its window closed.
class PresentationContextRef {
public:
    PresentationContextRef() = default;
    explicit PresentationContextRef(DocPresentationContext_IF* context);

    /// The context while it lives; null once it is destroyed or when there never was one.
    DocPresentationContext_IF* get() const;

private:
    DocPresentationContext_IF* m_Context = nullptr;
    std::weak_ptr<const void> m_Alive;
};

/// While it lives, the context is the one acting: the window (or tool, or script) on whose
/// behalf commands are made and run. Whoever hands work to the commands opens one around it:
/// the window's command table for its own context, the context around its tool's events and
/// its presentation commands, a context around the commands sent to its document. Scopes nest;
/// the innermost one acts.
class ActingContext {
public:
    explicit ActingContext(DocPresentationContext_IF& context);
    ~ActingContext();
    ActingContext(const ActingContext&) = delete;
    ActingContext& operator=(const ActingContext&) = delete;

private:
    DocPresentationContext_IF* m_Outer;
};

/// The context of the innermost ActingContext. Outside every scope (the palettes, which follow
/// the window in front, and scripts), the desktop's window in front acts; null when there is
/// none.
DocPresentationContext_IF* actingPresentationContext();

} // namespace Q7_NS
