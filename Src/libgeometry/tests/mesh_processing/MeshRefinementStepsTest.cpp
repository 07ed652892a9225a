// Whole remeshing steps with every pass switched on, checked by properties
// rather than by exact outcomes. A table of caller settings (the region
// remesh, the hole filler, the plane cut, a sculpting brush, boundary merging)
// is crossed with small noisy fixtures (a closed sphere, an open disc, a sheet
// of two face groups with its group border constrained, a sheet whose UV
// layer has a seam, a folded sheet with a crease constraint). After the steps:
//   - the mesh is consistent, manifold and consistently oriented, and its
//     topology (Euler characteristic, boundary loops, components) is kept;
//   - a preserved ROI border leaves every triangle outside the ROI as it was;
//   - with a fixed boundary the boundary vertices and edges stay exactly;
//     with split-only boundaries the old boundary vertices stay, in order;
//   - every constraint chain still joins the same end vertices through
//     mesh edges, and the constrained edges are still exactly the feature
//     they stand for (the face-group border, the crease);
//   - the UV layer mirrors the base mesh and its seam stays a seam;
//   - the ROI and removed-triangle lists agree with the mesh;
//   - the change tracker's change undoes and redoes the whole run exactly;
//   - a four-worker job manager gives the same bits as the calling thread.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/Signal.h"
#include "geometry/ScalarFunctions.h"
#include "mesh/surface/GSurface.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/core/MeshChangeTracker.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshRefinement.h"
#include "mesh_processing/ParallelJobs.h"
#include "mesh_processing/RefinementConstraint.h"
#include "platform/DebugOutput.h"
#include "RefinementTestUtil.h"
#include "SamplingTestUtil.h"
#include "UVLayerTestUtil.h"
#include "VFTriangleMeshTestUtil.h"

namespace {

using refinetest::EdgeKey;
using xgm::IMesh;
using xgm::MeshRefinement;
using xgm::RefinementConstraint;
using Wm4::Vector3f;

using EdgeSet = std::set<std::pair<unsigned, unsigned>>;

constexpr float kPi = 3.14159265358979f;

// ---- Noise ---------------------------------------------------------------------------------------

// A small fixed recurrence, so that fixtures are the same on every platform.
class Noise
{
public:
    explicit Noise(uint32_t nSeed) : m_nState(nSeed) {}
    // Uniform in [-1, 1].
    float Next()
    {
        m_nState = m_nState * 214013u + 2531011u;
        return static_cast<float>((m_nState >> 16) & 0x7FFF) / 16383.5f - 1.0f;
    }

private:
    uint32_t m_nState;
};

// Area-weighted vertex normals from the current triangles.
void SetAreaNormals(xgm::VFTriangleMesh& mesh)
{
    std::map<unsigned, Vector3f> sums;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* t = mesh.GetTriangle(*it);
        const Vector3f& a = mesh.GetVertexRef(t[0]);
        const Vector3f n = (mesh.GetVertexRef(t[1]) - a).Cross(mesh.GetVertexRef(t[2]) - a);
        for (int j = 0; j < 3; ++j) {
            auto inserted = sums.emplace(t[j], Vector3f::ZERO);
            inserted.first->second += n;
        }
    }
    for (auto& entry : sums) {
        Vector3f n = entry.second;
        n.Normalize();
        const Vector3f p = mesh.GetVertexRef(entry.first);
        mesh.SetVertex(entry.first, p, &n);
    }
}

// ---- Fixtures ------------------------------------------------------------------------------------

// A mesh inside a surface (so that the tracker's change can be applied), an
// optional UV layer covering every triangle, and the region to remesh.
struct Scene
{
    Scene() : pMesh(new meshtest::InspectableMesh()), surface(pMesh, new xgm::MeshPolygons(), true) {}

    meshtest::InspectableMesh* pMesh;
    xgm::GSurface surface;
    uvtest::TestLayer* pLayer = nullptr;
    std::vector<unsigned> vROI;
};

// Grid cells whose column lies in [nFirst, nLast] (AddGrid ids on an empty mesh).
std::vector<unsigned> ColumnRange(const xgm::VFTriangleMesh& mesh, unsigned nx, unsigned nFirst, unsigned nLast)
{
    std::vector<unsigned> vTris;
    for (unsigned tID : refinetest::AllTriangles(mesh)) {
        const unsigned i = (tID / 2) % nx;
        if (i >= nFirst && i <= nLast) {
            vTris.push_back(tID);
        }
    }
    return vTris;
}

// A sphere of radius 4 (520 triangles) whose vertices are pushed about by a
// tenth of an edge; the region is everything above z = -1.
void BuildSphere(Scene& s)
{
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 4.0f;
    sphere.m_nStacks = 14;
    sphere.m_nSlices = 20;
    sphere.Generate(*s.pMesh);
    Noise noise(11);
    for (auto it = s.pMesh->VerticesBegin(); it != s.pMesh->VerticesEnd(); ++it) {
        const Vector3f p = s.pMesh->GetVertexRef(*it);
        s.pMesh->SetVertex(*it, p + 0.12f * Vector3f(noise.Next(), noise.Next(), noise.Next()));
    }
    SetAreaNormals(*s.pMesh);
    for (auto it = s.pMesh->TrianglesBegin(); it != s.pMesh->TrianglesEnd(); ++it) {
        if (s.pMesh->GetTriCentroid(*it).Z() > -1.0f) {
            s.vROI.push_back(*it);
        }
    }
}

// A 16 x 16 grid squeezed into a disc of radius 8, jittered, slightly wavy;
// the region is the part left of x = 3 (it meets the disc's rim).
void BuildDisc(Scene& s)
{
    meshtest::AddGrid(*s.pMesh, 16, 16);
    Noise noise(23);
    for (auto it = s.pMesh->VerticesBegin(); it != s.pMesh->VerticesEnd(); ++it) {
        const Vector3f g = s.pMesh->GetVertexRef(*it);
        const float u = g.X() / 8.0f - 1.0f;
        const float v = g.Y() / 8.0f - 1.0f;
        const bool bRim = std::fabs(u) == 1.0f || std::fabs(v) == 1.0f;
        const float fJitter = bRim ? 0.0f : 0.15f;
        const float x = 8.0f * u * std::sqrt(1.0f - 0.5f * v * v) + fJitter * noise.Next();
        const float y = 8.0f * v * std::sqrt(1.0f - 0.5f * u * u) + fJitter * noise.Next();
        s.pMesh->SetVertex(*it, Vector3f(x, y, 0.05f * noise.Next()));
    }
    SetAreaNormals(*s.pMesh);
    for (auto it = s.pMesh->TrianglesBegin(); it != s.pMesh->TrianglesEnd(); ++it) {
        if (s.pMesh->GetTriCentroid(*it).X() < 3.0f) {
            s.vROI.push_back(*it);
        }
    }
}

// A wavy jittered 16 x 12 sheet; cells left of x = 8 in face group 1, the
// others in group 2. The region is columns 2 to 13, so the group border runs
// through it from the bottom rim to the top rim.
void BuildTwoGroups(Scene& s)
{
    meshtest::AddGrid(*s.pMesh, 16, 12);
    refinetest::SetHalfGroups(*s.pMesh, 16);
    Noise noise(5);
    for (auto it = s.pMesh->VerticesBegin(); it != s.pMesh->VerticesEnd(); ++it) {
        const Vector3f g = s.pMesh->GetVertexRef(*it);
        const float x = g.X() + 0.2f * noise.Next();
        const float y = g.Y() + 0.2f * noise.Next();
        s.pMesh->SetVertex(*it, Vector3f(x, y, 0.6f * std::sin(0.35f * x) + 0.4f * std::cos(0.3f * y)));
    }
    SetAreaNormals(*s.pMesh);
    s.vROI = ColumnRange(*s.pMesh, 16, 2, 13);
}

// A jittered, gently curved 14 x 14 sheet with a UV layer of two planar
// charts split down x = 7 (a seam). The region is columns 1 to 12.
void BuildUVSeam(Scene& s)
{
    meshtest::AddGrid(*s.pMesh, 14, 14);
    Noise noise(31);
    for (auto it = s.pMesh->VerticesBegin(); it != s.pMesh->VerticesEnd(); ++it) {
        const Vector3f g = s.pMesh->GetVertexRef(*it);
        const float x = g.X() + 0.2f * noise.Next();
        const float y = g.Y() + 0.2f * noise.Next();
        s.pMesh->SetVertex(*it, Vector3f(x, y, 0.3f * std::sin(0.4f * x) * std::sin(0.4f * y)));
    }
    SetAreaNormals(*s.pMesh);
    s.pLayer = new uvtest::TestLayer();
    uvtest::BuildChartLayer(*s.pMesh, *s.pLayer, refinetest::HalfCharts(*s.pMesh, 14));
    s.surface.AddUVLayer(s.pLayer);
    s.vROI = ColumnRange(*s.pMesh, 14, 1, 12);
}

// A 16 x 12 sheet folded along x = 8 into a V (the two sides 70 degrees
// apart), jittered along the fold and across it away from it. Region:
// columns 2 to 13.
void BuildCrease(Scene& s)
{
    meshtest::AddGrid(*s.pMesh, 16, 12);
    Noise noise(47);
    for (auto it = s.pMesh->VerticesBegin(); it != s.pMesh->VerticesEnd(); ++it) {
        const Vector3f g = s.pMesh->GetVertexRef(*it);
        const bool bFold = g.X() == 8.0f;
        const bool bRimY = g.Y() == 0.0f || g.Y() == 12.0f;
        const float x = g.X() + (bFold ? 0.0f : 0.15f * noise.Next());
        const float y = g.Y() + (bRimY ? 0.0f : 0.2f * noise.Next());
        s.pMesh->SetVertex(*it, Vector3f(x, y, 0.7f * std::fabs(x - 8.0f)));
    }
    SetAreaNormals(*s.pMesh);
    s.vROI = ColumnRange(*s.pMesh, 16, 2, 13);
}

struct FixtureCase
{
    const char* szName;
    std::function<void(Scene&)> build;
    // Constraints, added right after SetROI as the callers do.
    std::function<void(Scene&, MeshRefinement&)> constrain;
    // The mesh edges the constraints stand for (the face-group border, the
    // crease), which must stay exactly the constrained edges.
    std::function<EdgeSet(const xgm::VFTriangleMesh&)> features;
};

const float kCreaseCos = std::cos(30.0f * kPi / 180.0f);

EdgeSet CreaseEdges(const xgm::VFTriangleMesh& mesh)
{
    EdgeSet edges;
    const auto pCreases = MeshRefinement::BuildCreaseConstraint(mesh, kCreaseCos);
    for (const auto& pair : pCreases->GetPairs()) {
        edges.insert(EdgeKey(pair.first, pair.second));
    }
    return edges;
}

void PrintTo(const FixtureCase& c, std::ostream* pOut)
{
    *pOut << c.szName;
}

const FixtureCase kFixtures[] = {
    {"NoisySphere", BuildSphere, nullptr, nullptr},
    {"OpenDisc", BuildDisc, nullptr, nullptr},
    {"TwoFaceGroups", BuildTwoGroups,
     [](Scene&, MeshRefinement& refine) {
         refine.ConstrainBoundaryEdges(true);
         refine.SetPreserveGroupBoundaries(true);
     },
     refinetest::GroupBorderEdges},
    {"UVSeam", BuildUVSeam, nullptr, nullptr},
    {"Crease", BuildCrease,
     [](Scene& s, MeshRefinement& refine) {
         refine.AddConstraint(MeshRefinement::BuildCreaseConstraint(*s.pMesh, kCreaseCos));
         refine.SetPreserveFeatures(true);
     },
     CreaseEdges},
};

// ---- Caller settings -----------------------------------------------------------------------------

// An edge-length scale and a damping that vary over the surface, as a brush's
// stamps give them.
struct StampScale : xgm::IFunctionXYZToScalar
{
    float Evaluate(float x, float y, float z) const override { return 1.0f + 0.25f * std::sin(0.5f * x + 0.3f * y + z); }
};
struct StampDamping : xgm::IFunctionXYZToScalar
{
    float Evaluate(float x, float y, float) const override { return 0.2f + 0.1f * std::cos(0.4f * x - 0.2f * y); }
};

StampScale g_StampScale;
StampDamping g_StampDamping;

struct ConfigCase
{
    const char* szName;
    int nSteps;
    // Before SetROI: boundary mode and whether the ROI border is kept.
    std::function<void(MeshRefinement&)> setup;
    // After SetROI and the constraints, before step nStep (settings may
    // change between steps); L is the mean edge length of the region.
    std::function<void(MeshRefinement&, float L, int nStep)> settings;
    bool bRemoveFinsFirst;
};

void PrintTo(const ConfigCase& c, std::ostream* pOut)
{
    *pOut << c.szName;
}

const ConfigCase kConfigs[] = {
    // Remeshing steps, then fairing steps (no length range, shape flips).
    {"RegionRemesh", 5,
     [](MeshRefinement& r) { r.SetBoundaryMode(2); },
     [](MeshRefinement& r, float L, int nStep) {
         if (nStep < 3) {
             r.SetEdgeLengthRange(0.8f * L, 4.0f / 3.0f * L);
             r.SetFlipMode(1);
         } else {
             r.SetEdgeLengthRange(0.0f, FLT_MAX);
             r.SetFlipMode(0);
         }
         r.SetRemoveDegenerateBoundaryTriangles(false);
         r.SetSmoothSplitAtBoundaries(true);
         r.SetPreventNormalFlips(true);
         r.SetCollapseTest(0);
         r.SetSmoothingAlpha(0.5f);
     },
     false},
    // The region remesh with its quality settings: tangential smoothing,
    // collapses within the maximum length, angle improvement.
    {"RegionRemeshAngles", 5,
     [](MeshRefinement& r) { r.SetBoundaryMode(2); },
     [](MeshRefinement& r, float L, int) {
         r.SetEdgeLengthRange(0.8f * L, 4.0f / 3.0f * L);
         r.SetFlipMode(1);
         r.SetPreventNormalFlips(true);
         r.SetCollapseTest(0);
         r.SetSmoothingAlpha(0.5f);
         r.SetTangentialSmoothing(true);
         r.SetCollapseWithinMaxLength(true);
         r.SetAngleImprovement(true);
     },
     false},
    // Fixed boundary, growing region; a finer range for the last steps.
    {"HoleFiller", 4,
     [](MeshRefinement& r) {
         r.SetFixedBoundary(true);
         r.SetPreserveROIBoundary(false);
     },
     [](MeshRefinement& r, float L, int nStep) {
         if (nStep < 2) {
             r.SetEdgeLengthRange(0.8f * L, 4.0f / 3.0f * L);
         } else {
             r.SetEdgeLengthRange(0.6f * L, L);
         }
         r.SetSmoothingAlpha(1.0f);
     },
     false},
    {"PlaneCut", 5,
     [](MeshRefinement& r) { r.SetFixedBoundary(true); },
     [](MeshRefinement& r, float L, int) {
         r.SetEdgeLengthRange(0.5f * L, L);
         r.SetSmoothingAlpha(0.8f);
     },
     false},
    // Brush smoothing 0.5: alpha 0.35, collapse angle (0.5 * 10 + 5) degrees.
    {"SculptBrush", 3,
     [](MeshRefinement& r) { r.SetPreserveROIBoundary(false); },
     [](MeshRefinement& r, float L, int) {
         r.SetEdgeLengthRange(0.6f * L, 1.2f * L);
         r.SetSmoothingAlpha(0.7f * 0.5f);
         r.SetCollapseTest(1);
         r.SetCollapseAngles(-kPi, 10.0f * kPi / 180.0f);
         r.SetEdgeScaleFunction3D(&g_StampScale);
         r.SetSmoothingDampingFunction3D(&g_StampDamping);
     },
     false},
    {"BoundaryMerge", 3,
     [](MeshRefinement& r) {
         r.SetBoundaryMode(0);
         r.SetPreserveROIBoundary(true);
     },
     [](MeshRefinement& r, float L, int) {
         r.SetCheckUVEdgesOnCollapse(false);
         r.SetEdgeLengthRange(0.5f * L, L);
         r.SetSmoothingAlpha(0.3f);
     },
     true},
};

// ---- Reading the mesh ----------------------------------------------------------------------------

uint32_t Bits(float f)
{
    uint32_t n;
    std::memcpy(&n, &f, sizeof(n));
    return n;
}

std::array<uint32_t, 3> Bits(const Vector3f& v)
{
    return {Bits(v.X()), Bits(v.Y()), Bits(v.Z())};
}

// Everything a remeshing step may change, bit for bit, by element id.
struct MeshState
{
    std::map<unsigned, std::array<unsigned, 4>> triangles;          // corners, group
    std::map<unsigned, std::array<uint32_t, 6>> vertices;           // position, normal
    std::map<unsigned, std::array<uint32_t, 6>> uvTriangles;        // corner UVs
    bool operator==(const MeshState& o) const
    {
        return triangles == o.triangles && vertices == o.vertices && uvTriangles == o.uvTriangles;
    }
};

MeshState ReadState(const Scene& s)
{
    MeshState state;
    const xgm::VFTriangleMesh& mesh = *s.pMesh;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* t = mesh.GetTriangle(*it);
        state.triangles[*it] = {t[0], t[1], t[2], mesh.GetTriangleGroup(*it)};
    }
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        Vector3f p, n;
        mesh.GetVertex(*it, p, &n);
        const auto bp = Bits(p);
        const auto bn = Bits(n);
        state.vertices[*it] = {bp[0], bp[1], bp[2], bn[0], bn[1], bn[2]};
    }
    if (s.pLayer != nullptr) {
        for (auto it = s.pLayer->TrianglesBegin(); it != s.pLayer->TrianglesEnd(); ++it) {
            const unsigned* t = s.pLayer->GetTriangle(*it);
            auto& uv = state.uvTriangles[*it];
            for (int j = 0; j < 3; ++j) {
                const Vector3f& p = s.pLayer->GetVertexRef(t[j]);
                uv[2 * j] = Bits(p.X());
                uv[2 * j + 1] = Bits(p.Y());
            }
        }
    }
    return state;
}

float MeanEdgeLength(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vTris)
{
    EdgeSet edges;
    for (unsigned tID : vTris) {
        const unsigned* t = mesh.GetTriangle(tID);
        for (int j = 0; j < 3; ++j) {
            edges.insert(EdgeKey(t[j], t[(j + 1) % 3]));
        }
    }
    double fSum = 0.0;
    for (const auto& e : edges) {
        fSum += (mesh.GetVertexRef(e.first) - mesh.GetVertexRef(e.second)).Length();
    }
    return static_cast<float>(fSum / static_cast<double>(edges.size()));
}

// Each side of each triangle as a directed pair; a consistently oriented
// manifold mesh uses every directed pair at most once, and an edge with two
// triangles once in each direction.
::testing::AssertionResult OrientedManifold(const meshtest::InspectableMesh& mesh)
{
    std::map<std::pair<unsigned, unsigned>, int> directed;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* t = mesh.GetTriangle(*it);
        for (int j = 0; j < 3; ++j) {
            if (++directed[{t[j], t[(j + 1) % 3]}] > 1) {
                return ::testing::AssertionFailure()
                       << "side " << t[j] << "->" << t[(j + 1) % 3] << " is used twice (triangle " << *it << ")";
            }
        }
    }
    std::vector<unsigned> vTris;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        unsigned v[2];
        mesh.GetEdgeV(*it, v);
        mesh.GetEdgeTriangles(*it, vTris);
        const size_t nTris = std::count_if(vTris.begin(), vTris.end(), [](unsigned t) { return t != IMesh::InvalidID; });
        const int nForward = directed.count({v[0], v[1]}) ? 1 : 0;
        const int nBackward = directed.count({v[1], v[0]}) ? 1 : 0;
        if (nTris > 2 || static_cast<int>(nTris) != nForward + nBackward) {
            return ::testing::AssertionFailure() << "edge " << v[0] << "-" << v[1] << " has " << nTris
                                                 << " triangles, used " << nForward << " + " << nBackward << " times";
        }
    }
    if (!mesh.NonManifoldEdges().empty()) {
        return ::testing::AssertionFailure() << mesh.NonManifoldEdges().size() << " non-manifold edges";
    }
    return ::testing::AssertionSuccess();
}

// The next boundary vertex along each boundary side, following the winding
// of the side's triangle. Empty with an error when a vertex starts two sides.
bool BoundarySuccessors(const xgm::VFTriangleMesh& mesh, std::map<unsigned, unsigned>& next, std::string& error)
{
    next.clear();
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* t = mesh.GetTriangle(*it);
        for (int j = 0; j < 3; ++j) {
            const unsigned a = t[j], b = t[(j + 1) % 3];
            if (mesh.IsBoundaryEdge(a, b) && !next.emplace(a, b).second) {
                error = "vertex " + std::to_string(a) + " starts two boundary sides";
                return false;
            }
        }
    }
    return true;
}

// Euler characteristic, number of boundary loops and of connected pieces.
struct Topology
{
    long nEuler = 0;
    int nLoops = 0;
    int nPieces = 0;
    bool operator==(const Topology& o) const { return nEuler == o.nEuler && nLoops == o.nLoops && nPieces == o.nPieces; }
};

std::ostream& operator<<(std::ostream& out, const Topology& t)
{
    return out << "chi " << t.nEuler << ", " << t.nLoops << " loops, " << t.nPieces << " pieces";
}

Topology ReadTopology(const xgm::VFTriangleMesh& mesh)
{
    Topology topo;
    topo.nEuler = static_cast<long>(mesh.GetVertexCount()) - static_cast<long>(mesh.GetEdgeCount()) +
                  static_cast<long>(mesh.GetTriangleCount());
    std::map<unsigned, unsigned> next;
    std::string error;
    BoundarySuccessors(mesh, next, error);
    std::set<unsigned> seen;
    for (const auto& side : next) {
        if (seen.count(side.first)) {
            continue;
        }
        ++topo.nLoops;
        for (unsigned v = side.first; seen.insert(v).second && next.count(v);) {
            v = next[v];
        }
    }
    std::map<unsigned, unsigned> parent;
    std::function<unsigned(unsigned)> Root = [&](unsigned v) {
        while (parent[v] != v) {
            v = parent[v] = parent[parent[v]];
        }
        return v;
    };
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        parent[*it] = *it;
    }
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* t = mesh.GetTriangle(*it);
        parent[Root(t[1])] = Root(t[0]);
        parent[Root(t[2])] = Root(t[0]);
    }
    for (const auto& entry : parent) {
        topo.nPieces += Root(entry.first) == entry.first ? 1 : 0;
    }
    return topo;
}

// The old boundary walked on the new mesh: every old boundary vertex is still
// a boundary vertex at the same position, and from each old boundary side
// a -> b the new boundary leads from a through new vertices only to b. With
// bExact no new boundary vertex may appear at all.
::testing::AssertionResult BoundaryKept(const xgm::VFTriangleMesh& mesh, const std::map<unsigned, unsigned>& oldNext,
                                        const std::map<unsigned, std::array<uint32_t, 3>>& oldPositions, bool bExact)
{
    std::map<unsigned, unsigned> next;
    std::string error;
    if (!BoundarySuccessors(mesh, next, error)) {
        return ::testing::AssertionFailure() << error;
    }
    for (const auto& side : oldNext) {
        const unsigned a = side.first;
        if (!mesh.IsVertex(a) || Bits(mesh.GetVertexRef(a)) != oldPositions.at(a)) {
            return ::testing::AssertionFailure() << "boundary vertex " << a << " was removed or moved";
        }
        unsigned v = a;
        for (size_t nSteps = 0; nSteps <= next.size(); ++nSteps) {
            auto it = next.find(v);
            if (it == next.end()) {
                return ::testing::AssertionFailure() << "boundary vertex " << v << " left the boundary";
            }
            v = it->second;
            if (oldNext.count(v) != 0) {
                break;
            }
            if (bExact) {
                return ::testing::AssertionFailure() << "new boundary vertex " << v << " after " << a;
            }
        }
        if (v != side.second) {
            return ::testing::AssertionFailure()
                   << "the boundary after " << a << " reaches " << v << " instead of " << side.second;
        }
    }
    if (next.size() != oldNext.size() && bExact) {
        return ::testing::AssertionFailure() << next.size() << " boundary sides, was " << oldNext.size();
    }
    return ::testing::AssertionSuccess();
}

// A constraint's chains: for every end (a vertex with other than two
// constrained edges) and each of its edges, the end met by walking along
// two-edge vertices; plus the number of closed loops. The edges must be mesh
// edges.
struct Chains
{
    std::multiset<std::pair<unsigned, unsigned>> ends;
    int nLoops = 0;
    size_t nEdges = 0;
};

::testing::AssertionResult ReadChains(const xgm::VFTriangleMesh& mesh, const RefinementConstraint& constraint,
                                      Chains& chains)
{
    chains = Chains();
    EdgeSet edges;
    for (const auto& pair : constraint.GetPairs()) {
        if (!constraint.HasEdge(pair.second, pair.first)) {
            return ::testing::AssertionFailure() << "pair " << pair.first << "-" << pair.second << " has no reverse";
        }
        if (mesh.FindEdge(pair.first, pair.second) == IMesh::InvalidID) {
            return ::testing::AssertionFailure() << "constrained " << pair.first << "-" << pair.second
                                                 << " is not a mesh edge";
        }
        edges.insert(EdgeKey(pair.first, pair.second));
    }
    chains.nEdges = edges.size();
    std::map<unsigned, std::vector<unsigned>> around;
    for (const auto& e : edges) {
        around[e.first].push_back(e.second);
        around[e.second].push_back(e.first);
    }
    EdgeSet walked;
    for (const auto& entry : around) {
        if (entry.second.size() == 2) {
            continue;
        }
        for (unsigned w : entry.second) {
            unsigned prev = entry.first, v = w;
            walked.insert(EdgeKey(prev, v));
            while (around[v].size() == 2) {
                const unsigned after = around[v][0] == prev ? around[v][1] : around[v][0];
                prev = v;
                v = after;
                walked.insert(EdgeKey(prev, v));
            }
            chains.ends.insert(EdgeKey(entry.first, v));
        }
    }
    // What is left are loops of two-edge vertices.
    for (const auto& e : edges) {
        if (walked.count(e)) {
            continue;
        }
        ++chains.nLoops;
        unsigned prev = e.first, v = e.second;
        walked.insert(e);
        while (v != e.first) {
            const unsigned after = around[v][0] == prev ? around[v][1] : around[v][0];
            prev = v;
            v = after;
            walked.insert(EdgeKey(prev, v));
        }
    }
    return ::testing::AssertionSuccess();
}

// Every edge of every constraint of the remesher, as (min, max).
EdgeSet ConstrainedEdges(const MeshRefinement& refine)
{
    EdgeSet edges;
    for (const auto& pConstraint : refine.GetConstraints()) {
        for (const auto& pair : pConstraint->GetPairs()) {
            edges.insert(EdgeKey(pair.first, pair.second));
        }
    }
    return edges;
}

// Layer boundary edges whose base edge has two triangles: the seams.
unsigned CountSeamEdges(const xgm::VFTriangleMesh& base, const xgm::UVLayerMesh& layer)
{
    unsigned nSeams = 0;
    std::vector<unsigned> vTris;
    for (auto it = layer.EdgesBegin(); it != layer.EdgesEnd(); ++it) {
        if (!layer.IsBoundaryEdge(*it)) {
            continue;
        }
        unsigned uv[2];
        layer.GetEdgeV(*it, uv);
        layer.GetEdgeTriangles(*it, vTris);
        const unsigned tID = vTris[0] != IMesh::InvalidID ? vTris[0] : vTris[1];
        const unsigned* pUV = layer.GetTriangle(tID);
        const unsigned* pBase = base.GetTriangle(tID);
        unsigned b[2];
        for (int k = 0; k < 2; ++k) {
            b[k] = pBase[std::find(pUV, pUV + 3, uv[k]) - pUV];
        }
        nSeams += base.IsBoundaryEdge(b[0], b[1]) ? 0 : 1;
    }
    return nSeams;
}

// ---- One run ---------------------------------------------------------------------------------------

struct SignalCounts
{
    unsigned nSplits = 0, nCollapses = 0, nFlips = 0, nTips = 0;
    bool operator==(const SignalCounts& o) const
    {
        return nSplits == o.nSplits && nCollapses == o.nCollapses && nFlips == o.nFlips && nTips == o.nTips;
    }
};

// A fixture remeshed with one caller's settings, with the tracker attached
// from the start; keeps what the checks need from before and after.
struct RemeshRun
{
    Scene scene;
    xgm::MeshChangeTracker tracker;
    MeshRefinement refine;
    SignalCounts counts;

    MeshState before;                     // the untouched fixture
    std::set<unsigned> liveBefore;        // its triangles
    std::map<unsigned, refinetest::TriangleRecord> outside;  // outside the ROI
    std::map<unsigned, unsigned> boundaryBefore;             // boundary successors
    std::map<unsigned, std::array<uint32_t, 3>> boundaryPositions;
    Topology topology;                    // after the fin removal, before the steps
    unsigned nVerticesAtSteps = 0;
    std::vector<Chains> chainsBefore;
    unsigned nSeamsBefore = 0;
    MeshState after;

    void Execute(const FixtureCase& fixture, const ConfigCase& config, xgm::IParallelJobManager* pManager)
    {
        fixture.build(scene);
        meshtest::InspectableMesh& mesh = *scene.pMesh;
        before = ReadState(scene);
        const auto vAll = refinetest::AllTriangles(mesh);
        liveBefore.insert(vAll.begin(), vAll.end());
        std::vector<unsigned> vOutside;
        std::set_difference(vAll.begin(), vAll.end(), scene.vROI.begin(), scene.vROI.end(), std::back_inserter(vOutside));
        outside = refinetest::TriangleSnapshot(mesh, vOutside);
        std::string error;
        BoundarySuccessors(mesh, boundaryBefore, error);
        for (const auto& side : boundaryBefore) {
            boundaryPositions[side.first] = Bits(mesh.GetVertexRef(side.first));
        }
        if (scene.pLayer != nullptr) {
            nSeamsBefore = CountSeamEdges(mesh, *scene.pLayer);
            tracker.AddUVLayer(scene.pLayer);
        }
        tracker.SetCheckChanges(true);
        tracker.Initialize(&mesh);

        const float L = MeanEdgeLength(mesh, scene.vROI);
        refine.Initialize(&mesh, nullptr);
        if (scene.pLayer != nullptr) {
            refine.AddUVLayer(scene.pLayer);
        }
        refine.SetChangeTracker(&tracker);
        refine.SetJobManager(pManager);
        config.setup(refine);
        refine.SetROI(scene.vROI, true);
        if (fixture.constrain) {
            fixture.constrain(scene, refine);
        }
        for (const auto& pConstraint : refine.GetConstraints()) {
            chainsBefore.emplace_back();
            EXPECT_TRUE(ReadChains(mesh, *pConstraint, chainsBefore.back()));
            EXPECT_GT(chainsBefore.back().nEdges, 4u) << "the fixture's constraint is too small to mean much";
        }
        if (fixture.features) {
            EXPECT_EQ(fixture.features(mesh), ConstrainedEdges(refine)) << "the fixture's constraint misses its feature";
        }
        refine.SetEmitEditSignals(true);
        xgm::ScopedSignalConnection c1(refine.EdgeSplitSignal.Connect([this](unsigned, unsigned, unsigned) { ++counts.nSplits; }));
        xgm::ScopedSignalConnection c2(refine.EdgeCollapseSignal.Connect([this](unsigned, unsigned) { ++counts.nCollapses; }));
        xgm::ScopedSignalConnection c3(
            refine.EdgeFlipSignal.Connect([this](unsigned, unsigned, unsigned, unsigned) { ++counts.nFlips; }));
        xgm::ScopedSignalConnection c4(refine.TipCollapseSignal.Connect([this](unsigned, unsigned) { ++counts.nTips; }));

        for (int nStep = 0; nStep < config.nSteps; ++nStep) {
            config.settings(refine, L, nStep);
            if (nStep == 0) {
                if (config.bRemoveFinsFirst) {
                    refine.RemoveFins(true);
                }
                topology = ReadTopology(mesh);
                nVerticesAtSteps = mesh.GetVertexCount();
            }
            refine.RefineStep(nullptr);
        }
        after = ReadState(scene);
    }
};

// ---- The property harness ------------------------------------------------------------------------

using StepCase = std::tuple<ConfigCase, FixtureCase>;

class RefineStepsTest : public ::testing::TestWithParam<StepCase>
{
};

TEST_P(RefineStepsTest, WholeStepsKeepTheMeshSoundAndTheirPromises)
{
    const ConfigCase& config = std::get<0>(GetParam());
    const FixtureCase& fixture = std::get<1>(GetParam());
    xgm::DebugOutputCapture capture;
    RemeshRun run;
    run.Execute(fixture, config, nullptr);
    const meshtest::InspectableMesh& mesh = *run.scene.pMesh;
    const MeshRefinement& refine = run.refine;

    // The run must have done real work for the checks to mean anything.
    EXPECT_GT(run.counts.nSplits, 0u);
    EXPECT_GT(run.counts.nCollapses, 0u);
    EXPECT_GT(run.counts.nFlips, 0u);
    EXPECT_EQ(std::string::npos, capture.Text().find("lgASSERT")) << capture.Text();

    // Sound mesh, same topology; every vertex the signals account for.
    EXPECT_TRUE(meshtest::CheckMeshConsistency(mesh));
    EXPECT_TRUE(OrientedManifold(mesh));
    EXPECT_EQ(run.topology, ReadTopology(mesh));
    EXPECT_EQ(static_cast<long>(run.nVerticesAtSteps) + run.counts.nSplits - run.counts.nCollapses - run.counts.nTips,
              static_cast<long>(mesh.GetVertexCount()));

    // A preserved ROI border: nothing outside the region changed.
    if (refine.PreserveROIBoundary()) {
        std::vector<unsigned> vOutside;
        for (const auto& entry : run.outside) {
            vOutside.push_back(entry.first);
        }
        const auto now = refinetest::TriangleSnapshot(mesh, vOutside);
        EXPECT_EQ(run.outside.size(), now.size()) << "triangles outside the region were removed";
        EXPECT_TRUE(run.outside == now) << "triangles outside the region changed";
    }

    // A fixed boundary stays exactly; a split-only one keeps its old vertices
    // in their order.
    if (refine.GetBoundaryMode() != 0) {
        EXPECT_TRUE(BoundaryKept(mesh, run.boundaryBefore, run.boundaryPositions, refine.GetBoundaryMode() == 1));
    }

    // Constraint chains join the same ends through mesh edges.
    ASSERT_EQ(run.chainsBefore.size(), refine.GetConstraints().size());
    for (size_t k = 0; k < run.chainsBefore.size(); ++k) {
        Chains chains;
        EXPECT_TRUE(ReadChains(mesh, *refine.GetConstraints()[k], chains));
        EXPECT_EQ(run.chainsBefore[k].ends, chains.ends) << "constraint " << k;
        EXPECT_EQ(run.chainsBefore[k].nLoops, chains.nLoops) << "constraint " << k;
    }

    if (fixture.features) {
        EXPECT_EQ(fixture.features(mesh), ConstrainedEdges(refine)) << "the feature and its constraint parted";
    }

    // The layer mirrors the base mesh; its seam is still there.
    if (run.scene.pLayer != nullptr) {
        const uvtest::TestLayer& layer = *run.scene.pLayer;
        EXPECT_TRUE(layer.CheckConsistency());
        EXPECT_TRUE(uvtest::CheckLayerStructure(layer));
        EXPECT_TRUE(uvtest::UVVerticesKeepTheirBaseVertex(mesh, layer));
        EXPECT_EQ(refinetest::AllTriangles(mesh),
                  std::vector<unsigned>(layer.TrianglesBegin(), layer.TrianglesEnd()));
        ASSERT_GT(run.nSeamsBefore, 0u);
        EXPECT_GT(CountSeamEdges(mesh, layer), 0u);
    }

    // The ROI and removed lists agree with the mesh.
    const std::set<unsigned>& roi = refine.GetROITriangleSet();
    EXPECT_EQ(std::vector<unsigned>(roi.begin(), roi.end()), refine.GetROI());
    const std::vector<unsigned>& vRemoved = refine.GetRemovedTriangles();
    const std::set<unsigned> removed(vRemoved.begin(), vRemoved.end());
    for (unsigned tID : roi) {
        ASSERT_TRUE(mesh.IsTriangle(tID)) << "ROI triangle " << tID << " is gone";
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(1u, refine.GetROIVertexSet().count(mesh.GetTriangle(tID)[j])) << "ROI triangle " << tID;
        }
    }
    for (unsigned vID : refine.GetROIVertexSet()) {
        EXPECT_TRUE(mesh.IsVertex(vID)) << "ROI vertex " << vID << " is gone";
    }
    for (unsigned tID : run.liveBefore) {
        if (!mesh.IsTriangle(tID)) {
            EXPECT_EQ(1u, removed.count(tID)) << "triangle " << tID << " vanished without being listed as removed";
        }
    }
    // Ids reused after a removal, and ids never seen before, are new
    // triangles, and new triangles belong to the region.
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        if (run.liveBefore.count(*it) == 0 || removed.count(*it) != 0) {
            EXPECT_EQ(1u, roi.count(*it)) << "new triangle " << *it << " is outside the region";
        }
    }

    // The tracker's change undoes and redoes the whole run.
    xgm::MeshChange change;
    EXPECT_TRUE(run.tracker.AccumulateChange(change, true)) << capture.Text();
    change.Apply(run.scene.surface, false, false, true);
    EXPECT_TRUE(run.before == ReadState(run.scene)) << "applied backward the change is not the original";
    EXPECT_TRUE(meshtest::CheckMeshConsistency(mesh));
    change.Apply(run.scene.surface, true, false, true);
    EXPECT_TRUE(run.after == ReadState(run.scene)) << "applied forward the change is not the result";

    // Four workers give the same bits as the calling thread.
    samplingtest::ThreadedJobManager threads(4);
    RemeshRun threaded;
    threaded.Execute(fixture, config, &threads);
    EXPECT_TRUE(run.after == threaded.after) << "the result depends on the job manager";
    EXPECT_EQ(refine.GetROI(), threaded.refine.GetROI());
    EXPECT_EQ(vRemoved, threaded.refine.GetRemovedTriangles());
    EXPECT_TRUE(run.counts == threaded.counts);
}

std::string CaseName(const ::testing::TestParamInfo<StepCase>& info)
{
    return std::string(std::get<0>(info.param).szName) + "_" + std::get<1>(info.param).szName;
}

INSTANTIATE_TEST_SUITE_P(CallersAndFixtures, RefineStepsTest,
                         ::testing::Combine(::testing::ValuesIn(kConfigs), ::testing::ValuesIn(kFixtures)), CaseName);

// ---- Angles of a region remesh -----------------------------------------------------------------------

// Smallest angle (degrees) of each listed triangle.
std::vector<double> SmallestAngles(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vTris)
{
    std::vector<double> vAngles;
    for (unsigned tID : vTris) {
        Vector3f p[3];
        mesh.GetTriVertices(tID, p);
        double fMin = 180.0;
        for (int j = 0; j < 3; ++j) {
            const Vector3f u = p[(j + 1) % 3] - p[j];
            const Vector3f w = p[(j + 2) % 3] - p[j];
            fMin = std::min(fMin, std::atan2(static_cast<double>(u.Cross(w).Length()), static_cast<double>(u.Dot(w))) *
                                      180.0 / kPi);
        }
        vAngles.push_back(fMin);
    }
    return vAngles;
}

// The polar cap (the triangles whose centroids lie within 78.5 degrees of +Z)
// of a latitude-longitude unit sphere of 30 stacks and 120 slices: needles
// around a pole of valence 120 and a fixed border ring. Ten steps of the region remesh at the region's mean
// edge length, with tangential smoothing and collapses within the maximum,
// with and without angle improvement. With it the flips and smoothing must
// leave no triangle anywhere near a sliver and hardly any under 30 degrees,
// while the vertices stay on the sphere as closely as without it.
TEST(RegionRemeshAngles, AngleImprovementRaisesTheSmallestAngles)
{
    struct Outcome
    {
        double fMinAngle = 180.0;
        double fUnder30 = 0.0;
        double fMaxOffSphere = 0.0;
    };
    auto Run = [](bool bAngles) {
        meshtest::InspectableMesh mesh;
        xgm::SphereGenerator sphere;
        sphere.m_fRadius = 1.0f;
        sphere.m_nStacks = 30;
        sphere.m_nSlices = 120;
        sphere.Generate(mesh);
        std::vector<unsigned> vROI;
        for (unsigned tID : refinetest::AllTriangles(mesh)) {
            const Vector3f c = mesh.GetTriCentroid(tID);
            if (c.Z() > 0.2f * c.Length()) {
                vROI.push_back(tID);
            }
        }
        const float L = MeanEdgeLength(mesh, vROI);
        MeshRefinement refine;
        refine.Initialize(&mesh, nullptr);
        refine.SetFixedBoundary(true);
        refine.SetPreserveROIBoundary(true);
        refine.SetROI(vROI, false);
        refine.SetEdgeLengthRange(0.8f * L, 4.0f / 3.0f * L);
        refine.SetSmoothingAlpha(0.5f);
        refine.SetFlipMode(1);
        refine.SetPreventNormalFlips(true);
        refine.SetCollapseTest(0);
        refine.SetTangentialSmoothing(true);
        refine.SetCollapseWithinMaxLength(true);
        refine.SetAngleImprovement(bAngles);
        for (int nStep = 0; nStep < 10; ++nStep) {
            refine.RefineStep(nullptr);
        }
        EXPECT_TRUE(meshtest::CheckMeshConsistency(mesh));
        Outcome out;
        const std::vector<double> vAngles = SmallestAngles(mesh, refine.GetROI());
        for (double f : vAngles) {
            out.fMinAngle = std::min(out.fMinAngle, f);
            out.fUnder30 += f < 30.0 ? 1.0 / static_cast<double>(vAngles.size()) : 0.0;
        }
        for (unsigned vID : refine.GetROIVertexSet()) {
            out.fMaxOffSphere =
                std::max(out.fMaxOffSphere, std::fabs(static_cast<double>(mesh.GetVertexRef(vID).Length()) - 1.0));
        }
        return out;
    };
    const Outcome plain = Run(false);
    const Outcome angles = Run(true);
    // Without angle improvement the fixture keeps a few thin triangles.
    EXPECT_LT(plain.fMinAngle, 25.0);
    EXPECT_GT(plain.fUnder30, 0.0);
    EXPECT_GT(angles.fMinAngle, 28.0);
    EXPECT_EQ(angles.fUnder30, 0.0);
    EXPECT_LE(angles.fMaxOffSphere, plain.fMaxOffSphere);
    EXPECT_LT(angles.fMaxOffSphere, 0.0015);
}

}  // namespace
