#pragma once
// Support of the UV layer tests: a layer whose reference counts the tests can
// read, a structural check of a layer against adjacency recomputed from its
// triangles, layers built from a chart label per base triangle (seams between
// charts), and checks that relate a layer to its base mesh.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "base/BinarySerializer.h"
#include "mesh/core/UVLayerMesh.h"

namespace uvtest {

using xgm::IMesh;

class TestLayer : public xgm::UVLayerMesh
{
public:
    unsigned VertexRefCount(unsigned vID) const { return m_vVertices.refCount(vID); }
    unsigned TriangleRefCount(unsigned tID) const { return m_vTriangles.refCount(tID); }
    unsigned EdgeRefCount(unsigned eID) const { return m_vEdges.refCount(eID); }
};

// The stored record of a mesh: equal bytes mean equal vertices and triangles
// (ids, positions, groups).
inline std::vector<unsigned char> StoredBytes(const xgm::VFTriangleMesh& mesh)
{
    xgm::BinarySerializer s;
    mesh.Store(s);
    return s.GetBuffer();
}

// The layer's edges, the edges' triangles and every vertex's triangle and edge
// lists against adjacency recomputed from its triangle list, with the counts.
inline ::testing::AssertionResult CheckLayerStructure(const TestLayer& layer)
{
    std::ostringstream error;
    auto Fail = [&]() { return ::testing::AssertionFailure() << error.str(); };
    std::map<unsigned, std::vector<unsigned>> vertexTris;
    std::map<std::pair<unsigned, unsigned>, std::vector<unsigned>> sideTris;
    unsigned nTriangles = 0;
    for (unsigned tID = 0; tID < layer.GetMaxTriangleID(); ++tID) {
        if (!layer.IsTriangle(tID)) {
            continue;
        }
        ++nTriangles;
        const unsigned* t = layer.GetTriangle(tID);
        if (layer.TriangleRefCount(tID) != 1 || t[0] == t[1] || t[0] == t[2] || t[1] == t[2]) {
            error << "triangle " << tID << " has a bad count or repeats a vertex";
            return Fail();
        }
        for (int j = 0; j < 3; ++j) {
            if (!layer.IsVertex(t[j])) {
                error << "triangle " << tID << " uses dead vertex " << t[j];
                return Fail();
            }
            vertexTris[t[j]].push_back(tID);
            sideTris[std::minmax(t[j], t[(j + 1) % 3])].push_back(tID);
        }
    }
    if (nTriangles != layer.GetTriangleCount()) {
        error << "triangle count " << layer.GetTriangleCount() << " but " << nTriangles << " live slots";
        return Fail();
    }
    unsigned nVertices = 0;
    std::vector<unsigned> vList;
    for (unsigned vID = 0; vID < layer.GetMaxVertexID(); ++vID) {
        if (!layer.IsVertex(vID)) {
            continue;
        }
        ++nVertices;
        std::vector<unsigned> expected = vertexTris[vID];
        std::sort(expected.begin(), expected.end());
        layer.GetVertexTriangles(vID, vList, false);
        std::sort(vList.begin(), vList.end());
        if (vList != expected || layer.VertexRefCount(vID) != expected.size() + 1) {
            error << "vertex " << vID << " lists other triangles than the ones using it, or miscounts them";
            return Fail();
        }
        layer.GetVertexEdges(vID, vList, false);
        std::set<std::pair<unsigned, unsigned>> sides;
        for (unsigned eID : vList) {
            unsigned ev[2];
            layer.GetEdgeV(eID, ev);
            if (!layer.IsEdge(eID) || (ev[0] != vID && ev[1] != vID) || sideTris.count({ev[0], ev[1]}) == 0) {
                error << "vertex " << vID << " lists a wrong edge " << eID;
                return Fail();
            }
            sides.insert({ev[0], ev[1]});
        }
        size_t nExpectedEdges = 0;
        for (const auto& side : sideTris) {
            nExpectedEdges += (side.first.first == vID || side.first.second == vID) ? 1 : 0;
        }
        if (sides.size() != vList.size() || sides.size() != nExpectedEdges) {
            error << "vertex " << vID << " has " << vList.size() << " edges, expected " << nExpectedEdges;
            return Fail();
        }
    }
    if (nVertices != layer.GetVertexCount()) {
        error << "vertex count " << layer.GetVertexCount() << " but " << nVertices << " live slots";
        return Fail();
    }
    unsigned nEdges = 0;
    for (unsigned eID = 0; eID < layer.GetMaxEdgeID(); ++eID) {
        if (!layer.IsEdge(eID)) {
            continue;
        }
        ++nEdges;
        unsigned ev[2];
        layer.GetEdgeV(eID, ev);
        auto it = sideTris.find({ev[0], ev[1]});
        if (layer.EdgeRefCount(eID) != 1 || ev[0] >= ev[1] || it == sideTris.end()) {
            error << "edge " << eID << " is miscounted, unordered or no triangle side";
            return Fail();
        }
        std::vector<unsigned> expected = it->second;
        std::sort(expected.begin(), expected.end());
        layer.GetEdgeTriangles(eID, vList);
        vList.erase(std::remove(vList.begin(), vList.end(), IMesh::InvalidID), vList.end());
        std::sort(vList.begin(), vList.end());
        if (vList != expected || layer.FindEdge(ev[0], ev[1]) != eID || layer.FindEdge(ev[1], ev[0]) != eID ||
            layer.IsBoundaryEdge(eID) != (expected.size() == 1)) {
            error << "edge " << eID << " holds other triangles than the ones using it";
            return Fail();
        }
    }
    if (nEdges != sideTris.size() || nEdges != layer.GetEdgeCount()) {
        error << nEdges << " live edges for " << sideTris.size() << " triangle sides";
        return Fail();
    }
    return ::testing::AssertionSuccess();
}

// UV of a base vertex position in a chart.
using UVFunction = std::function<Wm4::Vector2f(int nChart, const Wm4::Vector3f& vPosition)>;

// Planar charts side by side: (x + 10 chart, y).
inline Wm4::Vector2f PlanarUV(int nChart, const Wm4::Vector3f& p)
{
    return Wm4::Vector2f(p.X() + 10.0f * static_cast<float>(nChart), p.Y());
}

// Replaces the layer by one whose triangle t lies in chart vCharts[t] (-1: the
// layer lacks t). Within a chart a base vertex has one UV vertex; between
// charts it has one per chart, so chart borders are seams. UV vertices are
// made in order of first use (triangles ascending, corners in order).
inline void BuildChartLayer(const xgm::VFTriangleMesh& base, xgm::UVLayerMesh& layer, const std::vector<int>& vCharts,
                            const UVFunction& uvOf = PlanarUV)
{
    layer.Clear(false);
    layer.SetBaseMesh(const_cast<xgm::VFTriangleMesh*>(&base));
    std::map<std::pair<int, unsigned>, unsigned> uvVertex;
    for (unsigned tID = 0; tID < base.GetMaxTriangleID(); ++tID) {
        if (!base.IsTriangle(tID) || tID >= vCharts.size() || vCharts[tID] < 0) {
            continue;
        }
        const unsigned* pTri = base.GetTriangle(tID);
        unsigned nUV[3];
        for (int j = 0; j < 3; ++j) {
            const auto key = std::make_pair(vCharts[tID], pTri[j]);
            auto found = uvVertex.find(key);
            if (found == uvVertex.end()) {
                const Wm4::Vector2f uv = uvOf(vCharts[tID], base.GetVertexRef(pTri[j]));
                found = uvVertex.emplace(key, layer.AppendVertex(Wm4::Vector3f(uv.X(), uv.Y(), 0.0f))).first;
            }
            nUV[j] = found->second;
        }
        EXPECT_TRUE(layer.InsertTriangle(tID, nUV[0], nUV[1], nUV[2])) << "triangle " << tID;
    }
}

// Every UV vertex stands for one base vertex: wherever it is a corner of a
// layer triangle, the base triangle of the same id has the same base vertex
// at that corner. Mistakes in corner order after an edit break this first.
inline ::testing::AssertionResult UVVerticesKeepTheirBaseVertex(const xgm::VFTriangleMesh& base,
                                                                const xgm::UVLayerMesh& layer)
{
    std::map<unsigned, unsigned> owner;
    for (unsigned tID = 0; tID < layer.GetMaxTriangleID(); ++tID) {
        if (!layer.IsTriangle(tID)) {
            continue;
        }
        if (!base.IsTriangle(tID)) {
            return ::testing::AssertionFailure() << "layer triangle " << tID << " has no base triangle";
        }
        const unsigned* pUV = layer.GetTriangle(tID);
        const unsigned* pBase = base.GetTriangle(tID);
        for (int j = 0; j < 3; ++j) {
            auto inserted = owner.emplace(pUV[j], pBase[j]);
            if (inserted.first->second != pBase[j]) {
                return ::testing::AssertionFailure() << "UV vertex " << pUV[j] << " stands for base vertices "
                                                     << inserted.first->second << " and " << pBase[j];
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// The connected pieces of the layer (triangles joined through shared layer
// edges): piece label per live triangle.
inline std::map<unsigned, int> LayerPieces(const xgm::UVLayerMesh& layer)
{
    std::map<unsigned, int> piece;
    int nPieces = 0;
    std::vector<unsigned> vStack;
    std::vector<unsigned> vEdgeTris;
    for (unsigned tSeed = 0; tSeed < layer.GetMaxTriangleID(); ++tSeed) {
        if (!layer.IsTriangle(tSeed) || piece.count(tSeed) != 0) {
            continue;
        }
        piece[tSeed] = nPieces;
        vStack.assign(1, tSeed);
        while (!vStack.empty()) {
            const unsigned tID = vStack.back();
            vStack.pop_back();
            unsigned nEdges[3];
            layer.GetTriEdges(tID, nEdges);
            for (unsigned eID : nEdges) {
                layer.GetEdgeTriangles(eID, vEdgeTris);
                for (unsigned tOther : vEdgeTris) {
                    if (tOther != IMesh::InvalidID && piece.emplace(tOther, nPieces).second) {
                        vStack.push_back(tOther);
                    }
                }
            }
        }
        ++nPieces;
    }
    return piece;
}

}  // namespace uvtest
