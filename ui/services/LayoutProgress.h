#pragma once

#include "core_engine/document/q7_flow.h"

#include <QObject>

namespace Q7_NS {

/// Where the windows say that text layout left for later has moved on: a slice laid out more
/// of a flow, so what its later pages show (their page thumbnails) changed. Main thread only.
class LayoutProgress : public QObject {
    Q_OBJECT

public:
    static LayoutProgress& instance();

    /// After a slice of the flow's layout; the change bounds it recorded are still in place.
    void post(Flow& flow) { emit sliceLaidOut(&flow); }

signals:
    void sliceLaidOut(Q7_NS::Flow* flow);
};

} // namespace Q7_NS
