#pragma once

#include <string>
#include <vector>

namespace Q7_NS {

// Services of the desktop that the engine asks while it handles the user's actions. The
// desktop layer implements and registers them at start-up; tests register fakes. Each setter
// takes a service that is not owned (null removes it) and returns the one it replaces.

/// Which mouse buttons are down now; bit 0 is the primary button.
class MouseButtonState_IF {
public:
    virtual ~MouseButtonState_IF() = default;

    virtual unsigned pressedMouseButtons() const = 0;
};

MouseButtonState_IF* setMouseButtonState(MouseButtonState_IF* state);
/// The registered state's answer; 0 (no button down) when none is registered.
unsigned pressedMouseButtons();

/// The time of day.
class Clock_IF {
public:
    virtual ~Clock_IF() = default;

    /// Seconds since the epoch, with the fraction.
    virtual double now() const = 0;
};

Clock_IF* setClock(Clock_IF* clock);
/// The registered clock's time; the system's when none is registered.
double currentTime();

/// An application-modal alert that the user answers by choosing one of its buttons.
class ModalAlert_IF {
public:
    virtual ~ModalAlert_IF() = default;

    /// Shows the alert and waits; the index of the button chosen (0 the first, the default).
    virtual int runModalAlert(const std::string& title, const std::string& message,
                              const std::vector<std::string>& buttons) = 0;
    /// Tells the user something that needs no answer and returns at once, without waiting for
    /// it to be read. Unless replaced, the alert with one button, waited for.
    virtual void tellUser(const std::string& title, const std::string& message)
    {
        runModalAlert(title, message, {"OK"});
    }
};

ModalAlert_IF* setModalAlert(ModalAlert_IF* alert);
/// The registered alert's answer, kept within the buttons given. Without an alert, or with no
/// buttons, the alert is logged (so that it is never lost) and the default, 0, is the answer.
int runModalAlert(const std::string& title, const std::string& message, const std::vector<std::string>& buttons);
/// The registered alert's notice, for what needs no answer: where the caller would only wait
/// for an OK. Without an alert the notice is logged.
void tellUser(const std::string& title, const std::string& message);

/// Whether long work on the caller's thread (reading a large document) is to stop at its next
/// step and be abandoned, nothing of it kept: the program has more urgent work (its end). A
/// question asked meanwhile is answered by nobody, whatever its answer says.
class WorkInterruption_IF {
public:
    virtual ~WorkInterruption_IF() = default;

    /// Asked between the work's steps, on the thread doing it; answered from any thread.
    virtual bool stopAsked() const = 0;
};

/// Unlike the other services, installed and asked from any thread.
WorkInterruption_IF* setWorkInterruption(WorkInterruption_IF* interruption);
/// The registered interruption's answer; false (the work goes on) when none is registered.
bool workStopAsked();

} // namespace Q7_NS
