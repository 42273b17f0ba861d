#pragma once

#include "core_engine/foundation/q7_exception.h"

#include <memory>

namespace Q7_NS {

/// The owner of a process's one object of a kind (the copy manager, the drag manager): the
/// program's run makes it before anything asks for the object and ends it before main returns,
/// so that what the object holds (pictures whose libraries have statics of their own) goes while
/// those libraries are whole, never in exit()'s handlers. One owner of a kind at a time; the
/// object is made when first asked for and goes with its owner. A process that makes no owner
/// has no such object: asking for it is a program error.
template <class T>
class ProcessOwner {
public:
    /// Q7ProgramError when another owner of the kind lives.
    ProcessOwner()
    {
        if (living() != nullptr)
            throw Q7ProgramError("ProcessOwner", "ProcessOwner()", "one owner of a process's object at a time");
        living() = this;
    }
    ~ProcessOwner()
    {
        // The object goes as no one's: what its end asks for finds no owner rather than a half-gone one.
        std::unique_ptr<T> object = std::move(m_object);
        living() = nullptr;
    }
    ProcessOwner(const ProcessOwner&) = delete;
    ProcessOwner& operator=(const ProcessOwner&) = delete;

    /// Whether an owner of the kind lives.
    static bool owned() { return living() != nullptr; }

    /// The living owner's object, made now when it is not yet (then `made` is told of it);
    /// Q7ProgramError when no owner lives.
    static T& object(void (*made)(T&) = nullptr)
    {
        ProcessOwner* owner = living();
        if (owner == nullptr)
            throw Q7ProgramError("ProcessOwner", "object()", "no owner of the process's object: the program's run "
                                                             "makes one before anything asks for it");
        if (owner->m_object == nullptr) {
            owner->m_object = std::make_unique<T>();
            if (made != nullptr)
                made(*owner->m_object);
        }
        return *owner->m_object;
    }

private:
    static ProcessOwner*& living()
    {
        static ProcessOwner* owner = nullptr;
        return owner;
    }

    std::unique_ptr<T> m_object;
};

} // namespace Q7_NS
