#pragma once

#include <cstdint>

namespace Loki {
template <class T> struct CreateUsingNew;
}

namespace Q7_NS {

class LE_IF;
class Spread;

/// Which spread, page and displayed page number a layout node lies on. One layout pass may
/// override the answers for a single node (a copy of a master text container laid out under a
/// body page's number). Process-wide; main thread only.
class PageNumberContext {
public:
    /// Throws std::logic_error ("Dead Reference Detected") once destroyed at exit.
    static PageNumberContext& instance();

    PageNumberContext(const PageNumberContext&) = delete;
    PageNumberContext& operator=(const PageNumberContext&) = delete;

    /// Overrides the answers for host: its page number, and masterKind 1 when it counts as
    /// lying on a master spread.
    void set(const LE_IF* host, int64_t pageNumber, int64_t masterKind);
    /// Ends the override; the master kind keeps its value.
    void clear();

    /// The spread whose workspace root holds the node, or null.
    Spread* spreadOf(const LE_IF& node) const;
    bool isOnMasterSpread(const LE_IF& node) const;
    /// The running index of the page under the centre of the node's bounds.
    int64_t pageIndexIn(const LE_IF& node, const Spread& spread) const;
    /// The displayed number of that page (-1 before the first numbered page).
    int64_t pageNumberIn(const LE_IF& node, Spread& spread) const;
    /// -1 for a node outside any spread.
    int64_t pageNumberOf(const LE_IF& node) const;

    const LE_IF* getHost() const { return m_host; }
    int64_t getPageNumber() const { return m_pageNumber; }
    int64_t getMasterKind() const { return m_masterKind; }

private:
    PageNumberContext() = default;
    ~PageNumberContext() = default;
    template <class> friend struct Loki::CreateUsingNew;

    const LE_IF* m_host = nullptr;
    int64_t m_pageNumber = -1;
    int64_t m_masterKind = -1;
};

} // namespace Q7_NS
