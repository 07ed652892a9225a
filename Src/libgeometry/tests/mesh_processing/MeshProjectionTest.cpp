// Projection between a UV-mapped surface and its UV domain, in each UV mode.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mesh/core/MeshPolygons.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshProjection.h"
#include "platform/DebugOutput.h"
#include "VFTriangleMeshTestUtil.h"

namespace {

using xgm::MeshProjection;
using Wm4::Vector2f;
using Wm4::Vector3f;

constexpr unsigned kN = 6;
constexpr unsigned kNoSetUV = 24;  // the vertex without an entry in UV set 0

// The UV of grid vertex v in each mode: (x, y) / 6, shifted per mode so that
// the modes can be told apart.
Vector2f ExpectedUV(unsigned v, int nMode)
{
    const Vector2f vBase(static_cast<float>(v % (kN + 1)) / kN, static_cast<float>(v / (kN + 1)) / kN);
    const Vector2f vShift[3] = {Vector2f(0.0f, 0.0f), Vector2f(0.5f, 0.0f), Vector2f(0.0f, 0.5f)};
    return vBase + vShift[nMode];
}

// A bent 6 x 6 grid with all three kinds of UV; each triangle is a polygon
// whose UV indices name the UV-list entries of its vertices.
class MeshProjectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        xgm::VFTriangleMesh& mesh = *m_Surface.GetMesh();
        meshtest::AddGrid(mesh, kN, kN);
        mesh.AppendUVSet();
        mesh.InitializeUVSet(0);
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            Vector3f& p = mesh.GetVertexRef(*it);
            p.Z() = 0.05f * p.X() * p.X();
            mesh.SetVertexAux(*it, ExpectedUV(*it, MeshProjection::MeshVertexUV));
            if (*it != kNoSetUV) {
                mesh.SetUV(*it, 0, ExpectedUV(*it, MeshProjection::MeshUVSet));
            }
            m_Surface.GetUVList().push_back(ExpectedUV(*it, MeshProjection::SurfaceUV));
        }
        xgm::MeshPolygons& polygons = *m_Surface.GetPolygons();
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            const unsigned tID = *it;
            const unsigned* t = mesh.GetTriangle(tID);
            const std::vector<unsigned> vCorners(t, t + 3);
            const int pid = polygons.AddPolygon(&tID, 1);
            polygons.SetPolygon(pid, vCorners, &vCorners);
        }
        m_Surface.UpdateSpatialStructures(false, false, false);
    }

    Vector3f Position(unsigned v) { return m_Surface.GetMesh()->GetVertexRef(v); }

    xgm::GSurface m_Surface;
};

TEST_F(MeshProjectionTest, VertexProjectsToItsUVInEachMode)
{
    for (int nMode : {MeshProjection::MeshVertexUV, MeshProjection::MeshUVSet, MeshProjection::SurfaceUV}) {
        MeshProjection projection(&m_Surface);
        projection.SetUVMode(nMode);
        for (unsigned v = 0; v < (kN + 1) * (kN + 1); ++v) {
            // The vertex without a set entry and its neighbours (whose nearest
            // triangle may hold it) fail in mode 1 (below).
            std::vector<unsigned> ring;
            m_Surface.GetMesh()->GetVertexOneRing(v, ring, false);
            ring.push_back(v);
            if (nMode == MeshProjection::MeshUVSet && std::find(ring.begin(), ring.end(), kNoSetUV) != ring.end()) {
                continue;
            }
            bool bOK = false;
            Vector2f uv;
            projection.ProjectToUV(uv, Position(v), &bOK);
            ASSERT_TRUE(bOK) << "mode " << nMode << " vertex " << v;
            EXPECT_NEAR(ExpectedUV(v, nMode).X(), uv.X(), 1e-4f) << "mode " << nMode << " vertex " << v;
            EXPECT_NEAR(ExpectedUV(v, nMode).Y(), uv.Y(), 1e-4f) << "mode " << nMode << " vertex " << v;
        }
    }
}

TEST_F(MeshProjectionTest, UVPointMapsBackToTheSurface)
{
    MeshProjection projection(&m_Surface);
    projection.SetUVMode(MeshProjection::MeshVertexUV);
    struct Case
    {
        Vector2f vUV;
        Vector3f vExpected;  // on the grid before bending (z follows x)
        const char* pName;
    };
    const Case cases[] = {
        {Vector2f(2.5f / 6.0f, 1.25f / 6.0f), Vector3f(2.5f, 1.25f, 0.0f), "inside"},
        {Vector2f(3.0f / 6.0f, 4.0f / 6.0f), Vector3f(3.0f, 4.0f, 0.0f), "at a vertex"},
        // Over 0.001 outside: the nearest point of the triangulation.
        {Vector2f(-0.1f, 3.0f / 6.0f), Vector3f(0.0f, 3.0f, 0.0f), "outside, clamped"},
        {Vector2f(1.2f, 1.3f), Vector3f(6.0f, 6.0f, 0.0f), "outside a corner"},
        // Within 0.001: the point's own coordinates, extrapolated.
        {Vector2f(-0.0006f, 3.0f / 6.0f), Vector3f(-0.0036f, 3.0f, 0.0f), "just outside, extrapolated"},
    };
    for (const Case& c : cases) {
        bool bOK = false;
        Vector3f p, n;
        projection.ProjectFromUV(p, c.vUV, &n, &bOK);
        ASSERT_TRUE(bOK) << c.pName;
        EXPECT_NEAR(c.vExpected.X(), p.X(), 2e-4f) << c.pName;
        EXPECT_NEAR(c.vExpected.Y(), p.Y(), 2e-4f) << c.pName;
        EXPECT_NEAR(1.0f, n.Length(), 1e-5f) << c.pName;
    }
}

TEST_F(MeshProjectionTest, MissingCornerUVsFail)
{
    xgm::VFTriangleMesh& mesh = *m_Surface.GetMesh();
    Vector2f uv;
    Vector3f p;
    bool bOK = true;

    // Mode 1: a vertex without an entry in UV set 0.
    MeshProjection setProjection(&m_Surface);
    setProjection.SetUVMode(MeshProjection::MeshUVSet);
    setProjection.ProjectToUV(uv, Position(kNoSetUV), &bOK);
    EXPECT_FALSE(bOK);
    EXPECT_FALSE(setProjection.GetVertexUV(kNoSetUV, uv));
    {
        xgm::DebugOutputCapture capture;
        bOK = true;
        setProjection.ProjectFromUV(p, ExpectedUV(kNoSetUV, MeshProjection::MeshVertexUV), nullptr, &bOK);
        EXPECT_FALSE(bOK);
        EXPECT_NE(std::string::npos, capture.Text().find("m_eUVMode == MeshVertexUV"));
    }

    // Mode 2: a polygon that repeats one of its triangle's vertices.
    const unsigned tID = 2 * (kN * 2 + 2);
    const unsigned* t = mesh.GetTriangle(tID);
    xgm::MeshPolygons& polygons = *m_Surface.GetPolygons();
    const std::vector<unsigned> vCorners = {t[0], t[1], t[2], t[0]};
    ASSERT_TRUE(polygons.SetPolygon(polygons.GetPolygonID(tID), vCorners, &vCorners));
    MeshProjection listProjection(&m_Surface);
    bOK = true;
    listProjection.ProjectToUV(uv, mesh.GetTriCentroid(tID), &bOK);
    EXPECT_FALSE(bOK);

    // A UV index past the end of the UV list gives no UV rather than a read
    // beyond it.
    const std::vector<unsigned> vBadUVs = {t[0], t[1], 100000};
    ASSERT_TRUE(polygons.SetPolygon(polygons.GetPolygonID(tID), {t[0], t[1], t[2]}, &vBadUVs));
    bOK = true;
    listProjection.ProjectToUV(uv, mesh.GetTriCentroid(tID), &bOK);
    EXPECT_FALSE(bOK);
}

}  // namespace
