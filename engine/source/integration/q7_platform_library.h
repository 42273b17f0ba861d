#pragma once

#include <string>

namespace Q7_NS {

/// A system library opened when a feature first needs it instead of at the program's start.
/// Printing, PDF page boxes and PDF pictures pull in TLS, Kerberos, NSS and image-codec
/// libraries that most runs never touch; linked directly, every process would pay for loading
/// and relocating them.
/// Once open, a library stays loaded until the process ends: the functions taken from it may
/// be in use anywhere, and some of these libraries leave exit handlers behind.
class PlatformLibrary {
public:
    /// Opens the library by its file name (its soname); error() says why when it cannot.
    explicit PlatformLibrary(std::string fileName);
    PlatformLibrary(const PlatformLibrary&) = delete;
    PlatformLibrary& operator=(const PlatformLibrary&) = delete;
    ~PlatformLibrary() = default;

    bool isOpen() const { return m_handle != nullptr; }
    const std::string& fileName() const { return m_fileName; }
    /// Why the library or the last function asked for is missing; empty while all is well.
    const std::string& error() const { return m_error; }

    /// The library's function `name` as a pointer of type Function; null, with error() naming
    /// it, when the library is not open or has no such function.
    template <class Function>
    Function function(const char* name)
    {
        return reinterpret_cast<Function>(address(name));
    }
    /// Sets `pointer` to the library's function `name`, as function() gives it.
    template <class Function>
    void take(Function& pointer, const char* name)
    {
        pointer = function<Function>(name);
    }

    /// The table of functions `bind` takes from the library `fileName`, made by the first call
    /// for each place that asks (each passes its own lambda) and kept for the process: Calls has
    /// an `error` string, set to why the library or one of its functions is missing.
    template <class Calls, class Bind>
    static const Calls& calls(const char* fileName, Bind bind)
    {
        static const Calls made = [fileName, &bind] {
            static PlatformLibrary library(fileName);
            Calls table;
            bind(library, table);
            table.error = library.error();
            return table;
        }();
        return made;
    }

private:
    void* address(const char* name);

    std::string m_fileName;
    void* m_handle = nullptr;
    std::string m_error;
};

} // namespace Q7_NS
