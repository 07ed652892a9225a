// The element-placing tool: where each placement mode puts the frame on a
// cube with one face group per side and on an open cylinder, the frame
// modes, the offset, the mirror plane, and what a drop creates.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "CreationTools/CreateOrientedElementTool.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/PivotSO.h"
#include "ShellTestKit.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/VFTriangleMesh.h"

namespace fc {
namespace test {
namespace {

using V3 = Wm4::Vector3f;

// Tests the element-placing tool through its public calls: a ray or a mode change places a preview
// frame, and a drop hands that frame to CreateElement, which a recording subclass stores instead
// of building anything. Two meshes with known vertices, a grouped cube and an open tube, let the
// expected frames be worked out by hand. ElementRig::Start connects a tool to the rig's manager
// and a target and then activates it; modes, offset and mirror plane are set after that, because
// activation restores their defaults. Order inside a test matters, since the preview frame, the
// modes and the recorded drops carry over from one step to the next.
struct Created
{
    xgm::Frame3f frame;
    std::shared_ptr<SceneObject> pTarget;
};

/// Records what it is asked to create.
class RecordingElementTool : public CreateOrientedElementTool
{
public:
    void CreateElement(const xgm::Frame3f& frame, const std::shared_ptr<SceneObject>& pTarget) override
    {
        // The frame is stored by value, so a record stays as it was at the drop even after the
        // tool moves or clears its preview. The shared pointer keeps the target alive as long as
        // the record.
        vCreated.push_back({frame, pTarget});
    }
    std::vector<Created> vCreated;
};

// Sixteen cells across a side of length 2 give cells of 0.125, the source of expected values such
// as 0.125 (a vertex) and 0.0625 (an edge midpoint). Changing it moves those results and the
// number of rings between a hit and a group border.
constexpr int kCubeCells = 16;

/// The cube [-1, 1]^3, each side a 16 x 16 grid and a face group of its own.
std::shared_ptr<MeshSO> MakeGroupedCube()
{
    std::shared_ptr<MeshSO> pCube = MakeGridBoxObject(V3(-1, -1, -1), V3(1, 1, 1), kCubeCells);
    xgm::VFTriangleMesh& mesh = *pCube->GetSurface()->GetMesh();
    // Two triangles per cell: 2 * 16 * 16 = 512 on a side.
    const unsigned nPerSide = 2u * kCubeCells * kCubeCells;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        // Integer division turns the triangle ID into a side number: IDs 0 to 511 get group 1, 512
        // to 1023 group 2, and so on up to 6. This relies on the box builder appending one whole
        // side after another with no gaps in the IDs.
        mesh.SetTriangleGroup(*it, *it / nPerSide + 1);
    }
    return pCube;
}

/// A tube of radius 1 about the y axis from y = 0 to y = 2, open at both ends,
/// wound outwards.
std::shared_ptr<MeshSO> MakeOpenCylinder()
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    const int nSegments = 24, nRows = 16;
    // The bound is inclusive because 16 rows of quads need 17 rings of vertices, 0.125 apart in y.
    // The vertex at ring r and step s gets index r * 24 + s, which the triangle loop below counts
    // on.
    for (int r = 0; r <= nRows; ++r) {
        for (int s = 0; s < nSegments; ++s) {
            const double a = 2.0 * M_PI * s / nSegments;
            mesh.AppendVertex(V3(static_cast<float>(std::cos(a)), 2.0f * r / nRows, static_cast<float>(std::sin(a))));
        }
    }
    for (int r = 0; r < nRows; ++r) {
        for (int s = 0; s < nSegments; ++s) {
            // The modulo closes the tube at the seam. For r = 0, s = 23 it gives a = 23, b = 0, c
            // = 47 and d = 24; without it b would be 24, a vertex of the next ring.
            const unsigned a = r * nSegments + s, b = r * nSegments + (s + 1) % nSegments;
            const unsigned c = a + nSegments, d = b + nSegments;
            // The vertex order sets the outward side. At s = 0, a to c runs along +y and a to b
            // nearly along +z, and y cross z is +x, away from the axis.
            mesh.AppendTriangle(a, c, b);
            mesh.AppendTriangle(b, c, d);
        }
    }
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

struct ElementRig : ShellRig
{
    // The target should already be in the scene, as the callers here arrange. Settings belong
    // after this call: activation resets them, and an inactive tool ignores its setters.
    std::shared_ptr<RecordingElementTool> Start(const std::shared_ptr<SceneObject>& pTarget)
    {
        auto pTool = std::make_shared<RecordingElementTool>();
        pTool->SetToolManager(pManager);
        pTool->SetTargets({pTarget});
        pTool->Activate();
        return pTool;
    }
};

// Compares by distance, not per component, and a distance equal to the tolerance still passes.
bool Near(const V3& a, const V3& b, float fTolerance = 1e-4f) { return (a - b).Length() <= fTolerance; }

std::string Describe(const V3& v)
{
    return "(" + std::to_string(v[0]) + ", " + std::to_string(v[1]) + ", " + std::to_string(v[2]) + ")";
}

// ---- the placement table -----------------------------------------------------------------------

struct PlacementCase
{
    // Also becomes the test's name once the characters gtest does not accept are replaced, so two
    // cases must not differ in punctuation alone.
    const char* pName;
    // The raw number of the position mode, so that the table can also hold a value the tool does
    // not know, such as 9.
    int nMode;
    bool bCylinder;
    V3 vRayOrigin;
    // Need not have unit length; the test normalizes it before use.
    V3 vRayDirection;
    // When false, neither a hit nor a preview frame is expected, and the three fields below are
    // not read.
    bool bPlaces;
    V3 vOrigin;
    V3 vAxisY;
    // Applies to both the origin and the Y axis.
    float fTolerance;
};

// The table's cases are registered as Modes/PlacementTest, so the plain TEST cases that use the
// same suite name form a separate suite and take no parameter.
class PlacementTest : public ::testing::TestWithParam<PlacementCase>
{
};

TEST_P(PlacementTest, TheModePutsTheFrameWhereItSnaps)
{
    const PlacementCase& c = GetParam();
    ElementRig rig;
    const std::shared_ptr<MeshSO> pObject = c.bCylinder ? MakeOpenCylinder() : MakeGroupedCube();
    rig.pScene->AddSceneObject(pObject, false);
    auto pTool = rig.Start(pObject);
    pTool->SetPositionMode(c.nMode);
    pTool->UpdateFromRay(c.vRayOrigin, xgm::Normalized(c.vRayDirection));
    // ASSERT rather than EXPECT: on a mismatch the test must stop before it reads a preview frame
    // that was not placed. Both flags can be expected to agree here because the tool is new and
    // holds no earlier frame.
    ASSERT_EQ(pTool->HasHit(), c.bPlaces);
    ASSERT_EQ(pTool->HasPreviewFrame(), c.bPlaces);
    if (!c.bPlaces) {
        return;
    }
    const xgm::Frame3f& frame = pTool->GetPreviewFrame();
    EXPECT_TRUE(Near(frame.GetOrigin(), c.vOrigin, c.fTolerance)) << Describe(frame.GetOrigin());
    EXPECT_TRUE(Near(frame.GetAxisY(), c.vAxisY, c.fTolerance)) << Describe(frame.GetAxisY());
    EXPECT_EQ(pTool->GetHitObject(), pObject);
    // Every frame stays orthonormal and right-handed.
    EXPECT_TRUE(Near(frame.GetAxisX().Cross(frame.GetAxisY()), frame.GetZAxis(), 1e-4f));
}

const V3 kDown(0, -1, 0);
const V3 kUp(0, 1, 0);
// One over the square root of two. It describes the unit vector halfway between +x and +y, as at
// the border between the top and the side x = 1, and also the reverse of the normalized ray (-1,
// -1, 0).
const float kDiag = 0.70710678f;

INSTANTIATE_TEST_SUITE_P(
    Modes, PlacementTest,
    ::testing::Values(
        PlacementCase{"surface point", 0, false, V3(0.3f, 5, 0.2f), kDown, true, V3(0.3f, 1, 0.2f), kUp, 1e-4f},
        PlacementCase{"nearest vertex", 1, false, V3(0.1f, 5, 0.1f), kDown, true, V3(0.125f, 1, 0.125f), kUp, 1e-4f},
        PlacementCase{"edge point", 2, false, V3(0.01f, 5, 0.06f), kDown, true, V3(0, 1, 0.06f), kUp, 1e-4f},
        PlacementCase{"edge midpoint", 3, false, V3(0.01f, 5, 0.06f), kDown, true, V3(0, 1, 0.0625f), kUp, 1e-4f},
        PlacementCase{"group border within three rings", 5, false, V3(0.99f, 5, 0.3f), kDown, true,
                      V3(1, 1, 0.3f), V3(kDiag, kDiag, 0), 0.02f},
        PlacementCase{"no group border near: the surface point", 5, false, V3(0.3f, 5, 0.3f), kDown, true,
                      V3(0.3f, 1, 0.3f), kUp, 1e-4f},
        PlacementCase{"group centre", 6, false, V3(0.3f, 5, 0.7f), kDown, true, V3(0, 1, 0), kUp, 1e-4f},
        PlacementCase{"group border-loop centre", 7, false, V3(0.3f, 5, 0.7f), kDown, true, V3(0, 1, 0), kUp,
                      1e-4f},
        PlacementCase{"side group centre", 6, false, V3(5, 0.3f, 0.7f), V3(-1, 0, 0), true, V3(1, 0, 0),
                      V3(1, 0, 0), 1e-4f},
        PlacementCase{"boundary centre on a closed mesh", 8, false, V3(0.3f, 5, 0.3f), kDown, false, V3(), V3(),
                      0},
        PlacementCase{"midpoint along the ray", 10, false, V3(4.3f, 5, 0.3f), V3(-1, -1, 0), true,
                      V3(-0.35f, 0.35f, 0.3f), V3(kDiag, kDiag, 0), 1e-4f},
        PlacementCase{"midpoint along the normal", 11, false, V3(4.3f, 5, 0.3f), V3(-1, -1, 0), true,
                      V3(0.3f, 0, 0.3f), kUp, 1e-4f},
        PlacementCase{"box centre, world axes", 20, false, V3(0.3f, 5, 0.3f), kDown, true, V3(0, 0, 0), kUp,
                      1e-5f},
        PlacementCase{"ray past the object", 20, false, V3(3, 5, 0.3f), kDown, false, V3(), V3(), 0},
        PlacementCase{"unknown mode", 9, false, V3(0.3f, 5, 0.3f), kDown, false, V3(), V3(), 0},
        PlacementCase{"boundary centre far from the tube's ends", 8, true, V3(5, 1.0f, 0.05f), V3(-1, 0, 0),
                      false, V3(), V3(), 0}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) {
        std::string s = info.param.pName;
        for (char& ch : s) {
            // The cast matters because isalnum is undefined for negative char values. Spaces,
            // colons and apostrophes become underscores, since gtest accepts only letters, digits
            // and underscores in these names.
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return s;
    });

// The fitted loop normal of the cylinder has no side of its own: either
// direction along the axis is a correct result.
TEST(PlacementTest, TheCylinderLoopFrameLiesAlongTheAxis)
{
    ElementRig rig;
    const std::shared_ptr<MeshSO> pCylinder = MakeOpenCylinder();
    rig.pScene->AddSceneObject(pCylinder, false);
    auto pTool = rig.Start(pCylinder);
    pTool->SetPositionMode(CreateOrientedElementTool::SnapToBoundaryCenter);
    // With rows 0.125 high, 0.1 falls in the lowest row and 1.9 in the highest, so each hit lies
    // next to one open end and should snap to that end's centre.
    for (const float fY : {0.1f, 1.9f}) {
        pTool->UpdateFromRay(V3(5, fY, 0.05f), V3(-1, 0, 0));
        ASSERT_TRUE(pTool->HasHit()) << fY;
        const xgm::Frame3f& frame = pTool->GetPreviewFrame();
        EXPECT_TRUE(Near(frame.GetOrigin(), V3(0, fY < 1 ? 0.0f : 2.0f, 0), 1e-3f)) << Describe(frame.GetOrigin());
        EXPECT_NEAR(std::fabs(frame.GetAxisY()[1]), 1.0f, 1e-4f);
    }
    // In the middle of the tube no boundary lies within three rings.
    pTool->UpdateFromRay(V3(5, 1.0f, 0.05f), V3(-1, 0, 0));
    // The hit at y = 1 is eight rows from either end. The previous ray did place a frame, so this
    // also shows that a failed snap clears the hit flag.
    EXPECT_FALSE(pTool->HasHit());
}

// ---- snapping details --------------------------------------------------------------------------

TEST(PlacementTest, FaceCentreIsTheCentroidOfTheHitTriangle)
{
    ElementRig rig;
    const std::shared_ptr<MeshSO> pCube = MakeGroupedCube();
    rig.pScene->AddSceneObject(pCube, false);
    auto pTool = rig.Start(pCube);
    pTool->SetPositionMode(CreateOrientedElementTool::SnapToFaceCenter);
    const V3 vHit(0.3f, 1.0f, 0.2f);
    pTool->UpdateFromRay(V3(vHit[0], 5, vHit[2]), kDown);
    ASSERT_TRUE(pTool->HasHit());
    // The top-side triangle under the point, found by its own barycentric test.
    const xgm::VFTriangleMesh& mesh = *pCube->GetSurface()->GetMesh();
    V3 vExpected;
    int nFound = 0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* v = mesh.GetTriangle(*it);
        V3 p[3];
        for (int k = 0; k < 3; ++k) {
            mesh.GetVertex(v[k], p[k]);
        }
        // Keeps only the top side. A triangle of a neighbouring side can have two vertices at y =
        // 1 but not three. The exact comparison relies on the grid storing the top's height as
        // exactly 1.
        if (p[0][1] != 1.0f || p[1][1] != 1.0f || p[2][1] != 1.0f) {
            continue;
        }
        auto side = [&](const V3& a, const V3& b) {
            // The cross product in the xz plane; its sign tells on which side of the line from a
            // to b the hit lies.
            return (b[0] - a[0]) * (vHit[2] - a[2]) - (b[2] - a[2]) * (vHit[0] - a[0]);
        };
        const float s0 = side(p[0], p[1]), s1 = side(p[1], p[2]), s2 = side(p[2], p[0]);
        // Accepting both signs makes the test independent of the winding. The strict comparisons
        // leave out a triangle with the point on its border, so the later check for exactly one
        // match fails instead of comparing with an arbitrary neighbour.
        if ((s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0)) {
            vExpected = (p[0] + p[1] + p[2]) / 3.0f;
            ++nFound;
        }
    }
    ASSERT_EQ(nFound, 1);
    EXPECT_TRUE(Near(pTool->GetPreviewFrame().GetOrigin(), vExpected)) << Describe(pTool->GetPreviewFrame().GetOrigin());
    EXPECT_TRUE(Near(pTool->GetPreviewFrame().GetAxisY(), kUp));
}

// The edge modes turn the frame so that the edge runs along X; when both
// directions of the edge are equally far from the frame's Y axis, the
// reversed one (b to a, GetEdge order) becomes Y before the re-axing, which
// leaves a to b along X.
TEST(PlacementTest, EdgeModesRunTheEdgeAlongXAndTiesGoToTheReversedDirection)
{
    ElementRig rig;
    const std::shared_ptr<MeshSO> pCube = MakeGroupedCube();
    rig.pScene->AddSceneObject(pCube, false);
    auto pTool = rig.Start(pCube);
    pTool->SetPositionMode(CreateOrientedElementTool::SnapToEdgeMidpoint);
    const xgm::VFTriangleMesh& mesh = *pCube->GetSurface()->GetMesh();
    struct Case
    {
        V3 vHit;
        V3 vA, vB;  // the edge's ends
    };
    // The cell size, 1 / 8 = 0.125, so the two edges start at the centre of the top and are one
    // cell long.
    const float h = 1.0f / (kCubeCells / 2);
    // One edge along z and one along x, so that the two are judged against the same unturned frame
    // at different angles.
    for (const Case& c : {Case{V3(0.01f, 1, 0.06f), V3(0, 1, 0), V3(0, 1, h)},
                          Case{V3(0.06f, 1, 0.01f), V3(0, 1, 0), V3(h, 1, 0)}}) {
        pTool->UpdateFromRay(V3(c.vHit[0], 5, c.vHit[2]), kDown);
        ASSERT_TRUE(pTool->HasHit());
        const xgm::Frame3f& frame = pTool->GetPreviewFrame();
        EXPECT_TRUE(Near(frame.GetOrigin(), (c.vA + c.vB) * 0.5f)) << Describe(frame.GetOrigin());
        EXPECT_TRUE(Near(frame.GetAxisY(), kUp));
        const V3 vEdge = xgm::Normalized(c.vB - c.vA);
        // The absolute value checks only that X is parallel to the edge; the sign is worked out
        // and checked separately below.
        EXPECT_NEAR(std::fabs(frame.GetAxisX().Dot(vEdge)), 1.0f, 1e-5f) << Describe(frame.GetAxisX());
        // Which way: the nearer edge direction to the unturned Y axis; on a tie, -d.
        xgm::Frame3f unturned(V3(0, 0, 0));
        unturned.SetFromNormal(kUp);
        unsigned v[2], t[2];
        unsigned eID = xgm::IMesh::InvalidID;
        // The edge is searched for because the sign rule depends on the order in which GetEdge
        // returns its ends, which the positions alone do not tell. Either order is accepted as a
        // match. Leaving the loop at once keeps that edge's vertices in v for the code after it.
        for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
            mesh.GetEdge(*it, v, t);
            V3 a, b;
            mesh.GetVertex(v[0], a);
            mesh.GetVertex(v[1], b);
            if ((Near(a, c.vA, 1e-6f) && Near(b, c.vB, 1e-6f)) || (Near(a, c.vB, 1e-6f) && Near(b, c.vA, 1e-6f))) {
                eID = *it;
                break;
            }
        }
        ASSERT_NE(eID, xgm::IMesh::InvalidID);
        V3 a, b;
        mesh.GetVertex(v[0], a);
        mesh.GetVertex(v[1], b);
        const V3 d = xgm::Normalized(b - a);
        // The strict comparison sends a tie to -d. If d is perpendicular to the unturned Y axis,
        // both products are 0 and -d is chosen, so the X axis expected below is d, from a to b.
        const V3 vChosen = d.Dot(unturned.GetAxisY()) > (-d).Dot(unturned.GetAxisY()) ? d : -d;
        EXPECT_TRUE(Near(frame.GetAxisX(), -vChosen, 1e-5f)) << Describe(frame.GetAxisX());
    }
}

TEST(PlacementTest, LocalFrameAndExistingPivotKeepTheirAxes)
{
    ElementRig rig;
    const std::shared_ptr<MeshSO> pCube = MakeGroupedCube();
    rig.pScene->AddSceneObject(pCube, false);
    xgm::Frame3f local(V3(0.25f, -0.5f, 0.0f));
    // A turned and shifted frame, so that a result that merely used world axes or the box centre
    // would not match.
    local.Rotate(Wm4::Matrix3f(V3(0, 0, 1), 0.5f), true);
    pCube->SetFrame(local, false);
    auto pPivot = std::make_shared<PivotSO>();
    // The pivot stands above the cube at x = z = 0.6, so the vertical ray at that position meets
    // the pivot and then the cube.
    xgm::Frame3f pivotFrame(V3(0.6f, 3.0f, 0.6f));
    pivotFrame.Rotate(Wm4::Matrix3f(V3(1, 0, 0), 0.7f), true);
    pPivot->SetFrame(pivotFrame);
    rig.pScene->AddSceneObject(pPivot, false);
    auto pTool = rig.Start(pCube);

    pTool->SetPositionMode(CreateOrientedElementTool::LocalFrame);
    pTool->UpdateFromRay(V3(0.3f, 5, 0.3f), kDown);
    ASSERT_TRUE(pTool->HasHit());
    EXPECT_TRUE(Near(pTool->GetPreviewFrame().GetOrigin(), local.GetOrigin()));
    EXPECT_TRUE(Near(pTool->GetPreviewFrame().GetAxisX(), local.GetAxisX()));
    EXPECT_TRUE(Near(pTool->GetPreviewFrame().GetAxisY(), local.GetAxisY()));

    // The pivot is found anywhere in the scene; the cube is the hit object.
    pTool->SetPositionMode(CreateOrientedElementTool::ExistingPivot);
    pTool->UpdateFromRay(V3(0.6f, 5, 0.6f), kDown);
    ASSERT_TRUE(pTool->HasHit());
    EXPECT_TRUE(Near(pTool->GetPreviewFrame().GetOrigin(), pivotFrame.GetOrigin()));
    EXPECT_TRUE(Near(pTool->GetPreviewFrame().GetAxisY(), pivotFrame.GetAxisY()));
    EXPECT_EQ(pTool->GetHitObject(), pCube);
    // A ray that meets the cube but no pivot places nothing and keeps the frame.
    pTool->UpdateFromRay(V3(0.0f, 5, 0.0f), kDown);
    // The hit flag and the preview frame are separate states: a ray that places nothing clears the
    // first but leaves the last frame in place.
    EXPECT_FALSE(pTool->HasHit());
    EXPECT_TRUE(pTool->HasPreviewFrame());
    EXPECT_TRUE(Near(pTool->GetPreviewFrame().GetOrigin(), pivotFrame.GetOrigin()));
}

TEST(PlacementTest, FromLastToolTakesThePublishedFrameAtOnceOrNothing)
{
    ElementRig rig;
    const std::shared_ptr<MeshSO> pCube = MakeGroupedCube();
    rig.pScene->AddSceneObject(pCube, false);
    auto pTool = rig.Start(pCube);
    pTool->SetPositionMode(CreateOrientedElementTool::FromLastTool);
    EXPECT_FALSE(pTool->HasPreviewFrame()) << "no frame kept";
    // Leaves the mode again so that the later call is a real change of mode. That change, not a
    // ray, is what places the published frame.
    pTool->SetPositionMode(CreateOrientedElementTool::SurfacePoint);

    // A published frame whose Z axis is world X: Y-up makes world X its Y axis.
    xgm::Frame3f published(V3(4, 5, 6));
    published.SetFromNormal(V3(1, 0, 0));
    // Two frames are published, and the origin expected below is that of the first.
    rig.pManager->OnToolFramesPublished({published, xgm::Frame3f(V3(9, 9, 9))});
    pTool->SetPositionMode(CreateOrientedElementTool::FromLastTool);
    ASSERT_TRUE(pTool->HasPreviewFrame()) << "placed without a ray from the user";
    EXPECT_TRUE(Near(pTool->GetPreviewFrame().GetOrigin(), V3(4, 5, 6)));
    EXPECT_TRUE(Near(pTool->GetPreviewFrame().GetAxisY(), V3(1, 0, 0)));
    // The frame did not come from a ray, so there is no object to report.
    EXPECT_EQ(pTool->GetHitObject(), nullptr);
}

// ---- frame modes, offset, mirror ------------------------------------------------------------

TEST(FrameModeTest, WorldAxesEyeRayAndOffsetMoveThePlacedFrameWithoutANewRay)
{
    ElementRig rig;
    auto pCamera = std::make_shared<xgm::Camera>();
    // Looking along -z with world Y up (the camera's X axis points left).
    pCamera->SetFrameImmediate(V3(0, 0, 10), V3(-1, 0, 0), V3(0, 1, 0), V3(0, 0, -1));
    // The eye-ray frame below takes its up direction from this camera.
    rig.pManager->SetCamera(pCamera);
    const std::shared_ptr<MeshSO> pCube = MakeGroupedCube();
    rig.pScene->AddSceneObject(pCube, false);
    auto pTool = rig.Start(pCube);
    // A ray down onto the side x = 1: the surface frame's Y axis is +x.
    const V3 vRay = xgm::Normalized(V3(-1, -0.2f, -0.3f));
    // The start is found by going back 4 units from the wanted hit, which makes (1, 0.2, 0.3) the
    // known hit point whatever the slant of the ray.
    pTool->UpdateFromRay(V3(1.0f, 0.2f, 0.3f) - 4.0f * vRay, vRay);
    ASSERT_TRUE(pTool->HasHit());
    EXPECT_TRUE(Near(pTool->GetPreviewFrame().GetAxisY(), V3(1, 0, 0)));

    pTool->SetFrameMode(CreateOrientedElementTool::WorldFrame);
    EXPECT_TRUE(Near(pTool->GetPreviewFrame().GetAxisX(), V3(1, 0, 0)));
    EXPECT_TRUE(Near(pTool->GetPreviewFrame().GetAxisY(), V3(0, 1, 0)));
    // Changing the frame mode replaces the axes but keeps the hit point as origin.
    EXPECT_TRUE(Near(pTool->GetPreviewFrame().GetOrigin(), V3(1.0f, 0.2f, 0.3f)));

    pTool->SetFrameMode(CreateOrientedElementTool::EyeRayFrame);
    const xgm::Frame3f& eye = pTool->GetPreviewFrame();
    EXPECT_TRUE(Near(eye.GetAxisY(), -vRay)) << "Y points back along the ray, at the viewer";
    // Before the re-axing Y was turned onto the camera's up across the ray; it
    // ends as -X.
    const V3 vUpAcross = xgm::Normalized(V3(0, 1, 0) - V3(0, 1, 0).Dot(vRay) * vRay);
    EXPECT_TRUE(Near(eye.GetAxisX(), -vUpAcross)) << Describe(eye.GetAxisX());
    EXPECT_TRUE(Near(eye.GetAxisX().Cross(eye.GetAxisY()), eye.GetZAxis()));

    pTool->SetFrameMode(CreateOrientedElementTool::GeometryFrame);
    pTool->SetOffset(0.5f);
    // The offset moves the preview along its own Y axis, here +x, from 1.0 to 1.5. The surface
    // frame checked next stays on the surface, so offsets do not add up when the preview is
    // derived again.
    EXPECT_TRUE(Near(pTool->GetPreviewFrame().GetOrigin(), V3(1.5f, 0.2f, 0.3f)));
    EXPECT_TRUE(Near(pTool->GetSurfaceFrame().GetOrigin(), V3(1.0f, 0.2f, 0.3f)));
    pTool->SetFrameMode(CreateOrientedElementTool::WorldFrame);
    EXPECT_TRUE(Near(pTool->GetPreviewFrame().GetOrigin(), V3(1.0f, 0.7f, 0.3f))) << "offset along world Y";

    // Resetting the defaults clears the offset but leaves the frame.
    pTool->OnResetToDefaults();
    EXPECT_EQ(pTool->GetOffset(), 0.0f);
    EXPECT_TRUE(Near(pTool->GetPreviewFrame().GetOrigin(), V3(1.0f, 0.7f, 0.3f)));
    EXPECT_EQ(pTool->GetFrameMode(), CreateOrientedElementTool::WorldFrame);
}

TEST(FrameModeTest, MirrorFrameReflectsOriginAndNormalThroughThePlane)
{
    RecordingElementTool tool;
    // No manager or target is needed, as mirroring uses only the plane and the given frame.
    // Activation has to come before SetSymmetryFrame because it puts the plane back to its
    // default.
    tool.Activate();
    struct Case
    {
        V3 vPlaneOrigin, vPlaneNormal;
        V3 vOrigin, vNormal;
        V3 vMirroredOrigin, vMirroredNormal;
    };
    // The first case flips a normal that is perpendicular to the plane, and the second keeps one
    // that lies in it. The third moves the plane off the origin: a point at y = 3 is 2 above the
    // plane y = 1 and lands at y = -1, while only the y part of the slanted normal changes sign.
    const Case cases[] = {
        {V3(0, 0, 0), V3(1, 0, 0), V3(2, 1, 3), V3(1, 0, 0), V3(-2, 1, 3), V3(-1, 0, 0)},
        {V3(0, 0, 0), V3(1, 0, 0), V3(2, 1, 3), V3(0, 1, 0), V3(-2, 1, 3), V3(0, 1, 0)},
        {V3(0, 1, 0), V3(0, 1, 0), V3(0, 3, 0), V3(0, 0.6f, 0.8f), V3(0, -1, 0), V3(0, -0.6f, 0.8f)},
    };
    for (const Case& c : cases) {
        xgm::Frame3f plane(c.vPlaneOrigin);
        plane.SetFromNormal(c.vPlaneNormal);
        tool.SetSymmetryFrame(plane);
        xgm::Frame3f frame(c.vOrigin);
        frame.SetFromNormal(c.vNormal);
        const xgm::Frame3f mirrored = tool.MirrorFrame(frame);
        EXPECT_TRUE(Near(mirrored.GetOrigin(), c.vMirroredOrigin)) << Describe(mirrored.GetOrigin());
        // SetFromNormal puts the normal on the Z axis, so Z is compared here, not the Y axis used
        // for placed frames.
        EXPECT_TRUE(Near(mirrored.GetZAxis(), c.vMirroredNormal)) << Describe(mirrored.GetZAxis());
    }
}

TEST(FrameModeTest, OffsetWorldFollowsTheSceneScale)
{
    ElementRig rig;
    const std::shared_ptr<MeshSO> pCube = MakeGroupedCube();
    rig.pScene->AddSceneObject(pCube, false);
    auto pTool = rig.Start(pCube);
    pTool->SetOffsetWorld(0.25f);
    EXPECT_FLOAT_EQ(pTool->GetOffsetWorld(), 0.25f);
    // The expected value is computed from the manager's own scale, so the check holds for whatever
    // scale the rig has.
    EXPECT_FLOAT_EQ(pTool->GetOffset(), 0.25f * static_cast<float>(rig.pManager->GetWorldToSceneScale()));
}

// ---- drops ------------------------------------------------------------------------------------------

TEST(DropTest, OneDropPerPlacementMirroredPairsAndOneFromTheLastTool)
{
    ElementRig rig;
    const std::shared_ptr<MeshSO> pCube = MakeGroupedCube();
    rig.pScene->AddSceneObject(pCube, false);
    auto pTool = rig.Start(pCube);
    pTool->DropElement();
    EXPECT_TRUE(pTool->vCreated.empty()) << "nothing placed yet";

    pTool->UpdateFromRay(V3(0.3f, 5, 0.2f), kDown);
    pTool->DropElement();
    pTool->DropElement();
    ASSERT_EQ(pTool->vCreated.size(), 1u) << "a second drop without a new placement creates nothing";
    EXPECT_EQ(pTool->vCreated[0].pTarget, pCube);
    // A drop uses up the placement, which is why the second call above found nothing to create.
    EXPECT_FALSE(pTool->HasPreviewFrame());

    pTool->SetSymmetric(true);
    pTool->UpdateFromRay(V3(0.3f, 5, 0.2f), kDown);
    pTool->DropElement();
    // One earlier record plus a pair: the placed frame comes first at index 1 and its mirror image
    // at index 2.
    ASSERT_EQ(pTool->vCreated.size(), 3u);
    EXPECT_TRUE(Near(pTool->vCreated[1].frame.GetOrigin(), V3(0.3f, 1, 0.2f)));
    EXPECT_TRUE(Near(pTool->vCreated[2].frame.GetOrigin(), V3(-0.3f, 1, 0.2f))) << "mirrored across x = 0";
    EXPECT_TRUE(Near(pTool->vCreated[2].frame.GetAxisY(), kUp));

    // Symmetry is still switched on here, so the single record added below shows that this mode
    // overrides it.
    rig.pManager->OnToolFramesPublished({xgm::Frame3f(V3(4, 5, 6))});
    pTool->SetPositionMode(CreateOrientedElementTool::FromLastTool);
    pTool->DropElement();
    // Three earlier records plus one; a mirrored pair would have made five.
    EXPECT_EQ(pTool->vCreated.size(), 4u) << "placing from the last tool makes no mirrored pair";
}

TEST(DropTest, ActivationRestoresTheDefaultsAndTheMirrorPlane)
{
    ElementRig rig;
    const std::shared_ptr<MeshSO> pCube = MakeGroupedCube();
    rig.pScene->AddSceneObject(pCube, false);
    auto pTool = rig.Start(pCube);
    // Each setting is moved away from its default, so that the checks after the second activation
    // cannot pass by chance.
    pTool->SetPositionMode(3);
    pTool->SetFrameMode(2);
    pTool->SetSymmetric(true);
    pTool->SetOffset(2.0f);
    pTool->SetSymmetryFrame(xgm::Frame3f(V3(5, 5, 5)));
    pTool->UpdateFromRay(V3(0.3f, 5, 0.2f), kDown);
    pTool->Deactivate();
    pTool->SetSymmetric(false);
    // The value is still true after Deactivate, so the reset checked below is the work of
    // Activate.
    EXPECT_TRUE(pTool->GetSymmetric()) << "setters do nothing while inactive";
    pTool->Activate();
    EXPECT_EQ(pTool->GetPositionMode(), 0);
    EXPECT_EQ(pTool->GetFrameMode(), 1);
    EXPECT_FALSE(pTool->GetSymmetric());
    EXPECT_EQ(pTool->GetOffset(), 0.0f);
    EXPECT_FALSE(pTool->HasPreviewFrame());
    EXPECT_TRUE(Near(pTool->GetSymmetryFrame().GetOrigin(), V3(0, 0, 0)));
    // The plane's normal is its Z axis, so the default mirror plane is x = 0.
    EXPECT_TRUE(Near(pTool->GetSymmetryFrame().GetZAxis(), V3(1, 0, 0)));
}

}  // namespace
}  // namespace test
}  // namespace fc
