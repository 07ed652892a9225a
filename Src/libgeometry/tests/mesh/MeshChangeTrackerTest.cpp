// The mesh change tracker: hand-made edits (splits, flips, removals, moves,
// triangles in freed slots) reported to it on a surface with up to three UV
// layers of different seams, whose accumulated change must undo and redo the
// edit exactly; what it saves and ignores; and the reports of check mode.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "base/BinarySerializer.h"
#include "geometry/VectorUtil.h"
#include "mesh/surface/GSurface.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/core/MeshChangeTracker.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/core/UVLayerEditMirror.h"
#include "mesh/changes/VertexChange.h"
#include "platform/DebugOutput.h"
#include "UVLayerTestUtil.h"
#include "VFTriangleMeshTestUtil.h"

namespace {

using xgm::IMesh;
using xgm::MeshChange;
using xgm::MeshChangeTracker;
using xgm::UVLayerEditMirror;
using xgm::UVLayerMesh;
using xgm::VFTriangleMesh;
using Wm4::Vector3f;
using Wm4::Vector4f;

const char* const kTestOK = "[MeshChangeTracker::TestChange] OK\n";

// The mesh's stored record with the two id bounds blanked: undoing an edit
// gives back every element at its id, but the slot tables keep the length the
// edit grew them to.
std::vector<unsigned char> StoredElements(const VFTriangleMesh& mesh)
{
    xgm::BinarySerializer s;
    EXPECT_TRUE(mesh.Store(s));
    std::vector<unsigned char> bytes = s.GetBuffer();
    uint32_t nTagLength = 0;
    std::memcpy(&nTagLength, bytes.data(), 4);
    const size_t nMaxVertex = 4 + nTagLength;
    const size_t nMaxTriangle = nMaxVertex + 8;
    std::memset(bytes.data() + nMaxVertex, 0, 4);
    std::memset(bytes.data() + nMaxTriangle, 0, 4);
    return bytes;
}

// A layer's triangles with their UV corner ids, group and everything the
// corner vertices hold (UV, normal, colour, auxiliary values).
struct LayerTriangle
{
    unsigned nUV[3];
    unsigned nGroup;
    Vector3f vUV[3];
    Vector3f vNormal[3];
    Vector4f vColor[3];
    Wm4::Vector2f vAux[3];
    bool operator==(const LayerTriangle& o) const
    {
        return std::equal(nUV, nUV + 3, o.nUV) && nGroup == o.nGroup && std::equal(vUV, vUV + 3, o.vUV) &&
               std::equal(vNormal, vNormal + 3, o.vNormal) && std::equal(vColor, vColor + 3, o.vColor) &&
               std::equal(vAux, vAux + 3, o.vAux);
    }
};
using LayerState = std::map<unsigned, LayerTriangle>;

LayerState ReadLayer(const UVLayerMesh& layer)
{
    LayerState state;
    for (auto it = layer.TrianglesBegin(); it != layer.TrianglesEnd(); ++it) {
        LayerTriangle t;
        layer.GetTriangle(*it, t.nUV);
        t.nGroup = layer.GetTriangleGroup(*it);
        for (int j = 0; j < 3; ++j) {
            layer.GetVertex(t.nUV[j], t.vUV[j], &t.vNormal[j]);
            layer.GetVertexColor(t.nUV[j], t.vColor[j]);
            t.vAux[j] = layer.GetVertexAux(t.nUV[j]);
        }
        state[*it] = t;
    }
    return state;
}

// Everything the round trip must bring back.
struct SurfaceState
{
    std::vector<unsigned char> vMesh;
    std::vector<LayerState> vLayers;
    // Per layer: its vertex and triangle id bounds and next group id (parts
    // of its stored form).
    std::vector<std::array<unsigned, 3>> vLayerCounters;
};

SurfaceState ReadSurface(xgm::GSurface& surface)
{
    SurfaceState state;
    state.vMesh = StoredElements(*surface.GetMesh());
    for (unsigned k = 0; k < surface.GetUVLayerCount(); ++k) {
        const UVLayerMesh& layer = *surface.GetUVLayer(k, false);
        state.vLayers.push_back(ReadLayer(layer));
        state.vLayerCounters.push_back({layer.GetMaxVertexID(), layer.GetMaxTriangleID(), layer.GetNextGroupID()});
    }
    return state;
}

// A 4 x 3 grid (24 triangles) with distinct normals, colours, auxiliary
// values, flags and groups, and up to three UV layers: layer 0 seamless over
// the whole mesh; layer 1 in charts (seams) lacking two triangles, with a
// vertex numbering of its own; layer 2 in one chart per row of cells, lacking
// two other triangles, numbered in yet another order. With one layer only the
// charted one is kept, with two the first two. Every layer vertex holds a
// normal, colour and auxiliary pair of its own.
class TrackedSurface
{
public:
    explicit TrackedSurface(unsigned nLayers = 2)
        : m_pMesh(new meshtest::InspectableMesh()), m_Surface(m_pMesh, new xgm::MeshPolygons(), true)
    {
        meshtest::AddGrid(*m_pMesh, 4, 3);
        for (auto it = m_pMesh->VerticesBegin(); it != m_pMesh->VerticesEnd(); ++it) {
            const float f = static_cast<float>(*it);
            const Vector3f vNormal = xgm::Normalized(Vector3f(0.1f * f, -0.05f * f, 1.0f));
            m_pMesh->SetVertex(*it, m_pMesh->GetVertexRef(*it) + Vector3f(0, 0, 0.01f * f), &vNormal);
            m_pMesh->SetVertexColor(*it, Vector4f(f / 20.0f, 1.0f - f / 20.0f, 0.5f, 1.0f));
            m_pMesh->SetVertexAux(*it, Wm4::Vector2f(f, -f));
        }
        // Flag words as algorithms leave them: the boundary bit, and a lent
        // bit left set on some vertices.
        m_pMesh->UpdateBoundaryFlags();
        EXPECT_TRUE(m_pMesh->AcquireVertexFlagBit(5));
        for (auto it = m_pMesh->VerticesBegin(); it != m_pMesh->VerticesEnd(); ++it) {
            if (*it % 3 == 0) {
                m_pMesh->SetVertexFlag(*it, 5);
            }
        }
        for (auto it = m_pMesh->TrianglesBegin(); it != m_pMesh->TrianglesEnd(); ++it) {
            m_pMesh->SetTriangleGroup(*it, 1 + *it / 8);
            m_pMesh->SetTriangleSecondaryGroup(*it, *it % 3);
        }
        const unsigned nTriangles = m_pMesh->GetMaxTriangleID();
        std::vector<int> vOneChart(nTriangles, 0);
        std::vector<int> vCharts;
        std::vector<int> vRows;
        for (unsigned t = 0; t < nTriangles; ++t) {
            vCharts.push_back(t == 5 || t == 17 ? -1 : static_cast<int>((t / 2) % 4 / 2 + t / 12));
            vRows.push_back(t == 2 || t == 21 ? -1 : static_cast<int>(t / 8));
        }
        // Layer 1 is built from the highest triangle down, so its vertex ids
        // run the other way from layer 0's; layer 2 takes the odd triangles
        // first, then the even ones.
        std::vector<unsigned> vDown;
        std::vector<unsigned> vOddFirst;
        for (unsigned t = nTriangles; t-- > 0;) {
            vDown.push_back(t);
        }
        for (unsigned nParity : {1u, 0u}) {
            for (unsigned t = nParity; t < nTriangles; t += 2) {
                vOddFirst.push_back(t);
            }
        }
        auto* pLayer0 = new uvtest::TestLayer();
        uvtest::BuildChartLayer(*m_pMesh, *pLayer0, vOneChart);
        auto* pLayer1 = new uvtest::TestLayer();
        BuildLayer(*pLayer1, vCharts, vDown);
        auto* pLayer2 = new uvtest::TestLayer();
        BuildLayer(*pLayer2, vRows, vOddFirst);
        if (nLayers > 1) {
            m_Surface.AddUVLayer(pLayer0);
        } else {
            delete pLayer0;
        }
        m_Surface.AddUVLayer(pLayer1);
        if (nLayers > 2) {
            m_Surface.AddUVLayer(pLayer2);
        } else {
            delete pLayer2;
        }
        for (unsigned k = 0; k < m_Surface.GetUVLayerCount(); ++k) {
            UVLayerMesh* pLayer = m_Surface.GetUVLayer(k, false);
            m_vLayers.push_back(pLayer);
            pLayer->SetTriangleGroup(3, 7);
            for (auto it = pLayer->VerticesBegin(); it != pLayer->VerticesEnd(); ++it) {
                const float f = static_cast<float>(*it);
                const Vector3f vNormal = xgm::Normalized(Vector3f(0.1f * f, 0.3f * static_cast<float>(k), 1.0f));
                pLayer->SetVertex(*it, pLayer->GetVertexRef(*it), &vNormal);
                pLayer->SetVertexColor(*it, Vector4f(f / 64.0f, 0.25f * static_cast<float>(k), 0.5f, 1.0f));
                pLayer->SetVertexAux(*it, Wm4::Vector2f(f, static_cast<float>(k) + 0.5f));
            }
        }
    }

    meshtest::InspectableMesh& Mesh() { return *m_pMesh; }
    xgm::GSurface& Surface() { return m_Surface; }
    const std::vector<UVLayerMesh*>& Layers() const { return m_vLayers; }

    void Track(MeshChangeTracker& tracker)
    {
        for (UVLayerMesh* pLayer : m_vLayers) {
            tracker.AddUVLayer(pLayer);
        }
        tracker.SetCheckChanges(true);
        tracker.Initialize(m_pMesh);
    }

    ::testing::AssertionResult Consistent() const
    {
        ::testing::AssertionResult result = meshtest::CheckMeshConsistency(*m_pMesh);
        for (UVLayerMesh* pLayer : m_vLayers) {
            if (result) {
                result = uvtest::CheckLayerStructure(static_cast<const uvtest::TestLayer&>(*pLayer));
            }
        }
        return result;
    }

private:
    // Triangle t in chart vCharts[t] (-1: the layer lacks it); UV vertices
    // numbered in the order the triangles are visited.
    void BuildLayer(UVLayerMesh& layer, const std::vector<int>& vCharts, const std::vector<unsigned>& vOrder)
    {
        layer.SetBaseMesh(m_pMesh);
        std::map<std::pair<int, unsigned>, unsigned> uvVertex;
        for (unsigned t : vOrder) {
            if (vCharts[t] < 0) {
                continue;
            }
            const unsigned* pTri = m_pMesh->GetTriangle(t);
            unsigned nUV[3];
            for (int j = 0; j < 3; ++j) {
                const auto key = std::make_pair(vCharts[t], pTri[j]);
                auto found = uvVertex.find(key);
                if (found == uvVertex.end()) {
                    const Wm4::Vector2f uv = uvtest::PlanarUV(vCharts[t], m_pMesh->GetVertexRef(pTri[j]));
                    found = uvVertex.emplace(key, layer.AppendVertex(Vector3f(uv.X(), uv.Y(), 0.0f))).first;
                }
                nUV[j] = found->second;
            }
            EXPECT_TRUE(layer.InsertTriangle(t, nUV[0], nUV[1], nUV[2]));
        }
    }

    meshtest::InspectableMesh* m_pMesh;
    xgm::GSurface m_Surface;
    std::vector<UVLayerMesh*> m_vLayers;
};

// Edits as the remesher and the brushes make them: report, then change.
void ReportEdge(MeshChangeTracker& tracker, const VFTriangleMesh& mesh, unsigned a, unsigned b)
{
    std::vector<unsigned> vTris;
    mesh.GetEdgeTriangles(mesh.FindEdge(a, b), vTris);
    for (unsigned t : vTris) {
        tracker.MarkTriangleModified(t);
    }
}

void SplitEdge(TrackedSurface& s, MeshChangeTracker& tracker, unsigned a, unsigned b, bool bBoundary = false)
{
    ReportEdge(tracker, s.Mesh(), a, b);
    ASSERT_TRUE(UVLayerEditMirror::SplitEdge(s.Mesh(), s.Layers(), s.Mesh().FindEdge(a, b), bBoundary));
}

void FlipEdge(TrackedSurface& s, MeshChangeTracker& tracker, unsigned a, unsigned b)
{
    ReportEdge(tracker, s.Mesh(), a, b);
    ASSERT_TRUE(UVLayerEditMirror::FlipEdge(s.Mesh(), s.Layers(), s.Mesh().FindEdge(a, b)));
}

void RemoveTriangle(TrackedSurface& s, MeshChangeTracker& tracker, unsigned t)
{
    tracker.MarkTriangleModified(t);
    ASSERT_TRUE(s.Mesh().IsTriangle(t));
    s.Mesh().RemoveTriangle(t);
    for (UVLayerMesh* pLayer : s.Layers()) {
        if (pLayer->IsTriangle(t)) {
            pLayer->RemoveTriangle(t);
        }
    }
}

void MoveVertex(TrackedSurface& s, MeshChangeTracker& tracker, unsigned v, const Vector3f& vBy)
{
    tracker.MarkVertexTrianglesModified(v);
    const Vector3f vNormal(0, 1, 0);
    s.Mesh().SetVertex(v, s.Mesh().GetVertexRef(v) + vBy, &vNormal);
    s.Mesh().SetVertexColor(v, Vector4f(0, 0, 0, 1));
}

struct EditCase
{
    const char* szName;
    std::function<void(TrackedSurface&, MeshChangeTracker&)> edit;
};

void PrintTo(const EditCase& c, std::ostream* pOut)
{
    *pOut << c.szName;
}

// An edit, on a surface with one, two or three UV layers.
class MeshChangeTrackerRoundTrip : public ::testing::TestWithParam<std::tuple<EditCase, unsigned>>
{
};

TEST_P(MeshChangeTrackerRoundTrip, BackwardRestoresTheMeshAndEveryLayerAndForwardRedoes)
{
    TrackedSurface s(std::get<1>(GetParam()));
    MeshChangeTracker tracker;
    s.Track(tracker);
    const SurfaceState before = ReadSurface(s.Surface());

    xgm::DebugOutputCapture capture;
    std::get<0>(GetParam()).edit(s, tracker);
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_TRUE(s.Consistent());
    const SurfaceState after = ReadSurface(s.Surface());

    MeshChange change;
    EXPECT_TRUE(tracker.AccumulateChange(change, true));
    EXPECT_NE(std::string::npos, capture.Text().find(kTestOK)) << capture.Text();
    EXPECT_EQ(std::string::npos, capture.Text().find("lgASSERT")) << capture.Text();
    EXPECT_EQ(after.vMesh, StoredElements(s.Mesh())) << "the tracker changed the mesh";

    for (int nRound = 0; nRound < 2; ++nRound) {
        change.Apply(s.Surface(), false, false, true);
        ASSERT_TRUE(s.Consistent());
        SurfaceState undone = ReadSurface(s.Surface());
        EXPECT_TRUE(before.vMesh == undone.vMesh) << "round " << nRound;
        for (size_t k = 0; k < before.vLayers.size(); ++k) {
            EXPECT_TRUE(before.vLayers[k] == undone.vLayers[k]) << "layer " << k << ", round " << nRound;
            // The id range ends where it ended: the layer stores as before.
            EXPECT_EQ(before.vLayerCounters[k], undone.vLayerCounters[k]) << "layer " << k << ", round " << nRound;
        }

        change.Apply(s.Surface(), true, false, true);
        ASSERT_TRUE(s.Consistent());
        SurfaceState redone = ReadSurface(s.Surface());
        EXPECT_TRUE(after.vMesh == redone.vMesh) << "round " << nRound;
        for (size_t k = 0; k < after.vLayers.size(); ++k) {
            EXPECT_TRUE(after.vLayers[k] == redone.vLayers[k]) << "layer " << k << ", round " << nRound;
        }
    }
}

// Grid vertex (i, j) has id 5 j + i; cell (i, j) holds triangles 8 j + 2 i
// (a, b, d) and 8 j + 2 i + 1 (a, d, c).
const EditCase kEdits[] = {
    {"nothing", [](TrackedSurface&, MeshChangeTracker&) {}},
    {"reported but unchanged", [](TrackedSurface&, MeshChangeTracker& t) { t.MarkTrianglesModified({3, 4, 9}); }},
    {"split an interior edge", [](TrackedSurface& s, MeshChangeTracker& t) { SplitEdge(s, t, 6, 12); }},
    {"split across a seam of layer 1", [](TrackedSurface& s, MeshChangeTracker& t) { SplitEdge(s, t, 7, 12); }},
    {"split a boundary edge", [](TrackedSurface& s, MeshChangeTracker& t) { SplitEdge(s, t, 0, 1, true); }},
    {"flip an interior edge", [](TrackedSurface& s, MeshChangeTracker& t) { FlipEdge(s, t, 6, 12); }},
    {"remove triangles", [](TrackedSurface& s, MeshChangeTracker& t) {
         RemoveTriangle(s, t, 0);
         RemoveTriangle(s, t, 10);
         RemoveTriangle(s, t, 11);
     }},
    {"remove a triangle that layer 1 lacks", [](TrackedSurface& s, MeshChangeTracker& t) { RemoveTriangle(s, t, 5); }},
    {"move a vertex", [](TrackedSurface& s, MeshChangeTracker& t) { MoveVertex(s, t, 7, Vector3f(0.2f, 0.1f, 0.5f)); }},
    {"split, flip and remove in one edit", [](TrackedSurface& s, MeshChangeTracker& t) {
         SplitEdge(s, t, 6, 12);
         const unsigned vNew = s.Mesh().GetMaxVertexID() - 1;
         FlipEdge(s, t, 7, 13);
         SplitEdge(s, t, vNew, 12);
         RemoveTriangle(s, t, 14);
         RemoveTriangle(s, t, s.Mesh().GetMaxTriangleID() - 1);
         MoveVertex(s, t, vNew, Vector3f(0.1f, 0.0f, 0.3f));
         MoveVertex(s, t, 8, Vector3f(0.0f, 0.1f, -0.2f));
     }},
    {"UV vertex moved between two reports", [](TrackedSurface& s, MeshChangeTracker& t) {
         // Triangles 10 and 11 share the UV vertex at corner 0 of triangle 10.
         t.MarkTriangleModified(10);
         for (UVLayerMesh* pLayer : s.Layers()) {
             const unsigned uv = pLayer->GetTriangle(10)[0];
             pLayer->SetVertex(uv, pLayer->GetVertexRef(uv) + Vector3f(0.25f, 0.5f, 0.0f));
         }
         t.MarkTriangleModified(11);
     }},
    // Every triangle changed and as many added: an edit of the whole mesh,
    // as a boolean's join makes.
    {"split every cell's diagonal", [](TrackedSurface& s, MeshChangeTracker& t) {
         for (unsigned j = 0; j < 3; ++j) {
             for (unsigned i = 0; i < 4; ++i) {
                 SplitEdge(s, t, 5 * j + i, 5 * j + i + 6);
             }
         }
     }},
    {"new triangles in slots freed by the edit", [](TrackedSurface& s, MeshChangeTracker& t) {
         RemoveTriangle(s, t, 12);
         RemoveTriangle(s, t, 13);
         SplitEdge(s, t, 8, 14);
     }},
    // Saves made out of id order, as a brush's reports come.
    {"reports in falling id order", [](TrackedSurface& s, MeshChangeTracker& t) {
         t.MarkTrianglesModified({23, 16, 9, 2});
         MoveVertex(s, t, 13, Vector3f(0.3f, 0.2f, 0.4f));
         MoveVertex(s, t, 1, Vector3f(0.1f, -0.1f, 0.2f));
         RemoveTriangle(s, t, 20);
         SplitEdge(s, t, 6, 12);
     }},
};

INSTANTIATE_TEST_SUITE_P(Edits, MeshChangeTrackerRoundTrip,
                         ::testing::Combine(::testing::ValuesIn(kEdits), ::testing::Values(1u, 2u, 3u)),
                         [](const ::testing::TestParamInfo<std::tuple<EditCase, unsigned>>& info) {
                             std::string sName = std::string(std::get<0>(info.param).szName) + "_" +
                                                 std::to_string(std::get<1>(info.param)) + "_layers";
                             for (char& c : sName) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     c = '_';
                                 }
                             }
                             return sName;
                         });

// Each layer's prior triangles go into the change as a compact snapshot of its
// own, so neither the change nor its memory depends on how large the layers'
// UV vertex ids are, and a UV vertex the edit removed comes back at its id
// with everything it held.
TEST(MeshChangeTrackerTest, EachLayerGetsACompactPartWhateverItsVertexIds)
{
    const unsigned kFarID = 40000;
    uint64_t nMemory[2] = {0, 0};
    for (int nFar = 0; nFar < 2; ++nFar) {
        SCOPED_TRACE(nFar ? "corner at a far id" : "corner at a near id");
        TrackedSurface s(3);
        // Triangle 9 gets a UV corner of its own in every layer, at a far id
        // or at the end of the layer's ids.
        for (unsigned k = 0; k < s.Layers().size(); ++k) {
            UVLayerMesh& layer = *s.Layers()[k];
            const unsigned* pTri = layer.GetTriangle(9);
            const unsigned a = pTri[0], b = pTri[1], c = pTri[2];
            const unsigned vCorner = nFar ? kFarID + k : layer.GetMaxVertexID();
            const Vector3f vNormal = xgm::Normalized(Vector3f(0.5f, 0.25f, static_cast<float>(k) + 1.0f));
            layer.BeginMultipleVertexInsert();
            ASSERT_TRUE(layer.InsertVertex(vCorner, layer.GetVertexRef(a) + Vector3f(0.125f, 0.0f, 0.0f), vNormal));
            layer.EndMultipleVertexInsert();
            layer.SetVertexColor(vCorner, Vector4f(0.75f, 0.5f, 0.25f, static_cast<float>(k)));
            layer.SetVertexAux(vCorner, Wm4::Vector2f(-1.0f, static_cast<float>(k)));
            ASSERT_TRUE(layer.SetTriangle(9, vCorner, b, c));
        }
        MeshChangeTracker tracker;
        s.Track(tracker);
        const SurfaceState before = ReadSurface(s.Surface());

        RemoveTriangle(s, tracker, 9);
        xgm::DebugOutputCapture capture;
        MeshChange change;
        EXPECT_TRUE(tracker.AccumulateChange(change, true));
        EXPECT_NE(std::string::npos, capture.Text().find(kTestOK)) << capture.Text();
        nMemory[nFar] = change.GetMemorySize();

        for (unsigned k = 0; k < s.Layers().size(); ++k) {
            const MeshChange::UVSubMeshPart& part = change.GetRemovedSubMeshUV(k);
            EXPECT_EQ(3u, part.m_Mesh.GetVertexCount()) << "layer " << k;
            EXPECT_EQ(3u, part.m_vVertexIDs.size()) << "layer " << k;
            EXPECT_EQ((std::vector<unsigned>{9}), part.m_vTriangleIDs) << "layer " << k;
        }

        change.Apply(s.Surface(), false, false, false);
        const SurfaceState undone = ReadSurface(s.Surface());
        EXPECT_TRUE(before.vMesh == undone.vMesh);
        for (size_t k = 0; k < before.vLayers.size(); ++k) {
            EXPECT_TRUE(before.vLayers[k] == undone.vLayers[k]) << "layer " << k;
        }
    }
    EXPECT_EQ(nMemory[0], nMemory[1]);
}

TEST(MeshChangeTrackerTest, AnEditThatChangesNothingGivesEmptyParts)
{
    TrackedSurface s;
    MeshChangeTracker tracker;
    s.Track(tracker);
    MeshChange change;
    EXPECT_TRUE(tracker.AccumulateChange(change, false));
    EXPECT_TRUE(change.GetRemovedSubMesh().m_vTriangleIDs.empty());
    EXPECT_TRUE(change.GetRemovedSubMesh().m_vVertexIDs.empty());
    EXPECT_TRUE(change.GetAddedSubMesh().m_vTriangleIDs.empty());
    EXPECT_TRUE(tracker.GetAddedTriangles().empty());
}

TEST(MeshChangeTrackerTest, ReportsSaveTheFirstStateOnceAndIgnoreLaterElements)
{
    TrackedSurface s;
    MeshChangeTracker tracker;
    s.Track(tracker);
    VFTriangleMesh& mesh = s.Mesh();
    const unsigned nTriangleBound = mesh.GetMaxTriangleID();
    const unsigned nVertexBound = mesh.GetMaxVertexID();
    const std::vector<unsigned> vFirst(mesh.GetTriangle(4), mesh.GetTriangle(4) + 3);

    // Reported, changed, reported again: the first state stays.
    tracker.MarkTriangleModified(4);
    const unsigned vNew = mesh.AppendVertex(Vector3f(9, 9, 9));
    ASSERT_TRUE(mesh.SetTriangle(4, vFirst[0], vFirst[1], vNew));
    tracker.MarkTriangleModified(4);
    ASSERT_EQ(1u, tracker.GetSavedTriangles().count(4));
    const auto& saved = tracker.GetSavedTriangles().at(4);
    EXPECT_EQ(vFirst, std::vector<unsigned>(saved.nTri, saved.nTri + 3));
    EXPECT_EQ(3u, tracker.GetSavedVertices().size());

    // Elements made during the edit, and ids beyond the bounds, are never saved.
    const unsigned tNew = mesh.AppendTriangle(vFirst[0], vFirst[2], vNew);
    ASSERT_GE(tNew, nTriangleBound);
    tracker.MarkTriangleModified(tNew);
    tracker.MarkVertexModified(vNew);
    tracker.MarkTriangleModified(IMesh::InvalidID);
    tracker.MarkVerticesModified({nVertexBound + 5, IMesh::InvalidID});
    EXPECT_EQ(1u, tracker.GetSavedTriangles().size());
    EXPECT_EQ(3u, tracker.GetSavedVertices().size());

    MeshChange change;
    tracker.AccumulateChange(change, false);
    EXPECT_EQ((std::vector<unsigned>{4, tNew}), tracker.GetAddedTriangles());
}

// The change is built from the saved states in ascending ids, whatever
// order the reports came in.
TEST(MeshChangeTrackerTest, SavedStatesReadInAscendingIdsWhateverTheReportOrder)
{
    TrackedSurface s;
    MeshChangeTracker tracker;
    s.Track(tracker);
    const VFTriangleMesh& mesh = s.Mesh();
    auto idsOf = [](const auto& saved) {
        std::vector<unsigned> v;
        for (const auto& entry : saved) {
            v.push_back(entry.first);
        }
        return v;
    };
    auto cornersOf = [&mesh](const std::vector<unsigned>& vTriangles) {
        std::vector<unsigned> v;
        for (unsigned tID : vTriangles) {
            v.insert(v.end(), mesh.GetTriangle(tID), mesh.GetTriangle(tID) + 3);
        }
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
        return v;
    };

    tracker.MarkTrianglesModified({21, 3, 14, 3, 8, 21, 0});
    std::vector<unsigned> vExpected = {0, 3, 8, 14, 21};
    EXPECT_EQ(vExpected, idsOf(tracker.GetSavedTriangles()));
    EXPECT_EQ(cornersOf(vExpected), idsOf(tracker.GetSavedVertices()));
    for (const auto& entry : tracker.GetSavedTriangles()) {
        const unsigned* pTri = mesh.GetTriangle(entry.first);
        EXPECT_EQ(std::vector<unsigned>(pTri, pTri + 3),
                  std::vector<unsigned>(entry.second.nTri, entry.second.nTri + 3))
            << entry.first;
    }

    // A report after a read goes into its place too.
    tracker.MarkTriangleModified(1);
    vExpected.insert(vExpected.begin() + 1, 1u);
    EXPECT_EQ(vExpected, idsOf(tracker.GetSavedTriangles()));
    EXPECT_EQ(cornersOf(vExpected), idsOf(tracker.GetSavedVertices()));
    ASSERT_EQ(1u, tracker.GetSavedTriangles().count(1));
    EXPECT_EQ(0u, tracker.GetSavedTriangles().count(2));
    EXPECT_EQ(mesh.GetTriangle(1)[2], tracker.GetSavedTriangles().at(1).nTri[2]);

    // A new period starts empty.
    tracker.BeginTracking(false);
    EXPECT_TRUE(tracker.GetSavedTriangles().empty());
    EXPECT_TRUE(tracker.GetSavedVertices().empty());
    tracker.MarkTriangleModified(9);
    EXPECT_EQ((std::vector<unsigned>{9}), idsOf(tracker.GetSavedTriangles()));
}

TEST(MeshChangeTrackerTest, ATriangleInASlotFreeAtTheStartIsFoundAsAdded)
{
    TrackedSurface s;
    VFTriangleMesh& mesh = s.Mesh();
    const std::vector<unsigned> vCorners(mesh.GetTriangle(9), mesh.GetTriangle(9) + 3);
    mesh.RemoveTriangle(9);
    for (UVLayerMesh* pLayer : s.Layers()) {
        pLayer->RemoveTriangle(9);
    }
    MeshChangeTracker tracker;
    s.Track(tracker);

    tracker.MarkTriangleModified(9);  // no triangle there yet: nothing to save
    ASSERT_TRUE(mesh.InsertTriangle(9, vCorners[0], vCorners[1], vCorners[2]));
    tracker.MarkTriangleModified(9);  // made during the edit: never saved
    EXPECT_TRUE(tracker.GetSavedTriangles().empty());

    xgm::DebugOutputCapture capture;
    MeshChange change;
    EXPECT_TRUE(tracker.AccumulateChange(change, true));
    EXPECT_EQ(std::vector<unsigned>{9}, tracker.GetAddedTriangles());
    EXPECT_NE(std::string::npos, capture.Text().find(kTestOK));
    change.Apply(s.Surface(), false, false, false);
    EXPECT_FALSE(mesh.IsTriangle(9));
}

// A mesh whose vertex ids have gaps (the shell left after Separate Shells):
// a vertex the edit creates in a gap and reports as modified is new, so undo
// takes it out again instead of putting it back as an old vertex.
TEST(MeshChangeTrackerTest, AVertexInASlotFreeAtTheStartIsTakenOutByUndo)
{
    TrackedSurface s;
    VFTriangleMesh& mesh = s.Mesh();
    const unsigned vGap = mesh.AppendVertex(Vector3f(9, 9, 9));
    const unsigned vLast = mesh.AppendVertex(Vector3f(8, 8, 8));
    mesh.RemoveVertex(vGap);
    ASSERT_FALSE(mesh.IsVertex(vGap));
    const unsigned nVertices = mesh.GetVertexCount();
    const unsigned nTriangles = mesh.GetTriangleCount();
    MeshChangeTracker tracker;
    s.Track(tracker);

    const unsigned* pTri = mesh.GetTriangle(3);
    const unsigned a = pTri[0], b = pTri[1];
    ASSERT_TRUE(mesh.InsertVertex(vGap, Vector3f(7, 7, 7), Vector3f(0, 0, 1)));
    tracker.MarkVertexModified(vGap);
    tracker.MarkVertexModified(vLast);
    const unsigned tNew = mesh.AppendTriangle(a, b, vGap);
    ASSERT_NE(IMesh::InvalidID, tNew);
    EXPECT_EQ(0u, tracker.GetSavedVertices().count(vGap));

    MeshChange change;
    ASSERT_TRUE(tracker.AccumulateChange(change, false));
    change.Apply(s.Surface(), false, false, false);
    EXPECT_FALSE(mesh.IsVertex(vGap));
    EXPECT_TRUE(mesh.IsVertex(vLast));
    EXPECT_EQ(nVertices, mesh.GetVertexCount());
    EXPECT_EQ(nTriangles, mesh.GetTriangleCount());
}

TEST(MeshChangeTrackerTest, CheckModeReportsLateAndMissingReports)
{
    struct Case
    {
        const char* szName;
        std::function<void(TrackedSurface&, MeshChangeTracker&)> edit;
        const char* szReport;
    };
    const Case kCases[] = {
        {"triangle reported after a corner was replaced by a new vertex",
         [](TrackedSurface& s, MeshChangeTracker& t) {
             const unsigned* pTri = s.Mesh().GetTriangle(6);
             const unsigned a = pTri[0], b = pTri[1];
             const unsigned vNew = s.Mesh().AppendVertex(Vector3f(5, 5, 5));
             s.Mesh().SetTriangle(6, a, b, vNew);
             t.MarkTriangleModified(6);
         },
         "m_vVertices.find(nTri[k]) != m_vVertices.end()"},
        {"vertex moved without a report",
         [](TrackedSurface& s, MeshChangeTracker&) { s.Mesh().SetVertex(7, Vector3f(3, 3, 3)); },
         "( m_copyMesh.GetVertex(nOldTri[j]) - m_pMesh->GetVertex(nNewTri[j]) ).SquaredLength() < 0.000001f"},
        {"triangle rewired without a report",
         [](TrackedSurface& s, MeshChangeTracker&) {
             const unsigned* pTri = s.Mesh().GetTriangle(6);
             s.Mesh().SetTriangle(6, pTri[1], pTri[2], pTri[0]);
         },
         "nNewTri[j] == nOldTri[j]"},
        {"triangle removed without a report",
         [](TrackedSurface& s, MeshChangeTracker&) { s.Mesh().RemoveTriangle(20); }, "m_pMesh->IsTriangle(tID)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.szName);
        TrackedSurface s;
        MeshChangeTracker tracker;
        s.Track(tracker);
        xgm::DebugOutputCapture capture;
        c.edit(s, tracker);
        MeshChange change;
        tracker.AccumulateChange(change, false);
        EXPECT_NE(std::string::npos, capture.Text().find(std::string("] - ") + c.szReport + "\n")) << capture.Text();
    }
}

TEST(MeshChangeTrackerTest, CheckModeDescribesTheLoopsOfTheAddedPart)
{
    TrackedSurface s;
    MeshChangeTracker tracker;
    s.Track(tracker);
    tracker.MarkTriangleModified(9);
    xgm::DebugOutputCapture capture;
    MeshChange change;
    tracker.AccumulateChange(change, false);
    // One triangle: one loop of three vertices.
    EXPECT_NE(std::string::npos, capture.Text().find("Found 1 loops on insert mesh"));
    size_t nLines = 0;
    for (size_t n = capture.Text().find("Vertex "); n != std::string::npos; n = capture.Text().find("Vertex ", n + 1)) {
        ++nLines;
    }
    EXPECT_EQ(3u, nLines);
}

TEST(MeshChangeTrackerTest, TestChangeFindsAChangeThatDoesNotMatchTheEdit)
{
    TrackedSurface s;
    MeshChangeTracker tracker;
    s.Track(tracker);
    // The edit is reported, but not the second triangle it changes.
    const unsigned e = s.Mesh().FindEdge(6, 12);
    std::vector<unsigned> vTris;
    s.Mesh().GetEdgeTriangles(e, vTris);
    tracker.MarkTriangleModified(vTris[0]);
    ASSERT_TRUE(s.Mesh().FlipEdge(e));
    xgm::DebugOutputCapture capture;
    MeshChange change;
    EXPECT_FALSE(tracker.AccumulateChange(change, true));
    EXPECT_NE(std::string::npos, capture.Text().find("[MeshChangeTracker::TestChange] FAILED on "));
}

TEST(MeshChangeTrackerTest, WithoutAMeshCopyTheSelfTestCannotPass)
{
    TrackedSurface s;
    MeshChangeTracker tracker;
    tracker.Initialize(&s.Mesh());  // no copy: not in check mode
    xgm::DebugOutputCapture capture;
    MeshChange change;
    EXPECT_FALSE(tracker.AccumulateChange(change, true));
    EXPECT_NE(std::string::npos, capture.Text().find("m_copyMesh.GetTriangleCount() != 0"));

    // A copy asked for explicitly makes it work.
    tracker.BeginTracking(true);
    MeshChange second;
    EXPECT_TRUE(tracker.AccumulateChange(second, true));
}

TEST(MeshChangeTrackerTest, VertexChangeHoldsSavedAndCurrentValues)
{
    TrackedSurface s;
    VFTriangleMesh& mesh = s.Mesh();
    MeshChangeTracker tracker;
    tracker.Initialize(&mesh);
    const Vector3f vOld5 = mesh.GetVertexRef(5);
    Vector4f vOldColor9;
    mesh.GetVertexColor(9, vOldColor9);
    tracker.MarkVerticesModified({5, 9});
    mesh.SetVertex(5, Vector3f(1, 2, 3));
    mesh.SetVertexColor(9, Vector4f(0.25f, 0.5f, 0.75f, 1.0f));

    xgm::DebugOutputCapture capture;
    xgm::VertexChange change;
    EXPECT_TRUE(tracker.GetVertexChange(change, true));
    EXPECT_NE(std::string::npos, capture.Text().find("] - ! bTest\n"));
    EXPECT_EQ((std::vector<unsigned>{5, 9}), change.GetVertexIDs());

    const std::vector<unsigned char> vEdited = StoredElements(mesh);
    change.Apply(mesh, false, nullptr);
    EXPECT_EQ(vOld5, mesh.GetVertexRef(5));
    Vector4f vColor;
    mesh.GetVertexColor(9, vColor);
    EXPECT_TRUE(vOldColor9 == vColor);
    change.Apply(mesh, true, nullptr);
    EXPECT_EQ(vEdited, StoredElements(mesh));
}

// ---- Large edits ---------------------------------------------------------------------------
// An edit that saves thousands of triangles (a boolean's join) has its removed
// and added parts built side by side; the change must undo and redo the edit
// exactly either way, and be the same change the one-thread build (check mode)
// makes. Sizes below, at and above the count where the two parts go side by side.

struct LargeEditCase
{
    const char* szName;
    unsigned nx, ny;
};

void PrintTo(const LargeEditCase& c, std::ostream* pOut)
{
    *pOut << c.szName;
}

class MeshChangeTrackerLargeEdit : public ::testing::TestWithParam<LargeEditCase>
{
};

// Every cell's diagonal split, a few triangles removed and a vertex moved, on
// an nx x ny grid: every triangle saved, as many again added.
void EditWholeGrid(VFTriangleMesh& mesh, MeshChangeTracker& tracker, unsigned nx, unsigned ny)
{
    for (unsigned j = 0; j < ny; ++j) {
        for (unsigned i = 0; i < nx; ++i) {
            const unsigned a = j * (nx + 1) + i, d = (j + 1) * (nx + 1) + i + 1;
            ReportEdge(tracker, mesh, a, d);
            ASSERT_TRUE(mesh.SplitEdge(mesh.FindEdge(a, d)));
        }
    }
    for (unsigned t : {0u, 7u, 2 * nx * ny - 1}) {
        tracker.MarkTriangleModified(t);
        mesh.RemoveTriangle(t);
    }
    tracker.MarkVertexTrianglesModified(nx + 2);
    mesh.SetVertex(nx + 2, mesh.GetVertexRef(nx + 2) + Vector3f(0.1f, 0.2f, 0.3f));
}

TEST_P(MeshChangeTrackerLargeEdit, UndoesAndRedoesExactlyAndMatchesTheOneThreadChange)
{
    const LargeEditCase& c = GetParam();
    // The same edit on two copies: one tracked plainly, one in check mode.
    xgm::GSurface plain, checked;
    meshtest::AddGrid(*plain.GetMesh(), c.nx, c.ny);
    meshtest::AddGrid(*checked.GetMesh(), c.nx, c.ny);
    const SurfaceState before = ReadSurface(plain);
    MeshChangeTracker plainTracker, checkedTracker;
    plainTracker.Initialize(plain.GetMesh());
    checkedTracker.SetCheckChanges(true);
    checkedTracker.Initialize(checked.GetMesh());
    EditWholeGrid(*plain.GetMesh(), plainTracker, c.nx, c.ny);
    EditWholeGrid(*checked.GetMesh(), checkedTracker, c.nx, c.ny);
    if (HasFatalFailure()) {
        return;
    }
    const SurfaceState after = ReadSurface(plain);
    ASSERT_EQ(after.vMesh, ReadSurface(checked).vMesh);

    MeshChange change, oneThread;
    ASSERT_TRUE(plainTracker.AccumulateChange(change, false));
    {
        xgm::DebugOutputCapture capture;
        ASSERT_TRUE(checkedTracker.AccumulateChange(oneThread, false));
    }
    EXPECT_EQ(oneThread.GetMemorySize(), change.GetMemorySize());
    for (int nRound = 0; nRound < 2; ++nRound) {
        change.Apply(plain, false, false, true);
        oneThread.Apply(checked, false, false, true);
        EXPECT_TRUE(before.vMesh == ReadSurface(plain).vMesh) << "round " << nRound;
        EXPECT_TRUE(before.vMesh == ReadSurface(checked).vMesh) << "round " << nRound;
        change.Apply(plain, true, false, true);
        oneThread.Apply(checked, true, false, true);
        EXPECT_TRUE(after.vMesh == ReadSurface(plain).vMesh) << "round " << nRound;
        EXPECT_TRUE(after.vMesh == ReadSurface(checked).vMesh) << "round " << nRound;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, MeshChangeTrackerLargeEdit,
                         ::testing::Values(LargeEditCase{"Below", 45, 45}, LargeEditCase{"At", 64, 32},
                                           LargeEditCase{"Above", 100, 60}),
                         [](const ::testing::TestParamInfo<LargeEditCase>& info) { return info.param.szName; });

}  // namespace
