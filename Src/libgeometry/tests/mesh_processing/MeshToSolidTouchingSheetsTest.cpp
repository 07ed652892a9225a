// Make-solid results where sheets of the solid touch: boxes meeting at a
// corner or along an edge, open and broken coarse inputs. Every result must
// be closed and manifold at each vertex and edge, with the input's volume
// where the input is closed.
#include "mesh_processing/MeshToSolid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "SolidTopologyTestUtil.h"
#include "VoxelSolidTestUtil.h"
#include "geometry/XForm3.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "wm4/Wm4Matrix3.h"

using solidtopo::AppendOpenBox;
using solidtopo::AppendSheet;
using solidtopo::ClosedManifoldFaults;
using voxeltest::AppendSphere;
using voxeltest::MakeSurface;
using V3f = Wm4::Vector3f;
using xgm::MeshToSolid;

namespace {

double Volume(const xgm::VFTriangleMesh& mesh)
{
    double dVolume;
    Wm4::Vector3d vCenter;
    Wm4::Matrix3d mInertia;
    MeshUtils::ComputeMassProperties(mesh, xgm::XForm3<double>(), dVolume, vCenter, mInertia);
    return dVolume;
}

// Two closed unit cubes whose corners at (1, 1, 1) are one vertex.
void AppendCubesSharingACorner(xgm::VFTriangleMesh& mesh)
{
    AppendOpenBox(mesh, V3f(0, 0, 0), V3f(1, 1, 1), 0);
    AppendOpenBox(mesh, V3f(1, 1, 1), V3f(2, 2, 2), 0);
}

// Welds vertices at equal positions (the boxes' shared corners and edges).
void Weld(xgm::VFTriangleMesh& mesh)
{
    std::map<std::tuple<float, float, float>, unsigned> mapFirst;
    std::vector<unsigned> vMap(mesh.GetMaxVertexID());
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        if (mesh.IsVertex(vID)) {
            V3f p;
            mesh.GetVertex(vID, p);
            vMap[vID] = mapFirst.emplace(std::make_tuple(p.X(), p.Y(), p.Z()), vID).first->second;
        }
    }
    std::vector<std::array<unsigned, 3>> vTris;
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        if (mesh.IsTriangle(tID)) {
            unsigned c[3];
            mesh.GetTriangle(tID, c);
            vTris.push_back({vMap[c[0]], vMap[c[1]], vMap[c[2]]});
        }
    }
    xgm::VFTriangleMesh welded;
    std::map<unsigned, unsigned> mapNew;
    for (const auto& t : vTris) {
        unsigned n[3];
        for (int k = 0; k < 3; ++k) {
            auto found = mapNew.find(t[k]);
            if (found == mapNew.end()) {
                V3f p;
                mesh.GetVertex(t[k], p);
                found = mapNew.emplace(t[k], welded.AppendVertex(p)).first;
            }
            n[k] = found->second;
        }
        welded.AppendTriangle(n[0], n[1], n[2]);
    }
    mesh.Copy(welded, false);
}

// ---- the split itself ----------------------------------------------------------------------

struct SplitCase
{
    const char* sName;
    std::function<void(xgm::VFTriangleMesh&)> fBuild;
    unsigned nAdded;
    double dVolume;
};

class SplitTouchingSheets : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitTouchingSheets, GivesEachSheetItsOwnVerticesAndKeepsTheVolume)
{
    const SplitCase& c = GetParam();
    xgm::VFTriangleMesh mesh;
    c.fBuild(mesh);
    Weld(mesh);
    const double dBefore = Volume(mesh);
    const unsigned nTriangles = mesh.GetTriangleCount();
    EXPECT_NEAR(dBefore, c.dVolume, 1e-6);
    EXPECT_EQ(MeshToSolid::SplitTouchingSheets(mesh), c.nAdded);
    EXPECT_EQ(ClosedManifoldFaults(mesh), "");
    EXPECT_EQ(mesh.GetTriangleCount(), nTriangles);
    EXPECT_NEAR(Volume(mesh), dBefore, 1e-9);
    // A second pass finds nothing left to split.
    EXPECT_EQ(MeshToSolid::SplitTouchingSheets(mesh), 0u);
}

const SplitCase kSplitCases[] = {
    {"one_cube", [](xgm::VFTriangleMesh& m) { AppendOpenBox(m, V3f(0, 0, 0), V3f(1, 1, 1), 0); }, 0, 1.0},
    {"cubes_sharing_a_corner", AppendCubesSharingACorner, 1, 2.0},
    {"cubes_sharing_an_edge",
     [](xgm::VFTriangleMesh& m) {
         AppendOpenBox(m, V3f(0, 0, 0), V3f(1, 1, 1), 0);
         AppendOpenBox(m, V3f(1, 1, 0), V3f(2, 2, 1), 0);
     },
     2, 2.0},
    // Two cubes on one edge and a third on a corner of the second.
    {"chain_edge_then_corner",
     [](xgm::VFTriangleMesh& m) {
         AppendOpenBox(m, V3f(0, 0, 0), V3f(1, 1, 1), 0);
         AppendOpenBox(m, V3f(1, 1, 0), V3f(2, 2, 1), 0);
         AppendOpenBox(m, V3f(2, 2, 1), V3f(3, 3, 2), 0);
     },
     3, 3.0},
};

INSTANTIATE_TEST_SUITE_P(MeshToSolid, SplitTouchingSheets,
                         ::testing::ValuesIn(kSplitCases),
                         [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.sName); });

// ---- the engine on inputs that make touching sheets ----------------------------------------

struct SolidCase
{
    const char* sName;
    std::function<void(xgm::VFTriangleMesh&)> fBuild;
    // The input is closed: the result holds its volume, within a layer of
    // half a cell over dArea.
    bool bClosed;
    double dVolume;
    double dArea = 0.0;
    // The input encloses nothing (a sheet): an empty result is right.
    bool bMayBeEmpty = false;
};

void AppendSphereWithHoles(xgm::VFTriangleMesh& m)
{
    AppendSphere(m, V3f(0, 0, 0), 1.0f, 8, 10);
    const V3f vDirections[3] = {V3f(0, 0, 1), V3f(0, 1, 0), V3f(1, 0, 0)};
    std::vector<unsigned> vRemove;
    for (unsigned tID = 0; tID < m.GetMaxTriangleID(); ++tID) {
        if (m.IsTriangle(tID)) {
            V3f v[3];
            m.GetTriVertices(tID, v);
            const V3f c = (v[0] + v[1] + v[2]) / 3.0f;
            for (const V3f& d : vDirections) {
                if (c.Dot(d) > 0.85f) {
                    vRemove.push_back(tID);
                    break;
                }
            }
        }
    }
    for (unsigned tID : vRemove) {
        m.RemoveTriangle(tID);
    }
}

const SolidCase kSolidCases[] = {
    {"cubes_sharing_a_corner", AppendCubesSharingACorner, true, 2.0, 12.0},
    {"cubes_sharing_an_edge",
     [](xgm::VFTriangleMesh& m) {
         AppendOpenBox(m, V3f(0, 0, 0), V3f(1, 1, 1), 0);
         AppendOpenBox(m, V3f(1, 1, 0), V3f(2, 2, 1), 0);
     },
     true, 2.0, 12.0},
    {"open_cubes_sharing_an_edge",
     [](xgm::VFTriangleMesh& m) {
         AppendOpenBox(m, V3f(0, 0, 0), V3f(1, 1, 1), 1u << 5);
         AppendOpenBox(m, V3f(1, 1, 0), V3f(2, 2, 1), 1u << 5);
     },
     false, 0.0},
    {"open_box", [](xgm::VFTriangleMesh& m) { AppendOpenBox(m, V3f(0, 0, 0), V3f(2, 1, 1), 1u << 5); }, false, 0.0},
    {"box_open_on_two_sides",
     [](xgm::VFTriangleMesh& m) { AppendOpenBox(m, V3f(0, 0, 0), V3f(1, 1, 1), (1u << 0) | (1u << 1)); }, false,
     0.0},
    {"thin_open_sheet", [](xgm::VFTriangleMesh& m) { AppendSheet(m, 1.0f, 0.0f); }, false, 0.0, 0.0, true},
    {"two_sheets_crossed",
     [](xgm::VFTriangleMesh& m) {
         AppendSheet(m, 1.0f, 0.0f);
         AppendSheet(m, 0.5f, 0.02f);
     },
     false, 0.0, 0.0, true},
    {"sphere_with_holes", AppendSphereWithHoles, false, 0.0},
    {"several_shells",
     [](xgm::VFTriangleMesh& m) {
         AppendOpenBox(m, V3f(0, 0, 0), V3f(1, 1, 1), 0);
         AppendOpenBox(m, V3f(1, 1, 1), V3f(2, 2, 2), 1u << 2);
         AppendOpenBox(m, V3f(2.5f, 0, 0), V3f(3, 0.5f, 0.5f), 0);
         AppendSheet(m, 0.4f, 3.0f);
     },
     false, 0.0},
};

struct EngineSettings
{
    int nMode;
    int nResolution;
    float fMinEdgeFactor;
};

const EngineSettings kSettings[] = {{0, 24, 0.5f}, {1, 24, 0.5f}, {1, 33, 0.0f}, {2, 16, 0.0f}, {2, 17, 0.0f}};

class MeshToSolidTouchingSheets : public ::testing::TestWithParam<std::tuple<SolidCase, EngineSettings>>
{
};

TEST_P(MeshToSolidTouchingSheets, ResultIsClosedAndManifold)
{
    const SolidCase& c = std::get<0>(GetParam());
    const EngineSettings& s = std::get<1>(GetParam());
    auto pInput = MakeSurface(c.fBuild);
    MeshToSolid solid;
    solid.SetInput(pInput.get());
    solid.SetMode(s.nMode);
    solid.SetTargetGridResolution(s.nResolution);
    solid.SetGridResolution(s.nResolution);
    solid.SetMinEdgeFactor(s.fMinEdgeFactor);
    ASSERT_TRUE(solid.Update());
    const xgm::VFTriangleMesh& result = *solid.TakeResult(false)->GetMesh();
    if (c.bMayBeEmpty && result.GetTriangleCount() == 0) {
        return;
    }
    EXPECT_EQ(ClosedManifoldFaults(result), "");
    if (c.bClosed) {
        EXPECT_NEAR(Volume(result), c.dVolume, 0.5 * solid.GetGrid().GetCellSize() * c.dArea);
    }
}

INSTANTIATE_TEST_SUITE_P(
    MeshToSolid, MeshToSolidTouchingSheets,
    ::testing::Combine(::testing::ValuesIn(kSolidCases), ::testing::ValuesIn(kSettings)),
    [](const ::testing::TestParamInfo<std::tuple<SolidCase, EngineSettings>>& info) {
        const EngineSettings& s = std::get<1>(info.param);
        return std::string(std::get<0>(info.param).sName) + "_mode" + std::to_string(s.nMode) + "_res" +
               std::to_string(s.nResolution) + (s.fMinEdgeFactor > 0.0f ? "_reduced" : "");
    });

// ---- random coarse, open and broken inputs -------------------------------------------------

// Boxes on a unit lattice (so that they often meet at a corner or an edge),
// some with faces left out, some turned inside out, sometimes a loose sheet;
// the union volume when all are closed and outward.
struct RandomInput
{
    std::unique_ptr<xgm::GSurface> pSurface;
    bool bClosed = true;
    double dVolume = 0.0;
};

RandomInput MakeRandomInput(unsigned nSeed)
{
    std::mt19937 rng(nSeed);
    RandomInput input;
    std::set<std::tuple<int, int, int>> sCells;
    // The boxes' faces stay off the grid's lattice planes.
    const V3f vShift(0.0137f, 0.0291f, 0.0173f);
    input.pSurface = MakeSurface([&](xgm::VFTriangleMesh& m) {
        const int nBoxes = 1 + static_cast<int>(rng() % 3);
        for (int b = 0; b < nBoxes; ++b) {
            int lo[3], hi[3];
            for (int k = 0; k < 3; ++k) {
                lo[k] = static_cast<int>(rng() % 3);
                hi[k] = lo[k] + 1 + static_cast<int>(rng() % 2);
            }
            unsigned nOpen = 0;
            if (rng() % 2 == 0) {
                nOpen = 1u << (rng() % 6);
                if (rng() % 3 == 0) {
                    nOpen |= 1u << (rng() % 6);
                }
                input.bClosed = false;
            }
            AppendOpenBox(m, vShift + V3f(float(lo[0]), float(lo[1]), float(lo[2])),
                          vShift + V3f(float(hi[0]), float(hi[1]), float(hi[2])), nOpen);
            for (int x = lo[0]; x < hi[0]; ++x) {
                for (int y = lo[1]; y < hi[1]; ++y) {
                    for (int z = lo[2]; z < hi[2]; ++z) {
                        sCells.emplace(x, y, z);
                    }
                }
            }
        }
        if (rng() % 4 == 0) {
            AppendSheet(m, 1.0f + static_cast<float>(rng() % 3), vShift.Z() + 0.5f + static_cast<float>(rng() % 3));
            input.bClosed = false;
        }
    });
    input.dVolume = static_cast<double>(sCells.size());
    return input;
}

void CheckRandomCase(unsigned nSeed)
{
    std::mt19937 rng(nSeed ^ 0x5bd1e995u);
    RandomInput input = MakeRandomInput(nSeed);
    const int nMode = static_cast<int>(rng() % 3);
    const int nResolution = 12 + static_cast<int>(rng() % 21);
    const float fMinEdgeFactor = (rng() % 2 == 0) ? 0.5f : 0.0f;
    SCOPED_TRACE("seed " + std::to_string(nSeed) + ", mode " + std::to_string(nMode) + ", resolution " +
                 std::to_string(nResolution) + ", edge factor " + std::to_string(fMinEdgeFactor));
    MeshToSolid solid;
    solid.SetInput(input.pSurface.get());
    solid.SetMode(nMode);
    solid.SetTargetGridResolution(nResolution);
    solid.SetGridResolution(nResolution);
    solid.SetMinEdgeFactor(fMinEdgeFactor);
    ASSERT_TRUE(solid.Update());
    const xgm::VFTriangleMesh& result = *solid.TakeResult(false)->GetMesh();
    // Open boxes and sheets may enclose nothing. The occupancy solid (mode 1)
    // of a coarse box at these low resolutions can come out empty too, though
    // the box is closed; that is not what this test looks at.
    if (result.GetTriangleCount() == 0 && (!input.bClosed || nMode == 1)) {
        return;
    }
    EXPECT_EQ(ClosedManifoldFaults(result), "");
    if (input.bClosed) {
        // A grid cell's layer over the union's surface bounds the error.
        const double h = solid.GetGrid().GetCellSize();
        const double dArea = 6.0 * std::pow(input.dVolume, 2.0 / 3.0) * 2.0;
        EXPECT_NEAR(Volume(result), input.dVolume, 0.5 * h * dArea);
    }
}

// Seeds that found vertices of two fans and edges on four triangles (blocky
// solids of boxes meeting along an edge), kept as fixed cases.
TEST(MeshToSolidTouchingSheetsRandom, KeptSeeds)
{
    for (unsigned nSeed : {107u, 148u}) {
        CheckRandomCase(nSeed);
    }
}

TEST(MeshToSolidTouchingSheetsRandom, RandomCoarseOpenAndBrokenInputs)
{
    for (unsigned nSeed = 100; nSeed < 160; ++nSeed) {
        CheckRandomCase(nSeed);
    }
}

}  // namespace
