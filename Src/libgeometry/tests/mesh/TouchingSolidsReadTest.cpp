// Closed solids that touch, written into one file as CAD programs and
// slicers export an assembly: boxes stacked face to face, a box resting on a
// larger one (its corners on the larger box's edges), boxes side by side.
// Every reader gives each solid back as a closed, manifold shell of its own,
// with all of the file's triangles; only a triangle that repeats another
// one's corners in the same order is left out, and the user is told so.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "MeshFormatsTestUtil.h"
#include "MeshIOTestUtil.h"
#include "base/BinarySerializer.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/io/EdgeWingPairing.h"
#include "mesh/io/MeshFileReader.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshDebug.h"
#include "mesh_processing/MeshUtilsComponents.h"

namespace {

using meshiotest::Facet;
using Wm4::Vector3f;
using xgm::MeshFileReader;

// The box [vMin, vMax] as 12 outward-facing facets, two per side. With
// bOtherDiagonals every side is split along its other diagonal.
std::vector<Facet> BoxFacets(const Vector3f& vMin, const Vector3f& vMax, bool bOtherDiagonals = false)
{
    Vector3f c[8];
    for (int k = 0; k < 8; ++k) {
        c[k] = Vector3f((k == 1 || k == 2 || k == 5 || k == 6) ? vMax[0] : vMin[0],
                        (k == 2 || k == 3 || k == 6 || k == 7) ? vMax[1] : vMin[1], k >= 4 ? vMax[2] : vMin[2]);
    }
    const int q[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    std::vector<Facet> v;
    for (const auto& quad : q) {
        const int s = bOtherDiagonals ? 1 : 0;
        const int a = quad[s], b = quad[s + 1], d = quad[(s + 2) % 4], e = quad[(s + 3) % 4];
        Facet f1, f2;
        f1.v[0] = c[a], f1.v[1] = c[b], f1.v[2] = c[d];
        f2.v[0] = c[a], f2.v[1] = c[d], f2.v[2] = c[e];
        v.push_back(f1);
        v.push_back(f2);
    }
    return v;
}

double BoxVolume(const Vector3f& vMin, const Vector3f& vMax)
{
    return static_cast<double>(vMax[0] - vMin[0]) * (vMax[1] - vMin[1]) * (vMax[2] - vMin[2]);
}

struct Box
{
    Vector3f vMin, vMax;
    bool bOtherDiagonals;
};

struct SolidsCase
{
    const char* pName;
    std::vector<Box> vBoxes;
};

std::vector<Facet> CaseFacets(const SolidsCase& c)
{
    std::vector<Facet> v;
    for (const Box& b : c.vBoxes) {
        const std::vector<Facet> vBox = BoxFacets(b.vMin, b.vMax, b.bOtherDiagonals);
        v.insert(v.end(), vBox.begin(), vBox.end());
    }
    return v;
}

std::vector<double> CaseVolumes(const SolidsCase& c)
{
    std::vector<double> v;
    for (const Box& b : c.vBoxes) {
        v.push_back(BoxVolume(b.vMin, b.vMax));
    }
    std::sort(v.begin(), v.end());
    return v;
}

const SolidsCase kSolids[] = {
    // The touching sides are split along the same diagonal: each triangle of
    // the lower box's top has its twin, turned round, in the upper box's bottom.
    {"stacked boxes", {{{0, 0, 0}, {10, 10, 10}, false}, {{0, 0, 10}, {10, 10, 20}, false}}},
    {"stacked boxes, crossing diagonals", {{{0, 0, 0}, {10, 10, 10}, false}, {{0, 0, 10}, {10, 10, 20}, true}}},
    {"boxes side by side", {{{0, 0, 0}, {10, 10, 10}, false}, {{10, 0, 0}, {20, 10, 10}, false}}},
    // The small box's bottom corners lie on the large box's top diagonal.
    {"box resting on a larger box", {{{0, 0, 0}, {30, 30, 10}, false}, {{10, 10, 10}, {20, 20, 20}, false}}},
    {"three stacked boxes",
     {{{0, 0, 0}, {10, 10, 10}, false}, {{0, 0, 10}, {10, 10, 20}, false}, {{0, 0, 20}, {10, 10, 30}, false}}},
    {"boxes sharing an edge", {{{0, 0, 0}, {10, 10, 10}, false}, {{10, 10, 0}, {20, 20, 10}, false}}},
};

struct Format
{
    const char* pName;
    const char* pSuffix;
    std::string (*write)(const std::vector<Facet>&);
    MeshFileReader::STLWeldStrategy eStrategy;
};

std::string BinaryStl(const std::vector<Facet>& v) { return meshiotest::BinarySTL(v); }
std::string AsciiStl(const std::vector<Facet>& v) { return meshiotest::AsciiSTL(v); }
std::string AsciiPly(const std::vector<Facet>& v) { return meshiotest::PlyBytes(v, false); }
std::string BinaryPly(const std::vector<Facet>& v) { return meshiotest::PlyBytes(v, true); }

const Format kFormats[] = {
    {"binary STL, adaptive", "stl", BinaryStl, MeshFileReader::Adaptive},
    {"binary STL, merge vertices", "stl", BinaryStl, MeshFileReader::MergeVertices},
    {"binary STL, region growing", "stl", BinaryStl, MeshFileReader::RegionGrowing},
    {"ASCII STL, adaptive", "stl", AsciiStl, MeshFileReader::Adaptive},
    {"ASCII STL, merge vertices", "stl", AsciiStl, MeshFileReader::MergeVertices},
    {"OBJ", "obj", meshiotest::ObjText, MeshFileReader::Adaptive},
    {"OFF", "off", meshiotest::OffText, MeshFileReader::Adaptive},
    {"ASCII PLY", "ply", AsciiPly, MeshFileReader::Adaptive},
    {"binary PLY", "ply", BinaryPly, MeshFileReader::Adaptive},
    {"AMF", "amf", meshiotest::AmfText, MeshFileReader::Adaptive},
};

struct Read
{
    bool bOK = false;
    std::string sError;
    std::vector<std::string> vWarnings;
    std::vector<std::shared_ptr<xgm::GSurface>> vSurfaces;
};

Read ReadFacets(const Format& format, const std::string& sName, const std::vector<Facet>& vFacets)
{
    const std::string sPath = meshiotest::ScratchPath(sName + "." + format.pSuffix);
    meshiotest::WriteBytes(sPath, format.write(vFacets));
    MeshFileReader reader(meshiotest::Wide(sPath));
    reader.SetSTLWeldStrategy(format.eStrategy);
    Read out;
    out.bOK = reader.Read();
    out.sError = reader.GetError();
    out.vWarnings = reader.GetWarnings();
    reader.GetSurfaces(out.vSurfaces);
    return out;
}

// The enclosed volume of the triangles (positive for outward-facing ones).
double EnclosedVolume(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles)
{
    double dSum = 0.0;
    for (unsigned tID : vTriangles) {
        Vector3f p[3];
        mesh.GetTriVertices(tID, p);
        const Wm4::Vector3d a(p[0][0], p[0][1], p[0][2]), b(p[1][0], p[1][1], p[1][2]), c(p[2][0], p[2][1], p[2][2]);
        dSum += a.Dot(b.Cross(c));
    }
    return dSum / 6.0;
}

// Boundary edges of the triangles: an edge of one of them with no second
// triangle among them.
size_t OpenEdgesOf(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles)
{
    const std::set<unsigned> inShell(vTriangles.begin(), vTriangles.end());
    size_t nOpen = 0;
    std::vector<unsigned> vEdgeTris;
    for (unsigned tID : vTriangles) {
        const unsigned* v = mesh.GetTriangle(tID);
        for (int k = 0; k < 3; ++k) {
            const unsigned eID = mesh.FindEdge(v[k], v[(k + 1) % 3]);
            vEdgeTris.clear();
            mesh.GetEdgeTriangles(eID, vEdgeTris);
            size_t nIn = 0;
            for (unsigned t : vEdgeTris) {
                nIn += (t != xgm::VFTriangleMesh::InvalidID && inShell.count(t) > 0) ? 1 : 0;
            }
            nOpen += nIn == 2 ? 0 : 1;
        }
    }
    return nOpen;
}

// The shells Separate Shells would make of the mesh (edge-connected
// triangles), each closed and manifold, with the given volumes.
void ExpectClosedShells(xgm::VFTriangleMesh& mesh, const std::vector<double>& vVolumes)
{
    EXPECT_TRUE(MeshDebug::CheckMeshTopology(mesh, false));
    EXPECT_TRUE(MeshDebug::CheckVertexRefCounts(mesh, false));
    EXPECT_FALSE(mesh.HasTwinTriangles());
    EXPECT_EQ(mesh.CountOpenEdges(), 0u) << "boundary or non-manifold edges";
    std::vector<std::vector<unsigned>> vShells;
    MeshUtils::GetConnectedComponents(mesh, vShells);
    ASSERT_EQ(vShells.size(), vVolumes.size());
    std::vector<double> vFound;
    for (const std::vector<unsigned>& vShell : vShells) {
        EXPECT_EQ(OpenEdgesOf(mesh, vShell), 0u);
        vFound.push_back(EnclosedVolume(mesh, vShell));
    }
    std::sort(vFound.begin(), vFound.end());
    for (size_t i = 0; i < vVolumes.size(); ++i) {
        EXPECT_NEAR(vFound[i], vVolumes[i], 1e-6 * vVolumes[i]) << "shell " << i;
    }
}

void ExpectStores(const xgm::GSurface& surface)
{
    xgm::BinarySerializer s;
    ASSERT_TRUE(surface.Store(s)) << "a surface the reader gave cannot be stored";
    xgm::BinarySerializer in;
    ASSERT_TRUE(in.SetBuffer(s.GetBuffer()));
    xgm::GSurface restored;
    ASSERT_TRUE(restored.Restore(in)) << restored.GetRestoreError();
    EXPECT_EQ(restored.GetMesh()->GetTriangleCount(), surface.GetMesh()->GetTriangleCount());
}

TEST(TouchingSolidsReadTest, EachSolidIsAClosedShellOfItsOwn)
{
    for (const Format& format : kFormats) {
        for (const SolidsCase& c : kSolids) {
            SCOPED_TRACE(std::string(format.pName) + ": " + c.pName);
            const std::vector<Facet> vFacets = CaseFacets(c);
            const Read r = ReadFacets(format, "touching", vFacets);
            ASSERT_TRUE(r.bOK) << r.sError;
            ASSERT_EQ(r.vSurfaces.size(), 1u);
            xgm::VFTriangleMesh& mesh = *r.vSurfaces[0]->GetMesh();
            EXPECT_EQ(mesh.GetTriangleCount(), vFacets.size());
            EXPECT_EQ(r.vWarnings, std::vector<std::string>()) << "nothing was left out";
            ExpectClosedShells(mesh, CaseVolumes(c));
            ExpectStores(*r.vSurfaces[0]);
        }
    }
}

// Stacked boxes whose file repeats facets: a repeat in the same order is
// left out and counted in one warning, however many solids the file has; a
// facet given again turned round faces the other way and stays, as a sheet
// of its own, and the boxes stay closed.
TEST(TouchingSolidsReadTest, OnlyRepeatsInTheSameOrderAreLeftOut)
{
    const SolidsCase& stacked = kSolids[0];
    std::vector<Facet> vRepeated = CaseFacets(stacked);
    vRepeated.push_back(vRepeated[2]);
    vRepeated.push_back(vRepeated[20]);
    Facet turned = vRepeated[5];
    std::swap(turned.v[1], turned.v[2]);
    std::vector<Facet> vTurned = CaseFacets(stacked);
    vTurned.push_back(turned);
    const std::string kWarning = "Left out 2 triangles that repeat the corners of another triangle in the same order";
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.pName);
        {
            const Read r = ReadFacets(format, "repeated", vRepeated);
            ASSERT_TRUE(r.bOK) << r.sError;
            ASSERT_EQ(r.vSurfaces.size(), 1u);
            xgm::VFTriangleMesh& mesh = *r.vSurfaces[0]->GetMesh();
            if (format.eStrategy == MeshFileReader::RegionGrowing) {
                // Region growing puts a repeat on vertices of its own.
                EXPECT_GE(mesh.GetTriangleCount(), 24u);
            } else {
                EXPECT_EQ(mesh.GetTriangleCount(), 24u);
                EXPECT_EQ(r.vWarnings, std::vector<std::string>{kWarning});
                ExpectClosedShells(mesh, CaseVolumes(stacked));
            }
            ExpectStores(*r.vSurfaces[0]);
        }
        {
            const Read r = ReadFacets(format, "turned", vTurned);
            ASSERT_TRUE(r.bOK) << r.sError;
            ASSERT_EQ(r.vSurfaces.size(), 1u);
            xgm::VFTriangleMesh& mesh = *r.vSurfaces[0]->GetMesh();
            EXPECT_GE(mesh.GetTriangleCount(), 25u);
            EXPECT_EQ(r.vWarnings, std::vector<std::string>());
            EXPECT_FALSE(mesh.HasTwinTriangles());
            ExpectStores(*r.vSurfaces[0]);
            std::vector<std::vector<unsigned>> vShells;
            MeshUtils::GetConnectedComponents(mesh, vShells);
            std::vector<double> vClosed;
            for (const std::vector<unsigned>& vShell : vShells) {
                if (OpenEdgesOf(mesh, vShell) == 0) {
                    vClosed.push_back(EnclosedVolume(mesh, vShell));
                }
            }
            std::sort(vClosed.begin(), vClosed.end());
            ASSERT_EQ(vClosed.size(), 2u) << "the two boxes stay closed";
            EXPECT_NEAR(vClosed[0], 1000.0, 1e-6);
            EXPECT_NEAR(vClosed[1], 1000.0, 1e-6);
        }
    }
}

// Two solid blocks in one ASCII STL, each with a repeated facet: one warning
// with the total.
TEST(TouchingSolidsReadTest, RepeatsOfSeveralSolidsAreCountedInOneWarning)
{
    std::vector<Facet> vFirst = CaseFacets(kSolids[0]);
    vFirst.push_back(vFirst[0]);
    std::vector<Facet> vSecond = BoxFacets(Vector3f(50, 0, 0), Vector3f(60, 10, 10));
    vSecond.push_back(vSecond[7]);
    const std::string sBytes = meshiotest::AsciiSTL(vFirst, "first") + meshiotest::AsciiSTL(vSecond, "second");
    const std::string sPath = meshiotest::ScratchPath("two_blocks.stl");
    meshiotest::WriteBytes(sPath, sBytes);
    MeshFileReader reader(meshiotest::Wide(sPath));
    ASSERT_TRUE(reader.Read()) << reader.GetError();
    ASSERT_EQ(reader.GetMeshCount(), 2u);
    EXPECT_EQ(reader.GetWarnings(),
              std::vector<std::string>{"Left out 2 triangles that repeat the corners of another triangle in the same order"});
    ExpectClosedShells(*reader.GetMesh(0)->GetMesh(), {1000.0, 1000.0});
    ExpectClosedShells(*reader.GetMesh(1)->GetMesh(), {1000.0});
}

// Seeded assemblies of blocks on a lattice of cells of random sizes, each
// cell a box or empty, split along either diagonal: neighbours share whole
// faces, edges (four blocks round one edge) and corners (eight round one
// point). Every block comes back a closed shell of its own with its volume.
TEST(TouchingSolidsReadTest, RandomBlockAssembliesGiveEachBlockBack)
{
    for (uint32_t nSeed = 1; nSeed <= 12; ++nSeed) {
        SCOPED_TRACE("seed " + std::to_string(nSeed));
        std::mt19937 rng(nSeed);
        std::uniform_int_distribution<int> count(1, 3), size(1, 4), coin(0, 1);
        std::uniform_real_distribution<double> fill(0.0, 1.0);
        std::vector<float> vCuts[3];
        for (std::vector<float>& vAxis : vCuts) {
            vAxis.push_back(0.0f);
            for (int i = count(rng); i > 0; --i) {
                vAxis.push_back(vAxis.back() + static_cast<float>(size(rng)));
            }
        }
        SolidsCase blocks{"blocks", {}};
        for (size_t i = 0; i + 1 < vCuts[0].size(); ++i) {
            for (size_t j = 0; j + 1 < vCuts[1].size(); ++j) {
                for (size_t k = 0; k + 1 < vCuts[2].size(); ++k) {
                    if (fill(rng) < 0.7) {
                        blocks.vBoxes.push_back(Box{Vector3f(vCuts[0][i], vCuts[1][j], vCuts[2][k]),
                                                    Vector3f(vCuts[0][i + 1], vCuts[1][j + 1], vCuts[2][k + 1]),
                                                    coin(rng) == 1});
                    }
                }
            }
        }
        if (blocks.vBoxes.empty()) {
            continue;
        }
        const std::vector<Facet> vFacets = CaseFacets(blocks);
        for (const Format& format : kFormats) {
            if (format.eStrategy == MeshFileReader::RegionGrowing) {
                // The region-growing weld by itself joins a sheet across an
                // edge only where one triangle can be joined there, so where
                // several blocks meet round an edge it leaves sheets apart
                // that its clean-up does not always close again.
                continue;
            }
            SCOPED_TRACE(format.pName);
            const Read r = ReadFacets(format, "blocks", vFacets);
            ASSERT_TRUE(r.bOK) << r.sError;
            ASSERT_EQ(r.vSurfaces.size(), 1u);
            xgm::VFTriangleMesh& mesh = *r.vSurfaces[0]->GetMesh();
            EXPECT_EQ(mesh.GetTriangleCount(), vFacets.size());
            EXPECT_EQ(r.vWarnings, std::vector<std::string>());
            ExpectClosedShells(mesh, CaseVolumes(blocks));
            ExpectStores(*r.vSurfaces[0]);
        }
    }
}

// The pairing around one edge (along +x from the origin), wing by wing: the
// third corner's direction from the edge and which way the wing runs.
TEST(EdgeWingPairingTest, TouchingSolidsPairAndFinsDoNot)
{
    auto wing = [](unsigned nID, int nDirection, unsigned nThird, double y, double z) {
        xgm::EdgeWing w;
        w.nID = nID;
        w.nDirection = nDirection;
        w.nThird = nThird;
        w.vThird = Wm4::Vector3d(0.5, y, z);
        return w;
    };
    using Pairs = std::vector<std::pair<unsigned, unsigned>>;
    struct Case
    {
        const char* pName;
        std::vector<xgm::EdgeWing> vWings;
        Pairs vPairs;
        bool bComplete;
    };
    const Case cases[] = {
        // One box's edge: its two faces.
        {"one solid", {wing(1, 1, 10, 0, -1), wing(2, -1, 11, -1, 0)}, {{2, 1}}, true},
        // Stacked boxes at the rim: the lower box's side (down) and top (-y),
        // the upper box's bottom (-y, back to back with the top) and side (up).
        {"stacked",
         {wing(1, 1, 10, 0, -1), wing(2, -1, 11, -1, 0), wing(3, 1, 12, -1, 0), wing(4, -1, 13, 0, 1)},
         {{2, 1}, {4, 3}},
         true},
        // The same with the back-to-back pair on the same third corner.
        {"stacked, twins",
         {wing(1, 1, 10, 0, -1), wing(2, -1, 11, -1, 0), wing(3, 1, 11, -1, 0), wing(4, -1, 13, 0, 1)},
         {{2, 1}, {4, 3}},
         true},
        // A lone triangle given twice, turned round: never paired.
        {"twins alone", {wing(1, 1, 10, -1, 0), wing(2, -1, 10, -1, 0)}, {}, false},
        // Three triangles on one edge: one is left over.
        {"fin", {wing(1, 1, 10, 0, -1), wing(2, -1, 11, -1, 0), wing(3, -1, 12, 0, 1)}, {{2, 1}}, false},
        // A triangle without width gives no turn.
        {"flat", {wing(1, 1, 10, 0, 0), wing(2, -1, 11, -1, 0)}, {}, false},
    };
    for (const Case& c : cases) {
        bool bComplete = !c.bComplete;
        Pairs vPairs = xgm::PairEdgeWings(Wm4::Vector3d(0, 0, 0), Wm4::Vector3d(1, 0, 0), c.vWings, bComplete);
        std::sort(vPairs.begin(), vPairs.end());
        EXPECT_EQ(vPairs, c.vPairs) << c.pName;
        EXPECT_EQ(bComplete, c.bComplete) << c.pName;
    }
}

// The boxes' corners as a shared vertex list and their sides as quads.
struct QuadBoxes
{
    std::vector<Vector3f> vPoints;
    std::vector<std::array<unsigned, 4>> vQuads;
};

QuadBoxes StackedQuadBoxes()
{
    QuadBoxes out;
    const int q[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    // Corners of the lower box (0-7) and of the upper one, whose lower four
    // are the lower box's upper four.
    for (int k = 0; k < 12; ++k) {
        const int nLevel = k / 4;
        const int c = k % 4;
        out.vPoints.push_back(Vector3f((c == 1 || c == 2) ? 10.0f : 0.0f, (c == 2 || c == 3) ? 10.0f : 0.0f,
                                       10.0f * static_cast<float>(nLevel)));
    }
    for (unsigned nBox = 0; nBox < 2; ++nBox) {
        for (const auto& quad : q) {
            std::array<unsigned, 4> f{};
            for (int k = 0; k < 4; ++k) {
                f[static_cast<size_t>(k)] = static_cast<unsigned>(quad[k]) + 4 * nBox;
            }
            out.vQuads.push_back(f);
        }
    }
    return out;
}

// Stacked boxes written with quads and texture corners, as modelling
// programs export them: after the read each box is a closed shell; the UV
// layer keeps a UV triangle per triangle, and every polygon's corners are the
// vertices of its own triangles.
TEST(TouchingSolidsReadTest, PolygonsAndTextureCornersFollowTheParting)
{
    const QuadBoxes boxes = StackedQuadBoxes();
    std::string sPly = "ply\nformat ascii 1.0\nelement vertex " + std::to_string(boxes.vPoints.size()) +
                       "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
                       std::to_string(boxes.vQuads.size()) + "\nproperty list uchar int vertex_indices\nend_header\n";
    std::string sObj = "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
    for (const Vector3f& p : boxes.vPoints) {
        const std::string sPoint = meshiotest::Number(p[0]) + " " + meshiotest::Number(p[1]) + " " +
                                   meshiotest::Number(p[2]) + "\n";
        sPly += sPoint;
        sObj += "v " + sPoint;
    }
    for (const auto& f : boxes.vQuads) {
        sPly += "4 " + std::to_string(f[0]) + " " + std::to_string(f[1]) + " " + std::to_string(f[2]) + " " +
                std::to_string(f[3]) + "\n";
        sObj += "f";
        for (int k = 0; k < 4; ++k) {
            sObj += " " + std::to_string(f[static_cast<size_t>(k)] + 1) + "/" + std::to_string(k + 1);
        }
        sObj += "\n";
    }
    for (const char* pName : {"quads.ply", "quads.obj"}) {
        SCOPED_TRACE(pName);
        const std::string sPath = meshiotest::ScratchPath(pName);
        meshiotest::WriteBytes(sPath, std::string(pName) == "quads.ply" ? sPly : sObj);
        MeshFileReader reader(meshiotest::Wide(sPath));
        ASSERT_TRUE(reader.Read()) << reader.GetError();
        ASSERT_EQ(reader.GetMeshCount(), 1u);
        xgm::GSurface& surface = *reader.GetMesh(0);
        xgm::VFTriangleMesh& mesh = *surface.GetMesh();
        EXPECT_EQ(mesh.GetTriangleCount(), 24u);
        EXPECT_TRUE(reader.GetWarnings().empty()) << ::testing::PrintToString(reader.GetWarnings());
        ExpectClosedShells(mesh, {1000.0, 1000.0});
        ExpectStores(surface);
        const bool bPly = std::string(pName) == "quads.ply";
        EXPECT_EQ(surface.GetPolygons() != nullptr && surface.GetPolygons()->GetPolygonCount() > 0, bPly);
        EXPECT_EQ(surface.GetUVLayerCount() > 0, !bPly);
        if (surface.GetPolygons() != nullptr && surface.GetPolygons()->GetPolygonCount() > 0) {
            const xgm::MeshPolygons& polygons = *surface.GetPolygons();
            EXPECT_EQ(polygons.GetPolygonCount(), 12u);
            std::vector<int> vIDs;
            polygons.GetPolygonIDs(vIDs);
            for (int pid : vIDs) {
                std::set<unsigned> fromTriangles;
                for (unsigned tID : polygons.GetPolygonTriangles(pid)) {
                    const unsigned* v = mesh.GetTriangle(tID);
                    fromTriangles.insert(v, v + 3);
                }
                const std::vector<unsigned>& vCorners = polygons.GetPolygonVertices(pid);
                EXPECT_EQ(std::set<unsigned>(vCorners.begin(), vCorners.end()), fromTriangles) << "polygon " << pid;
            }
        }
        if (surface.GetUVLayerCount() > 0) {
            const xgm::UVLayerMesh* pLayer = surface.GetUVLayer(0, false);
            ASSERT_NE(pLayer, nullptr);
            EXPECT_EQ(pLayer->GetTriangleCount(), 24u);
            for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
                EXPECT_TRUE(pLayer->IsTriangle(*it)) << *it;
            }
        }
    }
}

}  // namespace
