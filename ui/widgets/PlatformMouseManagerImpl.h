#pragma once

#include "ui/widgets/CursorService_IF.h"

#include "core_engine/foundation/q7_mouse_manager.h"

#include <QCursor>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>

namespace Q7_NS {

/// The desktop's cursor service: maps each cursor identifier to a standard cursor or one of our
/// own and makes it current on the target widget (the document view under the pointer). The
/// closed hand is shown at once; every other cursor 0.01 s later, after the current event,
/// each request in the order made. Unknown identifiers give the arrow. Main thread only.
class PlatformMouseManagerImpl : public QObject, public CursorService_IF {
    Q_OBJECT
public:
    /// The delay of every cursor but the closed hand, in milliseconds.
    static constexpr int kDeferMilliseconds = 10;
    static constexpr uint16_t kClosedHandCursorId = MCID_CLOSED_HAND;

    explicit PlatformMouseManagerImpl(QObject* parent = nullptr);
    ~PlatformMouseManagerImpl() override;

    void setCursor(uint16_t cursorId) override;
    /// The cursor an identifier stands for.
    static QCursor cursorForId(uint16_t cursorId);

    /// Where cursors show; not owned, may be null (then cursors are only recorded).
    void setCursorTarget(QWidget* target) { m_Target = target; }
    /// The cursor made current last: the arrow before any.
    const QCursor& currentCursor() const { return m_Current; }

private:
    void makeCurrent(const QCursor& cursor);

    QPointer<QWidget> m_Target;
    QCursor m_Current{Qt::ArrowCursor};
};

} // namespace Q7_NS
