#include "core_engine/presentation/q7_tool_if.h"

namespace Q7_NS {

const char* toolEventName(int event)
{
    switch (event) {
#define Q7_TOOL_EVENT(name, value) \
    case name:                     \
        return #name;
#include "core_engine/presentation/q7_tool_events.def"
#undef Q7_TOOL_EVENT
    default:
        return nullptr;
    }
}

const char* toolIdName(long toolId)
{
    switch (toolId) {
#define Q7_TOOL_ID(name, value) \
    case name:                  \
        return #name;
#include "core_engine/presentation/q7_tool_ids.def"
#undef Q7_TOOL_ID
    default:
        return nullptr;
    }
}

const char* standardToolName(long toolId)
{
    switch (toolId) {
    case kPointerToolId: return "Pointer Tool";
    case kTextToolId: return "Text Tool";
    case kRotateToolId: return "Rotation Tool";
    case kTextOnPathToolId: return "Text Along Path Tool";
    case kReshapeToolId: return "Reshaping Tool";
    case kFlowLinkToolId: return "Text Flow Tool";
    case kLineSegToolId: return "Straight Line Tool";
    case kMultiLineToolId: return "Multi-Line Tool";
    case kCurveToolId: return "Bezier Curve Tool";
    case kScribbleToolId: return "Freeform Scribble Tool";
    case kImageToolId: return "Image Tool";
    case kTextBoxToolId: return "Text Box Tool";
    case kZoomToolId: return "Zoom Tool";
    default: return nullptr;
    }
}

} // namespace Q7_NS
