/*
 * Turns a colour into key bytes so that MementoValues can store equal colours once.
 */
#include "core_engine/commands/q7_memento_values.h"

namespace Q7_NS {

void appendMementoKey(std::string& key, const ColourVal& colour)
{
    appendMementoKey(key, colour.colourspaceIndex);
    const Colour_IF* object = colour.get();
    if (object == nullptr) {
        key += "none";
        return;
    }
    const std::size_t count = object->getNumberOfColourComponents();
    // The zero bytes keep neighbouring names apart: "ab", "c" and "a", "bc" give different keys.
    key += object->getClassName() + '\0' + object->getColourSpaceName() + '\0' + object->getColourSpaceId() + '\0';
    appendMementoKey(key, count);
    // The components and alpha after them.
    for (std::size_t i = 0; i <= count; ++i)
        appendMementoKey(key, object->getComponent(i));
}

} // namespace Q7_NS
