#pragma once

#include "core_engine/file/q7_url_cache_if.h"

#include <string>
#include <vector>

namespace Q7_NS::test {

/// Records the URLs it is given, in order.
class RecordingURLCache : public URLCache_IF {
public:
    void addURL(const std::string& url) override { urls.push_back(url); }

    std::vector<std::string> urls;
};

} // namespace Q7_NS::test
