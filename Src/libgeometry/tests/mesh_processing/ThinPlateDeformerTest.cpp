/*
 * Solves for vertex positions of a flat or bumpy grid under weighted constraints and compares them
 * with the rest shape, with a scaled result or with a second deformer set up from scratch. Each
 * test attaches a mesh, chooses a region, adds constraints and then calls Solve, which writes the
 * positions back into that mesh. Several tests solve the same deformer again after a change, to
 * pin down which state is reused and which has to be rebuilt. Others give it a region it cannot
 * solve and check that the mesh is left unchanged. Timing output is a static switch of the
 * deformer, and failures go through a break mode that decides between an exception and a false
 * return.
 */
#include "mesh_processing/ThinPlateDeformer.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DeformerTestUtil.h"
#include "platform/DebugOutput.h"

namespace {

using deformtest::GridID;
using deformtest::MakeGrid;
using deformtest::MaxDistance;
using deformtest::N;
using deformtest::Positions;
using xgm::ThinPlateDeformer;
using xgm::VFTriangleMesh;

// Lines printed while the matrices are built. Their presence or absence in the captured text tells
// whether a solve rebuilt them, so they must match the output character for character.
const char* const InnerTimingLines[] = {"   System matrix setup time:", "   Sparse Multiply Time:",
                                        "   Constraint Matrix Time:", "   Add and Set Time:"};

// The timing switch is shared by all deformers. Clearing it in the destructor keeps it from
// leaking into later tests even when an ASSERT leaves the test early.
class ScopedTiming
{
public:
    ScopedTiming() { ThinPlateDeformer::SetTimingOutput(true); }
    ~ScopedTiming() { ThinPlateDeformer::SetTimingOutput(false); }
};

TEST(ThinPlateDeformer, PlanarRegionConstrainedAtRestStaysPlanar)
{
    struct Case
    {
        const char* pName;
        bool bWholeMesh;
        int nWeightType;
        int nAreaWeighting;
    } cases[] = {{"whole mesh, cotangent, areas", true, 1, 1},
                 {"whole mesh, uniform, no areas", true, 0, 0},
                 {"inner region", false, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        VFTriangleMesh mesh;
        MakeGrid(mesh);
        ThinPlateDeformer deformer;
        // Weight type and area weighting are chosen before the mesh is attached; another test
        // changes the weight type after a solve.
        deformer.SetWeightType(c.nWeightType);
        deformer.SetAreaWeighting(c.nAreaWeighting);
        deformer.SetMesh(&mesh);
        if (c.bWholeMesh) {
            deformer.SetROIToWholeMesh();
        } else {
            std::vector<unsigned> vROI;
            // A block of 13 x 13 vertices that stays clear of the grid's border. Its outline has 4
            // x 12 = 48 vertices, the boundary size expected below.
            for (unsigned j = 4; j <= 16; ++j) {
                for (unsigned i = 3; i <= 15; ++i) {
                    vROI.push_back(GridID(i, j));
                }
            }
            deformer.SetROI(vROI);
            EXPECT_EQ(deformer.GetROI().size(), vROI.size());
            EXPECT_EQ(deformer.GetROIBoundary().size(), 48u);
        }
        deformer.ConstrainBoundaryRings(50.0f, 3, true);
        deformer.ConstrainInterior(1.5f);
        ASSERT_TRUE(deformer.Solve());
        for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
            // The grid and the constraint targets lie in the plane z = 0, so any height here is an
            // error of the solver.
            EXPECT_LT(std::fabs(mesh.GetVertexRef(v).Z()), 1e-6f) << v;
        }
    }
}

TEST(ThinPlateDeformer, BoundaryRingsHalveTheirWeights)
{
    VFTriangleMesh mesh;
    MakeGrid(mesh);
    ThinPlateDeformer deformer;
    deformer.SetMesh(&mesh);
    deformer.SetROIToWholeMesh();
    // A grid of (N + 1) x (N + 1) vertices has 4N on its border, with each corner counted once.
    EXPECT_EQ(deformer.GetROIBoundary().size(), 4u * N);
    deformer.ConstrainBoundaryRings(50.0f, 3, true);
    // Ring k gets 50 / 2^k: 50, 25 and 12.5. Only the outermost ring is Fixed, the inner ones are
    // Soft, and a vertex three steps in, such as (3, 7), gets nothing. (17, 18) checks the count
    // from the far sides.
    const struct
    {
        unsigned i, j;
        unsigned nType;
        float fWeight;
    } expected[] = {{0, 7, ThinPlateDeformer::Fixed, 50.0f},  {N, N, ThinPlateDeformer::Fixed, 50.0f},
                    {1, 7, ThinPlateDeformer::Soft, 25.0f},   {1, 1, ThinPlateDeformer::Soft, 25.0f},
                    {2, 7, ThinPlateDeformer::Soft, 12.5f},   {17, 18, ThinPlateDeformer::Soft, 12.5f},
                    {3, 7, ThinPlateDeformer::NoConstraint, 0}, {10, 10, ThinPlateDeformer::NoConstraint, 0}};
    for (const auto& e : expected) {
        const unsigned vID = GridID(e.i, e.j);
        EXPECT_EQ(deformer.GetConstraintType(vID), e.nType) << e.i << "," << e.j;
        // An unconstrained vertex has no entry in the map, and at() would throw for it.
        if (e.nType != ThinPlateDeformer::NoConstraint) {
            EXPECT_EQ(deformer.GetConstraints().at(vID).fWeight, e.fWeight) << e.i << "," << e.j;
        }
    }
    EXPECT_EQ(static_cast<unsigned>(ThinPlateDeformer::NoConstraint), 4u);

    // No halving keeps the weight; no rings add nothing.
    ThinPlateDeformer flat;
    flat.SetMesh(&mesh);
    flat.SetROIToWholeMesh();
    // The call with zero rings has to come first, because the next one fills the same deformer.
    flat.ConstrainBoundaryRings(100.0f, 0, false);
    EXPECT_TRUE(flat.GetConstraints().empty());
    flat.ConstrainBoundaryRings(100.0f, 3, false);
    // Vertex (2, 9) is in the third ring, where halving would have left 25.
    EXPECT_EQ(flat.GetConstraints().at(GridID(2, 9)).fWeight, 100.0f);
}

TEST(ThinPlateDeformer, MovingTargetsRebuildsNoMatrix)
{
    VFTriangleMesh mesh;
    MakeGrid(mesh);
    ThinPlateDeformer deformer;
    deformer.SetMesh(&mesh);
    deformer.SetROIToWholeMesh();
    deformer.ConstrainBoundaryRings(10.0f, 2, true);
    const unsigned nCentre = GridID(N / 2, N / 2);
    // A Soft constraint pulls the centre towards z = 1 without reaching it exactly, so later
    // heights are compared with the first solved height and not with the target.
    deformer.SetConstraint(nCentre, Wm4::Vector3f(10.0f, 10.0f, 1.0f), 10.0f, ThinPlateDeformer::Soft);
    ScopedTiming timing;
    {
        // The inner block ends this capture before the second one starts, so the text checked
        // later comes from the second solve alone.
        xgm::DebugOutputCapture capture;
        ASSERT_TRUE(deformer.Solve());
        for (const char* pLine : InnerTimingLines) {
            EXPECT_NE(capture.Text().find(pLine), std::string::npos) << pLine;
        }
    }
    const float fFirst = mesh.GetVertexRef(nCentre).Z();
    xgm::DebugOutputCapture capture;
    EXPECT_TRUE(deformer.SetConstraintPosition(nCentre, Wm4::Vector3f(10.0f, 10.0f, 2.0f)));
    ASSERT_TRUE(deformer.Solve());
    const std::string text = capture.Text();
    for (const char* pLine : InnerTimingLines) {
        EXPECT_EQ(text.find(pLine), std::string::npos) << pLine;
    }
    // The outer steps still report their times when they find nothing to rebuild, so these lines
    // do not prove a factorization. The count below does.
    for (const char* pLine : {"Time UpdateSytemMatrix_ThinPlate:", "Time UpdateSolver_ThinPlate:",
                              "Time UpdateRHS_ThinPlate:", "Time to Factorize:", "Time to solve was"}) {
        EXPECT_NE(text.find(pLine), std::string::npos) << pLine;
    }
    EXPECT_EQ(deformer.GetFactorizationCount(), 1u);
    // The system is linear and the other targets have height 0, so doubling the target's height
    // doubles the result.
    EXPECT_NEAR(mesh.GetVertexRef(nCentre).Z(), 2.0f * fFirst, 1e-4f);

    // Same weight, type Unchanged: a target update that keeps the type and the factor.
    EXPECT_FALSE(deformer.SetConstraint(nCentre, Wm4::Vector3f(10.0f, 10.0f, 3.0f), 10.0f, ThinPlateDeformer::Unchanged));
    EXPECT_EQ(deformer.GetConstraintType(nCentre), static_cast<unsigned>(ThinPlateDeformer::Soft));
    ASSERT_TRUE(deformer.Solve());
    EXPECT_EQ(deformer.GetFactorizationCount(), 1u);
    EXPECT_NEAR(mesh.GetVertexRef(nCentre).Z(), 3.0f * fFirst, 1e-4f);
}

// Changes of the constraint set or of a weight after a solve take effect at
// the next solve, with the result a fresh deformer gives.
TEST(ThinPlateDeformer, ConstraintChangesAfterASolveTakeEffect)
{
    const unsigned nCentre = GridID(N / 2, N / 2);
    const unsigned nOther = GridID(5, 6);
    const Wm4::Vector3f vCentreTarget(10.0f, 10.0f, 2.0f);
    const Wm4::Vector3f vOtherTarget(5.0f, 6.0f, -1.0f);
    // Pairs a change made after a solve with the full set of constraints it should amount to. A
    // new case must keep both in step: the first lambda runs on top of the centre constraint of
    // weight 5, the second on the rings alone.
    struct Case
    {
        const char* pName;
        std::function<void(ThinPlateDeformer&)> change;  // applied after the first solve
        std::function<void(ThinPlateDeformer&)> fresh;   // all constraints beyond the rings
    } cases[] = {
        {"new constraint",
         [&](ThinPlateDeformer& d) { d.SetConstraint(nOther, vOtherTarget, 5.0f, ThinPlateDeformer::Soft); },
         [&](ThinPlateDeformer& d) {
             d.SetConstraint(nCentre, vCentreTarget, 5.0f, ThinPlateDeformer::Soft);
             d.SetConstraint(nOther, vOtherTarget, 5.0f, ThinPlateDeformer::Soft);
         }},
        {"weight change", [&](ThinPlateDeformer& d) { EXPECT_TRUE(d.SetConstraintWeight(nCentre, 0.5f)); },
         [&](ThinPlateDeformer& d) { d.SetConstraint(nCentre, vCentreTarget, 0.5f, ThinPlateDeformer::Soft); }},
        {"type change to interior with a scale",
         [&](ThinPlateDeformer& d) {
             // The weight stays 5, so only the new type and its scale can move the result.
             d.SetInteriorWeightScale(0.1f);
             d.SetConstraint(nCentre, vCentreTarget, 5.0f, ThinPlateDeformer::Interior);
         },
         [&](ThinPlateDeformer& d) {
             d.SetInteriorWeightScale(0.1f);
             d.SetConstraint(nCentre, vCentreTarget, 5.0f, ThinPlateDeformer::Interior);
         }},
    };
    // Kept undeformed, so that both deformers start from copies of the same rest shape.
    VFTriangleMesh original;
    MakeGrid(original);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        VFTriangleMesh mesh(original);
        ThinPlateDeformer deformer;
        deformer.SetMesh(&mesh);
        deformer.SetROIToWholeMesh();
        deformer.ConstrainBoundaryRings(50.0f, 2, true);
        deformer.SetConstraint(nCentre, vCentreTarget, 5.0f, ThinPlateDeformer::Soft);
        ASSERT_TRUE(deformer.Solve());
        const std::vector<Wm4::Vector3f> first = Positions(mesh);
        c.change(deformer);
        ASSERT_TRUE(deformer.Solve());
        // Without this check, a change too small to matter would let the comparison below pass
        // even if the deformer had ignored it.
        EXPECT_GT(MaxDistance(Positions(mesh), first), 1e-3f) << "the change was ignored";

        VFTriangleMesh freshMesh(original);
        ThinPlateDeformer fresh;
        fresh.SetMesh(&freshMesh);
        fresh.SetROIToWholeMesh();
        fresh.ConstrainBoundaryRings(50.0f, 2, true);
        c.fresh(fresh);
        ASSERT_TRUE(fresh.Solve());
        // The changed deformer works on a mesh its first solve has already moved. It can agree
        // with the fresh one only if that solve leaves no trace in the result.
        EXPECT_LT(MaxDistance(Positions(mesh), Positions(freshMesh)), 1e-5f);
    }
}

TEST(ThinPlateDeformer, NewRegionAfterASolveIsSolvedAfresh)
{
    VFTriangleMesh original;
    MakeGrid(original);
    std::vector<unsigned> vROI;
    // An 11 x 11 block. Columns and rows 13 and 14 separate it from the first region, so moving
    // that one does not disturb the rest shape here.
    for (unsigned j = 2; j <= 12; ++j) {
        for (unsigned i = 2; i <= 12; ++i) {
            vROI.push_back(GridID(i, j));
        }
    }
    // A first region well apart from the second, pulled up.
    std::vector<unsigned> vFirst;
    for (unsigned j = 15; j <= N; ++j) {
        for (unsigned i = 15; i <= N; ++i) {
            vFirst.push_back(GridID(i, j));
        }
    }
    VFTriangleMesh mesh(original);
    ThinPlateDeformer deformer;
    deformer.SetMesh(&mesh);
    deformer.SetROI(vFirst);
    deformer.ConstrainBoundaryRings(50.0f, 1, true);
    deformer.SetConstraint(GridID(18, 18), Wm4::Vector3f(18.0f, 18.0f, 1.0f), 5.0f, ThinPlateDeformer::Soft);
    ASSERT_TRUE(deformer.Solve());
    // Makes sure the first solve really moved something; otherwise there would be no old state to
    // carry over.
    ASSERT_GT(mesh.GetVertexRef(GridID(18, 18)).Z(), 0.1f);
    // The constraints are given again after the region changes, as they refer to vertices of the
    // new one.
    deformer.SetROI(vROI);
    deformer.ConstrainBoundaryRings(50.0f, 2, true);
    deformer.SetConstraint(GridID(7, 7), Wm4::Vector3f(7.0f, 7.0f, 1.0f), 5.0f, ThinPlateDeformer::Soft);
    ASSERT_TRUE(deformer.Solve());

    VFTriangleMesh freshMesh(original);
    ThinPlateDeformer fresh;
    fresh.SetMesh(&freshMesh);
    fresh.SetROI(vROI);
    fresh.ConstrainBoundaryRings(50.0f, 2, true);
    fresh.SetConstraint(GridID(7, 7), Wm4::Vector3f(7.0f, 7.0f, 1.0f), 5.0f, ThinPlateDeformer::Soft);
    ASSERT_TRUE(fresh.Solve());
    // Only the second region is compared. The first stays pulled up in this mesh and was never
    // touched in the fresh one.
    for (unsigned v : vROI) {
        EXPECT_LT((mesh.GetVertexRef(v) - freshMesh.GetVertexRef(v)).Length(), 1e-5f) << v;
    }
}

// A part of the region without a constraint cannot be solved: the deformer
// stops through lgBreakToDebugger's exception and writes no position.
TEST(ThinPlateDeformer, UnheldPartStopsWithoutWriting)
{
    VFTriangleMesh mesh;
    // The flag adds a second, unconnected grid whose vertex IDs start after the (N + 1) x (N + 1)
    // of the first.
    MakeGrid(mesh, true);
    // Mode 1 turns the break into an exception; with mode 0 the call goes on and Solve returns
    // false. The mesh must stay unchanged either way.
    for (int nMode : {1, 0}) {
        SCOPED_TRACE(nMode);
        deformtest::ScopedBreakMode mode(nMode);
        ThinPlateDeformer deformer;
        deformer.SetMesh(&mesh);
        deformer.SetROIToWholeMesh();
        for (unsigned i = 0; i <= N; ++i) {
            // The targets are one unit above the rest positions, so a solve that wrote anything
            // for the first part would show up in the comparison. The second part has no
            // constraint yet.
            deformer.SetConstraint(GridID(i, 0), mesh.GetVertexRef(GridID(i, 0)) + Wm4::Vector3f(0, 0, 1), 10.0f,
                                   ThinPlateDeformer::Fixed);
        }
        const std::vector<Wm4::Vector3f> before = Positions(mesh);
        bool bCaught = false;
        try {
            EXPECT_FALSE(deformer.Solve());
        } catch (const xgm::BreakToDebugger& e) {
            bCaught = true;
            EXPECT_STREQ(e.what(), "lgBreakToDebugger");
        }
        EXPECT_EQ(bCaught, nMode == 1);
        // An exact zero, since no position may be written at all, not even a nearly equal one.
        EXPECT_EQ(MaxDistance(Positions(mesh), before), 0.0f);
        // A constraint on the second part makes it solvable.
        const unsigned nOffset = (N + 1) * (N + 1);
        deformer.SetConstraint(GridID(3, 3, nOffset), mesh.GetVertexRef(GridID(3, 3, nOffset)), 10.0f,
                               ThinPlateDeformer::Soft);
        // The same deformer is used again, so a failed solve must not leave it stuck.
        EXPECT_TRUE(deformer.Solve());
        // The successful solve has moved the vertices; the next mode needs the rest shape again.
        mesh = VFTriangleMesh();
        MakeGrid(mesh, true);
    }
}

TEST(ThinPlateDeformer, RegionVertexWithoutRegionNeighboursStops)
{
    VFTriangleMesh mesh;
    MakeGrid(mesh);
    deformtest::ScopedBreakMode mode(1);
    ThinPlateDeformer deformer;
    deformer.SetMesh(&mesh);
    // Vertex (3, 3) has no neighbour inside the region, while the other two are next to each
    // other. One isolated vertex is enough to stop both calls below.
    deformer.SetROI({GridID(3, 3), GridID(10, 10), GridID(11, 10)});
    EXPECT_THROW(deformer.ConstrainBoundary(1.0f), xgm::BreakToDebugger);
    const std::vector<Wm4::Vector3f> before = Positions(mesh);
    EXPECT_THROW(deformer.Solve(), xgm::BreakToDebugger);
    EXPECT_EQ(MaxDistance(Positions(mesh), before), 0.0f);
}

TEST(ThinPlateDeformer, ConstraintsOutsideTheRegionAreIgnored)
{
    VFTriangleMesh mesh;
    MakeGrid(mesh);
    ThinPlateDeformer deformer;
    deformer.SetMesh(&mesh);
    // The repeated vertex is kept once and the ID beyond the mesh is dropped, which leaves four.
    deformer.SetROI({GridID(3, 3), GridID(4, 3), GridID(3, 4), GridID(4, 4), GridID(4, 4), 999999u});
    EXPECT_EQ(deformer.GetROI().size(), 4u);
    // Refused because the vertex is in the mesh but outside the region; the next ID is not in the
    // mesh at all.
    EXPECT_FALSE(deformer.SetConstraint(GridID(10, 10), Wm4::Vector3f::ZERO, 1.0f, ThinPlateDeformer::Soft));
    EXPECT_FALSE(deformer.SetConstraint(999999u, Wm4::Vector3f::ZERO, 1.0f, ThinPlateDeformer::Soft));
    EXPECT_FALSE(deformer.SetConstraintPosition(GridID(10, 10), Wm4::Vector3f::ZERO));
    // This vertex is in the region but has no constraint yet. Changing a weight does not create
    // one, so the map stays empty.
    EXPECT_FALSE(deformer.SetConstraintWeight(GridID(3, 3), 1.0f));
    EXPECT_TRUE(deformer.GetConstraints().empty());
    EXPECT_TRUE(deformer.SetConstraint(GridID(3, 3), Wm4::Vector3f::ZERO, 1.0f, ThinPlateDeformer::Fixed));
    // Here false goes with a change that did take effect, as the type and weight below show. The
    // return value tells new from existing and cannot be used alone to detect a refused vertex.
    EXPECT_FALSE(deformer.SetConstraint(GridID(3, 3), Wm4::Vector3f(1, 1, 1), 2.0f, ThinPlateDeformer::Soft));
    EXPECT_EQ(deformer.GetConstraintType(GridID(3, 3)), static_cast<unsigned>(ThinPlateDeformer::Soft));
    EXPECT_EQ(deformer.GetConstraints().at(GridID(3, 3)).fWeight, 2.0f);
}

TEST(ThinPlateDeformer, DetailScaleOneKeepsTheRestShape)
{
    VFTriangleMesh mesh;
    MakeGrid(mesh);
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        const Wm4::Vector3f p = mesh.GetVertexRef(v);
        // Bumps of height up to 1 give the rest shape some detail. They must be in place before
        // SetMesh, so that the deformer takes them as its rest shape.
        mesh.SetVertex(v, Wm4::Vector3f(p.X(), p.Y(), std::sin(0.7f * p.X()) * std::sin(0.5f * p.Y())));
    }
    const std::vector<Wm4::Vector3f> rest = Positions(mesh);
    ThinPlateDeformer deformer;
    deformer.SetWeightType(0);
    deformer.SetAreaWeighting(0);
    deformer.SetMesh(&mesh);
    deformer.SetROIToWholeMesh();
    deformer.ConstrainBoundaryRings(10.0f, 1, false);
    // Scale 1 puts the full detail of the rest shape into the right-hand side. As the border
    // targets are rest positions too, the rest shape itself solves the system.
    deformer.SetDetailScale(1.0f);
    ASSERT_TRUE(deformer.Solve());
    EXPECT_LT(MaxDistance(Positions(mesh), rest), 1e-4f);

    // Fully faired: the interior bumps flatten.
    deformer.SetDetailScale(0.0f);
    ASSERT_TRUE(deformer.Solve());
    EXPECT_GT(MaxDistance(Positions(mesh), rest), 0.3f);

    // The fixed ring goes exactly onto its targets.
    deformer.ApplyFixedConstraints();
    EXPECT_EQ(mesh.GetVertexRef(GridID(0, 7)), rest[GridID(0, 7)]);

    // A new weight type rebuilds the records from the rest shape, not the solved one.
    deformer.SetWeightType(0);
    deformer.SetDetailScale(1.0f);
    ASSERT_TRUE(deformer.Solve());
    EXPECT_LT(MaxDistance(Positions(mesh), rest), 1e-4f);
}

// The detail term uses the same area weighting as the system: with scale 1
// the rest shape is the solution whatever the weights and areas.
TEST(ThinPlateDeformer, DetailScaleOneKeepsTheRestShapeWithEveryWeighting)
{
    // All four combinations of weight type and area weighting. A detail term that left out either
    // one would agree with the system in some of them only.
    const int weightings[][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (const auto& w : weightings) {
        SCOPED_TRACE("weight type " + std::to_string(w[0]) + ", areas " + std::to_string(w[1]));
        VFTriangleMesh mesh;
        MakeGrid(mesh);
        for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
            const Wm4::Vector3f p = mesh.GetVertexRef(v);
            // The sideways shift makes the triangles uneven. On a regular grid the areas inside
            // are equal, and a missing area factor could go unnoticed.
            mesh.SetVertex(v, Wm4::Vector3f(p.X() + 0.2f * std::sin(1.3f * p.Y()), p.Y(),
                                            std::sin(0.7f * p.X()) * std::sin(0.5f * p.Y())));
        }
        const std::vector<Wm4::Vector3f> rest = Positions(mesh);
        ThinPlateDeformer deformer;
        deformer.SetWeightType(w[0]);
        deformer.SetAreaWeighting(w[1]);
        deformer.SetMesh(&mesh);
        deformer.SetROIToWholeMesh();
        deformer.ConstrainBoundaryRings(10.0f, 2, true);
        deformer.SetDetailScale(1.0f);
        ASSERT_TRUE(deformer.Solve());
        EXPECT_LT(MaxDistance(Positions(mesh), rest), 1e-4f);
        // Shows that the match above came from the detail term: without it, the same constraints
        // give a clearly different shape.
        deformer.SetDetailScale(0.0f);
        ASSERT_TRUE(deformer.Solve());
        EXPECT_GT(MaxDistance(Positions(mesh), rest), 0.1f);
    }
}

}  // namespace
