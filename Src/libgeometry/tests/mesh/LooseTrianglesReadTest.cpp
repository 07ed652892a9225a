// Files of loose triangles, of triangles touching only at their corners and
// of repeated faces, as downloads and coarse exports bring them, through
// every mesh reader: one triangle per distinct facet, never two triangles on
// the same three vertices, and every surface read can be stored and restored.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "MeshFormatsTestUtil.h"
#include "MeshIOTestUtil.h"
#include "base/BinarySerializer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/io/MeshFileReader.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshDebug.h"

namespace {

using meshiotest::AmfText;
using meshiotest::Facet;
using meshiotest::Index;
using meshiotest::Indexed;
using meshiotest::ObjText;
using meshiotest::OffText;
using meshiotest::PlyBytes;
using Wm4::Vector3f;
using xgm::MeshFileReader;

Facet MakeFacet(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    Facet f;
    f.v[0] = a;
    f.v[1] = b;
    f.v[2] = c;
    return f;
}

// Triangles far apart from each other, each a little different.
std::vector<Facet> LooseTriangles(int n)
{
    std::vector<Facet> v;
    for (int i = 0; i < n; ++i) {
        const Vector3f o(3.0f * static_cast<float>(i % 37), 3.0f * static_cast<float>(i / 37), 0.5f * (i % 5));
        v.push_back(MakeFacet(o, o + Vector3f(1.0f + 0.01f * (i % 7), 0, 0), o + Vector3f(0, 1, 0.25f)));
    }
    return v;
}

// A strip of triangles each sharing one corner with the next.
std::vector<Facet> CornerChain(int n)
{
    std::vector<Facet> v;
    Vector3f p(0, 0, 0);
    for (int i = 0; i < n; ++i) {
        const Vector3f q = p + Vector3f(2, 0, 0);
        v.push_back(MakeFacet(p, q, p + Vector3f(1, 1.5f, 0)));
        p = q;
    }
    return v;
}

// Six triangles around one shared vertex, no two sharing an edge.
std::vector<Facet> FanAtOneVertex()
{
    std::vector<Facet> v;
    const Vector3f c(0, 0, 0);
    for (int i = 0; i < 6; ++i) {
        const float a0 = static_cast<float>(i) * 1.0471976f;
        const float a1 = a0 + 0.5f;
        v.push_back(MakeFacet(c, Vector3f(std::cos(a0), std::sin(a0), 0), Vector3f(std::cos(a1), std::sin(a1), 0)));
    }
    return v;
}

// What a download brings: a closed 12-triangle box, a facet of it given
// again (once turned round), a long thin triangle and loose triangles.
std::vector<Facet> DownloadMix()
{
    std::vector<Facet> v = meshiotest::CubeFacets();
    v.push_back(v[3]);
    v.push_back(MakeFacet(v[5].v[0], v[5].v[2], v[5].v[1]));
    v.push_back(MakeFacet(Vector3f(5, 0, 0), Vector3f(65, 0, 0), Vector3f(35, 0.001f, 0)));
    for (const Facet& f : LooseTriangles(4)) {
        v.push_back(MakeFacet(f.v[0] + Vector3f(0, 10, 0), f.v[1] + Vector3f(0, 10, 0), f.v[2] + Vector3f(0, 10, 0)));
    }
    return v;
}

// One triangle given three times.
std::vector<Facet> RepeatedTriangle()
{
    const Facet f = LooseTriangles(1)[0];
    return {f, f, MakeFacet(f.v[1], f.v[0], f.v[2])};
}

// The reference: facets with three distinct corners, counted once per three
// positions in the same cyclic order (a facet turned round counts apart: it
// faces the other way).
size_t DistinctFacets(const std::vector<Facet>& vFacets)
{
    const Indexed indexed = Index(vFacets);
    std::set<std::array<unsigned, 3>> sets;
    for (std::array<unsigned, 3> face : indexed.vFaces) {
        if (face[0] == face[1] || face[1] == face[2] || face[0] == face[2]) {
            continue;
        }
        std::rotate(face.begin(), std::min_element(face.begin(), face.end()), face.end());
        sets.insert(face);
    }
    return sets.size();
}

struct Format
{
    const char* pName;
    const char* pSuffix;
    std::string (*write)(const std::vector<Facet>&);
    MeshFileReader::STLWeldStrategy eStrategy;
    bool bMergesRepeats;  // repeated facets share their vertices
};

std::string BinaryStl(const std::vector<Facet>& v) { return meshiotest::BinarySTL(v); }
std::string AsciiStl(const std::vector<Facet>& v) { return meshiotest::AsciiSTL(v); }
std::string AsciiPly(const std::vector<Facet>& v) { return PlyBytes(v, false); }
std::string BinaryPly(const std::vector<Facet>& v) { return PlyBytes(v, true); }

const Format kFormats[] = {
    {"binary STL, adaptive", "stl", BinaryStl, MeshFileReader::Adaptive, true},
    {"binary STL, merge vertices", "stl", BinaryStl, MeshFileReader::MergeVertices, true},
    {"binary STL, region growing", "stl", BinaryStl, MeshFileReader::RegionGrowing, true},
    {"binary STL, no welding", "stl", BinaryStl, MeshFileReader::NoWelding, false},
    {"ASCII STL, adaptive", "stl", AsciiStl, MeshFileReader::Adaptive, true},
    {"OBJ", "obj", ObjText, MeshFileReader::Adaptive, true},
    {"OFF", "off", OffText, MeshFileReader::Adaptive, true},
    {"ASCII PLY", "ply", AsciiPly, MeshFileReader::Adaptive, true},
    {"binary PLY", "ply", BinaryPly, MeshFileReader::Adaptive, true},
    {"AMF", "amf", AmfText, MeshFileReader::Adaptive, true},
};

// The STL builders that fall back to (or use) region growing.
bool GrowsRegions(const Format& format)
{
    return std::string(format.pSuffix) == "stl" && (format.eStrategy == MeshFileReader::Adaptive ||
                                                    format.eStrategy == MeshFileReader::RegionGrowing);
}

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

// Stores the surface and restores it into a fresh one; the restored mesh has
// the same counts.
void ExpectStoresAndRestores(const xgm::GSurface& surface)
{
    xgm::BinarySerializer s;
    ASSERT_TRUE(surface.Store(s)) << "a surface the reader gave cannot be stored";
    xgm::BinarySerializer in;
    ASSERT_TRUE(in.SetBuffer(s.GetBuffer()));
    xgm::GSurface restored;
    ASSERT_TRUE(restored.Restore(in)) << restored.GetRestoreError();
    EXPECT_EQ(restored.GetMesh()->GetTriangleCount(), surface.GetMesh()->GetTriangleCount());
    EXPECT_EQ(restored.GetMesh()->GetVertexCount(), surface.GetMesh()->GetVertexCount());
}

struct FileCase
{
    const char* pName;
    std::vector<Facet> (*facets)();
};

std::vector<Facet> One() { return LooseTriangles(1); }
std::vector<Facet> Ten() { return LooseTriangles(10); }
std::vector<Facet> Thousand() { return LooseTriangles(1000); }
std::vector<Facet> TenAtCorners() { return CornerChain(10); }

const FileCase kFiles[] = {
    {"one_loose", One},
    {"ten_loose", Ten},
    {"thousand_loose", Thousand},
    {"ten_touching_at_corners", TenAtCorners},
    {"fan_at_one_vertex", FanAtOneVertex},
    {"download_mix", DownloadMix},
    {"repeated_triangle", RepeatedTriangle},
};

TEST(LooseTrianglesReadTest, EveryReaderGivesOneStorableTrianglePerFacet)
{
    for (const Format& format : kFormats) {
        for (const FileCase& file : kFiles) {
            SCOPED_TRACE(std::string(format.pName) + ": " + file.pName);
            const std::vector<Facet> vFacets = file.facets();
            const Read r = ReadFacets(format, file.pName, vFacets);
            ASSERT_TRUE(r.bOK) << r.sError;
            ASSERT_EQ(r.vSurfaces.size(), 1u);
            const xgm::VFTriangleMesh& mesh = *r.vSurfaces[0]->GetMesh();
            EXPECT_TRUE(MeshDebug::CheckMeshTopology(mesh, false));
            EXPECT_TRUE(MeshDebug::CheckVertexRefCounts(mesh, false));
            EXPECT_FALSE(mesh.HasTwinTriangles());
            const size_t nDistinct = DistinctFacets(vFacets);
            if (nDistinct == vFacets.size()) {
                EXPECT_EQ(r.vWarnings, std::vector<std::string>()) << "nothing was left out";
            }
            if (!format.bMergesRepeats) {
                EXPECT_EQ(mesh.GetTriangleCount(), vFacets.size());
            } else if (GrowsRegions(format)) {
                // A repeated facet may become a sheet of its own, on vertices
                // of its own, and the hole it leaves is then closed; without
                // repeats the count is exact.
                EXPECT_GE(mesh.GetTriangleCount(), nDistinct);
                EXPECT_LE(mesh.GetTriangleCount(), vFacets.size() + (vFacets.size() - nDistinct));
            } else {
                EXPECT_EQ(mesh.GetTriangleCount(), nDistinct);
            }
            ExpectStoresAndRestores(*r.vSurfaces[0]);
        }
    }
}

// A repeated face is reported, with how many triangles were left out.
TEST(LooseTrianglesReadTest, RepeatedFacesAreLeftOutWithAWarning)
{
    for (const Format& format : kFormats) {
        if (!format.bMergesRepeats || GrowsRegions(format)) {
            continue;  // region growing puts a repeat on vertices of its own
        }
        SCOPED_TRACE(format.pName);
        const Read r = ReadFacets(format, "repeated", RepeatedTriangle());
        ASSERT_TRUE(r.bOK) << r.sError;
        // Of the three, the second repeats the first; the third, turned
        // round, faces the other way and stays, on vertices of its own.
        const std::string kWarning = "Left out 1 triangles that repeat the corners of another triangle in the same order";
        EXPECT_EQ(r.vWarnings, std::vector<std::string>{kWarning});
        ASSERT_EQ(r.vSurfaces.size(), 1u);
        EXPECT_EQ(r.vSurfaces[0]->GetMesh()->GetTriangleCount(), 2u);
        EXPECT_EQ(r.vSurfaces[0]->GetMesh()->GetVertexCount(), 6u);
    }
}

// A binary file of ten loose triangles whose header claims sixty million:
// far more than the file could hold, so the count is damaged and the file is
// refused, naming both counts, with no surface.
TEST(LooseTrianglesReadTest, ACountClaimingMillionsIsRefusedNamingBothCounts)
{
    std::string sBytes = meshiotest::BinarySTL(LooseTriangles(10));
    const uint32_t nClaimed = 60000000;
    for (int k = 0; k < 4; ++k) {
        sBytes[80 + k] = static_cast<char>((nClaimed >> (8 * k)) & 0xFF);
    }
    const std::string sPath = meshiotest::ScratchPath("claims_millions.stl");
    meshiotest::WriteBytes(sPath, sBytes);
    MeshFileReader reader(meshiotest::Wide(sPath));
    EXPECT_FALSE(reader.Read());
    EXPECT_EQ(reader.GetError(), "STL file is damaged: its header counts 60000000 facets, but the file holds 10");
    EXPECT_EQ(reader.GetMeshCount(), 0u);
    EXPECT_TRUE(reader.GetWarnings().empty());
}

// Seeded soups of loose triangles, corner-sharing fans and repeated facets
// on a coarse lattice (so that corners coincide exactly): the triangle count
// is the number of distinct facets, and the surface stores.
TEST(LooseTrianglesReadTest, RandomSoupsCountDistinctFacets)
{
    for (uint32_t nSeed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE("seed " + std::to_string(nSeed));
        std::mt19937 rng(nSeed);
        std::uniform_int_distribution<int> coord(0, 6);
        std::uniform_int_distribution<int> pick(0, 9);
        std::vector<Facet> vFacets;
        const int nFacets = 20 + static_cast<int>(nSeed) * 15;
        for (int i = 0; i < nFacets; ++i) {
            if (!vFacets.empty() && pick(rng) == 0) {
                vFacets.push_back(vFacets[static_cast<size_t>(rng() % vFacets.size())]);  // repeated
                continue;
            }
            Vector3f p[3];
            for (Vector3f& q : p) {
                q = Vector3f(static_cast<float>(coord(rng)), static_cast<float>(coord(rng)),
                             static_cast<float>(coord(rng)));
            }
            const Vector3f n = (p[1] - p[0]).Cross(p[2] - p[0]);
            if (n.Length() < 0.5f) {
                continue;  // no flat facets: the builders drop those
            }
            vFacets.push_back(MakeFacet(p[0], p[1], p[2]));
        }
        for (const Format& format : kFormats) {
            if (!format.bMergesRepeats) {
                continue;
            }
            SCOPED_TRACE(format.pName);
            const Read r = ReadFacets(format, "soup", vFacets);
            ASSERT_TRUE(r.bOK) << r.sError;
            ASSERT_EQ(r.vSurfaces.size(), 1u);
            const xgm::VFTriangleMesh& mesh = *r.vSurfaces[0]->GetMesh();
            EXPECT_FALSE(mesh.HasTwinTriangles());
            ExpectStoresAndRestores(*r.vSurfaces[0]);
            if (std::string(format.pSuffix) != "stl") {
                EXPECT_EQ(mesh.GetTriangleCount(), DistinctFacets(vFacets));
            } else {
                // The clean-up closes three-vertex holes the soup happens to
                // have; it never leaves out a facet.
                EXPECT_GE(mesh.GetTriangleCount(), DistinctFacets(vFacets));
            }
        }
    }
}

}  // namespace
