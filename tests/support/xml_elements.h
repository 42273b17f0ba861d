#pragma once

#include "core_engine/foundation/q7_archiver.h"

#include <string>
#include <vector>

namespace pw_test {

/// One element of parsed XML, with its attributes in document order, its character data
/// (writer line feeds dropped) and its child elements.
struct XMLElement {
    std::string name;
    Q7_NS::AttributeList attributes;
    std::string text;
    std::vector<XMLElement> children;

    /// The first child of that name; fails the test and returns an empty element if none.
    const XMLElement& child(const std::string& childName) const;
    bool hasChild(const std::string& childName) const;
    std::vector<std::string> childNames() const;
};

/// The root element of xml; throws std::runtime_error for XML that does not parse.
XMLElement parseXMLElement(const std::string& xml);

} // namespace pw_test
