/*
 * Shows a palette's body under a banner whose click folds it away. Expanding and collapsing change
 * the pane's own height and then go through changed, which repaints, lets the action restack the
 * panes and tells the delegate last. A body may be given at construction or later through
 * setBodyView, even from within the delegate's call before an expand.
 */
#include "ui/palettes/PaletteView.h"

#include "ui/widgets/GreyGradientBanner.h"

#include <QResizeEvent>

namespace Q7_NS {

PaletteView::PaletteView(PWBackgroundView* bodyContents, QWidget* parent)
    : PWBackgroundView(parent)
    , m_ControlBanner(new GreyGradientBanner(this))
    , m_BodyView(bodyContents)
{
    // Without a body this is an empty rectangle, so the pane is 0 wide and exactly one banner
    // high.
    const QRect body = bodyContents ? bodyContents->geometry() : QRect();
    m_FullSize = QSize(body.width(), body.height() + kBannerHeight);
    setGeometry(body.x(), body.y(), body.width(), body.height() + kBannerHeight);
    // Qt's y grows downward: the banner sits at the top and the body keeps its frame below it.
    m_ControlBanner->setGeometry(0, 0, body.width(), kBannerHeight);
    if (m_BodyView) {
        m_BodyView->setParent(this);
        m_BodyView->setGeometry(0, kBannerHeight, body.width(), body.height());
        // Qt hides a widget when its parent changes, so the body must be shown again.
        m_BodyView->show();
    }
    m_ControlBanner->setTitle(QString());
    m_ControlBanner->setSelectedState(true);
    connect(m_ControlBanner, &FlexibleButton::clicked, this, &PaletteView::toggle);
}

PaletteView::~PaletteView() = default;

void PaletteView::toggle()
{
    if (m_IsExpanded)
        collapse();
    else
        expand();
}

void PaletteView::expand()
{
    if (m_IsExpanded)
        return;
    // This comes before the height is read, since a body made here updates m_FullSize through
    // setBodyView. The pane still counts as collapsed then, so setBodyView neither shows the body
    // nor calls the action.
    if (m_Delegate)
        m_Delegate->willExpandPaletteView();
    setGeometry(x(), y(), width(), m_FullSize.height());
    m_IsExpanded = true;
    if (m_BodyView)
        m_BodyView->show();
    changed(true);
}

void PaletteView::setBodyView(std::unique_ptr<PWBackgroundView> made)
{
    if (!made || m_BodyView)
        return;
    // From here the pane owns the body as its Qt parent.
    PWBackgroundView* body = made.release();
    m_BodyView = body;
    const int w = parentWidget() ? width() : body->width();
    body->setParent(this);
    body->setGeometry(0, kBannerHeight, w, body->height());
    body->setVisible(m_IsExpanded);
    m_FullSize = QSize(w, body->height() + kBannerHeight);
    setGeometry(x(), y(), w, m_IsExpanded ? m_FullSize.height() : kBannerHeight);
    // An expanded pane grew: the stack moves the panes below it.
    if (m_IsExpanded && m_Action)
        m_Action(*this);
}

void PaletteView::collapse()
{
    if (!m_IsExpanded)
        return;
    // The size must be taken before the pane shrinks, as expand restores this height.
    m_FullSize = size();
    setGeometry(x(), y(), width(), kBannerHeight);
    m_IsExpanded = false;
    if (m_BodyView)
        m_BodyView->hide();
    changed(false);
}

void PaletteView::changed(bool expanded)
{
    m_ControlBanner->setSelectedState(expanded);
    m_ControlBanner->update();
    if (parentWidget())
        parentWidget()->update();
    if (m_Action)
        m_Action(*this);
    if (m_Delegate) {
        if (expanded)
            m_Delegate->didExpandPaletteView();
        else
            m_Delegate->didCollapsePaletteView();
    }
}

void PaletteView::setTitle(const QString& title) { m_ControlBanner->setTitle(title); }

QString PaletteView::title() const { return m_ControlBanner->title(); }

void PaletteView::resizeEvent(QResizeEvent* event)
{
    PWBackgroundView::resizeEvent(event);
    // Width-sizable banner and body; the body keeps its height.
    const int w = event->size().width();
    m_ControlBanner->setGeometry(0, 0, w, kBannerHeight);
    if (m_BodyView)
        m_BodyView->setGeometry(0, kBannerHeight, w, m_BodyView->height());
}

} // namespace Q7_NS
