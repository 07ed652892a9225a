#pragma once
// Counted objects of the fabrication libraries. An object made by
// quill::make_ref lives in one block: a header (the class's type record, then a
// 64-bit count that starts at 1) followed by the object. quill::Ref and
// quill::Ptr (quill/Ref.h) hold such blocks; dropping the last holder runs the
// type record's release routine, which destroys the object and frees the block.
// Counts are plain integers: an object and all its holders stay on one thread.

#include <cstdint>
#include <new>
#include <type_traits>

namespace quill {

struct ObjectHeader;

/// The type record of a counted class: its name and the routine that destroys
/// an object of the class and frees its block.
struct PyTypeObject
{
    const char* name;
    void (*release)(ObjectHeader* block);
};

/// The start of every counted block.
struct ObjectHeader
{
    const PyTypeObject* type;
    int64_t count;
};

/// Base of the counted classes: a virtual destructor and no data.
class Object
{
public:
    virtual ~Object();

protected:
    Object() = default;
    Object(const Object&) = default;
    Object& operator=(const Object&) = default;
};

/// What make_ref throws when the block cannot be allocated: a std::bad_alloc
/// whose text is "bad allocation".
class allocation_error : public std::bad_alloc
{
public:
    const char* what() const noexcept override;
};

namespace detail {

template <class T>
struct CountedBlock
{
    ObjectHeader header;
    alignas(T) unsigned char storage[sizeof(T)];
};

template <class T>
T* object_in(ObjectHeader* header)
{
    return std::launder(reinterpret_cast<T*>(reinterpret_cast<CountedBlock<T>*>(header)->storage));
}

template <class T>
void release_block(ObjectHeader* header)
{
    object_in<T>(header)->~T();
    delete reinterpret_cast<CountedBlock<T>*>(header);
}

/// The record of a class that declares none of its own ("object").
template <class T>
struct generic_type
{
    static const PyTypeObject record;
};

template <class T>
const PyTypeObject generic_type<T>::record = {"object", &release_block<T>};

template <class T, class = void>
struct declares_type : std::false_type
{
};

template <class T>
struct declares_type<T, std::void_t<typename T::quill_counted_self>> : std::true_type
{
};

template <class T>
const PyTypeObject* type_record_of()
{
    if constexpr (declares_type<T>::value) {
        static_assert(std::is_same<typename T::quill_counted_self, T>::value,
                      "a class derived from a counted class with a type record needs QUILL_DECLARE_TYPE too");
        return &T::pytype;
    } else {
        return &generic_type<T>::record;
    }
}

}  // namespace detail

/// Gives a counted class its own exported type record `pytype`; pair it with
/// QUILL_DEFINE_TYPE(Class, "name") in one source file.
#define QUILL_DECLARE_TYPE(Class)            \
    using quill_counted_self = Class;        \
    static const ::quill::PyTypeObject pytype

#define QUILL_DEFINE_TYPE(Class, name) \
    const ::quill::PyTypeObject Class::pytype = {name, &::quill::detail::release_block<Class>}

}  // namespace quill
