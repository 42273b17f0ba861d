#pragma once

#include "core_engine/file/q7_xml_load_context.h"
#include "core_engine/file/q7_xml_node_record.h"
#include "core_engine/foundation/q7_archiver.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace Q7_NS {
class LayoutContainer_IF;
class PageManager;
class PWGraphic;
} // namespace Q7_NS

// The document reader's element table: one row per element name with what its start and its
// end do, kept by element family so that an element's two halves sit side by side.
namespace Q7_NS::element_table {

/// Makes the record's object from the attributes (or acts on the context); false refuses the
/// file with the context's message.
using StartAction = bool (*)(XMLLoadContext& context, XMLNodeRecord& record, AttributeList& attributes);
/// Finishes the record's object and hands it to the parent's; false refuses the file.
using EndAction = bool (*)(XMLLoadContext& context, XMLNodeRecord& record);

/// One element the reader knows; a null start reads the element plainly, a null end does nothing.
struct ElementHandler {
    std::string_view name;
    StartAction start;
    EndAction end;
};

/// The handler of the element of that name, or null for one the reader does not know.
const ElementHandler* findElementHandler(std::string_view name);
/// Every handler, ascending by name.
std::span<const ElementHandler> elementHandlers();

/// The families: the file's frame and its colour-space and text-style tables; the document,
/// its settings and page sequences; flows and their text; elements, graphics, styles, colours,
/// containers and images; shapes and their geometry.
std::span<const ElementHandler> fileFrameElements();
std::span<const ElementHandler> documentElements();
std::span<const ElementHandler> textElements();
std::span<const ElementHandler> graphicElements();
std::span<const ElementHandler> shapeElements();

/// Refuses the file for an element it may not hold: "Unknown XML element " and the name.
bool refuseUnknownElement(XMLLoadContext& context, XMLNodeRecord& record, AttributeList& attributes);

// What the families share.

const std::string* findAttribute(const AttributeList& attributes, const std::string& name);

/// The pool index that a file index maps to; 0 when the file defined none.
template <class Map, class Value>
auto lookUp(const Map& map, Value fileIndex) -> decltype(map.front().second)
{
    for (const auto& [file, pool] : map)
        if (file == fileIndex)
            return pool;
    return 0;
}

/// Sets the context's message (with the position to come) and returns false.
bool refuse(XMLLoadContext& context, const std::string& message);

/// The record now holds value; true, for start actions that cannot fail.
template <class T>
bool hold(XMLNodeRecord& record, std::unique_ptr<T> value)
{
    record.object = holdObject(std::move(value));
    return true;
}

/// The document the element's values go into; a read of fragments has none and refuses it.
Document* documentFor(XMLLoadContext& context, const std::string& element);

/// Undefined x and y of a location are set to 1, noted in their issue lists; values beyond
/// kLargestCoordinate are brought back to it, noted as far coordinates.
void repairCoordinates(XMLLoadContext& context, AttributeList& attributes);
/// repairCoordinates, and an element's angle that is not a finite number (one beyond the
/// single-precision range among them) set to 0, noted in its issue list.
void repairLocation(XMLLoadContext& context, AttributeList& attributes);

/// Notes a frame that the file linked to a flow but that is left without one.
void noteFrameLink(XMLLoadContext& context, LayoutContainer_IF& container, int64_t flowId, int64_t indexInFlow);
/// Forgets what was noted for frames at the new graphic's address.
void forgetFrames(XMLLoadContext& context, PWGraphic& graphic);
/// At the end of a page sequence: flows that no frame took get the frames that named a flow
/// missing from the file, with a warning; a flow left without frames is reported as removed.
void relinkUnlinkedFrames(XMLLoadContext& context, PageManager& pages);

} // namespace Q7_NS::element_table
