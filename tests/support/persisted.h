#pragma once

#include "core_engine/foundation/q7_persist.h"

#include <functional>
#include <string>

namespace Q7_NS {
class XMLArchiver;
}

namespace Q7_NS::test {

/// The XML that an object writes of itself through the real archiver.
std::string persisted(const Persist_IF& object);

/// The XML that a block of archiver calls writes.
std::string persisted(const std::function<void(XMLArchiver&)>& write);

} // namespace Q7_NS::test

/// The shorter name the first users of this helper know it by.
namespace pw_test = Q7_NS::test;
