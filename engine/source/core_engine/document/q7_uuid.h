#pragma once

#include <string>

namespace Q7_NS {

/// A new random (version 4) UUID as upper-case text, "XXXXXXXX-XXXX-4XXX-YXXX-XXXXXXXXXXXX":
/// page identifiers and document identifiers must not repeat across documents and sessions.
std::string createUUIDString();

} // namespace Q7_NS
