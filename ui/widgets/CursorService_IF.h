#pragma once

#include <cstdint>

namespace Q7_NS {

/// Shows the mouse cursor of a numeric cursor identifier: what the engine's cursor holder asks
/// of the desktop, the one operation of its platform cursor interface.
class CursorService_IF {
public:
    virtual ~CursorService_IF() = default;

    virtual void setCursor(uint16_t cursorId) = 0;

protected:
    CursorService_IF() = default;
};

} // namespace Q7_NS
