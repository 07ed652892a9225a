// The mesh boolean on seeded random pairs of dense closed solids: latitude-
// longitude spheres and tori of 20k to 200k triangles, each randomly scaled,
// turned and placed, overlapping, one inside the other or apart. Each pair
// runs one operation the way the boolean tool does (its settings, preview,
// completion, change) and must either give the boolean (closed, manifold, the
// volume of CGAL's exact corefinement within 0.5 %, undone exactly) or be
// refused with its reason (nested or apart: there is no seam; checked
// against the exact intersection) and the inputs untouched. A wrong result
// offered as a success fails the test.
//
// CI draws six pairs of 20k-24k triangles each from seed 1. A long run:
//   FENNIC_BOOLEAN_DENSE_PAIRS=60 FENNIC_BOOLEAN_DENSE_MAX=200000 fc_boolean_dense_tests
// (FENNIC_BOOLEAN_DENSE_SEED picks another seed). A failing pair is printed
// with its seed and index; keep it in kFixedPairs below.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BooleanReference.h"
#include "BooleanSolids.h"
#include "BooleanTestChecks.h"
#include "ChangeTestUtil.h"
#include "Operators/MeshBoolean.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "platform/DebugOutput.h"

namespace {

using boolsolids::Placement;
using boolsolids::Solid;
using xgm::MeshBoolean;

// splitmix64, the same pairs with any standard library.
class Draw
{
public:
    explicit Draw(uint64_t nSeed) : m_n(nSeed) {}
    uint64_t Next()
    {
        uint64_t z = (m_n += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Uniform(double lo, double hi) { return lo + (hi - lo) * (double)(Next() >> 11) / 9007199254740992.0; }
    int Int(int lo, int hi) { return std::min(hi, lo + (int)Uniform(0.0, hi - lo + 1)); }

private:
    uint64_t m_n;
};

// A torus about the z axis, tube radius r about a circle of radius 1:
// 2 n m triangles.
Solid Torus(unsigned n, unsigned m, double r)
{
    Solid s;
    for (unsigned i = 0; i < n; ++i) {
        for (unsigned j = 0; j < m; ++j) {
            const double a = 2.0 * boolsolids::kPi * i / n, b = 2.0 * boolsolids::kPi * j / m;
            s.Add((1.0 + r * std::cos(b)) * std::cos(a), (1.0 + r * std::cos(b)) * std::sin(a), r * std::sin(b));
        }
    }
    auto at = [&](unsigned i, unsigned j) { return (i % n) * m + (j % m); };
    for (unsigned i = 0; i < n; ++i) {
        for (unsigned j = 0; j < m; ++j) {
            s.vTriangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            s.vTriangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    return s;
}

enum Shape
{
    SphereShape,
    TorusShape
};
const char* const kShapeNames[] = {"sphere", "torus"};

enum Arrangement
{
    Overlapping,
    Nested,
    Apart
};
const char* const kArrangementNames[] = {"overlapping", "nested", "apart"};

struct ShapeDraw
{
    Shape eShape = SphereShape;
    Solid solid;
    // The radius of a ball about the placement's origin that holds the
    // shape, and of one that the shape holds (0 for a torus: nothing
    // nests in its hole for sure).
    double dOuter = 1.0;
    double dInner = 0.0;
};

ShapeDraw DrawShape(Draw& draw, unsigned nTriangles)
{
    ShapeDraw s;
    s.eShape = (Shape)draw.Int(0, 1);
    if (s.eShape == SphereShape) {
        // 2 k (k - 1) triangles for k rings and k segments.
        const unsigned k = std::max(8u, (unsigned)std::lround(std::sqrt(nTriangles / 2.0)));
        s.solid = boolsolids::LatLongSphere(k, k);
        s.dOuter = 1.0;
        s.dInner = 0.98;
    } else {
        // 2 n m triangles, n = 2.5 m around the ring.
        const unsigned m = std::max(8u, (unsigned)std::lround(std::sqrt(nTriangles / 5.0)));
        const double r = draw.Uniform(0.25, 0.45);
        s.solid = Torus((unsigned)std::lround(2.5 * m), m, r);
        s.dOuter = 1.0 + r;
        s.dInner = 0.0;
    }
    return s;
}

void RandomTurn(Draw& draw, Placement& p)
{
    p.Turn(0, draw.Uniform(-boolsolids::kPi, boolsolids::kPi));
    p.Turn(1, draw.Uniform(-boolsolids::kPi, boolsolids::kPi));
    p.Turn(2, draw.Uniform(-boolsolids::kPi, boolsolids::kPi));
}

struct PairDraw
{
    Arrangement eArrangement = Overlapping;
    int nOperation = MeshBoolean::Union;
    ShapeDraw target, tool;
    Placement targetPlacement, toolPlacement;
    std::string Describe() const
    {
        std::ostringstream out;
        out << kShapeNames[target.eShape] << " (" << target.solid.vTriangles.size() << ") and "
            << kShapeNames[tool.eShape] << " (" << tool.solid.vTriangles.size() << "), "
            << kArrangementNames[eArrangement] << ", operation " << nOperation;
        return out.str();
    }
};

PairDraw DrawPair(uint64_t nSeed, unsigned nIndex, unsigned nMinTriangles, unsigned nMaxTriangles)
{
    Draw draw((nSeed << 32) + nIndex);
    PairDraw d;
    const int nArrangement = draw.Int(0, 5);
    d.eArrangement = nArrangement < 4 ? Overlapping : (nArrangement == 4 ? Nested : Apart);
    d.nOperation = draw.Int(0, 2);
    const auto size = [&] { return (unsigned)std::lround(draw.Uniform(nMinTriangles, nMaxTriangles)); };
    d.target = DrawShape(draw, size());
    d.tool = DrawShape(draw, size());
    if (d.eArrangement == Nested && d.target.eShape == TorusShape) {
        // Only a sphere holds another solid for sure.
        d.target.solid = boolsolids::LatLongSphere(
            std::max(8u, (unsigned)std::lround(std::sqrt(d.target.solid.vTriangles.size() / 2.0))),
            std::max(8u, (unsigned)std::lround(std::sqrt(d.target.solid.vTriangles.size() / 2.0))));
        d.target.eShape = SphereShape;
        d.target.dOuter = 1.0;
        d.target.dInner = 0.98;
    }
    const double dTargetScale = draw.Uniform(0.8, 1.6);
    for (int k = 0; k < 3; ++k) {
        d.targetPlacement.S[k] = dTargetScale;
    }
    RandomTurn(draw, d.targetPlacement);
    double dToolScale = draw.Uniform(0.6, 1.4);
    if (d.eArrangement == Nested) {
        dToolScale = draw.Uniform(0.2, 0.6) * d.target.dInner * dTargetScale / d.tool.dOuter;
    }
    for (int k = 0; k < 3; ++k) {
        d.toolPlacement.S[k] = dToolScale;
    }
    RandomTurn(draw, d.toolPlacement);
    // The tool's centre: off the target's by a random direction.
    double vDir[3];
    double dLength = 0.0;
    for (double& c : vDir) {
        c = draw.Uniform(-1.0, 1.0);
        dLength += c * c;
    }
    dLength = std::sqrt(std::max(dLength, 1e-6));
    double dDistance = 0.0;
    const double dTargetOuter = d.target.dOuter * dTargetScale, dToolOuter = d.tool.dOuter * dToolScale;
    switch (d.eArrangement) {
    case Overlapping:
        // Surfaces that cross: the centres closer than the sum of the outer
        // radii and farther apart than their difference.
        dDistance = draw.Uniform(std::fabs(dTargetOuter - dToolOuter) + 0.15 * std::min(dTargetOuter, dToolOuter),
                                 dTargetOuter + dToolOuter - 0.15 * std::min(dTargetOuter, dToolOuter));
        break;
    case Nested:
        dDistance = draw.Uniform(0.0, 0.9) * (d.target.dInner * dTargetScale - dToolOuter);
        break;
    case Apart:
        dDistance = (dTargetOuter + dToolOuter) * draw.Uniform(1.05, 1.5);
        break;
    }
    for (int k = 0; k < 3; ++k) {
        d.targetPlacement.t[k] = 0.0;
        d.toolPlacement.t[k] = vDir[k] / dLength * dDistance;
    }
    return d;
}

struct Outcome
{
    bool bRight = false;
    std::string sRefusal;
    std::string sFault;
};

Outcome RunPair(const PairDraw& d)
{
    Outcome out;
    auto pTarget = std::make_shared<xgm::GSurface>();
    auto pTool = std::make_shared<xgm::GSurface>();
    boolsolids::AddToMesh(*pTarget->GetMesh(), d.target.solid, d.targetPlacement);
    boolsolids::AddToMesh(*pTool->GetMesh(), d.tool.solid, d.toolPlacement);
    const changetest::Snapshot targetBefore = changetest::TakeSnapshot(*pTarget);
    const changetest::Snapshot toolBefore = changetest::TakeSnapshot(*pTool);

    // The boolean tool's settings.
    MeshBoolean op;
    op.SetOperationType(d.nOperation);
    op.SetPreserveGroupBoundaryEdges(true);
    op.SetPostReduce(true);
    op.SetSolutionType(1);
    op.SetMaxRefineDepth(2);
    op.SetPreviewIterations(2);
    op.SetUseIntersectionCurves(false);
    op.SetSurfaceA(pTarget);
    op.SetSurfaceB(pTool);
    op.SetFastPreview(true);
    op.SetTrackChanges(true);
    xgm::MeshChange change;
    const bool bOK = op.Validate() && op.Validate_CompleteFastPreview() && op.ComputeResultChange(change);
    if (!(changetest::TakeSnapshot(*pTarget) == targetBefore) || !(changetest::TakeSnapshot(*pTool) == toolBefore)) {
        out.sFault = "the operator changed an input";
        return out;
    }
    if (!bOK) {
        out.sRefusal = booltest::RefusalReason(op);
        if (out.sRefusal.empty()) {
            out.sFault = "failed without a reason";
        }
        if (op.GetLastResult() == MeshBoolean::Success) {
            out.sFault = "failed in state Success";
        }
        // The reason is checked against the exact intersection: nothing for
        // solids apart, the smaller solid for one inside the other.
        if (out.sRefusal == "apart" || out.sRefusal == "nested") {
            const double dTarget = booltest::SignedVolume(*pTarget->GetMesh()),
                         dTool = booltest::SignedVolume(*pTool->GetMesh());
            const auto common =
                booltest::ReferenceVolume(MeshBoolean::Intersection, booltest::ToPlain(*pTarget->GetMesh()),
                                          booltest::ToPlain(*pTool->GetMesh()));
            const double dExpected = out.sRefusal == "apart" ? 0.0 : std::min(dTarget, dTool);
            if (!common.has_value() || std::fabs(*common - dExpected) > 1e-4 * std::min(dTarget, dTool)) {
                out.sFault = "refused as " + out.sRefusal + ", but the exact intersection is " +
                             (common.has_value() ? std::to_string(*common) : std::string("not known"));
            }
        }
        return out;
    }
    const xgm::VFTriangleMesh original(*pTarget->GetMesh());
    const auto reference =
        booltest::ReferenceVolume(d.nOperation, booltest::ToPlain(original), booltest::ToPlain(*pTool->GetMesh()));
    change.Apply(*pTarget, true, true, false);
    const xgm::VFTriangleMesh& result = *pTarget->GetMesh();
    std::ostringstream fault;
    if (!MeshUtils::IsClosed(result)) {
        fault << "open (" << result.CountOpenEdges() << " edges); ";
    }
    if (booltest::CountNonManifoldEdges(result) > 0) {
        fault << "non-manifold; ";
    }
    if (!reference.has_value()) {
        fault << "no reference volume; ";
    } else {
        const double dFloor =
            0.001 * std::min(booltest::SignedVolume(original), booltest::SignedVolume(*pTool->GetMesh()));
        const double dVolume = booltest::SignedVolume(result);
        if (std::fabs(dVolume - *reference) > 0.005 * std::max(std::fabs(*reference), dFloor)) {
            fault << "volume " << dVolume << " against " << *reference << "; ";
        }
    }
    change.Apply(*pTarget, false, true, false);
    if (!(changetest::TakeSnapshot(*pTarget) == targetBefore)) {
        fault << "undo does not restore the target; ";
    }
    out.sFault = fault.str();
    out.bRight = out.sFault.empty();
    return out;
}

uint64_t EnvNumber(const char* pName, uint64_t nDefault)
{
    const char* p = std::getenv(pName);
    return p != nullptr && *p != '\0' ? std::strtoull(p, nullptr, 10) : nDefault;
}

// Pairs that once failed: (seed, index); each must now be right.
const std::vector<std::pair<uint64_t, unsigned>> kFixedPairs = {};

TEST(MeshBooleanDenseRandomTest, SeededDensePairsAreRightOrRefusedWithTheirReason)
{
    const uint64_t nSeed = EnvNumber("FENNIC_BOOLEAN_DENSE_SEED", 1);
    const unsigned nPairs = (unsigned)EnvNumber("FENNIC_BOOLEAN_DENSE_PAIRS", 6);
    const unsigned nMin = (unsigned)EnvNumber("FENNIC_BOOLEAN_DENSE_MIN", 20000);
    const unsigned nMax = std::max(nMin, (unsigned)EnvNumber("FENNIC_BOOLEAN_DENSE_MAX", 24000));
    xgm::DebugOutputCapture quiet;
    int nOverlapping = 0, nOverlappingRefused = 0;
    auto run = [&](uint64_t nPairSeed, unsigned nIndex, bool bMustBeRight) {
        const PairDraw d = DrawPair(nPairSeed, nIndex, nMin, nMax);
        const Outcome o = RunPair(d);
        EXPECT_TRUE(o.sFault.empty()) << "seed " << nPairSeed << " index " << nIndex << ": " << d.Describe() << ": "
                                      << o.sFault;
        EXPECT_TRUE(o.bRight || !bMustBeRight) << "fixed pair: seed " << nPairSeed << " index " << nIndex << ": "
                                               << d.Describe() << ": refused (" << o.sRefusal << ")";
        // Nested and apart pairs have no seam: refused with that reason,
        // never joined into something.
        if (d.eArrangement == Nested) {
            EXPECT_EQ(o.sRefusal, "nested") << "seed " << nPairSeed << " index " << nIndex << ": " << d.Describe();
        } else if (d.eArrangement == Apart) {
            EXPECT_EQ(o.sRefusal, "apart") << "seed " << nPairSeed << " index " << nIndex << ": " << d.Describe();
        } else if (o.sRefusal != "apart" && o.sRefusal != "nested") {
            // Tori drawn to overlap may pass each other by (checked above):
            // only the pairs that meet count.
            ++nOverlapping;
            if (!o.sRefusal.empty()) {
                ++nOverlappingRefused;
                std::printf("  refused overlapping pair: seed %llu index %u: %s: %s\n", (unsigned long long)nPairSeed,
                            nIndex, d.Describe().c_str(), o.sRefusal.c_str());
            }
        }
        std::printf("  seed %llu index %u: %s: %s\n", (unsigned long long)nPairSeed, nIndex, d.Describe().c_str(),
                    o.bRight ? "right" : (o.sRefusal.empty() ? "wrong" : o.sRefusal.c_str()));
        quiet.Clear();
    };
    for (const auto& fixed : kFixedPairs) {
        run(fixed.first, fixed.second, true);
    }
    for (unsigned i = 0; i < nPairs; ++i) {
        run(nSeed, i, false);
    }
    std::printf("Overlapping dense pairs refused: %d of %d\n", nOverlappingRefused, nOverlapping);
}

}  // namespace
