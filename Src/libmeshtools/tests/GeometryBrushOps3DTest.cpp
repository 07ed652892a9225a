#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BrushTestUtil.h"
#include "Brushes/BrushContext.h"
#include "Brushes/BrushROI.h"
#include "Brushes/BrushSettings.h"
#include "Brushes/ColorBrushOps.h"
#include "Brushes/GeometryBrushOps3D.h"
#include "Brushes/StandardBrushOps3D.h"
#include "mesh/surface/ISpatialTargetQuery.h"
#include "mesh_processing/MeshRefinement.h"
#include "platform/DebugOutput.h"

using brushtest::GridID;
using brushtest::Pos;
using Wm4::Vector3f;
using xgm::BrushOperation3D;
using xgm::BrushROI;
using xgm::BrushSettings;
using xgm::ScalarStamp3D;
using xgm::VFTriangleMesh;

namespace {

constexpr float kTol = 1e-6f;

void ExpectNear(const Vector3f& expected, const Vector3f& actual, float fTol, const std::string& sWhat)
{
    EXPECT_NEAR(expected.X(), actual.X(), fTol) << sWhat;
    EXPECT_NEAR(expected.Y(), actual.Y(), fTol) << sWhat;
    EXPECT_NEAR(expected.Z(), actual.Z(), fTol) << sWhat;
}

BrushSettings SettingsOf(float fStrength, int nIterations, bool bInvert = false)
{
    BrushSettings settings;
    settings.fStrength = fStrength;
    settings.nIterations = nIterations;
    settings.bInvert = bInvert;
    return settings;
}

std::vector<Vector3f> Positions(const VFTriangleMesh& mesh)
{
    std::vector<Vector3f> v;
    for (unsigned i : brushtest::AllVertices(mesh)) {
        v.push_back(Pos(mesh, i));
    }
    return v;
}

// A target that answers the point of the plane z = fHeight straight below or
// above, or nothing.
class PlaneTarget : public xgm::ISpatialTargetQuery
{
public:
    explicit PlaneTarget(float fHeight, bool bFinds = true) : m_fHeight(fHeight), m_bFinds(bFinds) {}
    bool FindNearestPoint(const Vector3f& vPoint, Vector3f& vNearest, Vector3f*, float) override
    {
        vNearest = Vector3f(vPoint.X(), vPoint.Y(), m_fHeight);
        return m_bFinds;
    }

private:
    float m_fHeight;
    bool m_bFinds;
};

// ---- Attract ----------------------------------------------------------------------------------------

TEST(GeometryBrushOps3DTest, AttractStepsTowardTheTargetButNeverPastIt)
{
    struct Row
    {
        const char* pName;
        float fHeight;
        float fWeight;
        bool bInvert;
        float fExpectedZ;
    };
    // r 1, s 0.5: step limit r 0.05 s^2 = 0.0125.
    const Row rows[] = {
        {"far target", 1.0f, 1.0f, false, 0.0125f},
        {"near target", 0.01f, 1.0f, false, 0.01f},
        {"target below", -1.0f, 1.0f, false, -0.0125f},
        {"half weight", 1.0f, 0.5f, false, 0.00625f},
        {"inverted far", 1.0f, 1.0f, true, -0.0125f},
        {"inverted near", 0.01f, 1.0f, true, -0.01f},
        {"on the target", 0.0f, 1.0f, false, 0.0f},
    };
    for (const Row& row : rows) {
        VFTriangleMesh mesh;
        brushtest::MakeGrid(mesh);
        BrushROI roi;
        roi.vVertices = brushtest::AllVertices(mesh);
        xgm::BrushContext context;
        context.pMesh = &mesh;
        context.pProjectionTarget = std::make_shared<PlaneTarget>(row.fHeight);
        xgm::AttractOp3D op;
        op.Apply(context, roi, SettingsOf(0.5f, 5, row.bInvert),
                 brushtest::SpotStamp(1.0f, Vector3f(0, 0, 0), row.fWeight), nullptr);
        EXPECT_NEAR(row.fExpectedZ, Pos(mesh, GridID(0, 0)).Z(), kTol) << row.pName;
        EXPECT_EQ(0.0f, Pos(mesh, GridID(1, 0)).Z()) << row.pName;
        EXPECT_EQ(std::vector<unsigned>{GridID(0, 0)}, roi.vModified) << row.pName;
    }
}

TEST(GeometryBrushOps3DTest, AttractWithoutTargetDoesNothingAtAll)
{
    VFTriangleMesh mesh;
    brushtest::MakeGrid(mesh);
    BrushROI roi;
    roi.vVertices = brushtest::AllVertices(mesh);
    roi.vModified = {42};
    xgm::BrushContext context;
    context.pMesh = &mesh;
    xgm::AttractOp3D op;
    op.Apply(context, roi, SettingsOf(0.5f, 5), brushtest::FlatStamp(1.0f, 1.0f), nullptr);
    EXPECT_EQ(std::vector<unsigned>{42}, roi.vModified);
    EXPECT_TRUE(roi.vWeights.empty());

    // A target that finds no point leaves the vertices where they are.
    context.pProjectionTarget = std::make_shared<PlaneTarget>(1.0f, false);
    const std::vector<Vector3f> vBefore = Positions(mesh);
    op.Apply(context, roi, SettingsOf(0.5f, 5), brushtest::FlatStamp(1.0f, 1.0f), nullptr);
    EXPECT_EQ(vBefore, Positions(mesh));
    EXPECT_EQ(roi.vVertices, roi.vModified);
}

// ---- GroupBoundarySmooth ------------------------------------------------------------------------------

void MakeRandomPatch(VFTriangleMesh& mesh, unsigned nSeed)
{
    brushtest::MakeGrid(mesh);
    std::mt19937 rng(nSeed);
    std::uniform_real_distribution<float> height(-0.3f, 0.3f);
    for (unsigned v : brushtest::AllVertices(mesh)) {
        brushtest::Lift(mesh, v, height(rng));
    }
}

TEST(GeometryBrushOps3DTest, GroupBoundarySmoothIsRobustSmoothOnOneGroup)
{
    for (unsigned nSeed = 1; nSeed <= 3; ++nSeed) {
        VFTriangleMesh a, b;
        MakeRandomPatch(a, nSeed);
        MakeRandomPatch(b, nSeed);
        const auto pStamp = std::make_shared<brushtest::FunctionStamp>(
            2.5f, [](const Vector3f& p) { return std::max(0.0f, 1.0f - 0.3f * (p.X() * p.X() + p.Y() * p.Y())); });
        BrushROI r1, r2;
        r1.vVertices = r2.vVertices = brushtest::AllVertices(a);
        xgm::BrushContext c1, c2;
        c1.pMesh = &a;
        c2.pMesh = &b;
        xgm::GroupBoundarySmoothOp3D group;
        xgm::RobustSmoothOp3D robust;
        group.Apply(c1, r1, SettingsOf(0.7f, 3), pStamp, nullptr);
        robust.Apply(c2, r2, SettingsOf(0.7f, 3), pStamp, nullptr);
        const std::vector<Vector3f> pa = Positions(a), pb = Positions(b);
        for (size_t i = 0; i < pa.size(); ++i) {
            ExpectNear(pb[i], pa[i], 0.0f, "seed " + std::to_string(nSeed) + " vertex " + std::to_string(i));
        }
        EXPECT_NE(Positions(a), [&] {
            VFTriangleMesh c;
            MakeRandomPatch(c, nSeed);
            return Positions(c);
        }());
        EXPECT_EQ(r2.vModified, r1.vModified);
        for (bool bBorder : group.GetGroupBorderBits()) {
            EXPECT_FALSE(bBorder);
        }
    }
}

// The left half of the grid in group 1: the vertices on x = 0 are group
// borders and slide toward their border neighbours at a tenth of the step.
TEST(GeometryBrushOps3DTest, GroupBordersMoveAlongThemselvesAtATenth)
{
    struct Row
    {
        const char* pName;
        bool bGroups;
        float fExpectedZ;
    };
    // s 0.5, k 1, coefficient 1 (a single vertex): 0.4 (1 - 0.25) without
    // groups, 0.4 (1 - 0.025) on the border.
    const Row rows[] = {{"one group", false, 0.3f}, {"on a group border", true, 0.39f}};
    for (const Row& row : rows) {
        VFTriangleMesh mesh;
        brushtest::MakeGrid(mesh);
        if (row.bGroups) {
            for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
                unsigned nV[3];
                mesh.GetTriangle(t, nV);
                const float fCentreX = (Pos(mesh, nV[0]).X() + Pos(mesh, nV[1]).X() + Pos(mesh, nV[2]).X()) / 3.0f;
                mesh.SetTriangleGroup(t, fCentreX < 0.0f ? 1u : 0u);
            }
        }
        brushtest::Lift(mesh, GridID(0, 0), 0.4f);
        BrushROI roi;
        roi.vVertices = brushtest::AllVertices(mesh);
        xgm::GroupBoundarySmoothOp3D op;
        op.ApplyToMesh(mesh, roi, SettingsOf(0.5f, 1), brushtest::SpotStamp(2.0f, Vector3f(0, 0, 0.4f)), nullptr);
        EXPECT_NEAR(row.fExpectedZ, Pos(mesh, GridID(0, 0)).Z(), kTol) << row.pName;
        EXPECT_EQ(row.bGroups, static_cast<bool>(op.GetGroupBorderBits()[GridID(0, 0)])) << row.pName;
    }
}

// ---- ZipperEdge -----------------------------------------------------------------------------------------

// The triangles whose three vertices all lie in the grid's inner 3x3 block.
std::vector<unsigned> InnerTriangles(const VFTriangleMesh& mesh)
{
    std::vector<unsigned> vTriangles;
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (!mesh.IsTriangle(t)) {
            continue;
        }
        unsigned nV[3];
        mesh.GetTriangle(t, nV);
        bool bInner = true;
        for (unsigned v : nV) {
            const Vector3f p = Pos(mesh, v);
            bInner = bInner && std::fabs(p.X()) <= 1.0f && std::fabs(p.Y()) <= 1.0f;
        }
        if (bInner) {
            vTriangles.push_back(t);
        }
    }
    return vTriangles;
}

// The triangles with an open edge inside the grid's inner 3x3 block (on a
// holed grid: the hole's rim, none on the outer border).
std::vector<unsigned> HoleRimTriangles(const VFTriangleMesh& mesh)
{
    const auto inner = [&](unsigned v) {
        const Vector3f p = Pos(mesh, v);
        return std::fabs(p.X()) <= 1.0f && std::fabs(p.Y()) <= 1.0f;
    };
    std::vector<unsigned> vTriangles;
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (!mesh.IsTriangle(t)) {
            continue;
        }
        unsigned nV[3];
        mesh.GetTriangle(t, nV);
        for (int j = 0; j < 3; ++j) {
            const unsigned a = nV[j], b = nV[(j + 1) % 3];
            if (inner(a) && inner(b) && mesh.IsBoundaryEdge(a, b)) {
                vTriangles.push_back(t);
                break;
            }
        }
    }
    return vTriangles;
}

// The grid with the six triangles around its centre removed: a hole whose
// boundary is one closed chain.
void MakeHoledGrid(VFTriangleMesh& mesh)
{
    brushtest::MakeGrid(mesh);
    const unsigned c = GridID(0, 0);
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        unsigned nV[3];
        mesh.GetTriangle(t, nV);
        if (nV[0] == c || nV[1] == c || nV[2] == c) {
            mesh.RemoveTriangle(t);
        }
    }
    mesh.UpdateBoundaryFlags();
}

// Appends a 4x2 strip (two rows of four vertices, spacing 1) at height y0.
void AppendStrip(VFTriangleMesh& mesh, float y0)
{
    const Vector3f n(0.0f, 0.0f, 1.0f);
    const unsigned nFirst = mesh.GetMaxVertexID();
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            mesh.AppendVertex(Vector3f(static_cast<float>(x), y0 + static_cast<float>(y), 0.0f), &n);
        }
    }
    for (unsigned x = 0; x < 3; ++x) {
        const unsigned a = nFirst + x;
        mesh.AppendTriangle(a, a + 1, a + 5);
        mesh.AppendTriangle(a, a + 5, a + 4);
    }
}

struct ZipRun
{
    std::vector<Vector3f> vBefore;
    std::vector<Vector3f> vAfter;
    std::string sDebug;
    BrushROI roi;
};

ZipRun RunZipper(VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles, float fRadius, float fStrength)
{
    ZipRun run;
    run.vBefore = Positions(mesh);
    run.roi.vVertices = brushtest::AllVertices(mesh);
    run.roi.vTriangles = vTriangles;
    xgm::BrushContext context;
    context.pMesh = &mesh;
    xgm::DebugOutputCapture capture;
    xgm::ZipperEdgeOp3D op;
    op.Apply(context, run.roi, SettingsOf(fStrength, 5), brushtest::FlatStamp(fRadius, 1.0f), nullptr);
    run.vAfter = Positions(mesh);
    run.sDebug = capture.Text();
    return run;
}

std::vector<unsigned> AllTriangles(const VFTriangleMesh& mesh)
{
    std::vector<unsigned> v;
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (mesh.IsTriangle(t)) {
            v.push_back(t);
        }
    }
    return v;
}

// Nothing moves: a closed chain, a chain of three vertices, no boundary edge
// at all. Every vertex under the brush is still listed.
TEST(GeometryBrushOps3DTest, ZipperLeavesClosedShortAndMissingChainsAlone)
{
    struct Row
    {
        const char* pName;
        std::function<void(VFTriangleMesh&)> make;
        std::function<std::vector<unsigned>(const VFTriangleMesh&)> triangles;
        bool bSingleSpanLine;
    };
    const Row rows[] = {
        {"closed hole boundary", MakeHoledGrid, HoleRimTriangles, true},
        // The corner quad: its two triangles share the corner vertex, and
        // their boundary edges make the chain (-1,-2) (-2,-2) (-2,-1).
        {"three-vertex chain", brushtest::MakeGrid,
         [](const VFTriangleMesh&) { return std::vector<unsigned>{0, 1}; }, true},
        {"no boundary edge", brushtest::MakeGrid, InnerTriangles, false},
    };
    for (const Row& row : rows) {
        VFTriangleMesh mesh;
        row.make(mesh);
        ZipRun run = RunZipper(mesh, row.triangles(mesh), 4.0f, 1.0f);
        EXPECT_EQ(run.vBefore, run.vAfter) << row.pName;
        EXPECT_EQ(row.bSingleSpanLine, run.sDebug.find("[Single span]\n") != std::string::npos) << row.pName;
        EXPECT_EQ(std::string::npos, run.sDebug.find("SPLIT SPANS")) << row.pName;
        EXPECT_EQ(run.roi.vVertices, run.roi.vModified) << row.pName;
    }
}

// The vertex ids the single-span line printed, in chain order.
std::vector<unsigned> PrintedChain(const std::string& sDebug)
{
    const std::string sHead = "[Single span]\n";
    const size_t nStart = sDebug.find(sHead);
    if (nStart == std::string::npos) {
        return {};
    }
    const size_t nFrom = nStart + sHead.size();
    std::istringstream text(sDebug.substr(nFrom, sDebug.find('\n', nFrom) - nFrom));
    std::vector<unsigned> vChain;
    for (unsigned v; text >> v;) {
        vChain.push_back(v);
    }
    return vChain;
}

// One open chain of seven vertices (the bottom row of the grid with the two
// side edges): split where the walked length first exceeds half of 6, the
// split vertex stays, the halves move toward each other.
TEST(GeometryBrushOps3DTest, ZipperSplitsASingleOpenChainAndClosesItOnItself)
{
    VFTriangleMesh mesh;
    brushtest::MakeGrid(mesh);
    std::vector<unsigned> vBottomRow;
    for (unsigned t = 0; t < 8; ++t) {
        vBottomRow.push_back(t);
    }
    ZipRun run = RunZipper(mesh, vBottomRow, 4.0f, 1.0f);  // step limit 0.2

    const std::vector<unsigned> vChain = PrintedChain(run.sDebug);
    ASSERT_EQ(7u, vChain.size());
    // Segments of length 1: the walk first exceeds 3 at the fifth vertex.
    const unsigned nSplit = vChain[4];
    const std::string sSplit = "SPLIT SPANS - new sizes are 4 2 - split VID is " + std::to_string(nSplit) +
                               " (orig size is 7)\n";
    EXPECT_NE(std::string::npos, run.sDebug.find(sSplit)) << run.sDebug;

    EXPECT_EQ(run.vBefore[nSplit], run.vAfter[nSplit]) << "the split vertex stays";
    // Every other chain vertex moves by the step limit toward the nearest
    // vertex of the other half, so the two ends of the chain approach.
    for (size_t j = 0; j < vChain.size(); ++j) {
        if (j == 4) {
            continue;
        }
        const float fMoved = (run.vAfter[vChain[j]] - run.vBefore[vChain[j]]).Length();
        EXPECT_NEAR(0.2f, fMoved, kTol) << "chain vertex " << j;
    }
    const float fEndsBefore = (run.vBefore[vChain.front()] - run.vBefore[vChain.back()]).Length();
    const float fEndsAfter = (run.vAfter[vChain.front()] - run.vAfter[vChain.back()]).Length();
    EXPECT_LT(fEndsAfter, fEndsBefore);
    // Vertices off the chain stay.
    EXPECT_EQ(run.vBefore[GridID(0, 0)], run.vAfter[GridID(0, 0)]);
}

// A chain whose first segment alone is longer than half of it splits at its
// second vertex (walked from the other end, the long segment comes last and
// the split falls on the last vertex).
TEST(GeometryBrushOps3DTest, ZipperSplitsAfterALongFirstSegment)
{
    VFTriangleMesh mesh;
    brushtest::MakeGrid(mesh);
    std::vector<unsigned> vBottomRow;
    for (unsigned t = 0; t < 8; ++t) {
        vBottomRow.push_back(t);
    }
    // The left side edge becomes 22 long, the rest of the chain is 5.
    const unsigned nLongEnd = GridID(-2, -1);
    Vector3f p = Pos(mesh, nLongEnd);
    p.Y() = 20.0f;
    mesh.SetVertex(nLongEnd, p);
    ZipRun run = RunZipper(mesh, vBottomRow, 4.0f, 1.0f);
    const std::vector<unsigned> vChain = PrintedChain(run.sDebug);
    ASSERT_EQ(7u, vChain.size());
    std::string sExpected;
    if (vChain.front() == nLongEnd) {
        sExpected = "SPLIT SPANS - new sizes are 1 5 - split VID is " + std::to_string(vChain[1]);
    } else {
        ASSERT_EQ(nLongEnd, vChain.back());
        sExpected = "SPLIT SPANS - new sizes are 6 0 - split VID is " + std::to_string(vChain[6]);
    }
    EXPECT_NE(std::string::npos, run.sDebug.find(sExpected + " (orig size is 7)\n")) << run.sDebug;
}

// Two strips 0.1 apart: two spans. Facing vertices close the gap by at most
// half of it from either side, so with a large step they meet and never
// cross; with a small step each moves by the step.
TEST(GeometryBrushOps3DTest, ZipperClosesATwoSidedCrackByHalfFromEachSide)
{
    struct Row
    {
        float fRadius, fStrength;
        float fExpectedStep;
    };
    const Row rows[] = {{4.0f, 1.0f, 0.05f}, {0.4f, 1.0f, 0.02f}};
    for (const Row& row : rows) {
        VFTriangleMesh mesh;
        AppendStrip(mesh, 0.0f);
        AppendStrip(mesh, 1.1f);
        mesh.UpdateBoundaryFlags();
        ZipRun run = RunZipper(mesh, AllTriangles(mesh), row.fRadius, row.fStrength);
        EXPECT_EQ(std::string::npos, run.sDebug.find("[Single span]"));
        for (unsigned x = 0; x < 4; ++x) {
            const unsigned lower = 4 + x, upper = 8 + x;  // the rows that face each other
            EXPECT_NEAR(1.0f + row.fExpectedStep, run.vAfter[lower].Y(), kTol) << x;
            EXPECT_NEAR(1.1f - row.fExpectedStep, run.vAfter[upper].Y(), kTol) << x;
            EXPECT_LE(run.vAfter[lower].Y(), run.vAfter[upper].Y() + kTol) << "crossed at " << x;
        }
    }
}

// ---- defaults, names and remesher set-up ----------------------------------------------------------------

TEST(GeometryBrushOps3DTest, DefaultsNamesAndRefinement)
{
    struct Row
    {
        std::function<std::shared_ptr<BrushOperation3D>()> make;
        const char* pClass;
        const char* pDisplay;
        bool bShaping;
        float fStrength;
        int nIterations;
        float fReduce, fRefineSmoothing;
        float fScale;  // q of the refinement rule
    };
    const Row rows[] = {
        {[] { return std::make_shared<xgm::AttractOp3D>(); }, "AttractOp3D", "Attract", true, 0.5f, 5, 0.25f, 0.1f,
         0.3f},
        {[] { return std::make_shared<xgm::GroupBoundarySmoothOp3D>(); }, "GroupBoundarySmoothOp3D",
         "GroupBoundarySmoothOp3D", false, 0.5f, 5, 0.25f, 0.1f, 0.5f},
        {[] { return std::make_shared<xgm::ZipperEdgeOp3D>(); }, "ZipperEdgeOp3D", "ZipperEdge", true, 0.5f, 5, 0.25f,
         0.1f, 0.3f},
        {[] { return std::make_shared<xgm::PaintVertexOp3D>(); }, "PaintVertexOp3D", "PaintVertex", true, 1.0f, 1, 0.25f,
         0.75f, 0.3f},
    };
    for (const Row& row : rows) {
        const auto pOp = row.make();
        BrushSettings s;
        s.fRefinement = 0.33f;
        s.bVolumetric = false;
        s.bHoldBoundary = true;
        s.fDepth = 0.9f;
        pOp->GetDefaultSettings(s);
        EXPECT_EQ(row.pClass, pOp->GetClassName());
        EXPECT_EQ(row.pDisplay, pOp->GetDisplayName());
        EXPECT_EQ(row.bShaping, pOp->IsShapingOperation()) << row.pClass;
        EXPECT_TRUE(pOp->FollowsSurface()) << row.pClass;
        EXPECT_EQ(row.fStrength, s.fStrength) << row.pClass;
        EXPECT_EQ(row.nIterations, s.nIterations) << row.pClass;
        EXPECT_EQ(0.5f, s.fRefinement) << row.pClass;
        EXPECT_EQ(row.fReduce, s.fReduce) << row.pClass;
        EXPECT_EQ(row.fRefineSmoothing, s.fRefineSmoothing) << row.pClass;
        EXPECT_FALSE(s.bHoldBoundary) << row.pClass;
        EXPECT_EQ(0.9f, s.fDepth) << row.pClass;
        // Only the three geometry operations switch volumetric on.
        EXPECT_EQ(std::string(row.pClass) != "PaintVertexOp3D", s.bVolumetric) << row.pClass;
        EXPECT_EQ(row.pClass, pOp->Copy()->GetClassName());

        xgm::MeshRefinement refinement;
        BrushSettings r;
        r.fRefinement = 0.5f;
        r.fReduce = 0.2f;
        pOp->SetupRefinement(refinement, r, brushtest::FlatStamp(2.0f, 1.0f));
        EXPECT_NEAR(2.0f * row.fScale, refinement.GetMaxEdgeLength(), kTol) << row.pClass;
        EXPECT_NEAR(2.0f * row.fScale * 0.1f, refinement.GetMinEdgeLength(), kTol) << row.pClass;
    }
}

}  // namespace
