// The print orientation search on models people print: a 12-triangle CAD
// box, a "T" (a wide slab on a narrow post, one closed shell), a flat plate,
// a box with a sliver triangle and a stray vertex; the fixed-seed candidate
// directions (never the C library's generator), the ranking, the 60-degree
// selection, the invalidation by every setter, the strength term's single
// run per surface, and the block jobs agreeing with one thread bit for bit.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/ToolManParallelJobManager2.h"
#include "OverhangTestUtil.h"
#include "QuietMonitor.h"
#include "Operators/OrientationOptimization.h"
#include "Operators/SphereDirectionSampler.h"
#include "Operators/SupportDirectionMetric.h"
#include "base/ProgressMonitor.h"
#include "fabrication/MeshStrengthAnalysis.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/ParallelJobs.h"
#include "platform/LegacyRandom.h"

namespace {

using V3 = Wm4::Vector3f;
using overhangtest::Cell;
using xgm::OrientationOptimization;
using xgm::PrintOrientation;

// A w x w slab one cell thick on a one-cell post nPost cells tall, side h.
std::shared_ptr<xgm::GSurface> MakeT(int w, int nPost, float h)
{
    std::set<Cell> cells;
    for (int i = 0; i < w; ++i) {
        for (int k = 0; k < w; ++k) {
            cells.insert(Cell{i, nPost, k});
        }
    }
    // Integer division puts the post under the middle cell only for odd w: w = 5 gives column 2,
    // with two cells on either side. With nPost = 3 and h = 2 the post fills y 0 to 6 and the slab
    // y 6 to 8.
    for (int j = 0; j < nPost; ++j) {
        cells.insert(Cell{w / 2, j, w / 2});
    }
    return overhangtest::MakeSurface(cells, h);
}

// The 12-triangle box of a CAD export.
std::shared_ptr<xgm::GSurface> MakeBox(const V3& lo, const V3& hi)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& m = *pSurface->GetMesh();
    unsigned v[8];
    for (int i = 0; i < 8; ++i) {
        // The corner number is a bit code: bit 0 picks x, bit 1 picks y, bit 2 picks z. Corner 5
        // is therefore (hi x, lo y, hi z). The face table below relies on this numbering.
        v[i] = m.AppendVertex(V3((i & 1) ? hi[0] : lo[0], (i & 2) ? hi[1] : lo[1], (i & 4) ? hi[2] : lo[2]));
    }
    // The corners of a face run counter-clockwise seen from outside, so the normals point outward.
    // For {0, 2, 3, 1}, edge 0-2 is +Y and edge 0-3 is +X+Y, and their cross product points to -Z,
    // out of the low z face. Reversing a row would turn that face into one looking inward and
    // change which directions need support.
    const int q[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : q) {
        m.AppendTriangle(v[f[0]], v[f[1]], v[f[2]]);
        m.AppendTriangle(v[f[0]], v[f[2]], v[f[3]]);
    }
    return pSurface;
}

// Raw bytes are compared instead of values, so a difference in the last bit, or 0 against -0,
// counts as a difference. This needs PrintOrientation to stay a plain struct without pointers.
std::vector<unsigned char> Bytes(const std::vector<PrintOrientation>& v)
{
    std::vector<unsigned char> bytes(v.size() * sizeof(PrintOrientation));
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!v.empty()) {
        std::memcpy(bytes.data(), v.data(), bytes.size());
    }
    return bytes;
}

// The comparison is exact, so this finds only directions that are stored without rounding, such as
// the six axes. It returns null when the direction is missing, and otherwise a pointer into the
// optimizer's own list, to be read before the next setter or search.
const PrintOrientation* FindCandidate(const OrientationOptimization& opt, const V3& d)
{
    for (const PrintOrientation& c : opt.GetCandidates()) {
        if (c.vUp == d) {
            return &c;
        }
    }
    return nullptr;
}

// Two unit vectors 60 degrees apart have a chord of 2 sin(30) = 1, so a distance of at least 1 is
// the 60-degree rule without an arc cosine. Starting j at i + 1 looks at each pair once.
void ExpectPairwiseApart(const std::vector<PrintOrientation>& v)
{
    for (size_t i = 0; i < v.size(); ++i) {
        for (size_t j = i + 1; j < v.size(); ++j) {
            EXPECT_GE((v[i].vUp - v[j].vUp).Length(), 1.0f) << i << " " << j;
        }
    }
}

TEST(SphereDirectionSamplerTest, TheFixedSeedGivesTheSameWellSpreadUnitDirectionsAndLeavesTheCLibraryAlone)
{
    // The first value after seeding is noted and the generator is seeded again. A sampler that
    // drew even one number from std::rand would make the later call return a different value.
    std::srand(4242u);
    const int nExpected = std::rand();
    std::srand(4242u);

    std::vector<V3> a, b;
    // Two generators with one seed are needed because sampling advances the generator it is given;
    // a second run on r1 would continue its sequence instead of repeating it.
    xgm::LegacyRandom r1(66600049u), r2(66600049u);
    xgm::SampleSphereDirections(1.0f, 0.05f, 200, a, r1);
    xgm::SampleSphereDirections(1.0f, 0.05f, 200, b, r2);
    EXPECT_EQ(std::rand(), nExpected) << "the C library's sequence was drawn from";

    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(V3)), 0);
    // Dart throwing at 0.05 covers the sphere with some thousands of points.
    EXPECT_GT(a.size(), 1000u);
    // The spacing alone keeps the count below this bound: discs of radius 0.025 around the points
    // cannot overlap, and 4 pi / (pi * 0.025^2) is about 6400.
    EXPECT_LT(a.size(), 10000u);
    // Evenly spread directions cancel out, so their mean is close to zero. Points on one
    // hemisphere only would give a mean of length 0.5, ten times the limit used below.
    V3 sum(0, 0, 0);
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_TRUE(std::isfinite(a[i][0]) && std::isfinite(a[i][1]) && std::isfinite(a[i][2])) << i;
        EXPECT_NEAR(a[i].Length(), 1.0f, 1e-5f) << i;
        sum += a[i];
        // Every pair is tested, some millions of them, so squared lengths save the square roots.
        // ASSERT stops at the first bad pair instead of printing a line for each one.
        for (size_t j = i + 1; j < a.size(); ++j) {
            ASSERT_GE((a[i] - a[j]).SquaredLength(), 0.05f * 0.05f) << i << " " << j;
        }
    }
    // Uniform over the sphere: no side is favoured.
    EXPECT_LT(sum.Length() / static_cast<float>(a.size()), 0.05f);

    std::vector<V3> none;
    // With zero as the third argument the list must stay empty. That r1 has already been advanced
    // makes no difference here.
    xgm::SampleSphereDirections(1.0f, 0.05f, 0, none, r1);
    EXPECT_TRUE(none.empty());
    std::vector<V3> scaled;
    xgm::LegacyRandom r3(66600049u);
    xgm::SampleSphereDirections(2.0f, 0.1f, 50, scaled, r3);
    ASSERT_FALSE(scaled.empty());
    // The first argument is the radius of the sphere, so the points are scaled and not left at
    // unit length.
    EXPECT_NEAR(scaled[0].Length(), 2.0f, 1e-5f);
}

TEST(OrientationOptimizationTest, TwoSearchesOfTheSameModelGiveIdenticalLists)
{
    auto pT = MakeT(5, 3, 2.0f);
    // The two optimizers share only the surface, so equal lists show that a result depends on the
    // inputs and not on state left by an earlier search.
    OrientationOptimization a, b;
    a.SetSurface(pT, 1.0f);
    b.SetSurface(pT, 1.0f);
    ASSERT_TRUE(a.ComputeOrientations(nullptr));
    ASSERT_TRUE(b.ComputeOrientations(nullptr));
    EXPECT_TRUE(a.IsValid());
    EXPECT_EQ(Bytes(a.GetOrientations(false)), Bytes(b.GetOrientations(false)));
    EXPECT_EQ(Bytes(a.GetCandidates()), Bytes(b.GetCandidates()));
    // The same after the list was emptied and searched again.
    a.SetSupportVolumeWeight(1.0f);
    // The setter above emptied the list although 1 is also the default weight, so a full search
    // runs here and has to reproduce the list that b still holds.
    ASSERT_TRUE(a.ComputeOrientations(nullptr));
    EXPECT_EQ(Bytes(a.GetOrientations(false)), Bytes(b.GetOrientations(false)));
}

TEST(OrientationOptimizationTest, ACadBoxRestsOnAnyFaceWithMetricOneAndTheListIsSpreadOut)
{
    OrientationOptimization opt;
    opt.SetSurface(MakeBox(V3(-10, 0, -5), V3(10, 8, 5)), 1.0f);
    ASSERT_TRUE(opt.ComputeOrientations(nullptr));
    // Resting on a face, a box has one face on the bed, vertical sides and a top that looks up. No
    // support is needed, and with the default weights only the volume term counts: 1 * (1 - 0) =
    // 1, exactly.
    for (const V3& d : {V3(1, 0, 0), V3(-1, 0, 0), V3(0, 1, 0), V3(0, -1, 0), V3(0, 0, 1), V3(0, 0, -1)}) {
        const PrintOrientation* c = FindCandidate(opt, d);
        ASSERT_NE(c, nullptr) << d[0] << " " << d[1] << " " << d[2];
        EXPECT_EQ(c->fMetric, 1.0f);
        EXPECT_EQ(c->fSupportVolume, 0.0f);
    }
    const std::vector<PrintOrientation>& v = opt.GetOrientations(false);
    ASSERT_FALSE(v.empty());
    // Eight is the default maximum number of proposals. Fewer are possible because the 60-degree
    // rule can run out of directions.
    EXPECT_LE(v.size(), 8u);
    EXPECT_EQ(v[0].fMetric, 1.0f);
    ExpectPairwiseApart(v);
    // Equal neighbours are allowed, since several faces of the box score exactly 1.
    for (size_t i = 1; i < v.size(); ++i) {
        EXPECT_GE(v[i - 1].fMetric, v[i].fMetric) << i;
    }
}

TEST(OrientationOptimizationTest, ATIsProposedSlabDownBeforePostDown)
{
    OrientationOptimization opt;
    opt.SetSurface(MakeT(5, 3, 2.0f), 1.0f);
    ASSERT_TRUE(opt.ComputeOrientations(nullptr));
    // The vector is the model direction that will point up, so up = -Y lays the slab on the bed
    // and up = +Y stands the T on its post.
    const PrintOrientation* pSlabDown = FindCandidate(opt, V3(0, -1, 0));
    const PrintOrientation* pPostDown = FindCandidate(opt, V3(0, 1, 0));
    ASSERT_NE(pSlabDown, nullptr);
    ASSERT_NE(pPostDown, nullptr);
    EXPECT_EQ(pSlabDown->fMetric, 1.0f);
    EXPECT_EQ(pSlabDown->fSupportVolume, 0.0f);
    // Post down leaves 24 of the slab's 25 cells hanging, 24 * 4 = 96 square mm at a height of 6
    // mm, which makes a support prism of 576 cubic mm.
    EXPECT_GT(pPostDown->fSupportVolume, 0.5f) << "the slab's underside stands 6 mm above the bed";
    EXPECT_LT(pPostDown->fMetric, pSlabDown->fMetric);

    const std::vector<PrintOrientation>& v = opt.GetOrientations(false);
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v[0].fMetric, 1.0f);
    ExpectPairwiseApart(v);
    for (const PrintOrientation& o : v) {
        EXPECT_GT(o.fMetric, pPostDown->fMetric) << "post down is not among the best fifth";
    }
}

TEST(OrientationOptimizationTest, TheAreaWeightAloneRanksByTheSupportedArea)
{
    // A plate 20 x 1 x 10: lying flat nothing needs support; on its thin
    // edge, nothing either; only tilted directions need support.
    OrientationOptimization opt;
    opt.SetSurface(MakeBox(V3(-10, 0, -5), V3(10, 1, 5)), 1.0f);
    // The volume weight defaults to 1 and has to be cleared, otherwise the metric would mix both
    // support terms. Strength already has weight 0.
    opt.SetSupportVolumeWeight(0.0f);
    opt.SetSupportSurfaceAreaWeight(2.0f);
    ASSERT_TRUE(opt.ComputeOrientations(nullptr));
    const PrintOrientation* pFlat = FindCandidate(opt, V3(0, 1, 0));
    ASSERT_NE(pFlat, nullptr);
    EXPECT_EQ(pFlat->fSupportArea, 0.0f);
    EXPECT_EQ(pFlat->fMetric, 2.0f);
    // Areas are relative to the worst candidate, so the largest must be exactly 1. The metric then
    // runs from 2 for a direction without support down to 0 for the worst one.
    float fMaxArea = 0.0f;
    for (const PrintOrientation& c : opt.GetCandidates()) {
        fMaxArea = std::max(fMaxArea, c.fSupportArea);
        EXPECT_FLOAT_EQ(c.fMetric, 2.0f * (1.0f - c.fSupportArea));
    }
    EXPECT_EQ(fMaxArea, 1.0f);
}

TEST(OrientationOptimizationTest, EverySetterEmptiesTheListEvenWithTheCurrentValue)
{
    struct Case
    {
        const char* pName;
        std::function<void(OrientationOptimization&)> set;
    };
    // Each entry writes back the value it has just read. A setter that returned early on an
    // unchanged value would keep the list and fail here.
    const Case cases[] = {
        {"angle", [](OrientationOptimization& o) { o.SetOverhangAngleDeg(o.GetOverhangAngleDeg()); }},
        {"strength", [](OrientationOptimization& o) { o.SetStrengthWeight(o.GetStrengthWeight()); }},
        {"volume", [](OrientationOptimization& o) { o.SetSupportVolumeWeight(o.GetSupportVolumeWeight()); }},
        {"area", [](OrientationOptimization& o) { o.SetSupportSurfaceAreaWeight(o.GetSupportSurfaceAreaWeight()); }},
        {"surface", [](OrientationOptimization& o) { o.SetSurface(o.GetSurface(), 1.0f); }},
    };
    auto pBox = MakeBox(V3(0, 0, 0), V3(1, 1, 1));
    for (const Case& c : cases) {
        // A new optimizer for each case keeps the setters apart; on a shared one, the list emptied
        // by one setter would hide another that leaves it alone.
        OrientationOptimization opt;
        opt.SetSurface(pBox, 1.0f);
        ASSERT_TRUE(opt.ComputeOrientations(nullptr));
        // The list has to hold something before the setter runs, or the check for emptiness
        // afterwards would pass without proving anything.
        ASSERT_FALSE(opt.GetOrientations(false).empty());
        c.set(opt);
        EXPECT_FALSE(opt.IsValid()) << c.pName;
        EXPECT_TRUE(opt.GetOrientations(false).empty()) << c.pName;
    }
}

TEST(OrientationOptimizationTest, ParametersAreClampedAndResetLeavesTheList)
{
    OrientationOptimization opt;
    opt.SetSurface(MakeBox(V3(0, 0, 0), V3(1, 1, 1)), 1.0f);
    opt.SetOverhangAngleDeg(120.0f);
    EXPECT_EQ(opt.GetOverhangAngleDeg(), 90.0f);
    opt.SetOverhangAngleDeg(-3.0f);
    EXPECT_EQ(opt.GetOverhangAngleDeg(), 0.0f);
    // NaN compares false with both ends of the range, so a plain min/max clamp can let it through.
    // A stored NaN would fail the next check, because it is not equal to anything.
    opt.SetOverhangAngleDeg(std::nanf(""));
    EXPECT_EQ(opt.GetOverhangAngleDeg(), 0.0f);
    opt.SetStrengthWeight(20000.0f);
    EXPECT_EQ(opt.GetStrengthWeight(), 10000.0f);
    opt.SetSupportSurfaceAreaWeight(-1.0f);
    EXPECT_EQ(opt.GetSupportSurfaceAreaWeight(), 0.0f);
    // The search has to follow the setters above, since each of them empties the list whose size
    // is compared after the reset.
    ASSERT_TRUE(opt.ComputeOrientations(nullptr));
    const size_t n = opt.GetOrientations(false).size();
    // Unlike the setters, the reset keeps the list and its valid state. The proposals remain those
    // of the search at angle 0 and strength weight 10000 while the parameters return to their
    // defaults.
    opt.ResetParameters();
    EXPECT_EQ(opt.GetOverhangAngleDeg(), 45.0f);
    EXPECT_EQ(opt.GetStrengthWeight(), 0.0f);
    EXPECT_EQ(opt.GetSupportVolumeWeight(), 1.0f);
    EXPECT_EQ(opt.GetSupportSurfaceAreaWeight(), 0.0f);
    EXPECT_EQ(opt.GetMaxOrientations(), 8);
    EXPECT_EQ(opt.GetOrientations(false).size(), n);
    EXPECT_TRUE(opt.IsValid());
}

TEST(OrientationOptimizationTest, TheStrengthAnalysisRunsOncePerSurfaceWhateverTheWeights)
{
    OrientationOptimization opt;
    // A unit vector, 0.36 + 0.64 = 1, that lies on no coordinate axis, so the strength term can be
    // told apart from a preference for the box directions.
    const V3 axis = V3(0.6f, 0.8f, 0.0f);
    int nRuns = 0;
    // The replacement analysis counts its calls and returns fixed perpendicular axes, which makes
    // the expected strength of every candidate known in advance.
    opt.SetStrengthAnalysis([&](const std::shared_ptr<xgm::GSurface>&, float, xgm::ProgressMonitor*) {
        ++nRuns;
        return OrientationOptimization::StrengthAxes{axis, V3(0.8f, -0.6f, 0.0f), V3(0, 0, 1)};
    });
    auto pT = MakeT(5, 3, 2.0f);
    opt.SetSurface(pT, 1.0f);
    ASSERT_TRUE(opt.ComputeOrientations(nullptr));
    EXPECT_EQ(nRuns, 1) << "the strength term is computed with weight 0 too";
    // With strength weight 0 the strength axis is not among the candidates. This count is the base
    // for finding the two that are added below.
    const size_t nPlain = opt.GetCandidates().size();

    opt.SetStrengthWeight(5.0f);
    opt.SetSupportVolumeWeight(0.0f);
    ASSERT_TRUE(opt.ComputeOrientations(nullptr));
    EXPECT_EQ(nRuns, 1) << "weight changes keep the strength result";
    const std::vector<PrintOrientation>& c = opt.GetCandidates();
    // A positive strength weight appends the axis and its opposite after the fixed directions.
    // Their place at the end is what the two index checks rely on.
    ASSERT_EQ(c.size(), nPlain + 2);
    EXPECT_EQ(c[nPlain].vUp, axis);
    EXPECT_EQ(c[nPlain + 1].vUp, -axis);
    for (const PrintOrientation& o : c) {
        // The absolute value makes up and down along the axis equally strong: V3(0, 1, 0) and
        // V3(0, -1, 0) both score 0.8. With the volume weight at 0 the metric is then 5 * 0.8 = 4.
        EXPECT_NEAR(o.fStrength, std::fabs(o.vUp.Dot(axis)), 1e-6f);
        EXPECT_FLOAT_EQ(o.fMetric, 5.0f * o.fStrength);
    }
    // Only the strength term counts: the best proposal is the axis, one way or the other.
    const std::vector<PrintOrientation>& v = opt.GetOrientations(false);
    ASSERT_FALSE(v.empty());
    EXPECT_NEAR(std::fabs(v[0].vUp.Dot(axis)), 1.0f, 1e-6f);

    // The pointer is the same as before, yet setting it counts as a new surface: the mesh behind
    // it may have been edited, so the kept strength result is dropped.
    opt.SetSurface(pT, 1.0f);
    ASSERT_TRUE(opt.ComputeOrientations(nullptr));
    EXPECT_EQ(nRuns, 2) << "a new surface is analysed again";
}

TEST(OrientationOptimizationTest, TheStrengthAxesAreTheMeshStrengthAnalysisOnes)
{
    // A T breaks where the post meets the slab; the search takes the axes of a
    // strength analysis of the same surface at the same scale.
    auto pT = MakeT(5, 4, 2.0f);
    xgm::MeshStrengthAnalysis analysis;
    // The same scale is given to the optimizer below. The axes are compared exactly, so both sides
    // must analyse identical input.
    analysis.SetSurface(pT, 0.5f);
    ASSERT_TRUE(analysis.ComputeStrength(nullptr));
    V3 a, b, c;
    analysis.GetStrengthAxes(a, b, c);
    // (0, 1, 0) is also what the search reports when there is no weak section. Excluding it here
    // ensures that the comparison below is between real results and not two defaults.
    ASSERT_NE(a, V3(0, 1, 0)) << "the analysis found no weak cut";

    OrientationOptimization opt;
    opt.SetSurface(pT, 0.5f);
    opt.SetStrengthWeight(1.0f);
    ASSERT_TRUE(opt.ComputeOrientations(nullptr));
    EXPECT_EQ(opt.GetStrengthAxes()[0], a);
    EXPECT_EQ(opt.GetStrengthAxes()[1], b);
    EXPECT_EQ(opt.GetStrengthAxes()[2], c);
    EXPECT_EQ(opt.GetStrengthComputeCount(), 1);
}

TEST(OrientationOptimizationTest, ACompactSolidWithoutWeakSectionsIsNotTiltedForStrength)
{
    // A 12-triangle box has no weak cut: its weakness tensor says nothing, so
    // the strength term must not pull the box onto an arbitrary diagonal.
    auto pBox = MakeBox(V3(0, 0, 0), V3(20, 20, 20));
    xgm::MeshStrengthAnalysis analysis;
    analysis.SetSurface(pBox, 1.0f);
    ASSERT_TRUE(analysis.ComputeStrength(nullptr));
    ASSERT_TRUE(analysis.GetSections().empty());

    OrientationOptimization opt;
    opt.SetSurface(pBox, 1.0f);
    // At weight 100 strength outweighs support by far. With the fallback axis +Y, standing on a
    // face along Y scores 100 + 1 = 101, while a cube diagonal reaches at most 57.7 + 1.
    opt.SetStrengthWeight(100.0f);
    ASSERT_TRUE(opt.ComputeOrientations(nullptr));
    EXPECT_EQ(opt.GetStrengthAxes()[0], V3(0, 1, 0));
    const std::vector<PrintOrientation>& v = opt.GetOrientations(false);
    ASSERT_FALSE(v.empty());
    // The absolute value accepts +Y and -Y, because both score the same on a cube.
    EXPECT_NEAR(std::fabs(v[0].vUp.Dot(V3(0, 1, 0))), 1.0f, 1e-6f) << "a box stays on a face";
}

TEST(OrientationOptimizationTest, AStrengthAnalysisCancelledPartWayIsNotKept)
{
    using xgm::test::QuietMonitor;
    OrientationOptimization opt;
    int nRuns = 0;
    opt.SetStrengthAnalysis([&](const std::shared_ptr<xgm::GSurface>&, float, xgm::ProgressMonitor* pProgress) {
        ++nRuns;
        // Only the first run cancels, so the second search can finish. The axes are returned even
        // then, which means that the optimizer must ask the monitor and cannot tell from the
        // result that the run was cut short.
        if (nRuns == 1 && pProgress != nullptr) {
            pProgress->Cancel();  // the user presses Cancel while the strength sweep runs
        }
        return OrientationOptimization::StrengthAxes{V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1)};
    });
    opt.SetSurface(MakeT(5, 3, 2.0f), 1.0f);
    {
        // The inner scope ends the cancelled monitor; the second search gets a new one, since a
        // monitor that is still cancelled would stop it as well.
        QuietMonitor monitor;
        EXPECT_FALSE(opt.ComputeOrientations(&monitor));
    }
    EXPECT_FALSE(opt.IsValid());
    EXPECT_TRUE(opt.GetOrientations(false).empty());
    QuietMonitor monitor;
    ASSERT_TRUE(opt.ComputeOrientations(&monitor));
    // A count of 1 would mean that the axes of the cancelled run had been kept and reused.
    EXPECT_EQ(nRuns, 2) << "a cancelled strength run is done again";
    EXPECT_EQ(opt.GetStrengthAxes()[0], V3(1, 0, 0));
    EXPECT_FALSE(opt.GetOrientations(false).empty());
}

TEST(OrientationOptimizationTest, AnEmptyMeshStillProposesStandingUpright)
{
    OrientationOptimization opt;
    opt.SetSurface(std::make_shared<xgm::GSurface>(), 1.0f);
    ASSERT_TRUE(opt.ComputeOrientations(nullptr));
    const std::vector<PrintOrientation>& v = opt.GetOrientations(false);
    ASSERT_FALSE(v.empty());
    // Without triangles the largest support is 0 as well. Dividing by it would give 0/0 = NaN,
    // which fails both equalities.
    for (const PrintOrientation& c : opt.GetCandidates()) {
        EXPECT_EQ(c.fSupportVolume, 0.0f);
        EXPECT_EQ(c.fMetric, 1.0f);
    }
    ExpectPairwiseApart(v);
}

TEST(OrientationOptimizationTest, ASliverTriangleAndAStrayVertexGiveFiniteScores)
{
    // A broken download: the box gains a stray vertex far below it and a
    // zero-area sliver; no score turns NaN, and the stray vertex moves the bed.
    auto pBox = MakeBox(V3(0, 0, 0), V3(4, 2, 2));
    xgm::VFTriangleMesh& m = *pBox->GetMesh();
    // The three new vertices lie on one line in the top face, y = 2 and z = 0.5, so the triangle's
    // cross product is zero and normalizing it without a check would divide by zero.
    const unsigned a = m.AppendVertex(V3(0, 2, 0.5f));
    const unsigned b = m.AppendVertex(V3(4, 2, 0.5f));
    const unsigned c = m.AppendVertex(V3(2, 2, 0.5f));
    m.AppendTriangle(a, b, c);
    // No triangle uses this vertex, but it still counts as the lowest point. For up = +Y the bed
    // drops to y = -50, and the 4 x 2 bottom face needs a prism of 8 * 50 = 400.
    m.AppendVertex(V3(2, -50, 1));
    OrientationOptimization opt;
    opt.SetSurface(pBox, 1.0f);
    ASSERT_TRUE(opt.ComputeOrientations(nullptr));
    for (const PrintOrientation& o : opt.GetCandidates()) {
        ASSERT_TRUE(std::isfinite(o.fMetric) && std::isfinite(o.fSupportVolume) && std::isfinite(o.fSupportArea));
    }
    const PrintOrientation* pUp = FindCandidate(opt, V3(0, 1, 0));
    ASSERT_NE(pUp, nullptr);
    EXPECT_GT(pUp->fSupportVolume, 0.0f) << "the box floats 50 above the stray vertex's bed";
}

TEST(SupportDirectionMetricTest, BlockJobsOnThreadsGiveTheOneThreadValuesBitForBit)
{
    auto pT = MakeT(9, 5, 1.5f);
    const std::vector<V3> vDirections = OrientationOptimization::MakeCandidateDirections();
    xgm::SupportDirectionMetric metric(*pT->GetMesh());
    metric.SetMinHeight(0.1f);
    std::vector<float> v1, a1, v2, a2, v3, a3;
    // Without a job manager the calling thread does the work; these values are the reference for
    // the two runs with managers.
    ASSERT_TRUE(metric.Compute(vDirections, v1, a1, nullptr, nullptr));
    xgm::TrivialParallelJobManager trivial;
    ASSERT_TRUE(metric.Compute(vDirections, v2, a2, &trivial, nullptr));
    // Rounding makes a float sum depend on the order of its terms. Equal bits on four threads
    // therefore require that the way the work is divided and added up does not depend on thread
    // timing.
    fc::ToolManParallelJobManager2 threaded(4);
    ASSERT_TRUE(metric.Compute(vDirections, v3, a3, &threaded, nullptr));
    // The sizes must be right before memcmp, which reads that many floats from the raw arrays
    // without any bounds check.
    ASSERT_EQ(v1.size(), vDirections.size());
    EXPECT_EQ(std::memcmp(v1.data(), v2.data(), v1.size() * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(v1.data(), v3.data(), v1.size() * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(a1.data(), a3.data(), a1.size() * sizeof(float)), 0);
}

TEST(SupportDirectionMetricTest, AFloatingSquareNeedsItsPrismAndOnTheBedNothing)
{
    // One downward square of side 2 at height 3 over a bed point at 0: the
    // prism under it is 2 x 2 x 3, its supported area 4.
    xgm::VFTriangleMesh m;
    const unsigned p0 = m.AppendVertex(V3(0, 3, 0)), p1 = m.AppendVertex(V3(2, 3, 0));
    const unsigned p2 = m.AppendVertex(V3(2, 3, 2)), p3 = m.AppendVertex(V3(0, 3, 2));
    // The order p0, p1, p2 gives a normal along -Y, so the square faces down. The two triangles
    // have area 2 each, 4 together.
    m.AppendTriangle(p0, p1, p2);
    m.AppendTriangle(p0, p2, p3);
    // This loose vertex sets the bed at height 0. Without it the square itself would be the lowest
    // point and would need no support.
    m.AppendVertex(V3(1, 0, 1));
    xgm::SupportDirectionMetric metric(m);
    std::vector<float> vVolume, vArea;
    ASSERT_TRUE(metric.Compute({V3(0, 1, 0), V3(0, -1, 0)}, vVolume, vArea, nullptr, nullptr));
    // The metric returns plain units and no share of a maximum: 4 * 3 = 12 for the volume and 4
    // for the area.
    EXPECT_NEAR(vVolume[0], 12.0f, 1e-4f);
    EXPECT_NEAR(vArea[0], 4.0f, 1e-5f);
    EXPECT_EQ(vVolume[1], 0.0f) << "facing up along -Y is facing away";
    // The square stands 3 above the bed, below the new limit of 3.5, so its whole prism is
    // dropped.
    metric.SetMinHeight(3.5f);
    ASSERT_TRUE(metric.Compute({V3(0, 1, 0)}, vVolume, vArea, nullptr, nullptr));
    EXPECT_EQ(vVolume[0], 0.0f) << "lower than the contact height counts as resting on the bed";
}

}  // namespace
