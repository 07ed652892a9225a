#pragma once
// The named mesh properties through which the stages of self-intersection
// resolution pass their results on, and the vertex classification they hold.
//
//   "intersections" (faces, edges)  std::vector<int>  records crossing the face / along the edge
//   "intersection"  (vertices)      int               the record a vertex stands for, -1 for none
//   "vertex type"   (vertices)      VertexType
//   "patch"         (faces)         int               0 unassigned, else the patch id (signed later)
//   "origin"        (faces)         int               which input mesh a face came from (set by callers)

#include <vector>

#include "quill/TriMesh.h"

namespace quillfab {

enum VertexType : int
{
    VERTEX_ORDINARY = 0,  ///< on no intersection curve
    VERTEX_ON_CURVE = 1,  ///< an input vertex on a curve (a vertex record names it)
    VERTEX_FACE_CUT = 2,  ///< new, at an edge-face point, used by the crossed face
    VERTEX_EDGE_CUT = 3,  ///< new, at the same point, used by the faces around the edge
    VERTEX_JUNCTION = 4,  ///< new, where curves cross inside a face
};

using FaceIntersectionsHandle = OpenMesh::FPropHandleT<std::vector<int>>;
using EdgeIntersectionsHandle = OpenMesh::EPropHandleT<std::vector<int>>;
using VertexIntersectionHandle = OpenMesh::VPropHandleT<int>;
using VertexTypeHandle = OpenMesh::VPropHandleT<VertexType>;
using PatchHandle = OpenMesh::FPropHandleT<int>;
using OriginHandle = OpenMesh::FPropHandleT<int>;

extern const char* const intersections_property;  ///< "intersections"
extern const char* const intersection_property;   ///< "intersection"
extern const char* const vertex_type_property;    ///< "vertex type"
extern const char* const patch_property;          ///< "patch"
extern const char* const origin_property;         ///< "origin"

/// Finds a property by its name among the properties of its element kind;
/// false (and the handle invalid) when there is none of that name and type.
template <class Handle>
bool find_property(const quill::TriMesh& mesh, Handle& handle, const char* name)
{
    return mesh.get_property_handle(handle, name);
}

/// Finds the property or creates it (every element then holds the default).
template <class Handle>
void find_or_add_property(quill::TriMesh& mesh, Handle& handle, const char* name)
{
    if (!mesh.get_property_handle(handle, name)) mesh.add_property(handle, name);
}

}  // namespace quillfab
