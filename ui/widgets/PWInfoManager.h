#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <string>

namespace Q7_NS {

/// What the information manager reads of its presentation context: the current tool's name.
class ToolNameSource_IF {
public:
    virtual ~ToolNameSource_IF() = default;

    /// The current tool's display name (UTF-8); nullopt while no tool is current.
    virtual std::optional<std::string> currentToolName() const = 0;

protected:
    ToolNameSource_IF() = default;
};

/// Holds the name of the current tool of one presentation context and announces each change.
/// Until the first tool change it reports "No Current Tool".
class PWInfoManager : public QObject {
    Q_OBJECT
public:
    static const QString kNoCurrentTool;

    /// The context is not owned and must outlive the manager.
    explicit PWInfoManager(ToolNameSource_IF& context, QObject* parent = nullptr);
    ~PWInfoManager() override;

    void setup();
    /// The context's tool changed: takes its name (or "No Current Tool" when none is current)
    /// and announces the change.
    void receivePCToolChange();
    void notifyInfoChange();
    QString toolName() const { return m_ToolName; }

signals:
    void PWNotificationInfoManagerChange(PWInfoManager* manager);

private:
    ToolNameSource_IF& m_PC;
    QString m_ToolName;
};

} // namespace Q7_NS
