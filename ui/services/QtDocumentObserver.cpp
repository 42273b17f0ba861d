/*
 * Turns a document's notifications into calls by name on a Qt object, subscribed from construction
 * to destruction.
 */
#include "ui/services/QtDocumentObserver.h"

#include <QMetaMethod>
#include <QObject>

namespace Q7_NS {

QtDocumentObserver::QtDocumentObserver(Document& document, QObject* target)
    : m_target(target)
{
    subscribe(&document);
}

QtDocumentObserver::~QtDocumentObserver()
{
    unsubscribeAll();
}

void QtDocumentObserver::send(const char* signature)
{
    if (!m_target)
        return;
    const QMetaObject* meta = m_target->metaObject();
    const int index = meta->indexOfMethod(signature);
    if (index < 0)
        return;
    // Direct, so the target's method has run before the document's notification returns.
    meta->method(index).invoke(m_target.data(), Qt::DirectConnection);
}

} // namespace Q7_NS
