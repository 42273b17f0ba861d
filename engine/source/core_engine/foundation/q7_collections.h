#pragma once

#include "core_engine/foundation/q7_exception.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Q7_NS {

/// An owning, cloning pointer to an interface: copying the wrapper clones the pointee with its
/// own clone(), so each wrapper always owns a distinct object. May hold null.
template <class T>
class IFWrapper {
public:
    IFWrapper() = default;
    /// Takes ownership of pointee (may be null).
    explicit IFWrapper(T* pointee) : m_pointee(pointee) {}
    explicit IFWrapper(std::unique_ptr<T> pointee) : m_pointee(std::move(pointee)) {}

    IFWrapper(const IFWrapper& other) : m_pointee(cloneOf(other.m_pointee.get())) {}
    IFWrapper(IFWrapper&&) noexcept = default;

    IFWrapper& operator=(const IFWrapper& other)
    {
        // Clone before letting the old pointee go, so self-assignment and a throwing clone
        // both leave this wrapper intact.
        std::unique_ptr<T> copy = cloneOf(other.m_pointee.get());
        m_pointee = std::move(copy);
        return *this;
    }
    IFWrapper& operator=(IFWrapper&&) noexcept = default;
    ~IFWrapper() = default;

    /// Replaces (and deletes) the current pointee; takes ownership of pointee.
    void reset(T* pointee = nullptr) { m_pointee.reset(pointee); }

    T* get() const { return m_pointee.get(); }
    T* operator->() const { return m_pointee.get(); }
    T& operator*() const { return *m_pointee; }
    explicit operator bool() const { return m_pointee != nullptr; }

private:
    static std::unique_ptr<T> cloneOf(const T* pointee)
    {
        if (!pointee)
            return nullptr;
        // Interfaces here clone either into a unique_ptr or into a raw owning pointer.
        if constexpr (std::is_pointer_v<decltype(pointee->clone())>)
            return std::unique_ptr<T>(pointee->clone());
        else
            return std::unique_ptr<T>(pointee->clone().release());
    }

    std::unique_ptr<T> m_pointee;
};

/// Ownership policy of an ArraySequence of pointers: the sequence deletes every non-null
/// element when it is destroyed. Such a sequence cannot be copied.
struct PtrCollectionManagerPolicy {
    static constexpr bool kOwnsElements = true;

    template <class T>
    static void release(std::vector<T*>& elements)
    {
        for (T* element : elements)
            delete element;
        elements.clear();
    }
};

/// Ownership policy of an ArraySequence that owns nothing beyond its values.
struct ValueCollectionManagerPolicy {
    static constexpr bool kOwnsElements = false;

    template <class T>
    static void release(std::vector<T>&)
    {
    }
};

/// A vector whose indexed operations check the index first and throw Q7RangeError, leaving the
/// sequence unchanged, and whose policy says whether pointer elements are owned.
template <class T, class Policy = ValueCollectionManagerPolicy>
class ArraySequence {
public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    explicit ArraySequence(std::size_t initialCapacity = 0) { m_elements.reserve(initialCapacity); }
    ~ArraySequence() { Policy::release(m_elements); }

    ArraySequence(const ArraySequence&) requires(!Policy::kOwnsElements) = default;
    ArraySequence& operator=(const ArraySequence&) requires(!Policy::kOwnsElements) = default;
    ArraySequence(const ArraySequence&) requires(Policy::kOwnsElements) = delete;
    ArraySequence& operator=(const ArraySequence&) requires(Policy::kOwnsElements) = delete;

    /// Throws Q7RangeError unless index < size, or index <= size when allowEnd.
    void checkRange(std::uint64_t index, bool allowEnd) const
    {
        const std::uint64_t size = m_elements.size();
        const bool outside = allowEnd ? index > size : index >= size;
        if (!outside)
            return;
        // The index prints as signed so that an index computed as -1 reads as -1.
        throw Q7RangeError("ArraySequence", "checkRange()",
                           rangeErrorText(static_cast<long long>(index), size));
    }

    T& at(std::uint64_t index)
    {
        checkRange(index, /*allowEnd=*/false);
        return m_elements[index];
    }
    const T& at(std::uint64_t index) const
    {
        checkRange(index, /*allowEnd=*/false);
        return m_elements[index];
    }

    /// Inserts before position index; index == size() appends.
    void insertAt(std::uint64_t index, T element)
    {
        checkRange(index, /*allowEnd=*/true);
        m_elements.insert(m_elements.begin() + static_cast<std::ptrdiff_t>(index), std::move(element));
    }

    /// Takes the element out and hands it to the caller, who then owns a pointer element.
    T removeAt(std::uint64_t index)
    {
        checkRange(index, /*allowEnd=*/false);
        auto position = m_elements.begin() + static_cast<std::ptrdiff_t>(index);
        T element = std::move(*position);
        m_elements.erase(position);
        return element;
    }

    void append(T element) { m_elements.push_back(std::move(element)); }

    std::size_t size() const { return m_elements.size(); }
    bool empty() const { return m_elements.empty(); }
    std::size_t capacity() const { return m_elements.capacity(); }

    iterator begin() { return m_elements.begin(); }
    iterator end() { return m_elements.end(); }
    const_iterator begin() const { return m_elements.begin(); }
    const_iterator end() const { return m_elements.end(); }

    /// The underlying vector, for adapters and algorithms that need the container itself.
    std::vector<T>& elements() { return m_elements; }
    const std::vector<T>& elements() const { return m_elements; }

private:
    std::vector<T> m_elements;
};

/// Hands out identifiers 0, 1, 2, ... and never one that was reserved.
template <class I>
class IndexGenerator {
public:
    /// The next identifier. Throws Q7RangeError once the type's range is used up, rather than
    /// wrapping round to identifiers already handed out.
    I generate()
    {
        if (m_next == std::numeric_limits<I>::max())
            throw Q7RangeError("IndexGenerator", "generate()", "no identifiers left");
        return m_next++;
    }

    /// Makes sure an identifier restored from a file is never generated again. Throws
    /// Q7RangeError for the type's largest value, which would leave no identifier to generate.
    void reserve(I identifier)
    {
        if (identifier < m_next)
            return;
        if (identifier == std::numeric_limits<I>::max())
            throw Q7RangeError("IndexGenerator", "reserve()",
                               "identifier too large: " + std::to_string(identifier));
        m_next = identifier + 1;
    }

private:
    I m_next = 0;
};

/// A set of shared, immutable value objects, each stored once; equality is T's ordering
/// (neither a < b nor b < a). The pool owns what it holds and deletes it when destroyed.
template <class T>
class ObjectPool {
public:
    /// The pooled object equal to value, pooling a copy of value first if there is none. The
    /// pointer stays valid for the pool's lifetime.
    const T* findOrInsert(const T& value)
    {
        auto found = m_objects.lower_bound(value);
        if (found != m_objects.end() && !(value < **found))
            return found->get();
        return m_objects.emplace_hint(found, std::make_unique<T>(value))->get();
    }

    std::size_t size() const { return m_objects.size(); }
    bool empty() const { return m_objects.empty(); }

private:
    struct PointeeLess {
        using is_transparent = void;
        bool operator()(const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) const { return *a < *b; }
        bool operator()(const T& a, const std::unique_ptr<T>& b) const { return a < *b; }
        bool operator()(const std::unique_ptr<T>& a, const T& b) const { return *a < b; }
    };

    std::set<std::unique_ptr<T>, PointeeLess> m_objects;
};

/// Numeric index to object; never deletes the objects (they live elsewhere, in a pool).
template <class T>
class ObjectIndexer {
public:
    using Map = std::map<std::uint32_t, T*>;

    /// Inserts unless index is taken; returns the entry for index and whether it was inserted.
    std::pair<typename Map::iterator, bool> insert(std::uint32_t index, T* object)
    {
        return m_objects.emplace(index, object);
    }

    /// Throws std::out_of_range when index was never inserted.
    T*& getObject(std::uint32_t index) { return find(m_objects, index); }
    T* const& getObject(std::uint32_t index) const { return find(m_objects, index); }

    bool contains(std::uint32_t index) const { return m_objects.count(index) != 0; }
    std::size_t size() const { return m_objects.size(); }
    typename Map::const_iterator begin() const { return m_objects.begin(); }
    typename Map::const_iterator end() const { return m_objects.end(); }

private:
    template <class M>
    static auto& find(M& objects, std::uint32_t index)
    {
        auto found = objects.find(index);
        if (found == objects.end())
            throw std::out_of_range("ObjectIndexer::getObject(): Object not found with requested index");
        return found->second;
    }

    Map m_objects;
};

/// Key to value, by value; a look-up of a missing key throws.
template <class K, class V>
class ObjectIndexMap {
public:
    using Map = std::map<K, V>;

    /// Inserts unless key is taken; returns the entry for key and whether it was inserted.
    std::pair<typename Map::iterator, bool> insert(const K& key, V value)
    {
        return m_objects.emplace(key, std::move(value));
    }

    /// Throws std::out_of_range when key was never inserted.
    V& getObject(const K& key) { return find(m_objects, key); }
    const V& getObject(const K& key) const { return find(m_objects, key); }

    bool contains(const K& key) const { return m_objects.count(key) != 0; }
    std::size_t size() const { return m_objects.size(); }
    typename Map::const_iterator begin() const { return m_objects.begin(); }
    typename Map::const_iterator end() const { return m_objects.end(); }

private:
    template <class M>
    static auto& find(M& objects, const K& key)
    {
        auto found = objects.find(key);
        if (found == objects.end())
            throw std::out_of_range("ObjectIndexMap::getObject(): Object not found with requested index");
        return found->second;
    }

    Map m_objects;
};

} // namespace Q7_NS
