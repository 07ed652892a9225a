#pragma once
// quill::OVec<T,d>: the mesh kernel's own vector type (OpenMesh::VectorT), in
// which the mesh stores points (OVec<double,3>) and 8-bit RGBA colours
// (OVec<unsigned char,4>), with conversions to and from quill::Vector.

#include "quill/OpenMeshPrelude.h"
#include <OpenMesh/Core/Geometry/VectorT.hh>

#include "quill/Vector.h"

namespace quill {

template <class T, int d>
using OVec = OpenMesh::VectorT<T, d>;

template <class T, int d>
Vector<T, d> to_vector(const OVec<T, d>& v)
{
    Vector<T, d> r;
    for (int i = 0; i < d; ++i) r[i] = v[i];
    return r;
}

template <class T, int d>
OVec<T, d> to_ovec(const Vector<T, d>& v)
{
    OVec<T, d> r;
    for (int i = 0; i < d; ++i) r[i] = v[i];
    return r;
}

}  // namespace quill
