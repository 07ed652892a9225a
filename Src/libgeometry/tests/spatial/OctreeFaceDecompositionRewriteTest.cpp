// The face decomposition's update passes with buffers rewritten in place:
// after every edit the active buffers must hold exactly the records a full
// rebuild gives (each triangle's three records once, position, normal and
// colour to the bit), with bounds that are those of their records.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "base/BitSet.h"
#include "mesh/core/VFTriangleMesh.h"
#include "spatial/IMeshOctree.h"
#include "spatial/InternalBufferAppender.h"
#include "spatial/InternalVertex3Buffer.h"
#include "spatial/OctreeFaceDecomposition.h"

namespace {

using Wm4::Vector3f;
using xgm::IVertex3Buffer;
using xgm::OctreeFaceDecomposition;

void MakeSphere(xgm::VFTriangleMesh& mesh, unsigned nRings)
{
    const unsigned nSegments = 2 * nRings;
    std::vector<unsigned> vIDs;
    for (unsigned i = 0; i <= nRings; ++i) {
        const float fPhi = static_cast<float>(M_PI) * i / nRings;
        for (unsigned j = 0; j < nSegments; ++j) {
            const float fTheta = 2.0f * static_cast<float>(M_PI) * j / nSegments;
            const Vector3f p(std::sin(fPhi) * std::cos(fTheta), std::sin(fPhi) * std::sin(fTheta), std::cos(fPhi));
            vIDs.push_back(mesh.AppendVertex(p));
            mesh.SetVertex(vIDs.back(), p, &p);
        }
    }
    for (unsigned i = 0; i < nRings; ++i) {
        for (unsigned j = 0; j < nSegments; ++j) {
            const unsigned a = vIDs[i * nSegments + j], b = vIDs[i * nSegments + (j + 1) % nSegments];
            const unsigned c = vIDs[(i + 1) * nSegments + j], d = vIDs[(i + 1) * nSegments + (j + 1) % nSegments];
            mesh.AppendTriangle(a, c, b);
            mesh.AppendTriangle(b, c, d);
        }
    }
}

// A CAD export's box: 12 triangles, 8 corners.
void MakeBox(xgm::VFTriangleMesh& mesh)
{
    for (int i = 0; i < 8; ++i) {
        const Vector3f p((i & 1) ? 1.0f : -1.0f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.25f : -0.25f);
        mesh.AppendVertex(p);
    }
    const unsigned faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                   {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (const auto& f : faces) {
        mesh.AppendTriangle(f[0], f[1], f[2]);
    }
}

// A strip of long thin triangles across the model (8 long, 0.02 wide),
// beside a small sphere, as in a tessellated CAD cylinder.
void MakeThinStripAndSphere(xgm::VFTriangleMesh& mesh)
{
    MakeSphere(mesh, 20);
    std::vector<unsigned> vIDs;
    for (int i = 0; i <= 60; ++i) {
        const float y = -0.6f + 0.02f * static_cast<float>(i);
        vIDs.push_back(mesh.AppendVertex(Vector3f(-4.0f, y, 1.2f)));
        vIDs.push_back(mesh.AppendVertex(Vector3f(4.0f, y, 1.2f)));
    }
    for (int i = 0; i < 60; ++i) {
        mesh.AppendTriangle(vIDs[2 * i], vIDs[2 * i + 1], vIDs[2 * i + 2]);
        mesh.AppendTriangle(vIDs[2 * i + 1], vIDs[2 * i + 3], vIDs[2 * i + 2]);
    }
}

using Record = std::array<float, 10>;  // position, normal, colour
using TriangleRecords = std::array<Record, 3>;

Record RecordOf(const xgm::Vertex3f& v)
{
    return {v.vPosition[0], v.vPosition[1], v.vPosition[2], v.vNormal[0], v.vNormal[1],
            v.vNormal[2],   v.vColor[0],    v.vColor[1],    v.vColor[2],  v.vColor[3]};
}

struct CollectBuffers : xgm::IProcessBufferCallback
{
    void ProcessBuffer(IVertex3Buffer* pBuffer) override { vBuffers.push_back(pBuffer); }
    std::vector<IVertex3Buffer*> vBuffers;
};

// The active buffers' triangles (three records each) as a sorted list; each
// buffer's bounds are checked against its records on the way.
::testing::AssertionResult CollectTriangles(OctreeFaceDecomposition& decomp, std::vector<TriangleRecords>& vOut)
{
    CollectBuffers collect;
    decomp.ProcessActiveBuffers(collect);
    for (IVertex3Buffer* pBuffer : collect.vBuffers) {
        const auto* pInternal = dynamic_cast<const xgm::InternalVertex3Buffer*>(pBuffer);
        if (pInternal == nullptr || pBuffer->GetVertexCount() % 3 != 0) {
            return ::testing::AssertionFailure() << "a buffer that is not whole triangles";
        }
        Wm4::AxisAlignedBox3f bounds(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
        for (uint32_t i = 0; i < pBuffer->GetVertexCount(); i += 3) {
            TriangleRecords tri;
            for (uint32_t j = 0; j < 3; ++j) {
                xgm::Vertex3f v;
                pBuffer->GetVertex(i + j, v);
                tri[j] = RecordOf(v);
                for (int k = 0; k < 3; ++k) {
                    bounds.Min[k] = std::min(bounds.Min[k], v.vPosition[k]);
                    bounds.Max[k] = std::max(bounds.Max[k], v.vPosition[k]);
                }
            }
            vOut.push_back(tri);
        }
        for (int k = 0; k < 3; ++k) {
            if (bounds.Min[k] != pInternal->GetBounds().Min[k] || bounds.Max[k] != pInternal->GetBounds().Max[k]) {
                return ::testing::AssertionFailure() << "a buffer's bounds are not those of its records";
            }
        }
    }
    std::sort(vOut.begin(), vOut.end());
    return ::testing::AssertionSuccess();
}

// What the mesh gives now, one entry per triangle (but those in pLeftOut).
std::vector<TriangleRecords> MeshTriangles(const xgm::VFTriangleMesh& mesh, const xgm::BitSet* pLeftOut = nullptr)
{
    std::vector<TriangleRecords> vOut;
    xgm::InternalBufferAppender appender(&mesh);
    xgm::InternalVertex3Buffer buffer;
    buffer.SetHasNormals(true);
    buffer.SetHasColors(true);
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (!mesh.IsTriangle(t) || (pLeftOut != nullptr && t < pLeftOut->size() && pLeftOut->Get(t))) {
            continue;
        }
        buffer.Clear();
        appender.AppendTriangle(t, &buffer, nullptr);
        TriangleRecords tri;
        for (uint32_t j = 0; j < 3; ++j) {
            xgm::Vertex3f v;
            buffer.GetVertex(j, v);
            tri[j] = RecordOf(v);
        }
        vOut.push_back(tri);
    }
    std::sort(vOut.begin(), vOut.end());
    return vOut;
}

void GrowBox(Wm4::AxisAlignedBox3f& box, const Vector3f& p)
{
    for (int k = 0; k < 3; ++k) {
        box.Min[k] = std::min(box.Min[k], p[k]);
        box.Max[k] = std::max(box.Max[k], p[k]);
    }
}

// Grows the box by the corners of the triangles.
void GrowBox(Wm4::AxisAlignedBox3f& box, const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vTris)
{
    for (unsigned t : vTris) {
        Vector3f vTri[3];
        mesh.GetTriVertices(t, vTri);
        for (const Vector3f& p : vTri) {
            GrowBox(box, p);
        }
    }
}

enum class Shape { Sphere, Box, ThinStrip };

struct Case
{
    const char* pName;
    Shape eShape;
    uint32_t nBufferMax;
    uint32_t nRebuiltMax;
    unsigned nSeed;
};

// A stroke of stamps: each moves the vertices within a radius of a point on
// the surface along a random direction, gives them a new normal and now and
// then a new colour, sometimes splits edges in the stamp (refinement) and
// files the changed triangles again; the step's box covers every moved
// vertex before and after and every triangle it changed or made.
class RewriteInPlaceTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(RewriteInPlaceTest, StrokeStepsLeaveTheRecordsAFullRebuildGives)
{
    const Case& c = GetParam();
    xgm::VFTriangleMesh mesh;
    switch (c.eShape) {
    case Shape::Sphere:
        MakeSphere(mesh, 40);
        break;
    case Shape::Box:
        MakeBox(mesh);
        break;
    case Shape::ThinStrip:
        MakeThinStripAndSphere(mesh);
        break;
    }
    mesh.PrepareVertexColors();
    xgm::IMeshOctree octree;
    octree.SetMesh(&mesh);
    octree.SetMaxDepthFromTriangleCount(mesh.GetTriangleCount());
    octree.Rebuild();
    OctreeFaceDecomposition decomp;
    decomp.Initialize(&mesh, &octree);
    decomp.SetMaxTrianglesPerBuffer(c.nBufferMax);
    decomp.SetRewriteInPlace(true);
    decomp.ValidateBuffers();

    std::mt19937 rng(c.nSeed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    int nRewrittenBuffers = 0;
    Vector3f vCentre(0.8f, 0.3f, 0.4f);
    for (int nStep = 0; nStep < 40; ++nStep) {
        SCOPED_TRACE(nStep);
        // The stamps walk: mostly small moves, now and then a jump.
        const float fJump = nStep % 13 == 12 ? 1.0f : 0.08f;
        vCentre += fJump * Vector3f(unit(rng), unit(rng), unit(rng));
        const float fRadius = 0.15f + 0.1f * std::fabs(unit(rng));
        Wm4::AxisAlignedBox3f box(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
        std::vector<unsigned> vTris;
        std::vector<unsigned> vMoved;
        for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
            if (!mesh.IsVertex(v)) {
                continue;
            }
            Vector3f p;
            mesh.GetVertex(v, p);
            if ((p - vCentre).Length() > fRadius && !(c.eShape == Shape::Box && v == static_cast<unsigned>(nStep % 8))) {
                continue;
            }
            const Vector3f q = p + 0.01f * Vector3f(unit(rng), unit(rng), unit(rng));
            Vector3f n(unit(rng), unit(rng), unit(rng) + 2.0f);
            n.Normalize();
            mesh.SetVertex(v, q, &n);
            if (nStep % 5 == 3) {
                mesh.SetVertexColor(v, Wm4::Vector4f(0.5f + 0.5f * unit(rng), 0.2f, 0.7f, 1.0f));
            }
            GrowBox(box, p);
            GrowBox(box, q);
            vMoved.push_back(v);
            std::vector<unsigned> vRing;
            mesh.GetVertexTriangles(v, vRing, false);
            vTris.insert(vTris.end(), vRing.begin(), vRing.end());
        }
        if (nStep % 7 == 6 && !vMoved.empty()) {
            // Refinement: split a few edges at the moved vertices.
            for (size_t k = 0; k < std::min<size_t>(vMoved.size(), 4); ++k) {
                const unsigned v = vMoved[(k * 7919) % vMoved.size()];
                std::vector<unsigned> vRing;
                mesh.GetVertexTriangles(v, vRing, false);
                if (vRing.empty()) {
                    continue;
                }
                unsigned tri[3];
                mesh.GetTriangle(vRing[0], tri);
                const unsigned w = tri[0] == v ? tri[1] : tri[0];
                xgm::VFTriangleMesh::EdgeSplitInfo info;
                if (mesh.SplitEdge(v, w, &info, true)) {
                    vTris.insert(vTris.end(), info.origT.begin(), info.origT.end());
                    vTris.insert(vTris.end(), info.newT.begin(), info.newT.end());
                }
            }
        }
        std::sort(vTris.begin(), vTris.end());
        vTris.erase(std::unique(vTris.begin(), vTris.end()), vTris.end());
        GrowBox(box, mesh, vTris);
        octree.InsertTriangles(vTris);
        decomp.UpdateBuffers(box, c.nRebuiltMax);
        nRewrittenBuffers += decomp.GetLastBuffersRewritten();

        std::vector<TriangleRecords> vBuffered;
        ASSERT_TRUE(CollectTriangles(decomp, vBuffered));
        const std::vector<TriangleRecords> vExpected = MeshTriangles(mesh);
        ASSERT_EQ(vBuffered.size(), vExpected.size());
        ASSERT_TRUE(vBuffered == vExpected) << "the buffers' records differ from the mesh's";
    }
    // Otherwise the test would not have seen a buffer rewritten.
    EXPECT_GT(nRewrittenBuffers, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, RewriteInPlaceTest,
    ::testing::Values(Case{"sphere_cut", Shape::Sphere, 400, 60, 1}, Case{"sphere_cut_seed2", Shape::Sphere, 400, 60, 2},
                      Case{"sphere_whole_cells", Shape::Sphere, 300, 0, 3},
                      Case{"sphere_tiny_buffers", Shape::Sphere, 40, 10, 4}, Case{"cad_box", Shape::Box, 4, 2, 5},
                      Case{"thin_strip", Shape::ThinStrip, 200, 40, 6}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.pName); });

// The shared buffer (the triangles filed in cells too large for a buffer of
// their own) across update passes with rewriting on: kept as it is while none
// of its triangles changes, its changed records rewritten in place while it
// holds the same triangles, filled afresh when it must hold others; after
// every pass the buffers hold what the mesh gives.
class SharedBufferRewriteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The strip's long triangles lie across the root's middle.
        MakeThinStripAndSphere(m_Mesh);
        m_Mesh.PrepareVertexColors();
        m_Octree.SetMesh(&m_Mesh);
        m_Octree.SetMaxDepthFromTriangleCount(m_Mesh.GetTriangleCount());
        m_Octree.Rebuild();
        m_Decomp.Initialize(&m_Mesh, &m_Octree);
        m_Decomp.SetMaxTrianglesPerBuffer(200);
        m_Decomp.SetRewriteInPlace(true);
        m_Decomp.ValidateBuffers();
    }

    IVertex3Buffer* Shared()
    {
        CollectBuffers collect;
        m_Decomp.ProcessActiveBuffers(collect);
        return collect.vBuffers.empty() ? nullptr : collect.vBuffers.front();
    }

    ::testing::AssertionResult BuffersHoldTheMesh()
    {
        std::vector<TriangleRecords> vBuffered;
        const ::testing::AssertionResult collected = CollectTriangles(m_Decomp, vBuffered);
        if (!collected) {
            return collected;
        }
        if (vBuffered != MeshTriangles(m_Mesh)) {
            return ::testing::AssertionFailure() << "the buffers' records differ from the mesh's";
        }
        return ::testing::AssertionSuccess();
    }

    // A triangle the root holds itself (one of the strip's), which the
    // shared buffer holds.
    unsigned RootTriangle() const
    {
        const auto& vOwn = m_Octree.GetRoot()->vTriangles;
        return vOwn.empty() ? xgm::IMesh::InvalidID : *vOwn.begin();
    }

    // Moves the vertex by vDelta and files its triangles again; the box of
    // the change.
    Wm4::AxisAlignedBox3f MoveVertex(unsigned vID, const Vector3f& vDelta)
    {
        Vector3f p;
        m_Mesh.GetVertex(vID, p);
        Wm4::AxisAlignedBox3f box(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
        GrowBox(box, p);
        m_Mesh.SetVertex(vID, p + vDelta);
        std::vector<unsigned> vRing;
        m_Mesh.GetVertexTriangles(vID, vRing, false);
        GrowBox(box, m_Mesh, vRing);
        m_Octree.InsertTriangles(vRing);
        return box;
    }

    xgm::VFTriangleMesh m_Mesh;
    xgm::IMeshOctree m_Octree;
    OctreeFaceDecomposition m_Decomp;
};

TEST_F(SharedBufferRewriteTest, AnUpdateAwayFromItsTrianglesLeavesTheSharedBufferAsItWas)
{
    IVertex3Buffer* pShared = Shared();
    ASSERT_NE(pShared, nullptr);
    ASSERT_GT(pShared->GetVertexCount(), 0u);
    const uint32_t nStamp = pShared->GetTimestamp();
    m_Decomp.UpdateBuffers(Wm4::AxisAlignedBox3f(100, 101, 100, 101, 100, 101), 50);
    EXPECT_EQ(Shared(), pShared);
    EXPECT_EQ(pShared->GetTimestamp(), nStamp) << "the shared buffer was written again";
    EXPECT_EQ(m_Decomp.GetLastBuffersMade(), 0);
    EXPECT_EQ(m_Decomp.GetLastBuffersRewritten(), 0);
    EXPECT_TRUE(BuffersHoldTheMesh());
}

TEST_F(SharedBufferRewriteTest, AMovedTriangleOfTheSharedBufferIsRewrittenWhereItIs)
{
    const unsigned tID = RootTriangle();
    ASSERT_NE(tID, xgm::IMesh::InvalidID);
    IVertex3Buffer* pShared = Shared();
    const uint32_t nCount = pShared->GetVertexCount();
    const uint32_t nStamp = pShared->GetTimestamp();
    // Up by a little: the triangle stays across the root's middle.
    unsigned tri[3];
    m_Mesh.GetTriangle(tID, tri);
    m_Decomp.UpdateBuffers(MoveVertex(tri[0], Vector3f(0.0f, 0.0f, 0.001f)), 50);
    ASSERT_NE(m_Octree.GetRoot()->vTriangles.count(tID), 0u);
    EXPECT_EQ(Shared(), pShared);
    EXPECT_EQ(pShared->GetVertexCount(), nCount);
    EXPECT_NE(pShared->GetTimestamp(), nStamp);
    EXPECT_GT(m_Decomp.GetLastTrianglesRewritten(), 0);
    EXPECT_TRUE(BuffersHoldTheMesh());
}

// A split edge files one half of a strip triangle lower down and the other
// in the root; a strip corner moved over to the other end makes its
// triangles short (they leave the root) and moved back long again (they
// come back); a filter takes a shared triangle out, then another one
// instead: each time the shared buffer holds other triangles (the last time
// as many as before) and is filled again.
TEST_F(SharedBufferRewriteTest, NewSharedTrianglesFillTheSharedBufferAfresh)
{
    // The strip's last left corner (x = -4).
    const unsigned vCorner = m_Mesh.GetMaxVertexID() - 2;
    for (int nChange = 0; nChange < 5; ++nChange) {
        SCOPED_TRACE(nChange);
        const unsigned tID = RootTriangle();
        ASSERT_NE(tID, xgm::IMesh::InvalidID);
        const size_t nSharedBefore = Shared()->GetVertexCount();
        const std::vector<unsigned> vRootBefore(m_Octree.GetRoot()->vTriangles.begin(),
                                                m_Octree.GetRoot()->vTriangles.end());
        Wm4::AxisAlignedBox3f box(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
        xgm::BitSet filter(m_Mesh.GetMaxTriangleID());
        if (nChange == 0) {
            unsigned tri[3];
            m_Mesh.GetTriangle(tID, tri);
            xgm::VFTriangleMesh::EdgeSplitInfo info;
            ASSERT_TRUE(m_Mesh.SplitEdge(tri[0], tri[1], &info, true));
            std::vector<unsigned> vTris;
            for (unsigned t : {info.origT[0], info.origT[1], info.newT[0], info.newT[1]}) {
                if (m_Mesh.IsTriangle(t)) {
                    vTris.push_back(t);
                }
            }
            GrowBox(box, m_Mesh, vTris);
            m_Octree.InsertTriangles(vTris);
        } else if (nChange < 3) {
            // The corner goes over to the right: its upper triangle is
            // short and leaves the root; then back again.
            box = MoveVertex(vCorner, Vector3f(nChange == 1 ? 7.9f : -7.9f, 0.0f, 0.0f));
        } else {
            // One shared triangle left out, then another one instead: the
            // shared buffer holds as many triangles as before, but others.
            filter.Set(nChange == 3 ? tID : vRootBefore.back(), true);
            m_Decomp.SetTriangleFilter(&filter, true, false);
            box = Wm4::AxisAlignedBox3f(100, 101, 100, 101, 100, 101);
        }
        m_Decomp.UpdateBuffers(box, 50);
        if (nChange < 3) {
            // The root holds other triangles than before.
            const std::vector<unsigned> vRootAfter(m_Octree.GetRoot()->vTriangles.begin(),
                                                   m_Octree.GetRoot()->vTriangles.end());
            ASSERT_NE(vRootBefore, vRootAfter);
            EXPECT_TRUE(BuffersHoldTheMesh());
        } else {
            EXPECT_EQ(Shared()->GetVertexCount(), nChange == 3 ? nSharedBefore - 3 : nSharedBefore);
            std::vector<TriangleRecords> vBuffered;
            ASSERT_TRUE(CollectTriangles(m_Decomp, vBuffered));
            EXPECT_TRUE(vBuffered == MeshTriangles(m_Mesh, &filter)) << "the buffers hold a filtered triangle";
            // (The set lives in this pass only.)
            m_Decomp.SetTriangleFilter(nullptr, true, false);
        }
    }
}

// With rewriting off (the default) an update pass rewrites nothing: buffers
// that meet the box are built again.
TEST(RewriteInPlaceDefaultTest, OffByDefault)
{
    xgm::VFTriangleMesh mesh;
    MakeSphere(mesh, 20);
    xgm::IMeshOctree octree;
    octree.SetMesh(&mesh);
    octree.SetMaxDepthFromTriangleCount(mesh.GetTriangleCount());
    octree.Rebuild();
    OctreeFaceDecomposition decomp;
    decomp.Initialize(&mesh, &octree);
    decomp.SetMaxTrianglesPerBuffer(200);
    EXPECT_FALSE(decomp.GetRewriteInPlace());
    decomp.ValidateBuffers();
    const Wm4::AxisAlignedBox3f box(0.5f, 1.0f, -0.2f, 0.2f, -0.2f, 0.2f);
    for (int i = 0; i < 3; ++i) {
        decomp.UpdateBuffers(box, 50);
        EXPECT_EQ(decomp.GetLastBuffersRewritten(), 0);
        EXPECT_GT(decomp.GetLastBuffersMade(), 1);
    }
}

}  // namespace
