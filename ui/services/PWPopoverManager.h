#pragma once

#include "ui/widgets/QCPopover.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>

namespace Q7_NS {

/// Shows the hyperlink editor in a popover beside a rectangle of a view, keeps at most one
/// such popover and says whether it is open (a document window disables its menu items
/// while it is).
class PWPopoverManager : public QObject {
    Q_OBJECT
public:
    /// Makes a new editor for each showing; the popover owns it and deletes it on closing.
    using ContentFactory = std::function<QWidget*()>;

    static PWPopoverManager& sharedInstance();
    PWPopoverManager();
    ~PWPopoverManager() override;

    void setHyperlinkContentFactory(ContentFactory factory) { m_contentFactory = std::move(factory); }

    bool hyperlinkPopoverVisible() const { return !m_hyperlinkPopover.isNull(); }
    QCPopover* hyperlinkPopover() const { return m_hyperlinkPopover; }

    /// Replaces any open hyperlink popover by a new one holding a new editor, beside `rect`
    /// (in `view`'s coordinates) on `edge`. Shows nothing and answers false when no editor
    /// can be made.
    bool showHyperlinkPopoverRelativeToRect(const QRect& rect, QWidget* view, PopoverEdge edge);
    /// The same beside the whole of `view` on its right-hand edge (at the pointer without a
    /// view).
    bool showHyperlinkPopoverForView(QWidget* view);

signals:
    void hyperlinkPopoverVisibilityChanged(bool visible);

private:
    void popoverDidClose(QCPopover* popover);

    QPointer<QCPopover> m_hyperlinkPopover;
    ContentFactory m_contentFactory;
};

} // namespace Q7_NS
