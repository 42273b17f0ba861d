#pragma once

#include <QString>
#include <QWidget>

namespace Q7_NS {

/// The program's own top-level window: the standard key and shortcut handling, and, given a
/// frame name, it opens where the user last left it.
class PWCustomWindow : public QWidget {
    Q_OBJECT
public:
    /// An empty frame name remembers nothing.
    explicit PWCustomWindow(const QString& frameName = QString(), QWidget* parent = nullptr);
    ~PWCustomWindow() override;
};

} // namespace Q7_NS
