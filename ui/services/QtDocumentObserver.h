#pragma once

#include "core_engine/document/q7_document.h"

#include <QPointer>

class QObject;

namespace Q7_NS {

/// Lets a Qt object hear a Document's notifications without being an engine observer: each
/// notification becomes a call of the target's slot or invokable of the same name with no
/// arguments ("receiveModelChange()"), and only when the target has one.
class QtDocumentObserver : public ObserverBaseImpl<DocumentObserver_IF> {
public:
    /// Attaches to the document at once. The target is not owned.
    QtDocumentObserver(Document& document, QObject* target);
    /// Detaches from every document, so a deleted observer is never notified again.
    ~QtDocumentObserver() override;
    QtDocumentObserver(const QtDocumentObserver&) = delete;
    QtDocumentObserver& operator=(const QtDocumentObserver&) = delete;

    void receiveModelChange(Document&) override { send("receiveModelChange()"); }
    void receiveFullModelRebuild(Document&) override { send("receiveFullModelRebuild()"); }
    void receiveEditStatusChange(Document&) override { send("receiveEditStatusChange()"); }
    void receiveDocumentLoaded(Document&) override { send("receiveDocumentLoaded()"); }
    void receiveDocumentCommandDone(Document&) override { send("receiveDocumentCommandDone()"); }
    void receiveDocumentCommandUndone(Document&) override { send("receiveDocumentCommandUndone()"); }
    void receiveLayerChange(Document&) override { send("receiveLayerChange()"); }
    void receivePageSizeChange(Document&) override { send("receivePageSizeChange()"); }
    void receivePageCountChange(Document&) override { send("receivePageCountChange()"); }
    void receiveMarginChange(Document&) override { send("receiveMarginChange()"); }
    void receiveBleedChange(Document&) override { send("receiveBleedChange()"); }
    void receiveGridChange(Document&) override { send("receiveGridChange()"); }
    void receivePageNumberingChange(Document&) override {}
    void receiveCommandFailed(Document&) override { send("receiveCommandFailed()"); }

private:
    void send(const char* signature);

    // A target deleted before the observer is simply no longer told.
    QPointer<QObject> m_target;
};

} // namespace Q7_NS
