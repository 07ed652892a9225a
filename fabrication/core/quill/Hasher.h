#pragma once
// quill::Hasher: the hash functor of the fabrication libraries' hash maps and
// sets. It calls hash_value found by argument-dependent lookup: for a grid cell
// (quill::Vector<int,3>) the one below, for the mesh kernel's handles the
// kernel's own (the handle's index).

#include <cstddef>

#include "quill/Vector.h"

namespace quill {

/// The hash of a grid cell: the three components, taken as unsigned 32-bit
/// words a, b, c, go through the final 96-bit mix of Bob Jenkins' lookup2
/// hash; the mixed c is the hash, sign-extended to the width of size_t.
size_t hash_value(const Vector<int, 3>& cell);

/// The hash of a colour or point of three doubles; values that compare equal
/// (0 and -0) hash equal.
size_t hash_value(const Vector<double, 3>& v);

struct Hasher
{
    template <class T>
    size_t operator()(const T& value) const
    {
        return hash_value(value);
    }
};

}  // namespace quill
