/*
 * Stays a top-level window even with a parent, and is handed to WindowFrameMemory under its frame
 * name.
 */
#include "ui/shell/PWCustomWindow.h"

#include "ui/services/WindowFrameMemory.h"

namespace Q7_NS {

PWCustomWindow::PWCustomWindow(const QString& frameName, QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    WindowFrameMemory::remember(this, frameName);
}

PWCustomWindow::~PWCustomWindow() = default;

} // namespace Q7_NS
