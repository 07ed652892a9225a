// The solid paste: a closed part (a tetrahedron with two face groups) placed
// on an icosphere by the drop frame, and appended as a separate shell.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "ChangeTestUtil.h"
#include "VFTriangleMeshEditTestUtil.h"
#include "Parts/MeshPasteSolid.h"
#include "geometry/Frame3.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshExpMap.h"
#include "mesh_processing/MeshUtilsCopies.h"

namespace {

using Wm4::Matrix3f;
using Wm4::Vector3f;
using xgm::Frame3f;
using xgm::GSurface;
using xgm::MeshExpMap;
using xgm::MeshPasteSolid;
using xgm::VFTriangleMesh;

// Marker for an index that names no element.
constexpr unsigned kInvalid = xgm::IMesh::InvalidID;

// An irregular tetrahedron facing outward, its first two triangles in group 1.
void MakePart(GSurface& part)
{
    // The tetrahedron is appended to the part's own mesh, so the part has to come in empty:
    // leftover triangles would shift which two land in group 1.
    VFTriangleMesh& mesh = *part.GetMesh();
    edittest::AddTetrahedron(mesh);
    for (auto it = mesh.BeginVertices(), itEnd = mesh.EndVertices(); it != itEnd; ++it) {
        const Vector3f p = mesh.GetVertexRef(*it);
        // The factors 0.1, 0.2 and 0.05 differ per axis, so a wrong rotation can't hide behind
        // symmetry. Their product, 0.001, is the determinant of the linear part; being positive,
        // it keeps the winding facing outward and shrinks the volume to a thousandth. The shift of
        // 0.3 in Z moves the part away from where it was built, so centring has something to do.
        mesh.SetVertex(*it, Vector3f(0.1f * p.X() + 0.02f * p.Y(), 0.2f * p.Y(), 0.05f * p.Z() + 0.3f));
    }
    // Counts in iteration order rather than by triangle ID. The split into groups 1 and 0 is what
    // lets the commit test expect two new groups.
    unsigned n = 0;
    for (auto it = mesh.BeginTriangles(), itEnd = mesh.EndTriangles(); it != itEnd; ++it, ++n) {
        mesh.SetTriangleGroup(*it, n < 2 ? 1 : 0);
    }
    *part.GetPolygons() = xgm::MeshPolygons(mesh);
}

// Sums the signed volumes of the tetrahedra that the origin forms with each triangle, which for a
// closed mesh gives the enclosed volume wherever the origin lies. For the corner tetrahedron with
// unit legs, the three faces through the origin give 0 and the slanted one gives 1/6. A mirrored
// mesh whose winding is not reversed gives the negated value.
float SignedVolume(const VFTriangleMesh& mesh)
{
    float v = 0.0f;
    for (auto it = mesh.BeginTriangles(), itEnd = mesh.EndTriangles(); it != itEnd; ++it) {
        Vector3f t[3];
        mesh.GetTriVertices(*it, t);
        v += t[0].Dot(t[1].Cross(t[2])) / 6.0f;
    }
    return v;
}

// What the base carries for the user: vertices with normals, triangles with
// both groups, polygons and UV layers (not the next-group counter).
std::string Content(GSurface& surface)
{
    const VFTriangleMesh& mesh = *surface.GetMesh();
    std::string s;
    // Appends raw bytes, so two strings are equal only when the values match bit for bit; no
    // tolerance hides a small drift after undo.
    auto Add = [&s](const void* p, size_t n) { s.append(static_cast<const char*>(p), n); };
    for (auto it = mesh.BeginVertices(), itEnd = mesh.EndVertices(); it != itEnd; ++it) {
        Vector3f p, n;
        mesh.GetVertex(*it, p, &n);
        // The ID goes in beside the data, so a vertex that returns under another number counts as
        // a difference.
        const unsigned vID = *it;
        Add(&vID, sizeof(vID));
        Add(&p, sizeof(p));
        Add(&n, sizeof(n));
    }
    for (auto it = mesh.BeginTriangles(), itEnd = mesh.EndTriangles(); it != itEnd; ++it) {
        const unsigned v[6] = {*it, mesh.GetTriangle(*it)[0], mesh.GetTriangle(*it)[1], mesh.GetTriangle(*it)[2],
                               mesh.GetTriangleGroup(*it), mesh.GetTriangleSecondaryGroup(*it)};
        Add(v, sizeof(v));
    }
    const changetest::Snapshot snap = changetest::TakeSnapshot(surface);
    Add(snap.polygons.data(), snap.polygons.size());
    for (const std::string& sLayer : snap.layers) {
        s += sLayer;
    }
    return s;
}

// Lists positions in iteration order, without IDs. Comparing two lists by index therefore assumes
// that both meshes are walked in the same order.
std::vector<Vector3f> Positions(const VFTriangleMesh& mesh)
{
    std::vector<Vector3f> v;
    for (auto it = mesh.BeginVertices(), itEnd = mesh.EndVertices(); it != itEnd; ++it) {
        v.push_back(mesh.GetVertexRef(*it));
    }
    return v;
}

// A ready paste on an icosphere. The map and the paste are given the addresses of sibling members,
// so a fixture must stay where it was built; a copy would hold a paste that was set up with the
// other fixture's base and map.
struct SolidFixture
{
    GSurface base;
    GSurface part;
    MeshExpMap map;
    MeshPasteSolid paste;

    explicit SolidFixture(const Frame3f& drop = Frame3f(Vector3f(0.0f, 0.0f, 1.0f)))
    {
        edittest::AddIcosphere(*base.GetMesh(), 3);
        *base.GetPolygons() = xgm::MeshPolygons(*base.GetMesh());
        MakePart(part);
        map.SetSurface(base.GetMesh());
        map.Reset();
        // The map needs a triangle to start from, so the one whose centroid lies nearest the drop
        // origin is searched for. Starting fBest at 1e30 lets the first triangle win at once; on a
        // tie the earlier one stays.
        unsigned tSeed = *base.GetMesh()->BeginTriangles();
        float fBest = 1e30f;
        for (auto it = base.GetMesh()->BeginTriangles(), itEnd = base.GetMesh()->EndTriangles(); it != itEnd; ++it) {
            Vector3f t[3];
            base.GetMesh()->GetTriVertices(*it, t);
            const float d = ((t[0] + t[1] + t[2]) / 3.0f - drop.GetOrigin()).Length();
            if (d < fBest) {
                fBest = d;
                tSeed = *it;
            }
        }
        map.Compute(drop, tSeed, 0.3f);
        // The base and the computed map go in before the part, the same order the other tests
        // follow.
        paste.SetBaseSurface(&base, &map);
        paste.SetPart(part);
    }
};

// The rotation turns +Y onto the frame's Z axis and +X onto its X axis; an
// opposite Z turns the part upside down.
TEST(MeshPasteSolid, PlacementRotationFollowsTheDropFrame)
{
    struct Case
    {
        const char* pName;
        Frame3f frame;
    };
    // These frames are right-handed, so a pure rotation can reach them: for the tilted one, (0.6,
    // 0.8, 0) cross (0, 0, 1) is (0.8, -0.6, 0). Its origin (1, 2, 3) plays no part in the
    // expected values, since a rotation carries directions only.
    const Case cases[] = {
        {"Z up along Y, X along X", Frame3f(Vector3f::ZERO, Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0))},
        {"Z opposite to Y", Frame3f(Vector3f::ZERO, Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0))},
        {"north pole", Frame3f(Vector3f(0, 0, 1))},
        {"tilted", Frame3f(Vector3f(1, 2, 3), Vector3f(0.6f, 0.8f, 0), Vector3f(0, 0, 1), Vector3f(0.8f, -0.6f, 0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        const Matrix3f R = MeshPasteSolid::ComputePlacementRotation(c.frame);
        EXPECT_LT((R * Vector3f(0, 1, 0) - c.frame.GetAxis(2)).Length(), 1e-5f);
        EXPECT_LT((R * Vector3f(1, 0, 0) - c.frame.GetAxis(0)).Length(), 1e-5f);
        // The two axis checks alone would also accept a matrix that mirrors the remaining
        // direction; a determinant of +1 rules that out.
        EXPECT_NEAR(1.0f, R.Determinant(), 1e-5f);
    }
    // The first frame maps +Y to +Y and +X to +X, which for a rotation leaves just the identity,
    // so its nine entries are checked directly.
    const Matrix3f R = MeshPasteSolid::ComputePlacementRotation(cases[0].frame);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(i == j ? 1.0f : 0.0f, R(i, j), 1e-6f) << "unrotated";
        }
    }
}

// Offset 0 and scale 1 put the centroid on the drop point; the offset lifts it
// along the normal; the scale grows the part about it.
TEST(MeshPasteSolid, PlacesTheCentroidAtTheDropPointAlongTheNormal)
{
    struct Case
    {
        float fOffset, fScale;
    };
    for (const Case& c : {Case{0.0f, 1.0f}, Case{0.1f, 1.0f}, Case{0.0f, 2.0f}, Case{-0.05f, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << "offset " << c.fOffset << " scale " << c.fScale);
        // A new fixture per case keeps the offset and scale of one case out of the next.
        SolidFixture f;
        f.paste.SetOffset(c.fOffset);
        f.paste.SetScale(c.fScale);
        bool bValid = false;
        const VFTriangleMesh* pResult = f.paste.GetResultMesh(&bValid);
        ASSERT_TRUE(bValid);
        EXPECT_EQ(MeshPasteSolid::StatusValid, f.paste.GetStatus());
        const Frame3f& seed = f.map.GetSeedFrame();
        const Vector3f vCentroid = MeshUtils::GetVertexCentroid(*pResult);
        // The offset counts as a plain distance here and is not multiplied by the scale. The
        // centred part has its centroid at zero, so scaling can't move the centroid: scale 0.5
        // with offset -0.05 still puts it exactly 0.05 below the drop point.
        EXPECT_LT((vCentroid - (seed.GetOrigin() + c.fOffset * seed.GetAxis(2))).Length(), 1e-5f);
        const Matrix3f R = f.paste.GetPlacementRotation();
        const VFTriangleMesh& centred = *f.paste.GetCentredPartSurface().GetMesh();
        for (auto it = centred.BeginVertices(), itEnd = centred.EndVertices(); it != itEnd; ++it) {
            // Scale and rotation act about the centroid first and the translation follows. The
            // same vertex ID is used in both meshes, so placing the part must keep its vertex
            // numbering.
            const Vector3f vExpected = c.fScale * (R * centred.GetVertexRef(*it)) + seed.GetOrigin() +
                                       c.fOffset * seed.GetAxis(2);
            EXPECT_LT((pResult->GetVertexRef(*it) - vExpected).Length(), 1e-5f);
        }
    }
}

// Flipping mirrors the centred part in X and keeps it facing outward;
// flipping back gives it back.
TEST(MeshPasteSolid, FlipMirrorsAndTwiceIsIdentity)
{
    SolidFixture f;
    const std::vector<Vector3f> vPlain = Positions(*f.paste.GetCentredPartSurface().GetMesh());
    const float fVolume = SignedVolume(*f.paste.GetCentredPartSurface().GetMesh());
    // With a volume of zero the later comparison would hold for either facing and prove nothing.
    ASSERT_NE(0.0f, fVolume);
    f.paste.SetFlip(true);
    const std::vector<Vector3f> vFlipped = Positions(*f.paste.GetCentredPartSurface().GetMesh());
    ASSERT_EQ(vPlain.size(), vFlipped.size());
    for (size_t i = 0; i < vPlain.size(); ++i) {
        EXPECT_LT((vFlipped[i] - Vector3f(-vPlain[i].X(), vPlain[i].Y(), vPlain[i].Z())).Length(), 1e-6f);
    }
    // Mirroring X negates the signed volume, so an equal value shows that the winding was reversed
    // along with it. The tolerance is tight because the part's volume is itself small.
    EXPECT_NEAR(fVolume, SignedVolume(*f.paste.GetCentredPartSurface().GetMesh()), 1e-7f);
    // The flipped part can be read straight after SetFlip, while the placed result still has to be
    // computed again.
    EXPECT_FALSE(f.paste.AreMeshesValid());
    f.paste.SetFlip(false);
    // Compared without a tolerance: flipping back must leave no rounding behind.
    EXPECT_EQ(vPlain, Positions(*f.paste.GetCentredPartSurface().GetMesh()));
}

// The commit appends a separate shell in newly allocated groups, removes and
// shares nothing, and undoes and redoes exactly.
TEST(MeshPasteSolid, CommitAppendsASeparateShellInNewGroups)
{
    SolidFixture f;
    VFTriangleMesh& mesh = *f.base.GetMesh();
    std::set<unsigned> oldGroups;
    for (auto it = mesh.BeginTriangles(), itEnd = mesh.EndTriangles(); it != itEnd; ++it) {
        oldGroups.insert(mesh.GetTriangleGroup(*it));
    }
    const std::string sBefore = Content(f.base);
    const unsigned nVertices = mesh.GetVertexCount(), nTriangles = mesh.GetTriangleCount();
    // Taken before the commit to tell old from new afterwards: a triangle ID at or above
    // nTriangleBound, or a vertex ID at or above nVertexBound, belongs to the appended shell.
    const unsigned nVertexBound = mesh.GetMaxVertexID(), nTriangleBound = mesh.GetMaxTriangleID();
    const std::vector<Vector3f> vOld = Positions(mesh);

    xgm::SurfaceChange change;
    ASSERT_TRUE(f.paste.GetChange(change));
    EXPECT_EQ(nullptr, f.paste.GetBaseSurface());
    const VFTriangleMesh& part = *f.part.GetMesh();
    EXPECT_EQ(nVertices + part.GetVertexCount(), mesh.GetVertexCount());
    EXPECT_EQ(nTriangles + part.GetTriangleCount(), mesh.GetTriangleCount());
    std::set<unsigned> newGroups;
    for (auto it = mesh.BeginTriangles(), itEnd = mesh.EndTriangles(); it != itEnd; ++it) {
        if (*it < nTriangleBound) {
            continue;
        }
        for (int j = 0; j < 3; ++j) {
            EXPECT_GE(mesh.GetTriangle(*it)[j], nVertexBound) << "a base vertex is shared";
        }
        newGroups.insert(mesh.GetTriangleGroup(*it));
    }
    // One new group for each of the part's groups, 0 and 1. A shell merged into a single group
    // would give 1 here.
    ASSERT_EQ(2u, newGroups.size());
    for (unsigned g : newGroups) {
        EXPECT_EQ(0u, oldGroups.count(g)) << "group " << g << " is the base's";
        EXPECT_NE(f.paste.GetReservedGroup(), g);
    }
    // The set is sorted, so its first entry is the smaller new group. The check thus also demands
    // that part group 0 gets a lower number than part group 1.
    EXPECT_EQ(f.paste.GetGroupMap().GetNew(0), *newGroups.begin());
    EXPECT_EQ(f.paste.GetGroupMap().GetNew(1), *newGroups.rbegin());

    const std::string sAfter = Content(f.base);
    // GetChange has already altered the base, so a round begins with the undo (false) and then
    // redoes (true). Repeating it three times catches a change that damages its own stored data
    // when applied.
    for (int nRound = 0; nRound < 3; ++nRound) {
        change.Apply(f.base, false, true);
        ASSERT_EQ(sBefore, Content(f.base)) << "undo " << nRound;
        ASSERT_EQ(vOld, Positions(mesh));
        change.Apply(f.base, true, true);
        ASSERT_EQ(sAfter, Content(f.base)) << "redo " << nRound;
    }
}

TEST(MeshPasteSolid, NothingToPlaceWithoutAMap)
{
    MeshPasteSolid paste;
    GSurface part;
    MakePart(part);
    paste.SetPart(part);
    // Starts as true so that the check below fails unless GetResultMesh really writes the flag.
    bool bValid = true;
    paste.GetResultMesh(&bValid);
    EXPECT_FALSE(bValid);
    EXPECT_EQ(MeshPasteSolid::StatusInvalid, paste.GetStatus());
    xgm::SurfaceChange change;
    EXPECT_FALSE(paste.GetChange(change));
}

}  // namespace
