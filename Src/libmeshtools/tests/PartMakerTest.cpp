// The open and solid part makers on polar patches (flat, tilted, domed,
// bowled, with a wavy rim, annuli) and on an icosphere: the planar test
// against the bounds diagonal, the boundary frame and its axis snapping, the
// projected and mirrored rim, Hard and Smooth by the part's height, the
// Membrane cap of a curved rim and the UVs and normals it gives, loop
// stepping, material subsets, fields left alone, the failures, solid parts
// scaled about their box centre, and a source surface that never changes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "VFTriangleMeshEditTestUtil.h"
#include "Parts/MeshPart.h"
#include "Parts/PartMaker.h"
#include "Parts/SolidPartMaker.h"
#include "base/BinarySerializer.h"
#include "geometry/Polygon2.h"
#include "image/Image.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh_processing/MeshUtilsCopies.h"
#include "mesh_processing/MeshUtilsEdits.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "wm4/Wm4Matrix3.h"

namespace {

using xgm::Frame3f;
using xgm::IDMap;
using xgm::GSurface;
using xgm::MeshPart;
using xgm::PartBoundary;
using xgm::PartMaker;
using xgm::SolidPartMaker;
using xgm::VFTriangleMesh;
using Wm4::Vector2f;
using Wm4::Vector3f;

const double kDeg = std::acos(-1.0) / 180.0;

// ---- Fixtures ---------------------------------------------------------------------------------

// A polar patch: rings i = nFirstRing..nRings at radius i / nRings, nSectors
// vertices each, and a centre vertex when nFirstRing is 0; placed at
// place(r, phi). With place (r cos phi, y, -r sin phi) its triangles face +y.
// Returns the ring of every triangle (the outer of its two rings).
using Placement = std::function<Vector3f(float r, float phi)>;

std::vector<int> MakePolarPatch(GSurface& surface, int nRings, int nSectors, const Placement& place,
                                int nFirstRing = 0, bool bFlip = false)
{
    VFTriangleMesh& mesh = *surface.GetMesh();
    const float fTwoPi = float(2.0 * std::acos(-1.0));
    std::vector<std::vector<unsigned>> rings(nRings + 1);
    for (int i = nFirstRing; i <= nRings; ++i) {
        const float r = float(i) / float(nRings);
        const int nCount = i == 0 ? 1 : nSectors;
        for (int j = 0; j < nCount; ++j)
            rings[i].push_back(mesh.AppendVertex(place(r, fTwoPi * float(j) / float(nSectors))));
    }
    std::vector<int> vTriangleRing;
    auto add = [&](unsigned a, unsigned b, unsigned c, int nRing) {
        const unsigned t = bFlip ? mesh.AppendTriangle(a, c, b) : mesh.AppendTriangle(a, b, c);
        if (t >= vTriangleRing.size())
            vTriangleRing.resize(t + 1, -1);
        vTriangleRing[t] = nRing;
    };
    for (int i = nFirstRing + 1; i <= nRings; ++i) {
        for (int j = 0; j < nSectors; ++j) {
            const int k = (j + 1) % nSectors;
            if (i == 1) {
                add(rings[0][0], rings[1][j], rings[1][k], 1);
            } else {
                add(rings[i - 1][j], rings[i][j], rings[i][k], i);
                add(rings[i - 1][j], rings[i][k], rings[i - 1][k], i);
            }
        }
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
    return vTriangleRing;
}

std::set<unsigned> AllTriangles(const VFTriangleMesh& mesh)
{
    std::set<unsigned> out;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it)
        out.insert(*it);
    return out;
}

std::set<unsigned> TrianglesWithin(const std::vector<int>& vTriangleRing, int nRing)
{
    std::set<unsigned> out;
    for (size_t t = 0; t < vTriangleRing.size(); ++t) {
        if (vTriangleRing[t] >= 1 && vTriangleRing[t] <= nRing)
            out.insert(unsigned(t));
    }
    return out;
}

uint64_t SurfaceHash(const GSurface& surface)
{
    xgm::BinarySerializer s;
    surface.Store(s);
    uint64_t h = 1469598103934665603ull;
    for (unsigned char b : s.GetBuffer())
        h = (h ^ b) * 1099511628211ull;
    return h;
}

float Diagonal(const Wm4::AxisAlignedBox3f& box)
{
    return Vector3f(box.Max[0] - box.Min[0], box.Max[1] - box.Min[1], box.Max[2] - box.Min[2]).Length();
}

// The planar embedding: UVs are the rim projected into the frame's plane,
// mirrored across their centroid's u when the projection runs clockwise,
// and always counter-clockwise; every normal is the frame's Z axis. Returns
// whether the projection was mirrored.
bool ExpectProjectedRim(const PartMaker& maker)
{
    const PartBoundary& boundary = maker.GetBoundary();
    const VFTriangleMesh& mesh = *maker.GetPartSurface().GetMesh();
    const Frame3f& frame = maker.GetBoundaryFrame();
    const size_t n = boundary.m_vLoop.size();
    EXPECT_EQ(boundary.m_vUVs.size(), n);
    EXPECT_EQ(boundary.m_vNormals.size(), n);
    if (boundary.m_vUVs.size() != n || boundary.m_vNormals.size() != n)
        return false;
    xgm::Polygon2f projected, uvs;
    for (size_t k = 0; k < n; ++k) {
        projected.AppendVertex(frame.ToPlaneUV(mesh.GetVertexRef(boundary.m_vLoop[k]), 2));
        uvs.AppendVertex(boundary.m_vUVs[k]);
    }
    const bool bMirrored = projected.IsClockwise();
    EXPECT_TRUE(uvs.IsCounterClockwise());
    const float cu = projected.VertexCentroid().X();
    for (size_t k = 0; k < n; ++k) {
        const Vector2f p = projected.GetVertex(unsigned(k));
        const Vector2f expected = bMirrored ? Vector2f(2.0f * cu - p.X(), p.Y()) : p;
        EXPECT_NEAR(boundary.m_vUVs[k].X(), expected.X(), 1e-5f) << k;
        EXPECT_NEAR(boundary.m_vUVs[k].Y(), expected.Y(), 1e-5f) << k;
        EXPECT_EQ(boundary.m_vNormals[k], frame.GetZAxis()) << k;
    }
    return bMirrored;
}

Vector3f FlatXZ(float r, float phi)
{
    return Vector3f(r * std::cos(phi), 0.0f, -r * std::sin(phi));
}

// ---- Planar rims ---------------------------------------------------------------------------------

// Discs facing each world axis, turned by a small angle: within 1 degree the
// frame's axes snap to the world axes in the order the axis asks for.
TEST(PartMakerPlanar, FlatDiscRimIsProjectedAndSnapsNearWorldPlanes)
{
    struct Case
    {
        int nAxis;         // the disc faces +X, +Y or +Z before the turn
        double fTurn;      // degrees, about an axis in the disc's plane
        bool bSnapped;
    };
    const Case cases[] = {
        {1, 0.0, true}, {1, 0.5, true}, {1, 0.9, true}, {1, 2.0, false}, {1, 30.0, false},
        {0, 0.5, true}, {0, 3.0, false}, {2, 0.5, true}, {2, 3.0, false},
    };
    const Vector3f X = Vector3f::UNIT_X, Y = Vector3f::UNIT_Y, Z = Vector3f::UNIT_Z;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "axis " << c.nAxis << " turn " << c.fTurn);
        // Y-facing disc, turned about X, then carried onto the wanted axis.
        Wm4::Matrix3f turn, carry = Wm4::Matrix3f::IDENTITY;
        turn.FromAxisAngle(X, float(c.fTurn * kDeg));
        if (c.nAxis == 0)
            carry.FromAxisAngle(Z, float(-90.0 * kDeg));
        else if (c.nAxis == 2)
            carry.FromAxisAngle(X, float(90.0 * kDeg));
        const Wm4::Matrix3f R = carry * turn;
        GSurface surface;
        const std::vector<int> rings =
            MakePolarPatch(surface, 8, 24, [&](float r, float phi) { return R * FlatXZ(r, phi); });
        const uint64_t nHash = SurfaceHash(surface);
        PartMaker maker;
        maker.SetSurface(&surface);
        std::set<unsigned> selection = TrianglesWithin(rings, 5);
        selection.insert(1000000);  // not a triangle: left out
        ASSERT_TRUE(maker.SetSelection(selection));
        ASSERT_TRUE(maker.IsValid());
        EXPECT_TRUE(maker.IsPlanar());
        EXPECT_EQ(maker.GetFillSurface().GetVertexCount(), 0u);
        EXPECT_EQ(maker.GetBoundaryLoops().size(), 1u);
        EXPECT_EQ(maker.GetPartSurface().GetMesh()->GetTriangleCount(), 24u * 9u);

        const Frame3f& frame = maker.GetBoundaryFrame();
        const Vector3f vNormal = R * Y;
        EXPECT_NEAR(std::fabs(frame.GetZAxis().Dot(vNormal)), 1.0f, 1e-3f);
        if (c.bSnapped) {
            const Vector3f expected[3][3] = {{Y, Z, X}, {X, Z, Y}, {X, Y, Z}};
            for (int a = 0; a < 3; ++a)
                EXPECT_EQ(frame.GetAxis(a), expected[c.nAxis][a]) << a;
        } else {
            EXPECT_NEAR(std::fabs(frame.GetZAxis().Dot(vNormal)), 1.0f, 1e-6f);
        }
        // Origin: the rim's centroid, the world origin here.
        EXPECT_LT(frame.GetOrigin().Length(), 1e-5f);
        ExpectProjectedRim(maker);
        EXPECT_EQ(maker.GetBoundary().m_nType, PartBoundary::Smooth);
        EXPECT_EQ(SurfaceHash(surface), nHash);
    }
}

// Seen through the snapped frame (X, Z, Y), a rim facing +Y runs clockwise and
// is mirrored; the same rim facing -Y runs counter-clockwise and is kept.
TEST(PartMakerPlanar, ClockwiseProjectionIsMirrored)
{
    for (bool bFlip : {false, true}) {
        GSurface surface;
        MakePolarPatch(surface, 4, 16, FlatXZ, 0, bFlip);
        PartMaker maker;
        maker.SetSurface(&surface);
        ASSERT_TRUE(maker.SetSelection(AllTriangles(*surface.GetMesh())));
        ASSERT_TRUE(maker.IsValid());
        EXPECT_EQ(maker.GetBoundaryFrame().GetZAxis(), Vector3f::UNIT_Y);
        EXPECT_EQ(ExpectProjectedRim(maker), !bFlip) << bFlip;
    }
}

// A rim whose vertices alternate dz above and below its plane is planar while
// dz stays below 0.005 of the bounds diagonal.
TEST(PartMakerPlanar, PlanarMeansWithinHalfAPercentOfTheDiagonal)
{
    struct Case
    {
        float fRatio;  // dz / (0.005 diagonal)
        bool bPlanar;
    };
    for (const Case& c : {Case{0.0f, true}, Case{0.9f, true}, Case{1.1f, false}, Case{3.0f, false}}) {
        // The diagonal of the 2 x 2dz x 2 box: sqrt(8 + 4 dz^2).
        float dz = 0.0f;
        for (int i = 0; i < 20; ++i)
            dz = c.fRatio * 0.005f * std::sqrt(8.0f + 4.0f * dz * dz);
        const int nSectors = 24;
        GSurface surface;
        MakePolarPatch(surface, 4, nSectors, [&](float r, float phi) {
            Vector3f p = FlatXZ(r, phi);
            if (r == 1.0f) {
                const int j = int(std::lround(phi / (2.0 * std::acos(-1.0)) * nSectors));
                p.Y() = (j % 2 == 0) ? dz : -dz;
            }
            return p;
        });
        PartMaker maker;
        maker.SetSurface(&surface);
        ASSERT_TRUE(maker.SetSelection(AllTriangles(*surface.GetMesh())));
        EXPECT_EQ(maker.IsPlanar(), c.bPlanar) << c.fRatio;
        EXPECT_TRUE(maker.IsValid()) << c.fRatio;
        // A capped rim keeps a fill; a planar one none.
        EXPECT_EQ(maker.GetFillSurface().GetVertexCount() == 0, c.bPlanar) << c.fRatio;
    }
}

// A planar rim with the part rising above it along the frame's Z (+Y after
// snapping): Hard beyond 1 % of the bounds diagonal, Smooth within it or on
// the other side.
TEST(PartMakerPlanar, HeightAboveTheRimDecidesHardOrSmooth)
{
    struct Case
    {
        float fHeight;  // of the centre, as a fraction of the diagonal
        int32_t nType;
    };
    const Case cases[] = {
        {0.0f, PartBoundary::Smooth},  {0.009f, PartBoundary::Smooth}, {0.011f, PartBoundary::Hard},
        {0.2f, PartBoundary::Hard},    {-0.2f, PartBoundary::Smooth},  {-0.011f, PartBoundary::Smooth},
    };
    for (const Case& c : cases) {
        // The diagonal of the 2 x |h| x 2 box is sqrt(8 + h^2).
        float h = 0.0f;
        for (int i = 0; i < 20; ++i)
            h = c.fHeight * std::sqrt(8.0f + h * h);
        GSurface surface;
        MakePolarPatch(surface, 6, 24, [&](float r, float phi) {
            Vector3f p = FlatXZ(r, phi);
            p.Y() = h * (1.0f - r * r);
            return p;
        });
        PartMaker maker;
        maker.SetSurface(&surface);
        ASSERT_TRUE(maker.SetSelection(AllTriangles(*surface.GetMesh())));
        ASSERT_TRUE(maker.IsValid());
        ASSERT_TRUE(maker.IsPlanar());
        EXPECT_EQ(maker.GetBoundaryFrame().GetZAxis(), Vector3f::UNIT_Y);
        EXPECT_NEAR(Diagonal(maker.GetBounds()), std::sqrt(8.0f + h * h), 1e-5f);
        EXPECT_EQ(maker.GetBoundary().m_nType, c.nType) << c.fHeight;
    }
}

// ---- Curved rims ------------------------------------------------------------------------------------

// The cap of an icosphere above a wavy line: its rim is far from any plane,
// so the Membrane fill caps it and the boundary takes the fill's UVs and normals.
TEST(PartMakerCapped, CurvedRimTakesTheMembraneCapsUVsAndNormals)
{
    GSurface surface;
    edittest::AddIcosphere(*surface.GetMesh(), 3);
    MeshUtils::EstimateNormals(*surface.GetMesh(), 1, false);
    const VFTriangleMesh& source = *surface.GetMesh();
    std::set<unsigned> selection;
    for (auto it = source.TrianglesBegin(); it != source.TrianglesEnd(); ++it) {
        Vector3f p[3];
        source.GetTriVertices(*it, p);
        const Vector3f c = (p[0] + p[1] + p[2]) / 3.0f;
        if (c.Y() > 0.3f + 0.25f * std::sin(2.0f * std::atan2(c.Z(), c.X())))
            selection.insert(*it);
    }
    const uint64_t nHash = SurfaceHash(surface);
    PartMaker maker;
    maker.SetSurface(&surface);
    ASSERT_TRUE(maker.SetSelection(selection));
    ASSERT_EQ(maker.GetBoundaryLoops().size(), 1u);
    EXPECT_FALSE(maker.IsPlanar());
    EXPECT_EQ(maker.GetHoleFiller().GetFillType(), xgm::HoleFiller::Membrane);
    ASSERT_TRUE(maker.IsValid());

    const VFTriangleMesh& fill = maker.GetFillSurface();
    ASSERT_GT(fill.GetTriangleCount(), 0u);
    ASSERT_TRUE(fill.HasUVSet(0));
    const PartBoundary& boundary = maker.GetBoundary();
    ASSERT_EQ(boundary.m_vLoop.size(), maker.GetBoundaryLoops()[0].size());
    ASSERT_TRUE(boundary.HasValidUVs());
    for (size_t k = 0; k < boundary.m_vLoop.size(); ++k) {
        const unsigned f = maker.GetFillVertexMap().GetNew(boundary.m_vLoop[k]);
        ASSERT_TRUE(fill.IsVertex(f)) << k;
        Vector2f uv;
        ASSERT_TRUE(fill.GetUV(f, 0, uv));
        EXPECT_EQ(boundary.m_vUVs[k], uv) << k;
        Vector3f n;
        fill.GetNormal(f, n);
        EXPECT_EQ(boundary.m_vNormals[k], n) << k;
    }
    EXPECT_TRUE(boundary.IsUVLoopSimple());

    MeshPart part;
    ASSERT_TRUE(maker.GetPart(part));
    EXPECT_EQ(part.m_nPartType, 0u);
    EXPECT_EQ(part.m_Boundary.m_vUVs, boundary.m_vUVs);
    EXPECT_EQ(part.m_Boundary.m_vLoop, boundary.m_vLoop);
    EXPECT_EQ(part.Mesh().GetTriangleCount(), unsigned(selection.size()));
    EXPECT_EQ(SurfaceHash(surface), nHash);
}

// ---- Loop stepping ------------------------------------------------------------------------------------

// An annulus with a flat outer rim and a wavy, raised inner rim: the planar
// decision and the frame come from the longer outer rim and stay when the
// inner rim is chosen, which is then projected like the outer one.
TEST(PartMakerLoops, SteppingEmbedsTheOtherLoopWithTheLongestLoopsDecision)
{
    GSurface surface;
    MakePolarPatch(surface, 10, 32, [](float r, float phi) {
        Vector3f p = FlatXZ(r, phi);
        const float w = (1.0f - r) / 0.7f;
        p.Y() = 0.15f * w * (1.0f + std::sin(2.0f * phi));
        return p;
    }, 3);
    PartMaker maker;
    maker.SetSurface(&surface);
    ASSERT_TRUE(maker.SetSelection(AllTriangles(*surface.GetMesh())));
    ASSERT_EQ(maker.GetBoundaryLoops().size(), 2u);
    const unsigned nOuter = maker.GetBoundaryLoopIndex();
    const unsigned nInner = 1 - nOuter;
    const VFTriangleMesh& part = *maker.GetPartSurface().GetMesh();
    EXPECT_NEAR(part.GetVertexRef(maker.GetBoundaryLoops()[nOuter][0]).Length(), 1.0f, 1e-5f);
    EXPECT_TRUE(maker.IsPlanar());
    ASSERT_TRUE(maker.IsValid());
    EXPECT_EQ(maker.GetBoundary().m_vLoop.size(), 32u);
    const Frame3f frame = maker.GetBoundaryFrame();

    maker.SetBoundaryLoopIndex(nOuter + 1);
    EXPECT_EQ(maker.GetBoundaryLoopIndex(), nInner);
    // Setting the index alone does not invalidate.
    EXPECT_TRUE(maker.IsValid());
    EXPECT_EQ(maker.GetBoundary().m_nLoopIndex, int32_t(nOuter));
    maker.Invalidate();
    ASSERT_TRUE(maker.IsValid());
    const PartBoundary& boundary = maker.GetBoundary();
    EXPECT_EQ(boundary.m_nLoopIndex, int32_t(nInner));
    EXPECT_EQ(std::vector<unsigned>(boundary.m_vLoop.begin(), boundary.m_vLoop.end()),
              maker.GetBoundaryLoops()[nInner]);
    EXPECT_TRUE(maker.IsPlanar());
    EXPECT_EQ(maker.GetFillSurface().GetVertexCount(), 0u);
    EXPECT_EQ(std::memcmp(&maker.GetBoundaryFrame(), &frame, sizeof(Frame3f)), 0);
    ExpectProjectedRim(maker);
    // The raised inner part stands 0.3 above the outer rim's plane.
    EXPECT_EQ(boundary.m_nType, PartBoundary::Hard);
}

// ---- Materials --------------------------------------------------------------------------------------

// A flat disc whose UV layer shows material A on the inner rings, B on the
// middle ones and C outside; a selection of the inner rings gets only A.
TEST(PartMakerMaterials, OnlyTheMaterialsOfUVLayerZeroComeAlong)
{
    GSurface surface;
    const std::vector<int> rings = MakePolarPatch(surface, 6, 16, FlatXZ);
    VFTriangleMesh& mesh = *surface.GetMesh();
    std::shared_ptr<xgm::MaterialSet> pSet = surface.GetMaterialSet(true);
    const int32_t a = pSet->CreateMaterial("A")->GetID();
    const int32_t b = pSet->CreateMaterial("B")->GetID();
    const int32_t c = pSet->CreateMaterial("C")->GetID();
    MeshUtils::SetProjectedUVs(mesh, 0, 2, 0);
    xgm::UVLayerMesh* pLayer = surface.GetUVLayer(0, true);
    pLayer->BuildFromVertexUVs(mesh, a);
    for (size_t t = 0; t < rings.size(); ++t) {
        if (rings[t] >= 1)
            pLayer->SetTriangleGroup(unsigned(t), rings[t] <= 2 ? a : rings[t] <= 4 ? b : c);
    }
    const uint64_t nHash = SurfaceHash(surface);

    struct Case
    {
        int nRing;
        std::vector<std::string> names;
    };
    for (const Case& cs : {Case{2, {"A"}}, Case{4, {"A", "B"}}, Case{6, {"A", "B", "C"}}}) {
        PartMaker maker;
        maker.SetSurface(&surface);
        ASSERT_TRUE(maker.SetSelection(TrianglesWithin(rings, cs.nRing)));
        MeshPart part;
        ASSERT_TRUE(maker.GetPart(part));
        std::shared_ptr<xgm::MaterialSet> pPartSet = part.Surface().GetMaterialSet();
        ASSERT_NE(pPartSet, nullptr);
        ASSERT_NE(pPartSet, pSet);
        EXPECT_EQ(pPartSet->GetMaterialCount(), cs.names.size()) << cs.nRing;
        for (const std::string& sName : cs.names)
            EXPECT_NE(pPartSet->FindMaterial(sName), nullptr) << sName;
    }
    EXPECT_EQ(pSet->GetMaterialCount(), 3u);
    EXPECT_EQ(SurfaceHash(surface), nHash);

    // Without a UV layer the part gets no material set.
    GSurface plain;
    MakePolarPatch(plain, 3, 8, FlatXZ);
    plain.GetMaterialSet(true)->CreateMaterial("A");
    PartMaker maker;
    maker.SetSurface(&plain);
    ASSERT_TRUE(maker.SetSelection(AllTriangles(*plain.GetMesh())));
    MeshPart part;
    ASSERT_TRUE(maker.GetPart(part));
    EXPECT_EQ(part.Surface().GetMaterialSet(), nullptr);
}

// ---- The part handed out and the failures -------------------------------------------------------------

MeshPart MarkedPart()
{
    MeshPart part;
    part.m_Frame = Frame3f(Vector3f(7, 8, 9));
    part.m_pIcon = std::make_shared<xgm::Image>(0, 0, 4);
    part.m_nUnits = 3;
    part.m_bFixedSizeHint = true;
    part.m_nAppendOperationPreference = 2;
    part.m_nPartType = 5;
    return part;
}

void ExpectMarksKept(const MeshPart& part, const MeshPart& marked)
{
    EXPECT_EQ(std::memcmp(&part.m_Frame, &marked.m_Frame, sizeof(Frame3f)), 0);
    EXPECT_EQ(part.m_pIcon, marked.m_pIcon);
    EXPECT_EQ(part.m_nUnits, 3);
    EXPECT_TRUE(part.m_bFixedSizeHint);
    EXPECT_EQ(part.m_nAppendOperationPreference, 2);
}

TEST(PartMakerPart, GetPartLeavesFrameIconUnitsHintAndPreference)
{
    GSurface surface;
    MakePolarPatch(surface, 3, 12, FlatXZ);
    PartMaker maker;
    maker.SetSurface(&surface);
    ASSERT_TRUE(maker.SetSelection(AllTriangles(*surface.GetMesh())));
    const MeshPart marked = MarkedPart();
    MeshPart part = marked;
    ASSERT_TRUE(maker.GetPart(part));
    EXPECT_EQ(part.m_nPartType, 0u);
    ExpectMarksKept(part, marked);
    EXPECT_EQ(part.m_Boundary.m_vNormals, maker.GetBoundary().m_vNormals);
    EXPECT_EQ(part.Mesh().GetVertexCount(), surface.GetMesh()->GetVertexCount());
}

TEST(PartMakerPart, FailuresLeaveThePartAlone)
{
    // A closed surface has no rim.
    GSurface sphere;
    edittest::AddIcosphere(*sphere.GetMesh(), 1);
    PartMaker closed;
    closed.SetSurface(&sphere);
    EXPECT_FALSE(closed.SetSelection(AllTriangles(*sphere.GetMesh())));
    EXPECT_FALSE(closed.IsValid());
    MeshPart part = MarkedPart();
    EXPECT_FALSE(closed.GetPart(part));
    EXPECT_EQ(part.m_nPartType, 5u);
    EXPECT_EQ(part.Mesh().GetVertexCount(), 0u);

    // An empty selection, or one of ids that are not triangles, has no rim either.
    PartMaker empty;
    empty.SetSurface(&sphere);
    EXPECT_FALSE(empty.SetSelection({}));
    EXPECT_FALSE(empty.SetSelection({100000, 0xFFFFFFFFu}));
    EXPECT_FALSE(empty.IsValid());
    EXPECT_TRUE(empty.GetBoundaryLoops().empty());

    // No source surface.
    PartMaker bare;
    EXPECT_FALSE(bare.SetSelection({0, 1}));
    EXPECT_FALSE(bare.IsValid());

    // Two separate curved caps: the longest rim is not planar and the hole
    // filler refuses the unconnected triangles. The selection is still
    // accepted; the maker stays invalid and hands out nothing.
    GSurface surface;
    edittest::AddIcosphere(*surface.GetMesh(), 3);
    const VFTriangleMesh& source = *surface.GetMesh();
    std::set<unsigned> selection;
    for (auto it = source.TrianglesBegin(); it != source.TrianglesEnd(); ++it) {
        Vector3f p[3];
        source.GetTriVertices(*it, p);
        const Vector3f c = (p[0] + p[1] + p[2]) / 3.0f;
        const float fWave = 0.25f * std::sin(2.0f * std::atan2(c.Z(), c.X()));
        if (c.Y() > 0.3f + fWave || c.Y() < -0.7f)
            selection.insert(*it);
    }
    PartMaker maker;
    maker.SetSurface(&surface);
    EXPECT_TRUE(maker.SetSelection(selection));
    EXPECT_EQ(maker.GetBoundaryLoops().size(), 2u);
    EXPECT_FALSE(maker.IsPlanar());
    EXPECT_FALSE(maker.IsValid());
    EXPECT_FALSE(maker.GetPart(part));
    EXPECT_EQ(part.m_nPartType, 5u);
}

// Loop entries without a fill partner copy the nearest entry that has one.
TEST(PartMakerPart, MissingEntriesCopyTheNearestLoopVertex)
{
    VFTriangleMesh mesh;
    // Loop positions along x: 0, 1, 2.5, 4, 10.
    const float xs[] = {0.0f, 1.0f, 2.5f, 4.0f, 10.0f};
    std::vector<unsigned> vLoop;
    for (float x : xs)
        vLoop.push_back(mesh.AppendVertex(Vector3f(x, 0, 0)));
    struct Case
    {
        std::vector<bool> missing;
        std::vector<int> source;  // the entry each one ends up copying (-1: none)
        bool bOK;
    };
    const Case cases[] = {
        {{false, false, false, false, false}, {0, 1, 2, 3, 4}, true},
        // 2.5 is as near 1 as 4: the first wins; 10 takes 4.
        {{false, false, true, false, true}, {0, 1, 1, 3, 3}, true},
        // Missing neighbours do not give: 1 takes 0, 2.5 takes 4.
        {{false, true, true, false, false}, {0, 0, 3, 3, 4}, true},
        {{true, true, true, true, false}, {4, 4, 4, 4, 4}, true},
        {{true, true, true, true, true}, {-1, -1, -1, -1, -1}, false},
    };
    for (const Case& c : cases) {
        PartBoundary boundary;
        boundary.m_vLoop.assign(vLoop.begin(), vLoop.end());
        for (size_t k = 0; k < vLoop.size(); ++k) {
            boundary.m_vUVs.push_back(c.missing[k] ? Vector2f(-1, -1) : Vector2f(float(k), 0));
            boundary.m_vNormals.push_back(c.missing[k] ? Vector3f::ZERO : Vector3f(0, 0, float(k)));
        }
        EXPECT_EQ(PartMaker::CopyFromNearestLoopVertex(mesh, vLoop, c.missing, boundary), c.bOK);
        if (!c.bOK)
            continue;
        for (size_t k = 0; k < vLoop.size(); ++k) {
            EXPECT_EQ(boundary.m_vUVs[k], Vector2f(float(c.source[k]), 0)) << k;
            EXPECT_EQ(boundary.m_vNormals[k], Vector3f(0, 0, float(c.source[k]))) << k;
        }
    }
}

// ---- Solid parts -------------------------------------------------------------------------------------

TEST(SolidPartMaker, ScaleAboutTheBoxCentreAndExactCopy)
{
    GSurface surface;
    VFTriangleMesh& source = *surface.GetMesh();
    edittest::AddIcosphere(source, 2);
    MeshUtils::Translate(source, Vector3f(1.0f, -2.0f, 3.5f));
    MeshUtils::Scale(source, Vector3f(1.0f, 0.5f, 2.0f), Vector3f::ZERO);
    MeshUtils::EstimateNormals(source, 1, false);
    const uint64_t nHash = SurfaceHash(surface);

    SolidPartMaker maker;
    EXPECT_FALSE(maker.IsValid());
    EXPECT_TRUE(maker.SetSurface(&surface));
    std::set<unsigned> selection = AllTriangles(source);
    selection.insert(99999);
    ASSERT_TRUE(maker.SetSelection(selection));
    EXPECT_FALSE(maker.IsValid());
    const Wm4::AxisAlignedBox3f box = source.GetBounds();
    const Vector3f c(0.5f * (box.Min[0] + box.Max[0]), 0.5f * (box.Min[1] + box.Max[1]),
                     0.5f * (box.Min[2] + box.Max[2]));
    EXPECT_EQ(maker.GetFrame().GetOrigin(), c);
    EXPECT_NEAR(maker.GetFrame().GetZAxis().Dot(Vector3f::UNIT_Y), 1.0f, 1e-6f);

    const MeshPart marked = MarkedPart();
    MeshPart same = marked;
    same.m_Boundary.m_vLoop = {1, 2, 3};
    ASSERT_TRUE(maker.GetPart(same, 1.0));
    EXPECT_TRUE(maker.IsValid());
    EXPECT_EQ(same.m_nPartType, 1u);
    EXPECT_EQ(std::memcmp(&same.m_Frame, &maker.GetFrame(), sizeof(Frame3f)), 0);
    EXPECT_EQ(same.m_Boundary.m_vLoop, std::vector<uint32_t>({1, 2, 3}));
    EXPECT_EQ(same.m_pIcon, marked.m_pIcon);
    EXPECT_EQ(same.m_nUnits, 3);
    EXPECT_TRUE(same.m_bFixedSizeHint);
    EXPECT_EQ(same.m_nAppendOperationPreference, 2);

    MeshPart doubled;
    ASSERT_TRUE(maker.GetPart(doubled, 2.0));
    const VFTriangleMesh& copy = same.Mesh();
    const VFTriangleMesh& big = doubled.Mesh();
    ASSERT_EQ(copy.GetVertexCount(), source.GetVertexCount());
    ASSERT_EQ(big.GetVertexCount(), source.GetVertexCount());
    ASSERT_EQ(big.GetTriangleCount(), source.GetTriangleCount());
    const IDMap& map = maker.GetPartVertexMap();
    for (auto it = source.VerticesBegin(); it != source.VerticesEnd(); ++it) {
        const unsigned v = map.GetNew(*it);
        ASSERT_TRUE(copy.IsVertex(v));
        Vector3f p, n, q, m;
        source.GetVertex(*it, p, &n);
        copy.GetVertex(v, q, &m);
        EXPECT_EQ(std::memcmp(&p, &q, sizeof(p)), 0);
        EXPECT_EQ(std::memcmp(&n, &m, sizeof(n)), 0);
        const Vector3f expected = c + (p - c) * 2.0f;
        EXPECT_LT((big.GetVertexRef(v) - expected).Length(), 1e-5f);
    }
    const Wm4::AxisAlignedBox3f bigBox = big.GetBounds();
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(bigBox.Max[i] - bigBox.Min[i], 2.0f * (box.Max[i] - box.Min[i]), 1e-5f);
        EXPECT_NEAR(0.5f * (bigBox.Max[i] + bigBox.Min[i]), c[i], 1e-5f);
    }
    EXPECT_EQ(SurfaceHash(surface), nHash);
}

// A solid part is closed: the whole ball stays the copy it is, a cap gets its
// rim filled, a band between two latitudes both of its rims; each time the
// part encloses a volume of the sign of the ball's and the source is never
// changed.
TEST(SolidPartMaker, ASelectionWithRimsIsClosedIntoASolid)
{
    GSurface surface;
    VFTriangleMesh& source = *surface.GetMesh();
    edittest::AddIcosphere(source, 3);
    MeshUtils::EstimateNormals(source, 1, false);
    const uint64_t nHash = SurfaceHash(surface);
    const struct
    {
        const char* pName;
        float fLow, fHigh;  // the centroids' y within
        size_t nLoops;
    } cases[] = {{"whole ball", -2.0f, 2.0f, 0}, {"cap", 0.5f, 2.0f, 1}, {"band", -0.3f, 0.4f, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        std::set<unsigned> selection;
        for (auto it = source.TrianglesBegin(); it != source.TrianglesEnd(); ++it) {
            Vector3f p[3];
            source.GetTriVertices(*it, p);
            const float y = (p[0].Y() + p[1].Y() + p[2].Y()) / 3.0f;
            if (y > c.fLow && y < c.fHigh) {
                selection.insert(*it);
            }
        }
        SolidPartMaker maker;
        maker.SetSurface(&surface);
        ASSERT_TRUE(maker.SetSelection(selection));
        EXPECT_TRUE(maker.IsClosed());
        MeshPart part;
        ASSERT_TRUE(maker.GetPart(part, 1.0));
        const VFTriangleMesh& mesh = part.Mesh();
        EXPECT_EQ(mesh.CountOpenEdges(), 0u);
        if (c.nLoops == 0) {
            EXPECT_EQ(mesh.GetTriangleCount(), selection.size());
        } else {
            EXPECT_GT(mesh.GetTriangleCount(), selection.size());
        }
        double dVolume = 0.0;
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            Vector3f p[3];
            mesh.GetTriVertices(*it, p);
            dVolume += p[0].Dot(p[1].Cross(p[2])) / 6.0;
        }
        EXPECT_GT(dVolume, 0.0) << "wound outwards like the ball";
        EXPECT_EQ(SurfaceHash(surface), nHash);
    }

    // Nothing selected: no part.
    SolidPartMaker empty;
    empty.SetSurface(&surface);
    ASSERT_TRUE(empty.SetSelection({}));
    EXPECT_FALSE(empty.IsClosed());
    MeshPart part;
    EXPECT_FALSE(empty.GetPart(part, 1.0));
}

}  // namespace
