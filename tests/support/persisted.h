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

/// Test support outside the engine's namespace (the layout, render and text-model fakes) lives
/// in pw_test; the helper is reachable from there too.
namespace pw_test {
using Q7_NS::test::persisted;
}
