// The smooth tool in a real tools context on a noisy planar patch: what the
// three strengths do to the selected region (and that nothing outside it
// moves), exact undo, the hold of each smoothing type, the clamps, reset, the
// type kept across activations, what a value change makes the solver rebuild,
// the smooth initializer's hand-over and refusal, the builder's refusal of an
// empty face selection, the face selection restored after accept, and a
// failed solve at accept.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/ToolSequenceActions.h"
#include "EditTools/CreateFaceGroupTool.h"
#include "EditTools/SmoothTool.h"
#include "EditTools/SmoothToolInitializers.h"
#include "ShellTestKit.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/ThinPlateDeformer.h"
#include "mesh_processing/ThinPlateRegionSmoother.h"

namespace fc {
namespace test {
namespace {

using V3 = Wm4::Vector3f;

// The coordinates run from 0 to 31, giving 1024 vertices and 31 * 31 * 2 = 1922 triangles. The
// limits 4 to 27 and 8 to 23 in the helpers below are fitted to this size, so they have to change
// with it.
constexpr int kGrid = 32;  // vertices per side, spacing 1

// A flat kGrid x kGrid patch in the XY plane whose vertices are moved along
// the normal (Z) by noise in [-0.05, 0.05] from a fixed sequence.
std::shared_ptr<MeshSO> MakeNoisyPatch()
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    // The seed is local, so each patch carries the same noise and the cases of a table start from
    // equal meshes.
    uint32_t x = 12345u;
    auto noise = [&x] {
        // A linear congruential step. Unsigned overflow wraps modulo 2^32 by definition, so the
        // sequence is the same on each platform. The capture by reference carries the state from
        // one vertex to the next.
        x = x * 214013u + 2531011u;
        // Fifteen upper bits give 0 to 32767, which is scaled to 0 to 1, shifted to -0.5 to 0.5
        // and shrunk to a tenth. So 0 becomes -0.05 and 32767 becomes 0.05.
        return (static_cast<float>((x >> 16) & 0x7FFF) / 32767.0f - 0.5f) * 0.1f;
    };
    for (int j = 0; j < kGrid; ++j) {
        for (int i = 0; i < kGrid; ++i) {
            // Appended row by row, so vertex (i, j) has the ID j * kGrid + i that the triangle
            // loop relies on. X and Y stay whole numbers, which lets the helpers compare them with
            // exact limits.
            mesh.AppendVertex(V3(static_cast<float>(i), static_cast<float>(j), noise()));
        }
    }
    for (int j = 0; j + 1 < kGrid; ++j) {
        for (int i = 0; i + 1 < kGrid; ++i) {
            const unsigned a = static_cast<unsigned>(j * kGrid + i);
            // With i = 1 and j = 2, a is 65 and the cell becomes (65, 66, 98) and (65, 98, 97).
            // Both wind counterclockwise seen from +Z, so the patch has one consistent side.
            mesh.AppendTriangle(a, a + 1, a + 1 + kGrid);
            mesh.AppendTriangle(a, a + 1 + kGrid, a + kGrid);
        }
    }
    // Needs the finished triangles, so it comes after both loops.
    MeshUtils::EstimateNormals(mesh, 1, false);
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

// The triangles whose three corners lie in [4, 27] x [4, 27].
std::set<unsigned> CentreTriangles(const xgm::VFTriangleMesh& mesh)
{
    std::set<unsigned> area;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* t = mesh.GetTriangle(*it);
        bool bInside = true;
        for (int k = 0; k < 3; ++k) {
            // A triangle counts only when all its corners pass. The area is 23 x 23 cells, thus
            // 1058 triangles over 24 x 24 = 576 vertices.
            const V3& p = mesh.GetVertexRef(t[k]);
            bInside = bInside && p.X() >= 4.0f && p.X() <= 27.0f && p.Y() >= 4.0f && p.Y() <= 27.0f;
        }
        if (bInside) {
            area.insert(*it);
        }
    }
    return area;
}

// Returns a copy in which the index is the vertex ID, so a snapshot stays as it was when the mesh
// is changed later. Two snapshots can be compared entry by entry.
std::vector<V3> Positions(const xgm::VFTriangleMesh& mesh)
{
    std::vector<V3> v;
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        v.push_back(mesh.GetVertexRef(vID));
    }
    return v;
}

// The vertices of the area that the default three held rings inside its
// border (x or y 4, 5, 6, 25, 26, 27) leave free, and whose one-rings are free
// too: x and y in [8, 23].
std::set<unsigned> FreeVertices(const xgm::VFTriangleMesh& mesh)
{
    std::set<unsigned> free;
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        const V3& p = mesh.GetVertexRef(vID);
        // Vertices at 7 and 24 are free too, but their one-rings touch the held 6 and 25. Starting
        // one step further in leaves 16 x 16 = 256 vertices, the count asserted by the strength
        // test.
        if (p.X() >= 8.0f && p.X() <= 23.0f && p.Y() >= 8.0f && p.Y() <= 23.0f) {
            free.insert(vID);
        }
    }
    return free;
}

// The sum over the vertices of |p - mean of the one-ring|^2.
double UmbrellaEnergy(const xgm::VFTriangleMesh& mesh, const std::set<unsigned>& vertices)
{
    double dEnergy = 0.0;
    std::vector<unsigned> vRing;
    for (unsigned vID : vertices) {
        // An inner vertex of this grid has six neighbours placed evenly around it, so before
        // smoothing their mean has the same X and Y and the energy comes from the noise in Z
        // alone.
        mesh.GetVertexOneRing(vID, vRing, false);
        V3 mean(0, 0, 0);
        for (unsigned n : vRing) {
            mean += mesh.GetVertexRef(n);
        }
        // The division needs at least one neighbour. The sets passed in lie well inside the patch,
        // where that holds.
        mean /= static_cast<float>(vRing.size());
        dEnergy += (mesh.GetVertexRef(vID) - mean).SquaredLength();
    }
    return dEnergy;
}

// Compares entries up to the shorter length and returns 0 when either list is empty, so a change
// in vertex count does not show up here.
float MaxMove(const std::vector<V3>& a, const std::vector<V3>& b)
{
    float f = 0.0f;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        f = std::max(f, (a[i] - b[i]).Length());
    }
    return f;
}

// The rig for the tests on the noisy patch: both tools are registered, the patch is selected and
// its centre triangles are known. Accepting changes the mesh, so tests that loop over cases build
// a new rig for each.
struct SmoothRig : ShellRig
{
    SmoothRig()
    {
        RegisterBuilder(SmoothTool::TypeID, std::make_shared<SmoothToolBuilder>());
        RegisterBuilder(CreateFaceGroupTool::TypeID, std::make_shared<CreateFaceGroupToolBuilder>());
        pObject = AddSelected(MakeNoisyPatch());
        // Reads the mesh through pObject, so it has to follow the line that sets it.
        area = CentreTriangles(Mesh());
    }

    // Gives the live mesh of the object, so the same call shows the smoothed positions after an
    // accept.
    xgm::VFTriangleMesh& Mesh() { return *pObject->GetSurface()->GetMesh(); }

    /// The face selection holding the triangles, then the smooth tool started
    /// from it with the smooth initializer and, when asked, the selection
    /// restored after accept.
    std::shared_ptr<SmoothTool> Start(const std::set<unsigned>& triangles, bool bRestore = false)
    {
        // Kept as a member so that a test can tell the selection tool it started with from the one
        // restored after accept.
        pSelection = SelectFaces(triangles);
        if (pSelection == nullptr) {
            return nullptr;
        }
        FromFaceSelectionTool_SmoothInitializer initializer(pSelection);
        // The cast yields null both for a refused activation and for a tool of another type, so
        // callers have a single check to make.
        auto pTool = std::dynamic_pointer_cast<SmoothTool>(pManager->ActivateTool(
            SmoothTool::TypeID, pScene->GetSelection(), &initializer,
            bRestore ? std::make_shared<RestoreSelectionSequenceAction>() : nullptr, false));
        return pTool;
    }

    std::shared_ptr<MeshSO> pObject;
    std::set<unsigned> area;
    std::shared_ptr<FaceSelectionTool> pSelection;
};

// ---- what the strengths do ---------------------------------------------------------------------

struct StrengthCase
{
    const char* pName;
    int nType;
    float fSmooth;
    double dMaxEnergyRatio;  // after / before, at most
    double dMinEnergyRatio;  // after / before, at least
    float fMaxMove;          // largest move of any vertex, at most
};

TEST(SmoothToolTest, TheStrengthSetsWhatHappensInsideTheRegionAndNothingOutsideMoves)
{
    // The limits 1 - 1e-3 and 1 + 1e-3 pin the energy ratio at one, which means the shape is kept.
    // 0.2 demands that at least four fifths of the energy go, and 1.05 demands a growth of at
    // least five percent, with 1e9 as an open upper end. A move of 1.0 is one grid spacing.
    const StrengthCase cases[] = {
        {"smoothing 1 removes the noise", 0, 1.0f, 0.2, 0.0, 1.0f},
        {"smoothing 0 keeps the shape", 0, 0.0f, 1.0 + 1e-3, 1.0 - 1e-3, 1e-5f},
        {"smoothing -1 exaggerates the noise", 0, -1.0f, 1e9, 1.05, 1.0f},
        {"uniform triangles, smoothing 1", 1, 1.0f, 0.2, 0.0, 1.0f},
        {"uniform triangles, smoothing 0", 1, 0.0f, 1.0 + 1e-3, 1.0 - 1e-3, 1e-5f},
        {"max smoothness, smoothing 1", 2, 1.0f, 0.2, 0.0, 1.0f},
    };
    for (const StrengthCase& c : cases) {
        SCOPED_TRACE(c.pName);
        SmoothRig rig;
        // Both the positions and the starting energy are taken before the tool runs, as the base
        // for everything compared below.
        const std::vector<V3> vBefore = Positions(rig.Mesh());
        const std::set<unsigned> inner = FreeVertices(rig.Mesh());
        ASSERT_EQ(inner.size(), 256u);
        const double dEnergyBefore = UmbrellaEnergy(rig.Mesh(), inner);
        const auto pTool = rig.Start(rig.area);
        ASSERT_NE(pTool, nullptr);
        pTool->SetSmoothType(c.nType);
        pTool->SetSmooth(c.fSmooth);
        // Closes the parameter changes before the scene state is recorded. The single undo after
        // the accept then has just the accept to take back and must arrive at this state.
        pTool->NotifyPotentialStateCheckpoint();
        const std::string sBefore = SceneState(*rig.pScene);
        EXPECT_EQ(Positions(rig.Mesh()), vBefore) << "nothing written before accept";

        rig.pManager->AcceptActiveTool();
        // The shared pointer keeps the tool alive after the manager has finished with it, so its
        // result can still be read.
        ASSERT_NE(pTool->GetResult(), nullptr);
        const std::vector<V3> vAfter = Positions(rig.Mesh());
        // Below one the region became smoother, above one rougher. The same 256 vertices are
        // measured both times.
        const double dRatio = UmbrellaEnergy(rig.Mesh(), inner) / dEnergyBefore;
        EXPECT_LE(dRatio, c.dMaxEnergyRatio);
        EXPECT_GE(dRatio, c.dMinEnergyRatio);
        EXPECT_LE(MaxMove(vAfter, vBefore), c.fMaxMove);
        // Vertices outside the selected triangles keep their bytes.
        std::set<unsigned> touched;
        for (unsigned tID : rig.area) {
            const unsigned* t = rig.Mesh().GetTriangle(tID);
            // Collects the corners of the selected triangles, including those on the border. The
            // remaining 1024 - 576 = 448 vertices must be exactly equal, without a tolerance.
            touched.insert(t, t + 3);
        }
        for (unsigned vID = 0; vID < vBefore.size(); ++vID) {
            if (touched.count(vID) == 0) {
                // An assertion rather than an expectation, so a fault across the patch reports its
                // first vertex and stops.
                ASSERT_EQ(vAfter[vID], vBefore[vID]) << vID;
            }
        }

        // One undo gives every byte back; redo the result.
        rig.pHistory->Undo(false);
        EXPECT_EQ(SceneState(*rig.pScene), sBefore);
        EXPECT_EQ(Positions(rig.Mesh()), vBefore);
        // The redo must bring back the stored result exactly, which a new solve with rounding
        // differences might not.
        rig.pHistory->Redo(false);
        EXPECT_EQ(Positions(rig.Mesh()), vAfter);
        EXPECT_EQ(rig.AssertionReports(), "");
    }
}

// ---- the smoothing types --------------------------------------------------------------------------

struct TypeCase
{
    int nType;
    int nExpectedMode;          // the smoother's weights: 1 cotangent and areas, 0 uniform
    int nExpectedShapeKeeping;  // inner vertices held
};

TEST(SmoothToolTest, EachTypeSetsTheWeightsAndWhatIsHeldAndReadsBackAsGiven)
{
    // 7 and -3 lie outside the three known types. They get the weights and holds of type 0, but
    // the number itself is stored unclamped and reads back as given.
    const TypeCase cases[] = {{0, 1, 1}, {1, 0, 1}, {2, 1, 0}, {7, 1, 1}, {-3, 1, 1}};
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.nType);
        SmoothRig rig;
        const auto pTool = rig.Start(rig.area);
        ASSERT_NE(pTool, nullptr);
        pTool->SetSmoothType(c.nType);
        EXPECT_EQ(pTool->GetSmoothType(), c.nType);
        // A value that no row uses, so a read that leaves it untouched cannot pass.
        int nRead = -99;
        EXPECT_TRUE(pTool->GetParameterSet()->GetIntValue(ISmoother::kSmoothType, nRead));
        EXPECT_EQ(nRead, c.nType);
        // The settings are checked before any solve is asked for: SetSmoothType has to hand them
        // on at once.
        xgm::ThinPlateRegionSmoother& smoother = pTool->GetSmoother();
        EXPECT_EQ(smoother.GetConstraintMode(), c.nExpectedMode);
        EXPECT_EQ(smoother.GetShapeKeeping(), c.nExpectedShapeKeeping);

        // What the solve holds: with the inner vertices kept every region
        // vertex is held, the inner ones softly; type 2 holds only the border
        // and the rings inside it.
        pTool->GetSmoothedRegionMesh();
        // Read after the region mesh was requested, because the solver does its work on that
        // request and not when the type is set.
        const auto& constraints = smoother.GetDeformer().GetConstraints();
        size_t nInterior = 0;
        for (const auto& entry : constraints) {
            nInterior += entry.second.nType == xgm::ThinPlateDeformer::Interior ? 1 : 0;
        }
        const size_t nRegion = smoother.GetDeformer().GetROI().size();
        if (c.nExpectedShapeKeeping == 1) {
            // Constraints are keyed by vertex, so equal counts mean that no region vertex is left
            // without one.
            EXPECT_EQ(constraints.size(), nRegion);
            EXPECT_GT(nInterior, 0u);
        } else {
            EXPECT_EQ(nInterior, 0u);
            // More than the border alone, because the rings inside it are held as well, but fewer
            // than the whole region, because its middle must be free to move.
            EXPECT_GT(constraints.size(), smoother.GetDeformer().GetROIBoundary().size());
            EXPECT_LT(constraints.size(), nRegion);
        }
    }
}

// ---- clamps, reset, persistence -------------------------------------------------------------------

struct ClampCase
{
    const char* pName;
    float fValue;
    float fExpected;
};

TEST(SmoothToolTest, ValuesAreClampedBeforeTheyAreStoredAndReachTheSmoother)
{
    // Each parameter gets a value above its range, one below and one inside. The ranges are -2 to
    // 1 for smooth, 0.0001 to 1e6 for scale and 1 to 100 for the rings; the inside row shows that
    // legal values pass unchanged.
    const ClampCase cases[] = {
        {ISmoother::kSmooth, 5.0f, 1.0f},    {ISmoother::kSmooth, -3.0f, -2.0f},
        {ISmoother::kSmooth, 0.25f, 0.25f},  {ISmoother::kScale, 0.0f, 0.0001f},
        {ISmoother::kScale, 2e6f, 1e6f},     {ISmoother::kScale, 8.0f, 8.0f},
        {ISmoother::kConstraintRings, 0, 1}, {ISmoother::kConstraintRings, 500, 100},
        {ISmoother::kConstraintRings, 7, 7},
    };
    for (const ClampCase& c : cases) {
        SCOPED_TRACE(std::string(c.pName) + " " + std::to_string(c.fValue));
        SmoothRig rig;
        const auto pTool = rig.Start(rig.area);
        ASSERT_NE(pTool, nullptr);
        ToolParameterSet& set = *pTool->GetParameterSet();
        // Comparing through std::string compares the text and not the pointers. The rings are an
        // integer parameter and need the integer setter, hence the two branches.
        if (std::string(c.pName) == ISmoother::kConstraintRings) {
            ASSERT_TRUE(set.SetIntValue(c.pName, static_cast<int>(c.fValue)));
            EXPECT_EQ(pTool->GetConstraintRings(), static_cast<int>(c.fExpected));
            EXPECT_EQ(pTool->GetSmoother().GetConstraintRings(), static_cast<int>(c.fExpected));
        } else {
            // An out-of-range value is still accepted: the set reports success and stores the
            // limit instead.
            ASSERT_TRUE(set.SetFloatValue(c.pName, c.fValue));
            float fRead = 0.0f;
            set.GetFloatValue(c.pName, fRead);
            // Exact equality works because clamping returns the limit itself, with no arithmetic
            // on it.
            EXPECT_EQ(fRead, c.fExpected);
            const float fSmoother = std::string(c.pName) == ISmoother::kSmooth ? pTool->GetSmoother().GetSmoothAmount()
                                                                               : pTool->GetSmoother().GetScale();
            EXPECT_EQ(fSmoother, c.fExpected);
        }
    }
}

TEST(SmoothToolTest, ValueChangesWhileInactiveAreIgnored)
{
    // This tool has no target and was never activated, so the setters must leave the defaults 1,
    // 4, 3 and 0 in place.
    SmoothTool tool;
    tool.SetSmooth(0.5f);
    tool.SetScale(2.0f);
    tool.SetConstraintRings(9);
    tool.SetSmoothType(2);
    EXPECT_EQ(tool.GetSmooth(), 1.0f);
    EXPECT_EQ(tool.GetScale(), 4.0f);
    EXPECT_EQ(tool.GetConstraintRings(), 3);
    EXPECT_EQ(tool.GetSmoothType(), 0);
}

TEST(SmoothToolTest, ResetKeepsTheTypeAndRestoresTheOtherDefaults)
{
    for (int nType : {0, 1, 2}) {
        SCOPED_TRACE(nType);
        SmoothRig rig;
        const auto pTool = rig.Start(rig.area);
        ASSERT_NE(pTool, nullptr);
        pTool->SetSmoothType(nType);
        // The three values are moved off their defaults first; otherwise a reset that did nothing
        // would pass.
        pTool->SetSmooth(0.3f);
        pTool->SetScale(10.0f);
        pTool->SetConstraintRings(7);
        int nNotified = 0;
        // Connected after the changes above, so the count covers the reset alone. The connection
        // is declared after the counter it refers to and is therefore released before it.
        xgm::ScopedSignalConnection connection = pTool->m_SmootherChangedSignal.Connect([&] { ++nNotified; });
        pTool->GetParameterSet()->ResetToDefaults(SmoothTool::ParameterGroup);
        EXPECT_EQ(pTool->GetSmoothType(), nType);
        EXPECT_EQ(pTool->GetSmooth(), 1.0f);
        EXPECT_EQ(pTool->GetScale(), 4.0f);
        EXPECT_EQ(pTool->GetConstraintRings(), 3);
        // Three values change, yet listeners are told once.
        EXPECT_EQ(nNotified, 1);
    }
}

TEST(SmoothToolTest, OneToolObjectKeepsItsTypeAcrossActivationsAndResetsTheRest)
{
    const std::shared_ptr<MeshSO> pObject = MakeNoisyPatch();
    const std::set<unsigned> area = CentreTriangles(*pObject->GetSurface()->GetMesh());
    // Used without a manager, so the test itself must set the target and the triangles before
    // Activate and must call Deactivate and Shutdown at the end.
    SmoothTool tool;
    tool.SetTarget(pObject);
    tool.SetSelectedTriangles(std::set<int>(area.begin(), area.end()));
    ASSERT_TRUE(tool.Activate());
    // Changes are ignored on an inactive tool, so all four are made between Activate and
    // Deactivate.
    tool.SetSmoothType(2);
    tool.SetSmooth(-0.5f);
    tool.SetScale(0.5f);
    tool.SetConstraintRings(8);
    tool.Deactivate();
    // The same object is activated again without a new target or selection. The type survives
    // while the other three start from their defaults.
    ASSERT_TRUE(tool.Activate());
    EXPECT_EQ(tool.GetSmoothType(), 2);
    EXPECT_EQ(tool.GetSmooth(), 1.0f);
    EXPECT_EQ(tool.GetScale(), 4.0f);
    EXPECT_EQ(tool.GetConstraintRings(), 3);
    tool.Deactivate();
    tool.Shutdown();
}

// ---- what a change makes the solver rebuild --------------------------------------------------------

struct RebuildCase
{
    const char* pName;
    std::function<void(SmoothTool&)> change;
    // The three counts are increases over the first solve, not totals.
    unsigned nVertexInfoBuilds;
    unsigned nSystemMatrixBuilds;
    unsigned nFactorizations;
    bool bSolvesAgain;
};

TEST(SmoothToolTest, SmoothAndScaleKeepTheWeightsAndTheMatrixTypeAndRingsRebuildThem)
{
    // The rows show how deep a change reaches. Smooth alters just the right-hand side, and scale
    // needs a new factorization of a matrix that is kept. The rings and type 2 change what is held
    // and so rebuild the matrix, while type 1 also changes the weights and with them the vertex
    // data. Setting smooth to 1.0 repeats the default and must cost nothing.
    const RebuildCase cases[] = {
        {"nothing changed", [](SmoothTool&) {}, 0, 0, 0, false},
        {"smooth (the same system, a new right-hand side)", [](SmoothTool& t) { t.SetSmooth(0.5f); }, 0, 0, 0, true},
        {ISmoother::kScale, [](SmoothTool& t) { t.SetScale(2.0f); }, 0, 0, 1, true},
        {"the same smooth again", [](SmoothTool& t) { t.SetSmooth(1.0f); }, 0, 0, 0, false},
        {"constraint rings", [](SmoothTool& t) { t.SetConstraintRings(5); }, 0, 1, 1, true},
        {"type 1", [](SmoothTool& t) { t.SetSmoothType(1); }, 1, 1, 1, true},
        {"type 2", [](SmoothTool& t) { t.SetSmoothType(2); }, 0, 1, 1, true},
    };
    for (const RebuildCase& c : cases) {
        SCOPED_TRACE(c.pName);
        SmoothRig rig;
        const auto pTool = rig.Start(rig.area);
        ASSERT_NE(pTool, nullptr);
        // The first request does the full solve, so the counters read below form the base for what
        // the change adds.
        pTool->GetSmoothedRegionMesh();
        // A reference into the tool's own solver: the counters read through it later include the
        // work caused by the change.
        const xgm::ThinPlateDeformer& deformer = pTool->GetSmoother().GetDeformer();
        const unsigned nInfo = deformer.GetVertexInfoBuildCount();
        const unsigned nMatrix = deformer.GetSystemMatrixBuildCount();
        const unsigned nFactor = deformer.GetFactorizationCount();
        ASSERT_EQ(nFactor, 1u);
        const std::vector<V3> vFirst = Positions(pTool->GetSmoothedRegionMesh());
        c.change(*pTool);
        EXPECT_EQ(deformer.GetFactorizationCount(), nFactor) << "nothing computed before it is asked for";
        // This request triggers the solve. Different positions prove that the change reached the
        // result and not merely the counters.
        EXPECT_EQ(Positions(pTool->GetSmoothedRegionMesh()) != vFirst, c.bSolvesAgain);
        // A repeated request with nothing changed must add no work; if it did, the counts below
        // would be too high.
        pTool->GetSmoothedRegionMesh();
        EXPECT_EQ(deformer.GetVertexInfoBuildCount() - nInfo, c.nVertexInfoBuilds);
        EXPECT_EQ(deformer.GetSystemMatrixBuildCount() - nMatrix, c.nSystemMatrixBuilds);
        EXPECT_EQ(deformer.GetFactorizationCount() - nFactor, c.nFactorizations);
    }
}

// ---- hand-over, refusal, restore ------------------------------------------------------------------

TEST(SmoothToolTest, TheSmoothInitializerHandsOverTheSelectionAndRefusesOtherTools)
{
    SmoothRig rig;
    const std::set<unsigned> triangles = {3, 4, 40};
    const auto pSelection = rig.SelectFaces(triangles);
    ASSERT_NE(pSelection, nullptr);
    FromFaceSelectionTool_SmoothInitializer initializer(pSelection);

    // The tool is built directly and the initializer is called by hand, so the hand-over is tested
    // apart from the manager and the builder.
    const auto pSmooth = std::make_shared<SmoothTool>();
    EXPECT_EQ(initializer.OnBeforeActivate(pSmooth), 2);
    EXPECT_EQ(pSmooth->GetSelectedTriangles(), std::set<int>({3, 4, 40}));
    // Checked before the refusal, which is expected to leave an assertion report of its own.
    EXPECT_EQ(rig.AssertionReports(), "");

    const auto pOther = std::make_shared<CreateFaceGroupTool>();
    EXPECT_EQ(initializer.OnBeforeActivate(pOther), 16);
    EXPECT_NE(rig.AssertionReports().find("false"), std::string::npos) << rig.AssertionReports();
    // The refusal must come before any triangles are handed over.
    EXPECT_TRUE(pOther->GetSelectedTriangles().empty());
}

TEST(SmoothToolTest, AnEmptyFaceSelectionOrNoFaceSelectionBuildsNoTool)
{
    SmoothRig rig;
    const std::string sBefore = SceneState(*rig.pScene);
    EXPECT_FALSE(rig.pManager->CanActivateTool(SmoothTool::TypeID, nullptr)) << "no face selection";
    // The selection tool's presence is not enough: with no triangles in it the smooth tool must
    // not start.
    EXPECT_EQ(rig.Start({}), nullptr);
    EXPECT_FALSE(rig.pManager->CanActivateTool(SmoothTool::TypeID, nullptr));
    EXPECT_EQ(SceneState(*rig.pScene), sBefore);
}

TEST(SmoothToolTest, AcceptBringsBackTheFaceSelectionWithTheSmoothedTriangles)
{
    SmoothRig rig;
    const std::vector<V3> vBefore = Positions(rig.Mesh());
    // Passing true attaches the action that starts a new face selection once the smooth tool has
    // been accepted.
    const auto pTool = rig.Start(rig.area, true);
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetTargetSO(), rig.pObject);
    EXPECT_EQ(rig.pObject->GetOwner(), pTool.get());
    // Taken with the smooth tool active and nothing written yet; this is the state the undo loop
    // at the end searches for.
    const std::string sBefore = SceneState(*rig.pScene);

    rig.pManager->AcceptActiveTool();
    const auto pRestored = std::dynamic_pointer_cast<FaceSelectionTool>(rig.pManager->GetActiveTool());
    ASSERT_NE(pRestored, nullptr);
    EXPECT_NE(pRestored, rig.pSelection);
    // Smoothing moves vertices but keeps the triangle IDs, so the old set still names the same
    // faces.
    EXPECT_EQ(pRestored->GetSelectedTriangles(), rig.area);
    EXPECT_NE(Positions(rig.Mesh()), vBefore);
    const std::vector<std::string> vEntries = rig.Entries();
    EXPECT_NE(std::find(vEntries.begin(), vEntries.end(), "[SmoothTool - ActivationChanged (Activated)]"),
              vEntries.end());
    EXPECT_NE(std::find(vEntries.begin(), vEntries.end(), "[SmoothTool - ActivationChanged (Deactivated)]"),
              vEntries.end());

    // Back past the restored selection and the smoothing: the mesh as it was.
    while (SceneState(*rig.pScene) != sBefore && rig.pHistory->CanUndo()) {
        // The restored selection adds history of its own, so the number of steps is not assumed.
        // The loop ends at the recorded state or when nothing is left to undo, and the position
        // check below then decides.
        rig.pHistory->Undo(false);
    }
    EXPECT_EQ(Positions(rig.Mesh()), vBefore);
    EXPECT_EQ(rig.AssertionReports(), "");
}

TEST(SmoothToolTest, AResultThatCannotBeSolvedIsAFatalErrorAndWritesNothing)
{
    // Every triangle of a closed box selected: the region has no border, and
    // "Max Smoothness" holds nothing else.
    ShellRig rig;
    rig.RegisterBuilder(SmoothTool::TypeID, std::make_shared<SmoothToolBuilder>());
    const auto pBox = rig.AddSelected(MakeGridBoxObject(V3(0, 0, 0), V3(1, 1, 1), 3));
    std::set<unsigned> all;
    const xgm::VFTriangleMesh& mesh = *pBox->GetSurface()->GetMesh();
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        all.insert(*it);
    }
    const auto pSelection = rig.SelectFaces(all);
    ASSERT_NE(pSelection, nullptr);
    FromFaceSelectionTool_SmoothInitializer initializer(pSelection);
    const auto pTool = std::dynamic_pointer_cast<SmoothTool>(
        rig.pManager->ActivateTool(SmoothTool::TypeID, rig.pScene->GetSelection(), &initializer, nullptr, false));
    ASSERT_NE(pTool, nullptr);
    // Type 0 would softly hold the inner vertices and make the system solvable. Type 2 drops those
    // holds, and on a closed surface no border remains to fix the region in space.
    pTool->SetSmoothType(2);
    const std::string sBefore = SceneState(*rig.pScene);
    EXPECT_EQ(pTool->GetAcceptAction(), 16);
    EXPECT_EQ(pTool->GetResult(), nullptr);
    // Asserted first, because calling back() on an empty vector is undefined.
    ASSERT_FALSE(rig.pErrors->vReports.empty());
    EXPECT_EQ(rig.pErrors->vReports.back(), "fatal 100");
    // Applying after the failure must be harmless: with no result there is nothing to write, and
    // the scene state has to match the one taken before.
    pTool->Apply();
    EXPECT_EQ(SceneState(*rig.pScene), sBefore);
    // The failed accept does not end the tool in this test, so it is shut down here before the rig
    // goes away.
    rig.pManager->DeactivateAllTools();
}

}  // namespace
}  // namespace test
}  // namespace fc
