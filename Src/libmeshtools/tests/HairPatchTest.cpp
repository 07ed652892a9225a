// The hair patch: guide spacing by density, curve-point limits, straight
// guides on a coarse box, the split of a simulation request over threads,
// tube meshes one face group per hair, the shading of the drawn lines and the
// length brush outside simulation.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "Operators/HairCurve.h"
#include "Operators/HairPatch.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/ParallelUtils.h"
#include "platform/DebugOutput.h"
#include "platform/GLApi.h"
#include "platform/GLRecorder.h"

namespace {

using V3f = Wm4::Vector3f;
using xgm::HairPatch;

// The 12-triangle unit box of a CAD export, one corner at the origin.
std::shared_ptr<xgm::GSurface> MakeBox()
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    const V3f c[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    unsigned v[8];
    for (int i = 0; i < 8; ++i) {
        v[i] = mesh.AppendVertex(c[i]);
    }
    const int t[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& tri : t) {
        mesh.AppendTriangle(v[tri[0]], v[tri[1]], v[tri[2]]);
    }
    ParallelUtils::EstimateNormals(&mesh, nullptr);
    pSurface->UpdateSpatialStructures(false, false, false);
    return pSurface;
}

// A unit sphere of 1472 triangles (24 stacks, 32 slices), made once.
std::shared_ptr<xgm::GSurface> Sphere()
{
    static const std::shared_ptr<xgm::GSurface> pSurface = [] {
        auto p = std::make_shared<xgm::GSurface>();
        xgm::SphereGenerator sphere;
        sphere.m_nStacks = 24;
        sphere.m_nSlices = 32;
        sphere.Generate(*p->GetMesh());
        p->UpdateSpatialStructures(false, false, false);
        return p;
    }();
    return pSurface;
}

std::set<int> AllTriangles(const xgm::VFTriangleMesh& mesh)
{
    std::set<int> s;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        s.insert(static_cast<int>(*it));
    }
    return s;
}

// The triangles whose centroids lie above the height.
std::set<int> Cap(const xgm::VFTriangleMesh& mesh, float fHeight)
{
    std::set<int> s;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        if (mesh.GetTriCentroid(*it)[2] > fHeight) {
            s.insert(static_cast<int>(*it));
        }
    }
    return s;
}

std::unique_ptr<HairPatch> MakePatch(const std::shared_ptr<xgm::GSurface>& pSurface, const std::set<int>& roi)
{
    auto pPatch = std::make_unique<HairPatch>(nullptr);
    pPatch->SetSurface(pSurface);
    pPatch->SetROI(roi);
    pPatch->Initialize();
    return pPatch;
}

float SmallestRootDistance(const std::vector<HairPatch::HairGuide>& vGuides)
{
    float fMin = 1e30f;
    for (size_t i = 0; i < vGuides.size(); ++i) {
        for (size_t j = i + 1; j < vGuides.size(); ++j) {
            // The roots are raised 0.01 along their normals: compare the sample points.
            const V3f a = vGuides[i].RootFrame.GetOrigin() - 0.01f * vGuides[i].RootFrame.GetZAxis();
            const V3f b = vGuides[j].RootFrame.GetOrigin() - 0.01f * vGuides[j].RootFrame.GetZAxis();
            fMin = std::min(fMin, (a - b).Length());
        }
    }
    return fMin;
}

float CurveLength(const xgm::PolyLine3<float>& curve)
{
    float f = 0.0f;
    for (unsigned i = 0; i + 1 < curve.VertexCount(); ++i) {
        f += (curve.GetVertex(i + 1) - curve.GetVertex(i)).Length();
    }
    return f;
}

TEST(HairPatchTest, DensitySetsTheSamplingDistanceBetweenGuides)
{
    xgm::DebugOutputCapture capture;
    const std::shared_ptr<xgm::GSurface> pSphere = Sphere();
    double dArea = 0.0;
    const xgm::VFTriangleMesh& mesh = *pSphere->GetMesh();
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        V3f v[3];
        mesh.GetTriVertices(*it, v);
        dArea += 0.5 * (v[1] - v[0]).Cross(v[2] - v[0]).Length();
    }
    struct Case
    {
        float fDensity;
        float fStored;
        float fDistance;  // the samples' smallest distance, in base spacings
        float fHeight;    // the region: the cap above this height
    };
    const Case cases[] = {{0.0f, 0.0f, 3.8f, -2.0f}, {-1.0f, 0.0f, 3.8f, -2.0f}, {1.0f, 1.0f, 0.2f, 0.99f},
                          {7.0f, 1.0f, 0.2f, 0.99f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fDensity);
        std::unique_ptr<HairPatch> pPatch = MakePatch(pSphere, Cap(mesh, c.fHeight));
        // The base spacing is the radius of a disc of a thousandth of the whole surface.
        EXPECT_NEAR(pPatch->GetBaseSpacing(), std::sqrt(dArea / 1000.0 / M_PI), 1e-6);
        pPatch->SetDensity(c.fDensity);
        EXPECT_EQ(pPatch->GetDensity(), c.fStored);
        EXPECT_NEAR(2.0f * pPatch->GetGuideSpacing(), c.fDistance * pPatch->GetBaseSpacing(), 1e-6f);
        ASSERT_GT(pPatch->EnsureGuides(), 2);
        const float fMin = SmallestRootDistance(pPatch->GetGuides());
        EXPECT_GE(fMin, c.fDistance * pPatch->GetBaseSpacing() * 0.999f);
        // Well packed: no gap of twice the distance is left between neighbours.
        EXPECT_LT(fMin, 2.0f * c.fDistance * pPatch->GetBaseSpacing());
    }
    EXPECT_NE(capture.Text().find("Generated "), std::string::npos);
}

TEST(HairPatchTest, CurvePointsAreClampedAndShapeEveryGuide)
{
    const std::shared_ptr<xgm::GSurface> pBox = MakeBox();
    const int cases[][2] = {{1, 2}, {2, 2}, {25, 25}, {100, 100}, {500, 100}, {-1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        std::unique_ptr<HairPatch> pPatch = MakePatch(pBox, AllTriangles(*pBox->GetMesh()));
        pPatch->SetCurvePoints(c[0]);
        EXPECT_EQ(pPatch->GetCurvePoints(), c[1]);
        ASSERT_GT(pPatch->EnsureGuides(), 0);
        for (const HairPatch::HairGuide& guide : pPatch->GetGuides()) {
            EXPECT_EQ(guide.pCurve->GetCurrentCurve().VertexCount(), static_cast<unsigned>(c[1] + 1));
        }
    }
}

TEST(HairPatchTest, WithoutCurlGuidesRiseStraightAlongTheNormalFromJustAboveTheSurface)
{
    const std::shared_ptr<xgm::GSurface> pBox = MakeBox();
    const xgm::VFTriangleMesh& mesh = *pBox->GetMesh();
    std::unique_ptr<HairPatch> pPatch = MakePatch(pBox, AllTriangles(mesh));
    // The default length is a tenth of the box's diagonal; no curl radius.
    EXPECT_NEAR(pPatch->GetLength(), 0.1f * std::sqrt(3.0f), 1e-6f);
    EXPECT_EQ(pPatch->GetCurlRadius(), 0.0f);
    ASSERT_GT(pPatch->EnsureGuides(), 6);
    for (const HairPatch::HairGuide& guide : pPatch->GetGuides()) {
        const unsigned t = static_cast<unsigned>(guide.nTriangle);
        V3f u, v, n;
        mesh.GetTriInterpolatedFrame(t, mesh.GetTriCentroid(t), u, v, n);
        const xgm::PolyLine3<float>& curve = guide.pCurve->GetCurrentCurve();
        ASSERT_EQ(curve.VertexCount(), 26u);
        // The first point is 0.01 along the normal from a point of the triangle's plane.
        V3f corners[3];
        mesh.GetTriVertices(t, corners);
        const V3f vSample = curve.GetVertex(0) - 0.01f * n;
        EXPECT_NEAR((vSample - corners[0]).Dot(mesh.GetTriNormal(t)), 0.0f, 1e-5f);
        for (unsigned i = 0; i < curve.VertexCount(); ++i) {
            const V3f vExpected = curve.GetVertex(0) + (static_cast<float>(i) / 25.0f * pPatch->GetLength()) * n;
            EXPECT_NEAR((curve.GetVertex(i) - vExpected).Length(), 0.0f, 1e-5f) << i;
        }
        // The rod's pin is the triangle's centroid.
        EXPECT_NEAR((guide.pCurve->GetRoot() - mesh.GetTriCentroid(t)).Length(), 0.0f, 1e-6f);
    }
}

// A broken download: vertex normals that are all zero and a sliver triangle
// whose corners lie on one line. Guides grow along the face normal and none
// grows from the sliver.
TEST(HairPatchTest, ZeroNormalsUseTheFaceNormalAndASliverGrowsNoHair)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    const V3f vZero(0, 0, 0);
    const unsigned a = mesh.AppendVertex(V3f(0, 0, 0), &vZero), b = mesh.AppendVertex(V3f(1, 0, 0), &vZero),
                   c = mesh.AppendVertex(V3f(1, 1, 0), &vZero), d = mesh.AppendVertex(V3f(0, 1, 0), &vZero),
                   e = mesh.AppendVertex(V3f(2, 0, 0), &vZero), f = mesh.AppendVertex(V3f(3, 0, 0), &vZero),
                   g = mesh.AppendVertex(V3f(4, 0, 0), &vZero);
    mesh.AppendTriangle(a, b, c);
    mesh.AppendTriangle(a, c, d);
    const unsigned nSliver = mesh.AppendTriangle(e, f, g);
    std::unique_ptr<HairPatch> pPatch = MakePatch(pSurface, AllTriangles(mesh));
    pPatch->SetDensity(0.0f);
    ASSERT_GT(pPatch->EnsureGuides(), 10);
    for (const HairPatch::HairGuide& guide : pPatch->GetGuides()) {
        EXPECT_NE(guide.nTriangle, static_cast<int>(nSliver));
        const xgm::PolyLine3<float>& curve = guide.pCurve->GetCurrentCurve();
        EXPECT_NEAR(curve.GetVertex(0).Z(), 0.01f, 1e-6f);
        EXPECT_NEAR(curve.GetVertices().back().Z(), 0.01f + pPatch->GetLength(), 1e-5f);
        EXPECT_NEAR(curve.GetVertices().back().X(), curve.GetVertex(0).X(), 1e-5f);
    }
    // The sliver is meshed into nothing either.
    xgm::VFTriangleMesh tubes;
    pPatch->AppendTubeMeshes(tubes, 0.01f, 0.005f);
    EXPECT_EQ(tubes.GetTriangleCount(), static_cast<unsigned>(pPatch->GetGuideCount()) * 624u);
}

// A dense scan: the same cap of a million-triangle sphere grows about as many
// guides as on the coarse sphere (the spacing follows the area, not the
// triangles), each standing on its own triangle.
TEST(HairPatchTest, ADenseSphereGrowsGuidesByAreaNotByTriangleCount)
{
    xgm::DebugOutputCapture capture;
    auto pDense = std::make_shared<xgm::GSurface>();
    xgm::SphereGenerator sphere;
    sphere.m_nStacks = 500;
    sphere.m_nSlices = 1000;
    sphere.Generate(*pDense->GetMesh());
    ASSERT_GE(pDense->GetMesh()->GetTriangleCount(), 998000u);
    std::unique_ptr<HairPatch> pDensePatch = MakePatch(pDense, Cap(*pDense->GetMesh(), 0.8f));
    std::unique_ptr<HairPatch> pCoarsePatch = MakePatch(Sphere(), Cap(*Sphere()->GetMesh(), 0.8f));
    const int nDense = pDensePatch->EnsureGuides();
    const int nCoarse = pCoarsePatch->EnsureGuides();
    ASSERT_GT(nCoarse, 20);
    EXPECT_GT(nDense, nCoarse * 2 / 3);
    EXPECT_LT(nDense, nCoarse * 3 / 2);
    std::set<int> triangles;
    for (const HairPatch::HairGuide& guide : pDensePatch->GetGuides()) {
        EXPECT_GT(guide.pCurve->GetRoot().Z(), 0.79f);
        triangles.insert(guide.nTriangle);
    }
    EXPECT_EQ(triangles.size(), static_cast<size_t>(nDense));
    xgm::VFTriangleMesh tubes;
    pDensePatch->AppendTubeMeshes(tubes, 0.01f, 0.005f);
    EXPECT_EQ(tubes.GetTriangleCount(), static_cast<unsigned>(nDense) * 624u);
}

TEST(HairPatchTest, TwelveGuidesAndMoreSimulateOnSixThreads)
{
    using Ranges = std::vector<std::pair<size_t, size_t>>;
    EXPECT_TRUE(HairPatch::SimulationRanges(0).empty());
    EXPECT_TRUE(HairPatch::SimulationRanges(11).empty());
    EXPECT_EQ(HairPatch::SimulationRanges(12), (Ranges{{0, 3}, {3, 6}, {6, 9}, {9, 12}, {12, 12}, {12, 12}}));
    EXPECT_EQ(HairPatch::SimulationRanges(13), (Ranges{{0, 3}, {3, 6}, {6, 9}, {9, 12}, {12, 13}, {13, 13}}));
    EXPECT_EQ(HairPatch::SimulationRanges(100),
              (Ranges{{0, 17}, {17, 34}, {34, 51}, {51, 68}, {68, 85}, {85, 100}}));
}

// The same planted guides give the same curves whether the request runs on
// the calling thread (11 guides) or on six threads (12): the threads only
// share out the guides.
TEST(HairPatchTest, SimulationBendsTheGuidesUnderGravityAndPinsThemAtTheirTriangles)
{
    const std::shared_ptr<xgm::GSurface> pSphere = Sphere();
    const xgm::VFTriangleMesh& mesh = *pSphere->GetMesh();
    const std::set<int> cap = Cap(mesh, 0.5f);
    std::vector<int> vTriangles(cap.begin(), cap.end());
    ASSERT_GE(vTriangles.size(), 12u);
    std::vector<std::vector<V3f>> vCurves[2];
    for (int nGuides : {11, 12}) {
        std::unique_ptr<HairPatch> pPatch = MakePatch(pSphere, {});
        ASSERT_EQ(pPatch->EnsureGuides(), 0);
        for (int i = 0; i < nGuides; ++i) {
            const unsigned t = static_cast<unsigned>(vTriangles[static_cast<size_t>(i) * 7 % vTriangles.size()]);
            pPatch->AddGuideAt(mesh.GetTriCentroid(t), static_cast<int>(t));
        }
        pPatch->SetGravity(V3f(0.0f, 0.0f, -0.01f));
        pPatch->StartSimulation();
        for (int k = 0; k < 8; ++k) {
            pPatch->Simulate(1, nullptr);
        }
        std::vector<std::vector<V3f>>& v = vCurves[nGuides - 11];
        pPatch->CopyCurves(v, nullptr);
        ASSERT_EQ(v.size(), static_cast<size_t>(nGuides));
        const std::vector<HairPatch::HairGuide> vGuides = pPatch->GetGuides();
        for (size_t i = 0; i < v.size(); ++i) {
            EXPECT_NEAR((v[i][0] - mesh.GetTriCentroid(static_cast<unsigned>(vGuides[i].nTriangle))).Length(), 0.0f,
                        1e-5f);
            // The tip has sunk below where the straight hair ended.
            const V3f vRest = vGuides[i].pCurve->GetRestCurve().GetVertices().back();
            EXPECT_LT(v[i].back()[2], vRest[2] - 1e-4f) << i;
        }
    }
    for (size_t i = 0; i < 11; ++i) {
        for (size_t k = 0; k < vCurves[0][i].size(); ++k) {
            EXPECT_EQ(vCurves[0][i][k], vCurves[1][i][k]) << i << " " << k;
        }
    }
}

TEST(HairPatchTest, TubeMeshesAddOneFaceGroupPerHair)
{
    xgm::DebugOutputCapture capture;
    const std::shared_ptr<xgm::GSurface> pSphere = Sphere();
    struct Case
    {
        float fHeight;
        int nFill;
    };
    const Case cases[] = {{0.85f, 0}, {0.85f, 2}, {2.0f, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nFill);
        std::unique_ptr<HairPatch> pPatch = MakePatch(pSphere, Cap(*pSphere->GetMesh(), c.fHeight));
        pPatch->SetFillHairDensity(c.nFill);
        const int g = pPatch->EnsureGuides();
        xgm::VFTriangleMesh target;
        const unsigned nFirstGroup = target.GetNextGroupID();
        pPatch->AppendTubeMeshes(target, 0.01f, 0.005f);
        const int f = pPatch->GetFillHairCount();
        std::set<unsigned> groups;
        for (auto it = target.TrianglesBegin(); it != target.TrianglesEnd(); ++it) {
            groups.insert(target.GetTriangleGroup(*it));
        }
        EXPECT_EQ(groups.size(), static_cast<size_t>(g + f));
        EXPECT_EQ(target.GetNextGroupID(), nFirstGroup + static_cast<unsigned>(g + f));
        if (c.fHeight > 1.0f) {
            EXPECT_EQ(g, 0);
            EXPECT_EQ(target.GetTriangleCount(), 0u);
        } else {
            EXPECT_GT(g, 0);
            EXPECT_EQ(f > 0, c.nFill > 0);
            // Every hair a closed tube of 12 sides: 26 sections for a guide, 25 for a fill hair.
            EXPECT_EQ(target.GetTriangleCount(),
                      static_cast<unsigned>(g) * (2u * 25u * 12u + 24u) + static_cast<unsigned>(f) * (2u * 24u * 12u + 24u));
        }
    }
}

TEST(HairPatchTest, LinesAreShadedWithinAFifthOfTheirColour)
{
    xgm::DebugOutputCapture capture;
    std::unique_ptr<HairPatch> pPatch = MakePatch(Sphere(), Cap(*Sphere()->GetMesh(), 0.6f));
    pPatch->SetFillHairDensity(2);
    xgm::GLRecorder rec;
    xgm::ScopedGLApi use(rec);
    pPatch->DrawLines();
    const int g = pPatch->GetGuideCount(), f = pPatch->GetFillHairCount();
    ASSERT_GT(g, 0);
    ASSERT_GT(f, 0);
    const std::vector<xgm::GLRecorder::Batch>& vBatches = rec.Batches();
    ASSERT_EQ(vBatches.size(), static_cast<size_t>(g + f));
    float fLow = 2.0f, fHigh = 0.0f;
    for (size_t i = 0; i < vBatches.size(); ++i) {
        EXPECT_EQ(vBatches[i].eMode, static_cast<GLenum>(GL_LINE_STRIP));
        const std::array<float, 4>& colour = vBatches[i].vVertices.front().color;
        // Guides green, fill hairs red, each scaled by one factor.
        const bool bGuide = i < static_cast<size_t>(g);
        const float a = colour[bGuide ? 1 : 0] / 0.9f;
        EXPECT_GE(a, 0.8f - 1e-6f);
        EXPECT_LE(a, 1.2f + 1e-6f);
        EXPECT_NEAR(colour[bGuide ? 0 : 1], 0.2f * a, 1e-6f);
        EXPECT_NEAR(colour[2], 0.2f * a, 1e-6f);
        fLow = std::min(fLow, a);
        fHigh = std::max(fHigh, a);
        // Guides have 26 points and cut corners: 2 per segment, first and last point.
        EXPECT_EQ(vBatches[i].vVertices.size(), bGuide ? 51u : 49u);
    }
    // The factors spread over their range.
    EXPECT_LT(fLow, 0.9f);
    EXPECT_GT(fHigh, 1.1f);
}

TEST(HairPatchTest, LengthBrushOutsideSimulationKeepsPlantedAndBrushedGuides)
{
    const std::shared_ptr<xgm::GSurface> pBox = MakeBox();
    const xgm::VFTriangleMesh& mesh = *pBox->GetMesh();
    std::unique_ptr<HairPatch> pPatch = MakePatch(pBox, AllTriangles(mesh));
    const int nGenerated = pPatch->EnsureGuides();
    ASSERT_GT(nGenerated, 2);
    // A guide planted at a click on the top.
    pPatch->AddGuideAt(V3f(0.5f, 0.5f, 1.0f), 2);
    ASSERT_EQ(pPatch->EnsureGuides(), nGenerated + 1);
    const std::vector<HairPatch::HairGuide> vBefore = pPatch->GetGuides();
    const float L = pPatch->GetLength();

    // Grow at the planted guide's root: full factor there, nothing outside the radius.
    const V3f vCentre = vBefore.back().pCurve->GetCurrentCurve().GetVertex(0);
    pPatch->ScaleLengthsInBrush(vCentre, 0.2f, 1.5f);
    ASSERT_EQ(pPatch->EnsureGuides(), nGenerated + 1);
    const std::vector<HairPatch::HairGuide> vAfter = pPatch->GetGuides();
    for (size_t i = 0; i < vAfter.size(); ++i) {
        EXPECT_EQ(vAfter[i].RootFrame.GetOrigin(), vBefore[i].RootFrame.GetOrigin()) << i;
        const float g = (vBefore[i].pCurve->GetCurrentCurve().GetVertex(0) - vCentre).SquaredLength();
        const float w = g < 0.04f ? 1.0f - g / 0.04f : 0.0f;
        const float fExpected = L * (1.0f - w + w * 1.5f);
        EXPECT_NEAR(vAfter[i].fLength, fExpected, 1e-5f) << i;
        // The drawn hair has its new length at once.
        EXPECT_NEAR(CurveLength(vAfter[i].pCurve->GetCurrentCurve()), fExpected, 1e-4f) << i;
    }
    EXPECT_NEAR(vAfter.back().fLength, 1.5f * L, 1e-5f);
    // The factor is clamped to [0.01, 100].
    pPatch->ScaleLengthsInBrush(vCentre, 0.001f, 1000.0f);
    EXPECT_NEAR(pPatch->GetGuides().back().fLength, 150.0f * L, 1e-3f);
}

}  // namespace
