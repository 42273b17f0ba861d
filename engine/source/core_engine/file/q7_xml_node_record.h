#pragma once

#include "core_engine/foundation/q7_text.h"
#include "core_engine/foundation/q7_value_types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Q7_NS {

/// The model object an element stands for while it is being read. The record owns it until
/// the end handler hands it to the parent's object, so a read that stops half-way frees
/// whatever is still open.
class NodeObject {
public:
    virtual ~NodeObject() = default;
};

template <class T>
class HeldObject final : public NodeObject {
public:
    explicit HeldObject(std::unique_ptr<T> value) : m_value(std::move(value)) {}
    T* get() { return m_value.get(); }
    std::unique_ptr<T> release() { return std::move(m_value); }

private:
    std::unique_ptr<T> m_value;
};

template <class T>
std::unique_ptr<NodeObject> holdObject(std::unique_ptr<T> value)
{
    return std::make_unique<HeldObject<T>>(std::move(value));
}

/// One open element of the file being read.
struct XMLNodeRecord {
    std::string name;
    std::unique_ptr<NodeObject> object;
    /// A pool style index, or the file's own index inside "IndexedCSItemStyle" and
    /// "IndexedCSParaStyle".
    uint32_t styleIndex = 0;
    uint32_t customIndex = 0;
    /// A "Text" run marked plain.
    bool plainText = false;
    /// The file index of "IndexedColourspace", or the colour-space index of a colour element.
    int64_t index = 0;
    /// The element's character data as UTF-8, gathered over every piece the parser delivers.
    std::string text;
    /// "TextLink": the texts of its "Url" and "DisplayText" children.
    std::string url;
    std::string displayText;
    int64_t flowId = -1;
    int64_t indexInFlow = -1;
    /// The parent's record; null for the outermost element.
    XMLNodeRecord* parent = nullptr;
    /// A curve's points, gathered from its "Position" children; the curve is made at its end.
    std::vector<PWPosition> points;

    template <class T>
    T* objectAs() const
    {
        auto* held = dynamic_cast<HeldObject<T>*>(object.get());
        return held != nullptr ? held->get() : nullptr;
    }
    template <class T>
    std::unique_ptr<T> releaseAs()
    {
        auto* held = dynamic_cast<HeldObject<T>*>(object.get());
        return held != nullptr ? held->release() : nullptr;
    }
    const std::string& parentName() const;
};

} // namespace Q7_NS
