// The make-solid operator: its parameters and validity against a recording
// engine (equal values keep the result, NaN always invalidates, defaults on a
// new surface, cancel and the aborted flag, solid type -> engine mode, the
// post-processing per type, colour transfer per mode with and without
// materials, face groups, the repair threshold), and on the voxel engine an
// open, self-intersecting pair of boxes made into one closed solid.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "MeasuresTestUtil.h"
#include "MultiRegionTestUtil.h"
#include "Operators/MakeSolid.h"
#include "Operators/MeshDefectTracker.h"
#include "VoxelSolidTestUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/ParallelJobs.h"

namespace {

using V3f = Wm4::Vector3f;

// What the operator told the engine, shared with the test after the engine
// has gone to the operator.
struct EngineLog
{
    // Counts the calls of Update, also those that then fail or are cancelled, so it can run ahead
    // of the operator's GetComputationCount.
    int nUpdates = 0;
    // The -1 here and below stands for "never set"; no test expects -1, so a parameter that does
    // not reach the engine shows up.
    int nMode = -1;
    int nSolidResolution = -1;
    int nMeshResolution = -1;
    float fOffset = 0.0f;
    float fThickness = 0.0f;
    float fEdgeCollapse = 0.0f;
    bool bCloseHoles = false;
    xgm::GSurface* pInput = nullptr;
    // Set by the test: cancel the monitor during Update, fail Update.
    bool bCancelInUpdate = false;
    // Update still counts the call and can still cancel the monitor before it reports the failure.
    bool bFail = false;
    // Update reports success, but TakeResult then hands out null.
    bool bNoResult = false;
};

// Hands out a copy of the given mesh as its result; its working surface is
// the given surface.
class RecordingEngine : public xgm::MakeSolidEngine
{
public:
    // The log is shared; the mesh and the working surface are borrowed and have to outlive the
    // engine.
    RecordingEngine(std::shared_ptr<EngineLog> pLog, const xgm::VFTriangleMesh* pResult, xgm::GSurface* pWorking)
        : m_pLog(std::move(pLog)), m_pResultMesh(pResult), m_pWorking(pWorking)
    {
    }
    void SetInput(xgm::GSurface* pInput) override { m_pLog->pInput = pInput; }
    void SetCloseHoles(bool bClose) override { m_pLog->bCloseHoles = bClose; }
    void SetSolidResolution(int n) override { m_pLog->nSolidResolution = n; }
    void SetMeshResolution(int n) override { m_pLog->nMeshResolution = n; }
    void SetMode(int nMode) override { m_pLog->nMode = nMode; }
    void SetOffsetDistance(float f) override { m_pLog->fOffset = f; }
    void SetMinThickness(float f) override { m_pLog->fThickness = f; }
    void SetEdgeCollapseThreshold(float f) override { m_pLog->fEdgeCollapse = f; }
    void SetProgressMonitor(xgm::ProgressMonitor* pMonitor) override
    {
        // Null is skipped, so a monitor given earlier stays the one that Update cancels. The
        // pointer is borrowed and has to be alive whenever an Update with bCancelInUpdate set
        // runs.
        if (pMonitor != nullptr) {
            m_pMonitor = pMonitor;
        }
    }
    // The job manager is dropped, so a test that needs one to be used has to run on the real
    // engine.
    void SetJobManager(xgm::IParallelJobManager*) override {}
    xgm::IParallelJobManager* GetJobManager() const override { return nullptr; }
    bool Update() override
    {
        ++m_pLog->nUpdates;
        // A cancel does not change the return value. With bFail unset, Update still reports
        // success, so the operator can learn of the cancel from the monitor's flag alone.
        if (m_pLog->bCancelInUpdate && m_pMonitor != nullptr) {
            m_pMonitor->Cancel();
        }
        return !m_pLog->bFail;
    }
    xgm::GSurface* TakeResult() override
    {
        if (m_pLog->bNoResult) {
            return nullptr;
        }
        // A new copy for each call, owned by the caller; the operator may change it in its
        // post-processing while the mesh behind it stays as it was for the next run and for
        // comparisons.
        auto* pSurface = new xgm::GSurface();
        pSurface->GetMesh()->Copy(*m_pResultMesh, false);
        return pSurface;
    }
    xgm::GSurface* GetWorkingSurface() const override { return m_pWorking; }
    // A plain formula that a test can work out by hand: resolution 96 gives 1/96.
    float GetSolidCellSize(int n) const override { return 1.0f / static_cast<float>(n); }
    // Both resolutions enter the sum, so a test sees that both were passed on: 200 and 96 give
    // 1/296.
    float GetMeshCellSize(int nMesh, int nSolid) const override { return 1.0f / static_cast<float>(nMesh + nSolid); }

private:
    std::shared_ptr<EngineLog> m_pLog;
    const xgm::VFTriangleMesh* m_pResultMesh;
    xgm::GSurface* m_pWorking;
    xgm::ProgressMonitor* m_pMonitor = nullptr;
};

// Red for the source and blue for the engine's result lie sqrt(2), about 1.41, apart, so a vertex
// colour tells at once which of the two it came from.
const Wm4::Vector4f kSourceColor(1.0f, 0.0f, 0.0f, 1.0f);
const Wm4::Vector4f kEngineColor(0.0f, 0.0f, 1.0f, 1.0f);

// The mean of the three corners; for a flat face it lies in the face's plane, which the tests use
// to pick out faces and halves.
V3f Centroid(const xgm::VFTriangleMesh& mesh, unsigned tID)
{
    const unsigned* t = mesh.GetTriangle(tID);
    return (mesh.GetVertexRef(t[0]) + mesh.GetVertexRef(t[1]) + mesh.GetVertexRef(t[2])) / 3.0f;
}

void Paint(xgm::VFTriangleMesh& mesh, const Wm4::Vector4f& vColor)
{
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        mesh.SetVertexColor(*it, vColor);
    }
}

// A unit sphere source painted red, an engine result that is a coarser
// sphere of radius 1.2 painted blue, and the operator on the recording engine.
struct Fixture
{
    Fixture()
    {
        // The radii 1.0 and 1.2 leave a gap of 0.2, which shows how far post-processing has drawn
        // the result towards the source.
        voxeltest::AppendSphere(*source.GetMesh(), V3f(0, 0, 0), 1.0f, 16, 24);
        Paint(*source.GetMesh(), kSourceColor);
        voxeltest::AppendSphere(engineResult, V3f(0, 0, 0), 1.2f, 6, 8);
        Paint(engineResult, kEngineColor);
        // The factory has to be in place before SetSurface, because the operator already holds an
        // engine once it has an input. The lambda keeps this fixture's address, so a fixture must
        // stay where it was built.
        op.SetEngineFactory([this]() {
            // Each engine made here writes to the same log, so the counts run on if the operator
            // asks for another one.
            return std::make_unique<RecordingEngine>(pLog, &engineResult, &source);
        });
        op.SetSurface(&source);
    }

    std::shared_ptr<xgm::GSurface> Result()
    {
        // A run that was cancelled or failed leaves the aborted flag set, and GetResult would then
        // return null without trying again.
        op.ClearAborted();
        return op.GetResult(nullptr);
    }

    // The order of the members matters: op comes last and is destroyed first, while the log, the
    // source and the result mesh that it and its engine point to still exist.
    std::shared_ptr<EngineLog> pLog = std::make_shared<EngineLog>();
    xgm::GSurface source;
    xgm::VFTriangleMesh engineResult;
    xgm::MakeSolid op;
};

TEST(MakeSolid, SettingTheCurrentValueKeepsTheResult)
{
    // Each case passes a setter the value its getter returns; the job manager was never set, so
    // null is its current value.
    const struct
    {
        const char* pName;
        std::function<void(xgm::MakeSolid&)> set;
    } cases[] = {
        {"solid type", [](xgm::MakeSolid& m) { m.SetSolidType(m.GetSolidType()); }},
        {"colour mode", [](xgm::MakeSolid& m) { m.SetColorTransferMode(m.GetColorTransferMode()); }},
        {"solid resolution", [](xgm::MakeSolid& m) { m.SetSolidResolution(m.GetSolidResolution()); }},
        {"mesh resolution", [](xgm::MakeSolid& m) { m.SetMeshResolution(m.GetMeshResolution()); }},
        {"offset", [](xgm::MakeSolid& m) { m.SetOffsetDistance(m.GetOffsetDistance()); }},
        {"thickness", [](xgm::MakeSolid& m) { m.SetMinThickness(m.GetMinThickness()); }},
        {"edge collapse", [](xgm::MakeSolid& m) { m.SetEdgeCollapseThreshold(m.GetEdgeCollapseThreshold()); }},
        {"close holes", [](xgm::MakeSolid& m) { m.SetCloseHoles(m.GetCloseHoles()); }},
        {"face groups", [](xgm::MakeSolid& m) { m.SetTransferFaceGroups(m.GetTransferFaceGroups()); }},
        {"repair", [](xgm::MakeSolid& m) { m.SetAutoRepair(m.GetAutoRepair()); }},
        {"large components", [](xgm::MakeSolid& m) { m.SetLargeComponentThreshold(m.GetLargeComponentThreshold()); }},
        {"job manager", [](xgm::MakeSolid& m) { m.SetJobManager(nullptr); }},
    };
    for (const auto& c : cases) {
        // A new fixture for each case starts the counts at zero, so the expected 1 below is this
        // case's own first computation.
        Fixture f;
        f.op.SetSolidType(0);
        ASSERT_TRUE(f.Result()) << c.pName;
        c.set(f.op);
        // Checked before the next Result, which would compute again and so hide a result that had
        // been dropped.
        EXPECT_TRUE(f.op.IsValid()) << c.pName;
        ASSERT_TRUE(f.Result()) << c.pName;
        // Still 1 after two calls of Result: the second was answered with the result already held.
        EXPECT_EQ(f.pLog->nUpdates, 1) << c.pName;
        EXPECT_EQ(f.op.GetComputationCount(), 1) << c.pName;
    }
}

// NaN compares unequal to everything, itself included, so even setting NaN over NaN has to count
// as a change.
TEST(MakeSolid, NaNAlwaysInvalidatesAFloatParameter)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* pName;
        // The setters return the value they replace, which the second set of 0.25 below checks.
        std::function<float(xgm::MakeSolid&, float)> set;
    } cases[] = {
        {"offset", [](xgm::MakeSolid& m, float v) { return m.SetOffsetDistance(v); }},
        {"thickness", [](xgm::MakeSolid& m, float v) { return m.SetMinThickness(v); }},
        {"edge collapse", [](xgm::MakeSolid& m, float v) { return m.SetEdgeCollapseThreshold(v); }},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.op.SetSolidType(0);
        ASSERT_TRUE(f.Result());
        // 0.25 is none of the defaults (0, 0 and 0.5), so this first set is a real change and the
        // repeat below is the one without.
        c.set(f.op, 0.25f);
        ASSERT_TRUE(f.Result());
        EXPECT_EQ(c.set(f.op, 0.25f), 0.25f) << c.pName;  // the previous value comes back
        EXPECT_TRUE(f.op.IsValid()) << c.pName;
        c.set(f.op, fNaN);
        EXPECT_FALSE(f.op.IsValid()) << c.pName;
        // Computes with NaN in place, to have a valid result again; without this step the last
        // check would pass on the strength of the first NaN alone.
        ASSERT_TRUE(f.Result());
        c.set(f.op, fNaN);  // NaN again: still a change
        EXPECT_FALSE(f.op.IsValid()) << c.pName;
    }
}

TEST(MakeSolid, SetSurfaceRestoresTheDefaults)
{
    Fixture f;
    // Every value set here differs from its default, so a parameter that the reset leaves out
    // fails its check below.
    f.op.SetSolidType(3);
    f.op.SetColorTransferMode(0);
    f.op.SetSolidResolution(64);
    f.op.SetMeshResolution(300);
    f.op.SetOffsetDistance(-0.5f);
    f.op.SetMinThickness(0.1f);
    f.op.SetEdgeCollapseThreshold(1.0f);
    f.op.SetCloseHoles(false);
    f.op.SetTransferFaceGroups(true);
    f.op.SetAutoRepair(false);
    f.op.SetLargeComponentThreshold(true);
    // The same surface as before: the defaults come back even though the pointer does not change.
    f.op.SetSurface(&f.source);
    EXPECT_EQ(f.op.GetSolidType(), 1);
    EXPECT_EQ(f.op.GetColorTransferMode(), 1);
    EXPECT_EQ(f.op.GetSolidResolution(), 128);
    EXPECT_EQ(f.op.GetMeshResolution(), 128);
    EXPECT_EQ(f.op.GetOffsetDistance(), 0.0f);
    EXPECT_EQ(f.op.GetMinThickness(), 0.0f);
    EXPECT_EQ(f.op.GetEdgeCollapseThreshold(), 0.5f);
    EXPECT_TRUE(f.op.GetCloseHoles());
    EXPECT_FALSE(f.op.GetTransferFaceGroups());
    EXPECT_TRUE(f.op.GetAutoRepair());
    EXPECT_FALSE(f.op.GetLargeComponentThreshold());
    // Nothing has been computed in this test, so the log shows that the input and the hole setting
    // reach the engine before any run.
    EXPECT_EQ(f.pLog->pInput, &f.source);
    // The log starts with false and the test set false above, so true can only come from the
    // restored default.
    EXPECT_TRUE(f.pLog->bCloseHoles);
}

TEST(MakeSolid, ForwardsTheParametersAndTheHollowOffset)
{
    Fixture f;
    f.op.SetSolidType(2);
    f.op.SetSolidResolution(96);
    f.op.SetMeshResolution(200);
    // The sign has to survive: a negative offset must reach the engine as it is, neither clamped
    // to zero nor made positive.
    f.op.SetOffsetDistance(-0.3f);  // the hollow tool's wall
    f.op.SetMinThickness(0.05f);
    f.op.SetEdgeCollapseThreshold(1.0f);
    f.op.SetCloseHoles(false);
    ASSERT_TRUE(f.Result());
    EXPECT_EQ(f.pLog->nSolidResolution, 96);
    EXPECT_EQ(f.pLog->nMeshResolution, 200);
    EXPECT_EQ(f.pLog->fOffset, -0.3f);
    EXPECT_EQ(f.pLog->fThickness, 0.05f);
    EXPECT_EQ(f.pLog->fEdgeCollapse, 1.0f);
    EXPECT_FALSE(f.pLog->bCloseHoles);
    // Without an argument the current resolution is used, here 96; an argument takes its place for
    // that call, so 50 gives 1/50.
    EXPECT_EQ(f.op.GetSolidCellSize(), 1.0f / 96.0f);
    EXPECT_EQ(f.op.GetSolidCellSize(50), 1.0f / 50.0f);
    EXPECT_EQ(f.op.GetMeshCellSize(), 1.0f / 296.0f);
    EXPECT_EQ(f.op.GetMeshCellSize(4, 6), 1.0f / 10.0f);
}

TEST(MakeSolid, SolidTypeToEngineMode)
{
    // Pairs of solid type and expected engine mode. Types outside 0 to 3, here 4 and -1, get mode
    // 1 just as types 1 and 3 do.
    const int expected[][2] = {{0, 2}, {1, 1}, {2, 0}, {3, 1}, {4, 1}, {-1, 1}};
    for (const auto& c : expected) {
        Fixture f;
        f.op.SetAutoRepair(false);
        f.op.SetSolidType(c[0]);
        ASSERT_TRUE(f.Result()) << c[0];
        EXPECT_EQ(f.pLog->nMode, c[1]) << c[0];
        // The static mapping has to agree with what was really sent to the engine above.
        EXPECT_EQ(xgm::MakeSolid::EngineModeForSolidType(c[0]), c[1]);
    }
}

TEST(MakeSolid, CancelAbortsUntilCleared)
{
    Fixture f;
    // The engine reports success in spite of the cancel, so the missing result below comes from
    // the operator's own look at the monitor.
    f.pLog->bCancelInUpdate = true;
    voxeltest::CancellingMonitor monitor;
    EXPECT_FALSE(f.op.GetResult(&monitor));
    EXPECT_TRUE(f.op.IsAborted());
    EXPECT_EQ(f.pLog->nUpdates, 1);
    // A monitor that was not cancelled and an engine that would succeed: the aborted flag alone
    // keeps the next call from running, so the count of updates stays at 1.
    voxeltest::CancellingMonitor fresh;
    f.pLog->bCancelInUpdate = false;
    EXPECT_FALSE(f.op.GetResult(&fresh));
    EXPECT_EQ(f.pLog->nUpdates, 1);
    f.op.ClearAborted();
    EXPECT_TRUE(f.op.GetResult(&fresh));
    EXPECT_EQ(f.pLog->nUpdates, 2);
    // Two updates but one computation: the cancelled run is not counted.
    EXPECT_EQ(f.op.GetComputationCount(), 1);

    // A failing engine aborts too and leaves the last result.
    f.op.SetSolidResolution(17);
    // The changed resolution makes the held result stale; otherwise GetResult could return that
    // one and the failing engine would not be asked.
    f.pLog->bFail = true;
    EXPECT_FALSE(f.op.GetResult(nullptr));
    EXPECT_TRUE(f.op.IsAborted());

    // An engine that reports success without a result has failed as well.
    f.pLog->bFail = false;
    f.pLog->bNoResult = true;
    // The failure just before set the flag again, and with it set the engine would not run for
    // this case.
    f.op.ClearAborted();
    EXPECT_FALSE(f.op.GetResult(nullptr));
    EXPECT_TRUE(f.op.IsAborted());
    // Still the one computation from above: neither kind of failure adds to the count.
    EXPECT_EQ(f.op.GetComputationCount(), 1);
}

float MaxRadiusError(const xgm::VFTriangleMesh& mesh, float fRadius)
{
    // The largest distance of a vertex from a sphere of the given radius about the origin. It
    // looks at vertices, not at the faces between them, and a mesh without vertices gives 0.
    float fMax = 0.0f;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        fMax = std::max(fMax, std::fabs(mesh.GetVertexRef(*it).Length() - fRadius));
    }
    return fMax;
}

TEST(MakeSolid, PostProcessingPerSolidType)
{
    // Types 0 and 2 hand the engine's result on; 1 smooths and projects onto
    // the working input (the unit sphere); 3 also attracts with remeshing.
    std::map<int, std::multiset<std::vector<long>>> geometry;
    // The geometry of each type is kept past its turn, because types 1 and 3 are compared with
    // each other after the loop.
    for (int nType : {0, 1, 2, 3}) {
        Fixture f;
        f.op.SetSolidType(nType);
        f.op.SetColorTransferMode(0);
        const auto pResult = f.Result();
        ASSERT_TRUE(pResult) << nType;
        const xgm::VFTriangleMesh& mesh = *pResult->GetMesh();
        geometry[nType] = mrtest::GeometryOf(mesh);
        if (nType == 0 || nType == 2) {
            // Exact equality: not a single vertex may have moved and no triangle may have been
            // added or dropped.
            EXPECT_EQ(geometry[nType], mrtest::GeometryOf(f.engineResult)) << nType;
        } else if (nType == 1) {
            // The engine's sphere starts 0.2 away from the source, so an error under 0.01 means
            // the vertices were really projected.
            EXPECT_LT(MaxRadiusError(mesh, 1.0f), 0.01f);
        } else {
            // Remeshed while attracted: nearer the input than the engine's 0.2.
            EXPECT_LT(MaxRadiusError(mesh, 1.0f), 0.15f);
        }
    }
    // Type 3 has to do something that type 1 does not, otherwise the two would end with the same
    // geometry.
    EXPECT_NE(geometry[3], geometry[1]);
}

TEST(MakeSolid, ColourTransferPerModeAndMaterials)
{
    // The same green as kGreen, with 255 written as 1.0; it differs from both vertex colours, so a
    // colour taken from the texture can be recognised.
    const Wm4::Vector4f kTexel(0.0f, 1.0f, 0.0f, 1.0f);
    const unsigned char kGreen[4] = {0, 255, 0, 255};
    // Mode 0 keeps the engine's colours and mode 2 takes the source's vertex colours, with or
    // without materials. Modes 1 and 3 take the texture's colour when there is one; without it,
    // mode 1 falls back to the source's vertex colours and mode 3 to the engine's.
    const struct
    {
        int nMode;
        bool bMaterials;
        Wm4::Vector4f vExpected;
    } cases[] = {
        {0, false, kEngineColor}, {1, false, kSourceColor}, {2, false, kSourceColor}, {3, false, kEngineColor},
        {0, true, kEngineColor},  {1, true, kTexel},        {2, true, kSourceColor},  {3, true, kTexel},
    };
    for (const auto& c : cases) {
        Fixture f;
        // The source gets its texture after the operator was given it, but before the first
        // computation, so the result still reflects it.
        if (c.bMaterials) {
            mrtest::AddTexture(f.source);
            mrtest::PaintMaps(f.source, kGreen);
        }
        f.op.SetSolidType(0);
        f.op.SetColorTransferMode(c.nMode);
        const auto pResult = f.Result();
        ASSERT_TRUE(pResult);
        const xgm::VFTriangleMesh& mesh = *pResult->GetMesh();
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            Wm4::Vector4f vColor;
            mesh.GetVertexColor(*it, vColor);
            const Wm4::Vector4f d = vColor - c.vExpected;
            // The tolerance leaves room for rounding, while a wrong one of the three colours would
            // be about 1.41 away. The assert stops at the first bad vertex instead of reporting
            // each one.
            ASSERT_LT(std::sqrt(d.Dot(d)), 0.02f)
                << "mode " << c.nMode << " materials " << c.bMaterials << " vertex " << *it;
        }
    }
}

TEST(MakeSolid, FaceGroupsComeFromTheSourceWhenAsked)
{
    // The source's upper half is group 5, its lower half group 0.
    for (bool bTransfer : {false, true}) {
        Fixture f;
        xgm::VFTriangleMesh& source = *f.source.GetMesh();
        for (auto it = source.TrianglesBegin(); it != source.TrianglesEnd(); ++it) {
            const V3f c = Centroid(source, *it);
            source.SetTriangleGroup(*it, c.Y() > 0.0f ? 5u : 0u);
        }
        f.op.SetSolidType(0);
        f.op.SetTransferFaceGroups(bTransfer);
        const auto pResult = f.Result();
        ASSERT_TRUE(pResult);
        const xgm::VFTriangleMesh& mesh = *pResult->GetMesh();
        std::set<unsigned> upper, lower;
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            const V3f c = Centroid(mesh, *it);
            // 0.6 is half the result sphere's radius of 1.2, so triangles near the border, which
            // could fall to either group, are left out.
            if (std::fabs(c.Y()) > 0.6f) {  // clear of the groups' border at y = 0
                (c.Y() > 0.0f ? upper : lower).insert(mesh.GetTriangleGroup(*it));
            }
        }
        // Exactly one group in each half: this rules out stray triangles and an empty set, whose
        // begin() must not be read below.
        ASSERT_EQ(upper.size(), 1u) << bTransfer;
        ASSERT_EQ(lower.size(), 1u) << bTransfer;
        // Without the transfer both halves share one group; with it they differ.
        EXPECT_EQ(*upper.begin() != *lower.begin(), bTransfer);
        if (bTransfer) {
            // Group 0 has to stay 0; the number of the upper group is checked only for being a
            // different one.
            EXPECT_EQ(*lower.begin(), 0u);
        }
    }
}

TEST(MakeSolid, RepairDropsSmallComponentsOnlyWithTheLargeThreshold)
{
    // 0.05f widened to double is not the same number as 0.05, so the exact comparison needs the
    // cast.
    EXPECT_EQ(xgm::MakeSolid::RepairComponentThreshold(true), static_cast<double>(0.05f));
    EXPECT_EQ(xgm::MakeSolid::RepairComponentThreshold(false), 0.0);
    for (bool bLarge : {false, true}) {
        Fixture f;
        // A tiny closed box far from the sphere: well under 5 % of the area.
        voxeltest::AppendBox(f.engineResult, V3f(5, 5, 5), V3f(5.1f, 5.1f, 5.1f));
        // Counted with the box included. The box has an area of 6 x 0.1 x 0.1 = 0.06 against
        // roughly 18 for a sphere of radius 1.2, which is about 0.3 %.
        const unsigned nTriangles = f.engineResult.GetTriangleCount();
        f.op.SetSolidType(0);
        f.op.SetLargeComponentThreshold(bLarge);
        const auto pResult = f.Result();
        ASSERT_TRUE(pResult);
        // The box is 6 faces of 2 triangles, so dropping it takes away exactly 12; with a
        // threshold of 0 it stays.
        EXPECT_EQ(pResult->GetMesh()->GetTriangleCount(), bLarge ? nTriangles - 12 : nTriangles) << bLarge;
    }
}

// ---- On the voxel engine --------------------------------------------------------------------

// A box [0,2]^3 without its top face and a box [1,3] x [0.5,1.5] x [0.5,1.5]
// without its +X face, crossing the first one's walls.
void AppendOpenBoxes(xgm::VFTriangleMesh& mesh)
{
    // The order matters: the first box takes the triangle IDs 0 to 11 and the second those from 12
    // on, and the selection below tells them apart by that.
    voxeltest::AppendBox(mesh, V3f(0, 0, 0), V3f(2, 2, 2));
    voxeltest::AppendBox(mesh, V3f(1, 0.5f, 0.5f), V3f(3, 1.5f, 1.5f));
    std::vector<unsigned> vDrop;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const V3f c = Centroid(mesh, *it);
        // A triangle in the top face has its centroid at y = 2, while one in a side wall has it at
        // 2/3 or 4/3, so the small tolerance cannot pick a wrong one. The same holds for x = 3 on
        // the second box.
        if ((*it < 12 && std::fabs(c.Y() - 2.0f) < 1e-5f) || (*it >= 12 && std::fabs(c.X() - 3.0f) < 1e-5f)) {
            vDrop.push_back(*it);
        }
    }
    // Two faces of two triangles each. A failed assert leaves only this helper, before anything is
    // removed; the caller's check for open edges then stops the test.
    ASSERT_EQ(vDrop.size(), 4u);
    // Removed in a second pass, so that the mesh does not change under the iterator that is
    // walking it.
    for (unsigned tID : vDrop) {
        mesh.RemoveTriangle(tID);
    }
}

TEST(MakeSolid, OpenIntersectingBoxesBecomeOneClosedSolid)
{
    xgm::GSurface source;
    AppendOpenBoxes(*source.GetMesh());
    // Makes sure the input really is open, as otherwise a closed result would prove little.
    ASSERT_GT(source.GetMesh()->CountOpenEdges(), 0u);
    xgm::MakeSolid op;
    op.SetSurface(&source);
    // Type 2 gets no smoothing or projection, so the volume below is that of the engine's own
    // surface.
    op.SetSolidType(2);
    op.SetSolidResolution(64);
    op.SetMeshResolution(64);
    voxeltest::CancellingMonitor monitor;
    const auto pResult = op.GetResult(&monitor);
    ASSERT_TRUE(pResult);
    EXPECT_NE(std::find(monitor.vTexts.begin(), monitor.vTexts.end(), "Checking for errors..."), monitor.vTexts.end());

    xgm::VFTriangleMesh& mesh = *pResult->GetMesh();
    EXPECT_EQ(mesh.CountOpenEdges(), 0u);
    xgm::MeshDefectTracker tracker;
    tracker.SetSurface(pResult);
    tracker.FindDefects();
    EXPECT_TRUE(tracker.GetDefects().empty());
    // The bar is 2 x 1 x 1 and its half from x = 1 to 2 lies inside the box, so 1.0 is added to
    // 8.0. The tolerance is 0.18, so counting the overlap twice (10.0) fails, and so does a
    // surface turned inside out, whose signed volume is negative.
    const double dUnion = 8.0 + 1.0;  // the box, and the part of the bar outside it
    EXPECT_NEAR(measuretest::SignedVolume(mesh), dUnion, 0.02 * dUnion);
    EXPECT_NE(op.GetSolidCellSize(), 0.0f);
    EXPECT_NE(op.GetMeshCellSize(), 0.0f);
}

// ---- the object: construction, ownership, destruction ---------------------------------------

TEST(MakeSolid, ANewObjectHoldsNothingAndTheDefaults)
{
    xgm::MakeSolid op;
    EXPECT_EQ(op.GetSurface(), nullptr);
    EXPECT_EQ(op.GetEngine(), nullptr);
    EXPECT_FALSE(op.HasResult());
    EXPECT_FALSE(op.IsValid());
    EXPECT_FALSE(op.IsAborted());
    EXPECT_EQ(op.GetComputationCount(), 0);
    EXPECT_EQ(op.GetSolidType(), 1);
    EXPECT_EQ(op.GetColorTransferMode(), 1);
    EXPECT_EQ(op.GetSolidResolution(), 128);
    EXPECT_EQ(op.GetMeshResolution(), 128);
    EXPECT_EQ(op.GetOffsetDistance(), 0.0f);
    EXPECT_EQ(op.GetMinThickness(), 0.0f);
    EXPECT_EQ(op.GetEdgeCollapseThreshold(), 0.5f);
    EXPECT_TRUE(op.GetCloseHoles());
    EXPECT_FALSE(op.GetTransferFaceGroups());
    EXPECT_TRUE(op.GetAutoRepair());
    EXPECT_FALSE(op.GetLargeComponentThreshold());
    // Without an input there is nothing to measure, and nothing to compute.
    EXPECT_EQ(op.GetSolidCellSize(), 0.0f);
    EXPECT_EQ(op.GetMeshCellSize(), 0.0f);
    EXPECT_EQ(op.GetResult(nullptr), nullptr);
    // A missing input is not a failure: the null result leaves the aborted flag clear, unlike an
    // engine that fails.
    EXPECT_FALSE(op.IsAborted());
}

// Every vertex position and triangle of a mesh, to compare before and after.
struct MeshContent
{
    // Everything goes in iteration order into flat arrays, so a moved vertex, a changed corner or
    // a new order all show as a difference. Colours and groups are not recorded.
    explicit MeshContent(const xgm::VFTriangleMesh& mesh)
    {
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            const V3f& v = mesh.GetVertexRef(*it);
            vPositions.insert(vPositions.end(), {v[0], v[1], v[2]});
        }
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            const unsigned* t = mesh.GetTriangle(*it);
            vTriangles.insert(vTriangles.end(), {t[0], t[1], t[2]});
        }
    }
    bool operator==(const MeshContent& o) const { return vPositions == o.vPositions && vTriangles == o.vTriangles; }
    std::vector<float> vPositions;
    std::vector<unsigned> vTriangles;
};

// Counts the jobs it runs on the calling thread.
class CountingJobManager : public xgm::TrivialParallelJobManager
{
public:
    bool RunJob(xgm::ISimpleBlockJob* pJob, const xgm::JobProgressFunction* pProgress) override
    {
        // Counted before the job runs, so a job that fails or is cancelled counts too.
        ++nJobs;
        return xgm::TrivialParallelJobManager::RunJob(pJob, pProgress);
    }
    int nJobs = 0;
};

TEST(MakeSolid, TheResultOutlivesTheObjectAndTheInputAndJobManagerAreLeftAlone)
{
    xgm::GSurface source;
    voxeltest::AppendSphere(*source.GetMesh(), V3f(0, 0, 0), 1.0f, 8, 12);
    const MeshContent before(*source.GetMesh());
    // Declared outside the operator's scope, like the source, because the operator is handed plain
    // pointers to both and must not outlive them.
    CountingJobManager jobs;
    std::shared_ptr<xgm::GSurface> pResult;
    {
        // The inner scope destroys the operator and its engine while pResult, declared outside,
        // lives on.
        auto pOperator = std::make_shared<xgm::MakeSolid>();
        pOperator->SetInput(&source);
        pOperator->SetJobManager(&jobs);
        pOperator->SetSolidResolution(24);
        pOperator->SetMeshResolution(24);
        EXPECT_NE(pOperator->GetEngine(), nullptr);
        // The cell size is known from the input before anything is computed.
        const float fCellBefore = pOperator->GetSolidCellSize();
        EXPECT_GT(fCellBefore, 0.0f);
        pResult = pOperator->GetResult(nullptr);
        ASSERT_NE(pResult, nullptr);
        EXPECT_EQ(pOperator->GetComputationCount(), 1);
        // Computing must not shift the cell size: the value shown before a run is the one the run
        // used.
        EXPECT_FLOAT_EQ(pOperator->GetSolidCellSize(), fCellBefore);
    }
    // The operator is gone; its result is still whole and usable.
    EXPECT_GT(pResult->GetMesh()->GetTriangleCount(), 0u);
    EXPECT_EQ(pResult->GetMesh()->CountOpenEdges(), 0u);
    // A unit ball has a volume of about 4.19 and a coarse mesh of it somewhat less; 2.0 is a loose
    // lower bound that an empty, collapsed or inside-out result fails.
    EXPECT_GT(measuretest::SignedVolume(*pResult->GetMesh()), 2.0);
    EXPECT_TRUE(MeshContent(*source.GetMesh()) == before);
    // The job manager served the computation and is still the caller's.
    EXPECT_GT(jobs.nJobs, 0);
}

TEST(MakeSolid, ResettingTheDefaultsDropsTheResultOnlyWhenAValueChanges)
{
    // Apart from the first, each case moves one parameter off its default, so a parameter that the
    // reset misses, or resets without dropping the result, is named by its case.
    const struct
    {
        const char* pName;
        std::function<void(xgm::MakeSolid&)> set;
    } cases[] = {
        {"nothing changed", nullptr},
        {"solid type", [](xgm::MakeSolid& m) { m.SetSolidType(2); }},
        {"colour mode", [](xgm::MakeSolid& m) { m.SetColorTransferMode(0); }},
        {"solid resolution", [](xgm::MakeSolid& m) { m.SetSolidResolution(64); }},
        {"mesh resolution", [](xgm::MakeSolid& m) { m.SetMeshResolution(64); }},
        {"offset", [](xgm::MakeSolid& m) { m.SetOffsetDistance(0.1f); }},
        {"thickness", [](xgm::MakeSolid& m) { m.SetMinThickness(0.1f); }},
        {"edge collapse", [](xgm::MakeSolid& m) { m.SetEdgeCollapseThreshold(0.25f); }},
        {"close holes", [](xgm::MakeSolid& m) { m.SetCloseHoles(false); }},
        {"face groups", [](xgm::MakeSolid& m) { m.SetTransferFaceGroups(true); }},
        {"repair", [](xgm::MakeSolid& m) { m.SetAutoRepair(false); }},
        {"large components", [](xgm::MakeSolid& m) { m.SetLargeComponentThreshold(true); }},
        {"NaN offset", [](xgm::MakeSolid& m) { m.SetOffsetDistance(std::numeric_limits<float>::quiet_NaN()); }},
    };
    for (const auto& c : cases) {
        Fixture f;
        // The first case holds an empty function, and calling that would throw.
        if (c.set) {
            c.set(f.op);
        }
        ASSERT_TRUE(f.Result()) << c.pName;
        // The result is still valid here, so this hands out the one just computed; holding it
        // through the reset lets the last check look at it afterwards.
        const auto pFirst = f.op.GetResult(nullptr);
        f.op.SetDefaultParameters();
        // Only the case that changed nothing may keep its result. The NaN case counts as changed,
        // since NaN is not equal to the default of 0.
        EXPECT_EQ(f.op.IsValid(), c.set == nullptr) << c.pName;
        // The result taken before stays the caller's either way.
        EXPECT_GT(pFirst->GetMesh()->GetTriangleCount(), 0u) << c.pName;
    }
}

}  // namespace
