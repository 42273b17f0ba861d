/*
 * Runs the start and end of each XML element through the element table and holds the checks that
 * several handlers share. A start makes a record, links it to its parent and lets the table's
 * start action fill it; the matching end finishes the object and passes what is left to the
 * context. The repair functions change attribute text in place, so they must run before an object
 * reads its attributes. A refusal leaves its reason in the context's message.
 */
#include "core_engine/file/q7_element_handlers.h"

#include "core_engine/file/q7_element_table_p.h"
#include "core_engine/foundation/q7_number.h"
#include "core_engine/geometry/q7_geometry_utilities.h"

#include <cctype>
#include <cmath>
#include <set>

namespace Q7_NS {

bool elementTakesText(const std::string& name)
{
    static const std::set<std::string> names{"Text",  "FontName", "DocumentTitle", "DocumentAuthor", "Url",
                                             "PageGUID", "DisplayText", "Bytes"};
    return names.count(name) != 0;
}

bool repairAttribute(XMLLoadContext& context, AttributeList& attributes, const std::string& name,
                     const std::string& defaultText, int kind, const std::string& message)
{
    for (Attribute& attribute : attributes) {
        if (attribute.first != name)
            continue;
        // Only the first attribute of that name is looked at, and a finite one ends the search. A
        // value such as 1e39 is beyond single precision and counts as undefined; a missing
        // attribute is not added.
        if (std::isfinite(parseSingle(attribute.second)))
            return false;
        // kind both selects the list and is stored in the issue, so it must be a valid index into
        // context.issues.
        context.issues[static_cast<std::size_t>(kind)].emplace_back(kind, message);
        attribute.second = defaultText;
        return true;
    }
    return false;
}

bool bringAttributeWithinReach(XMLLoadContext& context, AttributeList& attributes, const std::string& name)
{
    for (Attribute& attribute : attributes) {
        if (attribute.first != name)
            continue;
        const double value = parseSingle(attribute.second);
        // A value exactly at the limit stays as it is, and one that is not finite is left to
        // repairAttribute.
        if (!std::isfinite(value) || std::fabs(value) <= kLargestCoordinate)
            return false;
        attribute.second = formatFixed6(withinReach(value));
        const std::string reach = std::to_string(static_cast<long>(kLargestCoordinate)) + " mm";
        context.issues[kFarCoordinateIssue].emplace_back(
            kFarCoordinateIssue, "Coordinate found beyond " + reach + ". This has been brought back to " + reach + ".");
        return true;
    }
    return false;
}

bool checkDocumentVersion(XMLLoadContext& context)
{
    const DocumentFormatVersion& file = context.fileVersion;
    const DocumentFormatVersion& readable = context.readableVersion();
    bool newer = false;
    // Assumed older until shown otherwise: the equal and the newer case each set it back to false.
    context.olderVersion = true;
    if (file.year == readable.year) {
        if (file.letter == readable.letter) {
            context.olderVersion = false;
            return true;
        }
        // Letters count only within the same year, by their first character and without regard to
        // case. File "b" against readable "C" is older; "c" against "C" differs as text but is not
        // newer, so it is also accepted as older. An empty letter gives 0 and ranks below A to Z.
        const auto firstUpper = [](const std::string& letter) {
            return static_cast<signed char>(
                letter.empty() ? 0 : std::toupper(static_cast<unsigned char>(letter.front())));
        };
        newer = firstUpper(file.letter) > firstUpper(readable.letter);
    } else {
        newer = file.year > readable.year;
    }
    if (!newer) {
        context.message = "This document is older than this version of Pagewick Vuzuzuzaz creates.";
        return true;
    }
    context.message = "The document you are attempting to open is newer than this version of Pagewick Vuzuzuzaz "
                      "can read.\n\nDocument version (" +
                      std::to_string(file.year) + file.letter +
                      ")\n\nThis version of Pagewick Vuzuzuzaz can read documents up to (" +
                      std::to_string(readable.year) + readable.letter +
                      ")\n\nPlease check for updates to make sure you have the latest version of Pagewick Vuzuzuzaz.";
    // The refusal concerns the whole file, so no position is asked for, unlike in refuse().
    context.positionInMessage = false;
    context.olderVersion = false;
    return false;
}

std::unique_ptr<XMLNodeRecord> startXMLElement(XMLLoadContext& context, const std::string& name,
                                               AttributeList& attributes, XMLNodeRecord* parent)
{
    auto record = std::make_unique<XMLNodeRecord>();
    record->name = name;
    // Set before the start action runs, because actions look at the parent to decide what the
    // element means.
    record->parent = parent;
    const element_table::ElementHandler* handler = element_table::findElementHandler(name);
    // A name missing from the table gets the refusing action, while a known element with a null
    // start skips the call below and keeps a plain record.
    const element_table::StartAction start =
        handler != nullptr ? handler->start : &element_table::refuseUnknownElement;
    if (start != nullptr && !start(context, *record, attributes))
        return nullptr;
    return record;
}

bool endXMLElement(XMLLoadContext& context, std::unique_ptr<XMLNodeRecord> record)
{
    // Looked up by the record's name, which a start may have changed.
    const element_table::ElementHandler* handler = element_table::findElementHandler(record->name);
    if (handler != nullptr && handler->end != nullptr && !handler->end(context, *record))
        return false;
    // An end action that handed its object on has reset record.object, so only an object nobody
    // took is still there for the context.
    context.detach(*record);
    return true;
}

} // namespace Q7_NS
