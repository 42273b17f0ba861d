#include "integration/q7_platform_library.h"

#include <dlfcn.h>

#include <utility>

namespace Q7_NS {

PlatformLibrary::PlatformLibrary(std::string fileName) : m_fileName(std::move(fileName))
{
    // Local: the library's symbols must not stand in for those of libraries loaded later.
    m_handle = ::dlopen(m_fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr) {
        const char* reason = ::dlerror();
        m_error = "the library " + m_fileName + " cannot be loaded" + (reason ? std::string(": ") + reason : std::string());
    }
}

void* PlatformLibrary::address(const char* name)
{
    if (m_handle == nullptr)
        return nullptr;
    ::dlerror();
    void* found = ::dlsym(m_handle, name);
    if (found == nullptr)
        m_error = "the library " + m_fileName + " has no function " + name;
    return found;
}

} // namespace Q7_NS
