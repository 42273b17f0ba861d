/*
 * Joins the element families into one table sorted by name and finds handlers in it by binary
 * search. The table is built on first use and then stays unchanged, so the pointers and spans
 * given out remain valid. The remaining functions are helpers for the families' actions: they look
 * up attributes, refuse a file with a message and repair locations.
 */
#include "core_engine/file/q7_element_table_p.h"

#include "core_engine/file/q7_element_handlers.h"

#include <algorithm>
#include <vector>

namespace Q7_NS::element_table {

namespace {

std::vector<ElementHandler> sortedHandlers()
{
    std::vector<ElementHandler> handlers;
    for (std::span<const ElementHandler> family :
         {fileFrameElements(), documentElements(), textElements(), graphicElements(), shapeElements()})
        handlers.insert(handlers.end(), family.begin(), family.end());
    // The binary search relies on this order. A name should stand in one family only, as the sort
    // does not settle which of two equal names comes first.
    std::sort(handlers.begin(), handlers.end(),
              [](const ElementHandler& a, const ElementHandler& b) { return a.name < b.name; });
    return handlers;
}

} // namespace

std::span<const ElementHandler> elementHandlers()
{
    static const std::vector<ElementHandler> handlers = sortedHandlers();
    return handlers;
}

const ElementHandler* findElementHandler(std::string_view name)
{
    const std::span<const ElementHandler> handlers = elementHandlers();
    const auto found = std::lower_bound(handlers.begin(), handlers.end(), name,
                                        [](const ElementHandler& handler, std::string_view key) {
                                            return handler.name < key;
                                        });
    // lower_bound gives the first name not below the key, which can be a different one: a search
    // for "Head" can land on "Header", so the name is compared again.
    return found != handlers.end() && found->name == name ? &*found : nullptr;
}

bool refuseUnknownElement(XMLLoadContext& context, XMLNodeRecord& record, AttributeList&)
{
    return refuse(context, "Unknown XML element " + record.name);
}

const std::string* findAttribute(const AttributeList& attributes, const std::string& name)
{
    // The first match wins. The pointer leads into the list and lasts only until the list changes;
    // null tells a missing attribute from an empty one.
    for (const Attribute& attribute : attributes)
        if (attribute.first == name)
            return &attribute.second;
    return nullptr;
}

bool refuse(XMLLoadContext& context, const std::string& message)
{
    context.message = message;
    context.positionInMessage = true;
    // Returning false lets an action refuse and leave in one statement.
    return false;
}

Document* documentFor(XMLLoadContext& context, const std::string& element)
{
    // The message is already set when null is returned, so the caller need only return false.
    if (context.document == nullptr)
        refuse(context, "The element " + element + " is only read as part of a whole document");
    return context.document;
}

void repairCoordinates(XMLLoadContext& context, AttributeList& attributes)
{
    repairAttribute(context, attributes, "x", "1.0", kUndefinedXIssue,
                    "Coordinate found with an undefined X value. This has been set to 1.");
    repairAttribute(context, attributes, "y", "1.0", kUndefinedYIssue,
                    "Coordinate found with an undefined Y value. This has been set to 1.");
    bringAttributeWithinReach(context, attributes, "x");
    bringAttributeWithinReach(context, attributes, "y");
}

void repairLocation(XMLLoadContext& context, AttributeList& attributes)
{
    repairCoordinates(context, attributes);
    // An angle is only made finite; unlike x and y, it has no largest value to be brought back to.
    repairAttribute(context, attributes, "angle", "0.0", kUndefinedAngleIssue,
                    "Angle found with an undefined value. This has been set to 0.");
}

} // namespace Q7_NS::element_table
