#pragma once
// quill::Field and quill::RawField: one value per mesh element, indexed by the
// element handle's index. A Field owns its values (copies share them, as
// quill::Array copies do); a RawField is a view.

#include "quill/Array.h"
#include "quill/RawArray.h"


namespace quill {

template <class T, class Handle>
class RawField
{
public:
    RawField() = default;
    explicit RawField(RawArray<T> values) : flat(values) {}

    int size() const { return flat.size(); }
    T& operator[](Handle h) const { return flat[h.idx()]; }

    RawArray<T> flat;
};

template <class T, class Handle>
class Field
{
public:
    Field() = default;
    /// n values, value-initialised.
    explicit Field(int n) : flat(n) {}
    explicit Field(const Array<T>& values) : flat(values) {}

    int size() const { return flat.size(); }
    T& operator[](Handle h) const { return flat[h.idx()]; }
    operator RawField<T, Handle>() const { return RawField<T, Handle>(flat.raw()); }
    operator RawField<const T, Handle>() const { return RawField<const T, Handle>(RawArray<const T>(flat)); }

    Array<T> flat;
};

}  // namespace quill
