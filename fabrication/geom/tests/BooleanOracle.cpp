/*
 * Turns quill meshes into plain position and index lists and passes them, with a numeric operation
 * code, to the CGAL reference, whose volume or nullopt is returned unchanged.
 */
#include "BooleanOracle.h"

#include <unordered_map>

#include "BooleanReference.h"

namespace geomtest {

namespace {

booltest::PlainMesh to_plain(const quill::TriMesh& mesh)
{
    booltest::PlainMesh out;
    std::unordered_map<int, int> index_of;
    for (const auto v : mesh.vertices()) {
        const auto p = mesh.point(v);
        // Vertices are renumbered in visiting order, as their own indices need not be contiguous.
        // The size is read before the insert: with six coordinates stored, the next vertex gets 2.
        index_of[v.idx()] = static_cast<int>(out.vPositions.size() / 3);
        out.vPositions.insert(out.vPositions.end(), {p[0], p[1], p[2]});
    }
    for (const auto f : mesh.faces()) {
        for (const auto v : mesh.fv_range(f)) out.vTriangles.push_back(index_of.at(v.idx()));
    }
    return out;
}

int reference_operation(boolean_op op)
{
    switch (op) {
    case boolean_op::unite: return 0;
    case boolean_op::subtract: return 1;
    case boolean_op::intersect: return 2;
    }
    // Reached only by a value that is none of the enumerators.
    return -1;
}

}  // namespace

std::optional<double> oracle_volume(boolean_op op, const std::vector<const quill::TriMesh*>& meshes)
{
    std::vector<booltest::PlainMesh> plain;
    plain.reserve(meshes.size());
    for (const quill::TriMesh* mesh : meshes) plain.push_back(to_plain(*mesh));
    return booltest::ReferenceVolume(reference_operation(op), plain);
}

}  // namespace geomtest
