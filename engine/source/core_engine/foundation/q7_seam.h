#pragma once

#include <memory>
#include <utility>

namespace Q7_NS {

/// The process-wide slot of one engine seam: what implements an interface that a lower
/// folder declares and a higher folder, the platform or a test supplies. A slot is found by
/// its value type, so every seam has a type of its own (a shared interface pointer, a factory
/// function, a small struct). Installed once by the engine's start-up; used on the main
/// thread only.
template <class Value>
class Seam {
public:
    /// Installs `value` (an empty value: none) and hands back the one it replaces.
    static Value install(Value value) { return std::exchange(slot(), std::move(value)); }
    /// What is installed; an empty value while nothing is.
    static const Value& installed() { return slot(); }

    /// Installs a value for the guard's lifetime, then puts back the one it replaced: how a
    /// test swaps a single seam for a fake.
    class Scoped {
    public:
        explicit Scoped(Value value) : m_previous(install(std::move(value))) {}
        ~Scoped() { install(std::move(m_previous)); }
        Scoped(const Scoped&) = delete;
        Scoped& operator=(const Scoped&) = delete;

    private:
        Value m_previous;
    };

private:
    static Value& slot()
    {
        static Value value;
        return value;
    }
};

/// A shared handle that owns nothing, for installing an object whose owner keeps it alive as
/// long as it is installed (a test's fake, a function's static).
template <class T>
std::shared_ptr<T> unowned(T& object)
{
    return std::shared_ptr<T>(std::shared_ptr<T>(), &object);
}

} // namespace Q7_NS
