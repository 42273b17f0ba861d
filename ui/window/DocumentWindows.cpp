#include "ui/window/DocumentWindows.h"

#include "ui/services/DocumentProxy.h"
#include "ui/services/Program_IF.h"
#include "ui/window/DocWindowController.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace Q7_NS {

namespace {

/// How far a new window stands from the one it was made from: enough to show the other's
/// title bar, so that the user sees two windows rather than one window retitled.
constexpr int kCascadeStep = 32;

} // namespace

QList<QPointer<DocWindowController>> DocumentWindows::of(const DocumentProxy& document)
{
    QList<QPointer<DocWindowController>> windows;
    for (QWidget* widget : document.windowControllers()) {
        if (auto* window = qobject_cast<DocWindowController*>(widget))
            windows.append(window);
    }
    return windows;
}

bool DocumentWindows::canAddWindow(const DocWindowController& window)
{
    const DocumentProxy* document = window.proxy();
    return document != nullptr && document->windowControllers().size() < DocumentProxy::kMaxWindowControllers;
}

DocWindowController* DocumentWindows::addWindow(DocWindowController& window)
{
    if (!canAddWindow(window)) {
        QApplication::beep();
        return nullptr;
    }
    auto* added = new DocWindowController(window.sharedProxy());
    // The program hears of it as of every document window, to know when the last one goes.
    if (Program_IF* program = Program_IF::instance())
        program->documentWindowOpened(*added);
    added->show();
    // Its size is the first window's, cut back where the step would take it off the screen
    // (a new window fills the screen's height).
    const QRect frame = window.geometry().translated(kCascadeStep, kCascadeStep);
    const QScreen* screen = window.screen();
    if (screen != nullptr && screen->availableGeometry().contains(frame.topLeft()))
        added->setGeometry(frame.intersected(screen->availableGeometry()));
    added->raise();
    added->activateWindow();
    return added;
}

bool DocumentWindows::isLastWindow(const DocWindowController& window)
{
    const DocumentProxy* document = window.proxy();
    if (document == nullptr)
        return true;
    for (const QWidget* other : document->windowControllers()) {
        if (other != &window)
            return false;
    }
    return true;
}

bool DocumentWindows::closeDocument(DocWindowController& window)
{
    const DocumentProxy* document = window.proxy();
    if (document == nullptr)
        return window.close();
    const QList<QPointer<DocWindowController>> windows = of(*document);
    if (document->isDocumentEdited() && !window.reviewUnsavedChanges())
        return false;
    // Answered once for all of them: the last window to close must not ask again.
    for (const QPointer<DocWindowController>& each : windows) {
        if (each.isNull())
            continue;
        each->setUnsavedChangesReviewed(true);
        if (!each->close()) {
            each->setUnsavedChangesReviewed(false);
            return false;
        }
    }
    return true;
}

void DocumentWindows::closeLater(const DocumentProxy& document)
{
    for (const QPointer<DocWindowController>& window : of(document)) {
        // Closed once the command that asked has returned: it may run inside a window's own
        // close review.
        QTimer::singleShot(0, window.data(), [window] {
            if (window) {
                window->setUnsavedChangesReviewed(true);
                window->close();
            }
        });
    }
}

} // namespace Q7_NS
