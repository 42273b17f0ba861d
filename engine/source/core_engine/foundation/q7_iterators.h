#pragma once

#include "core_engine/foundation/q7_exception.h"

#include <exception>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>

namespace Q7_NS {

/// Read-only traversal of an engine container. Owners hand iterators out on the heap and the
/// caller owns them. Walk with first() ... isAtEnd() ... next(), or backwards with toEnd() then
/// previous() while !isAtFirst(). Moving past either end, or reading current() at the end
/// position, is outside the contract, as with standard iterators.
template <class T>
class IterRO_IF {
public:
    virtual ~IterRO_IF() = default;

    /// A new iterator of the same kind over the same container at the same position.
    virtual std::unique_ptr<IterRO_IF<T>> clone() const = 0;
    virtual void first() = 0;
    /// Moves to the end position, one past the last element.
    virtual void toEnd() = 0;
    virtual void next() = 0;
    virtual void previous() = 0;
    virtual bool isAtEnd() const = 0;
    /// An empty container is both at first and at end.
    virtual bool isAtFirst() const = 0;
    virtual const T& current() const = 0;
};

/// Traversal that may also change the current element in place.
template <class T>
class IterRW_IF : public IterRO_IF<T> {
public:
    using IterRO_IF<T>::current;
    virtual T& current() = 0;
};

/// Traversal that may also insert and remove elements.
template <class T>
class IterRWI_IF : public IterRW_IF<T> {
public:
    /// Inserts a copy of value before the current element (appends at the end position) and
    /// makes the new element current.
    virtual void insert(const T& value) = 0;
    /// Removes the current element and moves to the one after it; does nothing at the end.
    virtual void remove() = 0;
};

/// Leaves a removed element alone.
template <class T>
struct RemovalPolicyNull {
    static void remove(T&) {}
};

/// Deletes the object a removed pointer points to: for containers that own their pointees.
template <class P>
struct RemovalPolicyForPtr;

template <class T>
struct RemovalPolicyForPtr<T*> {
    static void remove(T*& element)
    {
        delete element;
        element = nullptr;
    }
};

namespace iterator_detail {

/// The navigation every standard-container adapter shares: a container it does not own and
/// one position in it. The container must outlive the adapter, and the position follows the
/// container's invalidation rules.
template <class Interface, class Container, class Position>
class StdContainerWalk : public Interface {
public:
    using T = typename std::remove_const_t<Container>::value_type;
    // A read-write interface also declares a non-const current(); keep it visible beside the
    // const one defined here.
    using Interface::current;

    void first() override { m_current = m_container->begin(); }
    void toEnd() override { m_current = m_container->end(); }
    void next() override { ++m_current; }
    void previous() override { --m_current; }
    bool isAtEnd() const override { return m_current == m_container->end(); }
    bool isAtFirst() const override { return m_current == m_container->begin(); }
    const T& current() const override { return *m_current; }

protected:
    StdContainerWalk(Container& container, Position position)
        : m_container(&container), m_current(position)
    {
    }

    Container* m_container;
    Position m_current;
};

/// StdContainerWalk that also hands out the current element for change.
template <class Interface, class Container>
class StdContainerWalkRW : public StdContainerWalk<Interface, Container, typename Container::iterator> {
    using Base = StdContainerWalk<Interface, Container, typename Container::iterator>;

public:
    using typename Base::T;
    using Base::current;
    T& current() override { return *this->m_current; }

protected:
    using Base::Base;
};

} // namespace iterator_detail

/// Read-only adapter over a standard list or vector, which it does not own.
template <class Container>
class IterROStdContainerAdapter
    : public iterator_detail::StdContainerWalk<IterRO_IF<typename Container::value_type>, const Container,
                                               typename Container::const_iterator> {
public:
    using T = typename Container::value_type;
    using Position = typename Container::const_iterator;

    /// Positioned at the first element.
    explicit IterROStdContainerAdapter(const Container& container)
        : IterROStdContainerAdapter(container, container.begin())
    {
    }
    IterROStdContainerAdapter(const Container& container, Position position)
        : IterROStdContainerAdapter::StdContainerWalk(container, position)
    {
    }

    std::unique_ptr<IterRO_IF<T>> clone() const override
    {
        return std::make_unique<IterROStdContainerAdapter>(*this->m_container, this->m_current);
    }
};

/// Read-write adapter over a standard vector (or list), which it does not own. The removal
/// policy names how the owner treats elements; this adapter never removes any.
template <class Container, class RemovalPolicy = RemovalPolicyNull<typename Container::value_type>>
class IterRWStdContainerAdapter
    : public iterator_detail::StdContainerWalkRW<IterRW_IF<typename Container::value_type>, Container> {
public:
    using T = typename Container::value_type;
    using Position = typename Container::iterator;

    /// Positioned at the first element.
    explicit IterRWStdContainerAdapter(Container& container)
        : IterRWStdContainerAdapter(container, container.begin())
    {
    }
    IterRWStdContainerAdapter(Container& container, Position position)
        : IterRWStdContainerAdapter::StdContainerWalkRW(container, position)
    {
    }

    std::unique_ptr<IterRO_IF<T>> clone() const override
    {
        return std::make_unique<IterRWStdContainerAdapter>(*this->m_container, this->m_current);
    }
};

/// Inserting and removing adapter over a standard list, which it does not own. Removal applies
/// the policy first, so RemovalPolicyForPtr deletes the pointee of an owning list.
template <class Container, class RemovalPolicy = RemovalPolicyNull<typename Container::value_type>>
class IterRWIStdContainerAdapter
    : public iterator_detail::StdContainerWalkRW<IterRWI_IF<typename Container::value_type>, Container> {
public:
    using T = typename Container::value_type;
    using Position = typename Container::iterator;

    /// Positioned at the first element.
    explicit IterRWIStdContainerAdapter(Container& container)
        : IterRWIStdContainerAdapter(container, container.begin())
    {
    }
    IterRWIStdContainerAdapter(Container& container, Position position)
        : IterRWIStdContainerAdapter::StdContainerWalkRW(container, position)
    {
    }

    std::unique_ptr<IterRO_IF<T>> clone() const override
    {
        return std::make_unique<IterRWIStdContainerAdapter>(*this->m_container, this->m_current);
    }

    /// A standard-library failure (such as running out of memory) comes out as a Q7Exception;
    /// the container and the position are then unchanged.
    void insert(const T& value) override
    {
        try {
            this->m_current = this->m_container->insert(this->m_current, value);
        } catch (const Q7Exception&) {
            throw;
        } catch (const std::exception& e) {
            throw Q7Exception("IterRWIStdContainerAdapter", "insert", e.what());
        }
    }

    void remove() override
    {
        if (this->isAtEnd())
            return;
        RemovalPolicy::remove(*this->m_current);
        this->m_current = this->m_container->erase(this->m_current);
    }
};

/// An iterator over nothing, for owners without children: every movement, insert and remove
/// does nothing, it is always at first and at end, and current() gives the held value.
template <class T>
class IterRONull : public IterRO_IF<T> {
public:
    IterRONull() : m_value() {}
    explicit IterRONull(T value) : m_value(std::move(value)) {}

    std::unique_ptr<IterRO_IF<T>> clone() const override
    {
        return std::make_unique<IterRONull>(m_value);
    }
    void first() override {}
    void toEnd() override {}
    void next() override {}
    void previous() override {}
    bool isAtEnd() const override { return true; }
    bool isAtFirst() const override { return true; }
    const T& current() const override { return m_value; }

private:
    T m_value;
};

/// The inserting counterpart of IterRONull; insert and remove do nothing.
template <class T>
class IterRWINull : public IterRWI_IF<T> {
public:
    IterRWINull() : m_value() {}
    explicit IterRWINull(T value) : m_value(std::move(value)) {}

    std::unique_ptr<IterRO_IF<T>> clone() const override
    {
        return std::make_unique<IterRWINull>(m_value);
    }
    void first() override {}
    void toEnd() override {}
    void next() override {}
    void previous() override {}
    bool isAtEnd() const override { return true; }
    bool isAtFirst() const override { return true; }
    const T& current() const override { return m_value; }
    T& current() override { return m_value; }
    void insert(const T&) override {}
    void remove() override {}

private:
    T m_value;
};

} // namespace Q7_NS
