// The face selection tool on its own: brush stamps and their limits, lassos,
// how the strokes of a surface curve end, floods, visibility, its parameters and symmetry reflection, one undo step
// per gesture (with queued work applied before the step is recorded), the
// builder, and the set-selection sequence action.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "BrushTools/BrushSettingsManager.h"
#include "Core/ActionHistory.h"
#include "Core/ToolParameterSet.h"
#include "Core/ToolSequenceActions.h"
#include "ManagerTestUtil.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "SceneTestUtil.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "SelectionTools/FaceSelectionToolBuilder.h"
#include "UserModelMeshes.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/selection/SurfaceAreaSelection.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "platform/GLRecorder.h"
#include "spatial/ViewFrustum.h"

namespace fc {
namespace test {
namespace {

typedef std::set<unsigned> Triangles;
using V3 = Wm4::Vector3f;

// A unit sphere about the origin with outward vertex normals.
std::shared_ptr<xgm::GSurface> MakeSphereSurface(unsigned nRings, unsigned nSectors)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    auto add = [&](double fTheta, double fPhi) {
        const V3 n(static_cast<float>(std::sin(fTheta) * std::cos(fPhi)),
                   static_cast<float>(std::sin(fTheta) * std::sin(fPhi)), static_cast<float>(std::cos(fTheta)));
        return mesh.AppendVertex(n, &n);
    };
    const unsigned nNorth = add(0.0, 0.0);
    std::vector<std::vector<unsigned>> rings;
    for (unsigned r = 1; r < nRings; ++r) {
        std::vector<unsigned> ring;
        for (unsigned s = 0; s < nSectors; ++s) {
            ring.push_back(add(M_PI * r / nRings, 2.0 * M_PI * s / nSectors));
        }
        rings.push_back(ring);
    }
    const unsigned nSouth = add(M_PI, 0.0);
    for (unsigned s = 0; s < nSectors; ++s) {
        const unsigned s1 = (s + 1) % nSectors;
        mesh.AppendTriangle(nNorth, rings.front()[s], rings.front()[s1]);
        for (size_t r = 0; r + 1 < rings.size(); ++r) {
            mesh.AppendTriangle(rings[r][s], rings[r + 1][s], rings[r + 1][s1]);
            mesh.AppendTriangle(rings[r][s], rings[r + 1][s1], rings[r][s1]);
        }
        mesh.AppendTriangle(nSouth, rings.back()[s1], rings.back()[s]);
    }
    return pSurface;
}

std::shared_ptr<MeshSO> ObjectOf(const std::shared_ptr<xgm::GSurface>& pSurface)
{
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

// A tools context with the real face-selection builder, a camera looking
// down -Z from (0, 0, 5) at a 200 x 200 view, GL calls recorded.
struct SelectionRig : ManagerRig
{
    xgm::GLRecorder gl;
    xgm::ScopedGLApi scopedGL{gl};
    std::shared_ptr<xgm::Camera> pCamera = std::make_shared<xgm::Camera>();

    SelectionRig()
    {
        pManager->GetToolRegistry()->ReserveID(FaceSelectionTool::TypeID);
        pManager->GetToolRegistry()->RegisterBuilder(FaceSelectionTool::TypeID,
                                                     std::make_shared<FaceSelectionToolBuilder>());
        pCamera->SetPerspective(40.0f, 1.0f, 0.1f, 100.0f);
        pCamera->SetViewport(0, 0, 200, 200);
        Look(V3(0.0f, 0.0f, 5.0f), V3(-1.0f, 0.0f, 0.0f), V3(0.0f, 1.0f, 0.0f), V3(0.0f, 0.0f, -1.0f));
        pManager->SetCamera(pCamera);
    }
    void Look(const V3& vEye, const V3& vX, const V3& vY, const V3& vZ)
    {
        pCamera->SetFrames(vEye, vX, vY, vZ, vEye, vX, vY, vZ);
    }
    std::shared_ptr<FaceSelectionTool> Start(const std::shared_ptr<MeshSO>& pObject)
    {
        pScene->AddSceneObject(pObject, false);
        pScene->ClearSelection();
        pScene->SelectObject(pObject, false, false);
        pHistory->PushInteractionGuard();
        auto pTool = std::dynamic_pointer_cast<FaceSelectionTool>(
            pManager->ActivateTool(FaceSelectionTool::TypeID, pScene->GetSelection(), nullptr, nullptr, false));
        pHistory->PushInteractionGuard();
        return pTool;
    }
};

// The stamp frame at the surface point nearest p.
void StampAt(FaceSelectionTool& tool, const V3& p)
{
    const std::shared_ptr<xgm::GSurface> pSurface = tool.GetTargetObject()->GetSurface();
    V3 vNearest;
    unsigned tID = 0;
    ASSERT_TRUE(pSurface->GetOctree().FindNearestPoint(p, vNearest, tID));
    V3 a, b, n;
    pSurface->GetMesh()->GetTriInterpolatedFrame(tID, vNearest, a, b, n);
    tool.SetCurrentStamp(xgm::Frame3f(vNearest, a, b, n), tID);
}

Triangles Paint(FaceSelectionTool& tool, const V3& p, bool bSelect = true)
{
    tool.BeginPaintSelection();
    StampAt(tool, p);
    tool.AddStamp(bSelect);
    tool.EndPaintSelection();
    return tool.GetSelectedTriangles();
}

bool AllOnSide(const xgm::VFTriangleMesh& mesh, const Triangles& triangles, float fSign)
{
    for (unsigned tID : triangles) {
        if (mesh.GetTriCentroid(tID).X() * fSign <= 0.0f) {
            return false;
        }
    }
    return true;
}

TEST(FaceSelectionToolTest, BuilderTakesOneMeshObjectOnly)
{
    SelectionRig rig;
    FaceSelectionToolBuilder builder;
    std::shared_ptr<Tool> pTool;
    builder.Build(pTool, rig.pManager, {std::make_shared<PivotSO>()});
    EXPECT_EQ(pTool, nullptr);
    auto pMesh = MakeBoxObject(V3(0, 0, 0), V3(1, 1, 1));
    builder.Build(pTool, rig.pManager, {pMesh, pMesh});
    EXPECT_EQ(pTool, nullptr);
    builder.Build(pTool, rig.pManager, {pMesh});
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<FaceSelectionTool>(pTool)->GetTargetObject(), pMesh);
}

TEST(FaceSelectionToolTest, BrushStampLimits)
{
    struct Case {
        const char* pName;
        int nBrush;
        float fSize;
        V3 vAt;             // the stamp is at the surface point nearest this
        bool bAllowBack;
        float fCrease;
        bool bSymmetric;
        size_t nMin, nMax;  // selected triangle count
        float fSide;        // every selected centroid has x * side > 0 (0: not checked)
    };
    const Case cases[] = {
        {"front stamp, geodesic disc", 2, 0.3f, V3(0.2f, 0.1f, 1.0f), false, 0.0f, false, 4, 200, 0.0f},
        {"front stamp, sphere", 0, 0.3f, V3(0.2f, 0.1f, 1.0f), false, 0.0f, false, 4, 200, 0.0f},
        {"front stamp, connected", 1, 0.3f, V3(0.2f, 0.1f, 1.0f), false, 0.0f, false, 4, 200, 0.0f},
        {"back face selects nothing", 2, 0.3f, V3(0.1f, 0.1f, -1.0f), false, 0.0f, false, 0, 0, 0.0f},
        {"back face allowed", 2, 0.3f, V3(0.1f, 0.1f, -1.0f), true, 0.0f, false, 4, 200, 0.0f},
        {"edge-on still paints", 0, 0.1f, V3(0.988f, 0.0f, 0.151f), false, 0.0f, false, 1, 200, 0.0f},
        {"crease 90 takes the stamp triangle", 0, 0.5f, V3(0.3f, 0.2f, 1.0f), false, 90.0f, false, 1, 1, 0.0f},
        {"size 0 takes the stamp triangle", 0, 0.0f, V3(0.3f, 0.2f, 1.0f), false, 0.0f, false, 1, 1, 0.0f},
        {"without symmetry one side", 0, 0.25f, V3(0.5f, 0.0f, 0.85f), false, 0.0f, false, 2, 200, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        SelectionRig rig;
        auto pTool = rig.Start(ObjectOf(MakeSphereSurface(24, 32)));
        ASSERT_NE(pTool, nullptr);
        pTool->SetBrushType(c.nBrush);
        pTool->SetSize(c.fSize);
        pTool->SetAllowBackFaces(c.bAllowBack);
        pTool->SetCreaseAngleThreshold(c.fCrease);
        pTool->SetSymmetry(c.bSymmetric);
        const Triangles selected = Paint(*pTool, c.vAt);
        EXPECT_GE(selected.size(), c.nMin);
        EXPECT_LE(selected.size(), c.nMax);
        if (c.fSide != 0.0f) {
            EXPECT_TRUE(AllOnSide(*pTool->GetTargetObject()->GetSurface()->GetMesh(), selected, c.fSide));
        }
    }
}

TEST(FaceSelectionToolTest, SymmetricStampAlsoSelectsTheMirror)
{
    SelectionRig rig;
    auto pTool = rig.Start(ObjectOf(MakeSphereSurface(24, 32)));
    pTool->SetBrushType(0);
    pTool->SetSize(0.25f);
    const Triangles one = Paint(*pTool, V3(0.5f, 0.0f, 0.85f));
    pTool->SetSelection({}, false, FaceSelectionTool::ReplaceSelection);
    pTool->SetSymmetry(true);
    const Triangles both = Paint(*pTool, V3(0.5f, 0.0f, 0.85f));
    const xgm::VFTriangleMesh& mesh = *pTool->GetTargetObject()->GetSurface()->GetMesh();
    Triangles left;
    for (unsigned t : both) {
        if (mesh.GetTriCentroid(t).X() < 0.0f) {
            left.insert(t);
        }
    }
    EXPECT_FALSE(left.empty());
    EXPECT_EQ(both.size(), one.size() + left.size());
    EXPECT_EQ(pTool->GetStampFrames().size(), 2u);
}

TEST(FaceSelectionToolTest, DeselectingStrokeRemovesWhatASelectingStrokeAdds)
{
    SelectionRig rig;
    auto pTool = rig.Start(ObjectOf(MakeSphereSurface(24, 32)));
    pTool->SetSize(0.3f);
    const Triangles added = Paint(*pTool, V3(0.0f, 0.0f, 1.0f));
    ASSERT_FALSE(added.empty());
    pTool->SelectConnectedOrAll(false, false);
    const size_t nAll = pTool->GetSelectedTriangles().size();
    const Triangles left = Paint(*pTool, V3(0.0f, 0.0f, 1.0f), false);
    EXPECT_EQ(left.size(), nAll - added.size());
    for (unsigned t : added) {
        EXPECT_EQ(left.count(t), 0u);
    }
}

TEST(FaceSelectionToolTest, RestrictToExteriorSkipsInteriorTriangles)
{
    for (bool bRestrict : {true, false}) {
        SCOPED_TRACE(bRestrict);
        SelectionRig rig;
        auto pSurface = MakeSphereSurface(12, 16);
        xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
        // The upper cap is an interior sheet (it has a back face group).
        Triangles interior;
        for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
            if (mesh.GetTriCentroid(t).Z() > 0.5f) {
                mesh.SetTriangleSecondaryGroup(t, 7);
                interior.insert(t);
            }
        }
        auto pTool = rig.Start(ObjectOf(pSurface));
        pTool->SetRestrictToExterior(bRestrict);
        pTool->SetSize(0.2f);
        EXPECT_EQ(Paint(*pTool, V3(0.0f, 0.1f, 1.0f)).empty(), bRestrict);
        pTool->SelectConnectedOrAll(false, false);
        const Triangles all = pTool->GetSelectedTriangles();
        for (unsigned t : interior) {
            EXPECT_EQ(all.count(t) != 0, !bRestrict);
        }
    }
}

TEST(FaceSelectionToolTest, OneUndoStepPerStrokeAndQueuedStampsCountAtRelease)
{
    SelectionRig rig;
    auto pTool = rig.Start(ObjectOf(MakeSphereSurface(24, 32)));
    pTool->SetSize(0.2f);
    pTool->SetApplyImmediately(false);
    pTool->BeginPaintSelection();
    StampAt(*pTool, V3(0.0f, 0.0f, 1.0f));
    pTool->AddStamp(true);
    pTool->PreRenderUpdate();
    const Triangles first = pTool->GetSelectedTriangles();
    ASSERT_FALSE(first.empty());
    StampAt(*pTool, V3(0.4f, 0.0f, 0.9f));
    pTool->AddStamp(true);
    EXPECT_EQ(pTool->GetPendingStamps().size(), 1u);
    pTool->EndPaintSelection();  // no frame drawn since the last stamp
    const Triangles stroke = pTool->GetSelectedTriangles();
    EXPECT_GT(stroke.size(), first.size());
    rig.pHistory->PushInteractionGuard();

    rig.pHistory->Undo(false);
    EXPECT_TRUE(pTool->GetSelectedTriangles().empty());
    rig.pHistory->Redo(false);
    EXPECT_EQ(pTool->GetSelectedTriangles(), stroke);
}

TEST(FaceSelectionToolTest, FreehandLassoAgreesInBothDirectionsAndPolygonMatches)
{
    SelectionRig rig;
    auto pTool = rig.Start(ObjectOf(MakeSphereSurface(24, 32)));
    // A dense square outline, a point every pixel, and the same points backwards.
    const std::vector<Wm4::Vector2f> vCorners = {{80, 80}, {120, 80}, {120, 120}, {80, 120}, {80, 81}};
    std::vector<Wm4::Vector2f> vDense;
    for (size_t k = 0; k + 1 < vCorners.size(); ++k) {
        for (int i = 0; i < 40; ++i) {
            vDense.push_back(vCorners[k] + (vCorners[k + 1] - vCorners[k]) * (float(i) / 40.0f));
        }
    }
    auto lasso = [&](const std::vector<Wm4::Vector2f>& vPoints, bool bPolygon) {
        pTool->SetSelection({}, false, FaceSelectionTool::ReplaceSelection);
        pTool->BeginLasso();
        for (const Wm4::Vector2f& v : vPoints) {
            pTool->AddLassoPoint(v);
        }
        EXPECT_TRUE(pTool->EndLasso(FaceSelectionTool::ReplaceSelection, bPolygon));
        return pTool->GetSelectedTriangles();
    };
    const Triangles cw = lasso(vDense, false);
    const Triangles ccw = lasso(std::vector<Wm4::Vector2f>(vDense.rbegin(), vDense.rend()), false);
    const Triangles polygon = lasso(vCorners, true);
    const size_t nTotal = pTool->GetTargetObject()->GetSurface()->GetMesh()->GetTriangleCount();
    EXPECT_FALSE(cw.empty());
    EXPECT_EQ(cw, ccw);
    EXPECT_LT(cw.size(), nTotal / 2);  // the smaller side is the inside
    EXPECT_FALSE(polygon.empty());
    EXPECT_LT(polygon.size(), nTotal / 2);
    // Fewer than two points: no change, no step.
    pTool->BeginLasso();
    pTool->AddLassoPoint(Wm4::Vector2f(10, 10));
    const uint32_t nSize = rig.pHistory->GetSize();
    EXPECT_TRUE(pTool->EndLasso(FaceSelectionTool::ReplaceSelection, false));
    EXPECT_EQ(rig.pHistory->GetSize(), nSize);
    EXPECT_FALSE(pTool->EndLasso(FaceSelectionTool::ReplaceSelection, false));
}

// A freehand lasso drawn around the whole object selects the whole object,
// in either direction, on a 12-triangle CAD box as on a dense sphere; one
// around the half of the view on one side of the box's middle selects the
// triangles that touch a vertex on that side. (Taking the smaller side of
// the lasso as its inside would select nothing around the whole object.)
TEST(FaceSelectionToolTest, FreehandLassoAroundTheWholeObjectSelectsIt)
{
    struct Case
    {
        const char* pName;
        std::function<std::shared_ptr<xgm::GSurface>()> make;
        float fRight;  // the lasso's right side, in view pixels
        bool bHalf;    // the lasso holds the vertices of one side of x = 0
    };
    const auto box = [] {
        auto pSurface = std::make_shared<xgm::GSurface>();
        usermodels::AddCoarseBox(*pSurface->GetMesh(), V3(-1.0f, -0.5f, -0.2f), V3(1.0f, 0.5f, 0.2f));
        return pSurface;
    };
    const Case cases[] = {
        {"coarse box, all of it", box, 190.0f, false},
        {"coarse box, one half", box, 99.0f, true},
        {"sphere, all of it", [] { return MakeSphereSurface(24, 32); }, 190.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        SelectionRig rig;
        auto pTool = rig.Start(ObjectOf(c.make()));
        const xgm::VFTriangleMesh& mesh = *pTool->GetTargetObject()->GetSurface()->GetMesh();
        // Every triangle; those touching a vertex with x < 0; with x > 0.
        Triangles all, negative, positive;
        for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
            if (!mesh.IsTriangle(t)) {
                continue;
            }
            all.insert(t);
            const unsigned* pTri = mesh.GetTriangle(t);
            for (int k = 0; k < 3; ++k) {
                V3 p;
                mesh.GetVertex(pTri[k], p);
                if (p.X() < 0.0f) {
                    negative.insert(t);
                } else if (p.X() > 0.0f) {
                    positive.insert(t);
                }
            }
        }
        // A pixel apart, clockwise on the screen from the top left corner.
        const std::vector<Wm4::Vector2f> vCorners = {{10, 10}, {c.fRight, 10}, {c.fRight, 190}, {10, 190}, {10, 11}};
        std::vector<Wm4::Vector2f> vDense;
        for (size_t k = 0; k + 1 < vCorners.size(); ++k) {
            const float fLength = (vCorners[k + 1] - vCorners[k]).Length();
            for (int i = 0; i < static_cast<int>(fLength); ++i) {
                vDense.push_back(vCorners[k] + (vCorners[k + 1] - vCorners[k]) * (float(i) / fLength));
            }
        }
        for (bool bReversed : {false, true}) {
            SCOPED_TRACE(bReversed ? "drawn counter-clockwise" : "drawn clockwise");
            pTool->SetSelection({}, false, FaceSelectionTool::ReplaceSelection);
            pTool->BeginLasso();
            const std::vector<Wm4::Vector2f> vPoints =
                bReversed ? std::vector<Wm4::Vector2f>(vDense.rbegin(), vDense.rend()) : vDense;
            for (const Wm4::Vector2f& v : vPoints) {
                pTool->AddLassoPoint(v);
            }
            EXPECT_TRUE(pTool->EndLasso(FaceSelectionTool::ReplaceSelection, false));
            const Triangles selected = pTool->GetSelectedTriangles();
            if (c.bHalf) {
                EXPECT_TRUE(selected == negative || selected == positive)
                    << selected.size() << " triangles selected";
                EXPECT_LT(selected.size(), all.size());
            } else {
                EXPECT_EQ(selected, all);
            }
        }
    }
}

// Whether the closed loop holds the point (crossings of a ray to +x).
bool LoopHolds(const std::vector<Wm4::Vector2f>& vLoop, const Wm4::Vector2f& s)
{
    bool bInside = false;
    for (size_t i = 0, j = vLoop.size() - 1; i < vLoop.size(); j = i++) {
        const Wm4::Vector2f& a = vLoop[i];
        const Wm4::Vector2f& b = vLoop[j];
        if ((a.Y() > s.Y()) != (b.Y() > s.Y()) && s.X() < a.X() + (s.Y() - a.Y()) * (b.X() - a.X()) / (b.Y() - a.Y())) {
            bInside = !bInside;
        }
    }
    return bInside;
}

// Hand-drawn loops of every kind (seeded: a wobbly outline around a centre,
// begun anywhere, drawn either way, left open or closed past its start, with
// a tremble of a pixel or two) against the loop itself: the freehand lasso
// takes exactly the triangles that have a vertex in front of the eye whose
// projection lies inside the loop closed from its last point to its first,
// on a sphere and on a 12-triangle CAD box. (Judging each vertex by the side
// of its nearest lasso point took patches far from the loop, level with its
// ends and corners.)
TEST(FaceSelectionToolTest, FreehandLassoTakesTheTrianglesOfTheVerticesInsideTheLoop)
{
    struct Model
    {
        const char* pName;
        std::function<std::shared_ptr<xgm::GSurface>()> make;
    };
    const Model models[] = {
        {"sphere", [] { return MakeSphereSurface(24, 32); }},
        {"coarse box",
         [] {
             auto pSurface = std::make_shared<xgm::GSurface>();
             usermodels::AddCoarseBox(*pSurface->GetMesh(), V3(-1.0f, -0.5f, -0.2f), V3(1.0f, 0.5f, 0.2f));
             return pSurface;
         }},
    };
    for (const Model& model : models) {
        SelectionRig rig;
        auto pTool = rig.Start(ObjectOf(model.make()));
        const xgm::VFTriangleMesh& mesh = *pTool->GetTargetObject()->GetSurface()->GetMesh();
        xgm::ViewFrustum frustum;
        rig.pCamera->GetWorldToScreenTransform(frustum);
        for (unsigned nSeed = 1; nSeed <= 40; ++nSeed) {
            SCOPED_TRACE(std::string(model.pName) + ", seed " + std::to_string(nSeed));
            std::mt19937 random(nSeed);
            std::uniform_real_distribution<float> unit(0.0f, 1.0f);
            const Wm4::Vector2f vCentre(60.0f + 80.0f * unit(random), 60.0f + 80.0f * unit(random));
            const float fRadius = 15.0f + 50.0f * unit(random);
            const float fStart = 6.2831853f * unit(random);
            const float fTurn = (unit(random) < 0.5f ? 1.0f : -1.0f) * (6.0f + 0.7f * unit(random));
            const float fBumps = 2.0f + 4.0f * unit(random), fBumpSize = 0.35f * unit(random);
            std::vector<Wm4::Vector2f> vLoop;
            const int nPoints = 120;
            for (int k = 0; k < nPoints; ++k) {
                const float t = static_cast<float>(k) / nPoints;
                const float a = fStart + fTurn * t;
                const float r = fRadius * (1.0f + fBumpSize * std::sin(fBumps * a)) + 1.5f * (unit(random) - 0.5f);
                vLoop.emplace_back(std::round(vCentre.X() + r * std::cos(a)), std::round(vCentre.Y() + r * std::sin(a)));
            }
            Triangles expected;
            for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
                if (!mesh.IsTriangle(t)) {
                    continue;
                }
                const unsigned* pTri = mesh.GetTriangle(t);
                for (int k = 0; k < 3; ++k) {
                    V3 p;
                    mesh.GetVertex(pTri[k], p);
                    float vPixel[2];
                    frustum.ProjectToViewRect(p, vPixel);
                    if ((p - rig.pCamera->GetEye()).Dot(V3(0.0f, 0.0f, -1.0f)) >= 0.0f &&
                        LoopHolds(vLoop, Wm4::Vector2f(vPixel[0], 200.0f - vPixel[1]))) {
                        expected.insert(t);
                        break;
                    }
                }
            }
            pTool->SetSelection({}, false, FaceSelectionTool::ReplaceSelection);
            pTool->BeginLasso();
            for (const Wm4::Vector2f& v : vLoop) {
                pTool->AddLassoPoint(v);
            }
            EXPECT_TRUE(pTool->EndLasso(FaceSelectionTool::ReplaceSelection, false));
            EXPECT_EQ(pTool->GetSelectedTriangles(), expected);
        }
    }
}

// The surface frame at the point nearest p, as a drag over the model gives it.
xgm::Frame3f SurfaceFrameAt(FaceSelectionTool& tool, const V3& p)
{
    const std::shared_ptr<xgm::GSurface> pSurface = tool.GetTargetObject()->GetSurface();
    V3 vNearest;
    unsigned tID = 0;
    EXPECT_TRUE(pSurface->GetOctree().FindNearestPoint(p, vNearest, tID));
    V3 a, b, n;
    pSurface->GetMesh()->GetTriInterpolatedFrame(tID, vNearest, a, b, n);
    return xgm::Frame3f(vNearest, a, b, n);
}

// Points round the circle of latitude at the polar angle, from longitude 0
// to fTurns of the way round (the last on the first when fTurns is 1).
std::vector<V3> Latitude(double fTheta, double fTurns, unsigned nPoints)
{
    std::vector<V3> v;
    for (unsigned k = 0; k <= nPoints; ++k) {
        const double fPhi = 2.0 * M_PI * fTurns * k / nPoints;
        v.emplace_back(static_cast<float>(std::sin(fTheta) * std::cos(fPhi)),
                       static_cast<float>(std::sin(fTheta) * std::sin(fPhi)), static_cast<float>(std::cos(fTheta)));
    }
    return v;
}

// The point of the unit sphere at the polar angle and longitude.
V3 OnSphere(double fTheta, double fPhi)
{
    return V3(static_cast<float>(std::sin(fTheta) * std::cos(fPhi)),
              static_cast<float>(std::sin(fTheta) * std::sin(fPhi)), static_cast<float>(std::cos(fTheta)));
}

// A small curl at the start of a stroke that then runs half way round the
// circle of latitude 0.5: the curl comes back onto the stroke's first point.
std::vector<V3> CurlThenArc()
{
    const V3 a = OnSphere(0.5, 0.0);
    V3 vNorth = V3(0.0f, 0.0f, 1.0f) - a * a.Z();
    vNorth.Normalize();
    const V3 vEast(0.0f, 1.0f, 0.0f);
    std::vector<V3> v;
    for (int k = 0; k < 12; ++k) {
        const double b = 2.0 * M_PI * k / 12;
        v.push_back(a + vNorth * (0.06f * static_cast<float>(std::cos(b) - 1.0)) +
                    vEast * (0.06f * static_cast<float>(std::sin(b))));
    }
    for (int k = 0; k <= 30; ++k) {
        v.push_back(OnSphere(0.5, M_PI * k / 30));
    }
    return v;
}

// How a stroke of a surface curve ends: a loop ending on its start, or near
// it for its length, or running on past it, selects its inside in one step
// and leaves no curve to draw; one round no face leaves none either; an open
// stroke stays, for the next stroke to go on from its end, also when it
// began with a small curl; a click, or a stroke out and back, is no loop and
// leaves nothing.
TEST(FaceSelectionToolTest, SurfaceCurveStrokesEndSelectingOrSayWhyNot)
{
    struct Case
    {
        const char* pName;
        std::function<std::shared_ptr<xgm::GSurface>()> make;
        std::vector<V3> vStroke;
        FaceSelectionTool::SurfaceCurveOutcome eOutcome;
        bool bCurveStays;
    };
    const auto sphere = [] { return MakeSphereSurface(40, 60); };
    const auto box = [] {
        auto pSurface = std::make_shared<xgm::GSurface>();
        usermodels::AddCoarseBox(*pSurface->GetMesh(), V3(-1, -1, -1), V3(1, 1, 1));
        return pSurface;
    };
    std::vector<V3> vRoundNoFace;
    for (unsigned k = 0; k <= 24; ++k) {
        const double a = 2.0 * M_PI * k / 24;
        vRoundNoFace.emplace_back(0.6f + 0.2f * static_cast<float>(std::cos(a)),
                                  -0.7f + 0.2f * static_cast<float>(std::sin(a)), 1.0f);
    }
    const Case cases[] = {
        {"a loop ending on its start", sphere, Latitude(0.5, 1.0, 40), FaceSelectionTool::CurveSelected, false},
        // The ends lie 0.25 apart, farther than the selection closes a curve
        // on its own on this sphere (0.1), a twelfth of the loop's length.
        {"a loop whose ends stay apart", sphere, Latitude(0.5, 11.0 / 12.0, 40), FaceSelectionTool::CurveSelected,
         false},
        // A quarter of the way round past its start: its ends lie farther
        // apart than the share of its length across which a loop closes.
        {"a loop that runs on past its start", sphere, Latitude(0.5, 1.25, 50), FaceSelectionTool::CurveSelected,
         false},
        {"half a loop", sphere, Latitude(0.5, 0.5, 20), FaceSelectionTool::CurveOpen, true},
        {"a curl, then half a loop", sphere, CurlThenArc(), FaceSelectionTool::CurveOpen, true},
        {"a click", sphere, {V3(0.0f, 0.3f, 0.95f)}, FaceSelectionTool::CurveTooShort, false},
        {"a stroke out and back", sphere, {V3(0.0f, 0.3f, 0.95f), V3(0.3f, 0.3f, 0.9f), V3(0.0f, 0.3f, 0.95f)},
         FaceSelectionTool::CurveTooShort, false},
        {"a loop inside a box's face, round neither face's centre", box, vRoundNoFace,
         FaceSelectionTool::CurveSelectedNone, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        SelectionRig rig;
        auto pTool = rig.Start(ObjectOf(c.make()));
        const uint32_t nSteps = rig.pHistory->GetSize();
        ASSERT_TRUE(pTool->BeginSurfaceCurve());
        for (const V3& p : c.vStroke) {
            pTool->AddSurfaceCurvePoint(SurfaceFrameAt(*pTool, p));
        }
        const bool bSelected = pTool->EndSurfaceCurve();
        EXPECT_EQ(pTool->GetSurfaceCurveOutcome(), c.eOutcome);
        EXPECT_EQ(bSelected, c.eOutcome == FaceSelectionTool::CurveSelected);
        EXPECT_EQ(pTool->HasSelection(), bSelected);
        EXPECT_EQ(rig.pHistory->GetSize(), nSteps + (bSelected ? 1u : 0u));
        EXPECT_EQ(pTool->GetSelection()->GetCurve().empty(), !c.bCurveStays);
        EXPECT_TRUE(pTool->GetSelection()->GetStroke().empty());
        EXPECT_FALSE(pTool->IsInInteraction());
        if (bSelected) {
            // The inside: the cap round the pole.
            const xgm::VFTriangleMesh& mesh = *pTool->GetTargetObject()->GetSurface()->GetMesh();
            for (unsigned t : pTool->GetSelectedTriangles()) {
                EXPECT_GT(mesh.GetTriCentroid(t).Z(), 0.8f) << "triangle " << t;
            }
        }
    }
}

// A bumpy torus as usermodels::AddBumpyTorus makes it (major radius 20, tube
// 6, bumps of 0.6), sampled at the angle u round its axis and v round its
// tube; the same shape on a grid of nAround x nTube cells, so that the cell
// of a triangle is its id / 2 (i = cell / nTube, j = cell % nTube).
V3 OnBumpyTorus(double u, double v)
{
    const double r = 6.0 + 0.6 * std::sin(9 * u) * std::sin(7 * v);
    return V3(static_cast<float>((20.0 + r * std::cos(v)) * std::cos(u)),
              static_cast<float>((20.0 + r * std::cos(v)) * std::sin(u)), static_cast<float>(r * std::sin(v)));
}

std::shared_ptr<xgm::GSurface> MakeBumpyTorusSurface(int nAround, int nTube)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    usermodels::AddBumpyTorus(*pSurface->GetMesh(), nAround, nTube);
    return pSurface;
}

// A closed stroke of nPoints moves (the last on the first) through the torus
// points at the angles the function gives for 0 .. 1.
std::vector<V3> TorusLoop(const std::function<std::pair<double, double>(double)>& uv, unsigned nPoints)
{
    std::vector<V3> v;
    for (unsigned k = 0; k <= nPoints; ++k) {
        const std::pair<double, double> a = uv(static_cast<double>(k % nPoints) / nPoints);
        v.push_back(OnBumpyTorus(a.first, a.second));
    }
    return v;
}

// A loop round the torus's tube does not divide its surface: it selects
// nothing, on a coarse torus and on a dense one, wherever it goes round and
// however it leans, and so does one round the hole. A loop round a patch of
// the tube selects the patch: every triangle whose cell lies inside the loop
// (angles measured in cells) by more than a cell and a half, none outside it
// by more than that. Loops drawn at random from seeds, and the seeds that
// once failed, are kept as cases.
TEST(FaceSelectionToolTest, ALoopRoundATorusTubeSelectsNothingAndOneRoundAPatchSelectsIt)
{
    struct Mesh
    {
        const char* pName;
        int nAround;
        int nTube;
    };
    const Mesh meshes[] = {{"coarse torus, 24 x 12 cells", 24, 12}, {"dense torus, 500 x 200 cells", 500, 200}};
    enum Kind
    {
        RoundTheTube,
        RoundTheHole,
        RoundAPatch
    };
    struct Loop
    {
        Kind eKind;
        double u0, v0;  // where it goes round (the patch's centre)
        double fLean;   // how far it leans along the other angle
        double du, dv;  // the patch's half sizes (angles)
    };
    std::vector<Loop> vLoops = {
        {RoundTheTube, 0.0, 0.0, 0.0, 0.0, 0.0}, {RoundTheTube, 1.3, 0.0, 0.2, 0.0, 0.0},
        {RoundTheHole, 0.0, 1.2, 0.0, 0.0, 0.0}, {RoundTheHole, 0.0, 0.0, 0.3, 0.0, 0.0},
        {RoundAPatch, 0.4, 0.2, 0.0, 0.5, 1.2},
    };
    std::mt19937 random(20270102);
    std::uniform_real_distribution<double> angle(0.0, 2.0 * M_PI);
    std::uniform_real_distribution<double> lean(-0.3, 0.3);
    std::uniform_real_distribution<double> half(0.45, 0.9);
    for (int k = 0; k < 4; ++k) {
        vLoops.push_back({RoundTheTube, angle(random), 0.0, lean(random), 0.0, 0.0});
        vLoops.push_back({RoundTheHole, 0.0, angle(random), lean(random), 0.0, 0.0});
        vLoops.push_back({RoundAPatch, angle(random), angle(random), 0.0, half(random), 2.0 * half(random)});
    }
    for (const Mesh& m : meshes) {
        SelectionRig rig;
        auto pTool = rig.Start(ObjectOf(MakeBumpyTorusSurface(m.nAround, m.nTube)));
        const xgm::VFTriangleMesh& mesh = *pTool->GetTargetObject()->GetSurface()->GetMesh();
        const double fCellU = 2.0 * M_PI / m.nAround, fCellV = 2.0 * M_PI / m.nTube;
        for (size_t nLoop = 0; nLoop < vLoops.size(); ++nLoop) {
            const Loop& loop = vLoops[nLoop];
            SCOPED_TRACE(std::string(m.pName) + ", loop " + std::to_string(nLoop));
            std::vector<V3> vStroke;
            if (loop.eKind == RoundTheTube) {
                vStroke = TorusLoop(
                    [&](double t) {
                        return std::make_pair(loop.u0 + loop.fLean * std::sin(2.0 * M_PI * t), 2.0 * M_PI * t);
                    },
                    96);
            } else if (loop.eKind == RoundTheHole) {
                vStroke = TorusLoop(
                    [&](double t) {
                        return std::make_pair(2.0 * M_PI * t, loop.v0 + loop.fLean * std::sin(4.0 * M_PI * t));
                    },
                    240);
            } else {
                vStroke = TorusLoop(
                    [&](double t) {
                        return std::make_pair(loop.u0 + loop.du * std::cos(2.0 * M_PI * t),
                                              loop.v0 + loop.dv * std::sin(2.0 * M_PI * t));
                    },
                    96);
            }
            ASSERT_FALSE(pTool->HasSelection());
            ASSERT_TRUE(pTool->BeginSurfaceCurve());
            for (const V3& p : vStroke) {
                pTool->AddSurfaceCurvePoint(SurfaceFrameAt(*pTool, p));
            }
            const bool bSelected = pTool->EndSurfaceCurve();
            if (loop.eKind != RoundAPatch) {
                EXPECT_EQ(pTool->GetSurfaceCurveOutcome(), FaceSelectionTool::CurveSelectedNone);
                EXPECT_FALSE(pTool->SurfaceCurveLeftTheModel()) << "the loop never left the model";
                EXPECT_FALSE(bSelected) << pTool->GetSelectedTriangles().size() << " triangles selected";
            } else {
                EXPECT_EQ(pTool->GetSurfaceCurveOutcome(), FaceSelectionTool::CurveSelected);
                const Triangles selected = pTool->GetSelectedTriangles();
                size_t nMissed = 0, nStray = 0, nInside = 0;
                for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
                    const int nCell = static_cast<int>(*it / 2);
                    const double u = (nCell / m.nTube + 0.5) * fCellU, v = (nCell % m.nTube + 0.5) * fCellV;
                    const auto wrapped = [](double a) { return std::remainder(a, 2.0 * M_PI); };
                    const double x = wrapped(u - loop.u0), y = wrapped(v - loop.v0);
                    // Distance from the ellipse along the radius through the cell, in cells.
                    const double fRadius = std::hypot(x / loop.du, y / loop.dv);
                    const double fAcross = std::hypot(x / fCellU, y / fCellV) * std::fabs(1.0 - 1.0 / fRadius);
                    const bool bInside = fRadius < 1.0;
                    if (fAcross <= 1.5) {
                        continue;
                    }
                    nInside += bInside ? 1 : 0;
                    nMissed += bInside && selected.count(*it) == 0 ? 1 : 0;
                    nStray += !bInside && selected.count(*it) != 0 ? 1 : 0;
                }
                EXPECT_EQ(nMissed, 0u) << "of " << nInside << " inside";
                EXPECT_EQ(nStray, 0u);
            }
            pTool->GetSelection()->ClearSelection();
            EXPECT_TRUE(pTool->GetSelection()->GetCurve().empty());
        }
    }
}

// Where the pointer misses the model the stroke has no point. A loop that
// leaves the model once (across the sphere's edge) still closes across the
// stretch and selects; one that leaves it twice went behind it, round the
// part between, and selects nothing; the misses of an earlier loop do not
// count against the next one.
TEST(FaceSelectionToolTest, ALoopThatLeavesTheModelTwiceGoesRoundItAndSelectsNothing)
{
    struct Case
    {
        const char* pName;
        std::vector<std::pair<unsigned, unsigned>> vOff;  // stretches of the 40 moves off the model
        FaceSelectionTool::SurfaceCurveOutcome eOutcome;
    };
    const Case cases[] = {
        {"on the model all round", {}, FaceSelectionTool::CurveSelected},
        {"off it once", {{8, 14}}, FaceSelectionTool::CurveSelected},
        {"off it twice", {{8, 14}, {26, 32}}, FaceSelectionTool::CurveSelectedNone},
        {"off it three times", {{4, 7}, {16, 20}, {28, 33}}, FaceSelectionTool::CurveSelectedNone},
        {"on the model all round, after a loop off it twice", {}, FaceSelectionTool::CurveSelected},
    };
    SelectionRig rig;
    auto pTool = rig.Start(ObjectOf(MakeSphereSurface(40, 60)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        const std::vector<V3> vStroke = Latitude(0.5, 1.0, 40);
        ASSERT_TRUE(pTool->BeginSurfaceCurve());
        for (unsigned k = 0; k < vStroke.size(); ++k) {
            const bool bOff = std::any_of(c.vOff.begin(), c.vOff.end(), [k](const std::pair<unsigned, unsigned>& off) {
                return k >= off.first && k < off.second;
            });
            if (bOff) {
                pTool->SkipSurfaceCurvePoint();
            } else {
                pTool->AddSurfaceCurvePoint(SurfaceFrameAt(*pTool, vStroke[k]));
            }
        }
        const bool bSelected = pTool->EndSurfaceCurve();
        EXPECT_EQ(pTool->GetSurfaceCurveOutcome(), c.eOutcome);
        // What the tip says: off the model twice or more, the curve does
        // not divide the surface.
        EXPECT_EQ(pTool->SurfaceCurveLeftTheModel(), c.vOff.size() >= 2);
        EXPECT_EQ(bSelected, c.eOutcome == FaceSelectionTool::CurveSelected);
        EXPECT_EQ(pTool->HasSelection(), bSelected);
        EXPECT_TRUE(pTool->GetSelection()->GetCurve().empty());
        pTool->GetSelection()->ClearSelection();
    }
}

// A loop that starts outside, runs in across where it will close, goes round
// the pole widening (polar angle 0.40 to 0.62) and runs on round outside its
// beginning crosses its own start: it closes there and selects the inside of
// the loop up to the crossing. The part drawn after the crossing is no edge
// of the selection: the faces between it and the loop stay out.
TEST(FaceSelectionToolTest, ALoopThatRunsOnAcrossItsStartSelectsTheInsideUpToTheCrossing)
{
    std::vector<V3> vStroke;
    for (double fTheta : {0.95, 0.86, 0.77, 0.68, 0.59, 0.50, 0.40}) {
        vStroke.push_back(OnSphere(fTheta, 0.0));
    }
    for (int k = 1; k <= 52; ++k) {
        vStroke.push_back(OnSphere(0.40 + 0.22 * std::min(k, 40) / 40.0, 2.0 * M_PI * (k - 0.5) / 40.0));
    }
    SelectionRig rig;
    auto pTool = rig.Start(ObjectOf(MakeSphereSurface(120, 180)));
    ASSERT_TRUE(pTool->BeginSurfaceCurve());
    for (const V3& p : vStroke) {
        pTool->AddSurfaceCurvePoint(SurfaceFrameAt(*pTool, p));
    }
    EXPECT_TRUE(pTool->EndSurfaceCurve());
    EXPECT_EQ(pTool->GetSurfaceCurveOutcome(), FaceSelectionTool::CurveSelected);
    EXPECT_TRUE(pTool->GetSelection()->GetCurve().empty());
    // Two rings of faces off the curve either way.
    const double fMargin = 0.05;
    const Triangles selected = pTool->GetSelectedTriangles();
    const xgm::VFTriangleMesh& mesh = *pTool->GetTargetObject()->GetSurface()->GetMesh();
    size_t nInside = 0, nMissed = 0, nOutside = 0, nBetween = 0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const V3 c = mesh.GetTriCentroid(*it);
        const double fTheta = std::acos(std::min(1.0, static_cast<double>(c.Z() / c.Length())));
        const double fPhi = std::atan2(c.Y(), c.X());
        const bool bSelected = selected.count(*it) != 0;
        if (fTheta < 0.40 - fMargin) {
            ++nInside;
            nMissed += bSelected ? 0 : 1;
        } else if (fTheta > 0.62 + fMargin) {
            nOutside += bSelected ? 1 : 0;
        } else if (fPhi > 0.3 && fPhi < 1.5 && fTheta > 0.46 + fMargin && fTheta < 0.62 - fMargin) {
            nBetween += bSelected ? 1 : 0;
        }
    }
    EXPECT_EQ(nMissed, 0u) << "of the " << nInside << " faces inside the loop";
    EXPECT_EQ(nOutside, 0u) << "faces outside the loop selected";
    EXPECT_EQ(nBetween, 0u) << "faces between the loop and the stroke after the crossing selected";
}

// A curve left open goes on from its end: the next stroke, from there back
// to where it began, closes it and selects the inside.
TEST(FaceSelectionToolTest, ASecondStrokeClosesACurveLeftOpen)
{
    SelectionRig rig;
    auto pTool = rig.Start(ObjectOf(MakeSphereSurface(40, 60)));
    const std::vector<V3> vLoop = Latitude(0.5, 1.0, 40);
    for (int nStroke = 0; nStroke < 2; ++nStroke) {
        pTool->BeginSurfaceCurve();
        for (size_t k = nStroke == 0 ? 0 : 20; k <= (nStroke == 0 ? 20u : 40u); ++k) {
            pTool->AddSurfaceCurvePoint(SurfaceFrameAt(*pTool, vLoop[k]));
        }
        pTool->EndSurfaceCurve();
        EXPECT_EQ(pTool->GetSurfaceCurveOutcome(),
                  nStroke == 0 ? FaceSelectionTool::CurveOpen : FaceSelectionTool::CurveSelected);
    }
    EXPECT_TRUE(pTool->HasSelection());
    EXPECT_TRUE(pTool->GetSelection()->GetCurve().empty());
}

TEST(FaceSelectionToolTest, CreaseFloodOnACappedCylinderStopsAtTheCaps)
{
    SelectionRig rig;
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::CylinderGenerator cylinder;
    cylinder.m_nSegments = 4;
    cylinder.Generate(*pSurface->GetMesh());
    auto pTool = rig.Start(ObjectOf(pSurface));
    const xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    Triangles side, seed;
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (mesh.IsTriangle(t) && static_cast<int>(mesh.GetTriangleGroup(t)) == cylinder.m_nSideGroupID) {
            side.insert(t);
        }
    }
    ASSERT_FALSE(side.empty());
    seed.insert(*side.begin());
    pTool->SetSelection(seed, true, FaceSelectionTool::ReplaceSelection);
    pTool->SetExpandMode(FaceSelectionTool::CreaseAngle);
    ASSERT_TRUE(pTool->BeginExpandContract());
    pTool->SetExpandContractAmount(30.0f, false);  // no renderer: floods at once
    EXPECT_EQ(pTool->GetSelectedTriangles(), side);
    pTool->SetExpandContractAmount(0.0f, false);
    EXPECT_EQ(pTool->GetSelectedTriangles(), seed);
    pTool->SetExpandContractAmount(120.0f, false);  // clamped to 90: caps too
    EXPECT_EQ(pTool->GetExpandContractAmount(), 90.0f);
    EXPECT_GT(pTool->GetSelectedTriangles().size(), side.size());
    EXPECT_TRUE(pTool->EndExpandContract());
}

TEST(FaceSelectionToolTest, ColourFloodTakesTrianglesOfTheSeedsColour)
{
    SelectionRig rig;
    auto pSurface = MakeSphereSurface(12, 16);
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        V3 p;
        mesh.GetVertex(v, p);
        mesh.SetVertexColor(v, p.X() > 0.05f ? Wm4::Vector4f(1, 0, 0, 1) : Wm4::Vector4f(0, 0, 1, 1));
    }
    auto pTool = rig.Start(ObjectOf(pSurface));
    pTool->SetApplyImmediately(false);  // a renderer is bound: work waits for a frame
    unsigned nSeed = 0;
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (mesh.GetTriCentroid(t).X() > 0.8f) {
            nSeed = t;
            break;
        }
    }
    pTool->SetSelection({nSeed}, true, FaceSelectionTool::ReplaceSelection);
    pTool->SetExpandMode(FaceSelectionTool::VertexColor);
    ASSERT_TRUE(pTool->BeginExpandContract());
    pTool->SetExpandContractAmount(0.3f, false);
    EXPECT_EQ(pTool->GetSelectedTriangles().size(), 1u);
    pTool->EndExpandContract();  // the release floods before recording
    const Triangles flooded = pTool->GetSelectedTriangles();
    EXPECT_GT(flooded.size(), 10u);
    for (unsigned t : flooded) {
        const unsigned* pV = mesh.GetTriangle(t);
        for (int k = 0; k < 3; ++k) {
            Wm4::Vector4f c;
            mesh.GetVertexColor(pV[k], c);
            EXPECT_EQ(c.X(), 1.0f);
        }
    }
    rig.pHistory->PushInteractionGuard();
    rig.pHistory->Undo(false);
    EXPECT_EQ(pTool->GetSelectedTriangles(), Triangles({nSeed}));
}

TEST(FaceSelectionToolTest, GrowAppliesThePendingDistanceAtRelease)
{
    SelectionRig rig;
    auto pTool = rig.Start(ObjectOf(MakeSphereSurface(24, 32)));
    EXPECT_FALSE(pTool->BeginGeodesicGrow());  // nothing selected
    pTool->SetSize(0.1f);
    const Triangles seed = Paint(*pTool, V3(0.0f, 0.0f, 1.0f));
    pTool->SetApplyImmediately(false);
    ASSERT_TRUE(pTool->BeginGeodesicGrow());
    pTool->SetGrowDistance(3.0f, false);
    EXPECT_EQ(pTool->GetSelectedTriangles(), seed);
    pTool->EndGeodesicGrow();
    EXPECT_GT(pTool->GetSelectedTriangles().size(), seed.size());
    EXPECT_FLOAT_EQ(pTool->GetGrowDistance(), 3.0f);
}

// A box with its corner (1, 1, 1) towards the eye; the three far faces are
// split by the diagonal through the hidden corner (0, 0, 0), except that with
// bOtherDiagonal the z = 0 face is split by its other diagonal, giving a far
// triangle whose three corners are all on the silhouette.
std::shared_ptr<MeshSO> CornerBox(bool bOtherDiagonal)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    for (int i = 0; i < 8; ++i) {
        mesh.AppendVertex(V3((i & 1) ? 1.0f : 0.0f, (i & 2) ? 1.0f : 0.0f, (i & 4) ? 1.0f : 0.0f));
    }
    const unsigned faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (int f = 0; f < 6; ++f) {
        const unsigned* q = faces[f];
        if (f == 0 && bOtherDiagonal) {
            mesh.AppendTriangle(q[1], q[2], q[3]);
            mesh.AppendTriangle(q[1], q[3], q[0]);
        } else {
            mesh.AppendTriangle(q[0], q[1], q[2]);
            mesh.AppendTriangle(q[0], q[2], q[3]);
        }
    }
    return ObjectOf(pSurface);
}

TEST(FaceSelectionToolTest, SelectVisibleFromACorner)
{
    for (bool bOther : {false, true}) {
        SCOPED_TRACE(bOther);
        SelectionRig rig;
        const V3 vEye(4.5f, 4.0f, 5.0f);
        V3 z = V3(0.5f, 0.5f, 0.5f) - vEye;
        z.Normalize();
        V3 x = V3(0, 1, 0).Cross(z);
        x.Normalize();
        const V3 y = z.Cross(x);
        rig.Look(vEye, x, y, z);
        auto pTool = rig.Start(CornerBox(bOther));
        pTool->SelectVisible(true, FaceSelectionTool::ReplaceSelection);
        const Triangles expected = bOther ? Triangles{0, 2, 3, 6, 7, 10, 11} : Triangles{2, 3, 6, 7, 10, 11};
        EXPECT_EQ(pTool->GetSelectedTriangles(), expected);
    }
}

TEST(FaceSelectionToolTest, SelectVisibleWithEverythingBehindTheCamera)
{
    for (int nMode : {FaceSelectionTool::AddToSelection, FaceSelectionTool::ReplaceSelection}) {
        SelectionRig rig;
        rig.Look(V3(0, 0, 5), V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1));  // looking away
        auto pTool = rig.Start(CornerBox(false));
        pTool->SetSelection({0, 1}, false, FaceSelectionTool::ReplaceSelection);
        pTool->SelectVisible(true, nMode);
        EXPECT_EQ(pTool->GetSelectedTriangles().empty(), nMode == FaceSelectionTool::ReplaceSelection);
    }
}

TEST(FaceSelectionToolTest, ParametersClampResetAndReflect)
{
    SelectionRig rig;
    auto pTool = rig.Start(ObjectOf(MakeSphereSurface(8, 8)));
    ToolParameterSet& set = *pTool->GetParameterSet();
    struct Row {
        float fIn, fOut;
    };
    for (const Row& r : {Row{120.0f, 90.0f}, Row{-5.0f, 0.0f}, Row{45.0f, 45.0f}}) {
        set.SetFloatValue(ISelectionFilterProp::kCreaseAngleThreshold, r.fIn);
        float f = -1.0f;
        ASSERT_TRUE(set.GetFloatValue(ISelectionFilterProp::kCreaseAngleThreshold, f));
        EXPECT_EQ(f, r.fOut);
    }
    set.SetBooleanValue(ISelectionFilterProp::kAllowBackFaces, true);
    set.SetBooleanValue(ISelectionFilterProp::kRestrictToExterior, false);
    set.SetIntValue(ISelectionFilterProp::kExpandMode, 2);
    set.ResetToDefaults(ISelectionFilterProp::GetParameterGroupName());
    float fCrease = -1.0f;
    bool bBack = false, bExterior = true;
    int nMode = 0;
    set.GetFloatValue(ISelectionFilterProp::kCreaseAngleThreshold, fCrease);
    set.GetBooleanValue(ISelectionFilterProp::kAllowBackFaces, bBack);
    set.GetBooleanValue(ISelectionFilterProp::kRestrictToExterior, bExterior);
    set.GetIntValue(ISelectionFilterProp::kExpandMode, nMode);
    EXPECT_EQ(fCrease, 0.0f);
    EXPECT_TRUE(bBack);
    EXPECT_FALSE(bExterior);
    EXPECT_EQ(nMode, 2);
    if (rig.pManager->GetBrushSettingsManager() != nullptr) {
        EXPECT_EQ(rig.pManager->GetBrushSettingsManager()->GetCreaseAngleThreshold(), 0.0f);
    }

    // An inactive tool ignores its setters.
    FaceSelectionTool idle;
    idle.SetSize(3.0f);
    EXPECT_EQ(idle.GetSize(), 0.0f);

    // The reflection through the plane (p, n): I - 2nn^T and 2(n.p)n.
    V3 n(1.0f, 2.0f, 2.0f);
    n.Normalize();
    const V3 p(0.5f, -1.0f, 2.0f);
    pTool->ITransformable_SetOrigin(p);
    pTool->SetNormal(n);
    const std::array<float, 16> m = pTool->GetSymmetryReflection();
    const V3 origin = pTool->ITransformable_GetFrame().GetOrigin();
    const V3 normal = pTool->ITransformable_GetFrame().GetZAxis();
    EXPECT_NEAR((normal - n).Length(), 0.0f, 1e-5f);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(m[r * 4 + c], (r == c ? 1.0f : 0.0f) - 2.0f * n[r] * n[c], 1e-5f);
        }
        EXPECT_NEAR(m[r * 4 + 3], 2.0f * n.Dot(origin) * n[r], 1e-5f);
        EXPECT_EQ(m[12 + r], 0.0f);
    }
    EXPECT_EQ(m[15], 1.0f);
    // A point on the plane stays, a point off it goes to its mirror.
    const V3 q = p + 0.7f * n;
    V3 reflected;
    for (int r = 0; r < 3; ++r) {
        reflected[r] = m[r * 4] * q.X() + m[r * 4 + 1] * q.Y() + m[r * 4 + 2] * q.Z() + m[r * 4 + 3];
    }
    EXPECT_NEAR((reflected - (p - 0.7f * n)).Length(), 0.0f, 1e-5f);
}

TEST(FaceSelectionToolTest, SetSelectionSequenceActionAccumulatesAndNeedsATarget)
{
    SelectionRig rig;
    auto pObject = ObjectOf(MakeSphereSurface(8, 8));
    rig.pScene->AddSceneObject(pObject, false);
    SetSelectionSequenceAction action;
    action.SetSelection(pObject, {1, 2});
    action.SetSelection(pObject, {2, 5, -1});
    EXPECT_EQ(action.GetTriangles(), std::set<int>({1, 2, 5}));
    EXPECT_EQ(action.GetName(), "SetSelection");

    auto pFlip = std::make_shared<FaceSelectionTool>();
    std::shared_ptr<Tool> pNew;
    const std::shared_ptr<ToolSequenceAction> pClone = action.Clone();
    pClone->Run(pNew, rig.pManager, {pFlip});
    EXPECT_EQ(pNew, nullptr);
    EXPECT_TRUE(rig.pScene->GetSelection().empty());

    action.Run(pNew, rig.pManager, {pFlip});
    auto pTool = std::dynamic_pointer_cast<FaceSelectionTool>(pNew);
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetSelectedTriangles(), Triangles({1, 2, 5}));
    ASSERT_EQ(rig.pScene->GetSelection().size(), 1u);
    EXPECT_EQ(rig.pScene->GetSelection()[0], pObject);
}

TEST(FaceSelectionToolTest, SetSelectionSequenceActionRecordsNoSelectionStep)
{
    // The history after the action's run is what selecting the object and
    // the bare activation of the face-selection tool on it record: the
    // triangles arrive without a step of their own.
    uint32_t nRecorded[2] = {0, 0};
    for (int nRun = 0; nRun < 2; ++nRun) {
        SelectionRig rig;
        auto pObject = ObjectOf(MakeSphereSurface(8, 8));
        rig.pScene->AddSceneObject(pObject, false);
        rig.pHistory->PushInteractionGuard();
        const uint32_t nBefore = rig.pHistory->GetSize();
        std::shared_ptr<Tool> pNew;
        if (nRun == 0) {
            rig.pScene->SelectObject(pObject, false, true);
            pNew = rig.pManager->ActivateTool(FaceSelectionTool::TypeID, {pObject}, nullptr, nullptr, false);
        } else {
            SetSelectionSequenceAction action;
            action.SetSelection(pObject, {3, 1, 4});
            action.Run(pNew, rig.pManager, {std::make_shared<FaceSelectionTool>()});
            auto pTool = std::dynamic_pointer_cast<FaceSelectionTool>(pNew);
            ASSERT_NE(pTool, nullptr);
            EXPECT_EQ(pTool->GetSelectedTriangles(), Triangles({1, 3, 4}));
        }
        ASSERT_NE(pNew, nullptr);
        nRecorded[nRun] = rig.pHistory->GetSize() - nBefore;
    }
    EXPECT_EQ(nRecorded[1], nRecorded[0]);
}

TEST(FaceSelectionToolTest, WholeSelectionCommandsAreOneStepEach)
{
    SelectionRig rig;
    auto pTool = rig.Start(ObjectOf(MakeSphereSurface(12, 16)));
    pTool->SetSelection({20}, true, FaceSelectionTool::ReplaceSelection);
    rig.pHistory->PushInteractionGuard();
    struct Step {
        const char* pName;
        std::function<void()> run;
    };
    const std::vector<Step> steps = {
        {"grow one ring", [&] { pTool->GrowSelectionOneRing(true, 1); }},
        {"contract one ring", [&] { pTool->ContractSelectionOneRing(true, 1); }},
        {"grow two rings", [&] { pTool->GrowSelectionOneRing(true, 2); }},
        {"connected", [&] { pTool->SelectConnectedOrAll(true, true); }},
    };
    std::vector<Triangles> vStates{pTool->GetSelectedTriangles()};
    for (const Step& s : steps) {
        s.run();
        rig.pHistory->PushInteractionGuard();
        vStates.push_back(pTool->GetSelectedTriangles());
    }
    EXPECT_GT(vStates[1].size(), vStates[0].size());
    EXPECT_EQ(vStates[2], vStates[0]);
    EXPECT_EQ(vStates[4].size(), 2u * 16u * 11u);
    for (size_t k = steps.size(); k > 0; --k) {
        SCOPED_TRACE(steps[k - 1].pName);
        rig.pHistory->Undo(false);
        EXPECT_EQ(pTool->GetSelectedTriangles(), vStates[k - 1]);
    }
}

}  // namespace
}  // namespace test
}  // namespace fc
