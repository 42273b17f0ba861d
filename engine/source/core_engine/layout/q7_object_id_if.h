#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <typeinfo>

namespace Q7_NS {

/// The numeric identifiers by which layout nodes name the derived interfaces they offer.
enum LEInterfaceId : int {
    kLEGraphicInterface = 20,
    kLESpreadCanvasInterface = 21,
    kLEPageInterface = 22,
    kLEGraphicControlInterface = 23,
    kLEGeometryInterface = 24,
    kLEBoundedLayoutContainerInterface = 25,
    kLEPathLayoutContainerInterface = 26,
    kLEGuideInterface = 27,
    kLELayoutItemInterface = 30,
    kLECSItemInterface = 31,
    kLEImageInterface = 32,
    kLETextSelectionInterface = 33,
    kWorkspaceLookupInterface = 40,
    kLEToolShortcutInterface = 41,
};

/// The common base of every interface that ObjectID_IF::getInterface hands out, so that the
/// answer stays typed; callers recover the interface with interfaceCast.
class ObjectInterface_IF {
public:
    virtual ~ObjectInterface_IF() = default;
};

/// Interface query by integer identifier: a node that offers an interface answers supports(id)
/// with true and returns the interface from getInterface(id); other nodes give false and null.
class ObjectID_IF {
public:
    virtual ~ObjectID_IF() = default;

    /// A diagnostic name of the object's class.
    virtual std::string getDebugName() const = 0;
    virtual bool supports(int id) const = 0;
    /// A pointer into this same object, or null.
    virtual const ObjectInterface_IF* getInterface(int id) const = 0;
    virtual ObjectInterface_IF* getInterface(int id) = 0;
    /// -1 for every layout node.
    virtual int getObjectID() const = 0;
};

namespace layout_detail {

/// dynamic_cast<I*>(offered), remembered for the last few kinds of object: text walks ask
/// every glyph of a line for its interface, and a cast through the multiple bases of a node
/// costs hundreds of instructions each time. An object of the same most-derived class, offering
/// the same base subobject, gives the same answer, so the cast is made once per kind.
template <class I>
I* castOffered(ObjectInterface_IF* offered)
{
    if (!offered)
        return nullptr;
    struct Known {
        const std::type_info* type = nullptr;
        std::ptrdiff_t fromTop = 0;
        std::ptrdiff_t toResult = 0;
        bool found = false;
    };
    constexpr std::size_t kKnown = 4;
    thread_local std::array<Known, kKnown> known;
    thread_local std::size_t next = 0;
    const std::type_info& type = typeid(*offered);
    const char* at = reinterpret_cast<const char*>(offered);
    const std::ptrdiff_t fromTop = at - static_cast<const char*>(dynamic_cast<const void*>(offered));
    for (const Known& entry : known) {
        if (entry.type == &type && entry.fromTop == fromTop)
            return entry.found ? reinterpret_cast<I*>(reinterpret_cast<char*>(offered) + entry.toResult) : nullptr;
    }
    I* result = dynamic_cast<I*>(offered);
    known[next] = Known{&type, fromTop, result ? reinterpret_cast<const char*>(result) - at : 0, result != nullptr};
    next = (next + 1) % kKnown;
    return result;
}

} // namespace layout_detail

/// The interface I that `object` offers under `id`, or null.
template <class I>
I* interfaceCast(ObjectID_IF& object, int id)
{
    return layout_detail::castOffered<I>(object.getInterface(id));
}

template <class I>
const I* interfaceCast(const ObjectID_IF& object, int id)
{
    return layout_detail::castOffered<I>(const_cast<ObjectInterface_IF*>(object.getInterface(id)));
}

} // namespace Q7_NS
