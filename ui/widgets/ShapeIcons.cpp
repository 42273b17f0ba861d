/*
 * Finds a shape tool's icon by scanning the table until the first matching identifier.
 */
#include "ui/widgets/ShapeIcons.h"

namespace Q7_NS {

const char* shapeIconSvg(int toolId)
{
    for (std::size_t i = 0; i < kShapeIconCount; ++i) {
        if (kShapeIconEntries[i].toolId == toolId)
            return kShapeIconEntries[i].svg;
    }
    return nullptr;
}

} // namespace Q7_NS
