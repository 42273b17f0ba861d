/*
 * Keeps a copy of the context's tool name, refreshed when receivePCToolChange() is called, and
 * signals with the manager itself as argument.
 */
#include "ui/widgets/PWInfoManager.h"

namespace Q7_NS {

const QString PWInfoManager::kNoCurrentTool = QStringLiteral("No Current Tool");

PWInfoManager::PWInfoManager(ToolNameSource_IF& context, QObject* parent)
    : QObject(parent)
    , m_PC(context)
{
    setup();
}

PWInfoManager::~PWInfoManager() = default;

void PWInfoManager::setup()
{
    // Emits nothing, so calling this again resets the name silently.
    m_ToolName = kNoCurrentTool;
}

void PWInfoManager::receivePCToolChange()
{
    const std::optional<std::string> name = m_PC.currentToolName();
    m_ToolName = name ? QString::fromStdString(*name) : kNoCurrentTool;
    // Emitted after the name is stored, even if it is unchanged.
    notifyInfoChange();
}

void PWInfoManager::notifyInfoChange()
{
    emit PWNotificationInfoManagerChange(this);
}

} // namespace Q7_NS
