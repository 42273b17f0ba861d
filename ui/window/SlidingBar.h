#pragma once

#include <QEasingCurve>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace Q7_NS {

/// A holder that slides one bar of the window in or out at an edge of the document: the bar
/// keeps its size and moves, clipped by the holder, while the holder's extent eases between
/// the bar's full size and nothing, so that the document view beside it grows or shrinks.
class SlidingBar : public QWidget {
    Q_OBJECT
public:
    /// Where the bar stands: at the document's left (it slides out to the left) or under it (it
    /// slides down). The holder takes the bar as its child.
    enum class Edge { Left, Bottom };

    SlidingBar(QWidget& content, Edge edge, QWidget* parent);
    ~SlidingBar() override;

    /// Every bar of every window slides over this many milliseconds instead of its own
    /// duration (0: at once) while it is set; empty restores their own.
    static void setSlideDuration(std::optional<int> milliseconds);
    /// The duration a bar whose own is `standard` slides over.
    static int slideMilliseconds(int standard);
    /// The ease-in-ease-out timing of the bars' slides: slow at both ends.
    static QEasingCurve easeInEaseOut();

    QWidget& content() const { return *m_content; }
    /// The bar's own width (left) or height (bottom).
    int fullExtent() const;
    /// How much of the bar shows now: from 0 (hidden) to `fullExtent`.
    int extent() const { return m_extent; }
    bool isSliding() const;
    /// Where the bar is headed: shown or hidden; where it rests when it is not sliding.
    bool target() const { return m_target; }

    /// Shows or hides the bar at once, ending a slide under way without its completion.
    void setShown(bool shown);
    /// Slides the bar from where it is now to shown or hidden over `milliseconds` (at once for
    /// 0 or less), easing in and out; `finished` runs once it is there. A slide under way is
    /// turned round from where it has reached and its completion is dropped.
    void slide(bool shown, int milliseconds, std::function<void()> finished);
    /// Takes a slide under way to its end at once and runs its completion.
    void finish();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setExtent(int extent);
    void placeContent();

    QWidget* m_content;
    Edge m_edge;
    int m_extent = 0;
    bool m_target = true;
    QVariantAnimation* m_animation = nullptr;
    std::function<void()> m_finished;
};

} // namespace Q7_NS
