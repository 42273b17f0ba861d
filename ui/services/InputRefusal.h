#pragma once

#include <QObject>

#include <functional>

class QEvent;

namespace Q7_NS {

/// Keeps the user's input out of every window of the program while work that must not be
/// disturbed goes on between turns of the event loop (a long paste going in piece by piece):
/// keys, clicks, input-method text, drags, drops, context menus and shortcuts are refused, a key,
/// click or shortcut with a beep, except in a modal window and in whatever the owner still
/// answers. Works from construction to destruction.
class InputRefusal final : public QObject {
public:
    /// Whether an event's receiver stays usable besides dialogs and alerts.
    using StillAnswered = std::function<bool(QObject* receiver)>;
    /// What Escape, refused like any key, asks for instead (stopping what is waited for).
    using OnEscape = std::function<void()>;

    explicit InputRefusal(StillAnswered stillAnswered = {}, OnEscape onEscape = {});
    ~InputRefusal() override;
    InputRefusal(const InputRefusal&) = delete;
    InputRefusal& operator=(const InputRefusal&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool stillAnswered(QObject* watched) const;

    StillAnswered m_stillAnswered;
    OnEscape m_onEscape;
};

} // namespace Q7_NS
