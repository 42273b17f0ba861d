#pragma once

#include <QFrame>
#include <QRect>

#include <functional>

namespace Q7_NS {

/// Where a popover opens relative to the widget it points at.
enum class PopoverEdge { Left, Top, Right, Bottom };

/// A small transient panel shown beside a widget: it takes one content widget, closes at the
/// next click outside it (or Escape) and then deletes itself.
class QCPopover : public QFrame {
    Q_OBJECT
public:
    explicit QCPopover(QWidget* parent = nullptr);
    ~QCPopover() override;

    /// Takes ownership of the content.
    void setContentWidget(QWidget* content);
    QWidget* contentWidget() const { return m_Content; }
    /// Runs once, when the popover closes; may be empty.
    void setOnClose(std::function<void()> onClose) { m_OnClose = std::move(onClose); }

    /// Opens beside `rect` (in `view`'s coordinates) on the given edge, kept on the screen. A
    /// null view places it at the cursor.
    void showRelativeToRect(const QRect& rect, QWidget* view, PopoverEdge edge);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* m_Content = nullptr;
    std::function<void()> m_OnClose;
};

} // namespace Q7_NS
