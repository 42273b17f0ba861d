#pragma once

#include "core_engine/foundation/q7_persist.h"

#include <functional>
#include <string>

namespace Q7_NS {
class XMLArchiver;
}

namespace pw_test {

/// The XML that an object writes of itself through the real archiver.
std::string persisted(const Q7_NS::Persist_IF& object);

/// The XML that a block of archiver calls writes.
std::string persisted(const std::function<void(Q7_NS::XMLArchiver&)>& write);

} // namespace pw_test
