/*
 * Exercises the twist search of the boundary deformer on a small bump patch whose boundary
 * positions and normals are bent by a known amount. The tests encode the patch, hand the bent
 * boundary frames to the deformer, reconstruct, and then measure how far the mesh normals along
 * the boundary are from the requested ones. Much of the evidence comes from the debug text: the
 * search prints its iterations, steps and timeouts, which a capture object collects and small
 * parsers count. Injected clocks replace real time, so the time limit either does not expire or
 * expires at the first chance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "BoundaryDeformerTestUtil.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/COILSDeformer.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "platform/DebugOutput.h"

namespace {

using xgm::COILSDeformer;
using xgm::VFTriangleMesh;
using Wm4::Vector3f;
using namespace coilstest;

// Clocks for the time limits: one that never moves, one that moves a second per reading.
COILSDeformer::Clock FrozenClock()
{
    // Elapsed time is 0 between any two readings. The tests expect that not even a limit of 0
    // expires under this clock.
    return [] { return 0.0; };
}

// The counter sits behind a shared pointer, so copies of the clock advance the same time instead
// of each starting again at 0. Readings run 1, 2, 3 and so on, which puts any two of them at least
// one second apart, more than a limit of 0 allows.
COILSDeformer::Clock RacingClock()
{
    auto pTime = std::make_shared<double>(0.0);
    return [pTime] { return *pTime += 1.0; };
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    // Searching on from pos + 1 also counts overlapping matches: "aa" occurs twice in "aaa".
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1))
        ++n;
    return n;
}

// Iterations, start and end error of the "1D Angle Opt" line.
struct LineSearch
{
    // Stays -1 when the line is not in the text. Both errors are then 0, so only this field tells
    // an absent line from a perfect fit.
    int nIters = -1;
    float fStart = 0.0f;
    float fEnd = 0.0f;
};

LineSearch ParseLineSearch(const std::string& text)
{
    LineSearch out;
    // Only the first such line is read. The blanks in the scan format match any run of white
    // space, but the words must agree with the printed ones, or the later fields keep their
    // defaults.
    size_t pos = text.find("1D Angle Opt (");
    if (pos != std::string::npos) {
        std::sscanf(text.c_str() + pos, "1D Angle Opt (%d iters):   start err: %f    end err: %f", &out.nIters,
                    &out.fStart, &out.fEnd);
    }
    return out;
}

// Sum over the boundary of 1 - (area-weighted mesh normal . given normal).
float NormalError(const VFTriangleMesh& mesh, const std::map<unsigned, Vector3f>& given)
{
    float fSum = 0.0f;
    for (const auto& entry : given) {
        std::vector<unsigned> vTris;
        mesh.GetVertexTriangles(entry.first, vTris, false);
        Vector3f n = Vector3f::ZERO;
        for (unsigned t : vTris) {
            Vector3f p[3];
            mesh.GetTriVertices(t, p);
            // Weighting by area lets large triangles dominate the vertex normal, and a triangle
            // without area adds nothing.
            n += xgm::TriangleArea<float>(p[0], p[1], p[2]) * xgm::TriangleNormal<float>(p[0], p[1], p[2]);
        }
        n.Normalize();
        // With unit normals a vertex adds 0 for a perfect fit, 1 at a right angle and 2 when
        // opposed. The result is a sum and not a mean, so it grows with the length of the
        // boundary.
        fSum += 1.0f - n.Dot(entry.second);
    }
    return fSum;
}

// The patch with its boundary bent: the right half turned about the line
// x = 0.5, and every normal tilted about the boundary by an angle that runs
// once around the loop, so no uniform twist fits every vertex.
struct BentPatch
{
    // The deformer receives a pointer to this mesh, so the tests declare the patch before the
    // deformer and it is destroyed after it.
    VFTriangleMesh mesh;
    std::map<unsigned, Vector3f> givenNormals;

    // The mesh keeps its original shape. The bent positions and normals go into the two maps only,
    // and reach the deformer through Apply.
    explicit BentPatch(float fTilt)
    {
        MakeBumpPatch(mesh, 10);
        std::vector<std::vector<unsigned>> loops;
        MeshUtils::FindBoundaryLoops(mesh, loops);
        const auto& loop = loops[0];
        const size_t n = loop.size();
        for (size_t k = 0; k < n; ++k) {
            Vector3f p, normal, pNext, pPrev;
            mesh.GetVertex(loop[k], p, &normal);
            mesh.GetVertex(loop[(k + 1) % n], pNext);
            // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero:
            // with n = 40, k = 0 gives 39, the last vertex of the loop.
            mesh.GetVertex(loop[(k + n - 1) % n], pPrev);
            Vector3f axis = pNext - pPrev;
            axis.Normalize();
            // The half-tilt offset moves the range to -0.5 to 1.5 times fTilt, for example -0.15
            // to 0.45 at 0.3. The mean is therefore not zero, and a uniform twist can remove part
            // of the error while the sine part remains.
            const float fAngle = fTilt * std::sin(6.2831853f * float(k) / float(n)) + 0.5f * fTilt;
            // The tilt comes before the turn of the right half because the axis is taken from
            // unbent positions. After the turn that axis would no longer follow the boundary.
            normal = Wm4::Matrix3f(axis, fAngle) * normal;
            if (p.X() > 0.5f) {
                Wm4::Matrix3f R(Vector3f::UNIT_Y, 0.3f);
                // Points on the line itself do not move under this turn, so the two halves still
                // meet. The normal gets the same rotation and keeps its tilt relative to the
                // surface.
                p = R * (p - Vector3f(0.5f, 0.0f, 0.0f)) + Vector3f(0.5f, 0.0f, 0.0f);
                normal = R * normal;
            }
            targets[loop[k]] = p;
            givenNormals[loop[k]] = normal;
        }
    }

    // Called after Encode in each test. The ids in the maps belong to the patch mesh and have to
    // be translated to the deformer's own boundary ids first.
    void Apply(COILSDeformer& deformer) const
    {
        for (const auto& entry : targets) {
            unsigned b = deformer.MapBoundaryVertex(entry.first);
            deformer.SetBoundaryVertexFrame(b, entry.second, givenNormals.at(entry.first), nullptr);
        }
    }

    std::map<unsigned, Vector3f> targets;
};

// Boundary normal error of the deformer's current mesh against the normals given.
float DeformerNormalError(COILSDeformer& deformer, const BentPatch& patch)
{
    // The deformer's mesh is numbered by its own ids, so the given normals are keyed anew before
    // they are compared.
    std::map<unsigned, Vector3f> given;
    for (const auto& entry : patch.givenNormals)
        given[deformer.MapBoundaryVertex(entry.first)] = entry.second;
    return NormalError(*deformer.GetMesh(), given);
}

struct TwistCase
{
    int nMode;
    float fTilt;
    bool bPerVertex;
};

// GoogleTest uses this operator to print the parameter of a failing case in readable form.
std::ostream& operator<<(std::ostream& out, const TwistCase& c)
{
    return out << "mode " << c.nMode << ", tilt " << c.fTilt << (c.bPerVertex ? ", per vertex" : ", uniform");
}

class COILSTwistSearchTest : public ::testing::TestWithParam<TwistCase>
{
};

TEST_P(COILSTwistSearchTest, ErrorAfterIsNeverAboveErrorBefore)
{
    const TwistCase& param = GetParam();
    BentPatch patch(param.fTilt);
    COILSDeformer deformer;
    deformer.SetMesh(&patch.mesh);
    deformer.SetMode(param.nMode);
    deformer.Encode();
    deformer.SetClock(FrozenClock());
    patch.Apply(deformer);
    deformer.Reconstruct();
    // The baseline is a plain reconstruction from the same boundary frames, so the difference to
    // the later value comes from the search alone.
    const float fBefore = DeformerNormalError(deformer, patch);

    // The capture starts after the baseline run and before the search, so the parsed line comes
    // from the search.
    xgm::DebugOutputCapture capture;
    deformer.ReconstructWithFrameOpt(param.bPerVertex, 100.0f);
    const float fAfter = DeformerNormalError(deformer, patch);
    EXPECT_LE(fAfter, fBefore + 1e-5f);
    const LineSearch phase1 = ParseLineSearch(capture.Text());
    EXPECT_LE(phase1.fEnd, phase1.fStart);
    // A per-vertex search leaves one offset for each boundary vertex of the main layer, a uniform
    // search leaves the list empty.
    EXPECT_EQ(deformer.m_vTwistOffsets.size(),
              param.bPerVertex ? deformer.GetMainLayer()->boundaryList.size() : size_t(0));

    // The offsets stay in force for plain reconstructions while the caller applies them.
    deformer.m_bApplyTwistOffsets = true;
    deformer.Reconstruct();
    EXPECT_NEAR(DeformerNormalError(deformer, patch), fAfter, 1e-5f);
}

// With tilt 0 only the turn of the right half remains, so the search also meets normals that agree
// with the bent positions.
INSTANTIATE_TEST_SUITE_P(Cases, COILSTwistSearchTest,
                         ::testing::Values(TwistCase{0, 0.3f, true}, TwistCase{1, 0.3f, false},
                                           TwistCase{1, 0.3f, true}, TwistCase{1, 0.0f, true},
                                           TwistCase{2, 0.3f, true}, TwistCase{2, 0.3f, false},
                                           TwistCase{3, 0.0f, true}, TwistCase{3, 0.3f, true},
                                           TwistCase{4, 0.3f, true}));

// In mode 1 every vertex hangs from the boundary frames alone, the layout
// the hole filler uses; the per-vertex search there must find twists that fit
// the bent boundary clearly better than the best uniform twist.
TEST(COILSTwistTest, PerVertexTwistsFitABentBoundaryBetterThanOneUniformTwist)
{
    // Each call builds a new patch and a new deformer, so the uniform result cannot serve as a
    // starting point for the per-vertex search.
    auto search = [](bool bPerVertex, std::string* pText) {
        BentPatch patch(0.3f);
        COILSDeformer deformer;
        deformer.SetMesh(&patch.mesh);
        deformer.SetMode(1);
        deformer.Encode();
        deformer.SetClock(FrozenClock());
        patch.Apply(deformer);
        xgm::DebugOutputCapture capture;
        deformer.ReconstructWithFrameOpt(bPerVertex, 100.0f);
        if (pText != nullptr)
            *pText = capture.Text();
        return DeformerNormalError(deformer, patch);
    };
    std::string text;
    const float fUniform = search(false, nullptr);
    const float fPerVertex = search(true, &text);
    EXPECT_GT(Count(text, "      Step "), 1u);
    // The factor asks for an error at least a fifth lower, so rounding noise cannot pass for an
    // improvement.
    EXPECT_LT(fPerVertex, 0.8f * fUniform);
}

TEST(COILSTwistTest, PhaseTwoComputesNoGradientWhenPhaseOneReachesStop)
{
    VFTriangleMesh mesh;
    MakeBumpPatch(mesh, 10);
    COILSDeformer deformer;
    deformer.SetMesh(&mesh);
    deformer.SetMode(2);
    deformer.Encode();  // the boundary frames are the encoded ones: every normal fits
    deformer.SetClock(FrozenClock());
    xgm::DebugOutputCapture capture;
    deformer.ReconstructWithFrameOpt(true, 100.0f);
    const std::string text = capture.Text();

    const size_t n = deformer.GetMainLayer()->boundaryList.size();
    const LineSearch phase1 = ParseLineSearch(text);
    // The bound is one degree of deviation per boundary vertex, about 0.000152 each, or 0.0061 for
    // a loop of 40. It is an ASSERT because the checks below only hold once phase 1 has got this
    // far.
    ASSERT_LE(phase1.fEnd, (1.0f - std::cos(3.14159265f / 180.0f)) * float(n));
    EXPECT_EQ(Count(text, "    LineIter ("), 1u);  // phase 1 only
    EXPECT_EQ(Count(text, "      Step "), 0u);
    ASSERT_EQ(deformer.m_vTwistOffsets.size(), n);
    // Without steps in phase 2, each offset is still the uniform twist found in phase 1.
    for (float fOffset : deformer.m_vTwistOffsets)
        EXPECT_NEAR(fOffset, deformer.m_fUniformTwist, 1e-6f);
}

TEST(COILSTwistTest, TimeLimitEndsPhaseTwoButNotPhaseOne)
{
    struct Run
    {
        LineSearch phase1;
        size_t nSteps;
        size_t nTimeOuts;
    };
    auto run = [](COILSDeformer::Clock clock, float fLimit) {
        BentPatch patch(0.3f);
        COILSDeformer deformer;
        deformer.SetMesh(&patch.mesh);
        deformer.SetMode(2);
        deformer.Encode();
        patch.Apply(deformer);
        deformer.SetClock(clock);
        xgm::DebugOutputCapture capture;
        deformer.ReconstructWithFrameOpt(true, fLimit);
        const std::string text = capture.Text();
        return Run{ParseLineSearch(text), Count(text, "      Step "), Count(text, "Timed out!")};
    };
    const Run unlimited = run(FrozenClock(), 0.0f);
    const Run limited = run(RacingClock(), 0.0f);
    // The limited run proves something only if the search would take more than one step when left
    // alone.
    ASSERT_GT(unlimited.nSteps, 1u);
    EXPECT_EQ(unlimited.nTimeOuts, 0u);
    // The first step is still carried out, and the limit takes effect after it.
    EXPECT_EQ(limited.nSteps, 1u);
    EXPECT_EQ(limited.nTimeOuts, 1u);
    // Phase 1 runs to its own end either way.
    EXPECT_GT(unlimited.phase1.nIters, 1);
    EXPECT_EQ(limited.phase1.nIters, unlimited.phase1.nIters);
    // Exact comparison is intended: phase 1 does the same arithmetic in both runs, whatever the
    // clock says.
    EXPECT_EQ(limited.phase1.fEnd, unlimited.phase1.fEnd);
}

TEST(COILSTwistTest, ModeFiveSearchesOneUniformTwistWithinTheLimit)
{
    struct Run
    {
        LineSearch search;
        size_t nTimeOuts;
        size_t nOffsets;
        float fTwist;
    };
    auto run = [](COILSDeformer::Clock clock, float fLimit) {
        BentPatch patch(0.3f);
        COILSDeformer deformer;
        deformer.SetMesh(&patch.mesh);
        deformer.SetMode(5);
        deformer.Encode();
        patch.Apply(deformer);
        deformer.SetClock(clock);
        xgm::DebugOutputCapture capture;
        // Per-vertex twists are requested, but mode 5 still searches a single twist, which is why
        // the offset list is expected to stay empty.
        deformer.ReconstructWithFrameOpt(true, fLimit);
        const std::string text = capture.Text();
        return Run{ParseLineSearch(text), Count(text, "Timed out!"), deformer.m_vTwistOffsets.size(),
                   deformer.m_fUniformTwist};
    };
    const Run unlimited = run(FrozenClock(), 0.0f);
    EXPECT_GT(unlimited.search.nIters, 1);
    EXPECT_LE(unlimited.search.fEnd, unlimited.search.fStart);
    EXPECT_LT(unlimited.search.fEnd, unlimited.search.fStart);  // this boundary has a better twist
    EXPECT_NE(unlimited.fTwist, 0.0f);
    EXPECT_EQ(unlimited.nTimeOuts, 0u);
    EXPECT_EQ(unlimited.nOffsets, 0u);

    const Run limited = run(RacingClock(), 0.0f);
    // Even with the limit used up at once, one iteration runs and the error must not have grown.
    EXPECT_EQ(limited.search.nIters, 1);
    EXPECT_EQ(limited.nTimeOuts, 1u);
    EXPECT_LE(limited.search.fEnd, limited.search.fStart);
    EXPECT_EQ(limited.nOffsets, 0u);
}

TEST(COILSTwistTest, FrameOptRestoresTheApplyFlag)
{
    for (int nMode : {3, 5}) {
        for (bool bApply : {false, true}) {
            BentPatch patch(0.3f);
            COILSDeformer deformer;
            deformer.SetMesh(&patch.mesh);
            deformer.SetMode(nMode);
            deformer.Encode();
            patch.Apply(deformer);
            // A racing clock with limit 0 ends the search early, so the flag has to be restored on
            // the timeout path too, for both starting values.
            deformer.SetClock(RacingClock());
            deformer.m_bApplyTwistOffsets = bApply;
            deformer.ReconstructWithFrameOpt(true, 0.0f);
            EXPECT_EQ(deformer.m_bApplyTwistOffsets, bApply) << nMode;
            EXPECT_FALSE(deformer.m_bOptimizeFrames) << nMode;
        }
    }
}

TEST(COILSTwistTest, OffsetSmoothingNeedsThreeOffsets)
{
    // Lists of zero, one and two offsets must come back as they were. The four equal values are
    // long enough to be smoothed, but averaging equal values gives the same values.
    const std::vector<std::vector<float>> untouched = {{}, {0.7f}, {0.5f, -0.25f}, {0.3f, 0.3f, 0.3f, 0.3f}};
    for (const auto& offsets : untouched) {
        std::vector<float> smoothed = offsets;
        COILSDeformer::SmoothTwistOffsets(smoothed);
        ASSERT_EQ(smoothed.size(), offsets.size());
        for (size_t k = 0; k < offsets.size(); ++k)
            EXPECT_NEAR(smoothed[k], offsets[k], 1e-6f);
    }

    // A spike spreads to its neighbours on both sides, across the wrap.
    std::vector<float> spike = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    COILSDeformer::SmoothTwistOffsets(spike);
    EXPECT_LT(spike[0], 1.0f);
    EXPECT_GT(spike[1], 0.0f);
    EXPECT_GT(spike[5], 0.0f);
    // Smoothing must lower the spike without moving it, so entry 0 stays above both neighbours,
    // entry 1 and, around the loop, entry 5.
    EXPECT_GT(spike[0], spike[1]);
    EXPECT_GT(spike[0], spike[5]);
}

}  // namespace
