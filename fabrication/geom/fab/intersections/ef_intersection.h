#pragma once
// quillfab::EFIntersection: one point of a curve along which a mesh cuts
// itself. The stages of self-intersection resolution keep the records by value
// in one std::vector and refer to a record by its position in it.

#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "quill/Vector.h"

namespace quillfab {

struct EFIntersection
{
    /// 0: a mesh edge crosses a mesh face; 1: a mesh vertex lies on a curve;
    /// 2: a junction, where curves cross inside a face.
    int kind = 0;
    /// The crossing edge (kind 0), else -1.
    int edge = -1;
    /// The crossed face (kind 0), else -1.
    int face = -1;
    /// Position on the edge: 0 at the to-vertex of its first halfedge, 1 at
    /// the to-vertex of its second.
    double t = 0;
    /// Weights of the point for the crossed face's three vertices.
    quill::Vector<double, 3> bary;
    quill::Vector<double, 3> point;
    /// The vertex standing for the point on the edge's side (kind 0: the
    /// edge-cut vertex; kind 1: the vertex itself); -1 until created.
    int edge_vertex = -1;
    /// The vertex standing for the point inside the crossed face (kind 0: the
    /// face-cut vertex; kind 1: the vertex itself); -1 until created.
    int face_vertex = -1;
    /// The records next to this one along its curve.
    std::unordered_set<int> neighbors;
    /// Ids of the intersection paths through the record.
    std::set<int> paths;
    /// Kind 2: the faces whose curves meet here (equal sets: the same junction).
    std::set<int> junction_faces;
    /// Kind 2: the vertices made for the junction, one per retriangulated face.
    std::vector<int> junction_vertices;
    /// Kind 2: for each neighbour, the neighbour across the junction on the
    /// same curve (-1 for none).
    std::unordered_map<int, int> through;
};

/// The record of edge `edge` crossing face `face` at edge position `t`, with
/// the point's weights for the face's vertices and the point.
inline EFIntersection edge_face_record(int edge, int face, double t, const quill::Vector<double, 3>& bary,
                                       const quill::Vector<double, 3>& point)
{
    EFIntersection record;
    record.kind = 0;
    record.edge = edge;
    record.face = face;
    record.t = t;
    record.bary = bary;
    record.point = point;
    return record;
}

}  // namespace quillfab
