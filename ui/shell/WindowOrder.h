#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <algorithm>
#include <cstddef>
#include <vector>

class QWidget;
class QWindow;

namespace Q7_NS {

/// The program's windows front to back as the user brought them forward: the last activated
/// first, the order a window manager stacks them in as each comes to the front to be worked
/// in (Qt tells no stacking order of its own). A dialog's activation brings forward the window
/// it stands over. One object follows the application at a time.
class WindowOrder : public QObject {
    Q_OBJECT
public:
    /// Follows the application's activations from now on, unless another object already does.
    WindowOrder();
    ~WindowOrder() override;
    WindowOrder(const WindowOrder&) = delete;
    WindowOrder& operator=(const WindowOrder&) = delete;

    /// 0 for the window activated last, 1 for the one before it, and so on; a window never
    /// activated (or with no object following) comes after all of them.
    static std::size_t place(const QWidget& window);
    /// The windows given, front to back; those never activated keep their order, behind.
    template <typename Window>
    static QList<Window*> frontToBack(QList<Window*> windows)
    {
        std::stable_sort(windows.begin(), windows.end(),
                         [](const Window* a, const Window* b) { return place(*a) < place(*b); });
        return windows;
    }

private:
    void activated(QWindow* window);

    /// The windows as they were activated, the last first; each once, and only while it lives.
    std::vector<QPointer<QWindow>> m_lastFirst;
};

} // namespace Q7_NS
