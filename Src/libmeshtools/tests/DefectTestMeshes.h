#pragma once
// Small meshes for the defect tracker's and the inspector's tests: closed
// lattice cubes (optionally without one face) and flat grids with holes,
// vertices shared by lattice position.

#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "mesh/core/VFTriangleMesh.h"

namespace fc {
namespace test {

using Wm4::Vector3f;
using xgm::VFTriangleMesh;

// Vertices shared by integer lattice position (each coordinate within
// +-2^20), numbered in the order they are first asked for. The positions are
// looked up in a hash table: the million-triangle boxes of the inspector's
// window tests ask four times for each of half a million quads, which a
// sorted map of unoptimised test code took seconds for.
class LatticeMesh
{
public:
    explicit LatticeMesh(VFTriangleMesh& mesh, float fScale = 1.0f, Vector3f vOffset = Vector3f::ZERO)
        : m_mesh(mesh), m_fScale(fScale), m_vOffset(vOffset)
    {
    }
    // Room for nVertices positions without rehashing.
    void Reserve(size_t nVertices) { m_ids.reserve(nVertices); }
    unsigned Vertex(int i, int j, int k)
    {
        const uint64_t key = (Field(i) << 42) | (Field(j) << 21) | Field(k);
        const auto found = m_ids.find(key);
        if (found != m_ids.end()) {
            return found->second;
        }
        const unsigned vID = m_mesh.AppendVertex(
            m_vOffset + Vector3f(static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)) * m_fScale);
        m_ids.emplace(key, vID);
        return vID;
    }
    // The quad p, p+u, p+u+v, p+v as two triangles facing along u x v.
    void Quad(const int p[3], const int u[3], const int v[3])
    {
        const unsigned a = Vertex(p[0], p[1], p[2]);
        const unsigned b = Vertex(p[0] + u[0], p[1] + u[1], p[2] + u[2]);
        const unsigned c = Vertex(p[0] + u[0] + v[0], p[1] + u[1] + v[1], p[2] + u[2] + v[2]);
        const unsigned d = Vertex(p[0] + v[0], p[1] + v[1], p[2] + v[2]);
        m_mesh.AppendTriangle(a, b, c);
        m_mesh.AppendTriangle(a, c, d);
    }

private:
    // A coordinate as 21 bits, offset so that negative ones fit.
    static uint64_t Field(int n)
    {
        constexpr int kHalf = 1 << 20;
        if (n < -kHalf || n >= kHalf) {
            throw std::out_of_range("lattice coordinate out of range");
        }
        return static_cast<uint64_t>(n + kHalf);
    }

    VFTriangleMesh& m_mesh;
    float m_fScale;
    Vector3f m_vOffset;
    std::unordered_map<uint64_t, unsigned> m_ids;
};

// A closed cube of n x n quads per face, outward facing; face nSkip (0..5,
// the +Z face is 1) left out when given.
inline void AddCube(VFTriangleMesh& mesh, int n, int nSkip = -1, float fScale = 1.0f, Vector3f vOffset = Vector3f::ZERO)
{
    LatticeMesh lattice(mesh, fScale / static_cast<float>(n), vOffset);
    lattice.Reserve(6 * static_cast<size_t>(n) * n + 2);
    struct Face
    {
        int origin[3], u[3], v[3];
    };
    const Face faces[6] = {
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}},  // -Z
        {{0, 0, n}, {1, 0, 0}, {0, 1, 0}},  // +Z
        {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}},  // -Y
        {{0, n, 0}, {0, 0, 1}, {1, 0, 0}},  // +Y
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}},  // -X
        {{n, 0, 0}, {0, 1, 0}, {0, 0, 1}},  // +X
    };
    for (int f = 0; f < 6; ++f) {
        if (f == nSkip) {
            continue;
        }
        const Face& face = faces[f];
        for (int a = 0; a < n; ++a) {
            for (int b = 0; b < n; ++b) {
                const int p[3] = {face.origin[0] + a * face.u[0] + b * face.v[0],
                                  face.origin[1] + a * face.u[1] + b * face.v[1],
                                  face.origin[2] + a * face.u[2] + b * face.v[2]};
                lattice.Quad(p, face.u, face.v);
            }
        }
    }
}

// A flat nx x ny grid of unit quads in z = 0 without the listed quads.
inline void AddGrid(VFTriangleMesh& mesh, int nx, int ny, const std::set<std::pair<int, int>>& holes = {},
             float fScale = 1.0f, Vector3f vOffset = Vector3f::ZERO)
{
    LatticeMesh lattice(mesh, fScale, vOffset);
    const int u[3] = {1, 0, 0};
    const int v[3] = {0, 1, 0};
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < ny; ++j) {
            if (holes.count({i, j}) == 0) {
                const int p[3] = {i, j, 0};
                lattice.Quad(p, u, v);
            }
        }
    }
}

}  // namespace test
}  // namespace fc
