// The hollow tool in a real tools context, in a millimetre scene: sizes from
// the object at activation, the hole radius and taper limits, a sphere given
// its inner shell, holes placed at the bottom of a box's cavity and drilled on
// accept (one undo step for the shell, one per hole), seeded blobs hollowed
// with two holes each, holes without width, and the tube's slices and rings.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "EditTools/HollowTool.h"
#include "Operators/MakeSolid.h"
#include "Operators/MeshBoolean.h"
#include "ShellTestKit.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshUtilsComponents.h"

namespace fc {
namespace test {
namespace {

// Runs the hollow tool from activation to accept and checks the resulting meshes by volume,
// component count, open edges and rays through the holes. A test adds a selected object, starts
// the tool, and in most cases lowers the resolutions and pushes them to the operator before it
// asks for a shell or holes. Accepting writes the shell into the object first and then drills the
// holes, and the history entries are checked in that order. Two further classes replace the
// boolean of a chosen hole with one that fails. The last test builds hole cutters directly between
// two flat surfaces, without a tool.
constexpr double kPi = 3.14159265358979323846;

double BallVolume(double r) { return 4.0 / 3.0 * kPi * r * r * r; }

struct HollowRig : ShellRig
{
    HollowRig()
    {
        RegisterBuilder(HollowTool::TypeID, std::make_shared<HollowToolBuilder>());
        pScene->SetUnits(3, false);
    }

    // The tool works on what is selected at this moment, so the object has to be added before the
    // call. The result is null when no HollowTool was started.
    std::shared_ptr<HollowTool> Start()
    {
        return std::dynamic_pointer_cast<HollowTool>(
            pManager->ActivateTool(HollowTool::TypeID, pScene->GetSelection(), nullptr, nullptr, false));
    }

    /// Coarse resolutions, handed over as the panel's update action does, to
    /// keep the computations quick.
    static void UseTestResolutions(HollowTool& tool, int nResolution)
    {
        tool.GetParameterSet()->SetIntValue(HollowTool::kSolidResolution, nResolution);
        tool.GetParameterSet()->SetIntValue(HollowTool::kMeshResolution, nResolution);
        // Setting the parameters alone does not reach the operator. Without this push the shell
        // would still be computed at the resolutions taken at activation.
        tool.PushSettingsToOperator();
    }

    /// The descriptions of the history entries from entry nFirst on.
    std::vector<std::string> EntriesFrom(uint32_t nFirst) const
    {
        std::vector<std::string> v;
        // A caller passes the history size it noted before an action, which is the index of the
        // first entry that action adds. A size that has not grown gives an empty list.
        for (uint32_t k = nFirst; k < pHistory->GetSize(); ++k) {
            v.push_back(pHistory->GetEntry(k)->GetNode()->Describe());
        }
        return v;
    }
};

// The helpers below allocate the mesh with new and do not delete it after this call, so pass a
// heap mesh here and not a local one.
std::shared_ptr<MeshSO> MakeSurfaceObject(xgm::VFTriangleMesh* pMesh)
{
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(std::make_shared<xgm::GSurface>(pMesh, nullptr, true));
    return pObject;
}

std::shared_ptr<MeshSO> MakeSphereObject(float fRadius, int nStacks, int nSlices)
{
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = fRadius;
    sphere.m_nStacks = nStacks;
    sphere.m_nSlices = nSlices;
    auto pMesh = new xgm::VFTriangleMesh();
    sphere.Generate(*pMesh);
    return MakeSurfaceObject(pMesh);
}

/// A sphere whose radius varies smoothly with direction (two seeded waves).
std::shared_ptr<MeshSO> MakeBlobObject(unsigned nSeed)
{
    // The four values are drawn in a fixed order, so a seed repeats its blob with the same
    // standard library. Another library may turn the same generator output into other floats, so
    // checks on blobs should not depend on exact shapes.
    std::mt19937 random(nSeed);
    std::uniform_real_distribution<float> amplitude(0.05f, 0.15f), phase(0.0f, 6.283f);
    const float a1 = amplitude(random), a2 = amplitude(random), p1 = phase(random), p2 = phase(random);
    auto pObject = MakeSphereObject(15.0f, 24, 32);
    xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
    // Vertex ids can have gaps, so the loop runs to the highest id and skips the unused ones.
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        if (!mesh.IsVertex(v)) {
            continue;
        }
        Wm4::Vector3f p;
        mesh.GetVertex(v, p);
        Wm4::Vector3f n = p;
        n.Normalize();
        // The two waves together change the radius by at most 0.15 + 0.15 = 0.3 of itself, so it
        // stays between 10.5 and 19.5. That leaves room for a cavity behind the default 2 mm wall.
        const float s = 1.0f + a1 * std::sin(3.0f * n.X() + p1) + a2 * std::cos(2.0f * n.Y() + 2.0f * n.Z() + p2);
        mesh.SetVertex(v, n * (15.0f * s));
    }
    // The vertices were moved directly in the mesh, so the search structures have to be brought up
    // to date before rays or nearest points are asked for.
    pObject->GetSurface()->UpdateSpatialStructures(false, true, false);
    return pObject;
}

// Serves as the test for open holes as well: a hollowed body has two components, the outer skin
// and the inner shell, and a drilled hole joins them into one.
unsigned CountComponents(xgm::VFTriangleMesh& mesh)
{
    std::vector<std::vector<unsigned>> v;
    MeshUtils::GetConnectedComponents(mesh, v);
    return static_cast<unsigned>(v.size());
}

/// The object's surface is hit nowhere along the line from a point in the
/// cavity out through the hole.
bool HoleLeadsOutside(MeshSO& object, const HollowTool::Hole& hole, float fInset)
{
    const Wm4::Vector3f vAxis = hole.innerFrame.GetZAxis();
    // The inner frame's Z axis points out through the wall. Stepping back along it puts the start
    // inside the cavity, so the ray has to pass the inner shell as well as the outer skin.
    const Wm4::Vector3f vStart = hole.innerFrame.GetOrigin() - vAxis * fInset;
    Wm4::Vector3f vHit;
    unsigned tHit = 0;
    return !object.GetSurface()->GetOctree().FindRayIntersection(vStart, vAxis, vHit, tHit);
}

// ---- activation and settings ---------------------------------------------------------------------

TEST(HollowToolTest, ActivationTakesVoxelsOfHalfAMillimetreWithinBounds)
{
    const struct
    {
        float fSize;
        // At half a millimetre per voxel the longest side sets the count: 100 / 0.5 = 200 is kept,
        // 20 / 0.5 = 40 is raised to 64, and 300 / 0.5 = 600 is cut to 256.
        int nSolidResolution;
    } cases[] = {{100.0f, 200}, {20.0f, 64}, {300.0f, 256}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fSize);
        HollowRig rig;
        rig.AddSelected(MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(c.fSize, 0.5f * c.fSize, 10.0f)));
        auto pTool = rig.Start();
        ASSERT_NE(pTool, nullptr);
        EXPECT_EQ(c.nSolidResolution, pTool->GetSolidResolution());
        EXPECT_EQ(128, pTool->GetMeshResolution());
        EXPECT_FLOAT_EQ(2.0f, pTool->GetOffsetDistance());
        EXPECT_EQ(1, pTool->GetHollowType());
        EXPECT_FLOAT_EQ(1.5f, pTool->GetHoleRadiusWorld());
        EXPECT_EQ(2, pTool->GetHolesPerComponent());
        // The tool shows the wall thickness as a positive number, and the operator takes it as a
        // negative offset, which means inward.
        EXPECT_EQ(-2.0f, pTool->GetSolidOperator()->GetOffsetDistance());
        EXPECT_EQ(2, pTool->GetSolidOperator()->GetSolidType());
    }
}

TEST(HollowToolTest, TaperNeverNarrowsAHoleBelowSixTenthsOfItsRadius)
{
    HollowRig rig;
    rig.AddSelected(MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(20, 20, 20)));
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    ToolParameterSet& set = *pTool->GetParameterSet();
    // The taper may take away at most 0.4 of the radius. At the default radius 1.5 that is 0.6, so
    // -1 becomes -0.6 and the hole keeps a radius of 0.9.
    set.SetFloatValue(HollowTool::kHoleTaperWorld, -1.0f);
    EXPECT_FLOAT_EQ(-0.6f, pTool->GetHoleTaperWorld());
    set.SetFloatValue(HollowTool::kHoleRadiusWorld, 3.0f);
    set.SetFloatValue(HollowTool::kHoleTaperWorld, -1.0f);
    EXPECT_FLOAT_EQ(-1.0f, pTool->GetHoleTaperWorld());
    // A smaller radius tightens the limit for a taper that is already set. At radius 3 the limit
    // is 1.2 and -1 was kept; at radius 2 it is 0.8, so the stored value moves to -0.8 without
    // being set again.
    set.SetFloatValue(HollowTool::kHoleRadiusWorld, 2.0f);
    EXPECT_FLOAT_EQ(-0.8f, pTool->GetHoleTaperWorld());
    set.SetFloatValue(HollowTool::kHoleTaperWorld, -1.0f);
    EXPECT_FLOAT_EQ(-0.8f, pTool->GetHoleTaperWorld());
    set.SetFloatValue(HollowTool::kHoleRadiusWorld, 500.0f);
    EXPECT_FLOAT_EQ(100.0f, pTool->GetHoleRadiusWorld());
}

TEST(HollowToolTest, OffsetReachesTheShellOnlyThroughTheUpdateAction)
{
    HollowRig rig;
    rig.AddSelected(MakeSphereObject(10.0f, 16, 24));
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    HollowRig::UseTestResolutions(*pTool, 32);
    // Asking for the result runs the pending computation, so the count read next is a settled
    // starting point.
    ASSERT_NE(pTool->GetResult(), nullptr);
    const int nComputed = pTool->GetSolidOperator()->GetComputationCount();
    uint32_t nID = 0;
    HollowTool::SurfacePoint point;
    // The point lies in the middle of the wall, between the sphere's radius 10 and the inner shell
    // at 8. It is validated first, and the validated point is the one that is added.
    point.frame = xgm::Frame3f(Wm4::Vector3f(0, -9, 0));
    ASSERT_TRUE(pTool->ValidatePoint(point));
    ASSERT_TRUE(pTool->AddPoint(point, nID));

    // The new offset waits in the tool: asking for the result again computes nothing, and the hole
    // on the present shell stays.
    pTool->GetParameterSet()->SetFloatValue(HollowTool::kOffsetDistanceWorld, 3.0f);
    ASSERT_NE(pTool->GetResult(), nullptr);
    EXPECT_EQ(nComputed, pTool->GetSolidOperator()->GetComputationCount());
    EXPECT_EQ(1u, pTool->GetHoles().size());

    pTool->PushSettingsToOperator();
    ASSERT_NE(pTool->GetResult(), nullptr);
    EXPECT_EQ(nComputed + 1, pTool->GetSolidOperator()->GetComputationCount());
    // The hole and its point belonged to the shell with the 2 mm wall, so the new shell must not
    // keep them.
    EXPECT_TRUE(pTool->GetHoles().empty());
    EXPECT_EQ(0u, pTool->GetPointCount());
}

// ---- the inner shell -------------------------------------------------------------------------------

TEST(HollowToolTest, SphereGainsAReversedInnerShellAtTheWallThickness)
{
    HollowRig rig;
    auto pSphere = rig.AddSelected(MakeSphereObject(20.0f, 32, 48));
    const std::map<int32_t, std::string> before = ObjectContentStates(*rig.pScene);
    const std::string sStored = SceneState(*rig.pScene);
    const double dOuter = SignedVolume(*pSphere->GetSurface()->GetMesh());
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    HollowRig::UseTestResolutions(*pTool, 48);
    rig.pManager->AcceptActiveTool();
    EXPECT_EQ(rig.pManager->GetActiveTool(), nullptr);

    // Fetched again after the accept and not kept from before it, because the accept changes the
    // object's surface.
    xgm::VFTriangleMesh& mesh = *pSphere->GetSurface()->GetMesh();
    EXPECT_EQ(2u, CountComponents(mesh));
    EXPECT_EQ(0u, mesh.CountOpenEdges());
    // The faceted sphere holds a little less than a true ball of radius 20. Scaling the inner ball
    // by the same ratio gives 0.729 * dOuter, so the wall is expected to be 0.271 of the outer
    // volume. The inner shell faces the other way, so its volume counts as negative in
    // SignedVolume.
    const double dInner = BallVolume(18.0) * dOuter / BallVolume(20.0);
    EXPECT_NEAR(dOuter - dInner, SignedVolume(mesh), 0.03 * (dOuter - dInner));
    // Every vertex lies on the outer sphere or near radius 18.
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        if (mesh.IsVertex(v)) {
            Wm4::Vector3f p;
            mesh.GetVertex(v, p);
            const float r = p.Length();
            // The accepted bands are 17.5 to 18.5 and above 19.5. A vertex between them would lie
            // inside the wall, where neither shell belongs.
            EXPECT_TRUE(r > 19.5f || std::fabs(r - 18.0f) <= 0.5f) << r;
        }
    }

    rig.pHistory->Undo(false);
    EXPECT_EQ(before, ObjectContentStates(*rig.pScene));
    // The stored form too: the mesh's id range ends where it ended before.
    EXPECT_EQ(sStored, SceneState(*rig.pScene));
    EXPECT_EQ(rig.AssertionReports(), "");
}

// A 10 mm CAD cube of 12 triangles with a wall of 3.9 mm, at the settings
// the tool takes for it: the 2.2 mm cavity is found (it was reported as a
// wall too thick for the object) and accepted as the reversed inner shell.
TEST(HollowToolTest, ACoarseCubeWithAWallNearItsHalfSideGainsItsCavity)
{
    HollowRig rig;
    auto pCube = rig.AddSelected(MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 10, 10)));
    ASSERT_EQ(12u, pCube->GetSurface()->GetMesh()->GetTriangleCount());
    const std::string sStored = SceneState(*rig.pScene);
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    // The resolutions are left as activation chose them, because the small cavity has to be found
    // at those settings and not at special ones.
    pTool->GetParameterSet()->SetFloatValue(HollowTool::kOffsetDistanceWorld, 3.9f);
    pTool->PushSettingsToOperator();
    ASSERT_NE(pTool->GetResult(), nullptr);
    ASSERT_GT(pTool->GetResult()->GetMesh()->GetTriangleCount(), 0u) << "no inner shell";
    rig.pManager->AcceptActiveTool();
    EXPECT_EQ(rig.pManager->GetActiveTool(), nullptr);

    xgm::VFTriangleMesh& mesh = *pCube->GetSurface()->GetMesh();
    EXPECT_EQ(2u, CountComponents(mesh));
    EXPECT_EQ(0u, mesh.CountOpenEdges());
    // The cavity's side is 10 - 2 * 3.9 = 2.2, which makes 10.648 cubic millimetres. The tolerance
    // is a quarter of the cavity and not of the cube, since a missing cavity would change the
    // total by only about one percent.
    const double dCavity = 2.2 * 2.2 * 2.2;
    EXPECT_NEAR(1000.0 - dCavity, SignedVolume(mesh), 0.25 * dCavity);
    rig.pHistory->Undo(false);
    EXPECT_EQ(sStored, SceneState(*rig.pScene));
    EXPECT_EQ(rig.AssertionReports(), "");
}

// ---- holes ---------------------------------------------------------------------------------------------

TEST(HollowToolTest, AutomaticHolesSitAtTheBottomAndAreDrilledOneUndoStepEach)
{
    HollowRig rig;
    auto pBox = rig.AddSelected(MakeGridBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(30, 20, 30), 12));
    const std::string sStored = SceneState(*rig.pScene);
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    HollowRig::UseTestResolutions(*pTool, 40);
    pTool->AutoGenerateHoles();
    ASSERT_EQ(2u, pTool->GetHoles().size());
    // Copies, because the holes are still needed after the accept has ended the tool.
    const std::vector<HollowTool::Hole> vHoles = {*pTool->GetHoles()[0], *pTool->GetHoles()[1]};
    for (const HollowTool::Hole& hole : vHoles) {
        // The cavity's floor lies at y = 2; its bottom band reaches one spacing (6) up.
        EXPECT_LT(hole.innerFrame.GetOrigin().Y(), 2.0f + 6.0f);
        EXPECT_TRUE(hole.bThrough);
    }
    // The two holes must be more than one spacing apart, so both cannot drain the same spot.
    EXPECT_GT((vHoles[0].innerFrame.GetOrigin() - vHoles[1].innerFrame.GetOrigin()).Length(), 6.0f);

    const uint32_t nFirst = rig.pHistory->GetSize();
    rig.pManager->AcceptActiveTool();
    const std::vector<std::string> vEntries = rig.EntriesFrom(nFirst);
    std::vector<std::string> vChanges;
    for (const std::string& s : vEntries) {
        // rfind with position 0 matches only at the start of the text, so this keeps the entries
        // that describe a change of the mesh object and drops the tool's own.
        if (s.rfind("[MeshSO - ", 0) == 0) {
            vChanges.push_back(s);
        }
    }
    ASSERT_EQ(3u, vChanges.size()) << ::testing::PrintToString(vEntries);
    // The order matters: the shell replaces the surface first, and each of the two holes then cuts
    // the mesh that the step before it left.
    EXPECT_EQ((std::vector<std::string>{"[MeshSO - SurfaceChanged]", "[MeshSO - MeshChanged]", "[MeshSO - MeshChanged]"}),
              vChanges);
    for (const HollowTool::Hole& hole : vHoles) {
        EXPECT_TRUE(HoleLeadsOutside(*pBox, hole, 1.0f));
    }
    EXPECT_EQ(0u, pBox->GetSurface()->GetMesh()->CountOpenEdges());
    EXPECT_EQ(1u, CountComponents(*pBox->GetSurface()->GetMesh()));
    // Undoing the holes and the shell gives the stored box back, id range and all.
    while (rig.pHistory->GetPosition() > nFirst) {
        // Undone one entry at a time until the position from before the accept is reached, since
        // the shell and the holes are separate steps.
        rig.pHistory->Undo(false);
    }
    EXPECT_EQ(sStored, SceneState(*rig.pScene));
    EXPECT_EQ(rig.AssertionReports(), "");
}

TEST(HollowToolTest, HolesWithoutWidthArePlacedAndDrilledNowhere)
{
    HollowRig rig;
    auto pSphere = rig.AddSelected(MakeSphereObject(10.0f, 16, 24));
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    HollowRig::UseTestResolutions(*pTool, 32);
    // With radius 0 automatic placement adds no holes. A point placed by hand still becomes a
    // hole, but it gets no cutter, and the accept must skip it without an error report.
    pTool->GetParameterSet()->SetFloatValue(HollowTool::kHoleRadiusWorld, 0.0f);
    pTool->AutoGenerateHoles();
    EXPECT_TRUE(pTool->GetHoles().empty());

    HollowTool::SurfacePoint point;
    point.frame = xgm::Frame3f(Wm4::Vector3f(0, -9, 0));
    ASSERT_TRUE(pTool->ValidatePoint(point));
    uint32_t nID = 0;
    ASSERT_TRUE(pTool->AddPoint(point, nID));
    pTool->BuildHoleCutters(true);
    EXPECT_EQ(nullptr, pTool->GetHoles()[0]->pCutter);
    rig.pManager->AcceptActiveTool();
    // Two components show that the shell was accepted and that nothing was cut through the wall.
    EXPECT_EQ(2u, CountComponents(*pSphere->GetSurface()->GetMesh()));
    EXPECT_TRUE(rig.pErrors->vReports.empty());
}

TEST(HollowToolTest, SeededBlobsAreHollowedIntoClosedShellsWithOpenHoles)
{
    for (unsigned nSeed = 1; nSeed <= 20; ++nSeed) {
        SCOPED_TRACE(nSeed);
        HollowRig rig;
        auto pBlob = rig.AddSelected(MakeBlobObject(nSeed));
        const double dOuter = SignedVolume(*pBlob->GetSurface()->GetMesh());
        auto pTool = rig.Start();
        ASSERT_NE(pTool, nullptr);
        HollowRig::UseTestResolutions(*pTool, 32);
        pTool->AutoGenerateHoles();
        ASSERT_EQ(2u, pTool->GetHoles().size());
        const std::vector<HollowTool::Hole> vHoles = {*pTool->GetHoles()[0], *pTool->GetHoles()[1]};
        rig.pManager->AcceptActiveTool();

        xgm::VFTriangleMesh& mesh = *pBlob->GetSurface()->GetMesh();
        EXPECT_EQ(0u, mesh.CountOpenEdges());
        // The holes join the shells into one; the wall holds less than the blob.
        EXPECT_EQ(1u, CountComponents(mesh));
        const double dWall = SignedVolume(mesh);
        EXPECT_GT(dWall, 0.0);
        // A ball of radius 15 with a 2 mm wall keeps about 1 - (13 / 15)³ = 0.35 of its volume.
        // The bound of 0.6 leaves room for uneven blobs and still fails for one that stayed solid.
        EXPECT_LT(dWall, 0.6 * dOuter);
        for (const HollowTool::Hole& hole : vHoles) {
            EXPECT_TRUE(HoleLeadsOutside(*pBlob, hole, 1.0f));
        }
    }
}

/// A boolean whose first validation fails.
class FailingBoolean : public xgm::MeshBoolean
{
public:
    bool Validate(xgm::ProgressMonitor*) override { return false; }
};

/// Drills its holes with booleans that fail for the holes of the listed ids.
class SpoiledHollowTool : public HollowTool
{
public:
    std::set<uint32_t> failing;

protected:
    // Stands in for the base method and finds out which hole is being drilled by counting its own
    // calls. That holds while the tool asks for exactly one boolean per hole; a second request for
    // the same hole would shift the ids.
    std::unique_ptr<xgm::MeshBoolean> MakeHoleBoolean() override
    {
        // Holes are drilled in the order they were added, ids ascending here.
        const uint32_t nID = m_nNextHole++ < GetHoles().size() ? GetHoles()[m_nNextHole - 1]->nID : 0;
        if (failing.count(nID) != 0) {
            return std::make_unique<FailingBoolean>();
        }
        return HollowTool::MakeHoleBoolean();
    }

private:
    // Not set back between accepts, so an instance serves for one accept.
    size_t m_nNextHole = 0;
};

class SpoiledHollowToolBuilder : public HollowToolBuilder
{
public:
    // Keeps the tool the builder made, so that the test can check that its own builder was used.
    std::shared_ptr<SpoiledHollowTool> pMade;

protected:
    std::shared_ptr<Tool> MakeTool() override
    {
        pMade = std::make_shared<SpoiledHollowTool>();
        pMade->failing = {1};
        return pMade;
    }
};

TEST(HollowToolTest, AHoleWhoseBooleanFailsIsSkippedAndNamedInOneWarning)
{
    HollowRig rig;
    auto pBuilder = std::make_shared<SpoiledHollowToolBuilder>();
    // The rig has already registered the normal builder for this type. The comparison of pTool
    // with pMade below confirms that this later one took its place.
    rig.RegisterBuilder(HollowTool::TypeID, pBuilder);
    auto pBox = rig.AddSelected(MakeGridBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(30, 20, 30), 12));
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    ASSERT_EQ(pTool, pBuilder->pMade);
    HollowRig::UseTestResolutions(*pTool, 40);
    pTool->AutoGenerateHoles();
    ASSERT_EQ(2u, pTool->GetHoles().size());
    const std::vector<HollowTool::Hole> vHoles = {*pTool->GetHoles()[0], *pTool->GetHoles()[1]};
    // The builder was told to fail hole 1, so the checks below need the first hole to have that
    // id.
    ASSERT_EQ(1u, vHoles[0].nID);

    const uint32_t nFirst = rig.pHistory->GetSize();
    rig.pManager->AcceptActiveTool();
    EXPECT_EQ((std::vector<uint32_t>{1}), pTool->GetFailedHoles());
    EXPECT_EQ((std::vector<std::string>{"warning 1049"}), rig.pErrors->vReports);
    std::vector<std::string> vChanges;
    for (const std::string& s : rig.EntriesFrom(nFirst)) {
        if (s.rfind("[MeshSO - ", 0) == 0) {
            vChanges.push_back(s);
        }
    }
    // One mesh change in place of two: the failed hole leaves no history entry, and the shell and
    // the other hole are still applied.
    EXPECT_EQ((std::vector<std::string>{"[MeshSO - SurfaceChanged]", "[MeshSO - MeshChanged]"}), vChanges);
    // Checked by ray as well as by history: the first hole's line must still hit the wall, while
    // the second is open.
    EXPECT_FALSE(HoleLeadsOutside(*pBox, vHoles[0], 1.0f));
    EXPECT_TRUE(HoleLeadsOutside(*pBox, vHoles[1], 1.0f));
}

// ---- the tube ------------------------------------------------------------------------------------------

/// Flat n x n grid at height z whose edges (sides and diagonals) average
/// fEdge, facing +z or -z.
std::shared_ptr<xgm::GSurface> MakePlane(float z, float fAverageEdge, int n, bool bUp)
{
    // A triangle of the grid has two sides of length s and a diagonal of s * sqrt(2), so its mean
    // edge is s * (2 + sqrt(2)) / 3. Solved for s, a mean of 0.5 needs sides of 0.439.
    const float fEdge = 3.0f * fAverageEdge / (2.0f + std::sqrt(2.0f));
    auto pMesh = new xgm::VFTriangleMesh();
    const float fHalf = 0.5f * fEdge * static_cast<float>(n);
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            pMesh->AppendVertex(Wm4::Vector3f(i * fEdge - fHalf, j * fEdge - fHalf, z));
        }
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            // Vertices were appended row by row with n + 1 in a row, so the one above a is n + 1
            // ids further on. The triangles rely on ids that start at 0 and have no gaps.
            const unsigned a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            // Seen from +z, a, b, d runs counterclockwise and so faces up; the other branch swaps
            // the last two corners to face down.
            if (bUp) {
                pMesh->AppendTriangle(a, b, d);
                pMesh->AppendTriangle(a, d, c);
            } else {
                pMesh->AppendTriangle(a, d, b);
                pMesh->AppendTriangle(a, c, d);
            }
        }
    }
    auto pSurface = std::make_shared<xgm::GSurface>(pMesh, nullptr, true);
    pSurface->UpdateSpatialStructures(false, true, false);
    return pSurface;
}

TEST(HollowToolTest, TubeSlicesFollowTheEdgeLengthAndCoarseTubesHaveFourRings)
{
    const struct
    {
        float fEdge;
        bool bCoarse;
        // The slices follow from the circumference 2 * pi * 1.5 = 9.42: divided by an edge of 0.5
        // it gives 18, and divided by 2.0 only 4, which is raised to 8. The 28 rings are three
        // sections of 10 samples less the two left out.
        unsigned nSlices, nRings;
    } cases[] = {
        {0.5f, true, 18, 4},
        {2.0f, true, 8, 4},
        {0.5f, false, 18, 28},  // 9 segments per section, the first sample of two left out
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fEdge);
        auto pOuter = MakePlane(2.0f, c.fEdge, 24, true);
        auto pInner = MakePlane(0.0f, c.fEdge, 24, true);
        HollowTool::Hole hole;
        hole.innerFrame = xgm::Frame3f(Wm4::Vector3f(0, 0, 0));
        hole.outerFrame = xgm::Frame3f(Wm4::Vector3f(0, 0, 2));
        Wm4::Vector3f vHit;
        // Stores the id of the outer triangle under the hole. The origin is a grid vertex and the
        // diagonals run along x = y, so the slightly uneven offset puts the query inside one
        // triangle, where the nearest one is not a tie.
        pOuter->GetOctree().FindNearestPoint(Wm4::Vector3f(0.01f, 0.02f, 2.0f), vHit, hole.tOnSurf);
        hole.BuildCutter(*pOuter, *pInner, 1.5f, 1.5f, c.bCoarse, 0.5f);
        ASSERT_NE(hole.pCutter, nullptr);
        const xgm::VFTriangleMesh& tube = *hole.pCutter->GetMesh();
        // The 2 are the single vertices that close the ends. For the first case this is 18 * 4 + 2
        // = 74, for the last 18 * 28 + 2 = 506.
        EXPECT_EQ(c.nSlices * c.nRings + 2, tube.GetVertexCount());
        EXPECT_EQ(0u, tube.CountOpenEdges());
        // A positive volume shows that the closed tube's triangles face outward.
        EXPECT_GT(SignedVolume(tube), 0.0);
        // Flat surfaces: the tube reaches e = 0.5 beyond each of them.
        const Wm4::AxisAlignedBox3f box = tube.GetBounds();
        EXPECT_NEAR(2.5f, box.Max[2], 1e-4f);
        EXPECT_NEAR(-0.5f, box.Min[2], 1e-4f);
    }
}

}  // namespace
}  // namespace test
}  // namespace fc
