#pragma once
// quill::TriangleMesh and quill::SegmentMesh: bare topologies, triangles or
// segments as tuples of point indices into a point array kept elsewhere, for
// search trees, rasterizers and polygon code that need no halfedges.

#include "quill/Array.h"
#include "quill/Nested.h"
#include "quill/Object.h"
#include "quill/Tuple.h"
#include "quill/Vector.h"

namespace quill {

class TriangleMesh : public Object
{
public:
    QUILL_DECLARE_TYPE(TriangleMesh);

    /// The number of points the triangles refer to: the largest index plus one.
    int nodes() const { return m_nodes; }

    const Array<Vector<int, 3>> elements;

protected:
    /// Every index must be 0 or more.
    explicit TriangleMesh(const Array<Vector<int, 3>>& elements);

    template <class U, class... A>
    friend Ref<U> make_ref(A&&... args);

private:
    int m_nodes;
};

class SegmentMesh : public Object
{
public:
    QUILL_DECLARE_TYPE(SegmentMesh);

    int nodes() const { return m_nodes; }

    /// The segments chained into polygons: first the closed ones (every point
    /// on exactly two segments of the loop; the first point not repeated at
    /// the end), then the open ones, each running from an end or a branch
    /// point to the next. Polygons are lists of point indices.
    Tuple<Nested<int>, Nested<int>> polygons() const;

    const Array<Vector<int, 2>> elements;

protected:
    explicit SegmentMesh(const Array<Vector<int, 2>>& elements);

    template <class U, class... A>
    friend Ref<U> make_ref(A&&... args);

private:
    int m_nodes;
};

}  // namespace quill
