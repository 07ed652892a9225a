/*
 * Tests a deformer that encodes a mesh patch relative to its boundary loop and then rebuilds the
 * interior from that boundary, plus the neighbour sources and cache used with it. A typical test
 * builds a bump patch, copies its positions, calls SetMesh and Encode, moves or twists the
 * boundary, and calls Reconstruct. Reconstruct writes into the same mesh, so the copy has to be
 * taken first for the comparison by vertex id. Encode puts the weight exponents, scales and twist
 * values back to defaults, so tests that depend on those values set them afterwards, while the
 * mode and the parent options are set before it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "mesh/core/VFTriangleMesh.h"
#include "BoundaryDeformerTestUtil.h"
#include "mesh_processing/COILSDeformer.h"
#include "mesh_processing/MeshGeoNbrSource.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/NeighbourCache.h"
#include "platform/DebugOutput.h"
#include "wm4/Wm4Matrix3.h"

namespace {

using xgm::COILSDeformer;
using xgm::VFTriangleMesh;
using Wm4::Vector3f;
using namespace coilstest;

// Feeds every boundary vertex its encoded position and normal, moved by the motion.
void SetMovedBoundary(COILSDeformer& deformer, const Rigid& motion)
{
    // The target pose starts from the encoded frame and not from the current one, so repeated
    // calls do not accumulate motion. Each frame is looked up through MapBoundaryVertex, but
    // written back under the unmapped id.
    for (unsigned v : *deformer.GetBoundaryVertices()) {
        const xgm::Frame3f* f = deformer.GetInitialBoundaryFrame(deformer.MapBoundaryVertex(v));
        // The origin gets the whole motion, whereas the normal is a direction and takes only the
        // rotation. Adding the translation would tilt the normal and change its length.
        deformer.SetBoundaryVertexFrame(v, motion.Apply(f->GetOrigin()), motion.R * f->GetZAxis(), nullptr);
    }
}

// The integer parameter is the encoding mode that each test passes to SetMode before Encode.
class COILSModeTest : public ::testing::TestWithParam<int>
{
};

// Checks the two basic guarantees: an untouched boundary gives the input back, and a boundary
// moved rigidly carries the interior along with the same motion.
TEST_P(COILSModeTest, ReproducesEncodedPatchAndFollowsRigidMotion)
{
    VFTriangleMesh mesh;
    MakeBumpPatch(mesh, 8);
    const auto original = Positions(mesh);
    COILSDeformer deformer;
    deformer.SetMesh(&mesh);
    deformer.SetMode(GetParam());
    ASSERT_TRUE(deformer.Encode());

    // No boundary frame has been changed yet, so this is a pure round trip and gets the tighter
    // tolerance.
    deformer.Reconstruct();
    EXPECT_LT(MaxDeviation(original, Positions(mesh)), 1e-5f);

    const Rigid motion = SomeMotion();
    SetMovedBoundary(deformer, motion);
    deformer.Reconstruct();
    // The expected result applies the motion to the positions saved before Encode, so an error
    // from the first Reconstruct cannot hide in the reference.
    std::map<unsigned, Vector3f> moved;
    for (const auto& entry : original)
        moved[entry.first] = motion.Apply(entry.second);
    EXPECT_LT(MaxDeviation(moved, Positions(mesh)), 1e-4f * std::sqrt(2.0f));
}

// A twist rotates each boundary frame in place about the local direction of the loop. The boundary
// points must stay put while the interior swings with the frames.
TEST_P(COILSModeTest, TwistTurnsBoundaryFramesAboutTheBoundaryAndInteriorFollows)
{
    VFTriangleMesh mesh;
    MakeBumpPatch(mesh, 8);
    const auto original = Positions(mesh);
    COILSDeformer deformer;
    deformer.SetMesh(&mesh);
    deformer.SetMode(GetParam());
    // Set before Encode only to prove that it gets cleared; the twist that is really tested has to
    // be set after Encode.
    deformer.m_fTwistAngle = 0.5f;
    deformer.Encode();
    EXPECT_EQ(deformer.GetTwistAngle(), 0.0f);  // Encode resets it

    const float fAngle = 0.4f;
    deformer.SetTwistAngle(fAngle);
    deformer.Reconstruct();
    for (unsigned v : *deformer.GetBoundaryVertices()) {
        const auto& rec = deformer.GetMainLayer()->boundaryRecords.at(v);
        const xgm::Frame3f* init = deformer.GetInitialBoundaryFrame(v);
        Vector3f axis = init->GetOrigin() - init->GetOrigin();
        // The expected axis is the chord from the previous to the next loop vertex, which stands
        // for the loop direction at v. Swapping nPrev and nNext would reverse the sense of the
        // rotation.
        axis = deformer.GetInitialBoundaryFrame(rec.nNext)->GetOrigin() -
               deformer.GetInitialBoundaryFrame(rec.nPrev)->GetOrigin();
        // The axis-angle matrix constructor expects a unit axis; with the raw chord, R would not
        // be a rotation.
        axis.Normalize();
        Wm4::Matrix3f R(axis, fAngle);
        const xgm::Frame3f* now = deformer.GetVertexFrame(v);
        // All three axes are compared, since a frame could have the right normal and still be
        // turned about it.
        for (int k = 0; k < 3; ++k)
            EXPECT_LT((now->GetAxis(k) - R * init->GetAxis(k)).Length(), 1e-4f) << "vertex " << v << " axis " << k;
        EXPECT_LT((now->GetOrigin() - init->GetOrigin()).Length(), 1e-6f);
    }
    const auto twisted = Positions(mesh);
    // The boundary origins were just shown to move by less than 1e-6, so a deviation above 0.01
    // has to come from the interior.
    EXPECT_GT(MaxDeviation(original, twisted), 0.01f);
    // An infinite deviation would pass the greater-than check above, so it is ruled out here.
    EXPECT_TRUE(std::isfinite(MaxDeviation(original, twisted)));

    // Going back to zero must restore the patch, which shows that the angle is absolute and
    // measured from the encoded pose, not added to the previous twist.
    deformer.SetTwistAngle(0.0f);
    deformer.Reconstruct();
    EXPECT_LT(MaxDeviation(original, Positions(mesh)), 1e-5f);
}

// Unused ids at the start of the vertex range must not influence the encoding. Both meshes hold
// the same patch, with the ids in the sparse one shifted by 3.
TEST_P(COILSModeTest, FreeVertexSlotsEncodeLikeTheCompactedCopy)
{
    VFTriangleMesh compact, sparse;
    MakeBumpPatch(compact, 6);
    MakeBumpPatch(sparse, 6, Vector3f::ZERO, 3);
    // Confirms that the sparse mesh really has gaps; without them the comparison below would prove
    // nothing.
    ASSERT_GT(sparse.GetMaxVertexID(), sparse.GetVertexCount());

    COILSDeformer a, b;
    a.SetMesh(&compact);
    b.SetMesh(&sparse);
    a.SetMode(GetParam());
    b.SetMode(GetParam());
    a.Encode();
    b.Encode();
    const Rigid motion = SomeMotion();
    SetMovedBoundary(a, motion);
    SetMovedBoundary(b, motion);
    a.Reconstruct();
    b.Reconstruct();
    for (auto it = compact.VerticesBegin(); it != compact.VerticesEnd(); ++it) {
        Vector3f pa, pb;
        compact.GetVertex(*it, pa);
        // Vertex 0 of the compact mesh corresponds to vertex 3 of the sparse one, and so on.
        sparse.GetVertex(*it + 3, pb);
        EXPECT_LT((pa - pb).Length(), 1e-5f) << "vertex " << *it;
    }
}

TEST_P(COILSModeTest, VertexNoPathReachesKeepsItsSavedPosition)
{
    VFTriangleMesh mesh;
    MakeBumpPatch(mesh, 5);
    // The vertex belongs to no triangle, so no walk along edges from the boundary can arrive at
    // it.
    const unsigned lone = mesh.AppendVertex(Vector3f(5.0f, 5.0f, 5.0f));
    COILSDeformer deformer;
    deformer.SetMesh(&mesh);
    deformer.SetMode(GetParam());
    deformer.Encode();
    const auto& order = deformer.GetMainLayer()->order;
    // Being absent from the order means it is neither encoded nor rebuilt, so its position can be
    // compared exactly below, without a tolerance.
    EXPECT_EQ(std::count(order.begin(), order.end(), lone), 0);
    SetMovedBoundary(deformer, SomeMotion());
    deformer.Reconstruct();
    Vector3f p;
    mesh.GetVertex(lone, p);
    EXPECT_EQ(p, Vector3f(5.0f, 5.0f, 5.0f));
    // MapBoundaryVertex gives the id back unchanged, both for the isolated vertex and for vertex
    // 0.
    EXPECT_EQ(deformer.MapBoundaryVertex(lone), lone);
    EXPECT_EQ(deformer.MapBoundaryVertex(0), 0u);
}

// Runs the four parameterised tests once per mode, 16 runs in total. A new mode has to be added to
// this list to be covered.
INSTANTIATE_TEST_SUITE_P(Modes, COILSModeTest, ::testing::Values(0, 1, 2, 3));

// The options that change how parents are measured or filtered keep the
// exact reproduction and the rigid covariance.
TEST(COILSDeformerTest, GeodesicDistancesAndUpwindFilterKeepRigidMotion)
{
    struct Case
    {
        int nMode;
        bool bGeodesic, bUpwind;
    };
    // Geodesic distances are tried with modes 1 and 3, the upwind filter with mode 2, and the last
    // case combines both options.
    for (const Case& c : {Case{1, true, false}, Case{3, true, false}, Case{2, false, true}, Case{2, true, true}}) {
        VFTriangleMesh mesh;
        MakeBumpPatch(mesh, 7);
        const auto original = Positions(mesh);
        COILSDeformer deformer;
        deformer.SetMesh(&mesh);
        deformer.SetMode(c.nMode);
        // Both flags affect how parents are chosen and measured, so they are set before Encode.
        deformer.m_bGeodesicDistances = c.bGeodesic;
        deformer.m_bUpwindFilter = c.bUpwind;
        deformer.Encode();
        deformer.Reconstruct();
        EXPECT_LT(MaxDeviation(original, Positions(mesh)), 1e-5f) << "mode " << c.nMode;
        const Rigid motion = SomeMotion();
        SetMovedBoundary(deformer, motion);
        deformer.Reconstruct();
        std::map<unsigned, Vector3f> moved;
        for (const auto& entry : original)
            moved[entry.first] = motion.Apply(entry.second);
        EXPECT_LT(MaxDeviation(moved, Positions(mesh)), 1e-4f * std::sqrt(2.0f)) << "mode " << c.nMode;
    }
}

// The twist offsets add to the twist angle: per boundary record, or the
// uniform twist when no per-record offsets are set.
TEST(COILSDeformerTest, TwistOffsetsAddToTheTwistAngle)
{
    struct Case
    {
        // A negative fPerRecord means that the per-record offsets stay empty.
        float fAngle, fUniform, fPerRecord;
        bool bApply;
    };
    std::vector<std::map<unsigned, Vector3f>> results;
    // Every case adds up to a twist of 0.4: the angle alone, 0 + 0.4 uniform, 0.1 + 0.3 uniform,
    // and 0.1 + 0.3 per record. In the last one the uniform value 9.0 must be ignored because
    // per-record offsets exist; if it leaked in, the result would be far off.
    for (const Case& c : {Case{0.4f, 0.0f, -1.0f, false}, Case{0.0f, 0.4f, -1.0f, true},
                          Case{0.1f, 0.3f, -1.0f, true}, Case{0.1f, 9.0f, 0.3f, true}}) {
        VFTriangleMesh mesh;
        MakeBumpPatch(mesh, 6);
        COILSDeformer deformer;
        deformer.SetMesh(&mesh);
        deformer.m_bApplyTwistOffsets = c.bApply;
        deformer.Encode();
        // These values are assigned after Encode, which would otherwise reset them to zero.
        deformer.m_fTwistAngle = c.fAngle;
        deformer.m_fUniformTwist = c.fUniform;
        // The vector gets one entry per boundary vertex, all with the same value, so that it can
        // be compared with a uniform twist.
        if (c.fPerRecord >= 0.0f)
            deformer.m_vTwistOffsets.assign(deformer.GetBoundaryVertices()->size(), c.fPerRecord);
        deformer.Reconstruct();
        results.push_back(Positions(mesh));
    }
    // Case 0 uses the plain angle with offsets switched off and serves as the reference for the
    // others.
    for (size_t k = 1; k < results.size(); ++k)
        EXPECT_LT(MaxDeviation(results[0], results[k]), 1e-5f) << "case " << k;
}

TEST(COILSDeformerTest, EncodeResetsTheMarkedParameters)
{
    VFTriangleMesh mesh;
    MakeBumpPatch(mesh, 4);
    COILSDeformer deformer;
    deformer.SetMesh(&mesh);
    // Each value differs from the default expected below, so a parameter that Encode failed to
    // reset would show up.
    deformer.m_fWeightExponent = 5.0f;
    deformer.m_fWeightExponent2 = 6.0f;
    deformer.m_fInteriorScale = 3.0f;
    deformer.m_fScaleBlend = 0.9f;
    deformer.m_fScale = 2.0f;
    deformer.m_fTwistAngle = 1.0f;
    deformer.m_fUniformTwist = 0.2f;
    deformer.m_vTwistOffsets = {0.1f, 0.2f};
    deformer.m_fWindowFactor = 3.0f;  // not a reset parameter
    deformer.Encode();
    EXPECT_EQ(deformer.m_fWeightExponent, 2.0f);
    EXPECT_EQ(deformer.m_fWeightExponent2, 2.0f);
    EXPECT_EQ(deformer.m_fInteriorScale, 1.0f);
    EXPECT_EQ(deformer.m_fScaleBlend, 0.5f);
    EXPECT_EQ(deformer.m_fScale, 1.0f);
    EXPECT_EQ(deformer.m_fTwistAngle, 0.0f);
    EXPECT_EQ(deformer.m_fUniformTwist, 0.0f);
    EXPECT_TRUE(deformer.m_vTwistOffsets.empty());
    EXPECT_EQ(deformer.m_fWindowFactor, 3.0f);
}

TEST(COILSDeformerTest, BoundaryFrameForAnInteriorVertexChangesNothing)
{
    VFTriangleMesh mesh;
    MakeBumpPatch(mesh, 4);
    const auto original = Positions(mesh);
    COILSDeformer deformer;
    deformer.SetMesh(&mesh);
    deformer.Encode();
    // The order grows with distance from the boundary, so its last entry is an interior vertex.
    const unsigned interior = deformer.GetMainLayer()->order.back();
    // Taken as a copy, because a pointer would show the changed frame if the call below did modify
    // it.
    const xgm::Frame3f before = *deformer.GetVertexFrame(interior);
    {
        // The capture lives only in this block, around the one call that is expected to report a
        // failed assertion. The call must still return normally and leave the frame alone.
        xgm::DebugOutputCapture capture;
        deformer.SetBoundaryVertexFrame(interior, Vector3f(5, 5, 5), Vector3f::UNIT_X, nullptr);
        EXPECT_NE(capture.Text().find("lgASSERT FAILED"), std::string::npos);
    }
    EXPECT_EQ(deformer.GetVertexFrame(interior)->GetOrigin(), before.GetOrigin());
    deformer.Reconstruct();
    EXPECT_LT(MaxDeviation(original, Positions(mesh)), 1e-5f);
}

// With two separate patches in one mesh, the longer boundary loop is encoded, and on equal length
// the one found first.
TEST(COILSDeformerTest, LargerLoopIsEncodedAndTheFirstWinsATie)
{
    struct Case
    {
        int nFirst, nSecond;
        unsigned nExpectedLoopSize;
        bool bFirstChosen;
    };
    // A patch of size n has a loop of 4n vertices. Sizes 3 and 5 give 12 and 20, so the second
    // patch wins; 4 and 4 give 16 each, so the first is kept.
    for (const Case& c : {Case{3, 5, 20, false}, Case{5, 3, 20, true}, Case{4, 4, 16, true}}) {
        VFTriangleMesh mesh;
        MakeBumpPatch(mesh, c.nFirst);
        const unsigned nFirstCount = mesh.GetVertexCount();
        MakeBumpPatch(mesh, c.nSecond, Vector3f(3.0f, 0.0f, 0.0f));
        COILSDeformer deformer;
        deformer.SetMesh(&mesh);
        deformer.Encode();
        const auto* boundary = deformer.GetBoundaryVertices();
        ASSERT_EQ(boundary->size(), c.nExpectedLoopSize);
        // The second patch is appended later, so its ids start at nFirstCount. One id is enough to
        // tell the patches apart, as a loop lies entirely within one of them.
        EXPECT_EQ(*boundary->begin() < nFirstCount, c.bFirstChosen);
    }
}

TEST(COILSDeformerTest, OrderGrowsByDistanceThenIdAndBoundaryComesFirst)
{
    // A flat grid on whole-number coordinates, so that symmetric vertices
    // have exactly equal distances from the boundary.
    VFTriangleMesh mesh;
    MakeBumpPatch(mesh, 8, Vector3f::ZERO, 0, 0.0f, 8.0f);
    COILSDeformer deformer;
    deformer.SetMesh(&mesh);
    deformer.Encode();
    const auto& layer = *deformer.GetMainLayer();
    const size_t nB = layer.boundarySet.size();
    ASSERT_EQ(layer.order.size(), mesh.GetVertexCount());
    // The first nB entries are the boundary itself, in ascending id order.
    for (size_t k = 0; k < nB; ++k) {
        EXPECT_TRUE(layer.boundarySet.count(layer.order[k]));
        EXPECT_EQ(layer.records[layer.order[k]].frame.GetOrigin(),
                  deformer.GetInitialBoundaryFrame(layer.order[k])->GetOrigin());
        if (k > 0)
            EXPECT_LT(layer.order[k - 1], layer.order[k]);
    }
    int nTies = 0;
    // Starts at nB + 1 so that both entries of the compared pair are interior vertices.
    for (size_t k = nB + 1; k < layer.order.size(); ++k) {
        float d0 = layer.boundaryDistance[layer.order[k - 1]], d1 = layer.boundaryDistance[layer.order[k]];
        EXPECT_LE(d0, d1);
        // Exact float comparison is intended here; the whole-number grid makes symmetric vertices
        // produce identical distances.
        if (d0 == d1) {
            ++nTies;
            EXPECT_LT(layer.order[k - 1], layer.order[k]);
        }
    }
    // Makes sure the tie rule was actually exercised; with no ties the id check above would never
    // run.
    EXPECT_GT(nTies, 0);
    // An interior vertex has the identity as its initial boundary frame.
    const xgm::Frame3f* f = deformer.GetInitialBoundaryFrame(layer.order.back());
    EXPECT_EQ(f->GetOrigin(), Vector3f::ZERO);
    EXPECT_EQ(f->GetAxisX(), Vector3f::UNIT_X);
    EXPECT_EQ(f->GetZAxis(), Vector3f::UNIT_Z);
}

TEST(COILSDeformerTest, MaxParentsKeepsTheNearestWithSmallerIdsOnTies)
{
    VFTriangleMesh mesh;
    MakeBumpPatch(mesh, 6);
    COILSDeformer deformer;
    deformer.SetMesh(&mesh);
    deformer.SetMode(0);
    deformer.m_nMaxParents = 2;
    deformer.Encode();
    const auto& layer = *deformer.GetMainLayer();
    for (unsigned v : layer.order) {
        const auto& rec = layer.records[v];
        if (rec.bIsBoundary)
            continue;
        // The whole boundary ranks ahead of every interior vertex, so there are always enough
        // candidates to fill both places.
        ASSERT_EQ(rec.vParents.size(), 2u);
        // Brute force over every vertex ranked before v.
        std::vector<std::pair<float, unsigned>> all;
        Vector3f p, q;
        mesh.GetVertex(v, p);
        // Only vertices with a lower rank may be parents, so a vertex depends solely on ones that
        // come earlier in the order.
        for (size_t k = 0; k < rec.nRank; ++k) {
            mesh.GetVertex(layer.order[k], q);
            all.emplace_back((p - q).Length(), layer.order[k]);
        }
        // Pairs sort by distance first and id second, which is exactly the tie rule under test.
        std::sort(all.begin(), all.end());
        EXPECT_EQ(rec.vParents[0].nParent, all[0].second);
        EXPECT_EQ(rec.vParents[1].nParent, all[1].second);
    }
}

// In mode 1 every boundary vertex is a parent, weighted by its adjacent length over the squared
// distance and divided by the sum. With equal lengths at distances 1 and 2 the raw weights are 1
// and 0.25, which normalise to 0.8 and 0.2.
TEST(COILSDeformerTest, ModeOneWeightsFollowAdjacentLengthOverSquaredDistance)
{
    VFTriangleMesh mesh;
    MakeBumpPatch(mesh, 5);
    COILSDeformer deformer;
    deformer.SetMesh(&mesh);
    deformer.SetMode(1);
    deformer.Encode();
    const auto& layer = *deformer.GetMainLayer();
    for (unsigned v : layer.order) {
        const auto& rec = layer.records[v];
        if (rec.bIsBoundary)
            continue;
        ASSERT_EQ(rec.vParents.size(), layer.boundarySet.size());
        double fSum = 0.0;
        Vector3f p, q;
        // The mesh still holds the encoded positions, because Reconstruct has not been called.
        mesh.GetVertex(v, p);
        std::map<unsigned, double> expected;
        for (unsigned b : layer.boundarySet) {
            mesh.GetVertex(b, q);
            double d = (p - q).Length();
            expected[b] = layer.boundaryRecords.at(b).fAdjacentLength / (d * d);
            fSum += expected[b];
        }
        for (const auto& parent : rec.vParents)
            EXPECT_NEAR(parent.fWeight, expected[parent.nParent] / fSum, 1e-5) << "vertex " << v;
    }
}

TEST(COILSDeformerTest, WeightsThatAllVanishAreNormalisedWithoutNaN)
{
    VFTriangleMesh mesh;
    MakeBumpPatch(mesh, 6);
    const auto original = Positions(mesh);
    COILSDeformer deformer;
    deformer.SetMesh(&mesh);
    deformer.SetMode(2);
    deformer.m_fFalloffFactor = 1e-6f;  // the window falloff removes every parent
    deformer.Encode();
    for (unsigned v : deformer.GetMainLayer()->order) {
        // If all raw weights are zero, dividing by their sum would give NaN, which would then
        // spread into every rebuilt position.
        for (const auto& parent : deformer.GetMainLayer()->records[v].vParents)
            ASSERT_TRUE(std::isfinite(parent.fWeight));
    }
    deformer.Reconstruct();
    EXPECT_LT(MaxDeviation(original, Positions(mesh)), 1e-5f);
}

TEST(COILSDeformerTest, ModeTwoWindowRepeatsAndExponentWaitsForInvalidation)
{
    VFTriangleMesh mesh;
    MakeBumpPatch(mesh, 10);
    COILSDeformer deformer;
    deformer.SetMesh(&mesh);
    deformer.SetMode(2);
    deformer.Encode();
    const auto& layer = *deformer.GetMainLayer();
    float fWidth = 0.0f, fMin = 0.0f, fAvg = 0.0f;
    // fWidth only receives an unneeded statistic here; the next line overwrites it with the window
    // width derived from the average edge length.
    mesh.GetEdgeLengthStats(fMin, fWidth, fAvg);
    fWidth = 2.1f * fAvg;
    size_t nPrevStart = 0;
    for (size_t k = layer.boundarySet.size(); k < layer.order.size(); ++k) {
        const auto& rec = layer.records[layer.order[k]];
        // The parents are exactly the entries order[w .. k-1], w the first within the window.
        size_t w = 0;
        // Stops at w = k at the latest, where the difference is zero. With k = 50 and w = 10, the
        // parents would be the 40 entries from 10 to 49.
        while (layer.boundaryDistance[layer.order[k]] - layer.boundaryDistance[layer.order[w]] > fWidth)
            ++w;
        // Distances never decrease along the order, so the start of the window can only stay or
        // move forward.
        EXPECT_GE(w, nPrevStart);
        nPrevStart = w;
        EXPECT_EQ(rec.vParents.size(), k - w);
    }

    // A bend of the boundary: one rigid motion for half of it.
    auto bend = [&](COILSDeformer& d) {
        for (unsigned v : *d.GetBoundaryVertices()) {
            const xgm::Frame3f* f = d.GetInitialBoundaryFrame(v);
            Vector3f p = f->GetOrigin(), n = f->GetZAxis();
            // Vertices beyond x = 0.5 turn by 0.3 radians about an axis parallel to Y through
            // (0.5, 0, 0). The point is shifted to that hinge and back, while the normal is only
            // rotated.
            if (p.X() > 0.5f) {
                Wm4::Matrix3f R(Vector3f::UNIT_Y, 0.3f);
                p = R * (p - Vector3f(0.5f, 0, 0)) + Vector3f(0.5f, 0, 0);
                n = R * n;
            }
            d.SetBoundaryVertexFrame(v, p, n, nullptr);
        }
    };
    // A bend is needed because a rigid motion is reproduced whatever the weights are, so a change
    // of weights would not be visible.
    bend(deformer);
    deformer.Reconstruct();
    const auto first = Positions(mesh);
    // Repeating the call must give exactly the same positions, showing that the result does not
    // depend on the previous output in the mesh.
    deformer.Reconstruct();
    EXPECT_EQ(MaxDeviation(first, Positions(mesh)), 0.0f);

    // Changing the exponent alone has no effect, since the stored weights stay in use. Only after
    // InvalidateWeights does the next Reconstruct pick up the new value.
    deformer.m_fWeightExponent = 6.0f;
    deformer.Reconstruct();
    EXPECT_EQ(MaxDeviation(first, Positions(mesh)), 0.0f);
    deformer.InvalidateWeights(true);
    deformer.Reconstruct();
    EXPECT_GT(MaxDeviation(first, Positions(mesh)), 1e-5f);
}

// A neighbour source that counts its calls.
class CountingSource : public xgm::INeighbourSource
{
public:
    // Appends a single made-up neighbour, nID + 1, so node 4 yields 5 and a list is easy to
    // recognise.
    void GetNeighbours(unsigned nID, std::vector<unsigned>& v) const override
    {
        ++m_nCalls;
        v.push_back(nID + 1);
    }
    unsigned GetMaxID() const override { return 10; }
    // Mutable because the counting happens inside a const method.
    mutable int m_nCalls = 0;
};

TEST(NeighbourCacheTest, AsksTheSourceOncePerNode)
{
    CountingSource source;
    xgm::NeighbourCache cache;
    cache.Initialize(&source);
    EXPECT_EQ(cache.GetMaxID(), 10u);
    EXPECT_EQ(cache.GetNeighbourList(4), std::vector<unsigned>{5});
    std::vector<unsigned> out;
    // The second request for node 4 goes through the other accessor but must be answered from the
    // stored list, so the source count stays at 1.
    cache.GetNeighbours(4, out);
    EXPECT_EQ(out, std::vector<unsigned>{5});
    EXPECT_EQ(source.m_nCalls, 1);
    EXPECT_EQ(cache.GetComputedCount(), 1u);
    // Initialising again drops the stored lists, even for the same source, so the next request
    // raises the source count to 2.
    cache.Initialize(&source);
    EXPECT_EQ(cache.GetComputedCount(), 0u);
    cache.GetNeighbourList(4);
    EXPECT_EQ(source.m_nCalls, 2);
}

TEST(MeshGeoNbrSourceTest, TwoRingIsBothRimsWithoutTheVertexAscending)
{
    // A fan of four triangles around vertex 0 (rim 1 2 3 4), plus a triangle
    // (1, 5, 2) on the rim and a loose vertex 6.
    VFTriangleMesh mesh;
    const Vector3f pts[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {1, 1, 0}, {7, 7, 7}};
    for (const Vector3f& p : pts)
        mesh.AppendVertex(p);
    mesh.AppendTriangle(0, 1, 2);
    mesh.AppendTriangle(0, 2, 3);
    mesh.AppendTriangle(0, 3, 4);
    mesh.AppendTriangle(0, 4, 1);
    mesh.AppendTriangle(1, 5, 2);
    xgm::MeshOneRingSource oneRing(&mesh, false);
    xgm::NeighbourCache cache;
    // The sources form a chain: the mesh feeds the one-ring source, the cache stores its lists,
    // and the two-ring source reads the cache. They are declared in that order, so each outlives
    // those built on it.
    cache.Initialize(&oneRing);
    xgm::MeshPositionSource positions(&mesh);
    xgm::MeshGeoNbrSource twoRing(&mesh, &cache, &positions);
    EXPECT_EQ(twoRing.GetMaxID(), mesh.GetMaxVertexID());
    EXPECT_FALSE(twoRing.IsOrdered());

    std::vector<unsigned> ring;
    twoRing.GetNeighbours(0, ring);
    EXPECT_EQ(ring, (std::vector<unsigned>{1, 2, 3, 4, 5}));
    ring.clear();
    // The rim of 3 is 0, 2, 4. Their rims add 1 from all three and 5 from vertex 2, and 3 itself
    // is left out, which gives 0, 1, 2, 4, 5.
    twoRing.GetNeighbours(3, ring);
    EXPECT_EQ(ring, (std::vector<unsigned>{0, 1, 2, 4, 5}));  // 5 through the rim of 2
    ring.clear();
    // A vertex without triangles has no rim, so the result is empty.
    twoRing.GetNeighbours(6, ring);
    EXPECT_TRUE(ring.empty());
}

TEST(COILSDeformerTest, DiagnosticLinesComeInOrder)
{
    VFTriangleMesh mesh;
    MakeBumpPatch(mesh, 4);
    COILSDeformer deformer;
    deformer.SetMesh(&mesh);
    // The capture starts after SetMesh, so the text holds only the output of Encode and
    // Reconstruct.
    xgm::DebugOutputCapture capture;
    deformer.Encode();
    deformer.Reconstruct();
    const std::string text = capture.Text();
    // Entries without a newline are prefixes, because the measured value after them varies. The
    // count of 9 is the interior of a size 4 patch: 25 vertices minus 16 on the boundary. Mode 3
    // appears although SetMode was not called, so it is the default.
    const char* expected[] = {"[Encode]\n",
                              "Largest is -1, use is -1\n",
                              "Largest is 0, use is -1\n",
                              "    Encoding layer 0 with mode 3\n",
                              "      Max boundary distance is ",
                              "      Average ",
                              "      Total time: ",
                              "      9 Encoded points\n",
                              "  Encode time: ",
                              "[Reconstruct]\n",
                              "  Decoding...\n",
                              "      InitializeBoundary() time: ",
                              "      ValidateWeights() accum time: ",
                              "      ReconstructVertFrame() accum time: ",
                              "    Decode time: ",
                              "  Total Reconstruct() time: "};
    size_t nPos = 0;
    for (const char* line : expected) {
        // Each search starts after the beginning of the previous match, which enforces the order
        // but allows other output in between.
        size_t nFound = text.find(line, nPos);
        // Has to stop the test: npos + 1 wraps to 0, and the following searches would start again
        // from the top of the text.
        ASSERT_NE(nFound, std::string::npos) << "missing or out of order: " << line << "\nin:\n" << text;
        nPos = nFound + 1;
    }
}

}  // namespace
