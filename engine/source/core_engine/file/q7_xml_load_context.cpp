/*
 * Collects what a read yields beside the document: objects no parent took, hyperlink URLs and path
 * repairs, the last filed in one issue list per repair kind.
 */
#include "core_engine/file/q7_xml_load_context.h"

#include "core_engine/file/q7_url_cache_if.h"
#include "core_engine/geometry/q7_path.h"

namespace Q7_NS {

const std::string& XMLNodeRecord::parentName() const
{
    // Static because the function returns a reference, which must outlive the call for a record
    // without a parent.
    static const std::string none;
    return parent != nullptr ? parent->name : none;
}

XMLLoadContext::XMLLoadContext(DocumentFormatVersion readable) : m_readable(std::move(readable)) {}

XMLLoadContext::XMLLoadContext(Document& target, DocumentFormatVersion readable)
    : document(&target), m_readable(std::move(readable))
{
}

void XMLLoadContext::detach(XMLNodeRecord& record)
{
    if (record.object == nullptr)
        return;
    if (keepDetachedObjects)
        detachedObjects.emplace_back(record.name, std::move(record.object));
    // Frees the object when it is not kept; after the move above it is already null.
    record.object.reset();
}

void XMLLoadContext::noteURL(const std::string& url)
{
    if (urlCache != nullptr && isValidURL(url))
        urlCache->addURL(url);
}

void XMLLoadContext::limitPathPoints(PWPath_IF& path)
{
    // Counted before thinPath changes the path, since the message gives both numbers.
    const std::size_t read = pathPointCount(path);
    if (!thinPath(path, kMaxPathPoints))
        return;
    issues[kThinnedPathIssue].emplace_back(kThinnedPathIssue, "A path of " + std::to_string(read) +
                                                                  " points was simplified to " +
                                                                  std::to_string(pathPointCount(path)) + " points");
}

bool XMLLoadContext::hasIssues() const
{
    // The array always holds a list for each kind, so its size says nothing.
    for (const auto& list : issues)
        if (!list.empty())
            return true;
    return false;
}

} // namespace Q7_NS
