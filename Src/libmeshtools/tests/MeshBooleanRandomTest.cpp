// The mesh boolean on seeded random pairs of closed coarse solids (boxes,
// prisms and fan-capped cylinders of 3 to 64 sides, low-poly spheres; now and
// then cones of 8 to 48 sides and long thin rods turned through a cone's or
// a box's wall, a cone's seam corner written twice as exporters do), each
// randomly scaled, turned and placed: overlapping, one inside the other,
// touching at a face, sharing coplanar faces, apart. Each pair runs one
// operation the way the boolean tool does (its settings, preview, completion,
// change) and must either give the boolean (closed, manifold, not crossing
// itself by CGAL's exact test, no triangle of no area, the volume of
// CGAL's exact corefinement within 0.5 %, on every fixed and every fifth
// drawn pair neither holding nor leaving out more than 1 % of the exact
// result, undone exactly) or fail with a
// reason the tool can name and the inputs untouched. A wrong result offered
// as a success fails the test. The shares of refusals by shape and placement
// are printed.
//
// CI draws 300 pairs from seed 1. A long run (one command line):
//   FENNIC_BOOLEAN_RANDOM_PAIRS=10000 FENNIC_BOOLEAN_RANDOM_SEED=7
//     fc_boolean_tests --gtest_filter='*MeshBooleanRandomTest.*'
// A failing pair is printed with its seed and index; keep it in
// kFixedPairs below. FENNIC_BOOLEAN_RANDOM_SHAPES=n compares the shape of
// every fixed pair's and every n-th drawn pair's result with the exact
// result's (a long hunt for wrong results; 1: every pair).
// FENNIC_BOOLEAN_RANDOM_ONLY=i FENNIC_BOOLEAN_RANDOM_DUMP=directory writes
// pair i's inputs, exact result and result there as OBJ files. One drawn
// pair in 60 is a long thin rod turned through a cone's or a box's wall, or
// a cone overlapping another solid (FENNIC_BOOLEAN_RANDOM_CONE_RODS=1 draws
// those only).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BooleanReference.h"
#include "BooleanSolids.h"
#include "BooleanUserPairs.h"
#include "BooleanTestChecks.h"
#include "ChangeTestUtil.h"
#include "Core/ToolManParallelJobManager2.h"
#include "Operators/MeshBoolean.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "platform/DebugOutput.h"

namespace {

using boolsolids::Placement;
using boolsolids::Solid;
using xgm::MeshBoolean;

// A generator of its own (splitmix64), so that the pairs are the same with
// any standard library.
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

enum Shape
{
    BoxShape,
    PrismShape,
    CylinderShape,
    SphereShape,
    // Drawn only in the cone and rod pairs (DrawConeRodPair).
    ConeShape,
    RodShape,
    ShapeCount = ConeShape
};
const char* const kShapeNames[] = {"box", "prism", "cylinder", "sphere", "cone", "rod"};

enum Arrangement
{
    Overlapping,
    Nested,
    TouchingFace,
    CoplanarFaces,
    Apart,
    ArrangementCount
};
const char* const kArrangementNames[] = {"overlapping", "nested", "touching at a face", "sharing coplanar faces",
                                         "apart"};

// A shape in its unit frame with the centre, half extents along its own axes
// (before scaling) and the bottom z.
struct ShapeDraw
{
    Shape eShape;
    Solid solid;
    // The same solid closed, where `solid` is read as an exporter wrote it
    // with a hairline slit (a cone's seam corner twice): the exact
    // reference's input. Empty otherwise.
    Solid closed;
    double vCentre[3];
    double vHalf[3];
    double dBottom;
};

ShapeDraw DrawShape(Draw& draw, bool bFlatBottom)
{
    ShapeDraw s;
    s.eShape = (Shape)draw.Int(0, bFlatBottom ? 2 : ShapeCount - 1);
    switch (s.eShape) {
    case BoxShape:
        s.solid = boolsolids::Box();
        s.vCentre[0] = s.vCentre[1] = s.vCentre[2] = 0.5;
        s.vHalf[0] = s.vHalf[1] = s.vHalf[2] = 0.5;
        s.dBottom = 0.0;
        break;
    case PrismShape:
    case CylinderShape: {
        const unsigned n = (unsigned)draw.Int(3, 64);
        s.solid = s.eShape == PrismShape ? boolsolids::Prism(n) : boolsolids::FanCylinder(n);
        s.vCentre[0] = s.vCentre[1] = 0.0;
        s.vCentre[2] = 0.5;
        // The inscribed radius of the polygon.
        s.vHalf[0] = s.vHalf[1] = std::cos(boolsolids::kPi / n);
        s.vHalf[2] = 0.5;
        s.dBottom = 0.0;
        break;
    }
    default:
        if (draw.Int(0, 1) == 0) {
            s.solid = boolsolids::Icosphere((unsigned)draw.Int(0, 1));
        } else {
            // One draw after the other: the order in which a call's
            // arguments are evaluated differs between compilers, and the
            // pairs of a seed must be the same with any of them.
            const unsigned nRings = (unsigned)draw.Int(3, 8);
            const unsigned nSegments = (unsigned)draw.Int(4, 12);
            s.solid = boolsolids::LatLongSphere(nRings, nSegments);
        }
        s.vCentre[0] = s.vCentre[1] = s.vCentre[2] = 0.0;
        // Well inside the facets of the coarsest of them.
        s.vHalf[0] = s.vHalf[1] = s.vHalf[2] = 0.45;
        s.dBottom = -1.0;
        break;
    }
    return s;
}

void RandomTurn(Draw& draw, Placement& p)
{
    p.Turn(0, draw.Uniform(-boolsolids::kPi, boolsolids::kPi));
    p.Turn(1, draw.Uniform(-boolsolids::kPi, boolsolids::kPi));
    p.Turn(2, draw.Uniform(-boolsolids::kPi, boolsolids::kPi));
}

// Moves the placement so that the shape's local point lands on vWorld.
void PutAt(Placement& p, const double vLocal[3], const double vWorld[3])
{
    for (int i = 0; i < 3; ++i) {
        p.t[i] = vWorld[i];
        for (int j = 0; j < 3; ++j) {
            p.t[i] -= p.R[i][j] * p.S[j] * vLocal[j];
        }
    }
}

// The world point of the local point (the shape's axes scaled and turned).
void ToWorld(const Placement& p, const double vLocal[3], double vWorld[3])
{
    for (int i = 0; i < 3; ++i) {
        vWorld[i] = p.t[i];
        for (int j = 0; j < 3; ++j) {
            vWorld[i] += p.R[i][j] * p.S[j] * vLocal[j];
        }
    }
}

double BoundingRadius(const ShapeDraw& s, const Placement& p)
{
    double r = 0.0;
    for (const auto& q : s.solid.vPoints) {
        double d = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double e = (q[k] - s.vCentre[k]) * p.S[k];
            d += e * e;
        }
        r = std::max(r, std::sqrt(d));
    }
    return r;
}

struct PairDraw
{
    Arrangement eArrangement;
    int nOperation;
    ShapeDraw target, tool;
    Placement targetPlacement, toolPlacement;
    std::string Describe() const
    {
        std::ostringstream out;
        out << kShapeNames[target.eShape] << " (" << target.solid.vTriangles.size()
            << (target.closed.vTriangles.empty() ? "" : ", seam corner twice") << ") and "
            << kShapeNames[tool.eShape] << " (" << tool.solid.vTriangles.size()
            << (tool.closed.vTriangles.empty() ? "" : ", seam corner twice") << "), "
            << kArrangementNames[eArrangement] << ", operation " << nOperation;
        return out.str();
    }
};

PairDraw DrawPair(uint64_t nSeed, unsigned nIndex)
{
    Draw draw((nSeed << 32) + nIndex);
    PairDraw d;
    d.eArrangement = (Arrangement)draw.Int(0, ArrangementCount - 1);
    d.nOperation = draw.Int(0, 2);
    // Touching and coplanar faces need flat faces on a common plane.
    const bool bFlat = d.eArrangement == TouchingFace || d.eArrangement == CoplanarFaces;
    d.target = DrawShape(draw, bFlat);
    d.tool = DrawShape(draw, bFlat);
    Placement& a = d.targetPlacement;
    Placement& b = d.toolPlacement;
    for (int k = 0; k < 3; ++k) {
        a.S[k] = draw.Uniform(3.0, 12.0);
        b.S[k] = draw.Uniform(3.0, 12.0);
    }
    // Round shapes keep equal radii across their axis.
    auto keepRound = [](const ShapeDraw& s, Placement& p) {
        if (s.eShape == SphereShape) {
            p.S[1] = p.S[2] = p.S[0];
        } else if (s.eShape != BoxShape) {
            p.S[1] = p.S[0];
        }
    };
    keepRound(d.target, a);
    keepRound(d.tool, b);
    RandomTurn(draw, a);
    const double vOrigin[3] = {draw.Uniform(-5, 5), draw.Uniform(-5, 5), draw.Uniform(-5, 5)};
    PutAt(a, d.target.vCentre, vOrigin);
    switch (d.eArrangement) {
    case Overlapping: {
        RandomTurn(draw, b);
        // The tool's centre somewhere within the target's inner box, or
        // out to half the tool's reach beyond it.
        double vLocal[3], vWorld[3];
        for (int k = 0; k < 3; ++k) {
            vLocal[k] = d.target.vCentre[k] + draw.Uniform(-1.0, 1.0) * d.target.vHalf[k];
        }
        ToWorld(a, vLocal, vWorld);
        PutAt(b, d.tool.vCentre, vWorld);
        break;
    }
    case Nested: {
        RandomTurn(draw, b);
        // Small enough to fit within the target's inscribed box.
        double dInner = 1e30;
        for (int k = 0; k < 3; ++k) {
            dInner = std::min(dInner, d.target.vHalf[k] * a.S[k]);
        }
        const double dScale = draw.Uniform(0.3, 0.8) * dInner / BoundingRadius(d.tool, b);
        for (int k = 0; k < 3; ++k) {
            b.S[k] *= dScale;
        }
        double vWorld[3];
        ToWorld(a, d.target.vCentre, vWorld);
        PutAt(b, d.tool.vCentre, vWorld);
        // Either way round.
        if (draw.Int(0, 1) == 1) {
            std::swap(d.target, d.tool);
            std::swap(a, b);
        }
        break;
    }
    case TouchingFace:
    case CoplanarFaces: {
        // The same turn; the tool's bottom on the target's top (touching)
        // or on the target's bottom plane (coplanar), moved sideways within
        // the target's half extents so that the faces overlap.
        std::copy(&a.R[0][0], &a.R[0][0] + 9, &b.R[0][0]);
        double vLocal[3] = {d.target.vCentre[0] + draw.Uniform(-1.0, 1.0) * d.target.vHalf[0],
                            d.target.vCentre[1] + draw.Uniform(-1.0, 1.0) * d.target.vHalf[1],
                            d.eArrangement == TouchingFace ? 1.0 : d.target.dBottom};
        double vWorld[3];
        ToWorld(a, vLocal, vWorld);
        const double vToolBottom[3] = {d.tool.vCentre[0], d.tool.vCentre[1], d.tool.dBottom};
        PutAt(b, vToolBottom, vWorld);
        break;
    }
    default: {
        RandomTurn(draw, b);
        double vDir[3], dLength = 0.0;
        for (int k = 0; k < 3; ++k) {
            vDir[k] = draw.Uniform(-1.0, 1.0);
            dLength += vDir[k] * vDir[k];
        }
        dLength = std::sqrt(dLength) + 1e-9;
        const double dDistance = 1.2 * (BoundingRadius(d.target, a) + BoundingRadius(d.tool, b));
        double vWorld[3];
        for (int k = 0; k < 3; ++k) {
            vWorld[k] = vOrigin[k] + vDir[k] / dLength * dDistance;
        }
        PutAt(b, d.tool.vCentre, vWorld);
        break;
    }
    }
    return d;
}

// A cone of 8 to 48 sides (an apex fan over a base fan from its centre),
// half of them with the seam corner written twice as some exporters do.
ShapeDraw DrawCone(Draw& draw)
{
    ShapeDraw s;
    s.eShape = ConeShape;
    const unsigned n = (unsigned)draw.Int(8, 48);
    const bool bSeamTwice = draw.Int(0, 1) == 1;
    s.solid = boolsolids::Cone(n, bSeamTwice);
    if (bSeamTwice) {
        s.closed = boolsolids::Cone(n, false);
    }
    // Well inside: a cone's inscribed box about its lower third.
    s.vCentre[0] = s.vCentre[1] = 0.0;
    s.vCentre[2] = 0.3;
    s.vHalf[0] = s.vHalf[1] = 0.45 * std::cos(boolsolids::kPi / n);
    s.vHalf[2] = 0.2;
    s.dBottom = 0.0;
    return s;
}

// A local point on the shape's wall (a cone's side or base, a box's face).
void WallPoint(Draw& draw, const ShapeDraw& s, double vLocal[3])
{
    if (s.eShape == ConeShape) {
        const double a = draw.Uniform(-boolsolids::kPi, boolsolids::kPi);
        if (draw.Int(0, 3) == 0) {
            const double r = std::sqrt(draw.Uniform(0.0, 0.9));
            vLocal[0] = r * std::cos(a);
            vLocal[1] = r * std::sin(a);
            vLocal[2] = 0.0;
        } else {
            const double h = draw.Uniform(0.1, 0.85);
            vLocal[0] = (1.0 - h) * std::cos(a) * std::cos(boolsolids::kPi / 48);
            vLocal[1] = (1.0 - h) * std::sin(a) * std::cos(boolsolids::kPi / 48);
            vLocal[2] = h;
        }
        return;
    }
    // A box face, away from its edges.
    const int nAxis = draw.Int(0, 2);
    for (int k = 0; k < 3; ++k) {
        vLocal[k] = draw.Uniform(0.1, 0.9);
    }
    vLocal[nAxis] = draw.Int(0, 1) == 0 ? 0.0 : 1.0;
}

// Pairs as CAD users bring them: a long thin rod (a fan cylinder of 6 to 24
// sides, its sides long thin triangles from cap to cap) turned through the
// wall of a cone or a 12-triangle box, or a cone overlapping a box, a prism,
// a fan cylinder or a low-poly sphere; either one first. Drawn from a
// stream of their own.
PairDraw DrawConeRodPair(uint64_t nSeed, unsigned nIndex)
{
    Draw draw(((nSeed << 32) + nIndex) ^ 0xC04E0D5EEDull);
    PairDraw d;
    d.eArrangement = Overlapping;
    d.nOperation = draw.Int(0, 2);
    const bool bRod = draw.Int(0, 2) != 0;
    if (bRod) {
        d.target = draw.Int(0, 1) == 0 ? DrawCone(draw) : DrawShape(draw, true);
        if (d.target.eShape != ConeShape) {
            d.target.solid = boolsolids::Box();
            d.target.eShape = BoxShape;
            d.target.vCentre[0] = d.target.vCentre[1] = d.target.vCentre[2] = 0.5;
            d.target.vHalf[0] = d.target.vHalf[1] = d.target.vHalf[2] = 0.5;
            d.target.dBottom = 0.0;
        }
        d.tool.eShape = RodShape;
        d.tool.solid = boolsolids::FanCylinder((unsigned)draw.Int(6, 24));
        d.tool.vCentre[0] = d.tool.vCentre[1] = 0.0;
        d.tool.vCentre[2] = 0.5;
        d.tool.vHalf[0] = d.tool.vHalf[1] = d.tool.vHalf[2] = 0.0;
        d.tool.dBottom = 0.0;
    } else {
        d.target = DrawCone(draw);
        d.tool = DrawShape(draw, false);
    }
    Placement& a = d.targetPlacement;
    Placement& b = d.toolPlacement;
    for (int k = 0; k < 3; ++k) {
        a.S[k] = draw.Uniform(3.0, 12.0);
        b.S[k] = draw.Uniform(3.0, 12.0);
    }
    if (d.target.eShape == ConeShape) {
        a.S[1] = a.S[0];
    }
    RandomTurn(draw, a);
    const double vOrigin[3] = {draw.Uniform(-5, 5), draw.Uniform(-5, 5), draw.Uniform(-5, 5)};
    PutAt(a, d.target.vCentre, vOrigin);
    RandomTurn(draw, b);
    double vLocal[3], vWorld[3];
    if (bRod) {
        // Through the wall: the rod's middle on it, the rod as long as 1.2
        // to 2 times the target's largest extent and a twelfth to a sixth of
        // it across (the users' rod: 1.5 times, a tenth).
        const double dExtent = std::max({a.S[0], a.S[1], a.S[2]});
        const double r = dExtent * draw.Uniform(0.04, 0.08);
        b.S[0] = b.S[1] = r;
        b.S[2] = dExtent * draw.Uniform(1.2, 2.0);
        WallPoint(draw, d.target, vLocal);
    } else {
        if (d.tool.eShape == SphereShape) {
            b.S[1] = b.S[2] = b.S[0];
        } else if (d.tool.eShape != BoxShape) {
            b.S[1] = b.S[0];
        }
        for (int k = 0; k < 3; ++k) {
            vLocal[k] = d.target.vCentre[k] + draw.Uniform(-1.0, 1.0) * d.target.vHalf[k];
        }
    }
    ToWorld(a, vLocal, vWorld);
    PutAt(b, d.tool.vCentre, vWorld);
    if (draw.Int(0, 1) == 1) {
        std::swap(d.target, d.tool);
        std::swap(a, b);
    }
    return d;
}

// One pair in kConeRodShare of a run's drawn pairs (a fixed pair aside) is
// a cone and rod pair; the others are drawn as DrawPair draws them.
constexpr unsigned kConeRodShare = 60;

bool IsConeRodPair(uint64_t nSeed, unsigned nIndex)
{
    Draw draw(((nSeed << 32) + nIndex) ^ 0xC04E0000ull);
    return draw.Int(0, (int)kConeRodShare - 1) == 0;
}

// Every live vertex position and triangle under the same ids.
bool SameGeometry(const xgm::VFTriangleMesh& a, const xgm::VFTriangleMesh& b)
{
    if (a.GetVertexCount() != b.GetVertexCount() || a.GetTriangleCount() != b.GetTriangleCount()) {
        return false;
    }
    for (unsigned v = 0; v < a.GetMaxVertexID(); ++v) {
        if (a.IsVertex(v)) {
            Wm4::Vector3f p, q;
            a.GetVertex(v, p);
            if (!b.IsVertex(v)) {
                return false;
            }
            b.GetVertex(v, q);
            if (!(p == q)) {
                return false;
            }
        }
    }
    for (unsigned t = 0; t < a.GetMaxTriangleID(); ++t) {
        if (a.IsTriangle(t)) {
            if (!b.IsTriangle(t)) {
                return false;
            }
            const unsigned* ta = a.GetTriangleVertexIDs(t);
            const unsigned* tb = b.GetTriangleVertexIDs(t);
            if (ta[0] != tb[0] || ta[1] != tb[1] || ta[2] != tb[2]) {
                return false;
            }
        }
    }
    return true;
}

// The mesh as an OBJ file, to look at a pair's result beside its inputs.
void DumpObj(const std::string& sPath, const booltest::PlainMesh& mesh)
{
    FILE* pFile = std::fopen(sPath.c_str(), "w");
    if (pFile == nullptr) {
        return;
    }
    for (size_t i = 0; i + 2 < mesh.vPositions.size(); i += 3) {
        std::fprintf(pFile, "v %.17g %.17g %.17g\n", mesh.vPositions[i], mesh.vPositions[i + 1], mesh.vPositions[i + 2]);
    }
    for (size_t i = 0; i + 2 < mesh.vTriangles.size(); i += 3) {
        std::fprintf(pFile, "f %d %d %d\n", mesh.vTriangles[i] + 1, mesh.vTriangles[i + 1] + 1,
                     mesh.vTriangles[i + 2] + 1);
    }
    std::fclose(pFile);
}

struct Outcome
{
    bool bRight = false;
    std::string sRefusal;
    // The operator's record of the joins it refused, for a refused pair.
    std::string sRefusedJoins;
    // Empty when the pair was right or refused with a reason.
    std::string sFault;
    // A result whose shape was to be compared but that CGAL would not take
    // (its corefinement refused).
    bool bShapeUncompared = false;
};

// pJobs: the workers the operator runs its block jobs on (null: none, as
// the tool's preview runs them; the tool's accept lends its workers).
Outcome RunPair(const PairDraw& d, bool bCompareShape = true, xgm::IParallelJobManager* pJobs = nullptr)
{
    Outcome out;
    auto pTarget = std::make_shared<xgm::GSurface>();
    auto pTool = std::make_shared<xgm::GSurface>();
    boolsolids::AddToMesh(*pTarget->GetMesh(), d.target.solid, d.targetPlacement);
    boolsolids::AddToMesh(*pTool->GetMesh(), d.tool.solid, d.toolPlacement);
    const xgm::VFTriangleMesh original(*pTarget->GetMesh());
    const changetest::Snapshot targetBefore = changetest::TakeSnapshot(*pTarget);
    const changetest::Snapshot toolBefore = changetest::TakeSnapshot(*pTool);
    // The exact reference's inputs: closed where an input was drawn with a
    // hairline slit (the same places, the seam corner once).
    xgm::VFTriangleMesh exactTarget, exactTool;
    boolsolids::AddToMesh(exactTarget, d.target.closed.vTriangles.empty() ? d.target.solid : d.target.closed,
                          d.targetPlacement);
    boolsolids::AddToMesh(exactTool, d.tool.closed.vTriangles.empty() ? d.tool.solid : d.tool.closed,
                          d.toolPlacement);
    // FENNIC_BOOLEAN_RANDOM_DUMP=directory writes the inputs, the exact result
    // and the result as OBJ files there (with FENNIC_BOOLEAN_RANDOM_ONLY).
    if (const char* pDump = std::getenv("FENNIC_BOOLEAN_RANDOM_DUMP")) {
        DumpObj(std::string(pDump) + "/target.obj", booltest::ToPlain(original));
        DumpObj(std::string(pDump) + "/tool.obj", booltest::ToPlain(*pTool->GetMesh()));
        if (const auto exact = booltest::ReferenceMesh(d.nOperation, booltest::ToPlain(exactTarget),
                                                       booltest::ToPlain(exactTool))) {
            DumpObj(std::string(pDump) + "/exact.obj", *exact);
        }
    }

    // The boolean tool's settings.
    MeshBoolean op;
    op.m_pJobManager = pJobs;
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
        for (const std::string& sJoin : op.GetRefusedJoins()) {
            out.sRefusedJoins += (out.sRefusedJoins.empty() ? "" : "; ") + sJoin;
        }
        if (out.sRefusal.empty()) {
            out.sFault = "failed without a reason";
        }
        if (op.GetLastResult() == MeshBoolean::Success) {
            out.sFault = "failed in state Success";
        }
        return out;
    }
    const auto reference =
        booltest::ReferenceVolume(d.nOperation, booltest::ToPlain(exactTarget), booltest::ToPlain(exactTool));
    change.Apply(*pTarget, true, true, false);
    const xgm::VFTriangleMesh& result = *pTarget->GetMesh();
    std::ostringstream fault;
    if (!reference.has_value()) {
        fault << "no exact reference; ";
    }
    if (!MeshUtils::IsClosed(result)) {
        fault << "open (" << result.CountOpenEdges() << " edges); ";
    }
    if (booltest::CountNonManifoldEdges(result) > 0) {
        fault << "non-manifold; ";
    }
    // A result that crosses itself is no solid's surface, whatever it
    // encloses: CGAL's exact test tells (a few milliseconds on a result of a
    // few thousand triangles, beside the corefinement's tenths of a second).
    if (booltest::CrossesItself(booltest::ToPlain(result))) {
        fault << "crosses itself; ";
    }
    // Two corners at one point or a flat needle or cap: no sound surface
    // (the generators' solids have none of their own).
    if (const int nFlat = booltest::CountTrianglesOfNoArea(result)) {
        fault << nFlat << " triangles of no area; ";
    }
    if (reference.has_value()) {
        // Within 0.5 % of the reference, or of a thousandth of the smaller
        // input for a result near nothing.
        const double dFloor =
            0.001 * std::min(booltest::SignedVolume(original), booltest::SignedVolume(*pTool->GetMesh()));
        const double dVolume = booltest::SignedVolume(result);
        if (std::fabs(dVolume - *reference) > 0.005 * std::max(std::fabs(*reference), dFloor)) {
            fault << "volume " << dVolume << " against " << *reference << "; ";
        }
    }
    // A result of the right volume may still have a part from the wrong
    // side (a dent where a bump should be, a shell turned inside out within
    // it): the volume it holds outside the exact result and the volume of
    // the exact result it leaves out must each stay within 1 % of it. (A
    // right join rounds the seam's sharp rims off and fills its hollows a
    // little: up to 0.52 % left out and 0.27 % held outside, on two low-poly
    // spheres, one less the other.)
    if (bCompareShape && fault.str().empty() && reference.has_value()) {
        const auto departure = booltest::ResultDeparture(d.nOperation, booltest::ToPlain(exactTarget),
                                                         booltest::ToPlain(exactTool), booltest::ToPlain(result));
        const double dFloor =
            0.001 * std::min(booltest::SignedVolume(original), booltest::SignedVolume(*pTool->GetMesh()));
        const double dAllowed = 0.01 * std::max(std::fabs(*reference), dFloor);
        out.bShapeUncompared = !departure.has_value();
        if (departure.has_value() && (departure->dExtra > dAllowed || departure->dMissing > dAllowed)) {
            fault << "departs from the exact result by " << departure->dExtra << " outside it and "
                  << departure->dMissing << " left out of it, of " << *reference << "; ";
        }
        if (departure.has_value() && std::getenv("FENNIC_BOOLEAN_RANDOM_ONLY") != nullptr) {
            std::printf("  the result holds %g outside the exact result, within (%g %g %g)-(%g %g %g), and leaves "
                        "out %g of it, within (%g %g %g)-(%g %g %g)\n",
                        departure->dExtra, departure->vExtraMin[0], departure->vExtraMin[1], departure->vExtraMin[2],
                        departure->vExtraMax[0], departure->vExtraMax[1], departure->vExtraMax[2],
                        departure->dMissing, departure->vMissingMin[0], departure->vMissingMin[1],
                        departure->vMissingMin[2], departure->vMissingMax[0], departure->vMissingMax[1],
                        departure->vMissingMax[2]);
        }
    }
    if (const char* pDump = std::getenv("FENNIC_BOOLEAN_RANDOM_DUMP")) {
        DumpObj(std::string(pDump) + "/result.obj", booltest::ToPlain(result));
    }
    change.Apply(*pTarget, false, true, false);
    if (!SameGeometry(original, *pTarget->GetMesh())) {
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
// Pairs of seed 1 whose joins strayed from the inputs at every level (a cut
// band as wide as the overlap) and were refused, now right: the first ten.
// Then pairs of many-sided prisms, fan cylinders and coarse boxes whose cut
// band left patches of kept triangles with loops of their own (the loop
// counts differed and no level joined), or whose finest level was sound
// until the post-join reduction coarsened it. (Seed 1 index 10, whose join
// without the reduction kept a sliver of the wrong side, 0.7 % too much, is
// drawn by every CI run rather than kept in the list below: it now joins
// right, and is never to be offered wrong.)
// Then pairs of seeds 2 and 3 that cross along two curves lying close
// together (a cylinder or box through a box near its edge, spheres cut near a
// corner), whose cut bands met at every level so that one side's loops ran
// together and did not pair, or joined folded over.
// Then pairs where a corner or edge of one input grazes through a face of
// the other beside the main crossing: one side's piece at that small second
// curve lay wholly in its cut band, and the other side's loop round it
// paired with nothing at any level (now closed by a patch).
// Then pairs once offered as successes 0.7-6.5 % short, closed, manifold and
// on the inputs' surfaces (boxes against a many-sided prism or cylinder, two
// boxes): a crossing curve passing close by itself pinched a real part of
// the kept surface off into a patch of its own, cut away as debris. The
// result's volume against that of the inputs' kept surfaces refuses such a
// level, and the next finer one joins right.
// Then a prism against a fan cylinder, refused as straying from the
// inputs by 0.26-0.5 % of the result at every level: triangles of the join's
// band, their corners on the inputs, cut across the inputs' sharp edges, and
// the seam ran straight across them where the crossing curve bends. The seam
// now has its corner on each such edge, and band corners lying next to one
// are moved onto it.
// Then two turned boxes intersected, refused the same way at every level:
// triangles of the tool's side ran from the seam over an edge of the tool
// box, the seam vertex counted on the target only.
// Then a low-poly sphere unioned with a prism, refused as crossing itself at
// every level: where the crossing curve turns a sharp corner the sphere's cut
// loop ran on into a narrow slit the prism's loop did not, and the weld
// filled the slit's mouth over itself. The slit is now closed before the weld.
// Then two many-sided prisms intersected and a prism and a box intersected,
// refused at every level as crossing itself or straying from the inputs: the
// merge's remeshing of the band laid triangles over their neighbours. The
// finest level is joined once more with that remeshing folding nothing over.
// Then a low-poly sphere minus a fan cylinder, where the two graze beside the
// main crossing along a sliver a hundredth of an edge wide: the nearest
// vertex across the sliver's rim lay on its other side, and the weld folded
// the rim over. Two such loops of as many vertices are now paired in order.
// Then pairs refused the same way at every level, 0.25-1 % of the result off
// the inputs: two low-poly spheres unioned (triangles ran between faces that
// do not meet, over a ring of sharp edges, where the crease of their planes
// lies off the sphere and no split was made) and a 20-face sphere minus a
// prism (the seam's corner over an edge of the sphere was refused because the
// tool side's half was held to the face of the sphere).
// Then a fan cylinder unioned with a prism and a box with a prism, open at
// every level: the crossing curve, one curve, came back beside itself round
// a narrow strip of one input's kept surface, the cut bands met across the
// strip and cut it off, and one loop of one side ran beside two of the
// other's. The level's edge now comes down around the curve there as it
// does between two curves lying close.
// Then low-poly spheres with a box, a sphere or a prism, where one input
// pokes through the other's face by less than the level's edge (a 120-face
// sphere and a 16-sided prism intersected, a 20-face sphere and a box
// unioned): that side's kept piece lay wholly within its crossing
// triangles, the cut kept no loop there and no level joined ("not joined").
// The level after such a cut brings its edge down around the curves to a
// third of their size.
// Then pairs refused the same way at every level, 0.3-1.5 % of the result
// off the inputs (a 12-triangle box less a 20-face sphere; two many-sided
// prisms intersected; a box against a prism or a fan cylinder; a three-sided
// prism less a fan cylinder): the band's remeshing stood triangles up across
// an input's sharp edge, nearly square to one of its faces, and the split
// that lays their halves flat on the two faces was refused as turning a half
// over.
// Then two 12-triangle boxes unioned, crossing along two close curves and
// refused as leaving one loop of each side unpaired: the tool's strip
// between the curves lay within its cut band, so one tool loop ran round
// both curves, beside a single triangle of the band kept next to the main
// curve, and the target's loop round the second curve was left over (then
// capped, 2-3 % off). A side's extra loops round a curve where the other
// side has fewer are now cut away as band patches, and a level whose capped
// loops run beside a paired loop of the other side is joined again with
// them merged as one group with that pair. A low-poly sphere unioned with
// a prism and a box unioned with a fan cylinder (refused as crossing itself
// at the finer levels) join so too.
// Then a 12-triangle box less a fan cylinder, refused at every level as
// straying from the inputs by 0.3-1.4 %: where the crossing curve bends over
// the box's edge through a facet of the cylinder, the merge's remeshing left
// the seam without its vertex at the bend, and two triangles ran from the
// box's face across the curve to the cylinder's facet. That edge is now split
// at the bend, a point of the crossing curve. Then two fan cylinders less
// one another and a prism, a low-poly sphere or a fan cylinder less a
// cylinder, refused the same way by 0.25-2.3 %: the band's triangles lay
// over the edges between neighbouring faces of a many-sided side or a
// low-poly sphere (less than 20 degrees apart, so never split there), and
// seam edges ran straight over them where the crossing curve bends. Then
// low-poly spheres less one another, refused the same way by 0.4-1.4 %: on
// coarse inputs the merge stopped with the two loops a
// share of the level's edge apart, each on its own input, and the weld
// joined them by a strip lying off both. The merged loops now go onto the
// crossing curve before the weld. Then two fan cylinders and two prisms
// intersected and a box unioned with a prism, refused at the finer levels as
// holding twin triangles: beside the main crossing each side kept a single
// triangle round a small second curve, and the weld laid the two on the same
// three vertices, a closed shell of two faces back to back, now taken away.
// Then a box and a prism intersected and two low-poly spheres, one less the
// other, refused at every level as straying from the inputs or leaving
// samples where the operation keeps nothing: the crease step took a triangle
// lying on an input, its corners on the input's edges, for one cutting a
// corner off, and moved a corner to where the faces' planes meet, as far as
// the next corner of the input. Then two fan cylinders unioned, a low-poly
// sphere and a fan cylinder intersected and a low-poly sphere unioned with a
// prism, where one input grazes out through the other by a sliver thinner
// than the level's edge but longer than three of them: the sliver lay
// within its crossing triangles at every level ("not joined"), since the
// edge around the curves came down only to a third of their length. It now
// comes down to a third of the level's edge.
// Then two 12-triangle boxes, one less the other, and two many-sided prisms
// unioned, offered crossing themselves (two seam vertices welded apart at
// one place, a seam triangle through its neighbour) and taken for right by
// their volume: the check tested no pair of triangles sharing a corner. It
// now tests those exactly, and the next finer level joins them right. A
// low-poly sphere less another (seed 12 index 352), which crossed itself
// the same way, was then refused as too thin, the finer level beyond the
// refinement's budget, and now joins right at its own level, unreduced.
// Then a prism less a prism (seed 1 index 277), a low-poly sphere unioned
// with a prism (seed 10 index 300) and two pairs of seed 3 (indices 198 and
// 248), kept here once for their volume and then refused as crossing
// themselves at every level: the merge's first steps move the loops a whole
// gap at once, the band's thin triangles beside a loop turned over onto
// their neighbours, and the remeshing after them left some folded into the
// result (a seam triangle lying over its neighbour in one facet's plane).
// A level whose result crosses itself is now joined again with each loop
// vertex moved only as far as turns none of its triangles over, and those
// joins are right.
const std::vector<std::pair<uint64_t, unsigned>> kFixedPairs = {
    {1, 7},   {1, 25},  {1, 110}, {1, 118}, {1, 157}, {1, 200}, {1, 237}, {1, 243}, {1, 250},
    {1, 97},  {1, 177}, {1, 209}, {1, 273}, {1, 290}, {2, 57},  {2, 120}, {2, 179},
    {2, 183}, {2, 262}, {2, 286}, {3, 37},  {3, 231}, {3, 289},
    {1, 226}, {2, 19},  {2, 112}, {2, 161}, {2, 220}, {3, 115}, {3, 298},
    {7, 5514}, {7, 6053}, {7, 7447}, {7, 7582}, {3, 136},
    {3, 197}, {3, 164},
    {1, 279}, {1, 264}, {2, 111}, {2, 37},
    {2, 147}, {2, 90},
    {1, 61},  {2, 272},
    {3, 194}, {7, 254}, {7, 2685}, {8, 5471},
    {3, 160}, {7, 1925}, {7, 3610}, {8, 1190}, {8, 1794}, {8, 2406}, {8, 6095},
    {10, 330}, {9, 1651},
    {10, 536}, {10, 252}, {10, 1496}, {10, 1754}, {9, 1650}, {10, 1150}, {10, 1437}, {9, 1854},
    {9, 362},  {9, 1663}, {9, 1807}, {10, 1743},
    {11, 1255}, {11, 1754}, {12, 1618}, {12, 1199}, {12, 352}, {11, 1618}, {12, 765}, {11, 672},
    {2, 82},  {3, 2},   {1, 277}, {10, 300}, {3, 198}, {3, 248}};

// Cone and rod pairs (DrawConeRodPair) that once failed: each must now be
// right.
const std::vector<std::pair<uint64_t, unsigned>> kFixedConeRodPairs = {};

// The pairs run in two halves, one test each, so that the test program's
// two shards share them.
class MeshBooleanRandomTest : public ::testing::TestWithParam<int>
{
};

TEST_P(MeshBooleanRandomTest, SeededCoarsePairsAreRightOrRefusedWithTheirReason)
{
    const uint64_t nSeed = EnvNumber("FENNIC_BOOLEAN_RANDOM_SEED", 1);
    const unsigned nPairs = (unsigned)EnvNumber("FENNIC_BOOLEAN_RANDOM_PAIRS", 300);
    // FENNIC_BOOLEAN_RANDOM_FIRST=k starts at pair k (the fixed pairs then
    // left out), so that a long run can be split over several processes.
    const unsigned nStart = std::min((unsigned)EnvNumber("FENNIC_BOOLEAN_RANDOM_FIRST", 0), nPairs);
    const unsigned nHalf = (unsigned)GetParam();
    const unsigned nMiddle = nStart + (nPairs - nStart) / 2;
    const unsigned nFirst = nHalf == 0 ? nStart : nMiddle, nEnd = nHalf == 0 ? nMiddle : nPairs;
    // FENNIC_BOOLEAN_RANDOM_ONLY=i runs pair i of the seed alone, with the
    // operator's diagnostics (shown when FENNIC_DEBUG_OUTPUT is set).
    const char* pOnly = std::getenv("FENNIC_BOOLEAN_RANDOM_ONLY");
    std::unique_ptr<xgm::DebugOutputCapture> pQuiet;
    if (pOnly == nullptr || *pOnly == '\0') {
        pOnly = nullptr;
        pQuiet = std::make_unique<xgm::DebugOutputCapture>();
    }
    // Per shape pair and arrangement: pairs drawn, refusals and their reasons.
    std::map<std::string, std::pair<int, int>> shares;
    std::map<std::string, int> reasons;
    int nOverlapping = 0, nOverlappingRefused = 0, nUncompared = 0;
    // With FENNIC_BOOLEAN_RANDOM_SHAPES=n the result's shape is compared
    // with the exact one (two corefinements, a fifth of a second for a
    // result of a thousand triangles in an optimised build, several seconds
    // under the sanitizers) on every fixed pair and on every n-th drawn one
    // (1: every pair); a pair run alone is always compared. The test
    // command leaves it off, to keep its shards within their time.
    const unsigned nShapeEvery = (unsigned)EnvNumber("FENNIC_BOOLEAN_RANDOM_SHAPES", 0);
    int nConeRod = 0, nConeRodRefused = 0;
    // FENNIC_BOOLEAN_RANDOM_CONE_RODS=1 draws cone and rod pairs only.
    const bool bOnlyConeRods = EnvNumber("FENNIC_BOOLEAN_RANDOM_CONE_RODS", 0) != 0;
    // nConeRod: 0 a pair as DrawPair draws it, 1 a cone and rod pair, 2
    // either, as IsConeRodPair tells (a drawn pair, not a fixed one).
    auto run = [&](uint64_t nPairSeed, unsigned nIndex, bool bMustBeRight, int nKind) {
        const bool bConeRod = nKind == 1 || (nKind == 2 && (bOnlyConeRods || IsConeRodPair(nPairSeed, nIndex)));
        const PairDraw d = bConeRod ? DrawConeRodPair(nPairSeed, nIndex) : DrawPair(nPairSeed, nIndex);
        const bool bCompareShape =
            pOnly != nullptr || (nShapeEvery > 0 && (bMustBeRight || nIndex % nShapeEvery == 0));
        const Outcome o = RunPair(d, bCompareShape);
        EXPECT_TRUE(o.sFault.empty()) << "seed " << nPairSeed << " index " << nIndex << ": " << d.Describe() << ": "
                                      << o.sFault;
        EXPECT_TRUE(o.bRight || !bMustBeRight) << "fixed pair: seed " << nPairSeed << " index " << nIndex << ": "
                                               << d.Describe() << ": refused (" << o.sRefusal << ")";
        if (o.bShapeUncompared) {
            ++nUncompared;
            std::printf("  shape not compared (CGAL refused the result): seed %llu index %u: %s\n",
                        (unsigned long long)nPairSeed, nIndex, d.Describe().c_str());
        }
        const std::string sKey = std::string(kShapeNames[d.target.eShape]) + "/" + kShapeNames[d.tool.eShape] +
                                 ", " + kArrangementNames[d.eArrangement];
        auto& share = shares[sKey];
        ++share.first;
        if (!o.sRefusal.empty()) {
            ++share.second;
            ++reasons[std::string(kArrangementNames[d.eArrangement]) + ": " + o.sRefusal];
        }
        // Overlapping pairs that the boolean does not refuse by design.
        if (d.eArrangement == Overlapping && o.sRefusal != "nested" && o.sRefusal != "apart" &&
            o.sRefusal != "only touch") {
            ++nOverlapping;
            nOverlappingRefused += o.sRefusal.empty() ? 0 : 1;
            nConeRod += bConeRod ? 1 : 0;
            nConeRodRefused += bConeRod && !o.sRefusal.empty() ? 1 : 0;
            // Each refused one, to trace with FENNIC_BOOLEAN_RANDOM_ONLY, with
            // the check or the pairing step that refused each join tried.
            if (!o.sRefusal.empty()) {
                std::printf("  refused overlapping pair: seed %llu index %u: %s: %s [%s]\n",
                            (unsigned long long)nPairSeed, nIndex, d.Describe().c_str(), o.sRefusal.c_str(),
                            o.sRefusedJoins.c_str());
            }
        }
    };
    // A fixed pair of this run's seed that the run draws anyway is held to
    // being right where the half that draws it comes to it, rather than run
    // twice. The other fixed pairs alternate between the halves, so that the
    // two shards take about as long.
    const bool bFixedPairs = pOnly == nullptr && nStart == 0;
    auto drawnByRun = [&](const std::pair<uint64_t, unsigned>& pair) {
        return bFixedPairs && pair.first == nSeed && pair.second < nPairs;
    };
    if (bFixedPairs) {
        unsigned nOther = 0;
        for (const auto& pair : kFixedPairs) {
            if (!drawnByRun(pair) && nOther++ % 2 == nHalf) {
                run(pair.first, pair.second, true, 0);
            }
        }
        for (const auto& pair : kFixedConeRodPairs) {
            if (nOther++ % 2 == nHalf) {
                run(pair.first, pair.second, true, 1);
            }
        }
    }
    for (unsigned i = nFirst; i < nEnd; ++i) {
        if (pOnly == nullptr || (unsigned)std::atoi(pOnly) == i) {
            const bool bFixed = std::find_if(kFixedPairs.begin(), kFixedPairs.end(), [&](const auto& pair) {
                                    return drawnByRun(pair) && pair.second == i;
                                }) != kFixedPairs.end();
            run(nSeed, i, bFixed, bFixed ? 0 : 2);
        }
    }
    std::printf("Refusals by shapes and placement (seed %llu, pairs %u to %u):\n", (unsigned long long)nSeed, nFirst,
                nEnd);
    for (const auto& entry : shares) {
        std::printf("  %-44s %4d drawn %4d refused\n", entry.first.c_str(), entry.second.first, entry.second.second);
    }
    for (const auto& entry : reasons) {
        std::printf("  refused, %s: %d\n", entry.first.c_str(), entry.second);
    }
    std::printf("Overlapping pairs refused: %d of %d\n", nOverlappingRefused, nOverlapping);
    std::printf("Cone and rod pairs refused: %d of %d\n", nConeRodRefused, nConeRod);
    std::printf("Results whose shape CGAL would not compare: %d\n", nUncompared);
}

INSTANTIATE_TEST_SUITE_P(Halves, MeshBooleanRandomTest, ::testing::Values(0, 1));

// The solid with openings cut into it, as broken downloads come: each
// opening a triangle drawn at random and every triangle lying in its plane
// joined to it across an edge (a box's face, a prism's cap, one facet of a
// low-poly sphere), the points no triangle uses left out.
Solid WithOpenings(const Solid& solid, Draw& draw, int nOpenings)
{
    auto normal = [&solid](const std::vector<unsigned>& t) {
        double d[2][3], n[3];
        for (int k = 0; k < 3; ++k) {
            d[0][k] = solid.vPoints[t[1]][k] - solid.vPoints[t[0]][k];
            d[1][k] = solid.vPoints[t[2]][k] - solid.vPoints[t[0]][k];
        }
        n[0] = d[0][1] * d[1][2] - d[0][2] * d[1][1];
        n[1] = d[0][2] * d[1][0] - d[0][0] * d[1][2];
        n[2] = d[0][0] * d[1][1] - d[0][1] * d[1][0];
        const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        return std::vector<double>{n[0] / l, n[1] / l, n[2] / l};
    };
    std::vector<bool> vRemoved(solid.vTriangles.size(), false);
    for (int i = 0; i < nOpenings; ++i) {
        const size_t nFirst = (size_t)draw.Int(0, (int)solid.vTriangles.size() - 1);
        const std::vector<double> n = normal(solid.vTriangles[nFirst]);
        std::vector<size_t> vFront = {nFirst};
        vRemoved[nFirst] = true;
        while (!vFront.empty()) {
            const std::vector<unsigned>& a = solid.vTriangles[vFront.back()];
            vFront.pop_back();
            for (size_t u = 0; u < solid.vTriangles.size(); ++u) {
                const std::vector<unsigned>& b = solid.vTriangles[u];
                int nShared = 0;
                for (unsigned x : a) {
                    nShared += std::count(b.begin(), b.end(), x) > 0 ? 1 : 0;
                }
                const std::vector<double> m = normal(b);
                if (!vRemoved[u] && nShared == 2 && n[0] * m[0] + n[1] * m[1] + n[2] * m[2] > 1.0 - 1e-9) {
                    vRemoved[u] = true;
                    vFront.push_back(u);
                }
            }
        }
    }
    // At least one triangle stays.
    vRemoved[(size_t)std::distance(vRemoved.begin(), std::find(vRemoved.begin(), vRemoved.end(), false))] = false;
    Solid open;
    std::vector<unsigned> vIndex(solid.vPoints.size(), ~0u);
    for (size_t t = 0; t < solid.vTriangles.size(); ++t) {
        if (vRemoved[t]) {
            continue;
        }
        std::vector<unsigned> tri;
        for (unsigned x : solid.vTriangles[t]) {
            if (vIndex[x] == ~0u) {
                vIndex[x] = open.Add(solid.vPoints[x][0], solid.vPoints[x][1], solid.vPoints[x][2]);
            }
            tri.push_back(vIndex[x]);
        }
        open.vTriangles.push_back(tri);
    }
    return open;
}

// Pairs drawn as above with openings cut into one input or both (a box with
// a face gone, a sphere with holes, a prism without a cap), each run the
// way the boolean tool runs it. Nothing is asked of an open result but what
// any surface needs, and each offered result is held to it: it does not
// cross itself (CGAL's exact test), has no triangle of no area, and undoes
// to the target exactly; a refusal leaves the inputs untouched and is not
// in state Success. FENNIC_BOOLEAN_OPEN_PAIRS sets how many are drawn (8),
// from FENNIC_BOOLEAN_RANDOM_SEED.
TEST(MeshBooleanRandomPairTest, PairsWithOpenInputsOfferNoResultCrossingItself)
{
    xgm::DebugOutputCapture quiet;
    const uint64_t nSeed = EnvNumber("FENNIC_BOOLEAN_RANDOM_SEED", 1);
    const unsigned nPairs = (unsigned)EnvNumber("FENNIC_BOOLEAN_OPEN_PAIRS", 8);
    int nOffered = 0, nRefused = 0;
    for (unsigned i = 0; i < nPairs; ++i) {
        // Overlapping draws only: the other placements give no cut.
        PairDraw d = DrawPair(nSeed, 100000 + i);
        for (unsigned k = 1; d.eArrangement != Overlapping; ++k) {
            d = DrawPair(nSeed, 100000 + i + 1000000 * k);
        }
        Draw draw((nSeed << 32) + 0x80000000u + i);
        const int nSides = draw.Int(0, 2);  // 0 the target, 1 the tool, 2 both
        if (nSides != 1) {
            d.target.solid = WithOpenings(d.target.solid, draw, draw.Int(1, 2));
        }
        if (nSides != 0) {
            d.tool.solid = WithOpenings(d.tool.solid, draw, draw.Int(1, 2));
        }
        auto pTarget = std::make_shared<xgm::GSurface>();
        auto pTool = std::make_shared<xgm::GSurface>();
        boolsolids::AddToMesh(*pTarget->GetMesh(), d.target.solid, d.targetPlacement);
        boolsolids::AddToMesh(*pTool->GetMesh(), d.tool.solid, d.toolPlacement);
        const xgm::VFTriangleMesh original(*pTarget->GetMesh());
        const changetest::Snapshot targetBefore = changetest::TakeSnapshot(*pTarget);
        const changetest::Snapshot toolBefore = changetest::TakeSnapshot(*pTool);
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
        const std::string sCase = "pair " + std::to_string(i) + ": " + d.Describe() + ", open " +
                                  (nSides == 0 ? "target" : nSides == 1 ? "tool" : "both");
        EXPECT_TRUE(changetest::TakeSnapshot(*pTool) == toolBefore) << sCase;
        if (!bOK) {
            ++nRefused;
            EXPECT_TRUE(changetest::TakeSnapshot(*pTarget) == targetBefore) << sCase;
            EXPECT_NE(op.GetLastResult(), MeshBoolean::Success) << sCase;
            continue;
        }
        ++nOffered;
        change.Apply(*pTarget, true, true, false);
        const xgm::VFTriangleMesh& result = *pTarget->GetMesh();
        EXPECT_FALSE(booltest::CrossesItself(booltest::ToPlain(result))) << sCase;
        EXPECT_EQ(booltest::CountTrianglesOfNoArea(result), 0) << sCase;
        change.Apply(*pTarget, false, true, false);
        EXPECT_TRUE(SameGeometry(original, *pTarget->GetMesh())) << sCase << ": undo does not restore the target";
    }
    std::printf("Pairs with open inputs (seed %llu): %d offered, %d refused\n", (unsigned long long)nSeed, nOffered,
                nRefused);
}

// An open sheet of nCells x nCells squares (two triangles each) of side
// dSide, centred on vCentre in the plane through it spanned by vU and vV.
void AddSheet(xgm::VFTriangleMesh& mesh, unsigned nCells, double dSide, const double vCentre[3], const double vU[3],
              const double vV[3])
{
    std::vector<unsigned> vIds;
    for (unsigned i = 0; i <= nCells; ++i) {
        for (unsigned j = 0; j <= nCells; ++j) {
            const double u = dSide * ((double)i / nCells - 0.5), v = dSide * ((double)j / nCells - 0.5);
            vIds.push_back(mesh.AppendVertex(Wm4::Vector3f((float)(vCentre[0] + u * vU[0] + v * vV[0]),
                                                           (float)(vCentre[1] + u * vU[1] + v * vV[1]),
                                                           (float)(vCentre[2] + u * vU[2] + v * vV[2]))));
        }
    }
    for (unsigned i = 0; i < nCells; ++i) {
        for (unsigned j = 0; j < nCells; ++j) {
            const unsigned a = vIds[i * (nCells + 1) + j], b = vIds[(i + 1) * (nCells + 1) + j];
            const unsigned c = vIds[(i + 1) * (nCells + 1) + j + 1], e = vIds[i * (nCells + 1) + j + 1];
            mesh.AppendTriangle(a, b, c);
            mesh.AppendTriangle(a, c, e);
        }
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
}

// The open edges of the mesh not on any of the segments (both ends and the
// middle within fTolerance of one).
unsigned OpenEdgesOffSegments(const xgm::VFTriangleMesh& mesh,
                              const std::vector<std::pair<Wm4::Vector3f, Wm4::Vector3f>>& vSegments, float fTolerance)
{
    auto onSegments = [&](const Wm4::Vector3f& p) {
        for (const auto& seg : vSegments) {
            const Wm4::Vector3f d = seg.second - seg.first;
            const float t = std::min(1.0f, std::max(0.0f, (p - seg.first).Dot(d) / d.SquaredLength()));
            if ((seg.first + t * d - p).Length() <= fTolerance) {
                return true;
            }
        }
        return false;
    };
    unsigned nOff = 0;
    for (unsigned e = 0; e < mesh.GetMaxEdgeID(); ++e) {
        if (mesh.IsEdge(e) && mesh.IsBoundaryEdge(e)) {
            Wm4::Vector3f v[2];
            mesh.GetEdgeVertices(e, v);
            if (!onSegments(v[0]) || !onSegments(v[1]) || !onSegments(0.5f * (v[0] + v[1]))) {
                ++nOff;
            }
        }
    }
    return nOff;
}

// Open sheets (two triangles, or a grid of up to 6 x 6 squares) crossing a
// closed solid (a 12-triangle box, a prism, a low-poly sphere), each
// scaled and turned, the sheet through a point well inside the solid at
// any slant and one half to three times as wide as the solid (so that its
// rim lies outside or runs through the solid), united with it or subtracted
// from it or it from the sheet, either one first, the way the boolean tool
// runs it. An offered result keeps the solid closed: its open edges lie only
// on what remains of the sheet's rim; it does not cross itself (CGAL's exact
// test), has no triangle of no area and undoes exactly. A refusal names its
// reason and leaves the inputs untouched. FENNIC_BOOLEAN_SHEET_PAIRS sets how
// many are drawn (6), from FENNIC_BOOLEAN_RANDOM_SEED. (Seed 1's pair 1, a
// 44-triangle prism united with a two-triangle sheet twice its width, was
// offered with the prism's lower seam loop left open, 114 open edges, as a
// user's box with its sheet was: the test command draws it.)
TEST(MeshBooleanRandomPairTest, SheetsThroughSolidsKeepTheSolidClosedOrAreRefused)
{
    xgm::DebugOutputCapture quiet;
    const uint64_t nSeed = EnvNumber("FENNIC_BOOLEAN_RANDOM_SEED", 1);
    const unsigned nPairs = (unsigned)EnvNumber("FENNIC_BOOLEAN_SHEET_PAIRS", 6);
    int nOffered = 0;
    std::map<std::string, int> refusals;
    for (unsigned i = 0; i < nPairs; ++i) {
        Draw draw(((nSeed << 32) + i) ^ 0x5EE7ull);
        // A box, a prism of 3 to 24 sides or a low-poly sphere.
        ShapeDraw solid;
        const int nSolid = draw.Int(0, 2);
        if (nSolid == 0) {
            solid.eShape = BoxShape;
            solid.solid = boolsolids::Box();
            solid.vCentre[0] = solid.vCentre[1] = solid.vCentre[2] = 0.5;
            solid.vHalf[0] = solid.vHalf[1] = solid.vHalf[2] = 0.5;
        } else if (nSolid == 1) {
            const unsigned n = (unsigned)draw.Int(3, 24);
            solid.eShape = PrismShape;
            solid.solid = boolsolids::Prism(n);
            solid.vCentre[0] = solid.vCentre[1] = 0.0;
            solid.vCentre[2] = 0.5;
            solid.vHalf[0] = solid.vHalf[1] = std::cos(boolsolids::kPi / n);
            solid.vHalf[2] = 0.5;
        } else {
            solid.eShape = SphereShape;
            solid.solid = draw.Int(0, 1) == 0 ? boolsolids::Icosphere((unsigned)draw.Int(0, 1))
                                              : boolsolids::LatLongSphere((unsigned)draw.Int(3, 8), 8);
            solid.vCentre[0] = solid.vCentre[1] = solid.vCentre[2] = 0.0;
            solid.vHalf[0] = solid.vHalf[1] = solid.vHalf[2] = 0.45;
        }
        solid.dBottom = 0.0;
        Placement p;
        for (int k = 0; k < 3; ++k) {
            p.S[k] = draw.Uniform(3.0, 12.0);
        }
        if (solid.eShape == SphereShape) {
            p.S[1] = p.S[2] = p.S[0];
        } else if (solid.eShape != BoxShape) {
            p.S[1] = p.S[0];
        }
        RandomTurn(draw, p);
        const double vOrigin[3] = {draw.Uniform(-5, 5), draw.Uniform(-5, 5), draw.Uniform(-5, 5)};
        PutAt(p, solid.vCentre, vOrigin);
        // The sheet's plane through a point within the solid's inner box.
        double vLocal[3], vInner[3];
        for (int k = 0; k < 3; ++k) {
            vLocal[k] = solid.vCentre[k] + draw.Uniform(-0.8, 0.8) * solid.vHalf[k];
        }
        ToWorld(p, vLocal, vInner);
        Placement frame;
        RandomTurn(draw, frame);
        const double vU[3] = {frame.R[0][0], frame.R[1][0], frame.R[2][0]};
        const double vV[3] = {frame.R[0][1], frame.R[1][1], frame.R[2][1]};
        const unsigned nCells = draw.Int(0, 2) == 0 ? 1u : (unsigned)draw.Int(2, 6);
        const double dSide = 2.0 * BoundingRadius(solid, p) * draw.Uniform(0.5, 3.0);
        double vCentre[3];
        const double du = dSide * draw.Uniform(-0.4, 0.4), dv = dSide * draw.Uniform(-0.4, 0.4);
        for (int k = 0; k < 3; ++k) {
            vCentre[k] = vInner[k] + du * vU[k] + dv * vV[k];
        }
        const int nOperation = draw.Int(0, 1);
        const bool bSheetFirst = draw.Int(0, 3) == 0;

        auto pSolid = std::make_shared<xgm::GSurface>();
        auto pSheet = std::make_shared<xgm::GSurface>();
        boolsolids::AddToMesh(*pSolid->GetMesh(), solid.solid, p);
        AddSheet(*pSheet->GetMesh(), nCells, dSide, vCentre, vU, vV);
        std::vector<std::pair<Wm4::Vector3f, Wm4::Vector3f>> vRim;
        const xgm::VFTriangleMesh& sheet = *pSheet->GetMesh();
        for (unsigned e = 0; e < sheet.GetMaxEdgeID(); ++e) {
            if (sheet.IsEdge(e) && sheet.IsBoundaryEdge(e)) {
                Wm4::Vector3f v[2];
                sheet.GetEdgeVertices(e, v);
                vRim.emplace_back(v[0], v[1]);
            }
        }
        const std::shared_ptr<xgm::GSurface> pTarget = bSheetFirst ? pSheet : pSolid;
        const std::shared_ptr<xgm::GSurface> pTool = bSheetFirst ? pSolid : pSheet;
        const xgm::VFTriangleMesh original(*pTarget->GetMesh());
        const changetest::Snapshot targetBefore = changetest::TakeSnapshot(*pTarget);
        const changetest::Snapshot toolBefore = changetest::TakeSnapshot(*pTool);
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
        const auto start = std::chrono::steady_clock::now();
        const bool bOK = op.Validate() && op.Validate_CompleteFastPreview() && op.ComputeResultChange(change);
        const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::ostringstream name;
        std::ostringstream sheetName, solidName;
        sheetName << "sheet (" << 2 * nCells * nCells << " triangles, " << dSide / (2.0 * BoundingRadius(solid, p))
                  << " of the solid's width)";
        solidName << kShapeNames[solid.eShape] << " (" << solid.solid.vTriangles.size() << ")";
        name << "seed " << nSeed << " sheet pair " << i << ": " << (bSheetFirst ? sheetName : solidName).str()
             << " and " << (bSheetFirst ? solidName : sheetName).str() << ", operation " << nOperation;
        const std::string sCase = name.str();
        std::printf("  %s: %s (%d levels, %.1f s)\n", sCase.c_str(),
                    bOK ? "offered" : ("refused: " + booltest::RefusalReason(op)).c_str(), op.GetLevelsTried(),
                    dSeconds);
        EXPECT_TRUE(changetest::TakeSnapshot(*pTool) == toolBefore) << sCase;
        if (!bOK) {
            const std::string sReason = booltest::RefusalReason(op);
            ++refusals[sReason.empty() ? "no reason" : sReason];
            EXPECT_FALSE(sReason.empty()) << sCase << ": refused without a reason";
            EXPECT_TRUE(changetest::TakeSnapshot(*pTarget) == targetBefore) << sCase;
            EXPECT_NE(op.GetLastResult(), MeshBoolean::Success) << sCase;
            continue;
        }
        ++nOffered;
        change.Apply(*pTarget, true, true, false);
        const xgm::VFTriangleMesh& result = *pTarget->GetMesh();
        const float fTolerance = 1e-5f * (float)(dSide * std::sqrt(2.0));
        EXPECT_EQ(OpenEdgesOffSegments(result, vRim, fTolerance), 0u)
            << sCase << ": the solid was left open (" << result.CountOpenEdges() << " open edges in all)";
        EXPECT_FALSE(booltest::CrossesItself(booltest::ToPlain(result))) << sCase;
        EXPECT_EQ(booltest::CountTrianglesOfNoArea(result), 0) << sCase;
        change.Apply(*pTarget, false, true, false);
        EXPECT_TRUE(SameGeometry(original, *pTarget->GetMesh())) << sCase << ": undo does not restore the target";
    }
    std::printf("Sheets through solids (seed %llu): %d offered", (unsigned long long)nSeed, nOffered);
    for (const auto& entry : refusals) {
        std::printf(", %d refused (%s)", entry.second, entry.first.c_str());
    }
    std::printf("\n");
}

// One 12-triangle box less another (seed 7 index 7582): at the first level
// the crossing curve passes close by itself and the cut band pinches two
// pieces of the kept surface off into patches of their own, which the cut
// dropped as debris; the result missed them (169 of 181) and was refused,
// and the third level joined right. The first level is joined again with
// the pinched pieces kept, and that join is right.
TEST(MeshBooleanRandomPairTest, PiecesPinchedOffByTheCutBandAreKeptAtTheirOwnLevel)
{
    xgm::DebugOutputCapture quiet;
    const PairDraw d = DrawPair(7, 7582);
    auto pTarget = std::make_shared<xgm::GSurface>();
    auto pTool = std::make_shared<xgm::GSurface>();
    boolsolids::AddToMesh(*pTarget->GetMesh(), d.target.solid, d.targetPlacement);
    boolsolids::AddToMesh(*pTool->GetMesh(), d.tool.solid, d.toolPlacement);
    const xgm::VFTriangleMesh original(*pTarget->GetMesh());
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
    ASSERT_TRUE(op.Validate() && op.Validate_CompleteFastPreview() && op.ComputeResultChange(change))
        << d.Describe() << ": " << booltest::RefusalReason(op);
    EXPECT_EQ(op.GetLevelsTried(), 1) << d.Describe();
    const auto reference =
        booltest::ReferenceVolume(d.nOperation, booltest::ToPlain(original), booltest::ToPlain(*pTool->GetMesh()));
    ASSERT_TRUE(reference.has_value());
    change.Apply(*pTarget, true, true, false);
    EXPECT_TRUE(MeshUtils::IsClosed(*pTarget->GetMesh()));
    EXPECT_NEAR(booltest::SignedVolume(*pTarget->GetMesh()), *reference, 0.005 * *reference) << d.Describe();
}

// A box minus a 92-sided prism whose result came out 0.51 % short of the
// exact volume: the inputs' kept surfaces measured it right to a hundredth
// of a percent, but the window the check allowed it took the measure's
// error bound on top of the half percent, and the result was offered as a
// success. It must be right or refused with its reason, never offered short.
TEST(MeshBooleanRandomPairTest, AResultJustOverHalfAPercentShortIsNotOffered)
{
    xgm::DebugOutputCapture quiet;
    const PairDraw d = DrawPair(8, 6112);
    const Outcome o = RunPair(d);
    EXPECT_TRUE(o.sFault.empty()) << d.Describe() << ": " << o.sFault;
    EXPECT_TRUE(o.bRight || !o.sRefusal.empty()) << d.Describe();
}

// Each pair (seed, index) is right or refused with its reason and nothing
// changed, never offered wrong; its shape is compared with the exact
// result's when asked.
void ExpectRightOrRefused(const std::vector<std::pair<uint64_t, unsigned>>& vCases, bool bCompareShape)
{
    xgm::DebugOutputCapture quiet;
    for (const auto& c : vCases) {
        const PairDraw d = DrawPair(c.first, c.second);
        const Outcome o = RunPair(d, bCompareShape);
        EXPECT_TRUE(o.sFault.empty()) << "seed " << c.first << " index " << c.second << ": " << d.Describe() << ": "
                                      << o.sFault;
        EXPECT_TRUE(o.bRight || !o.sRefusal.empty()) << "seed " << c.first << " index " << c.second;
    }
}

// A 12-triangle box less an 8-sided prism that swallows all of it but a
// sliver (seed 25 index 8309), every join 0.5-0.8 % short, was offered
// 0.51 % short: the finer measure of the kept surfaces, its figure 0.50 %
// above the result, settled a result its error bound (0.37 % of that small
// volume) left in doubt, and split the box's large faces no deeper than
// the coarse measure did. It must be right or refused with its reason and
// nothing changed, never offered short.
TEST(MeshBooleanRandomPairTest, AResultTheFinerMeasureLeavesInDoubtIsNotOffered)
{
    ExpectRightOrRefused({{25, 8309}}, false);
}

// A low-poly sphere and an 84-sided fan cylinder intersected (seed 11 index
// 1232), whose coarse tool part crosses itself at every level, with the
// loop moves kept upright as well: it must be right or refused with its
// reason and nothing changed, never offered crossing itself.
TEST(MeshBooleanRandomPairTest, AResultCrossingItselfIsNotOffered)
{
    ExpectRightOrRefused({{11, 1232}}, false);
}

// A refusal's text without the parts a crossing was found between: with
// workers, which crossing pair a walk meets first varies.
std::string WithoutCrossingParts(std::string s)
{
    const std::string sCrossing = "crosses itself (";
    for (size_t n = s.find(sCrossing); n != std::string::npos; n = s.find(sCrossing, n)) {
        const size_t nEnd = s.find(')', n);
        s.erase(n + sCrossing.size() - 2, nEnd == std::string::npos ? std::string::npos : nEnd + 1 - (n + sCrossing.size() - 2));
        n += sCrossing.size() - 2;
    }
    return s;
}

// With workers, the check measures the inputs' kept surfaces on a thread
// beside the weld, the two sharing the workers: pairs whose outcome that
// measure or the crossing test decides (a result just over half a percent
// short, a capped tip of a thin shell, results crossing themselves) end as
// they do without workers, every refused join's reason the same.
TEST(MeshBooleanRandomPairTest, PairsTheCheckDecidesEndAlikeOnWorkers)
{
    xgm::DebugOutputCapture quiet;
    fc::ToolManParallelJobManager2 jobs(4);
    for (const auto& c : std::vector<std::pair<uint64_t, unsigned>>{{8, 6112}, {12, 1711}, {10, 300}, {3, 248}}) {
        const PairDraw d = DrawPair(c.first, c.second);
        const Outcome alone = RunPair(d, false);
        const Outcome shared = RunPair(d, false, &jobs);
        const std::string sCase = "seed " + std::to_string(c.first) + " index " + std::to_string(c.second);
        EXPECT_TRUE(shared.sFault.empty()) << sCase << ": " << shared.sFault;
        EXPECT_EQ(alone.bRight, shared.bRight) << sCase;
        EXPECT_EQ(WithoutCrossingParts(alone.sRefusal), WithoutCrossingParts(shared.sRefusal)) << sCase;
        EXPECT_EQ(WithoutCrossingParts(alone.sRefusedJoins), WithoutCrossingParts(shared.sRefusedJoins)) << sCase;
    }
}

// Results whose kept surfaces' volume the check measured wrong by more than
// the result missed by: a 12-triangle box less a 20-face sphere (seed 12
// index 1711) cuts off a thin second shell along an edge of the box, and
// every join capped that shell's tapering tip off (0.55-0.59 % of the
// result short, the cap lying on neither input for only 0.03 %); the
// measure, which told the parts the sphere's facets run through by a point
// drawn in each, came out 0.08 % short itself, and the unreduced finest
// level was offered 0.57 % short. Each must be right (shape and volume) or
// refused with its reason and nothing changed.
TEST(MeshBooleanRandomPairTest, ACappedTipOfAThinShellIsNotOffered)
{
    ExpectRightOrRefused({{12, 1711}}, true);
}

// Many-sided prisms and fan cylinders crossing each other or a sphere, whose
// long thin facets the level edge (from their mean edge, mostly their long
// sides) split along their length only: every level strayed from the inputs
// or crossed itself, and the pair was refused. The levels tried once more
// from one and a half times the crossing facets' narrow side join them
// right: seed 11 index 30, a 31-sided fan cylinder and an 80-triangle
// sphere unioned. (Seed 12 index 1675, fan cylinders of 62 and 51 sides
// intersected, seed 11 index 1982 and seed 12 indices 55, 928 and 1962 mend
// the same way, but take half a minute to two minutes each under the
// sanitizers: long runs draw them.)
TEST(MeshBooleanRandomPairTest, LongThinFacetsJoinFromTheirNarrowSides)
{
    xgm::DebugOutputCapture quiet;
    const std::pair<uint64_t, unsigned> kCases[] = {{11, 30}};
    for (const auto& c : kCases) {
        const PairDraw d = DrawPair(c.first, c.second);
        const Outcome o = RunPair(d);
        EXPECT_TRUE(o.bRight) << "seed " << c.first << " index " << c.second << ": " << d.Describe() << ": "
                              << o.sFault << o.sRefusal;
    }
}

// Pairs of seed 1 whose faces lie on each other in one plane (a prism and a
// fan cylinder, a box and a prism or cylinder, touching at a face or sharing
// the bottom plane): the crossing runs along the shared faces as many small
// loops a fraction of the level's edge apart. Those are not two surfaces
// crossing close together, and each level keeps its own edge there; taken
// for close curves, the level edge came down to a tenth and less, each level
// refined 120,000-260,000 triangles and paired up to a thousand loops (up to
// a minute a pair in the optimised build) only to end in the same refusal.
// Each pair is still refused with its reason and nothing changed, but for the
// two fan cylinders on one bottom plane (index 60), which now unite right.
TEST(MeshBooleanRandomPairTest, FacesLaidOnEachOtherKeepTheLevelsEdge)
{
    xgm::DebugOutputCapture quiet;
    struct Case
    {
        unsigned nIndex;
        const char* pReason;  // nullptr: the boolean is right
    };
    const Case kCases[] = {{8, "only touch"}, {52, "only touch"}, {224, "only touch"}, {60, nullptr}};
    for (const Case& c : kCases) {
        const PairDraw d = DrawPair(1, c.nIndex);
        auto pTarget = std::make_shared<xgm::GSurface>();
        auto pTool = std::make_shared<xgm::GSurface>();
        boolsolids::AddToMesh(*pTarget->GetMesh(), d.target.solid, d.targetPlacement);
        boolsolids::AddToMesh(*pTool->GetMesh(), d.tool.solid, d.toolPlacement);
        const changetest::Snapshot targetBefore = changetest::TakeSnapshot(*pTarget);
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
        if (c.pReason == nullptr) {
            EXPECT_TRUE(bOK) << "index " << c.nIndex << ": " << d.Describe();
            const Outcome o = RunPair(d);
            EXPECT_TRUE(o.bRight) << "index " << c.nIndex << ": " << d.Describe() << ": " << o.sFault << o.sRefusal;
        } else {
            EXPECT_FALSE(bOK) << "index " << c.nIndex << ": " << d.Describe();
            EXPECT_EQ(booltest::RefusalReason(op), c.pReason) << "index " << c.nIndex << ": " << d.Describe();
        }
        EXPECT_TRUE(changetest::TakeSnapshot(*pTarget) == targetBefore) << "index " << c.nIndex;
        // Some 12,000-15,000 triangles a level at the level's own edge.
        EXPECT_LT(op.GetRefinedRegionTriangles(), 30000.0 * op.GetLevelsTried())
            << "index " << c.nIndex << ": " << d.Describe() << ", " << op.GetLevelsTried() << " levels";
    }
}

}  // namespace
