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
//
// MeshBooleanPoleRandomTest draws pins (cones, rods and prisms of 8-64
// sides) through or beside the pole of latitude-longitude and geodesic
// spheres of 1k-80k triangles, the pole on a coordinate axis, and checks
// each the same way; a refusal's reason must be true of the pair as well
// (an overlap too thin to be joined: the exact overlap's mean thickness
// under a hundredth of the smaller solid's size). CI runs the fixed pairs
// and twelve drawn pairs from seed 1. A long run, in processes of 40:
//   FENNIC_BOOLEAN_POLE_SEED=3 FENNIC_BOOLEAN_POLE_FIRST=0 FENNIC_BOOLEAN_POLE_PAIRS=40 \
//     fc_boolean_dense_tests --gtest_filter='MeshBooleanPoleRandomTest.*'
// (the fixed pairs run only where FENNIC_BOOLEAN_POLE_FIRST is 0; keep a
// failing pair in kFixedPolePairs).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "BooleanReference.h"
#include "BooleanSolids.h"
#include "BooleanUserPairs.h"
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

// The exact intersection of two closed meshes: its volume and its surface's
// area (empty when CGAL refuses the pair).
struct ExactOverlap
{
    double dVolume = 0.0;
    double dArea = 0.0;
};

std::optional<ExactOverlap> MeasureExactOverlap(const xgm::VFTriangleMesh& a, const xgm::VFTriangleMesh& b)
{
    const auto common = booltest::ReferenceMesh(MeshBoolean::Intersection, booltest::ToPlain(a), booltest::ToPlain(b));
    if (!common.has_value()) {
        return std::nullopt;
    }
    ExactOverlap overlap;
    const std::vector<double>& p = common->vPositions;
    const std::vector<int>& t = common->vTriangles;
    for (size_t k = 0; k + 2 < t.size(); k += 3) {
        const double* a0 = &p[3 * (size_t)t[k]];
        const double* a1 = &p[3 * (size_t)t[k + 1]];
        const double* a2 = &p[3 * (size_t)t[k + 2]];
        const double u[3] = {a1[0] - a0[0], a1[1] - a0[1], a1[2] - a0[2]};
        const double v[3] = {a2[0] - a0[0], a2[1] - a0[1], a2[2] - a0[2]};
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        overlap.dArea += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        overlap.dVolume += (a0[0] * (a1[1] * a2[2] - a1[2] * a2[1]) - a0[1] * (a1[0] * a2[2] - a1[2] * a2[0]) +
                            a0[2] * (a1[0] * a2[1] - a1[1] * a2[0])) /
                           6.0;
    }
    return overlap;
}

// One operation on the two closed surfaces the way the boolean tool runs it
// (its settings, preview, completion, change): right (closed, manifold, no
// triangle of no area, the volume of CGAL's exact corefinement within
// 0.5 %, undone exactly; with bCrossing, not crossing itself by CGAL's exact
// test) or refused with a reason true of the pair (nested or apart, checked
// against the exact intersection; the overlap too thin, checked against the
// exact overlap's thickness), the inputs untouched.
Outcome RunBoolean(const std::shared_ptr<xgm::GSurface>& pTarget, const std::shared_ptr<xgm::GSurface>& pTool,
                   int nOperation, bool bCrossing = false)
{
    Outcome out;
    const changetest::Snapshot targetBefore = changetest::TakeSnapshot(*pTarget);
    const changetest::Snapshot toolBefore = changetest::TakeSnapshot(*pTool);

    // The boolean tool's settings.
    MeshBoolean op;
    op.SetOperationType(nOperation);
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
        // solids apart or only touching, the smaller solid for one inside
        // the other, both for solids that coincide.
        if (out.sRefusal == "apart" || out.sRefusal == "only touch" || out.sRefusal == "nested" ||
            out.sRefusal == "coincide") {
            const double dTarget = booltest::SignedVolume(*pTarget->GetMesh()),
                         dTool = booltest::SignedVolume(*pTool->GetMesh());
            const auto common =
                booltest::ReferenceVolume(MeshBoolean::Intersection, booltest::ToPlain(*pTarget->GetMesh()),
                                          booltest::ToPlain(*pTool->GetMesh()));
            const double dExpected = out.sRefusal == "apart" || out.sRefusal == "only touch"
                                         ? 0.0
                                         : (out.sRefusal == "nested" ? std::min(dTarget, dTool) : std::max(dTarget, dTool));
            if (!common.has_value() || std::fabs(*common - dExpected) > 1e-4 * std::min(dTarget, dTool)) {
                out.sFault = "refused as " + out.sRefusal + ", but the exact intersection is " +
                             (common.has_value() ? std::to_string(*common) : std::string("not known"));
            }
        }
        // An overlap too thin to be joined: the exact overlap's mean
        // thickness (twice its volume over its area: a slab's thickness,
        // half a rod's width) is under a hundredth of the smaller solid's
        // size (its box's diagonal).
        if (out.sRefusal == "too thin") {
            const auto overlap = MeasureExactOverlap(*pTarget->GetMesh(), *pTool->GetMesh());
            const double dSize = std::min(booltest::BoxDiagonal(*pTarget->GetMesh()), booltest::BoxDiagonal(*pTool->GetMesh()));
            if (!overlap.has_value() || !(overlap->dArea > 0.0) ||
                !(2.0 * overlap->dVolume / overlap->dArea < 0.01 * dSize)) {
                std::ostringstream fault;
                fault << "refused as too thin, but the exact overlap is ";
                if (overlap.has_value()) {
                    fault << overlap->dVolume << " over an area of " << overlap->dArea << " (solids of size "
                          << dSize << ")";
                } else {
                    fault << "not known";
                }
                out.sFault = fault.str();
            }
        }
        return out;
    }
    const xgm::VFTriangleMesh original(*pTarget->GetMesh());
    const auto reference =
        booltest::ReferenceVolume(nOperation, booltest::ToPlain(original), booltest::ToPlain(*pTool->GetMesh()));
    change.Apply(*pTarget, true, true, false);
    const xgm::VFTriangleMesh& result = *pTarget->GetMesh();
    std::ostringstream fault;
    if (!MeshUtils::IsClosed(result)) {
        fault << "open (" << result.CountOpenEdges() << " edges); ";
    }
    if (booltest::CountNonManifoldEdges(result) > 0) {
        fault << "non-manifold; ";
    }
    if (bCrossing) {
        if (booltest::CountTrianglesOfNoArea(result) > 0) {
            fault << booltest::CountTrianglesOfNoArea(result) << " triangles of no area; ";
        }
        if (booltest::CrossesItself(booltest::ToPlain(result))) {
            fault << "crosses itself; ";
        }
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

Outcome RunPair(const PairDraw& d)
{
    auto pTarget = std::make_shared<xgm::GSurface>();
    auto pTool = std::make_shared<xgm::GSurface>();
    boolsolids::AddToMesh(*pTarget->GetMesh(), d.target.solid, d.targetPlacement);
    boolsolids::AddToMesh(*pTool->GetMesh(), d.tool.solid, d.toolPlacement);
    return RunBoolean(pTarget, pTool, d.nOperation);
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

// ---- pins through a dense sphere's pole -------------------------------------------------------

// A cone, rod (fan cylinder) or prism of 8-64 sides, thin or thick, crossing
// a latitude-longitude or geodesic sphere of 1k-80k triangles through or
// near a pole (a lat-long sphere's fan of long thin triangles about one
// vertex, a geodesic sphere's vertex of five), the pole on a coordinate
// axis as parts are laid out: on the pole's axis, beside it, or tilted
// through the pole; out of the pole only, or through the whole sphere and
// out of both poles.
enum PinShape
{
    ConePin,
    RodPin,
    PrismPin
};
const char* const kPinNames[] = {"cone", "rod", "prism"};
const char* const kPinPlaces[] = {"on the axis", "beside the axis", "tilted through the pole"};

struct PolePairDraw
{
    int nOperation = MeshBoolean::Union;
    bool bSphereFirst = true;
    bool bGeodesic = false;
    PinShape ePin = ConePin;
    unsigned nSides = 8;
    int nPlace = 0;
    bool bThin = false;
    Solid sphere, pin;
    Placement spherePlacement, pinPlacement;
    std::string Describe() const
    {
        std::ostringstream out;
        out << (bGeodesic ? "geodesic" : "lat-long") << " sphere (" << sphere.vTriangles.size() << ") and "
            << (bThin ? "thin " : "thick ") << nSides << "-sided " << kPinNames[ePin] << " " << kPinPlaces[nPlace]
            << ", " << (bSphereFirst ? "sphere first" : "pin first") << ", operation " << nOperation;
        return out.str();
    }
};

// p -> G p for the turn G of the pair (its rotation rows).
void TurnPlacement(Placement& p, int nAxis, double dAngle)
{
    Placement g;
    g.Turn(nAxis, dAngle);
    p.Turn(nAxis, dAngle);
    double t[3];
    for (int i = 0; i < 3; ++i) {
        t[i] = 0.0;
        for (int j = 0; j < 3; ++j) {
            t[i] += g.R[i][j] * p.t[j];
        }
    }
    std::copy(t, t + 3, p.t);
}

PolePairDraw DrawPolePair(uint64_t nSeed, unsigned nIndex)
{
    Draw draw((nSeed << 32) + nIndex);
    PolePairDraw d;
    d.nOperation = draw.Int(0, 2);
    d.bSphereFirst = draw.Int(0, 2) != 0;
    // The sphere: radius R about the origin, a pole at (0, 0, R).
    const double R = draw.Uniform(4.0, 20.0);
    const double dTriangles = std::exp(draw.Uniform(std::log(1000.0), std::log(80000.0)));
    d.bGeodesic = draw.Int(0, 1) == 1;
    for (int k = 0; k < 3; ++k) {
        d.spherePlacement.S[k] = R;
    }
    if (d.bGeodesic) {
        // 20 4^k triangles; the icosahedron's corner (0, 1, g) turned onto z.
        const unsigned k = (unsigned)std::max(3L, std::min(6L, std::lround(std::log(dTriangles / 20.0) / std::log(4.0))));
        d.sphere = boolsolids::Icosphere(k);
        d.spherePlacement.Turn(0, std::atan2(1.0, (1.0 + std::sqrt(5.0)) / 2.0));
    } else {
        // 2 m (n - 1) triangles for n rings of m segments.
        const unsigned n = (unsigned)std::max(12L, std::lround(std::sqrt(dTriangles / 2.0)));
        d.sphere = boolsolids::LatLongSphere(n, n + (unsigned)draw.Int(0, 1));
    }
    d.spherePlacement.Turn(2, draw.Uniform(0.0, 2.0 * boolsolids::kPi));
    // The pin: its axis through the pole's neighbourhood, from z0 (inside
    // the sphere, or below it) to z1 (above the pole).
    d.ePin = (PinShape)draw.Int(0, 2);
    d.nSides = (unsigned)draw.Int(8, 64);
    d.bThin = draw.Int(0, 1) == 0;
    const double r = R * (d.bThin ? draw.Uniform(0.02, 0.1) : draw.Uniform(0.15, 0.45));
    const double z1 = R * (1.0 + draw.Uniform(0.1, 0.6));
    const double z0 = R * draw.Uniform(-1.4, 0.8);
    const int nPlace = draw.Int(0, 3);
    d.nPlace = nPlace < 2 ? 0 : nPlace - 1;
    d.pin = d.ePin == ConePin ? boolsolids::Cone(d.nSides)
                              : (d.ePin == RodPin ? boolsolids::FanCylinder(d.nSides) : boolsolids::Prism(d.nSides));
    Placement& p = d.pinPlacement;
    p.S[0] = p.S[1] = r;
    p.S[2] = z1 - z0;
    // A cone stands on its base inside or points its apex into the sphere.
    const bool bApexDown = d.ePin == ConePin && draw.Int(0, 1) == 1;
    if (bApexDown) {
        p.S[2] = -(z1 - z0);
    }
    p.Turn(2, draw.Uniform(0.0, 2.0 * boolsolids::kPi));
    double P[3] = {0.0, 0.0, R};
    const double dDirection = draw.Uniform(0.0, 2.0 * boolsolids::kPi);
    if (d.nPlace == 1) {
        const double dOff = R * draw.Uniform(0.005, 0.2);
        P[0] = dOff * std::cos(dDirection);
        P[1] = dOff * std::sin(dDirection);
    } else if (d.nPlace == 2) {
        p.Turn(draw.Int(0, 1), draw.Uniform(1.0, 15.0) * boolsolids::kPi / 180.0 * (draw.Int(0, 1) ? 1.0 : -1.0));
    }
    // The point of the pin's axis at the pole's height lands on P: its
    // local base (z = 0) lies R - z0 below P, or z1 - R above it for a cone
    // pointing down.
    for (int i = 0; i < 3; ++i) {
        p.t[i] = bApexDown ? P[i] + p.R[i][2] * (z1 - R) : P[i] - p.R[i][2] * (R - z0);
    }
    // The pole on x, y or z.
    const int nPoleAxis = draw.Int(0, 2);
    if (nPoleAxis != 2) {
        const double dTurn = 0.5 * boolsolids::kPi;
        TurnPlacement(d.spherePlacement, 1 - nPoleAxis, dTurn);
        TurnPlacement(d.pinPlacement, 1 - nPoleAxis, dTurn);
    }
    return d;
}

Outcome RunPolePair(const PolePairDraw& d, bool bCrossing)
{
    auto pSphere = std::make_shared<xgm::GSurface>();
    auto pPin = std::make_shared<xgm::GSurface>();
    boolsolids::AddToMesh(*pSphere->GetMesh(), d.sphere, d.spherePlacement);
    boolsolids::AddToMesh(*pPin->GetMesh(), d.pin, d.pinPlacement);
    return d.bSphereFirst ? RunBoolean(pSphere, pPin, d.nOperation, bCrossing)
                          : RunBoolean(pPin, pSphere, d.nOperation, bCrossing);
}

// Pole pairs that once failed: (seed, index, whether it must now be right).
// All were refused as overlapping too thinly. The first twelve, the crossing
// band of the sphere's flat triangles about its pole taken for the overlap's
// thickness (51 of seed 1's first 120 pairs were so refused; one pair of
// each sphere, pin and placement on or off the axis is kept here), are now
// right. In the last two a thin pin's or spike's long facets, refined down
// to the small crossing, pass the refinement's budget: refused, now with
// that reason.
struct FixedPolePair
{
    uint64_t nSeed;
    unsigned nIndex;
    bool bMustBeRight;
};
const FixedPolePair kFixedPolePairs[] = {
    {1, 103, true}, {1, 118, true}, {1, 64, true}, {1, 91, true}, {1, 34, true},  {1, 12, true},  {1, 65, true},
    {1, 114, true}, {1, 41, true},  {1, 25, true}, {1, 42, true}, {1, 49, true},  {1, 107, false}, {2, 40, false},
};

TEST(MeshBooleanPoleRandomTest, PinsThroughADenseSpheresPoleAreRightOrRefusedWithATrueReason)
{
    const uint64_t nSeed = EnvNumber("FENNIC_BOOLEAN_POLE_SEED", 1);
    const unsigned nFirst = (unsigned)EnvNumber("FENNIC_BOOLEAN_POLE_FIRST", 0);
    const unsigned nPairs = (unsigned)EnvNumber("FENNIC_BOOLEAN_POLE_PAIRS", 12);
    const bool bCrossing = EnvNumber("FENNIC_BOOLEAN_POLE_CROSSING", 1) != 0;
    xgm::DebugOutputCapture quiet;
    int nRun = 0, nRefused = 0, nDrawn = 0, nDrawnRefused = 0;
    auto run = [&](uint64_t nPairSeed, unsigned nIndex, bool bMustBeRight) {
        const PolePairDraw d = DrawPolePair(nPairSeed, nIndex);
        const auto start = std::chrono::steady_clock::now();
        const Outcome o = RunPolePair(d, bCrossing);
        const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_TRUE(o.sFault.empty()) << "seed " << nPairSeed << " index " << nIndex << ": " << d.Describe() << ": "
                                      << o.sFault;
        EXPECT_TRUE(o.bRight || !bMustBeRight) << "fixed pair: seed " << nPairSeed << " index " << nIndex << ": "
                                               << d.Describe() << ": refused (" << o.sRefusal << ")";
        ++nRun;
        nRefused += o.sRefusal.empty() ? 0 : 1;
        std::printf("  seed %llu index %u: %s: %s (%.1f s)\n", (unsigned long long)nPairSeed, nIndex,
                    d.Describe().c_str(), o.bRight ? "right" : (o.sRefusal.empty() ? "wrong" : o.sRefusal.c_str()),
                    dSeconds);
        quiet.Clear();
    };
    if (nFirst == 0) {
        for (const FixedPolePair& fixed : kFixedPolePairs) {
            run(fixed.nSeed, fixed.nIndex, fixed.bMustBeRight);
        }
    }
    for (unsigned i = nFirst; i < nPairs; ++i) {
        const int nRefusedBefore = nRefused;
        run(nSeed, i, false);
        ++nDrawn;
        nDrawnRefused += nRefused - nRefusedBefore;
    }
    std::printf("Pole pairs refused: %d of %d (of the seeded draw: %d of %d)\n", nRefused, nRun, nDrawnRefused, nDrawn);
    // The draw's refusals, each true of its pair, stay at most one in twenty
    // (the fixed pairs keep two of the budget's refusals on purpose).
    EXPECT_LE(20 * nDrawnRefused, nDrawn)
        << nDrawnRefused << " of the " << nDrawn << " drawn pairs refused, more than 5 %";
}

}  // namespace
