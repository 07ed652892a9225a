// The mesh boolean: results over a table of input pairs and operations
// (closed, manifold, free of self-intersections, volume against CGAL's
// corefinement, exact undo), the result-state machine and its caching, the
// level schedule, the join schedules, loop pairing, and reproducible robust
// mode.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BooleanPairFile.h"
#include "BooleanReference.h"
#include "BooleanTestChecks.h"
#include "BooleanSolids.h"
#include "ChangeTestUtil.h"
#include "Core/ToolManParallelJobManager2.h"
#include "Operators/IntrCurveTraversal.h"
#include "Operators/MeshBoolean.h"
#include "Operators/MeshBooleanCurves.h"
#include "base/ProgressMonitor.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshBoundaryMerge.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshOctree.h"
#include "UserModelMeshes.h"

namespace {

using V3 = Wm4::Vector3f;
using xgm::MeshBoolean;
const double kPi = 3.14159265358979323846;

// ---- Shapes -----------------------------------------------------------------------------

// An axis-aligned box from lo to hi, each face an n x n grid, wound outwards.
void AddBox(xgm::VFTriangleMesh& mesh, const V3& lo, const V3& hi, int n)
{
    std::map<std::tuple<int, int, int>, unsigned> ids;
    auto vertex = [&](int i, int j, int k) {
        auto key = std::make_tuple(i, j, k);
        auto it = ids.find(key);
        if (it != ids.end()) {
            return it->second;
        }
        const int c[3] = {i, j, k};
        V3 p;
        for (int a = 0; a < 3; ++a) {
            p[a] = lo[a] + (hi[a] - lo[a]) * (float)c[a] / (float)n;
        }
        const unsigned v = mesh.AppendVertex(p);
        ids[key] = v;
        return v;
    };
    for (int a = 0; a < 3; ++a) {
        const int u = (a + 1) % 3, w = (a + 2) % 3;
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < n; ++i) {
                for (int j = 0; j < n; ++j) {
                    unsigned q[4];
                    const int corners[4][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
                    for (int c = 0; c < 4; ++c) {
                        int g[3];
                        g[a] = side * n;
                        g[u] = corners[c][0];
                        g[w] = corners[c][1];
                        q[c] = vertex(g[0], g[1], g[2]);
                    }
                    if (side == 1) {
                        mesh.AppendTriangle(q[0], q[1], q[2]);
                        mesh.AppendTriangle(q[0], q[2], q[3]);
                    } else {
                        mesh.AppendTriangle(q[0], q[2], q[1]);
                        mesh.AppendTriangle(q[0], q[3], q[2]);
                    }
                }
            }
        }
    }
}

// AddBox turned a quarter turn about the z axis through the box's centre:
// a cube lands on itself, its faces split along the other diagonals.
void AddQuarterTurnedBox(xgm::VFTriangleMesh& mesh, const V3& lo, const V3& hi, int n)
{
    const unsigned nFirst = mesh.GetMaxVertexID();
    AddBox(mesh, lo, hi, n);
    const V3 c = (lo + hi) * 0.5f;
    for (unsigned v = nFirst; v < mesh.GetMaxVertexID(); ++v) {
        V3 p;
        mesh.GetVertex(v, p);
        mesh.SetVertex(v, V3(c[0] - (p[1] - c[1]), c[1] + (p[0] - c[0]), p[2]));
    }
}

// A latitude-longitude sphere wound outwards: 2 x slices x (stacks - 1) triangles.
void AddSphere(xgm::VFTriangleMesh& mesh, const V3& c, float r, int nSlices, int nStacks)
{
    const unsigned nTop = mesh.AppendVertex(c + V3(0, 0, r));
    std::vector<std::vector<unsigned>> rings;
    for (int k = 1; k < nStacks; ++k) {
        const double th = kPi * k / nStacks;
        std::vector<unsigned> ring;
        for (int i = 0; i < nSlices; ++i) {
            const double ph = 2.0 * kPi * (i + 0.37 * k) / nSlices;
            ring.push_back(mesh.AppendVertex(c + V3((float)(r * std::sin(th) * std::cos(ph)),
                                                    (float)(r * std::sin(th) * std::sin(ph)),
                                                    (float)(r * std::cos(th)))));
        }
        rings.push_back(ring);
    }
    const unsigned nBottom = mesh.AppendVertex(c - V3(0, 0, r));
    for (int i = 0; i < nSlices; ++i) {
        const int j = (i + 1) % nSlices;
        mesh.AppendTriangle(nTop, rings[0][i], rings[0][j]);
        mesh.AppendTriangle(nBottom, rings.back()[j], rings.back()[i]);
    }
    for (size_t k = 0; k + 1 < rings.size(); ++k) {
        for (int i = 0; i < nSlices; ++i) {
            const int j = (i + 1) % nSlices;
            mesh.AppendTriangle(rings[k][i], rings[k + 1][i], rings[k + 1][j]);
            mesh.AppendTriangle(rings[k][i], rings[k + 1][j], rings[k][j]);
        }
    }
}

// A torus around the z axis (major radius R, minor radius r) wound outwards.
void AddTorus(xgm::VFTriangleMesh& mesh, float R, float r, int nU, int nV)
{
    std::vector<unsigned> ids;
    for (int i = 0; i < nU; ++i) {
        const double u = 2.0 * kPi * (i + 0.31) / nU;
        for (int j = 0; j < nV; ++j) {
            const double v = 2.0 * kPi * (j + 0.23) / nV;
            const double d = R + r * std::cos(v);
            ids.push_back(mesh.AppendVertex(V3((float)(d * std::cos(u)), (float)(d * std::sin(u)), (float)(r * std::sin(v)))));
        }
    }
    for (int i = 0; i < nU; ++i) {
        for (int j = 0; j < nV; ++j) {
            const unsigned a = ids[i * nV + j], b = ids[((i + 1) % nU) * nV + j];
            const unsigned c = ids[((i + 1) % nU) * nV + (j + 1) % nV], d = ids[i * nV + (j + 1) % nV];
            mesh.AppendTriangle(a, b, c);
            mesh.AppendTriangle(a, c, d);
        }
    }
}

// A closed cylinder along z through (x, y), from z0 to z1, wound outwards.
void AddCylinder(xgm::VFTriangleMesh& mesh, float x, float y, float r, float z0, float z1, int nSlices, int nRings)
{
    std::vector<std::vector<unsigned>> rings;
    for (int k = 0; k <= nRings; ++k) {
        const float z = z0 + (z1 - z0) * (float)k / (float)nRings;
        std::vector<unsigned> ring;
        for (int i = 0; i < nSlices; ++i) {
            const double a = 2.0 * kPi * (i + 0.5 * k) / nSlices;
            ring.push_back(mesh.AppendVertex(V3(x + (float)(r * std::cos(a)), y + (float)(r * std::sin(a)), z)));
        }
        rings.push_back(ring);
    }
    for (int k = 0; k < nRings; ++k) {
        for (int i = 0; i < nSlices; ++i) {
            const int j = (i + 1) % nSlices;
            mesh.AppendTriangle(rings[k][i], rings[k][j], rings[k + 1][j]);
            mesh.AppendTriangle(rings[k][i], rings[k + 1][j], rings[k + 1][i]);
        }
    }
    const unsigned nBottom = mesh.AppendVertex(V3(x, y, z0)), nTop = mesh.AppendVertex(V3(x, y, z1));
    for (int i = 0; i < nSlices; ++i) {
        const int j = (i + 1) % nSlices;
        mesh.AppendTriangle(nBottom, rings[0][j], rings[0][i]);
        mesh.AppendTriangle(nTop, rings[nRings][i], rings[nRings][j]);
    }
}

// An open square sheet in the plane z, facing +z.
void AddSheet(xgm::VFTriangleMesh& mesh, float lo, float hi, float z, int n)
{
    std::vector<unsigned> ids;
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) {
            ids.push_back(mesh.AppendVertex(V3(lo + (hi - lo) * i / n, lo + (hi - lo) * j / n, z)));
        }
    }
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const unsigned a = ids[i * (n + 1) + j], b = ids[(i + 1) * (n + 1) + j];
            const unsigned c = ids[(i + 1) * (n + 1) + j + 1], d = ids[i * (n + 1) + j + 1];
            mesh.AppendTriangle(a, b, c);
            mesh.AppendTriangle(a, c, d);
        }
    }
}

using Builder = std::function<void(xgm::VFTriangleMesh&)>;

std::shared_ptr<xgm::GSurface> MakeSurface(const Builder& build)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    build(*pSurface->GetMesh());
    return pSurface;
}

// Pairs of triangles without a shared vertex that intersect (octree pair test).
int CountSelfIntersections(const xgm::VFTriangleMesh& mesh)
{
    xgm::IMeshOctree octree(&mesh);
    std::vector<std::pair<unsigned, unsigned>> vPairs;
    octree.FindIntersectingTrianglePairs(&mesh, vPairs);
    int nCount = 0;
    for (const auto& pair : vPairs) {
        if (pair.first >= pair.second) {
            continue;
        }
        const unsigned* a = mesh.GetTriangleVertexIDs(pair.first);
        const unsigned* b = mesh.GetTriangleVertexIDs(pair.second);
        bool bShared = false;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                bShared = bShared || a[i] == b[j];
            }
        }
        if (!bShared) {
            ++nCount;
        }
    }
    return nCount;
}

// Every live vertex (position, normal, colour, auxiliary values) and every
// live triangle (corners, both groups) under the same ids, bit for bit. The
// id bounds are not compared: taking appended elements out again leaves
// their slots free at the end of the tables.
::testing::AssertionResult SameContent(const xgm::VFTriangleMesh& a, const xgm::VFTriangleMesh& b)
{
    if (a.GetVertexCount() != b.GetVertexCount() || a.GetTriangleCount() != b.GetTriangleCount()) {
        return ::testing::AssertionFailure() << "counts " << a.GetVertexCount() << "/" << b.GetVertexCount() << ", "
                                             << a.GetTriangleCount() << "/" << b.GetTriangleCount();
    }
    for (unsigned v = 0; v < a.GetMaxVertexID(); ++v) {
        if (!a.IsVertex(v)) {
            continue;
        }
        if (!b.IsVertex(v)) {
            return ::testing::AssertionFailure() << "vertex " << v << " missing";
        }
        V3 pa, pb, na, nb;
        a.GetVertex(v, pa, &na);
        b.GetVertex(v, pb, &nb);
        Wm4::Vector4f ca, cb;
        a.GetVertexColor(v, ca);
        b.GetVertexColor(v, cb);
        if (std::memcmp(&pa, &pb, sizeof(pa)) != 0 || std::memcmp(&na, &nb, sizeof(na)) != 0 ||
            std::memcmp(&ca, &cb, sizeof(ca)) != 0 || !(a.GetVertexAux(v) == b.GetVertexAux(v))) {
            return ::testing::AssertionFailure() << "vertex " << v << " differs";
        }
    }
    for (unsigned t = 0; t < a.GetMaxTriangleID(); ++t) {
        if (!a.IsTriangle(t)) {
            continue;
        }
        if (!b.IsTriangle(t)) {
            return ::testing::AssertionFailure() << "triangle " << t << " missing";
        }
        const unsigned* ta = a.GetTriangleVertexIDs(t);
        const unsigned* tb = b.GetTriangleVertexIDs(t);
        if (ta[0] != tb[0] || ta[1] != tb[1] || ta[2] != tb[2] || a.GetTriangleGroup(t) != b.GetTriangleGroup(t) ||
            a.GetTriangleSecondaryGroup(t) != b.GetTriangleSecondaryGroup(t)) {
            return ::testing::AssertionFailure() << "triangle " << t << " differs";
        }
    }
    return ::testing::AssertionSuccess();
}

// The operator as the boolean tool sets it up for an accept, on the given
// workers, with the operation, Post Reduce and Target Length Scale asked for.
void SetUpAsTheToolAccepts(MeshBoolean& op, fc::ToolManParallelJobManager2& jobs, int nOperation, bool bPostReduce,
                           float fScale, const std::shared_ptr<xgm::GSurface>& pTarget,
                           const std::shared_ptr<xgm::GSurface>& pTool)
{
    op.m_pJobManager = &jobs;
    op.SetOperationType(nOperation);
    op.SetPreserveGroupBoundaryEdges(true);
    op.SetPostReduce(bPostReduce);
    op.SetSolutionType(1);
    op.SetMaxRefineDepth(2);
    op.SetPreviewIterations(2);
    op.SetTargetLengthScale(fScale);
    op.SetUseIntersectionCurves(false);
    op.SetConstrainBoundaries(true);
    op.SetSurfaceA(pTarget);
    op.SetSurfaceB(pTool);
}

// Runs the boolean the way the boolean tool does: preview, completion, change.
bool RunToolFlow(MeshBoolean& op, xgm::MeshChange& change)
{
    op.SetFastPreview(true);
    op.SetTrackChanges(true);
    if (!op.Validate()) {
        return false;
    }
    if (!op.Validate_CompleteFastPreview()) {
        return false;
    }
    return op.ComputeResultChange(change);
}

// ---- The table of input pairs -------------------------------------------------------------

struct PairCase
{
    const char* pName;
    Builder target;
    Builder tool;
    bool bRobust;
    // Closed inputs: a success must be closed and match the reference volume.
    bool bClosed;
    // The operation must succeed (otherwise a failure is allowed, but a
    // success is still checked).
    bool bMustSucceed;
    // Operations (bit 1 << operation) allowed to fail although bMustSucceed
    // holds for the others; a failure must still leave Success unset.
    int nMayFail = 0;
    // Operations (bit 1 << operation) whose right answer is nothing: the
    // inputs only touch, so an intersection is empty and a difference leaves
    // the target as it is. The boolean fails and holds that reason.
    int nOnlyTouch = 0;
    // The inputs coincide (a solid and its duplicate): the union and the
    // intersection are the target as it is, found without a cut, and the
    // difference, which leaves nothing, fails and holds that reason.
    bool bCoincide = false;
    // The tool lies inside the target, or the target inside the tool,
    // without touching: there is no cut to join, and the boolean refuses
    // with that reason for every operation.
    bool bNested = false;
    // The largest share by which a success's volume may miss the reference.
    double dMaxVolumeError = 0.01;
};

std::vector<PairCase> PairCases()
{
    const V3 o(0, 0, 0), one(1, 1, 1), half(0.5f, 0.5f, 0.5f), ten(10, 10, 10), five(5, 5, 5);
    return {
        {"OffsetCubes", [=](auto& m) { AddBox(m, o, one, 16); }, [=](auto& m) { AddBox(m, half, one + half, 16); },
         false, true, true},
        {"CubeSphere", [=](auto& m) { AddBox(m, o, one, 8); },
         [=](auto& m) { AddSphere(m, V3(0.9f, 0.85f, 0.8f), 0.5f, 32, 20); }, false, true, true},
        {"Spheres2k", [=](auto& m) { AddSphere(m, V3(0, 0, 0), 1.0f, 32, 32); },
         [=](auto& m) { AddSphere(m, V3(0.6f, 0.3f, 0.2f), 0.9f, 32, 32); }, false, true, true},
        {"CoplanarCubes", [=](auto& m) { AddBox(m, o, one, 16); },
         [=](auto& m) { AddBox(m, V3(0.5f, 0.3f, 0.0f), V3(1.5f, 1.3f, 1.0f), 16); }, false, true, true},
        {"CoplanarCubesRobust", [=](auto& m) { AddBox(m, o, one, 16); },
         [=](auto& m) { AddBox(m, V3(0.5f, 0.3f, 0.0f), V3(1.5f, 1.3f, 1.0f), 16); }, true, true, true},
        {"TorusCylinder", [=](auto& m) { AddTorus(m, 1.0f, 0.35f, 48, 20); },
         [=](auto& m) { AddCylinder(m, 1.0f, 0.05f, 0.15f, -1.0f, 1.0f, 24, 20); }, false, true, true},
        {"SheetSolid", [=](auto& m) { AddSheet(m, -0.5f, 1.5f, 0.43f, 12); },
         [=](auto& m) { AddBox(m, o, one, 6); }, false, false, false},
        // Coarse models as CAD programs export them: 12-triangle boxes whose
        // long faces lie in the other box's planes or hold its vertices.
        {"CoarseCubes", [=](auto& m) { AddBox(m, o, ten, 1); }, [=](auto& m) { AddBox(m, five, ten + five, 1); },
         false, true, true},
        // The same cubes as an STL export gives them, each face split along
        // its other diagonal: the difference's cut loops run through the
        // split corners of both boxes.
        {"CoarseCubesOtherDiagonal", [=](auto& m) { usermodels::AddCoarseBox(m, o, ten); },
         [=](auto& m) { usermodels::AddCoarseBox(m, five, ten + five); }, false, true, true},
        {"CoarseCubesMixedDiagonals", [=](auto& m) { AddBox(m, o, ten, 1); },
         [=](auto& m) { usermodels::AddCoarseBox(m, five, ten + five); }, false, true, true},
        {"CoarseCubesMixedDiagonalsSwapped", [=](auto& m) { usermodels::AddCoarseBox(m, o, ten); },
         [=](auto& m) { AddBox(m, five, ten + five, 1); }, false, true, true},
        // Sharing four face planes: the union keeps the target's copy of the
        // shared faces and joins along the target's end wall.
        {"CoarseCubesOneAxis", [=](auto& m) { AddBox(m, o, ten, 1); },
         [=](auto& m) { AddBox(m, V3(5, 0, 0), V3(15, 10, 10), 1); }, false, true, true},
        // Faces in shared planes, as CAD users stack parts flush: boxes
        // touching face to face (the union is one box, the shared face gone),
        // a plate lying on the block's top, boxes offset on two axes, a box
        // whose top is level with the block's, and a beam of long thin
        // triangles lying flush along the top. Where the parts only touch,
        // the difference (the block itself) and the intersection (nothing)
        // have no cut to join: the boolean fails and holds that the parts
        // only touch, so the tool can say there is nothing to make. The difference of the boxes offset on
        // two axes folds at the first level where the tool's wall meets the
        // block's end wall and a shared plane; it is joined again one level
        // finer.
        {"CoarseBoxesFaceToFace", [=](auto& m) { AddBox(m, o, ten, 1); },
         [=](auto& m) { AddBox(m, V3(10, 0, 0), V3(20, 10, 10), 1); }, false, true, true, 0,
         (1 << MeshBoolean::Difference) | (1 << MeshBoolean::Intersection)},
        {"CoarsePlateOnBlock", [=](auto& m) { AddBox(m, o, ten, 1); },
         [=](auto& m) { AddBox(m, V3(2, 3, 10), V3(8, 7, 11.5f), 1); }, false, true, true, 0,
         (1 << MeshBoolean::Difference) | (1 << MeshBoolean::Intersection)},
        {"CoarseCubesTwoAxes", [=](auto& m) { AddBox(m, o, ten, 1); },
         [=](auto& m) { AddBox(m, V3(5, 5, 0), V3(15, 15, 10), 1); }, false, true, true},
        {"CoarseTopsLevel", [=](auto& m) { AddBox(m, o, ten, 1); },
         [=](auto& m) { AddBox(m, V3(5, 2, -4), V3(15, 8, 10), 1); }, false, true, true},
        {"CoarseBeamFlushWithTop", [=](auto& m) { AddBox(m, o, ten, 1); },
         [=](auto& m) { AddBox(m, V3(-15, 3, 7), V3(25, 7, 10), 1); }, false, true, true},
        {"CoarseSlabThroughCube", [=](auto& m) { AddBox(m, o, ten, 1); },
         [=](auto& m) { AddBox(m, V3(-3, -2, 4.5f), V3(13, 12, 5.5f), 1); }, false, true, true},
        {"CoarseCylinderThroughCube", [=](auto& m) { AddBox(m, o, ten, 1); },
         [=](auto& m) { AddCylinder(m, 5.0f, 5.0f, 3.0f, -5.0f, 15.0f, 32, 1); }, false, true, true},
        {"CoarseCubeSphere", [=](auto& m) { AddBox(m, o, ten, 1); },
         [=](auto& m) { AddSphere(m, V3(9.0f, 8.5f, 8.0f), 5.0f, 32, 20); }, false, true, true},
        // A solid and its own duplicate, as Duplicate leaves it in place:
        // every face lies on the other's. Also a cube turned a quarter turn
        // about its centre (the same solid, its faces split the other way),
        // a coarse box against a finely gridded copy, and a sphere's
        // duplicate. A bar turned a quarter turn crosses itself instead and
        // takes the ordinary cut.
        {"CoarseBoxAndItsDuplicate", [=](auto& m) { AddBox(m, o, ten, 1); }, [=](auto& m) { AddBox(m, o, ten, 1); },
         false, true, true, 0, 0, true},
        {"GriddedBoxAndItsDuplicate", [=](auto& m) { AddBox(m, o, one, 16); },
         [=](auto& m) { AddBox(m, o, one, 16); }, false, true, true, 0, 0, true},
        {"CoarseCubeQuarterTurned", [=](auto& m) { AddBox(m, o, ten, 1); },
         [=](auto& m) { AddQuarterTurnedBox(m, o, ten, 1); }, false, true, true, 0, 0, true},
        {"CoarseBoxAgainstGriddedCopy", [=](auto& m) { usermodels::AddCoarseBox(m, o, ten); },
         [=](auto& m) { AddBox(m, o, ten, 8); }, false, true, true, 0, 0, true},
        {"SphereAndItsDuplicate", [=](auto& m) { AddSphere(m, V3(0, 0, 0), 1.0f, 32, 20); },
         [=](auto& m) { AddSphere(m, V3(0, 0, 0), 1.0f, 32, 20); }, false, true, true, 0, 0, true},
        // An open sheet and its duplicate.
        {"SheetAndItsDuplicate", [=](auto& m) { AddSheet(m, -0.5f, 1.5f, 0.43f, 12); },
         [=](auto& m) { AddSheet(m, -0.5f, 1.5f, 0.43f, 12); }, false, false, true, 0, 0, true},
        {"CoarseBarQuarterTurned", [=](auto& m) { AddBox(m, o, V3(10, 4, 4), 1); },
         [=](auto& m) { AddQuarterTurnedBox(m, o, V3(10, 4, 4), 1); }, false, true, false},
        // An 80-triangle icosphere about the coarse cube's corner, either
        // way round, and a coarse cube turned 30 degrees about x and y
        // against an axis-aligned one: the long faces cross at angles no
        // grid meets.
        {"CoarseIcosphereCube",
         [=](auto& m) {
             boolsolids::AddToMesh(m, boolsolids::Icosphere(1), boolsolids::SpherePlacement(7.0f, ten));
         },
         [=](auto& m) { usermodels::AddCoarseBox(m, o, ten); }, false, true, true, 0, 0, false, false, 0.005},
        {"CoarseCubeIcosphere", [=](auto& m) { usermodels::AddCoarseBox(m, o, ten); },
         [=](auto& m) {
             boolsolids::AddToMesh(m, boolsolids::Icosphere(1), boolsolids::SpherePlacement(7.0f, ten));
         },
         false, true, true, 0, 0, false, false, 0.005},
        // The same cube turned about its own centre: every face of each
        // crosses several of the other's, and at six points an edge of one
        // cube crosses an edge of the other, so the intersection is one
        // connected curve. At those points four kept pieces of a union or an
        // intersection meet, target and tool in turn, and each cut loop of
        // one side runs beside three loops of the other (the faces of an
        // octahedron): no pairing of whole loops joins them. The loops are
        // merged as one group, each vertex welded within the stretch of the
        // other side's loop it lies beside.
        {"CoarseCubeTurned30OnItsCentre", [=](auto& m) { usermodels::AddCoarseBox(m, o, ten); },
         [=](auto& m) { boolsolids::AddTurnedBox(m, o, ten, 30.0, 30.0); }, false, true, true, 0, 0, false, false,
         0.005},
        {"CoarseCubeTurned30", [=](auto& m) { usermodels::AddCoarseBox(m, o, ten); },
         [=](auto& m) { boolsolids::AddTurnedBox(m, five, ten + five, 30.0, 30.0); }, false, true, true, 0, 0, false, false, 0.005},
        // A small cube inside the large one without touching it: the cut has
        // nothing to join, so the boolean refuses and holds that reason.
        {"CoarseCubeInsideCube", [=](auto& m) { usermodels::AddCoarseBox(m, o, ten); },
         [=](auto& m) { usermodels::AddCoarseBox(m, V3(3, 3, 3), V3(7, 7, 7)); }, false, true, false, 0, 0, false,
         true},
    };
}

struct TableParam
{
    size_t nCase;
    int nOperation;
};

std::string TableName(const ::testing::TestParamInfo<TableParam>& info);

class BooleanTableTest : public ::testing::TestWithParam<TableParam>
{
};

TEST_P(BooleanTableTest, ResultIsClosedMatchesTheReferenceAndUndoesExactly)
{
    const PairCase c = PairCases()[GetParam().nCase];
    const int nOp = GetParam().nOperation;
    auto pTarget = MakeSurface(c.target);
    auto pTool = MakeSurface(c.tool);
    const changetest::Snapshot targetBefore = changetest::TakeSnapshot(*pTarget);
    const changetest::Snapshot toolBefore = changetest::TakeSnapshot(*pTool);
    const xgm::VFTriangleMesh original(*pTarget->GetMesh());

    xgm::DebugOutputCapture quiet;
    MeshBoolean op;
    op.SetOperationType(nOp);
    if (c.bRobust) {
        op.SetRobustMode(true, 0.001f);
    }
    op.SetSurfaceA(pTarget);
    op.SetSurfaceB(pTool);
    xgm::MeshChange change;
    const bool bOK = RunToolFlow(op, change);
    if ((c.nOnlyTouch & (1 << nOp)) != 0) {
        // Nothing to make: the boolean fails with the reason, the inputs untouched.
        EXPECT_FALSE(bOK);
        EXPECT_EQ(op.GetLastResult(), MeshBoolean::Failed);
        EXPECT_TRUE(op.GetInputsOnlyTouch()) << c.pName << " op " << nOp;
        EXPECT_TRUE(changetest::TakeSnapshot(*pTarget) == targetBefore);
        EXPECT_TRUE(changetest::TakeSnapshot(*pTool) == toolBefore);
        return;
    }
    EXPECT_EQ(op.GetInputsNested(), c.bNested) << c.pName << " op " << nOp;
    if (c.bNested) {
        EXPECT_FALSE(bOK);
        EXPECT_EQ(op.GetLastResult(), MeshBoolean::Failed);
        EXPECT_TRUE(changetest::TakeSnapshot(*pTarget) == targetBefore);
        EXPECT_TRUE(changetest::TakeSnapshot(*pTool) == toolBefore);
        return;
    }
    EXPECT_EQ(op.GetInputsCoincide(), c.bCoincide) << c.pName << " op " << nOp;
    if (c.bCoincide) {
        EXPECT_TRUE(changetest::TakeSnapshot(*pTarget) == targetBefore);
        EXPECT_TRUE(changetest::TakeSnapshot(*pTool) == toolBefore);
        if (nOp == MeshBoolean::Difference) {
            EXPECT_FALSE(bOK);
            EXPECT_EQ(op.GetLastResult(), MeshBoolean::Failed);
            return;
        }
        // The target as it is, and undone to the same.
        ASSERT_TRUE(bOK) << c.pName << " op " << nOp;
        change.Apply(*pTarget, true, true, false);
        EXPECT_TRUE(SameContent(original, *pTarget->GetMesh())) << c.pName << " op " << nOp;
        change.Apply(*pTarget, false, true, false);
        EXPECT_TRUE(SameContent(original, *pTarget->GetMesh())) << c.pName << " op " << nOp;
        return;
    }
    // Inputs that overlap are never taken for touching ones.
    EXPECT_FALSE(op.GetInputsOnlyTouch()) << c.pName << " op " << nOp;
    if (c.bMustSucceed && (c.nMayFail & (1 << nOp)) == 0) {
        ASSERT_TRUE(bOK) << c.pName << " op " << nOp;
    }
    // The inputs are never touched by the operator itself.
    EXPECT_TRUE(changetest::TakeSnapshot(*pTarget) == targetBefore);
    EXPECT_TRUE(changetest::TakeSnapshot(*pTool) == toolBefore);
    if (!bOK) {
        EXPECT_NE(op.GetLastResult(), MeshBoolean::Success);
        if ((c.nMayFail & (1 << nOp)) != 0) {
            // Refused with a reason the tool names.
            EXPECT_TRUE(op.GetResultUnsound() || op.GetJoinFailed() || op.GetRefineBudgetExceeded())
                << c.pName << " op " << nOp;
        }
        return;
    }

    change.Apply(*pTarget, true, true, false);
    const xgm::VFTriangleMesh& result = *pTarget->GetMesh();
    if (c.bClosed) {
        EXPECT_TRUE(MeshUtils::IsClosed(result)) << c.pName << " op " << nOp << ": " << result.CountOpenEdges()
                                                 << " open edges";
        EXPECT_EQ(booltest::CountNonManifoldEdges(result), 0);
        auto reference = booltest::ReferenceVolume(nOp, booltest::ToPlain(*MakeSurface(c.target)->GetMesh()),
                                                   booltest::ToPlain(*pTool->GetMesh()));
        ASSERT_TRUE(reference.has_value());
        const std::string sName = TableName(::testing::TestParamInfo<TableParam>(GetParam(), 0));
        const double dError = std::fabs(booltest::SignedVolume(result) - *reference) / std::fabs(*reference);
        EXPECT_EQ(CountSelfIntersections(result), 0) << sName;
        EXPECT_EQ(booltest::CountTrianglesOfNoArea(result), 0) << sName;
        EXPECT_LT(dError, c.dMaxVolumeError)
            << sName << ": " << booltest::SignedVolume(result) << " against " << *reference;
    }

    change.Apply(*pTarget, false, true, false);
    EXPECT_TRUE(SameContent(original, *pTarget->GetMesh())) << c.pName << " op " << nOp;
}

std::vector<TableParam> TableParams()
{
    std::vector<TableParam> v;
    for (size_t i = 0; i < PairCases().size(); ++i) {
        for (int op = 0; op < 3; ++op) {
            v.push_back({i, op});
        }
    }
    return v;
}

std::string TableName(const ::testing::TestParamInfo<TableParam>& info)
{
    static const char* ops[] = {"Union", "Difference", "Intersection"};
    return std::string(PairCases()[info.param.nCase].pName) + ops[info.param.nOperation];
}

INSTANTIATE_TEST_SUITE_P(Pairs, BooleanTableTest, ::testing::ValuesIn(TableParams()), TableName);

// The pairs of edge-sharing result triangles that lie back to back (normals
// more than about 145 degrees apart): a sliver folded over its neighbour.
// The sharpest edges of the sphere and cube pairs below are the cube's
// right angles and the seam's crease, which is about as sharp.
int CountFoldedEdges(const xgm::VFTriangleMesh& mesh)
{
    int nFolds = 0;
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (!mesh.IsTriangle(t)) {
            continue;
        }
        const V3 n = mesh.GetTriNormal(t);
        unsigned nNbrs[3];
        mesh.GetTriNeighbourTris(t, nNbrs);
        for (unsigned u : nNbrs) {
            if (u != xgm::IMesh::InvalidID && u > t && mesh.IsTriangle(u) && n.Dot(mesh.GetTriNormal(u)) < -0.8f) {
                ++nFolds;
            }
        }
    }
    return nFolds;
}

// The 80-triangle icosphere about the coarse cube's corner, either way round,
// with and without the post-join reduction (the tool's default is with): the
// join's band cuts the cube's edges where the sphere crosses them, and in
// the union of the sphere with the cube the crease restored there once laid
// a sliver over the sphere's facet back to back (a light wedge beside the
// seam in the lit view).
TEST(MeshBooleanTest, SphereAboutACubeCornerGivesNoFoldAtTheSeam)
{
    const V3 o(0, 0, 0), ten(10, 10, 10);
    const Builder cube = [=](auto& m) { usermodels::AddCoarseBox(m, o, ten); };
    const Builder sphere = [=](auto& m) {
        boolsolids::AddToMesh(m, boolsolids::Icosphere(1), boolsolids::SpherePlacement(7.0f, ten));
    };
    for (bool bSphereFirst : {true, false}) {
        for (bool bReduce : {true, false}) {
            for (int nOp : {MeshBoolean::Union, MeshBoolean::Difference, MeshBoolean::Intersection}) {
                auto pTarget = MakeSurface(bSphereFirst ? sphere : cube);
                auto pTool = MakeSurface(bSphereFirst ? cube : sphere);
                xgm::DebugOutputCapture quiet;
                MeshBoolean op;
                op.SetOperationType(nOp);
                op.SetPostReduce(bReduce);
                op.SetSurfaceA(pTarget);
                op.SetSurfaceB(pTool);
                xgm::MeshChange change;
                const std::string sCase = std::string(bSphereFirst ? "sphere, cube" : "cube, sphere") + " op " +
                                          std::to_string(nOp) + (bReduce ? " reduced" : "");
                ASSERT_TRUE(RunToolFlow(op, change)) << sCase;
                change.Apply(*pTarget, true, true, false);
                EXPECT_EQ(CountFoldedEdges(*pTarget->GetMesh()), 0) << sCase;
            }
        }
    }
}

// The offset unit cubes have closed-form results.
// A scan of a million triangles and its duplicate: found to coincide from
// their triangles alone, the union is the scan as it is and undoes to it.
TEST(MeshBooleanTest, AMillionTriangleScanAndItsDuplicateUnionToTheScan)
{
    auto pTarget = MakeSurface([](auto& m) { AddSphere(m, V3(0, 0, 0), 1.0f, 708, 708); });
    auto pTool = std::make_shared<xgm::GSurface>();
    *pTool->GetMesh() = *pTarget->GetMesh();
    ASSERT_GT(pTarget->GetMesh()->GetTriangleCount(), 1000000u);
    const xgm::VFTriangleMesh original(*pTarget->GetMesh());
    xgm::DebugOutputCapture quiet;
    MeshBoolean op;
    op.SetOperationType(MeshBoolean::Union);
    op.SetSurfaceA(pTarget);
    op.SetSurfaceB(pTool);
    xgm::MeshChange change;
    ASSERT_TRUE(RunToolFlow(op, change));
    EXPECT_TRUE(op.GetInputsCoincide());
    change.Apply(*pTarget, true, true, false);
    EXPECT_TRUE(SameContent(original, *pTarget->GetMesh()));
    change.Apply(*pTarget, false, true, false);
    EXPECT_TRUE(SameContent(original, *pTarget->GetMesh()));
}

TEST(MeshBooleanTest, OffsetUnitCubesMatchTheirClosedFormVolumes)
{
    const double exact[3] = {1.875, 0.875, 0.125};
    for (int nOp = 0; nOp < 3; ++nOp) {
        // Fine enough that the seam's rounding stays well under 1 % of the
        // smallest result (the intersection, an eighth of a cube).
        auto pTarget = MakeSurface([](auto& m) { AddBox(m, V3(0, 0, 0), V3(1, 1, 1), 16); });
        auto pTool = MakeSurface([](auto& m) { AddBox(m, V3(0.5f, 0.5f, 0.5f), V3(1.5f, 1.5f, 1.5f), 16); });
        auto reference = booltest::ReferenceVolume(nOp, booltest::ToPlain(*pTarget->GetMesh()),
                                                   booltest::ToPlain(*pTool->GetMesh()));
        ASSERT_TRUE(reference.has_value());
        EXPECT_NEAR(*reference, exact[nOp], 1e-9);
        xgm::DebugOutputCapture quiet;
        MeshBoolean op;
        op.SetOperationType(nOp);
        op.SetSurfaceA(pTarget);
        op.SetSurfaceB(pTool);
        xgm::MeshChange change;
        const bool bOK = RunToolFlow(op, change);
        ASSERT_TRUE(bOK);
        change.Apply(*pTarget, true, true, false);
        EXPECT_NEAR(booltest::SignedVolume(*pTarget->GetMesh()), exact[nOp], 0.01 * exact[nOp]);
    }
}

// Cubes offset along x only share four face planes: in the union and the
// difference the whole band between the cut loops runs over faces both inputs
// had to give up, and every edge of the result lies in it (the intersection
// keeps the target's copy of those faces). The result keeps those edges (a
// band that rounded them lost about 4 % of the intersection), with the
// settings the boolean tool starts with.
TEST(MeshBooleanTest, CubesSharingFourFacePlanesKeepTheirSharpEdges)
{
    const double exact[3] = {1.5, 0.5, 0.5};
    for (int nOp = 0; nOp < 3; ++nOp) {
        auto pTarget = MakeSurface([](auto& m) { AddBox(m, V3(0, 0, 0), V3(1, 1, 1), 24); });
        auto pTool = MakeSurface([](auto& m) { AddBox(m, V3(0.5f, 0, 0), V3(1.5f, 1, 1), 24); });
        xgm::DebugOutputCapture quiet;
        MeshBoolean op;
        op.SetOperationType(nOp);
        op.SetPreserveGroupBoundaryEdges(true);
        op.SetPostReduce(true);
        op.SetMaxRefineDepth(2);
        op.SetUseIntersectionCurves(false);
        op.SetSurfaceA(pTarget);
        op.SetSurfaceB(pTool);
        xgm::MeshChange change;
        ASSERT_TRUE(RunToolFlow(op, change)) << nOp;
        change.Apply(*pTarget, true, true, false);
        const xgm::VFTriangleMesh& result = *pTarget->GetMesh();
        EXPECT_TRUE(MeshUtils::IsClosed(result)) << nOp;
        EXPECT_EQ(booltest::CountNonManifoldEdges(result), 0) << nOp;
        EXPECT_EQ(CountSelfIntersections(result), 0) << nOp;
        EXPECT_NEAR(booltest::SignedVolume(result), exact[nOp], 1e-3) << nOp;
        // Vertices inside the band on the intersection's edge x = 0.5, y = 0
        // and on the edge y = z = 0 between the inputs' x = 0.5 and x = 1
        // faces (union, intersection). The difference's edge x = 0.5 is its
        // welded seam itself.
        int nOnEdge[2] = {0, 0};
        for (unsigned v = 0; v < result.GetMaxVertexID(); ++v) {
            V3 p;
            if (!result.IsVertex(v)) {
                continue;
            }
            result.GetVertex(v, p);
            nOnEdge[0] += std::fabs(p[0] - 0.5f) < 1e-5f && std::fabs(p[1]) < 1e-5f && p[2] > 0.05f && p[2] < 0.95f;
            nOnEdge[1] += std::fabs(p[1]) < 1e-5f && std::fabs(p[2]) < 1e-5f && p[0] > 0.55f && p[0] < 0.95f;
        }
        EXPECT_GE(nOnEdge[0], nOp == MeshBoolean::Intersection ? 4 : 0) << nOp;
        EXPECT_GE(nOnEdge[1], nOp == MeshBoolean::Difference ? 0 : 4) << nOp;
    }
}


// The intersection of cubes sharing their bottom and top face planes keeps
// the shared faces once, from the target: the tool gives its copy up, so the
// cut loops lie next to each other where the tool's side walls stand on the
// target's faces, instead of both meshes opening the whole shared faces and
// the join growing two bands across them from the side walls (which fold
// where they meet). The table checks the result itself.
TEST(MeshBooleanTest, IntersectionKeepsTheSharedFacesFromTheTarget)
{
    for (bool bRobust : {false, true}) {
        auto pTarget = MakeSurface([](auto& m) { AddBox(m, V3(0, 0, 0), V3(1, 1, 1), 16); });
        auto pTool = MakeSurface([](auto& m) { AddBox(m, V3(0.5f, 0.3f, 0.0f), V3(1.5f, 1.3f, 1.0f), 16); });
        xgm::DebugOutputCapture quiet;
        MeshBoolean op;
        op.SetOperationType(MeshBoolean::Intersection);
        op.SetRobustMode(bRobust, 0.001f);
        op.SetSurfaceA(pTarget);
        op.SetSurfaceB(pTool);
        op.SetFastPreview(true);
        op.SetTrackChanges(true);
        ASSERT_TRUE(op.Validate()) << bRobust;
        // Triangles of each working mesh well inside the shared bottom face.
        auto countInShared = [](const xgm::VFTriangleMesh& mesh) {
            int nCount = 0;
            for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
                if (!mesh.IsTriangle(t)) {
                    continue;
                }
                Wm4::Vector3d v[3];
                mesh.GetTriVertices(t, v);
                const Wm4::Vector3d c = (v[0] + v[1] + v[2]) / 3.0;
                nCount += std::fabs(v[0][2]) + std::fabs(v[1][2]) + std::fabs(v[2][2]) < 1e-6 && c[0] > 0.65 &&
                          c[0] < 0.9 && c[1] > 0.45 && c[1] < 0.9;
            }
            return nCount;
        };
        EXPECT_GT(countInShared(op.GetTargetMesh()), 20) << bRobust;
        EXPECT_EQ(countInShared(op.GetToolMesh()), 0) << bRobust;
    }
}

// Intersections of a unit box with boxes sharing face planes with it, over
// offsets and tessellations: sticking out past one corner with the bottom (or
// bottom and top) planes shared, and lying inside touching one face, or two
// opposite faces, from within. Each is closed, manifold, without crossings
// and within 1 % of its closed-form volume (the volume of the overlap).
TEST(MeshBooleanTest, IntersectionsOfBoxesSharingFacePlanesAreClosedAndExact)
{
    struct Case
    {
        V3 lo, hi;
        int nTargetDivisions, nToolDivisions;
    };
    const Case cases[] = {
        {V3(0.3f, 0.2f, 0.0f), V3(1.3f, 1.2f, 0.7f), 8, 8},
        {V3(0.5f, 0.3f, 0.0f), V3(1.5f, 1.3f, 0.7f), 8, 8},
        {V3(0.6f, 0.45f, 0.0f), V3(1.6f, 1.45f, 1.0f), 12, 12},
        {V3(0.3f, 0.45f, 0.0f), V3(1.3f, 1.45f, 1.0f), 12, 12},
        {V3(0.2f, 0.2f, 0.0f), V3(0.6f, 0.6f, 0.5f), 10, 8},   // on the bottom face
        {V3(0.2f, 0.2f, 0.3f), V3(0.6f, 0.6f, 1.0f), 10, 8},   // under the top face
        {V3(0.3f, 0.0f, 0.2f), V3(0.7f, 1.0f, 0.6f), 10, 8},   // between the front and back faces
    };
    for (const Case& c : cases) {
        auto pTarget = MakeSurface([&](auto& m) { AddBox(m, V3(0, 0, 0), V3(1, 1, 1), c.nTargetDivisions); });
        auto pTool = MakeSurface([&](auto& m) { AddBox(m, c.lo, c.hi, c.nToolDivisions); });
        xgm::DebugOutputCapture quiet;
        MeshBoolean op;
        op.SetOperationType(MeshBoolean::Intersection);
        op.SetSurfaceA(pTarget);
        op.SetSurfaceB(pTool);
        xgm::MeshChange change;
        std::ostringstream name;
        name << "tool from " << c.lo[0] << " " << c.lo[1] << " " << c.lo[2] << " to " << c.hi[0] << " " << c.hi[1]
             << " " << c.hi[2];
        ASSERT_TRUE(RunToolFlow(op, change)) << name.str();
        change.Apply(*pTarget, true, true, false);
        const xgm::VFTriangleMesh& result = *pTarget->GetMesh();
        EXPECT_TRUE(MeshUtils::IsClosed(result)) << name.str();
        EXPECT_EQ(booltest::CountNonManifoldEdges(result), 0) << name.str();
        EXPECT_EQ(CountSelfIntersections(result), 0) << name.str();
        double dExact = 1.0;
        for (int k = 0; k < 3; ++k) {
            dExact *= std::min(1.0, (double)c.hi[k]) - std::max(0.0, (double)c.lo[k]);
        }
        EXPECT_NEAR(booltest::SignedVolume(result), dExact, 0.01 * dExact) << name.str();
    }
}

// ---- State machine and caching ------------------------------------------------------------

// Cancels when the text of a chosen step is reported.
class CancelAtText : public xgm::ProgressMonitor
{
public:
    explicit CancelAtText(std::string sText) : m_sText(std::move(sText)) {}
    void SetStepCount(unsigned) override {}
    void SetCurrentStep(unsigned) override {}
    void SetTextArgs(const std::vector<std::string>&) override {}
    void SetTextArgs(unsigned, unsigned) override {}
    void SetText(const std::string& sText) override
    {
        if (sText == m_sText) {
            Cancel();
        }
    }

private:
    std::string m_sText;
};

struct Inputs
{
    std::shared_ptr<xgm::GSurface> pTarget, pTool;
};

Inputs OffsetCubes()
{
    return {MakeSurface([](auto& m) { AddBox(m, V3(0, 0, 0), V3(1, 1, 1), 5); }),
            MakeSurface([](auto& m) { AddBox(m, V3(0.5f, 0.5f, 0.5f), V3(1.5f, 1.5f, 1.5f), 5); })};
}

// Turns the mesh about x and then y and moves it, as a part placed at an
// angle on the bed: faces laid in one plane stay in one plane only to float
// rounding.
void TurnOffTheAxes(xgm::VFTriangleMesh& m)
{
    const double a = 0.7, b = 0.4;
    for (unsigned v = 0; v < m.GetMaxVertexID(); ++v) {
        if (!m.IsVertex(v)) {
            continue;
        }
        Wm4::Vector3f p;
        m.GetVertex(v, p);
        const double x = p[0], y = p[1] * std::cos(a) - p[2] * std::sin(a), z = p[1] * std::sin(a) + p[2] * std::cos(a);
        const double x2 = x * std::cos(b) + z * std::sin(b), z2 = -x * std::sin(b) + z * std::cos(b);
        m.SetVertex(v, Wm4::Vector3f((float)(x2 + 3.3), (float)(y - 1.7), (float)(z2 + 2.1)));
    }
}

// Coarse parts standing on one plane side by side, the pair turned off the
// axes: a fan cylinder and a prism half over a box's edge and a box turned
// in the plane. Each operation is the boolean (within 0.5 % of the exact
// reference, closed) or refused saying that faces lie on each other in one
// plane, the inputs untouched; never a bare "not joined" or "unsound".
TEST(MeshBooleanTest, PartsSharingAFacePlaneAtAnAngleAreRightOrRefusedNamingTheSharedPlane)
{
    const V3 o(0, 0, 0), ten(10, 10, 10);
    struct Case
    {
        const char* pName;
        std::function<void(xgm::VFTriangleMesh&)> tool;
    };
    auto standing = [](boolsolids::Solid solid, double sx, double sy, double sz, double x, double y, double turn) {
        return [=](xgm::VFTriangleMesh& m) {
            boolsolids::Placement p;
            p.Turn(2, turn);
            p.S[0] = sx;
            p.S[1] = sy;
            p.S[2] = sz;
            p.t[0] = x;
            p.t[1] = y;
            boolsolids::AddToMesh(m, solid, p);
        };
    };
    const Case cases[] = {
        {"fan cylinder of 16 sides", standing(boolsolids::FanCylinder(16), 4, 4, 6, 10, 5, 0.0)},
        {"prism of 7 sides", standing(boolsolids::Prism(7), 4, 4, 6, 10, 5, 0.0)},
        {"box turned in the plane", standing(boolsolids::Box(), 6, 4, 6, 6, 3, 0.5)},
    };
    for (const Case& c : cases) {
        for (int nOp = 0; nOp < 3; ++nOp) {
            SCOPED_TRACE(std::string(c.pName) + ", operation " + std::to_string(nOp));
            auto pTarget = std::make_shared<xgm::GSurface>();
            auto pTool = std::make_shared<xgm::GSurface>();
            usermodels::AddCoarseBox(*pTarget->GetMesh(), o, ten);
            TurnOffTheAxes(*pTarget->GetMesh());
            c.tool(*pTool->GetMesh());
            TurnOffTheAxes(*pTool->GetMesh());
            const changetest::Snapshot targetBefore = changetest::TakeSnapshot(*pTarget);
            const changetest::Snapshot toolBefore = changetest::TakeSnapshot(*pTool);
            const xgm::VFTriangleMesh original(*pTarget->GetMesh());
            xgm::DebugOutputCapture quiet;
            MeshBoolean op;
            op.SetOperationType(nOp);
            op.SetSurfaceA(pTarget);
            op.SetSurfaceB(pTool);
            xgm::MeshChange change;
            const bool bOK = RunToolFlow(op, change);
            EXPECT_TRUE(changetest::TakeSnapshot(*pTarget) == targetBefore);
            EXPECT_TRUE(changetest::TakeSnapshot(*pTool) == toolBefore);
            if (!bOK) {
                EXPECT_NE(op.GetLastResult(), MeshBoolean::Success);
                const std::string sReason = booltest::RefusalReason(op);
                EXPECT_TRUE(sReason == "faces in one plane" || sReason == "too thin") << sReason;
                continue;
            }
            const auto reference =
                booltest::ReferenceVolume(nOp, booltest::ToPlain(original), booltest::ToPlain(*pTool->GetMesh()));
            ASSERT_TRUE(reference.has_value());
            change.Apply(*pTarget, true, true, false);
            EXPECT_TRUE(MeshUtils::IsClosed(*pTarget->GetMesh()));
            EXPECT_NEAR(booltest::SignedVolume(*pTarget->GetMesh()), *reference, 0.005 * std::fabs(*reference));
        }
    }
}

TEST(MeshBooleanStateTest, NoContactFailsAndStaysFailedUntilASetterRuns)
{
    struct Case
    {
        const char* pName;
        Builder tool;
    };
    const std::vector<Case> cases = {
        {"inside", [](auto& m) { AddBox(m, V3(0.3f, 0.3f, 0.3f), V3(0.7f, 0.7f, 0.7f), 2); }},
        {"disjoint", [](auto& m) { AddBox(m, V3(3, 3, 3), V3(4, 4, 4), 2); }},
    };
    for (const Case& c : cases) {
        xgm::DebugOutputCapture quiet;
        MeshBoolean op;
        op.SetSurfaceA(MakeSurface([](auto& m) { AddBox(m, V3(0, 0, 0), V3(1, 1, 1), 4); }));
        op.SetSurfaceB(MakeSurface(c.tool));
        EXPECT_EQ(op.GetLastResult(), MeshBoolean::Outdated);
        EXPECT_FALSE(op.Validate()) << c.pName;
        EXPECT_EQ(op.GetLastResult(), MeshBoolean::Failed) << c.pName;
        EXPECT_EQ(op.GetValidationCount(), 1);
        EXPECT_EQ(op.GetTargetMesh().GetTriangleCount(), 0u) << "working meshes stay as they were";
        // Failed: no work until a setter runs.
        EXPECT_FALSE(op.Validate());
        EXPECT_EQ(op.GetValidationCount(), 1);
        op.SetMergeRings(3);
        EXPECT_EQ(op.GetLastResult(), MeshBoolean::Outdated);
        EXPECT_FALSE(op.Validate());
        EXPECT_EQ(op.GetValidationCount(), 2);
    }
}

TEST(MeshBooleanStateTest, SuccessThenValidateAgainDoesNoWork)
{
    Inputs in = OffsetCubes();
    xgm::DebugOutputCapture quiet;
    MeshBoolean op;
    op.SetSurfaceA(in.pTarget);
    op.SetSurfaceB(in.pTool);
    ASSERT_TRUE(op.Validate());
    EXPECT_EQ(op.GetLastResult(), MeshBoolean::Success);
    const int nRefinements = op.GetRefinementCount();
    EXPECT_TRUE(op.Validate());
    EXPECT_EQ(op.GetValidationCount(), 1);
    EXPECT_EQ(op.GetRefinementCount(), nRefinements);
}

TEST(MeshBooleanStateTest, CancelledStaysCancelledAndLeavesTheInputsUnchanged)
{
    for (const char* pText : {"Level %1 - Refining...", "Level %1 - Annihilation...", "Level %1 - Joining..."}) {
        Inputs in = OffsetCubes();
        const changetest::Snapshot before = changetest::TakeSnapshot(*in.pTarget);
        xgm::DebugOutputCapture quiet;
        MeshBoolean op;
        op.SetTrackChanges(true);
        op.SetSurfaceA(in.pTarget);
        op.SetSurfaceB(in.pTool);
        CancelAtText monitor(pText);
        EXPECT_FALSE(op.Validate(&monitor)) << pText;
        EXPECT_EQ(op.GetLastResult(), MeshBoolean::Cancelled) << pText;
        EXPECT_FALSE(op.Validate());
        EXPECT_EQ(op.GetValidationCount(), 1);
        EXPECT_TRUE(changetest::TakeSnapshot(*in.pTarget) == before);
        xgm::MeshChange change;
        EXPECT_FALSE(op.ComputeResultChange(change));
        // A setter makes it computable again.
        op.SetFastPreview(false);
        EXPECT_TRUE(op.Validate());
        EXPECT_EQ(op.GetLastResult(), MeshBoolean::Success);
    }
}

TEST(MeshBooleanStateTest, ResultChangeNeedsTrackingAndACompletedPreview)
{
    Inputs in = OffsetCubes();
    xgm::DebugOutputCapture quiet;
    MeshBoolean op;
    op.SetSurfaceA(in.pTarget);
    op.SetSurfaceB(in.pTool);
    xgm::MeshChange change;
    // Fast preview on (the default), tracking off.
    EXPECT_FALSE(op.ComputeResultChange(change));
    op.SetFastPreview(false);
    EXPECT_FALSE(op.ComputeResultChange(change)) << "tracking is off";
    op.SetTrackChanges(true);
    op.SetFastPreview(true);
    ASSERT_TRUE(op.Validate());
    EXPECT_FALSE(op.ComputeResultChange(change)) << "fast preview is on";
    EXPECT_FALSE(change.HasAddedSubMesh());
    ASSERT_TRUE(op.Validate_CompleteFastPreview());
    EXPECT_FALSE(op.GetFastPreview());
    EXPECT_FALSE(op.Validate_CompleteFastPreview()) << "already completed";
    EXPECT_TRUE(op.ComputeResultChange(change));
    EXPECT_EQ(op.GetLastResult(), MeshBoolean::Outdated);
}

TEST(MeshBooleanStateTest, RobustDeltaIsKeptOnlyInRobustMode)
{
    // The delta shows in the refinement statistics only through the
    // intersection; read it back through a second computation instead: off
    // with a delta behaves exactly as off without one.
    Inputs in = OffsetCubes();
    xgm::DebugOutputCapture quiet;
    MeshBoolean a, b;
    for (MeshBoolean* p : {&a, &b}) {
        p->SetSurfaceA(in.pTarget);
        p->SetSurfaceB(in.pTool);
    }
    a.SetRobustMode(false, 0.5f);
    ASSERT_TRUE(a.Validate());
    ASSERT_TRUE(b.Validate());
    EXPECT_TRUE(changetest::MeshBytes(a.GetTargetMesh()) == changetest::MeshBytes(b.GetTargetMesh()));
}

// ---- Schedules and levels -----------------------------------------------------------------

TEST(MeshBooleanScheduleTest, PreviewRunsExactlyItsJoinStepsAndCompletionAtMostTenAndFive)
{
    for (int nPreview : {1, 2, 4}) {
        Inputs in = OffsetCubes();
        xgm::DebugOutputCapture quiet;
        MeshBoolean op;
        op.SetTrackChanges(true);
        op.SetPreviewIterations(nPreview);
        op.SetSurfaceA(in.pTarget);
        op.SetSurfaceB(in.pTool);
        ASSERT_TRUE(op.Validate());
        EXPECT_EQ(op.GetLastJoinSteps(), nPreview);
        EXPECT_EQ(op.GetLastRefineStepsRun(), 0);
        ASSERT_TRUE(op.Validate_CompleteFastPreview());
        EXPECT_GE(op.GetLastJoinSteps(), 1);
        EXPECT_LE(op.GetLastJoinSteps(), 10);
        EXPECT_LE(op.GetLastRefineStepsRun(), 5);
    }
}

TEST(MeshBooleanScheduleTest, EdgeLengthAndPassesFollowTheInputsAndLevels)
{
    Inputs in = OffsetCubes();
    xgm::DebugOutputCapture quiet;
    MeshBoolean op;
    op.SetSurfaceA(in.pTarget);
    op.SetSurfaceB(in.pTool);
    op.SetTargetLengthScale(0.5f);
    ASSERT_TRUE(op.Validate());
    // Both cubes have 0.2-spaced grids: the mean edge of a hit triangle is
    // (0.2 + 0.2 + 0.2828) / 3; the level edge is half of that, with 2 + 2 passes.
    const float fAvg = (0.2f + 0.2f + 0.28284271f) / 3.0f;
    EXPECT_NEAR(op.GetTargetEdgeLength(), 0.5f * fAvg, 1e-4f);
    EXPECT_EQ(op.GetRefineSteps(), 2 + 2);
    EXPECT_EQ(op.GetLevelsTried(), 1);
}

// Coarse boxes (12 triangles) have crossing triangles larger than the
// overlap: the level edge follows the overlap's extents instead of the mean
// edge (half the thinnest, an eighth of the middle one), and stays under a
// third of the gap between two curves of the crossing (a slab through the
// box meets its sides along two curves 1 apart, so that the cut bands stay
// apart). Gridded inputs keep their own edge.
TEST(MeshBooleanScheduleTest, CoarseInputsTakeTheirEdgeLengthFromTheOverlap)
{
    struct Case
    {
        const char* pName;
        V3 toolLo, toolHi;
        float fEdge;
    };
    const Case cases[] = {
        {"cubes offset on three axes", V3(5, 5, 5), V3(15, 15, 15), 5.0f / 8.0f},
        {"cubes offset on one axis", V3(5, 0, 0), V3(15, 10, 10), 10.0f / 8.0f},
        {"a thin slab", V3(-3, -2, 4.5f), V3(13, 12, 5.5f), 1.0f / 3.0f},
    };
    for (const Case& c : cases) {
        xgm::DebugOutputCapture quiet;
        MeshBoolean op;
        op.SetSurfaceA(MakeSurface([](auto& m) { AddBox(m, V3(0, 0, 0), V3(10, 10, 10), 1); }));
        op.SetSurfaceB(MakeSurface([&](auto& m) { AddBox(m, c.toolLo, c.toolHi, 1); }));
        op.SetOperationType(MeshBoolean::Difference);
        ASSERT_TRUE(op.Validate()) << c.pName;
        EXPECT_TRUE(op.GetCoarseInputs()) << c.pName;
        EXPECT_NEAR(op.GetTargetEdgeLength(), c.fEdge, 1e-4f) << c.pName;
    }
    Inputs in = OffsetCubes();
    xgm::DebugOutputCapture quiet;
    MeshBoolean op;
    op.SetSurfaceA(in.pTarget);
    op.SetSurfaceB(in.pTool);
    ASSERT_TRUE(op.Validate());
    EXPECT_FALSE(op.GetCoarseInputs());
}

// The gap of each intersection segment to the other curves, against every
// pair measured: closed polylines (the curves) drawn at random in a box, some
// lying close together, and a reach that leaves the far pairs out. A curve
// alone has no gap.
TEST(MeshBooleanScheduleTest, CurveGapsMatchEveryPairMeasured)
{
    auto segment = [](const V3& a, const V3& b) {
        V3 d = b - a;
        const float fLength = d.Normalize();
        return Wm4::Segment3f((a + b) * 0.5f, d, 0.5f * fLength);
    };
    // The distance from the point to the segment, in doubles.
    auto distance = [](const V3& p, const V3& a, const V3& b) {
        const double ab[3] = {(double)b[0] - a[0], (double)b[1] - a[1], (double)b[2] - a[2]};
        const double ap[3] = {(double)p[0] - a[0], (double)p[1] - a[1], (double)p[2] - a[2]};
        const double dLen2 = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
        double t = dLen2 > 0.0 ? (ap[0] * ab[0] + ap[1] * ab[1] + ap[2] * ab[2]) / dLen2 : 0.0;
        t = std::max(0.0, std::min(1.0, t));
        double d2 = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double e = ap[k] - t * ab[k];
            d2 += e * e;
        }
        return std::sqrt(d2);
    };
    {
        std::vector<Wm4::Segment3f> vOne = {segment(V3(0, 0, 0), V3(1, 0, 0)), segment(V3(1, 0, 0), V3(1, 1, 0)),
                                            segment(V3(1, 1, 0), V3(0, 0, 0))};
        for (float fGap : xgm::IntersectionCurveGaps(vOne, 10.0f)) {
            EXPECT_EQ(fGap, FLT_MAX);
        }
    }
    for (unsigned nSeed = 1; nSeed <= 20; ++nSeed) {
        std::mt19937 rng(nSeed);
        std::uniform_real_distribution<float> coord(0.0f, 10.0f), offset(-0.3f, 0.3f);
        std::uniform_int_distribution<int> sides(3, 12), curves(2, 6);
        std::vector<Wm4::Segment3f> vSegments;
        std::vector<std::pair<V3, V3>> vEnds;
        std::vector<int> vCurve;
        const int nCurves = curves(rng);
        for (int c = 0; c < nCurves; ++c) {
            // A loop round a centre, some of them near the previous one.
            const V3 centre = c > 0 && nSeed % 2 == 0 ? vEnds.back().first + V3(offset(rng), offset(rng), 1.0f)
                                                      : V3(coord(rng), coord(rng), coord(rng));
            const int n = sides(rng);
            std::vector<V3> vPoints;
            for (int i = 0; i < n; ++i) {
                const double a = 2.0 * kPi * i / n;
                vPoints.push_back(centre + V3(2.0f * (float)std::cos(a), 2.0f * (float)std::sin(a), offset(rng)));
            }
            for (int i = 0; i < n; ++i) {
                vEnds.emplace_back(vPoints[i], vPoints[(i + 1) % n]);
                vSegments.push_back(segment(vPoints[i], vPoints[(i + 1) % n]));
                vCurve.push_back(c);
            }
        }
        const float fReach = 1.5f;
        const std::vector<float> vGaps = xgm::IntersectionCurveGaps(vSegments, fReach);
        ASSERT_EQ(vGaps.size(), vSegments.size());
        for (size_t i = 0; i < vSegments.size(); ++i) {
            double dBest = DBL_MAX;
            for (size_t j = 0; j < vSegments.size(); ++j) {
                if (vCurve[j] == vCurve[i]) {
                    continue;
                }
                dBest = std::min({dBest, distance(vEnds[i].first, vEnds[j].first, vEnds[j].second),
                                  distance(vEnds[i].second, vEnds[j].first, vEnds[j].second),
                                  distance(vEnds[j].first, vEnds[i].first, vEnds[i].second),
                                  distance(vEnds[j].second, vEnds[i].first, vEnds[i].second)});
            }
            if (dBest < fReach - 1e-3) {
                EXPECT_NEAR(vGaps[i], dBest, 1e-4 * (1.0 + dBest)) << "seed " << nSeed << " segment " << i;
            } else if (dBest > fReach + 1e-3) {
                EXPECT_EQ(vGaps[i], FLT_MAX) << "seed " << nSeed << " segment " << i;
            }
        }
        // Only the marked segments measured (those on faces laid on each
        // other are left out): an unmarked one has no gap and gives none to
        // the others, and a curve is still one curve through its unmarked
        // segments.
        std::bernoulli_distribution marked(0.6);
        std::vector<char> vMeasured(vSegments.size());
        for (char& c : vMeasured) {
            c = marked(rng) ? 1 : 0;
        }
        const std::vector<float> vMasked = xgm::IntersectionCurveGaps(vSegments, fReach, &vMeasured);
        ASSERT_EQ(vMasked.size(), vSegments.size());
        for (size_t i = 0; i < vSegments.size(); ++i) {
            double dBest = DBL_MAX;
            for (size_t j = 0; j < vSegments.size() && vMeasured[i] != 0; ++j) {
                if (vCurve[j] == vCurve[i] || vMeasured[j] == 0) {
                    continue;
                }
                dBest = std::min({dBest, distance(vEnds[i].first, vEnds[j].first, vEnds[j].second),
                                  distance(vEnds[i].second, vEnds[j].first, vEnds[j].second),
                                  distance(vEnds[j].first, vEnds[i].first, vEnds[i].second),
                                  distance(vEnds[j].second, vEnds[i].first, vEnds[i].second)});
            }
            if (dBest < fReach - 1e-3) {
                EXPECT_NEAR(vMasked[i], dBest, 1e-4 * (1.0 + dBest)) << "seed " << nSeed << " segment " << i;
            } else if (dBest > fReach + 1e-3) {
                EXPECT_EQ(vMasked[i], FLT_MAX) << "seed " << nSeed << " segment " << i;
            }
        }
    }
}

// One curve that comes back beside itself: the crossing curve round a
// narrow tongue of one input's kept surface (a cylinder poking out of a
// prism's side along a strip), whose two sides the cut bands would meet
// across, cutting the tongue off. Its stretches further apart along the
// curve than twice the reach are measured against each other as two curves'
// are; a curve's own turns within that (a small circle, a corner) are not.
// Seeded closed curves, long thin loops and small circles turned and placed
// at random, against every pair measured with its distance along the curve.
TEST(MeshBooleanScheduleTest, ACurveComingBackBesideItselfHasTheGapOfItsTwoSides)
{
    auto segment = [](const V3& a, const V3& b) {
        V3 d = b - a;
        const float fLength = d.Normalize();
        return Wm4::Segment3f((a + b) * 0.5f, d, 0.5f * fLength);
    };
    auto distance = [](const V3& p, const V3& a, const V3& b) {
        const double ab[3] = {(double)b[0] - a[0], (double)b[1] - a[1], (double)b[2] - a[2]};
        const double ap[3] = {(double)p[0] - a[0], (double)p[1] - a[1], (double)p[2] - a[2]};
        const double dLen2 = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
        double t = dLen2 > 0.0 ? (ap[0] * ab[0] + ap[1] * ab[1] + ap[2] * ab[2]) / dLen2 : 0.0;
        t = std::max(0.0, std::min(1.0, t));
        double d2 = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double e = ap[k] - t * ab[k];
            d2 += e * e;
        }
        return std::sqrt(d2);
    };
    const float fReach = 1.5f;
    // A long thin loop: two sides 0.5 apart and 10 long, closed by half
    // circles; every segment along the straight sides has the sides' gap.
    {
        std::vector<V3> vPoints;
        for (int i = 0; i <= 20; ++i) {
            vPoints.push_back(V3(0.5f * i, 0.0f, 0.0f));
        }
        for (int i = 1; i < 6; ++i) {
            const double a = kPi * i / 6 - 0.5 * kPi;
            vPoints.push_back(V3(10.0f + 0.25f * (float)std::cos(a), 0.25f + 0.25f * (float)std::sin(a), 0.0f));
        }
        for (int i = 20; i >= 0; --i) {
            vPoints.push_back(V3(0.5f * i, 0.5f, 0.0f));
        }
        for (int i = 1; i < 6; ++i) {
            const double a = kPi * i / 6 + 0.5 * kPi;
            vPoints.push_back(V3(0.25f * (float)std::cos(a), 0.25f + 0.25f * (float)std::sin(a), 0.0f));
        }
        std::vector<Wm4::Segment3f> vSegments;
        for (size_t i = 0; i < vPoints.size(); ++i) {
            vSegments.push_back(segment(vPoints[i], vPoints[(i + 1) % vPoints.size()]));
        }
        const std::vector<float> vGaps = xgm::IntersectionCurveGaps(vSegments, fReach);
        ASSERT_EQ(vGaps.size(), vSegments.size());
        // The middle of the first side (segments 8 to 11, 4 to 6 from its ends).
        for (size_t i = 8; i < 12; ++i) {
            EXPECT_NEAR(vGaps[i], 0.5f, 1e-4f) << "segment " << i;
        }
    }
    // A small circle (its far side is 1.9 along it) and a corner of 40
    // degrees: no gap.
    {
        std::vector<Wm4::Segment3f> vCircle;
        for (int i = 0; i < 16; ++i) {
            const double a = 2.0 * kPi * i / 16, b = 2.0 * kPi * (i + 1) / 16;
            vCircle.push_back(segment(V3(0.6f * (float)std::cos(a), 0.6f * (float)std::sin(a), 0.0f),
                                      V3(0.6f * (float)std::cos(b), 0.6f * (float)std::sin(b), 0.0f)));
        }
        for (float fGap : xgm::IntersectionCurveGaps(vCircle, fReach)) {
            EXPECT_EQ(fGap, FLT_MAX);
        }
        const double c = std::cos(40.0 * kPi / 180.0), sn = std::sin(40.0 * kPi / 180.0);
        const V3 vApex(0, 0, 0), vA(2.0f, 0, 0), vB(2.0f * (float)c, 2.0f * (float)sn, 0.0f);
        const std::vector<Wm4::Segment3f> vCorner = {segment(vApex, vA), segment(vA, vB), segment(vB, vApex)};
        for (float fGap : xgm::IntersectionCurveGaps(vCorner, fReach)) {
            EXPECT_EQ(fGap, FLT_MAX);
        }
    }
    for (unsigned nSeed = 1; nSeed <= 30; ++nSeed) {
        std::mt19937 rng(nSeed);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::vector<Wm4::Segment3f> vSegments;
        std::vector<std::pair<V3, V3>> vEnds;
        std::vector<int> vCurve, vIndex;
        std::vector<int> vCurveSize;
        const int nCurves = 1 + (int)(unit(rng) * 3.0f);
        for (int c = 0; c < nCurves; ++c) {
            // A long thin loop (sides 0.2-1.4 apart, 2-10 long) or a circle
            // of radius 0.3-2, turned about z and x and placed in a box.
            std::vector<V3> vPoints;
            const int nSide = 2 + (int)(unit(rng) * 16.0f);
            if (unit(rng) < 0.7f) {
                const float fWidth = 0.2f + 1.2f * unit(rng), fLength = 2.0f + 8.0f * unit(rng);
                for (int i = 0; i <= nSide; ++i) {
                    vPoints.push_back(V3(fLength * i / nSide, 0.0f, 0.0f));
                }
                for (int i = nSide; i >= 0; --i) {
                    vPoints.push_back(V3(fLength * i / nSide, fWidth, 0.0f));
                }
            } else {
                const float fRadius = 0.3f + 1.7f * unit(rng);
                for (int i = 0; i < 2 * nSide + 3; ++i) {
                    const double a = 2.0 * kPi * i / (2 * nSide + 3);
                    vPoints.push_back(V3(fRadius * (float)std::cos(a), fRadius * (float)std::sin(a), 0.0f));
                }
            }
            const double a = 2.0 * kPi * unit(rng), b = 2.0 * kPi * unit(rng);
            const V3 vAt(12.0f * unit(rng), 12.0f * unit(rng), 12.0f * unit(rng));
            for (V3& p : vPoints) {
                const V3 q((float)(std::cos(a) * p[0] - std::sin(a) * p[1]), (float)(std::sin(a) * p[0] + std::cos(a) * p[1]),
                           p[2]);
                p = vAt + V3(q[0], (float)(std::cos(b) * q[1] - std::sin(b) * q[2]),
                             (float)(std::sin(b) * q[1] + std::cos(b) * q[2]));
            }
            for (size_t i = 0; i < vPoints.size(); ++i) {
                vEnds.emplace_back(vPoints[i], vPoints[(i + 1) % vPoints.size()]);
                vSegments.push_back(segment(vPoints[i], vPoints[(i + 1) % vPoints.size()]));
                vCurve.push_back(c);
                vIndex.push_back((int)i);
            }
            vCurveSize.push_back((int)vPoints.size());
        }
        // The length along the curve between the nearer ends of two of its
        // segments (the segments strictly between them, the shorter way round).
        auto along = [&](size_t i, size_t j) {
            const int n = vCurveSize[(size_t)vCurve[i]];
            const size_t nFirst = i - (size_t)vIndex[i];
            double dForward = 0.0, dBack = 0.0;
            for (int k = (vIndex[i] + 1) % n; k != vIndex[j]; k = (k + 1) % n) {
                dForward += (vEnds[nFirst + k].second - vEnds[nFirst + k].first).Length();
            }
            for (int k = (vIndex[j] + 1) % n; k != vIndex[i]; k = (k + 1) % n) {
                dBack += (vEnds[nFirst + k].second - vEnds[nFirst + k].first).Length();
            }
            return std::min(dForward, dBack);
        };
        const std::vector<float> vGaps = xgm::IntersectionCurveGaps(vSegments, fReach);
        ASSERT_EQ(vGaps.size(), vSegments.size());
        for (size_t i = 0; i < vSegments.size(); ++i) {
            // The reference with the along-curve bound a little lower and a
            // little higher: a segment they disagree on is left out.
            double dBest[2] = {DBL_MAX, DBL_MAX};
            for (size_t j = 0; j < vSegments.size(); ++j) {
                if (j == i) {
                    continue;
                }
                const double dAlong = vCurve[j] == vCurve[i] ? along(i, j) : DBL_MAX;
                const double d = std::min({distance(vEnds[i].first, vEnds[j].first, vEnds[j].second),
                                           distance(vEnds[i].second, vEnds[j].first, vEnds[j].second),
                                           distance(vEnds[j].first, vEnds[i].first, vEnds[i].second),
                                           distance(vEnds[j].second, vEnds[i].first, vEnds[i].second)});
                for (int m = 0; m < 2; ++m) {
                    if (dAlong > 2.0 * fReach + (m == 0 ? -1e-3 : 1e-3)) {
                        dBest[m] = std::min(dBest[m], d);
                    }
                }
            }
            if (dBest[0] != dBest[1]) {
                continue;
            }
            if (dBest[0] < fReach - 1e-3) {
                EXPECT_NEAR(vGaps[i], dBest[0], 1e-4 * (1.0 + dBest[0])) << "seed " << nSeed << " segment " << i;
            } else if (dBest[0] > fReach + 1e-3) {
                EXPECT_EQ(vGaps[i], FLT_MAX) << "seed " << nSeed << " segment " << i;
            }
        }
    }
}

// Two bars 2 apart through a coarse box (12 triangles each): the loops where
// they enter and leave the box lie 2 apart, and the level edge comes down to
// a third of that, but only around the curves; the box's large faces keep
// the level's edge (splitting both inputs' crossing regions whole to a third
// makes about 210,000 triangles; the bands about 70,000). The difference is
// still the boolean.
TEST(MeshBooleanScheduleTest, CurvesCloseTogetherRefineOnlyTheBandsAroundThem)
{
    auto pTarget = MakeSurface([](auto& m) { AddBox(m, V3(0, 0, 0), V3(40, 40, 40), 1); });
    auto pTool = MakeSurface([](auto& m) {
        AddBox(m, V3(-5, 5, 5), V3(45, 11, 11), 1);
        AddBox(m, V3(-5, 13, 5), V3(45, 19, 11), 1);
    });
    xgm::DebugOutputCapture quiet;
    MeshBoolean op;
    op.SetOperationType(MeshBoolean::Difference);
    op.SetPreserveGroupBoundaryEdges(true);
    op.SetPostReduce(true);
    op.SetSurfaceA(pTarget);
    op.SetSurfaceB(pTool);
    xgm::MeshChange change;
    ASSERT_TRUE(RunToolFlow(op, change));
    EXPECT_NEAR(op.GetTargetEdgeLength(), 2.0f * std::pow(0.75f, (float)(op.GetLevelsTried() - 1)) / 3.0f, 1e-4f);
    EXPECT_LT(op.GetRefinedRegionTriangles(), 100000.0 * op.GetLevelsTried());
    change.Apply(*pTarget, true, true, false);
    const xgm::VFTriangleMesh& result = *pTarget->GetMesh();
    EXPECT_TRUE(MeshUtils::IsClosed(result));
    EXPECT_EQ(booltest::CountNonManifoldEdges(result), 0);
    const double dExact = 64000.0 - 2 * 40 * 36;
    EXPECT_NEAR(booltest::SignedVolume(result), dExact, 0.005 * dExact);
}

TEST(MeshBooleanScheduleTest, AFailingLevelRetriesFinerUpToMaxDepthPlusOneLevels)
{
    // Two cubes touching along a face: the touching triangles are cut away,
    // but no region of either lies inside the other, so no level keeps a loop.
    for (int nDepth : {0, 2}) {
        xgm::DebugOutputCapture quiet;
        MeshBoolean op;
        op.SetSurfaceA(MakeSurface([](auto& m) { AddBox(m, V3(0, 0, 0), V3(1, 1, 1), 3); }));
        op.SetSurfaceB(MakeSurface([](auto& m) { AddBox(m, V3(1, 0.2f, 0.2f), V3(2, 0.8f, 0.8f), 3); }));
        op.SetOperationType(MeshBoolean::Intersection);
        op.SetMaxRefineDepth(nDepth);
        EXPECT_FALSE(op.Validate());
        EXPECT_EQ(op.GetLastResult(), MeshBoolean::Failed);
        EXPECT_EQ(op.GetLevelsTried(), nDepth + 1);
        EXPECT_EQ(op.GetRefinementCount(), nDepth + 1);
    }
}

// A coarse block crossed by a part that is thin against it (a rod or a slab
// of a few 12-triangle boxes, a strip of long thin triangles) gives a level
// edge of a fraction of the part's thickness: refining the block's crossing
// faces down to it would make hundreds of millions of triangles, and the
// boolean refined without end. It now fails at once, before refining, with
// the reason held, for every operation; the inputs are untouched.
TEST(MeshBooleanScheduleTest, ARefinementBeyondTheTriangleBudgetFailsBeforeRefining)
{
    struct Case
    {
        const char* pName;
        V3 toolLo, toolHi;
    };
    const Case cases[] = {
        {"a rod a five-hundredth of the block thick through it", V3(-3, 4, 4), V3(13, 4.02f, 4.02f)},
        {"a slab as thin through the block", V3(-3, -3, 4), V3(13, 13, 4.02f)},
        {"a rod through the block's corner", V3(-3, 9.99f, 9.99f), V3(13, 10.01f, 10.01f)},
    };
    for (const Case& c : cases) {
        for (int nOp = 0; nOp < 3; ++nOp) {
            SCOPED_TRACE(std::string(c.pName) + " op " + std::to_string(nOp));
            auto pTarget = MakeSurface([](auto& m) { AddBox(m, V3(0, 0, 0), V3(10, 10, 10), 1); });
            auto pTool = MakeSurface([&](auto& m) { AddBox(m, c.toolLo, c.toolHi, 1); });
            const changetest::Snapshot targetBefore = changetest::TakeSnapshot(*pTarget);
            xgm::DebugOutputCapture quiet;
            MeshBoolean op;
            op.SetOperationType(nOp);
            op.SetSurfaceA(pTarget);
            op.SetSurfaceB(pTool);
            xgm::MeshChange change;
            EXPECT_FALSE(RunToolFlow(op, change));
            EXPECT_EQ(op.GetLastResult(), MeshBoolean::Failed);
            EXPECT_TRUE(op.GetRefineBudgetExceeded());
            EXPECT_EQ(op.GetRefinementCount(), 0);
            EXPECT_TRUE(changetest::TakeSnapshot(*pTarget) == targetBefore);
        }
    }
    // A boolean within the budget holds no such reason.
    Inputs in = OffsetCubes();
    xgm::DebugOutputCapture quiet;
    MeshBoolean op;
    op.SetSurfaceA(in.pTarget);
    op.SetSurfaceB(in.pTool);
    ASSERT_TRUE(op.Validate());
    EXPECT_FALSE(op.GetRefineBudgetExceeded());
}

// ---- Loop matching ------------------------------------------------------------------------

// A small square loop of four vertices around (x, y, z) in a mesh of loose vertices.
std::vector<unsigned> AddLoop(xgm::VFTriangleMesh& mesh, float x, float y, float z, int nVerts = 4)
{
    std::vector<unsigned> loop;
    for (int i = 0; i < nVerts; ++i) {
        const double a = 2.0 * kPi * i / nVerts;
        loop.push_back(mesh.AppendVertex(V3(x + 0.1f * (float)std::cos(a), y + 0.1f * (float)std::sin(a), z)));
    }
    return loop;
}

TEST(MeshBooleanLoopTest, ThreeTargetLoopsAgainstTwoLeaveTheThirdUnmatched)
{
    xgm::VFTriangleMesh target, tool;
    std::vector<std::vector<unsigned>> vTarget = {AddLoop(target, 0, 0, 0), AddLoop(target, 5, 0, 0),
                                                  AddLoop(target, 10, 0, 0)};
    std::vector<std::vector<unsigned>> vTool = {AddLoop(tool, 5, 0, 0.01f), AddLoop(tool, 0, 0, 0.01f)};
    xgm::DebugOutputCapture quiet;
    MeshBoolean op;
    op.SetLoopsForMatching(target, vTarget, tool, vTool);
    EXPECT_EQ(op.FindJoinLoopPairs(), MeshBoolean::SomeLoopsUnpaired);
    EXPECT_EQ(op.GetUnmatchedTargetLoops(), std::vector<unsigned>({2u}));
    EXPECT_TRUE(op.GetUnmatchedToolLoops().empty());
    ASSERT_EQ(op.GetMerge().NumPairs(), 2u);
    std::vector<xgm::PolyLoop3<float>> vT, vB;
    op.GetUnmatchedLoops(vT, vB);
    ASSERT_EQ(vT.size(), 1u);
    EXPECT_TRUE(vB.empty());
    ASSERT_EQ(vT[0].GetVertexCount(), 4u);
    EXPECT_NEAR(vT[0].GetVertex(0)[0], 10.1f, 1e-6f);
}

TEST(MeshBooleanLoopTest, LoopCountsMoreThanAHundredApartAddNoPair)
{
    xgm::VFTriangleMesh target, tool;
    std::vector<std::vector<unsigned>> vTarget, vTool;
    for (int i = 0; i < 150; ++i) {
        vTarget.push_back(AddLoop(target, (float)i, 0, 0));
    }
    for (int i = 0; i < 10; ++i) {
        vTool.push_back(AddLoop(tool, (float)i, 0, 0.01f));
    }
    xgm::DebugOutputCapture quiet;
    MeshBoolean op;
    op.SetLoopsForMatching(target, vTarget, tool, vTool);
    EXPECT_EQ(op.FindJoinLoopPairs(), MeshBoolean::LoopCountsTooDifferent);
    EXPECT_EQ(op.GetMerge().NumPairs(), 0u);
}

TEST(MeshBooleanLoopTest, OneLoopEachIsPairedWithoutVotingEvenFarApart)
{
    xgm::VFTriangleMesh target, tool;
    std::vector<std::vector<unsigned>> vTarget = {AddLoop(target, 0, 0, 0)};
    std::vector<std::vector<unsigned>> vTool = {AddLoop(tool, 100, 0, 0)};
    xgm::DebugOutputCapture quiet;
    MeshBoolean op;
    op.SetLoopsForMatching(target, vTarget, tool, vTool);
    EXPECT_EQ(op.FindJoinLoopPairs(), MeshBoolean::AllLoopsPaired);
    EXPECT_EQ(op.GetMerge().NumPairs(), 1u);
    EXPECT_TRUE(op.GetUnmatchedTargetLoops().empty());
}

// Each loop vertex votes for the other side's loop holding its nearest loop
// vertex, against a scan of every vertex of every loop: loops of a few to a
// few hundred points on a coarse grid, so that many distances tie (the
// earlier loop takes them), with vertices shared by two loops and points far
// from all others.
TEST(MeshBooleanLoopTest, VotesGoToTheLoopOfTheNearestLoopVertexAsAScanFindsIt)
{
    for (unsigned nSeed = 1; nSeed <= 30; ++nSeed) {
        std::mt19937 rng(nSeed);
        std::uniform_int_distribution<int> grid(-6, 6), loops(1, 12), size(1, 300);
        const float fStep = nSeed % 3 == 0 ? 0.37f : 1.0f;
        auto makeSide = [&](xgm::VFTriangleMesh& mesh, std::vector<std::vector<unsigned>>& vLoops) {
            const int nLoops = loops(rng);
            for (int l = 0; l < nLoops; ++l) {
                std::vector<unsigned> vLoop;
                const int n = size(rng) / (l % 3 + 1);
                for (int i = 0; i < n; ++i) {
                    if (l > 0 && i % 17 == 5 && !vLoops[l - 1].empty()) {
                        // A vertex of the loop before.
                        vLoop.push_back(vLoops[l - 1][(size_t)i % vLoops[l - 1].size()]);
                        continue;
                    }
                    const float fFar = i % 41 == 40 ? 1000.0f : 0.0f;
                    vLoop.push_back(mesh.AppendVertex(
                        V3(fStep * grid(rng) + fFar, fStep * grid(rng), fStep * grid(rng) * (nSeed % 2 == 0 ? 0 : 1))));
                }
                vLoops.push_back(vLoop);
            }
        };
        xgm::VFTriangleMesh mesh, other;
        std::vector<std::vector<unsigned>> vLoops, vOtherLoops;
        makeSide(mesh, vLoops);
        makeSide(other, vOtherLoops);
        MeshBoolean op;
        for (size_t l = 0; l < vLoops.size(); ++l) {
            std::vector<unsigned> vVotes;
            op.FindNearestLoopPerVertex(mesh, vLoops[l], other, vOtherLoops, vVotes);
            ASSERT_EQ(vVotes.size(), vLoops[l].size());
            for (size_t k = 0; k < vLoops[l].size(); ++k) {
                V3 p;
                mesh.GetVertex(vLoops[l][k], p);
                float fBest = FLT_MAX;
                unsigned nBest = 0;
                bool bFound = false;
                for (size_t m = 0; m < vOtherLoops.size(); ++m) {
                    for (unsigned v : vOtherLoops[m]) {
                        V3 q;
                        other.GetVertex(v, q);
                        const float d = (q - p).SquaredLength();
                        if (!bFound || d < fBest) {
                            fBest = d;
                            nBest = (unsigned)m;
                            bFound = true;
                        }
                    }
                }
                EXPECT_EQ(vVotes[k], nBest) << "seed " << nSeed << " loop " << l << " vertex " << k;
            }
        }
    }
}

TEST(MeshBooleanLoopTest, ScoresCountBothDirectionsAndTiesGoToTheLargerIndices)
{
    // Tool loop 0 votes all for target loop 0 (4 votes); target loop 0 votes
    // 2 for tool 0 and 2 for tool 1: score (4 + 2) / 8.
    std::vector<std::vector<unsigned>> vTargetVotes = {{0, 0, 1, 1}};
    std::vector<std::vector<unsigned>> vToolVotes = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    std::vector<std::pair<unsigned, unsigned>> vPairs;
    xgm::DebugOutputCapture capture;
    ASSERT_TRUE(MeshBoolean::FindBestPairCorrespondences(vTargetVotes, vToolVotes, vPairs));
    // Equal scores 0.75: the larger tool loop index is taken.
    ASSERT_EQ(vPairs.size(), 1u);
    EXPECT_EQ(vPairs[0], std::make_pair(0u, 1u));
    EXPECT_NE(capture.Text().find("score 0.750000"), std::string::npos);
    EXPECT_FALSE(MeshBoolean::FindBestPairCorrespondences({}, vToolVotes, vPairs));
}

// Votes: loop i of a side lists, per vertex, the other side's loop holding
// its nearest loop vertex. A run of n votes for loop l.
std::vector<unsigned> Votes(std::initializer_list<std::pair<unsigned, int>> runs)
{
    std::vector<unsigned> v;
    for (const auto& run : runs) {
        v.insert(v.end(), (size_t)run.second, run.first);
    }
    return v;
}

TEST(MeshBooleanLoopTest, LoopsBesideSeveralOfTheOtherSidesAreGroupedAndOthersPaired)
{
    struct Case
    {
        const char* pName;
        std::vector<std::vector<unsigned>> vTarget, vTool;
        std::vector<std::vector<unsigned>> vGroupsTarget, vGroupsTool;
    };
    const std::vector<Case> cases = {
        // One to one, with a stray vote or two where the loops pass close.
        {"pairs with stray votes",
         {Votes({{0, 40}, {1, 2}}), Votes({{1, 38}, {0, 1}})},
         {Votes({{0, 41}}), Votes({{1, 36}, {0, 2}})},
         {},
         {}},
        // Two curves lying close: target loop 0 sees a fair stretch of tool
        // loop 1, but tool loop 1 and target loop 1 have one partner each.
        {"close curves",
         {Votes({{0, 30}, {1, 12}}), Votes({{1, 40}})},
         {Votes({{0, 30}}), Votes({{1, 38}, {0, 6}})},
         {},
         {}},
        // The turned cube on the other's centre: four pieces each side, each
        // loop beside three of the other side's (an octahedron's faces).
        {"octahedron",
         {Votes({{1, 30}, {2, 16}, {3, 20}}), Votes({{0, 20}, {2, 12}, {3, 15}}),
          Votes({{0, 16}, {1, 30}, {2, 20}}), Votes({{0, 15}, {1, 12}, {3, 20}})},
         {Votes({{1, 20}, {2, 16}, {3, 15}}), Votes({{0, 30}, {2, 30}, {3, 12}}),
          Votes({{0, 16}, {1, 12}, {2, 20}}), Votes({{0, 20}, {1, 15}, {3, 20}})},
         {{0, 1, 2, 3}},
         {{0, 1, 2, 3}}},
        // Two pieces each side meeting at two points, and a separate pair.
        {"two by two and a pair",
         {Votes({{0, 20}, {1, 25}}), Votes({{0, 22}, {1, 18}}), Votes({{2, 9}})},
         {Votes({{0, 20}, {1, 21}}), Votes({{0, 24}, {1, 19}}), Votes({{2, 8}})},
         {{0, 1}},
         {{0, 1}}},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<unsigned>> vGroupsTarget, vGroupsTool;
        MeshBoolean::FindSplitVoteGroups(c.vTarget, c.vTool, vGroupsTarget, vGroupsTool);
        EXPECT_EQ(vGroupsTarget, c.vGroupsTarget) << c.pName;
        EXPECT_EQ(vGroupsTool, c.vGroupsTool) << c.pName;
    }
}

// ---- Reproducible robust mode --------------------------------------------------------------

TEST(MeshBooleanRobustTest, TwoRunsGiveIdenticalMeshesOnOneWorkerOrEight)
{
    std::vector<std::vector<unsigned char>> vResults;
    for (int nThreads : {0, 8, 0}) {
        auto pTarget = MakeSurface([](auto& m) { AddBox(m, V3(0, 0, 0), V3(1, 1, 1), 5); });
        auto pTool = MakeSurface([](auto& m) { AddBox(m, V3(0.5f, 0.3f, 0.0f), V3(1.5f, 1.3f, 1.0f), 5); });
        std::unique_ptr<fc::ToolManParallelJobManager2> pJobs;
        xgm::DebugOutputCapture quiet;
        MeshBoolean op;
        if (nThreads > 0) {
            pJobs = std::make_unique<fc::ToolManParallelJobManager2>(nThreads);
            op.m_pJobManager = pJobs.get();
        }
        op.SetRobustMode(true, 0.002f);
        op.SetSurfaceA(pTarget);
        op.SetSurfaceB(pTool);
        xgm::MeshChange change;
        if (RunToolFlow(op, change)) {
            change.Apply(*pTarget, true, true, false);
        }
        vResults.push_back(changetest::MeshBytes(*pTarget->GetMesh()));
    }
    EXPECT_TRUE(vResults[0] == vResults[1]);
    EXPECT_TRUE(vResults[0] == vResults[2]);
}

// The copies, the cuts and the result check run their two sides and their
// walks on the workers when there are any: the result, and whether there is
// one, must not depend on it. A dense pair (its walks spread over every
// worker) and a coarse pair of boxes (few items a walk), each operation; and
// a coarse cube with its copy turned on its centre, whose crease step snaps
// seam vertices and merges vertices into seam corners, and makes its tree
// and decides which vertices to look at ahead on the workers.
TEST(MeshBooleanTest, ResultsAreTheSameOnOneWorkerOrEight)
{
    const V3 o(0, 0, 0), ten(10, 10, 10);
    struct Case
    {
        const char* pName;
        Builder target, tool;
    };
    const Case cases[] = {
        {"spheres", [](auto& m) { AddSphere(m, V3(0, 0, 0), 1.0f, 32, 32); },
         [](auto& m) { AddSphere(m, V3(0.6f, 0.3f, 0.2f), 0.8f, 28, 24); }},
        {"boxes", [](auto& m) { AddBox(m, V3(0, 0, 0), V3(10, 10, 10), 1); },
         [](auto& m) { AddBox(m, V3(4, 3, 2), V3(14, 13, 12), 1); }},
        {"cube and its copy turned on its centre", [=](auto& m) { usermodels::AddCoarseBox(m, o, ten); },
         [=](auto& m) { boolsolids::AddTurnedBox(m, o, ten, 30.0, 30.0); }},
    };
    fc::ToolManParallelJobManager2 jobs(8);
    xgm::DebugOutputCapture quiet;
    for (const Case& c : cases) {
        for (int nOperation : {MeshBoolean::Union, MeshBoolean::Difference, MeshBoolean::Intersection}) {
            SCOPED_TRACE(std::string(c.pName) + ", operation " + std::to_string(nOperation));
            std::vector<std::vector<unsigned char>> vResults;
            std::vector<bool> vDone;
            for (xgm::IParallelJobManager* pJobs : {static_cast<xgm::IParallelJobManager*>(nullptr),
                                                     static_cast<xgm::IParallelJobManager*>(&jobs)}) {
                auto pTarget = MakeSurface(c.target);
                auto pTool = MakeSurface(c.tool);
                MeshBoolean op;
                op.m_pJobManager = pJobs;
                op.SetOperationType(nOperation);
                op.SetSurfaceA(pTarget);
                op.SetSurfaceB(pTool);
                xgm::MeshChange change;
                const bool bDone = RunToolFlow(op, change);
                if (bDone) {
                    change.Apply(*pTarget, true, true, false);
                }
                vDone.push_back(bDone);
                vResults.push_back(changetest::MeshBytes(*pTarget->GetMesh()));
            }
            EXPECT_TRUE(vDone[0]);
            EXPECT_EQ(vDone[0], vDone[1]);
            EXPECT_TRUE(vResults[0] == vResults[1]);
        }
    }
}

TEST(MeshBooleanRobustTest, JitterUsesTheLegacySequenceSeededPerWalk)
{
    // Two triangles just apart: the exact test misses, a jitter of delta
    // finds them. The walk reseeds, so two walks agree.
    xgm::VFTriangleMesh a, b;
    a.AppendTriangle(a.AppendVertex(V3(0, 0, 0)), a.AppendVertex(V3(1, 0, 0)), a.AppendVertex(V3(0, 1, 0)));
    b.AppendTriangle(b.AppendVertex(V3(0.2f, 0.2f, 0.0005f)), b.AppendVertex(V3(0.4f, 0.2f, 0.0005f)),
                     b.AppendVertex(V3(0.2f, 0.4f, 0.1f)));
    for (float fDelta : {0.0f, 0.01f}) {
        std::vector<size_t> vCounts;
        for (int run = 0; run < 2; ++run) {
            xgm::IMeshOctree octA(&a), octB(&b);
            xgm::IntrCurveTraversal intr;
            intr.m_fRobustDelta = fDelta;
            intr.Run(&a, &octA, &b, &octB);
            vCounts.push_back(intr.m_Hits1.size());
        }
        EXPECT_EQ(vCounts[0], vCounts[1]);
        EXPECT_EQ(vCounts[0], fDelta > 0.0f ? 1u : 0u) << fDelta;
    }
}


// The crossing walk in blocks, on no workers or four, against the walk that
// tests each node pair's triangles as it visits them: the same hit sets, and
// with a segment list the same segments in the same order. Without one, a
// node's triangles are no longer tested again against the subtrees of a node
// they were tested against.
TEST(IntrCurveTraversalTest, BlocksOfTheWalkFindTheSameCrossingsOnAnyWorkerCount)
{
    struct WalkCase
    {
        const char* pName;
        Builder first, second;
    };
    const auto flippedTorus = [](xgm::VFTriangleMesh& mesh, int nFlipped) {
        xgm::VFTriangleMesh torus;
        AddTorus(torus, 1.0f, 0.3f, 48, 20);
        for (unsigned v = 0; v < torus.GetMaxVertexID(); ++v) {
            mesh.AppendVertex(torus.GetVertexRef(v) + V3(120.0f, 80.0f, 40.0f));
        }
        for (unsigned t = 0; t < torus.GetMaxTriangleID(); ++t) {
            const unsigned* p = torus.GetTriangleVertexIDs(t);
            (int)t % 37 < nFlipped ? mesh.AppendTriangle(p[0], p[2], p[1]) : mesh.AppendTriangle(p[0], p[1], p[2]);
        }
    };
    const std::vector<WalkCase> vCases = {
        {"coarse boxes overlapping at a corner", [](auto& m) { AddBox(m, V3(0, 0, 0), V3(1, 1, 1), 1); },
         [](auto& m) { AddBox(m, V3(0.5f, 0.4f, 0.3f), V3(1.5f, 1.4f, 1.3f), 1); }},
        {"a torus and its copy with triangles flipped", [&](auto& m) { flippedTorus(m, 0); },
         [&](auto& m) { flippedTorus(m, 2); }},
        {"long thin cylinder sides through a box", [](auto& m) { AddBox(m, V3(0, 0, 0), V3(1, 1, 1), 6); },
         [](auto& m) { AddCylinder(m, 0.5f, 0.5f, 0.3f, -0.5f, 1.5f, 96, 1); }},
        {"a sphere and an open sheet against that sheet and a thin box through both",
         [](auto& m) {
             AddSphere(m, V3(0, 0, 0), 1.0f, 40, 20);
             AddSheet(m, -1.5f, 1.5f, 0.1f, 12);
         },
         [](auto& m) {
             AddSheet(m, -1.5f, 1.5f, 0.1f, 12);
             AddBox(m, V3(-0.2f, -0.2f, -2.0f), V3(0.2f, 0.2f, 2.0f), 4);
         }},
    };
    const auto segmentBytes = [](const std::vector<Wm4::Segment3f>& v) {
        std::vector<float> vOut;
        for (const Wm4::Segment3f& s : v) {
            vOut.insert(vOut.end(), {s.Origin[0], s.Origin[1], s.Origin[2], s.Direction[0], s.Direction[1],
                                     s.Direction[2], s.Extent});
        }
        return vOut;
    };
    fc::ToolManParallelJobManager2 jobs(4);
    for (const WalkCase& c : vCases) {
        SCOPED_TRACE(c.pName);
        xgm::VFTriangleMesh a, b;
        c.first(a);
        c.second(b);
        xgm::IMeshOctree octA(&a), octB(&b);
        xgm::IntrCurveTraversal along;
        along.m_pMesh1 = &a;
        along.m_pMesh2 = &b;
        along.m_pOctree1 = &octA;
        along.m_pOctree2 = &octB;
        along.m_pSegments = std::make_shared<std::vector<Wm4::Segment3f>>();
        octA.DoIntersectionTraversal(along, &octB);
        ASSERT_FALSE(along.m_Hits1.empty());
        ASSERT_FALSE(along.m_pSegments->empty());
        for (bool bSegments : {true, false}) {
            for (xgm::IParallelJobManager* pJobs : {static_cast<xgm::IParallelJobManager*>(nullptr),
                                                     static_cast<xgm::IParallelJobManager*>(&jobs)}) {
                SCOPED_TRACE(std::string(bSegments ? "segments" : "no segments") + (pJobs ? ", 4 workers" : ""));
                xgm::IntrCurveTraversal blocks;
                blocks.m_pJobManager = pJobs;
                if (bSegments) {
                    blocks.m_pSegments = std::make_shared<std::vector<Wm4::Segment3f>>();
                }
                blocks.Run(&a, &octA, &b, &octB);
                EXPECT_EQ(along.m_Hits1, blocks.m_Hits1);
                EXPECT_EQ(along.m_Hits2, blocks.m_Hits2);
                if (bSegments) {
                    EXPECT_EQ(along.m_nTriangleQueries, blocks.m_nTriangleQueries);
                    EXPECT_TRUE(segmentBytes(*along.m_pSegments) == segmentBytes(*blocks.m_pSegments));
                } else {
                    EXPECT_LE(blocks.m_nTriangleQueries, along.m_nTriangleQueries);
                }
            }
        }
    }
}


// ---- UV layers and post-reduction -----------------------------------------------------------

// A layer over every triangle: each vertex's UV is its (x, y), every triangle in the group.
void BuildPlanarLayer(xgm::GSurface& surface, unsigned nLayer, int nGroup)
{
    const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    std::vector<Wm4::Vector2f> vUVs(mesh.GetMaxVertexID());
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        if (mesh.IsVertex(v)) {
            V3 p;
            mesh.GetVertex(v, p);
            vUVs[v] = Wm4::Vector2f(p[0], p[1]);
        }
    }
    surface.GetUVLayer(nLayer, true)->BuildFromUVArray(mesh, vUVs, nGroup);
}

TEST(MeshBooleanUVTest, ToolTrianglesJoinTheTargetsFirstLayerThroughTheMaterialMap)
{
    Inputs in = OffsetCubes();
    BuildPlanarLayer(*in.pTarget, 0, 0);
    BuildPlanarLayer(*in.pTool, 0, 1);
    const changetest::Snapshot before = changetest::TakeSnapshot(*in.pTarget);
    const xgm::VFTriangleMesh original(*in.pTarget->GetMesh());
    xgm::DebugOutputCapture quiet;
    MeshBoolean op;
    op.m_MaterialMap = {{1u, 5u}};
    op.SetSurfaceA(in.pTarget);
    op.SetSurfaceB(in.pTool);
    xgm::MeshChange change;
    ASSERT_TRUE(RunToolFlow(op, change));
    change.Apply(*in.pTarget, true, true, false);
    const xgm::UVLayerMesh& layer = *in.pTarget->GetUVLayer(0, false);
    EXPECT_TRUE(layer.CheckConsistency());
    int nTool = 0;
    for (unsigned t = 0; t < layer.GetMaxTriangleID(); ++t) {
        if (layer.IsTriangle(t)) {
            EXPECT_TRUE(in.pTarget->GetMesh()->IsTriangle(t)) << t;
            EXPECT_NE(layer.GetTriangleGroup(t), 1u) << "a tool material that the map sends elsewhere";
            nTool += layer.GetTriangleGroup(t) == 5u ? 1 : 0;
        }
    }
    EXPECT_GT(nTool, 0);
    change.Apply(*in.pTarget, false, true, false);
    EXPECT_TRUE(SameContent(original, *in.pTarget->GetMesh()));
    EXPECT_EQ(changetest::LayerSignature(*in.pTarget->GetUVLayer(0, false)), before.layers[0]);
}

TEST(MeshBooleanUVTest, InputsWithoutLayersGiveAChangeWithoutUVParts)
{
    Inputs in = OffsetCubes();
    xgm::DebugOutputCapture quiet;
    MeshBoolean op;
    op.SetSurfaceA(in.pTarget);
    op.SetSurfaceB(in.pTool);
    xgm::MeshChange change;
    ASSERT_TRUE(RunToolFlow(op, change));
    EXPECT_FALSE(change.HasSubMeshUV());
    EXPECT_FALSE(change.HasAddedSubMeshUV());
}

TEST(MeshBooleanReduceTest, PostReductionKeepsTheResultClosedAndUndoable)
{
    // Fine inputs, refined four times finer around the cut, then coarsened back.
    Inputs in = {MakeSurface([](auto& m) { AddBox(m, V3(0, 0, 0), V3(1, 1, 1), 16); }),
                 MakeSurface([](auto& m) { AddBox(m, V3(0.5f, 0.5f, 0.5f), V3(1.5f, 1.5f, 1.5f), 16); })};
    const xgm::VFTriangleMesh original(*in.pTarget->GetMesh());
    xgm::DebugOutputCapture quiet;
    MeshBoolean op;
    op.SetPostReduce(true);
    op.SetTargetLengthScale(0.25f);
    op.SetSurfaceA(in.pTarget);
    op.SetSurfaceB(in.pTool);
    xgm::MeshChange change;
    ASSERT_TRUE(RunToolFlow(op, change));
    change.Apply(*in.pTarget, true, true, false);
    EXPECT_TRUE(MeshUtils::IsClosed(*in.pTarget->GetMesh()));
    EXPECT_NEAR(booltest::SignedVolume(*in.pTarget->GetMesh()), 1.875, 0.01 * 1.875);
    change.Apply(*in.pTarget, false, true, false);
    EXPECT_TRUE(SameContent(original, *in.pTarget->GetMesh()));
}

// A 12-triangle box as a CAD export writes it (corners in binary order, each
// face split from its first corner) and a UV sphere of 12 rings by 16
// segments whose equator vertex at 180 degrees lies on the box's corner: the
// two only touch there.
void AddCornerBox(xgm::VFTriangleMesh& mesh, const V3& a, const V3& b)
{
    unsigned v[8];
    for (int i = 0; i < 8; ++i) {
        v[i] = mesh.AppendVertex(V3((i & 1) ? b[0] : a[0], (i & 2) ? b[1] : a[1], (i & 4) ? b[2] : a[2]));
    }
    const unsigned q[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : q) {
        mesh.AppendTriangle(v[f[0]], v[f[1]], v[f[2]]);
        mesh.AppendTriangle(v[f[0]], v[f[2]], v[f[3]]);
    }
}

void AddPolarSphere(xgm::VFTriangleMesh& mesh, const V3& c, float r, int nRings, int nSegments)
{
    std::vector<unsigned> v;
    const unsigned nTop = mesh.AppendVertex(c + V3(0, 0, r));
    for (int i = 1; i < nRings; ++i) {
        const double t = kPi * i / nRings;
        for (int j = 0; j < nSegments; ++j) {
            const double p = 2 * kPi * j / nSegments;
            v.push_back(mesh.AppendVertex(c + V3(static_cast<float>(r * std::sin(t) * std::cos(p)),
                                                 static_cast<float>(r * std::sin(t) * std::sin(p)),
                                                 static_cast<float>(r * std::cos(t)))));
        }
    }
    const unsigned nBottom = mesh.AppendVertex(c + V3(0, 0, -r));
    auto at = [&](int i, int j) { return v[static_cast<size_t>((i - 1) * nSegments + (j % nSegments))]; };
    for (int j = 0; j < nSegments; ++j) {
        mesh.AppendTriangle(nTop, at(1, j), at(1, j + 1));
    }
    for (int i = 1; i + 1 < nRings; ++i) {
        for (int j = 0; j < nSegments; ++j) {
            mesh.AppendTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            mesh.AppendTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
    for (int j = 0; j < nSegments; ++j) {
        mesh.AppendTriangle(nBottom, at(nRings - 1, j + 1), at(nRings - 1, j));
    }
}

// The union refines the box's long faces around the corner to an edge far
// below the box's own, joins, and the weld folds. The reduction after the
// join ran the level's full count of passes (thirty and more, a second each
// in the sanitized build, each with a few hundred edits that never died
// out), and every finer level did the same to the same unsound end: over
// three minutes for one accept. The reduction now runs the passes that take
// the region back to the first level's edge, and inputs that only touch fail
// at the first unsound join, with that reason, changing nothing.
TEST(MeshBooleanReduceTest, ASphereTouchingACoarseBoxCornerFailsAtOnceAsOnlyTouching)
{
    auto pTarget = MakeSurface([](auto& m) { AddCornerBox(m, V3(0, 0, 0), V3(2, 1, 0.5f)); });
    auto pTool = MakeSurface([](auto& m) { AddPolarSphere(m, V3(3, 0, 0), 1.0f, 12, 16); });
    const changetest::Snapshot targetBefore = changetest::TakeSnapshot(*pTarget);
    const changetest::Snapshot toolBefore = changetest::TakeSnapshot(*pTool);
    xgm::DebugOutputCapture quiet;
    MeshBoolean op;
    // As the boolean tool sets it up.
    op.SetConstrainBoundaries(true);
    op.SetPreserveGroupBoundaryEdges(true);
    op.SetPostReduce(true);
    op.SetSolutionType(1);
    op.SetMaxRefineDepth(2);
    op.SetPreviewIterations(2);
    op.SetMergeRings(2);
    op.SetSurfaceA(pTarget);
    op.SetSurfaceB(pTool);
    xgm::MeshChange change;
    EXPECT_FALSE(RunToolFlow(op, change));
    EXPECT_EQ(op.GetLastResult(), MeshBoolean::Failed);
    EXPECT_TRUE(op.GetInputsOnlyTouch());
    EXPECT_EQ(op.GetLevelsTried(), 1);
    // The level's count follows the box's 2-unit edges against the level edge.
    EXPECT_GE(op.GetRefineSteps(), 20);
    EXPECT_GT(op.GetLastReducePasses(0), 0);
    EXPECT_LE(op.GetLastReducePasses(0), 4);
    EXPECT_LE(op.GetLastReducePasses(1), 4);
    EXPECT_TRUE(changetest::TakeSnapshot(*pTarget) == targetBefore);
    EXPECT_TRUE(changetest::TakeSnapshot(*pTool) == toolBefore);
}

// A downloaded model of two boxes, one with a cap of no area along its top
// edge (a corner laid next to the edge's middle, as some exporters leave
// them), unioned with a bar through the other box's bottom face: the result
// is the boolean, the input's own cap kept as the input had it. The join
// leaves no triangle of no area of its own, and the check refuses only
// those.
TEST(MeshBooleanFlatTriangleTest, AnInputsOwnTriangleOfNoAreaStaysAndTheBooleanIsOffered)
{
    auto pTarget = MakeSurface([](xgm::VFTriangleMesh& m) {
        usermodels::AddCoarseBox(m, V3(0, 0, 0), V3(10, 10, 10));
        unsigned v[9];
        for (int k = 0; k < 8; ++k) {
            v[k] = m.AppendVertex(V3((k == 1 || k == 2 || k == 5 || k == 6) ? 40.0f : 30.0f,
                                     (k == 2 || k == 3 || k == 6 || k == 7) ? 10.0f : 0.0f, k >= 4 ? 10.0f : 0.0f));
        }
        // A millionth of the box inside the edge: the cap is flat, but meets
        // the side face only along the edge.
        v[8] = m.AppendVertex(V3(35, 1e-6f, 10));
        const int f[14][3] = {{0, 2, 1}, {0, 3, 2}, {4, 8, 6}, {8, 5, 6}, {4, 5, 8}, {4, 6, 7}, {0, 1, 5},
                              {0, 5, 4}, {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
        for (const auto& t : f) {
            m.AppendTriangle(v[t[0]], v[t[1]], v[t[2]]);
        }
        MeshUtils::EstimateNormals(m, 1, false);
    });
    auto pTool = MakeSurface([](auto& m) { usermodels::AddCoarseBox(m, V3(4, 4, -2), V3(6, 6, 3)); });
    ASSERT_TRUE(MeshUtils::IsClosed(*pTarget->GetMesh()));
    ASSERT_EQ(booltest::CountTrianglesOfNoArea(*pTarget->GetMesh()), 1);
    xgm::DebugOutputCapture quiet;
    MeshBoolean op;
    op.SetOperationType(MeshBoolean::Union);
    op.SetPreserveGroupBoundaryEdges(true);
    op.SetPostReduce(true);
    op.SetSolutionType(1);
    op.SetMaxRefineDepth(2);
    op.SetPreviewIterations(2);
    op.SetSurfaceA(pTarget);
    op.SetSurfaceB(pTool);
    xgm::MeshChange change;
    const bool bOK = RunToolFlow(op, change);
    std::string sJoins;
    for (const std::string& sJoin : op.GetRefusedJoins()) {
        sJoins += sJoin + "; ";
    }
    ASSERT_TRUE(bOK) << booltest::RefusalReason(op) << ": " << sJoins;
    change.Apply(*pTarget, true, true, false);
    const xgm::VFTriangleMesh& result = *pTarget->GetMesh();
    EXPECT_TRUE(MeshUtils::IsClosed(result));
    EXPECT_EQ(booltest::CountTrianglesOfNoArea(result), 1);
    EXPECT_NEAR(booltest::SignedVolume(result), 2008.0, 0.005 * 2008.0);
}

// Coarse CAD pairs through the boolean tool's settings (post-reduction on):
// the refined band goes back to about the inputs' own edge, so the result
// has a few hundred triangles rather than thousands, and keeps every sharp
// edge of the inputs and of the seam (a nick along one would take volume
// away): the volume stays within 0.2 % of the exact one.
TEST(MeshBooleanReduceTest, CoarsePairsComeBackToTheirOwnDensityWithTheirEdgesKept)
{
    const V3 o(0, 0, 0), ten(10, 10, 10);
    struct Case
    {
        const char* pName;
        Builder target, tool;
        int nOperation;
        unsigned nMaxTriangles;
    };
    const Builder cube = [=](auto& m) { usermodels::AddCoarseBox(m, o, ten); };
    const Builder offsetCube = [=](auto& m) { usermodels::AddCoarseBox(m, V3(5, 5, 5), V3(15, 15, 15)); };
    const Builder sphere = [=](auto& m) {
        boolsolids::AddToMesh(m, boolsolids::Icosphere(1), boolsolids::SpherePlacement(7.0f, ten));
    };
    const Case cases[] = {
        {"cubes, union", cube, offsetCube, MeshBoolean::Union, 1000},
        {"cubes, difference", cube, offsetCube, MeshBoolean::Difference, 1000},
        {"cubes, intersection", cube, offsetCube, MeshBoolean::Intersection, 1000},
        {"cube and icosphere, union", cube, sphere, MeshBoolean::Union, 1500},
        {"icosphere less cube", sphere, cube, MeshBoolean::Difference, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        auto pTarget = MakeSurface(c.target);
        auto pTool = MakeSurface(c.tool);
        const xgm::VFTriangleMesh original(*pTarget->GetMesh());
        xgm::DebugOutputCapture quiet;
        MeshBoolean op;
        op.SetOperationType(c.nOperation);
        op.SetPreserveGroupBoundaryEdges(true);
        op.SetPostReduce(true);
        op.SetMaxRefineDepth(2);
        op.SetUseIntersectionCurves(false);
        op.SetSurfaceA(pTarget);
        op.SetSurfaceB(pTool);
        xgm::MeshChange change;
        ASSERT_TRUE(RunToolFlow(op, change));
        change.Apply(*pTarget, true, true, false);
        const xgm::VFTriangleMesh& result = *pTarget->GetMesh();
        EXPECT_TRUE(MeshUtils::IsClosed(result));
        EXPECT_LE(result.GetTriangleCount(), c.nMaxTriangles);
        const auto reference =
            booltest::ReferenceVolume(c.nOperation, booltest::ToPlain(original), booltest::ToPlain(*pTool->GetMesh()));
        ASSERT_TRUE(reference.has_value());
        EXPECT_NEAR(booltest::SignedVolume(result), *reference, 0.002 * *reference);
        EXPECT_EQ(CountSelfIntersections(result), 0);
        change.Apply(*pTarget, false, true, false);
        EXPECT_TRUE(SameContent(original, *pTarget->GetMesh()));
    }
}

// AddCornerBox with its top face cut loose along its four edges (its corners
// doubled): a coarse export with an open seam, whose long seam edges no
// refinement pass may split.
void AddOpenSeamBox(xgm::VFTriangleMesh& mesh, const V3& a, const V3& b)
{
    const unsigned nFirst = mesh.GetMaxTriangleID();
    AddCornerBox(mesh, a, b);
    const unsigned nTop[2] = {nFirst + 2, nFirst + 3};
    std::map<unsigned, unsigned> doubled;
    for (unsigned t : nTop) {
        unsigned tri[3];
        mesh.GetTriangle(t, tri);
        for (unsigned& v : tri) {
            auto it = doubled.find(v);
            if (it == doubled.end()) {
                it = doubled.emplace(v, mesh.AppendVertex(mesh.GetVertexRef(v))).first;
            }
            v = it->second;
        }
        mesh.RemoveTriangle(t);
        mesh.AppendTriangle(tri[0], tri[1], tri[2]);
    }
}

// A coarse box refined against a dense sphere through its corner: the box's
// crossing faces come down to the sphere's edge, and a box with an open seam
// keeps fanning the triangles against its fixed seam edges on every one of
// the level's thirty-odd passes. Each pass after the first looks only at what
// the pass before it split, so the refinement's work stays in proportion to
// the triangles it makes (it looked at the whole region on every pass, thirty
// times the triangles made, and a 24-triangle tool took 90 s to refine in the
// sanitized build).
TEST(MeshBooleanScheduleTest, RefiningACoarseBoxAgainstADenseSphereLooksAtWhatItMakes)
{
    struct Case
    {
        const char* pName;
        Builder target, tool;
    };
    const Builder openBox = [](auto& m) { AddOpenSeamBox(m, V3(0, 0, 0), V3(1, 1, 1)); };
    const Builder closedBox = [](auto& m) { AddCornerBox(m, V3(0, 0, 0), V3(1, 1, 1)); };
    const Builder denseSphere = [](auto& m) { AddSphere(m, V3(1, 1, 1), 0.4f, 64, 32); };
    const Case cases[] = {
        {"a dense sphere against a coarse box with an open seam", denseSphere, openBox},
        {"a coarse box with an open seam against a dense sphere", openBox, denseSphere},
        {"a closed coarse box against a dense sphere", closedBox, denseSphere},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        xgm::DebugOutputCapture quiet;
        MeshBoolean op;
        op.SetSurfaceA(MakeSurface(c.target));
        op.SetSurfaceB(MakeSurface(c.tool));
        op.SetMaxRefineDepth(0);
        op.Validate();
        ASSERT_EQ(op.GetRefinementCount(), 1);
        EXPECT_GE(op.GetRefineSteps(), 20);
        const double dMade = op.GetRefinedRegionTriangles();
        EXPECT_GT(dMade, 2000.0);
        EXPECT_LT(op.GetRefineTrianglesLookedAt(), 3.0 * dMade);
    }
}

// A model and its copy with a few triangles flipped, placed where a print
// bed puts them (coordinates a thousand times the triangles' size): the
// faces they share lie on each other to within the rounding of their
// coordinates. The union's cut takes such a sample of a shared face for a
// point on the tool's surface instead of asking the ray-parity inside test,
// which cannot decide a point on the surface and took most of the time of a
// union of a 200k-triangle torus and its edited duplicate.
TEST(MeshBooleanTest, SharedFacesOfAModelAndItsEditedCopyAwayFromTheOriginNeedNoInsideTests)
{
    const V3 vPlace(120.0f, 80.0f, 40.0f);
    const auto placedTorus = [&](xgm::VFTriangleMesh& mesh, int nFlipped) {
        xgm::VFTriangleMesh torus;
        AddTorus(torus, 1.0f, 0.3f, 64, 24);
        for (unsigned v = 0; v < torus.GetMaxVertexID(); ++v) {
            mesh.AppendVertex(torus.GetVertexRef(v) + vPlace);
        }
        for (unsigned t = 0; t < torus.GetMaxTriangleID(); ++t) {
            const unsigned* p = torus.GetTriangleVertexIDs(t);
            if ((int)t < nFlipped) {
                mesh.AppendTriangle(p[0], p[2], p[1]);
            } else {
                mesh.AppendTriangle(p[0], p[1], p[2]);
            }
        }
    };
    xgm::DebugOutputCapture quiet;
    MeshBoolean op;
    op.SetSurfaceA(MakeSurface([&](auto& m) { placedTorus(m, 0); }));
    op.SetSurfaceB(MakeSurface([&](auto& m) { placedTorus(m, 6); }));
    op.SetOperationType(MeshBoolean::Union);
    op.SetMaxRefineDepth(0);
    op.Validate();
    ASSERT_FALSE(op.GetInputsCoincide()) << "the flipped triangles make the copy differ";
    ASSERT_EQ(op.GetRefinementCount(), 1);
    // Seven samples a shared-face triangle; nearly all of them lie on the tool.
    EXPECT_LT((double)op.GetSharedFaceInsideTests(), 0.01 * 7.0 * op.GetRefinedRegionTriangles());
}

// The union's shared-face test and the crossing walks run in blocks on the
// workers: a model and its edited copy (most triangles in shared planes) cut
// the same way on no workers and on four.
TEST(MeshBooleanTest, SharedFacesOfAModelAndItsEditedCopyAreCutTheSameOnAnyWorkerCount)
{
    const auto placedTorus = [](xgm::VFTriangleMesh& mesh, int nFlipped) {
        xgm::VFTriangleMesh torus;
        AddTorus(torus, 1.0f, 0.3f, 48, 20);
        for (unsigned v = 0; v < torus.GetMaxVertexID(); ++v) {
            mesh.AppendVertex(torus.GetVertexRef(v) + V3(120.0f, 80.0f, 40.0f));
        }
        for (unsigned t = 0; t < torus.GetMaxTriangleID(); ++t) {
            const unsigned* p = torus.GetTriangleVertexIDs(t);
            (int)t % 53 < nFlipped ? mesh.AppendTriangle(p[0], p[2], p[1]) : mesh.AppendTriangle(p[0], p[1], p[2]);
        }
    };
    struct Outcome
    {
        size_t nInsideTests = 0;
        std::vector<std::vector<unsigned>> vTargetLoops, vToolLoops;
        std::vector<unsigned char> sTarget, sTool;
    };
    std::vector<Outcome> vOutcomes;
    fc::ToolManParallelJobManager2 jobs(4);
    xgm::DebugOutputCapture quiet;
    for (xgm::IParallelJobManager* pJobs : {static_cast<xgm::IParallelJobManager*>(nullptr),
                                             static_cast<xgm::IParallelJobManager*>(&jobs)}) {
        MeshBoolean op;
        op.m_pJobManager = pJobs;
        op.SetSurfaceA(MakeSurface([&](auto& m) { placedTorus(m, 0); }));
        op.SetSurfaceB(MakeSurface([&](auto& m) { placedTorus(m, 1); }));
        op.SetOperationType(MeshBoolean::Union);
        op.SetMaxRefineDepth(0);
        op.Validate();
        ASSERT_EQ(op.GetRefinementCount(), 1);
        ASSERT_GT(op.GetRefinedRegionTriangles(), 0.0);
        Outcome outcome;
        outcome.nInsideTests = op.GetSharedFaceInsideTests();
        outcome.vTargetLoops = op.GetTargetLoops();
        outcome.vToolLoops = op.GetToolLoops();
        outcome.sTarget = changetest::MeshBytes(op.GetTargetMesh());
        outcome.sTool = changetest::MeshBytes(op.GetToolMesh());
        vOutcomes.push_back(outcome);
    }
    EXPECT_EQ(vOutcomes[0].nInsideTests, vOutcomes[1].nInsideTests);
    EXPECT_EQ(vOutcomes[0].vTargetLoops, vOutcomes[1].vTargetLoops);
    EXPECT_EQ(vOutcomes[0].vToolLoops, vOutcomes[1].vToolLoops);
    EXPECT_TRUE(vOutcomes[0].sTarget == vOutcomes[1].sTarget);
    EXPECT_TRUE(vOutcomes[0].sTool == vOutcomes[1].sTool);
}

// ---- Pairs the tool-sequence fuzzer reached --------------------------------------------

// Two small closed models of 590 and 316 triangles, each of many face
// groups, after 253 tool steps (seed 424204 of the tool-sequence fuzzer),
// unioned as the boolean tool accepts it (its settings, the preview, the
// completion and the change on four workers, a progress monitor polled as
// the progress window polls it). The accept took nearly three minutes in
// the optimised program and 1.8 GB: half the tool's faces lie on the
// target's (the tool is turned inside out), and the curves where the shared
// patches end came within a seventh of the level's edge of each other, so
// that every level came down to a third of that around them, refined the
// shared region into some 90,000 triangles a side (5.2 million over the
// levels and the check's joins again) and each join took tens of seconds,
// only to be refused. Such curves keep the level's edge now. It must unite
// right or be refused with its reason, the inputs untouched, within a
// bounded refinement; and a cancel during the check stops it with nothing
// changed.
TEST(MeshBooleanTest, AFuzzedPairOfSmallModelsUnitesOrIsRefusedWithoutRefiningWithoutBound)
{
    xgm::DebugOutputCapture quiet;
    auto pTarget = std::make_shared<xgm::GSurface>();
    auto pTool = std::make_shared<xgm::GSurface>();
    ASSERT_TRUE(booltest::ReadObjectPair(std::string(BOOLEAN_TEST_DATA_DIR) + "/boolean_slow_fuzz_pair.obj",
                               *pTarget->GetMesh(), *pTool->GetMesh()));
    const xgm::VFTriangleMesh original(*pTarget->GetMesh());
    const changetest::Snapshot targetBefore = changetest::TakeSnapshot(*pTarget);
    fc::ToolManParallelJobManager2 jobs(4);
    MeshBoolean op;
    op.m_pJobManager = &jobs;
    op.SetOperationType(MeshBoolean::Union);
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
    CancelAtText monitor("(no such text)");
    xgm::MeshChange change;
    const bool bOK = op.Validate(&monitor) && op.Validate_CompleteFastPreview(&monitor) &&
                     op.ComputeResultChange(change, &monitor);
    std::printf("  %s after %d levels, %g refined triangles\n", bOK ? "united" : "refused", op.GetLevelsTried(),
                op.GetRefinedRegionTriangles());
    EXPECT_LT(op.GetRefinedRegionTriangles(), 40000.0 * op.GetLevelsTried());
    if (!bOK) {
        EXPECT_FALSE(booltest::RefusalReason(op).empty());
        EXPECT_TRUE(changetest::TakeSnapshot(*pTarget) == targetBefore);
        return;
    }
    change.Apply(*pTarget, true, true, false);
    const xgm::VFTriangleMesh& result = *pTarget->GetMesh();
    EXPECT_TRUE(MeshUtils::IsClosed(result));
    EXPECT_EQ(booltest::CountNonManifoldEdges(result), 0);
    EXPECT_FALSE(booltest::CrossesItself(booltest::ToPlain(result)));
    const auto reference =
        booltest::ReferenceVolume(MeshBoolean::Union, booltest::ToPlain(original), booltest::ToPlain(*pTool->GetMesh()));
    if (reference.has_value()) {
        EXPECT_NEAR(booltest::SignedVolume(result), *reference, 0.005 * *reference);
    }
    change.Apply(*pTarget, false, true, false);
    EXPECT_TRUE(changetest::TakeSnapshot(*pTarget) == targetBefore);
}

TEST(MeshBooleanTest, AFuzzedPairOfSmallModelsStopsAtACancelDuringTheCheck)
{
    xgm::DebugOutputCapture quiet;
    auto pTarget = std::make_shared<xgm::GSurface>();
    auto pTool = std::make_shared<xgm::GSurface>();
    ASSERT_TRUE(booltest::ReadObjectPair(std::string(BOOLEAN_TEST_DATA_DIR) + "/boolean_slow_fuzz_pair.obj",
                               *pTarget->GetMesh(), *pTool->GetMesh()));
    const changetest::Snapshot targetBefore = changetest::TakeSnapshot(*pTarget);
    fc::ToolManParallelJobManager2 jobs(4);
    MeshBoolean op;
    op.m_pJobManager = &jobs;
    op.SetOperationType(MeshBoolean::Union);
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
    ASSERT_TRUE(op.Validate() && op.Validate_CompleteFastPreview());
    CancelAtText monitor("Checking the result...");
    xgm::MeshChange change;
    EXPECT_FALSE(op.ComputeResultChange(change, &monitor));
    EXPECT_EQ(op.GetLastResult(), MeshBoolean::Cancelled);
    EXPECT_TRUE(changetest::TakeSnapshot(*pTarget) == targetBefore);
}

// Two open spheres and a small shell united with a third open sphere, every
// open rim in one plane (seed 201 of the tool-sequence fuzzer, step 84), as
// the tool accepts with Post Reduce off and Target Length Scale 0.117 (values
// its panel offers): each join lays triangles onto each other in the rims'
// plane and is refused for a triangle of no area. The joins again ran their
// whole order, five refinements of up to 0.7 million triangles of these 960,
// for five minutes under the sanitizers and a minute and a half optimised,
// to change nothing. It is refused with its reason once refining again would
// pass what one computation may refine, the inputs untouched.
TEST(MeshBooleanTest, OpenSpheresWhoseRimsLieInOnePlaneAreRefusedWithinTheComputationsBound)
{
    xgm::DebugOutputCapture quiet;
    auto pTarget = std::make_shared<xgm::GSurface>();
    auto pTool = std::make_shared<xgm::GSurface>();
    ASSERT_TRUE(booltest::ReadObjectPair(std::string(BOOLEAN_TEST_DATA_DIR) + "/boolean_rims_in_one_plane_pair.obj",
                               *pTarget->GetMesh(), *pTool->GetMesh()));
    ASSERT_EQ(pTarget->GetMesh()->GetTriangleCount() + pTool->GetMesh()->GetTriangleCount(), 960u);
    const changetest::Snapshot targetBefore = changetest::TakeSnapshot(*pTarget);
    const changetest::Snapshot toolBefore = changetest::TakeSnapshot(*pTool);
    fc::ToolManParallelJobManager2 jobs(2);
    MeshBoolean op;
    op.m_pJobManager = &jobs;
    op.SetOperationType(MeshBoolean::Union);
    op.SetPreserveGroupBoundaryEdges(true);
    op.SetPostReduce(false);
    op.SetSolutionType(1);
    op.SetMaxRefineDepth(2);
    op.SetPreviewIterations(2);
    op.SetTargetLengthScale(0.117366f);
    op.SetUseIntersectionCurves(false);
    op.SetConstrainBoundaries(true);
    op.SetSurfaceA(pTarget);
    op.SetSurfaceB(pTool);
    op.SetFastPreview(true);
    op.SetTrackChanges(true);
    xgm::MeshChange change;
    const bool bOK = op.Validate() && op.Validate_CompleteFastPreview() && op.ComputeResultChange(change);
    std::printf("  %s after %zu refused joins, %g refined triangles\n", bOK ? "united" : "refused",
                op.GetRefusedJoins().size(), op.GetRefinedRegionTriangles());
    ASSERT_FALSE(bOK) << "the join folds the rims' plane over: no sound union was expected";
    EXPECT_TRUE(op.GetComputationBudgetExceeded());
    EXPECT_EQ(booltest::RefusalReason(op), "unsound");
    ASSERT_FALSE(op.GetRefusedJoins().empty());
    for (const std::string& sJoin : op.GetRefusedJoins()) {
        EXPECT_NE(sJoin.find("a triangle of no area"), std::string::npos) << sJoin;
    }
    EXPECT_LE(op.GetRefinedRegionTriangles(),
              MeshBoolean::kComputationBudgetShare * MeshBoolean::kMinRefineTriangleBudget);
    EXPECT_TRUE(changetest::TakeSnapshot(*pTarget) == targetBefore);
    EXPECT_TRUE(changetest::TakeSnapshot(*pTool) == toolBefore);
}

// A refused boolean holds what ended its levels and joins again, and the
// finest level it refined, as the tool's box names them: on seed 201's open
// spheres whose rims lie in one plane, at Target Length Scale 0.117 the
// joins again pass what one computation may refine after level 1; at 0.04
// level 1's cut fails and level 2 would pass the level budget; a scanned
// sphere of 89,400 triangles (its radius noisy by 1 %) cut by a coarse box,
// intersected at the tool's defaults: levels 1 and 2 are refused and joined
// again, level 3 would pass the level budget, and joining again would pass
// the computation's bound. The box used to name only the level budget where
// both had ended the boolean. Each as the tool accepts, the inputs
// untouched.
TEST(MeshBooleanTest, ARefusedBooleanHoldsWhatEndedItAndTheFinestLevelItRefined)
{
    struct Case
    {
        const char* pName;
        std::function<bool(xgm::VFTriangleMesh&, xgm::VFTriangleMesh&)> pair;
        int nOperation;
        bool bPostReduce;
        float fScale;
        bool bLevelBudget, bComputationBound;
        int nFinestLevel;
    };
    const auto rims = [](xgm::VFTriangleMesh& target, xgm::VFTriangleMesh& tool) {
        return booltest::ReadObjectPair(std::string(BOOLEAN_TEST_DATA_DIR) + "/boolean_rims_in_one_plane_pair.obj",
                                        target, tool);
    };
    const auto scanAndBox = [](xgm::VFTriangleMesh& target, xgm::VFTriangleMesh& tool) {
        usermodels::AddCoarseBox(target, V3(-12, -18, -18), V3(2.264f, 18, 18));
        usermodels::AddScannedSphere(tool, 150, 300, 0.01);
        return true;
    };
    const Case cases[] = {
        {"the open spheres at scale 0.117, joined again past the computation's bound", rims, MeshBoolean::Union, false,
         0.117366f, false, true, 1},
        {"the open spheres at scale 0.04, the cut failing and the finer level past the level budget", rims,
         MeshBoolean::Union, false, 0.04f, true, false, 1},
        {"a scanned sphere cut by a box, the finer level past the level budget and joining again past the bound",
         scanAndBox, MeshBoolean::Intersection, true, 1.0f, true, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        xgm::DebugOutputCapture quiet;
        auto pTarget = std::make_shared<xgm::GSurface>();
        auto pTool = std::make_shared<xgm::GSurface>();
        ASSERT_TRUE(c.pair(*pTarget->GetMesh(), *pTool->GetMesh()));
        pTarget->GetOctree().Rebuild();
        pTool->GetOctree().Rebuild();
        const changetest::Snapshot targetBefore = changetest::TakeSnapshot(*pTarget);
        const changetest::Snapshot toolBefore = changetest::TakeSnapshot(*pTool);
        fc::ToolManParallelJobManager2 jobs(2);
        MeshBoolean op;
        SetUpAsTheToolAccepts(op, jobs, c.nOperation, c.bPostReduce, c.fScale, pTarget, pTool);
        xgm::MeshChange change;
        ASSERT_FALSE(RunToolFlow(op, change));
        EXPECT_EQ(op.GetLastResult(), MeshBoolean::Failed);
        EXPECT_EQ(op.GetRefineBudgetExceeded(), c.bLevelBudget);
        EXPECT_EQ(op.GetComputationBudgetExceeded(), c.bComputationBound);
        EXPECT_EQ(op.GetFinestLevelRefined(), c.nFinestLevel);
        EXPECT_FALSE(op.GetRefusedJoins().empty());
        EXPECT_TRUE(changetest::TakeSnapshot(*pTarget) == targetBefore);
        EXPECT_TRUE(changetest::TakeSnapshot(*pTool) == toolBefore);
    }
}

// A 5,120-triangle icosphere and a coarse 12-triangle box turned through its
// side, as imported from STL, united as the tool accepts at Target Length
// Scale 0.1: level 2's refinement makes more than its estimate, taking the
// triangles refined in the computation past the bound on one computation,
// and its join is refused; the join again on level 2's kept refinement
// refines nothing and is right. It was held by the triangles already
// refined, and the union refused.
TEST(MeshBooleanTest, AJoinAgainOnTheKeptLevelIsNotHeldByTheTrianglesAlreadyRefined)
{
    xgm::DebugOutputCapture quiet;
    auto pTarget = std::make_shared<xgm::GSurface>();
    auto pTool = std::make_shared<xgm::GSurface>();
    ASSERT_TRUE(booltest::ReadObjectPair(std::string(BOOLEAN_TEST_DATA_DIR) + "/boolean_fine_scale_box_pair.obj",
                                         *pTarget->GetMesh(), *pTool->GetMesh()));
    pTarget->GetOctree().Rebuild();
    pTool->GetOctree().Rebuild();
    const xgm::VFTriangleMesh original = *pTarget->GetMesh();
    fc::ToolManParallelJobManager2 jobs(2);
    MeshBoolean op;
    SetUpAsTheToolAccepts(op, jobs, MeshBoolean::Union, true, 0.1f, pTarget, pTool);
    xgm::MeshChange change;
    ASSERT_TRUE(RunToolFlow(op, change)) << booltest::RefusalReason(op);
    EXPECT_EQ(op.GetFinestLevelRefined(), 2);
    EXPECT_GT(op.GetRefinedRegionTriangles(),
              MeshBoolean::kComputationBudgetShare * MeshBoolean::kMinRefineTriangleBudget);
    EXPECT_FALSE(op.GetRefusedJoins().empty());
    change.Apply(*pTarget, true, false, false);
    EXPECT_TRUE(MeshUtils::IsClosed(*pTarget->GetMesh()));
    const auto reference = booltest::ReferenceVolume(MeshBoolean::Union, booltest::ToPlain(original),
                                                     booltest::ToPlain(*pTool->GetMesh()));
    ASSERT_TRUE(reference.has_value());
    EXPECT_NEAR(booltest::SignedVolume(*pTarget->GetMesh()), *reference, 0.005 * *reference);
}

// ---- A level's refinement and cut on each join again ----------------------------------

// Everything a join reads of a working mesh, bit for bit: each vertex by
// id (position, normal, flag word, its edges and triangles in the order the
// mesh holds them), each triangle by id (corners, both groups), each edge by
// id (ends and triangles), and the slots the next appends take.
uint64_t WorkingMeshPrint(const xgm::VFTriangleMesh& mesh)
{
    uint64_t h = 1469598103934665603ull;
    const auto add = [&h](const void* p, size_t n) {
        const unsigned char* c = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h = (h ^ c[i]) * 1099511628211ull;
        }
    };
    const auto addIds = [&add](const std::vector<unsigned>& v) {
        const size_t n = v.size();
        add(&n, sizeof(n));
        add(v.data(), n * sizeof(unsigned));
    };
    const unsigned nCounts[3] = {mesh.GetMaxVertexID(), mesh.GetMaxTriangleID(), mesh.GetMaxEdgeID()};
    add(nCounts, sizeof(nCounts));
    std::vector<unsigned> vIds;
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        const bool bVertex = mesh.IsVertex(v);
        add(&bVertex, sizeof(bVertex));
        if (!bVertex) {
            continue;
        }
        V3 p, n;
        mesh.GetVertex(v, p, &n);
        add(&p, sizeof(p));
        add(&n, sizeof(n));
        uint32_t nFlags = 0;
        for (unsigned nBit = 0; nBit < 32; ++nBit) {
            nFlags |= mesh.IsVertexFlagSet(v, nBit) ? (1u << nBit) : 0u;
        }
        add(&nFlags, sizeof(nFlags));
        mesh.GetVertexEdges(v, vIds, false);
        addIds(vIds);
        mesh.GetVertexTriangles(v, vIds, false);
        addIds(vIds);
    }
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        const bool bTriangle = mesh.IsTriangle(t);
        add(&bTriangle, sizeof(bTriangle));
        if (bTriangle) {
            add(mesh.GetTriangleVertexIDs(t), 3 * sizeof(unsigned));
            const unsigned nGroups[2] = {mesh.GetTriangleGroup(t), mesh.GetTriangleSecondaryGroup(t)};
            add(nGroups, sizeof(nGroups));
        }
    }
    for (unsigned e = 0; e < mesh.GetMaxEdgeID(); ++e) {
        const bool bEdge = mesh.IsEdge(e);
        add(&bEdge, sizeof(bEdge));
        if (bEdge) {
            unsigned nEnds[2], nTris[2];
            mesh.GetEdge(e, nEnds, nTris);
            add(nEnds, sizeof(nEnds));
            add(nTris, sizeof(nTris));
        }
    }
    // The ids the next vertex and triangle take (freed slots are reused).
    xgm::VFTriangleMesh next(mesh);
    const unsigned a = next.AppendVertex(V3(0, 0, 0)), b = next.AppendVertex(V3(1, 0, 0)),
                   c = next.AppendVertex(V3(0, 1, 0));
    const unsigned nNext[4] = {a, b, c, next.AppendTriangle(a, b, c)};
    add(nNext, sizeof(nNext));
    return h;
}

uint64_t LoopsPrint(const std::vector<std::vector<unsigned>>& vLoops)
{
    uint64_t h = 1469598103934665603ull;
    for (const std::vector<unsigned>& vLoop : vLoops) {
        for (unsigned v : vLoop) {
            h = (h ^ v) * 1099511628211ull;
        }
        h = (h ^ 0xFFFFFFFFull) * 1099511628211ull;
    }
    return h;
}

// Hears the boolean's steps as the progress window does and reads the
// working meshes at the start of each level's cut (what a refinement made,
// where the join refined it afresh) and of its loop matching (what the cut
// left), for every join of one computation, by the level and its edge.
class LevelRecorder : public xgm::ProgressMonitor
{
public:
    explicit LevelRecorder(const MeshBoolean& op) : m_Op(op) {}
    void SetStepCount(unsigned) override {}
    void SetCurrentStep(unsigned) override {}
    void SetTextArgs(const std::vector<std::string>&) override {}
    void SetTextArgs(unsigned nFirst, unsigned) override { m_nLevel = nFirst; }
    void SetText(const std::string&) override {}
    using xgm::ProgressMonitor::SetProgress;
    void SetProgress(unsigned, unsigned, const std::string& sText) override
    {
        const std::pair<unsigned, float> key(m_nLevel, m_Op.GetTargetEdgeLength());
        if (sText == "Level %1 - Refining...") {
            // (A refinement that passed the budget reaches no cut.)
            m_nRefinements = m_Op.GetRefinementCount();
        } else if (sText == "Level %1 - Annihilation...") {
            Join join;
            join.bRefined = m_Op.GetRefinementCount() != m_nRefinements;
            m_nRefinements = m_Op.GetRefinementCount();
            if (join.bRefined) {
                join.nRefined[0] = WorkingMeshPrint(m_Op.GetTargetMesh());
                join.nRefined[1] = WorkingMeshPrint(m_Op.GetToolMesh());
            }
            joins[key].push_back(join);
        } else if (sText == "Level %1 - Matching Loops..." && !joins[key].empty()) {
            Join& join = joins[key].back();
            join.bCut = true;
            join.nCut[0] = WorkingMeshPrint(m_Op.GetTargetMesh());
            join.nCut[1] = WorkingMeshPrint(m_Op.GetToolMesh());
            join.nLoops[0] = LoopsPrint(m_Op.GetTargetLoops());
            join.nLoops[1] = LoopsPrint(m_Op.GetToolLoops());
        }
    }

    struct Join
    {
        // Whether the join refined its level afresh, and what it made.
        bool bRefined = false;
        uint64_t nRefined[2] = {0, 0};
        bool bCut = false;
        uint64_t nCut[2] = {0, 0}, nLoops[2] = {0, 0};
        bool SameCut(const Join& o) const
        {
            return bCut == o.bCut && nCut[0] == o.nCut[0] && nCut[1] == o.nCut[1] && nLoops[0] == o.nLoops[0] &&
                   nLoops[1] == o.nLoops[1];
        }
    };
    std::map<std::pair<unsigned, float>, std::vector<Join>> joins;

private:
    const MeshBoolean& m_Op;
    unsigned m_nLevel = 0;
    int m_nRefinements = 0;
};

// A refused result is joined again, at the same level in other ways before
// a finer one; each such join starts from the level's refinement and cut,
// which are made once a level and kept for its joins again (each join used
// to refine and cut the level afresh, seconds apiece on a dense scan). They
// must be the same, bit for bit, on every join of the level within one
// computation, on the inputs users bring: a scanned sphere (its radius noisy
// by a few thousandths) cut by a coarse 12-triangle box, refused as crossing
// itself and right joined again at its first level (once refused, when
// each join again counted as a refinement), and a coarse 12-triangle slab,
// whose sides are long thin triangles, united with a scanned sphere it cuts
// through, joined again at both its levels. Each as the tool accepts, on two
// workers.
TEST(MeshBooleanTest, ALevelsRefinementAndCutAreTheSameOnEachJoinAgain)
{
    struct Case
    {
        const char* pName;
        std::function<bool(xgm::VFTriangleMesh&, xgm::VFTriangleMesh&)> pair;
        int nOperation;
        bool bPostReduce;
        float fScale;
        // The refinements made (one a level) and whether the result is right.
        int nRefinements;
        bool bRight;
    };
    const Case cases[] = {
        {"a scanned sphere cut by a coarse box",
         [](xgm::VFTriangleMesh& target, xgm::VFTriangleMesh& tool) {
             usermodels::AddCoarseBox(target, V3(-12, -18, -18), V3(2.264f, 18, 18));
             usermodels::AddScannedSphere(tool, 150, 300, 0.0067);
             return true;
         },
         MeshBoolean::Intersection, true, 1.0f, 2, true},
        {"a coarse slab of long thin sides through a scanned sphere",
         [](xgm::VFTriangleMesh& target, xgm::VFTriangleMesh& tool) {
             usermodels::AddCoarseBox(target, V3(-0.35f, -14, -14), V3(0.35f, 14, 14));
             usermodels::AddScannedSphere(tool, 60, 120, 0.002);
             return true;
         },
         MeshBoolean::Union, true, 1.0f, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        xgm::DebugOutputCapture quiet;
        auto pTarget = std::make_shared<xgm::GSurface>();
        auto pTool = std::make_shared<xgm::GSurface>();
        ASSERT_TRUE(c.pair(*pTarget->GetMesh(), *pTool->GetMesh()));
        pTarget->GetOctree().Rebuild();
        pTool->GetOctree().Rebuild();
        fc::ToolManParallelJobManager2 jobs(2);
        MeshBoolean op;
        SetUpAsTheToolAccepts(op, jobs, c.nOperation, c.bPostReduce, c.fScale, pTarget, pTool);
        LevelRecorder recorder(op);
        op.SetFastPreview(true);
        op.SetTrackChanges(true);
        xgm::MeshChange change;
        const bool bRight = op.Validate(&recorder) && op.Validate_CompleteFastPreview(&recorder) &&
                            op.ComputeResultChange(change, &recorder);
        size_t nJoinedAgain = 0;
        for (const auto& level : recorder.joins) {
            SCOPED_TRACE("level " + std::to_string(level.first.first) + ", edge " + std::to_string(level.first.second));
            const std::vector<LevelRecorder::Join>& vJoins = level.second;
            ASSERT_TRUE(vJoins.front().bCut);
            nJoinedAgain += vJoins.size() - 1;
            ASSERT_TRUE(vJoins.front().bRefined);
            for (size_t k = 1; k < vJoins.size(); ++k) {
                EXPECT_TRUE(vJoins[k].SameCut(vJoins.front())) << "join " << k;
                if (vJoins[k].bRefined) {
                    EXPECT_EQ(vJoins[k].nRefined[0], vJoins.front().nRefined[0]) << "join " << k;
                    EXPECT_EQ(vJoins[k].nRefined[1], vJoins.front().nRefined[1]) << "join " << k;
                }
            }
        }
        // Else the case would show nothing.
        EXPECT_GE(nJoinedAgain, 1u);
        // Each level is refined once: its joins again take up its kept
        // refinement and cut.
        EXPECT_EQ(op.GetRefinementCount(), c.nRefinements);
        EXPECT_EQ(bRight, c.bRight);
    }
}

// ---- The result check's crossing test over the whole result ---------------------------

// A result of a sphere of 5,120 triangles and a box through its side, or
// beside it: the check's crossing test finds every crossing pair but two
// triangles of one input's own part, where the input crossed itself as the
// user brought it. A crossing between a triangle of the target and one of
// the tool that the boolean left as they were (a cut missed far from the
// seam) was never looked for: only changed triangles were tested against
// the rest. The same on no worker and on four.
TEST(MeshBooleanCheckTest, CrossingsBetweenTheInputsOwnTrianglesAreFoundWhereverTheyLie)
{
    using Part = MeshBoolean::ResultPart;
    struct Case
    {
        const char* pName;
        bool bBoxThrough;  // else beside the sphere
        Part eSphere, eBox;
        bool bCrosses;
    };
    const Case kCases[] = {
        {"the target's own through the tool's own", true, MeshBoolean::TargetOwnPart, MeshBoolean::ToolOwnPart, true},
        {"the tool's own through the target's own", true, MeshBoolean::ToolOwnPart, MeshBoolean::TargetOwnPart, true},
        {"the target crossing itself", true, MeshBoolean::TargetOwnPart, MeshBoolean::TargetOwnPart, false},
        {"the tool crossing itself", true, MeshBoolean::ToolOwnPart, MeshBoolean::ToolOwnPart, false},
        {"a changed part through the target's own", true, MeshBoolean::TargetOwnPart, MeshBoolean::ChangedPart, true},
        {"changed parts through each other", true, MeshBoolean::ChangedPart, MeshBoolean::ChangedPart, true},
        {"the inputs' own parts apart", false, MeshBoolean::TargetOwnPart, MeshBoolean::ToolOwnPart, false},
        {"changed parts apart", false, MeshBoolean::ChangedPart, MeshBoolean::ChangedPart, false},
    };
    fc::ToolManParallelJobManager2 jobs(4);
    for (const Case& c : kCases) {
        xgm::VFTriangleMesh mesh;
        boolsolids::AddToMesh(mesh, boolsolids::Icosphere(4), boolsolids::SpherePlacement(5.0f, V3(0, 0, 0)));
        const unsigned nSphere = mesh.GetMaxTriangleID();
        const float x0 = c.bBoxThrough ? 3.0f : 6.0f;
        boolsolids::AddToMesh(mesh, boolsolids::Box(),
                              boolsolids::BoxPlacement(V3(x0, -1.0f, -1.0f), V3(x0 + 4.0f, 1.0f, 1.0f)));
        std::vector<unsigned char> vPart(mesh.GetMaxTriangleID());
        for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
            vPart[t] = t < nSphere ? c.eSphere : c.eBox;
        }
        for (xgm::IParallelJobManager* pJobs : {(xgm::IParallelJobManager*)nullptr, (xgm::IParallelJobManager*)&jobs}) {
            MeshBoolean op;
            op.m_pJobManager = pJobs;
            unsigned vCrossing[2] = {0, 0};
            EXPECT_EQ(op.ResultCrossesItself(mesh, vPart, vCrossing), c.bCrosses)
                << c.pName << (pJobs ? ", four workers" : ", no worker");
            if (c.bCrosses) {
                // One triangle of each.
                EXPECT_NE(vCrossing[0] < nSphere, vCrossing[1] < nSphere) << c.pName;
            }
        }
    }
}

// ---- The result check's triangle pair test -----------------------------------------------

// Two triangles of one mesh, corners given by position and id.
struct CrossingCase
{
    const char* pName;
    float a[3][3];
    unsigned ia[3];
    float b[3][3];
    unsigned ib[3];
    bool bCross;
};

// The pairs the check once let pass (sharing a corner, folded about a
// shared edge, lying in one plane) beside the plain ones.
TEST(MeshBooleanCheckTest, TrianglePairsCrossWhereTheyMeetBeyondWhatTheyShare)
{
    const CrossingCase kCases[] = {
        {"apart", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, {3, 4, 5}, false},
        {"through each other",
         {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}},
         {0, 1, 2},
         {{0.5f, 0.5f, -1}, {0.5f, 0.5f, 1}, {3, 3, 0.5f}},
         {3, 4, 5},
         true},
        {"a corner on the other's face",
         {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}},
         {0, 1, 2},
         {{0.5f, 0.5f, 0}, {0.5f, 0.5f, 1}, {1, 3, 1}},
         {3, 4, 5},
         true},
        {"in one plane, overlapping",
         {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}},
         {0, 1, 2},
         {{0.5f, 0.5f, 0}, {3, 0.5f, 0}, {0.5f, 3, 0}},
         {3, 4, 5},
         true},
        {"in one plane, apart",
         {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}},
         {0, 1, 2},
         {{2, 2, 0}, {3, 2, 0}, {2, 3, 0}},
         {3, 4, 5},
         false},
        {"sharing a corner, apart",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
         {0, 1, 2},
         {{0, 0, 0}, {-1, 0, 1}, {0, -1, 1}},
         {0, 4, 5},
         false},
        {"sharing a corner, the opposite edge through the other",
         {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}},
         {0, 1, 2},
         {{0, 0, 0}, {0.5f, 0.5f, -1}, {0.5f, 0.5f, 1}},
         {0, 4, 5},
         true},
        {"sharing a corner, in one plane, overlapping",
         {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}},
         {0, 1, 2},
         {{0, 0, 0}, {1, 1, 0}, {3, 1, 0}},
         {0, 4, 5},
         true},
        {"sharing a corner, in one plane, side by side",
         {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}},
         {0, 1, 2},
         {{0, 0, 0}, {0, -2, 0}, {2, -1, 0}},
         {0, 4, 5},
         false},
        {"sharing an edge, at an angle",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
         {0, 1, 2},
         {{1, 0, 0}, {0, 0, 0}, {0.5f, 0.2f, 1}},
         {1, 0, 5},
         false},
        {"sharing an edge, in one plane, either side",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
         {0, 1, 2},
         {{1, 0, 0}, {0, 0, 0}, {0.5f, -1, 0}},
         {1, 0, 5},
         false},
        {"sharing an edge, folded onto each other",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
         {0, 1, 2},
         {{1, 0, 0}, {0, 0, 0}, {0.7f, 0.2f, 0}},
         {1, 0, 5},
         true},
        {"same place, other corners (not welded)",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
         {0, 1, 2},
         {{1, 0, 0}, {0, 0, 0}, {0, -1, 0}},
         {3, 4, 5},
         true},
    };
    for (const CrossingCase& c : kCases) {
        V3 a[3], b[3];
        for (int i = 0; i < 3; ++i) {
            a[i] = V3(c.a[i][0], c.a[i][1], c.a[i][2]);
            b[i] = V3(c.b[i][0], c.b[i][1], c.b[i][2]);
        }
        EXPECT_EQ(MeshBoolean::TrianglesCross(a, c.ia, b, c.ib), c.bCross) << c.pName;
        EXPECT_EQ(MeshBoolean::TrianglesCross(b, c.ib, a, c.ia), c.bCross) << c.pName << ", the other way round";
    }
}

// Random pairs of triangles (corners on a coarse grid, so that corners lie
// in each other's planes and on each other's edges, or anywhere, sharing
// none, one or two corners) against CGAL's exact self-intersection test of
// the two as one mesh (which counts a triangle of no area as crossing).
TEST(MeshBooleanCheckTest, TrianglePairsCrossExactlyAsTheReferenceTellsThem)
{
    std::mt19937 random(20261231);
    std::uniform_int_distribution<int> grid(0, 3);
    std::uniform_real_distribution<float> anywhere(-1.0f, 1.0f);
    int nCrossing = 0;
    for (int nCase = 0; nCase < 4000; ++nCase) {
        const bool bGrid = nCase % 4 != 3;
        // A grid of a tenth: the corners are floats no decimal lands on.
        auto point = [&]() {
            return bGrid ? V3(0.1f * grid(random), 0.1f * grid(random), 0.1f * grid(random))
                         : V3(anywhere(random), anywhere(random), anywhere(random));
        };
        const int nShared = nCase % 3;
        V3 a[3] = {point(), point(), point()}, b[3];
        unsigned ia[3] = {0, 1, 2}, ib[3] = {3, 4, 5};
        // b shares a's first nShared corners, its winding the opposite along
        // a shared edge (so that the two make one surface).
        if (nShared == 2) {
            b[0] = a[1];
            b[1] = a[0];
            b[2] = point();
            ib[0] = 1;
            ib[1] = 0;
        } else {
            b[0] = nShared == 1 ? a[0] : point();
            b[1] = point();
            b[2] = point();
            ib[0] = nShared == 1 ? 0 : 3;
        }
        // Distinct corners at one place are one vertex here, as in a welded mesh.
        bool bRepeated = false;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                bRepeated = bRepeated || (i != j && a[i] == a[j]) || (i != j && b[i] == b[j]) ||
                            (a[i] == b[j] && ia[i] != ib[j]);
            }
        }
        if (bRepeated) {
            continue;
        }
        booltest::PlainMesh plain;
        for (const V3* t : {a, b}) {
            for (int i = 0; i < 3; ++i) {
                plain.vPositions.insert(plain.vPositions.end(), {(double)t[i][0], (double)t[i][1], (double)t[i][2]});
            }
        }
        // b's shared corners are a's vertices.
        plain.vTriangles = {0, 1, 2, (int)ib[0], (int)ib[1], (int)ib[2]};
        const bool bExpected = booltest::CrossesItself(plain);
        const bool bGot = MeshBoolean::TrianglesCross(a, ia, b, ib) || MeshBoolean::TriangleHasNoArea(a) ||
                          MeshBoolean::TriangleHasNoArea(b);
        nCrossing += bExpected ? 1 : 0;
        EXPECT_EQ(bGot, bExpected) << "case " << nCase << ": a (" << a[0][0] << " " << a[0][1] << " " << a[0][2]
                                   << ") (" << a[1][0] << " " << a[1][1] << " " << a[1][2] << ") (" << a[2][0] << " "
                                   << a[2][1] << " " << a[2][2] << "), b (" << b[0][0] << " " << b[0][1] << " "
                                   << b[0][2] << ") (" << b[1][0] << " " << b[1][1] << " " << b[1][2] << ") ("
                                   << b[2][0] << " " << b[2][1] << " " << b[2][2] << "), " << nShared << " shared";
    }
    // Both answers are among the cases.
    EXPECT_GT(nCrossing, 100);
}

}  // namespace

