#pragma once

#include "core_engine/file/q7_xml_load_context.h"
#include "core_engine/file/q7_xml_node_record.h"
#include "core_engine/foundation/q7_archiver.h"

#include <memory>
#include <string>

namespace Q7_NS {

/// The record of an element that starts: the model object it stands for, made from its
/// attributes, or null to refuse the file (context.message says why). parent is the record of
/// the enclosing element (null for the outermost), which some elements must lie in.
std::unique_ptr<XMLNodeRecord> startXMLElement(XMLLoadContext& context, const std::string& name,
                                               AttributeList& attributes, XMLNodeRecord* parent = nullptr);

/// Finishes the record's object and hands it to the parent record's object; what the parent
/// does not take is dropped (or kept as detached, when the context asks). False refuses the
/// file (context.message says why).
bool endXMLElement(XMLLoadContext& context, std::unique_ptr<XMLNodeRecord> record);

/// Replaces the first `name` attribute whose value is not a finite single-precision number by
/// defaultText and notes (kind, message) in the context's issue list of that kind. True when
/// it repaired one.
bool repairAttribute(XMLLoadContext& context, AttributeList& attributes, const std::string& name,
                     const std::string& defaultText, int kind, const std::string& message);

/// Brings the first `name` attribute whose value lies beyond kLargestCoordinate back to it and
/// notes the repair in the far-coordinate issue list. True when it moved one.
bool bringAttributeWithinReach(XMLLoadContext& context, AttributeList& attributes, const std::string& name);

/// Compares the file's version with the readable one: accepts (notes an older file) or sets
/// the refusal text and returns false.
bool checkDocumentVersion(XMLLoadContext& context);

/// Whether the element's text is kept (as code points or as base64 data).
bool elementTakesText(const std::string& name);

} // namespace Q7_NS
