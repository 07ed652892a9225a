#pragma once
// Support of the index utility, flood fill and selection tests: filters made
// from lambdas (counting how often they are asked), brute-force adjacency
// read from the triangle list, and a flag-bit probe.

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/VFTriangleMesh.h"

namespace indextest {

using xgm::IMesh;
using xgm::VFTriangleMesh;

// A one-id filter from a callable; counts the questions.
class LambdaFilter : public xgm::ValidityFunction<unsigned>
{
public:
    explicit LambdaFilter(std::function<bool(unsigned)> fn) : m_fn(std::move(fn)) {}
    bool IsValid(const unsigned& nID) override
    {
        m_vAsked.push_back(nID);
        return m_fn(nID);
    }
    std::vector<unsigned> m_vAsked;

private:
    std::function<bool(unsigned)> m_fn;
};

// A two-id filter from a callable; records the questions in order.
class LambdaPairFilter : public xgm::PairValidityFunction<unsigned>
{
public:
    explicit LambdaPairFilter(std::function<bool(unsigned, unsigned)> fn) : m_fn(std::move(fn)) {}
    bool IsValid(const unsigned& nFrom, const unsigned& nTo) override
    {
        m_vAsked.emplace_back(nFrom, nTo);
        return m_fn(nFrom, nTo);
    }
    std::vector<std::pair<unsigned, unsigned>> m_vAsked;

private:
    std::function<bool(unsigned, unsigned)> m_fn;
};

inline std::vector<unsigned> LiveTriangles(const VFTriangleMesh& mesh)
{
    return std::vector<unsigned>(mesh.TrianglesBegin(), mesh.TrianglesEnd());
}

inline std::vector<unsigned> LiveVertices(const VFTriangleMesh& mesh)
{
    return std::vector<unsigned>(mesh.VerticesBegin(), mesh.VerticesEnd());
}

inline std::vector<unsigned> Corners(const VFTriangleMesh& mesh, unsigned tID)
{
    const unsigned* t = mesh.GetTriangle(tID);
    return {t[0], t[1], t[2]};
}

// Triangles using the vertex, found by scanning every triangle.
inline std::set<unsigned> TrianglesOfVertex(const VFTriangleMesh& mesh, unsigned vID)
{
    std::set<unsigned> result;
    for (unsigned tID : LiveTriangles(mesh)) {
        const std::vector<unsigned> c = Corners(mesh, tID);
        if (std::find(c.begin(), c.end(), vID) != c.end()) {
            result.insert(tID);
        }
    }
    return result;
}

// True when both flag bits (of triangles, or of vertices) are free again.
inline bool TriangleBitIsFree(VFTriangleMesh& mesh, unsigned nBit)
{
    if (!mesh.AcquireFlagBit(nBit)) {
        return false;
    }
    mesh.ReleaseFlagBit(nBit);
    return true;
}

inline bool VertexBitIsFree(VFTriangleMesh& mesh, unsigned nBit)
{
    if (!mesh.AcquireVertexFlagBit(nBit)) {
        return false;
    }
    mesh.ReleaseVertexFlagBit(nBit);
    return true;
}

}  // namespace indextest
