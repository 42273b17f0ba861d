#pragma once

#include <vector>

namespace Q7_NS {

class DE_IF;
class Document;
class LE_IF;
class PageManager;
class Spread;

/// How a graphic command names its graphics: body or master pages, the spread's index and the
/// graphics' stacking indices among the children of the spread's first layer. Resolved against
/// the document at every execute and undo, so that a command never keeps a pointer from one
/// run to the next. None of the pointers is owned.
class GraphicsRef {
public:
    GraphicsRef() = default;
    /// A spread about to receive graphics: no graphics recorded. Q7RangeError for a spread
    /// index the page manager does not have.
    GraphicsRef(PageManager& pageManager, unsigned long spreadIndex);
    /// The graphics in the given order, each recorded by its index among its parent's
    /// children. Q7RangeError as above; Q7ProgramError for a graphic without a parent.
    GraphicsRef(PageManager& pageManager, unsigned long spreadIndex, const std::vector<DE_IF*>& graphics);

    /// Binds the record to the document: the page manager, the spread, its first layer's two
    /// roots, and for every recorded index the element and its layout node, in record order.
    /// Q7RangeError when the spread, its first layer or a recorded child is not there; the
    /// record then holds its indices and no pointers.
    void resolve(Document& document);
    /// Forgets the resolved elements and layout nodes (not the spread): a command in the
    /// history keeps only what names its graphics.
    void releaseResolvedGraphics();

    /// 0 body pages; anything else master pages.
    long m_Master = 0;
    unsigned long m_SpreadIndex = 0;
    std::vector<long> m_ChildIndices;
    PageManager* m_PageManager = nullptr;
    Spread* m_Spread = nullptr;
    std::vector<DE_IF*> m_Graphics;
    std::vector<LE_IF*> m_LayoutGraphics;
    DE_IF* m_LayerRoot = nullptr;
    LE_IF* m_LayerHost = nullptr;
};

} // namespace Q7_NS
