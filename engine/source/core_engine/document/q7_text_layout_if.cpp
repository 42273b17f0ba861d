#include "core_engine/document/q7_text_layout_if.h"

namespace Q7_NS {

TextLayout_IF* textLayout()
{
    return TextLayoutSeam::installed().get();
}

} // namespace Q7_NS
