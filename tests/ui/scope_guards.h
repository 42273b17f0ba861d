// What a test leaves behind when an ASSERT returns early: windows that go on saving, callbacks
// that write into its stack, settings of the whole program. These end with the test's scope.
#pragma once

#include "ui/documents/DocumentProxy.h"
#include "ui/documents/SaveJob.h"
#include "ui/window/DocWindowController.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace pw_test {

/// Runs its work when the scope ends, however it ends; declared after what the work touches.
class AtScopeEnd {
public:
    explicit AtScopeEnd(std::function<void()> work) : m_work(std::move(work)) {}
    ~AtScopeEnd()
    {
        if (m_work)
            m_work();
    }
    AtScopeEnd(const AtScopeEnd&) = delete;
    AtScopeEnd& operator=(const AtScopeEnd&) = delete;

private:
    std::function<void()> m_work;
};

/// Closes a document window without a question and deletes it: a save under way that would
/// hold the close is given up to the program first, as a close gives up one the disk does not
/// answer. Nothing of the window (its saves' ends, its autosave timer) runs after this.
inline void closeForGood(const QPointer<Q7_NS::DocWindowController>& window)
{
    const auto close = [&window] {
        if (window.isNull())
            return;
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    if (window.isNull())
        return;
    window->setUnsavedChangesReviewed(true);
    close();
    if (!window.isNull() && window->proxy() != nullptr) {
        window->proxy()->saveJob().endForClose();
        close();
    }
    delete window.data();
}

/// The document windows a test made, closed for good when its scope ends however it ends (an
/// ASSERT that returns early included), so that none saves into a later test through what it
/// holds of this one.
class ClosedAtScopeEnd {
public:
    ClosedAtScopeEnd() = default;
    explicit ClosedAtScopeEnd(Q7_NS::DocWindowController* window) { add(window); }
    ~ClosedAtScopeEnd()
    {
        for (const QPointer<Q7_NS::DocWindowController>& window : m_windows)
            closeForGood(window);
    }
    ClosedAtScopeEnd(const ClosedAtScopeEnd&) = delete;
    ClosedAtScopeEnd& operator=(const ClosedAtScopeEnd&) = delete;

    Q7_NS::DocWindowController* add(Q7_NS::DocWindowController* window)
    {
        m_windows.append(window);
        return window;
    }

private:
    QList<QPointer<Q7_NS::DocWindowController>> m_windows;
};

/// What a callback heard (a save's end, a close's outcome), shared with it: one that runs after
/// the test's scope has ended (a save handed on, a window closed late) writes here, never into
/// the test's stack.
template <typename Value>
class Heard {
public:
    std::function<void(Value)> done() const
    {
        return [heard = m_heard](Value value) { heard->push_back(value); };
    }
    const std::vector<Value>& heard() const { return *m_heard; }
    bool any() const { return !m_heard->empty(); }
    void clear() { m_heard->clear(); }

private:
    std::shared_ptr<std::vector<Value>> m_heard = std::make_shared<std::vector<Value>>();
};

/// What a save's waits heard: whether the file was written, once per end.
using SaveHeard = Heard<bool>;

} // namespace pw_test
