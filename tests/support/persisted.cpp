/*
 * Runs a writer on an XML archiver over a string stream and returns the collected text; the object
 * overload wraps persist as such a writer.
 */
#include "support/persisted.h"

#include "core_engine/foundation/q7_xml_archiver.h"

#include <sstream>

namespace Q7_NS::test {

std::string persisted(const Persist_IF& object)
{
    return persisted([&](XMLArchiver& archiver) { object.persist(archiver); });
}

std::string persisted(const std::function<void(XMLArchiver&)>& write)
{
    std::ostringstream out;
    XMLArchiver archiver(out);
    write(archiver);
    return out.str();
}

} // namespace Q7_NS::test
