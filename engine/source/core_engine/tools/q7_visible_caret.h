#pragma once

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/presentation/q7_timer.h"

#include <memory>

namespace Q7_NS {

class DocPresentationContext;
class FlowCursor;
class RenderImage_IF;

/// The text caret over the document view: a thin bar as tall as the line at a text position,
/// turned with the text, blinking on the engine timer when asked to.
class VisibleCaret : public TimerNotification_IF {
public:
    /// Blink period in seconds.
    static constexpr double kBlinkSeconds = 0.5;

    /// Placed at the context's caret when its text selection is one.
    VisibleCaret(DocPresentationContext& context, bool blinking);
    /// Placed at the cursor whatever the selection is (the drop position of a text drag).
    VisibleCaret(DocPresentationContext& context, bool blinking, const FlowCursor& cursor);
    VisibleCaret(const VisibleCaret&) = delete;
    VisibleCaret& operator=(const VisibleCaret&) = delete;
    ~VisibleCaret() override;

    /// Invisible at a flow's end or in overmatter.
    void setCursor(const FlowCursor& cursor);
    /// Follows the context's text selection: shown (and the view scrolled to it) at a caret,
    /// hidden otherwise; a blinking caret starts its on phase anew unless it rests.
    void update();
    /// A resting caret is not drawn and its timer stands (the program is behind another one, whose
    /// window has the keyboard); woken, a blinking caret shows at once and blinks again.
    void setResting(bool resting);
    bool isResting() const { return m_resting; }
    /// The model area the caret covers, 1 mm to spare on every side.
    PWBounds getBounds() const { return m_bounds; }
    /// Draws the caret image stretched to the line, or a line of the same width without an image.
    void portray();
    void timerFired(Timer& timer) override;

    bool isVisible() const { return m_visible; }
    bool isBlinkOn() const { return m_blinkOn; }
    bool isBlinking() const { return m_blinking; }
    bool isTimerRunning() const { return m_timer && m_timer->isRunning(); }
    const PWPosition& lineStart() const { return m_lineStart; }
    const PWPosition& lineEnd() const { return m_lineEnd; }
    const PWLocation& location() const { return m_location; }
    float height() const { return m_height; }
    float bottom() const { return m_bottom; }
    /// The drawn width at a view scale for an image this wide (screen millimetres per model
    /// millimetre below one widen the bar so that it stays visible when zoomed out).
    static double drawnWidth(double scale, double imageWidth);
    /// The caret image (application image 3); null when none is registered.
    const RenderImage_IF* image() const { return m_image; }

private:
    /// Whether the context's text selection is a caret.
    bool selectionIsCaret() const;

    DocPresentationContext* m_context;
    bool m_visible = false;
    bool m_blinkOn = false;
    PWPosition m_lineStart;
    PWPosition m_lineEnd;
    std::unique_ptr<Timer> m_timer;
    bool m_blinking;
    bool m_resting = false;
    PWLocation m_location;
    float m_height = 0.0F;
    float m_bottom = 0.0F;
    const RenderImage_IF* m_image = nullptr;
    PWBounds m_bounds;
};

} // namespace Q7_NS
