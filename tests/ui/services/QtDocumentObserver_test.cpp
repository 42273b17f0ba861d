/*
 * Checks that a document's notifications reach a Qt object only through the slots that object has,
 * and stop once the observer between them is destroyed. Two observers on one document, one with a
 * target that has matching slots and one with a plain QObject, receive the same notifications.
 */
#include "ui/services/QtDocumentObserver.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

using namespace Q7_NS;

namespace {

/// Answers two of the bridge's messages and counts them.
class CommandTarget : public QObject {
    Q_OBJECT
public slots:
    void receiveDocumentCommandDone() { ++done; }
    void receiveDocumentCommandUndone() { ++undone; }

public:
    int done = 0;
    int undone = 0;
};

} // namespace

TEST(QtDocumentObserver, SendsOnlyTheMessagesTheTargetHas)
{
    Document document(210, 297, 1, 1, false);
    CommandTarget target;
    QObject silent;
    auto observer = std::make_unique<QtDocumentObserver>(document, &target);
    QtDocumentObserver ignored(document, &silent);
    EXPECT_EQ(observer->subjectCount(), 1u);

    document.notifyDocumentCommandDone();
    document.notifyDocumentCommandDone();
    document.notifyDocumentCommandUndone();
    // CommandTarget has no slot for these three, so both its counters must stay as they are.
    document.notifyModelChange();
    document.notifyGridChange();
    document.notifyPageNumberingChange();
    EXPECT_EQ(target.done, 2);
    EXPECT_EQ(target.undone, 1);

    observer.reset();
    document.notifyDocumentCommandDone();
    EXPECT_EQ(target.done, 2) << "a deleted observer is never notified again";
}

#include "QtDocumentObserver_test.moc"
