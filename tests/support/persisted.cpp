#include "support/persisted.h"

#include "core_engine/foundation/q7_xml_archiver.h"

#include <sstream>

namespace pw_test {

std::string persisted(const Q7_NS::Persist_IF& object)
{
    return persisted([&](Q7_NS::XMLArchiver& archiver) { object.persist(archiver); });
}

std::string persisted(const std::function<void(Q7_NS::XMLArchiver&)>& write)
{
    std::ostringstream out;
    Q7_NS::XMLArchiver archiver(out);
    write(archiver);
    return out.str();
}

} // namespace pw_test
