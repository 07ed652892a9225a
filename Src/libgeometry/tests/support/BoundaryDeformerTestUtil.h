#pragma once
// Support of the layered boundary deformer tests: bumpy grid patches, vertex
// position snapshots, one rigid motion and the largest deviation between two
// snapshots.

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "wm4/Wm4Matrix3.h"

namespace coilstest {

using xgm::VFTriangleMesh;
using Wm4::Vector3f;

// An n x n grid of quads over [0, fSize]^2 with a smooth bump of the given
// height, ids row by row after nFreeSlots free vertex slots.
inline void MakeBumpPatch(VFTriangleMesh& mesh, int n, Vector3f vOffset = Vector3f::ZERO, unsigned nFreeSlots = 0,
                          float fBump = 1.0f, float fSize = 1.0f)
{
    std::vector<unsigned> vFree;
    for (unsigned k = 0; k < nFreeSlots; ++k)
        vFree.push_back(mesh.AppendVertex(Vector3f(9.0f, 9.0f, 9.0f)));
    std::vector<unsigned> ids;
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            float x = float(i) / float(n), y = float(j) / float(n);
            float z = fBump * (0.3f * std::sin(3.0f * x) * std::cos(2.0f * y) + 0.2f * x * y);
            ids.push_back(mesh.AppendVertex(Vector3f(x, y, 0.0f) * fSize + Vector3f(0.0f, 0.0f, z) + vOffset));
        }
    }
    auto at = [&](int i, int j) { return ids[static_cast<size_t>(j * (n + 1) + i)]; };
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            mesh.AppendTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            mesh.AppendTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
    for (unsigned v : vFree)
        mesh.RemoveVertex(v);
    MeshUtils::EstimateNormals(mesh, 1, false);
}

inline std::map<unsigned, Vector3f> Positions(const VFTriangleMesh& mesh)
{
    std::map<unsigned, Vector3f> out;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it)
        mesh.GetVertex(*it, out[*it]);
    return out;
}

struct Rigid
{
    Wm4::Matrix3f R;
    Vector3f t;
    Vector3f Apply(const Vector3f& p) const { return R * p + t; }
};

inline Rigid SomeMotion()
{
    Vector3f axis(0.3f, -0.5f, 0.8f);
    axis.Normalize();
    return Rigid{Wm4::Matrix3f(axis, 0.7f), Vector3f(0.4f, -1.2f, 2.5f)};
}

inline float MaxDeviation(const std::map<unsigned, Vector3f>& a, const std::map<unsigned, Vector3f>& b)
{
    float fMax = 0.0f;
    for (const auto& entry : a) {
        const Vector3f& q = b.at(entry.first);
        if (!std::isfinite(q.X()) || !std::isfinite(q.Y()) || !std::isfinite(q.Z()))
            return INFINITY;
        fMax = std::max(fMax, (entry.second - q).Length());
    }
    return fMax;
}


// Diagonal of the mesh's bounding box.
inline float PatchSize(const VFTriangleMesh& mesh)
{
    const auto box = mesh.GetBounds();
    float d2 = 0.0f;
    for (int k = 0; k < 3; ++k)
        d2 += (box.Max[k] - box.Min[k]) * (box.Max[k] - box.Min[k]);
    return std::sqrt(d2);
}

}  // namespace coilstest
