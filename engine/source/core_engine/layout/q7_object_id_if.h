#pragma once

#include <string>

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

/// The interface I that `object` offers under `id`, or null.
template <class I>
I* interfaceCast(ObjectID_IF& object, int id)
{
    return dynamic_cast<I*>(object.getInterface(id));
}

template <class I>
const I* interfaceCast(const ObjectID_IF& object, int id)
{
    return dynamic_cast<const I*>(object.getInterface(id));
}

} // namespace Q7_NS
