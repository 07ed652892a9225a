#pragma once
// quill::Ref and quill::Ptr: counted holders of objects made by quill::make_ref
// (see quill/Object.h for the block layout). A Ref always holds an object; a
// Ptr may be empty, tests false then, and dereferencing an empty Ptr fails the
// precondition "self". Copying a holder adds one to the count; dropping the
// last holder destroys the object and frees its block. Counts are plain
// integers: keep an object and its holders on one thread.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "quill/Object.h"
#include "quill/Debug.h"

namespace quill {

template <class T>
class Ref;
template <class T>
class Ptr;

namespace detail {

inline void hold(ObjectHeader* owner)
{
    if (owner) ++owner->count;
}

inline void drop(ObjectHeader* owner)
{
    if (owner && --owner->count == 0) owner->type->release(owner);
}

}  // namespace detail

/// A new T built from args in a counted block, count 1. Running out of memory,
/// for the block or inside T's constructor, throws quill::allocation_error (a
/// std::bad_alloc, "bad allocation"); anything else T's constructor throws
/// passes through. Either way the block is freed.
template <class T, class... A>
Ref<T> make_ref(A&&... args);

template <class T>
class Ref
{
public:
    Ref(const Ref& other) : m_self(other.m_self), m_owner(other.m_owner) { detail::hold(m_owner); }

    /// Ref<Derived> to Ref<Base>, Ref<T> to Ref<const T>.
    template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    Ref(const Ref<U>& other) : m_self(other.m_self), m_owner(other.m_owner)
    {
        detail::hold(m_owner);
    }

    ~Ref() { detail::drop(m_owner); }

    Ref& operator=(const Ref& other)
    {
        Ref held(other);
        std::swap(m_self, held.m_self);
        std::swap(m_owner, held.m_owner);
        return *this;
    }

    T& operator*() const { return *m_self; }
    T* operator->() const { return m_self; }
    T* get() const { return m_self; }
    operator T&() const { return *m_self; }

    /// The number of holders of the object.
    int64_t use_count() const { return m_owner->count; }

private:
    Ref(T* self, ObjectHeader* owner) : m_self(self), m_owner(owner) {}

    template <class U>
    friend class Ref;
    template <class U>
    friend class Ptr;
    template <class U, class... A>
    friend Ref<U> make_ref(A&&... args);
    template <class U>
    friend Ref<U> ref(U& object);

    T* m_self;
    ObjectHeader* m_owner;
};

template <class T>
class Ptr
{
public:
    /// The empty Ptr.
    Ptr() = default;
    Ptr(std::nullptr_t) {}

    Ptr(const Ptr& other) : m_self(other.m_self), m_owner(other.m_owner) { detail::hold(m_owner); }
    Ptr(Ptr&& other) noexcept : m_self(other.m_self), m_owner(other.m_owner)
    {
        other.m_self = nullptr;
        other.m_owner = nullptr;
    }

    template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    Ptr(const Ptr<U>& other) : m_self(other.m_self), m_owner(other.m_owner)
    {
        detail::hold(m_owner);
    }

    template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    Ptr(const Ref<U>& other) : m_self(other.m_self), m_owner(other.m_owner)
    {
        detail::hold(m_owner);
    }

    ~Ptr() { detail::drop(m_owner); }

    Ptr& operator=(Ptr other) noexcept
    {
        std::swap(m_self, other.m_self);
        std::swap(m_owner, other.m_owner);
        return *this;
    }

    explicit operator bool() const { return m_self != nullptr; }

    T& operator*() const
    {
        const T* self = m_self;
        QUILL_ASSERT("quill::Ptr::operator*", self);
        return *m_self;
    }
    T* operator->() const { return &**this; }
    /// The object, or null for an empty Ptr.
    T* get() const { return m_self; }

    /// The number of holders of the object; 0 for an empty Ptr.
    int64_t use_count() const { return m_owner ? m_owner->count : 0; }

    /// Drops the object and leaves the Ptr empty.
    void reset() { *this = Ptr(); }

private:
    template <class U>
    friend class Ptr;

    T* m_self = nullptr;
    ObjectHeader* m_owner = nullptr;
};

/// Holders compare by identity: equal when they hold the same object.
template <class T, class U>
bool operator==(const Ref<T>& a, const Ref<U>& b)
{
    return a.get() == b.get();
}
template <class T, class U>
bool operator!=(const Ref<T>& a, const Ref<U>& b)
{
    return a.get() != b.get();
}
template <class T, class U>
bool operator==(const Ptr<T>& a, const Ptr<U>& b)
{
    return a.get() == b.get();
}
template <class T, class U>
bool operator!=(const Ptr<T>& a, const Ptr<U>& b)
{
    return a.get() != b.get();
}

template <class T, class... A>
Ref<T> make_ref(A&&... args)
{
    static_assert(!std::is_const<T>::value, "make_ref<const T>: make a Ref<T> and convert it");
    detail::CountedBlock<T>* block = nullptr;
    try {
        block = new detail::CountedBlock<T>;
    } catch (const std::bad_alloc&) {
        throw allocation_error();
    }
    try {
        ::new (static_cast<void*>(block->storage)) T(std::forward<A>(args)...);
    } catch (const std::bad_alloc&) {
        delete block;
        throw allocation_error();
    } catch (...) {
        delete block;
        throw;
    }
    block->header.type = detail::type_record_of<T>();
    block->header.count = 1;
    return Ref<T>(detail::object_in<T>(&block->header), &block->header);
}

/// A new holder of an object that make_ref<T> made (its exact class T, not a
/// base): the count goes up by one. The type record in the block's header is
/// checked, so an object of another class fails the precondition; an object
/// not made by make_ref at all must never be passed.
template <class T>
Ref<T> ref(T& object)
{
    using Plain = std::remove_const_t<T>;
    auto* storage = reinterpret_cast<unsigned char*>(const_cast<Plain*>(&object));
    auto* block = reinterpret_cast<detail::CountedBlock<Plain>*>(storage - offsetof(detail::CountedBlock<Plain>, storage));
    QUILL_ASSERT("quill::ref", block->header.type == detail::type_record_of<Plain>());
    detail::hold(&block->header);
    return Ref<T>(&object, &block->header);
}

}  // namespace quill
