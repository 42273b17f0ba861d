#pragma once

#include "core_engine/foundation/q7_interaction_services.h"
#include "core_engine/foundation/q7_mouse_manager.h"
#include "core_engine/presentation/q7_drag_hooks_if.h"
#include "core_engine/render/q7_interface_colours.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pw_test {

/// Mouse buttons a test holds down; registered while it lives.
class FakeMouseButtons : public Q7_NS::MouseButtonState_IF {
public:
    explicit FakeMouseButtons(unsigned pressed = 0) : pressed(pressed), m_previous(Q7_NS::setMouseButtonState(this)) {}
    ~FakeMouseButtons() override { Q7_NS::setMouseButtonState(m_previous); }
    FakeMouseButtons(const FakeMouseButtons&) = delete;
    FakeMouseButtons& operator=(const FakeMouseButtons&) = delete;

    unsigned pressedMouseButtons() const override { return pressed; }

    unsigned pressed;

private:
    Q7_NS::MouseButtonState_IF* m_previous;
};

/// A clock that stands still until a test moves it; registered while it lives.
class FakeClock : public Q7_NS::Clock_IF {
public:
    explicit FakeClock(double seconds = 0.0) : seconds(seconds), m_previous(Q7_NS::setClock(this)) {}
    ~FakeClock() override { Q7_NS::setClock(m_previous); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    double now() const override { return seconds; }

    double seconds;

private:
    Q7_NS::Clock_IF* m_previous;
};

/// Answers alerts from a script of button indices, in order, and records each alert asked;
/// with the script used up it answers the default, 0. Registered while it lives.
class ScriptedModalAlert : public Q7_NS::ModalAlert_IF {
public:
    explicit ScriptedModalAlert(std::deque<int> answers = {})
        : answers(std::move(answers)), m_previous(Q7_NS::setModalAlert(this))
    {
    }
    ~ScriptedModalAlert() override { Q7_NS::setModalAlert(m_previous); }
    ScriptedModalAlert(const ScriptedModalAlert&) = delete;
    ScriptedModalAlert& operator=(const ScriptedModalAlert&) = delete;

    int runModalAlert(const std::string& title, const std::string& message,
                      const std::vector<std::string>& buttons) override;

    struct Asked {
        std::string title;
        std::string message;
        std::vector<std::string> buttons;
    };
    std::deque<int> answers;
    std::vector<Asked> asked;
    /// Runs once, while the next alert is up (as what comes during its loop does).
    std::function<void()> during;

private:
    Q7_NS::ModalAlert_IF* m_previous;
};

/// Interface colours a test chooses per role (the fixed ones otherwise); registered while it
/// lives.
class FakeInterfaceColours : public Q7_NS::InterfaceColours_IF {
public:
    FakeInterfaceColours() : m_previous(Q7_NS::setInterfaceColours(this)) {}
    ~FakeInterfaceColours() override { Q7_NS::setInterfaceColours(m_previous); }
    FakeInterfaceColours(const FakeInterfaceColours&) = delete;
    FakeInterfaceColours& operator=(const FakeInterfaceColours&) = delete;

    Q7_NS::InterfaceColour colourForRole(Q7_NS::InterfaceColourRole role) const override;

    std::map<Q7_NS::InterfaceColourRole, Q7_NS::InterfaceColour> colours;

private:
    Q7_NS::InterfaceColours_IF* m_previous;
};

/// A platform cursor that writes each identifier shown into a list the test keeps (the mouse
/// manager owns the implementation, so the list lives with the test).
class RecordingMouseManagerImpl : public Q7_NS::MouseManagerImpl_IF {
public:
    explicit RecordingMouseManagerImpl(std::vector<uint16_t>& shown) : m_shown(&shown) {}

    void setCursor(uint16_t cursorId) override { m_shown->push_back(cursorId); }

private:
    std::vector<uint16_t>* m_shown;
};

/// A drag manager seen from the context: a drag state a test sets, feedback regions it gives,
/// and a record of the calls. Registered while it lives.
class RecordingDragManagerHooks : public Q7_NS::DragManagerHooks_IF {
public:
    RecordingDragManagerHooks() : m_previous(Q7_NS::setDragManagerHooks(this)) {}
    ~RecordingDragManagerHooks() override { Q7_NS::setDragManagerHooks(m_previous); }
    RecordingDragManagerHooks(const RecordingDragManagerHooks&) = delete;
    RecordingDragManagerHooks& operator=(const RecordingDragManagerHooks&) = delete;

    int getDragState() const override { return dragState; }
    void dragExited(const Q7_NS::PWPosition& viewPosition) override;
    void collectDropFeedbackRegions(Q7_NS::DocPresentationContext_IF& context,
                                    std::vector<Q7_NS::PWBounds>& regions) override;
    void drawDropFeedback(Q7_NS::DocPresentationContext_IF& context) override;

    int dragState = kNoDrag;
    std::vector<Q7_NS::PWBounds> feedbackRegions;
    std::vector<std::string> calls;

private:
    Q7_NS::DragManagerHooks_IF* m_previous;
};

/// The context of a view a drag is over: a view area a test sets, and a record of the calls.
class RecordingDragTarget : public Q7_NS::DragTargetContext_IF {
public:
    void dragUpdated(const Q7_NS::PWPosition& viewPosition, bool copy) override;
    void dragExited(const Q7_NS::PWPosition& viewPosition) override;
    void dragConcluded(const Q7_NS::PWPosition& viewPosition) override;
    bool isModelPositionInView(const Q7_NS::PWPosition& modelPosition) override;
    void setCurrentPageAt(const Q7_NS::PWPosition& modelPosition) override;

    Q7_NS::PWBounds visibleArea;
    std::vector<std::string> calls;
};

} // namespace pw_test
