// The live mesh renderer: every read of the live surface happens while the
// object's lock is held (its mutex knows its owner); the pass rules as one
// table; after a mesh update the next draw shows the new surface, and the
// boundary list is recompiled into the same list name only when boundaries
// are shown; the cached-frame flag; cloning for another class.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LiveMeshTestUtil.h"
#include "RecordingGLTest.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "StateRecordingRenderer.h"
#include "core/PackedLiveMesh.h"
#include "libgui/renderers/LiveMeshSORenderer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "platform/DebugOutput.h"
#include "sg/LiveMeshPort.h"
#include "sg/LiveMeshSO.h"
#include "sg/Shader.h"
#include "sys/Config.h"

namespace fc {
namespace {

using Wm4::Vector4f;
using test::DrawState;

// Records the surface draw, the polygon edges and the boundary loops, and at
// each whether the live object's lock was held by the drawing thread.
class LiveRecordingRenderer : public test::StateRecordingRenderer
{
public:
    // The lock check comes in as a function, so the recorder needs to know nothing of the live
    // object. Without the x-ray program the renderer can be tested on the path where that shader
    // cannot be pushed.
    LiveRecordingRenderer(std::function<bool()> isLockHeld, bool bWithXRayProgram = true)
        : StateRecordingRenderer(std::make_shared<xgm::Camera>(), bWithXRayProgram), m_IsLockHeld(std::move(isLockHeld))
    {
    }

    // The vertex count is read during the draw because a later delivery may replace the live
    // surface. It tells which mesh a draw has shown.
    void DrawMeshWithWireframe(const xgm::GSurface* pSurface, const Vector4f&, const xgm::BitSet*, bool,
                               const MeshDrawOptions*) override
    {
        Record("surface");
        m_vDraws.push_back(Capture());
        m_vDrawnVertexCounts.push_back(pSurface->GetMesh()->GetVertexCount());
    }
    void DrawWireframe(const xgm::GSurface*) override { Record("polygon edges"); }
    void DrawBoundaryLoops(const xgm::VFTriangleMesh*, const Vector4f&) override { Record("boundary"); }

    std::vector<std::string> m_vCalls;
    std::vector<std::string> m_vUnlockedCalls;
    std::vector<unsigned> m_vDrawnVertexCounts;

private:
    // Each call is listed, and one made without the lock is listed a second time in
    // m_vUnlockedCalls. An empty second list thus proves that the lock was held at each recorded
    // call, and its first entry names the offender.
    void Record(const std::string& sWhat)
    {
        m_vCalls.push_back(sWhat);
        if (!m_IsLockHeld()) {
            m_vUnlockedCalls.push_back(sWhat);
        }
    }

    std::function<bool()> m_IsLockHeld;
};

class LiveMeshSORendererTest : public test::RecordingGLTest
{
protected:
    // The checks on the port are fatal assertions, which cannot be used in a constructor, so the
    // setup is done here. The base class goes first. The port is attached before the first
    // delivery, so its signal is sent with the object already in place.
    void SetUp() override
    {
        RecordingGLTest::SetUp();
        std::string sError;
        m_pPort = LiveMeshPort::Create(LiveMeshPort::InputPort, m_Folder.Path(), m_Folder.File("in.bin"), 1000,
                                       &sError);
        ASSERT_TRUE(m_pPort) << sError;
        m_pObject->SetPort(m_pPort);
        Deliver(test::MakeTetrahedron());
    }

    // The peer's next mesh, as the manager's Update hands it on.
    void Deliver(const xgm::VFTriangleMesh& mesh)
    {
        // Each delivery uses a new record, so one handed over earlier is never written again. The
        // record is set before the signal goes out, so that a listener finds the new mesh.
        auto pRecord = std::make_shared<PackedLiveMesh>();
        PackLiveMesh(mesh, *pRecord, nullptr);
        m_pPort->SetPackedMesh(pRecord);
        m_pPort->GetMeshChangedSignal().Emit(m_pPort.get());
    }

    std::unique_ptr<LiveRecordingRenderer> MakeRenderer(bool bWithXRayProgram = true)
    {
        // The weak pointer keeps the renderer from holding the object alive. If the object is
        // gone, the check gives false and the call counts as unlocked.
        std::weak_ptr<LiveMeshSO> pWeak = m_pObject;
        return std::make_unique<LiveRecordingRenderer>(
            [pWeak] {
                const std::shared_ptr<LiveMeshSO> pObject = pWeak.lock();
                return pObject && pObject->IsLockHeldByThisThread();
            },
            bWithXRayProgram);
    }

    // Declared first and so destroyed last, after the object and the port that use files in this
    // folder.
    test::TemporaryFolder m_Folder;
    std::shared_ptr<LiveMeshPort> m_pPort;
    std::shared_ptr<LiveMeshSO> m_pObject = std::make_shared<LiveMeshSO>();
};

// The lock check itself: held inside LockPort's record, not outside it.
TEST_F(LiveMeshSORendererTest, TheObjectLockKnowsWhetherThisThreadHoldsIt)
{
    EXPECT_FALSE(m_pObject->IsLockHeldByThisThread());
    {
        // The lock lasts as long as this record, so the inner braces decide when it is released
        // and the check after them must give false.
        const auto pLocked = m_pObject->LockPort();
        EXPECT_TRUE(m_pObject->IsLockHeldByThisThread());
    }
    EXPECT_FALSE(m_pObject->IsLockHeldByThisThread());
}

TEST_F(LiveMeshSORendererTest, PassRules)
{
    const Vector4f white(1, 1, 1, 1), red(1, 0, 0, 1);
    const Vector4f pink(1, 0.75f, 0.75f, 1), pale(0.9f, 0.9f, 1, 1);
    struct Case
    {
        const char* pName;
        bool bVisible, bScenePass, bSelected, bTarget, bTransparentTarget;
        Vector4f drawColor;
        bool bXRay;
        int nOverrideEnable;
        Vector4f overrideColor;
        bool bExtras;
        // These come last and have defaults, so only the rows that test a missing shader, a
        // missing program or lighting that was off need to name them.
        bool bShaders = true, bXRayProgram = true, bLitBefore = true;
    };
    // The rows follow a pattern: a white draw has the polygon edges and the boundary with it, a
    // red one is the surface alone. Where the override is on, a selected object is pink and an
    // unselected target is pale.
    const Case cases[] = {
        {"visible, selected", true, true, true, false, true, white, false, 0, white, true},
        {"visible, unselected: own lighting", true, true, false, false, true, white, false, 0, white, true},
        {"unselected, lighting off before", true, true, false, false, true, white, false, 0, white, true, true, true,
         false},
        {"hidden, selected: x-ray pink", false, true, true, false, true, red, true, 1, pink, false},
        {"hidden, neither: program's own colour", false, false, false, false, true, red, true, 0, white, false},
        {"hidden, no shaders: drawn normally", false, true, true, false, true, white, false, 0, white, true, false},
        {"hidden, no x-ray program: stack unchanged", false, true, true, false, true, red, false, 0, white, false,
         true, false},
        {"see-through target: pale ghost", true, true, false, true, true, red, true, 1, pale, false},
        {"see-through selected target: pink ghost", true, true, true, true, true, red, true, 1, pink, false},
        {"opaque target: red, no extras", true, true, false, true, false, red, false, 0, white, false},
        {"target outside the scene pass: normal", true, false, false, true, true, white, false, 0, white, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // The configuration is one shared instance and the object is the fixture's, so every row
        // sets both values itself and does not depend on the row before.
        Config::GetInstance()->SetRenderTargetTransparent(c.bTransparentTarget);
        m_pObject->SetVisible(c.bVisible);
        // Both renderers are new for each row, so no cached frame, boundary list or shader state
        // is carried over.
        LiveMeshSORenderer liveRenderer(m_pObject);
        std::unique_ptr<LiveRecordingRenderer> pRenderer = MakeRenderer(c.bXRayProgram);
        LiveRecordingRenderer& renderer = *pRenderer;
        renderer.m_bShadersAvailable = c.bShaders;
        renderer.m_bExternalLighting = c.bLitBefore;
        renderer.m_bDrawWireframe = true;
        renderer.m_bShowBoundaryEdges = true;
        // A foreign shader lies at the bottom of the stack. It shows that the live renderer
        // removes only what it has pushed, and in the row without the x-ray program it must simply
        // stay on top.
        const auto pOther = std::make_shared<Shader>("other");
        renderer.m_vOverrideShaderStack.push_back(pOther);
        SORenderFlags flags;
        flags.bScenePass = c.bScenePass;
        flags.bSelected = c.bSelected;
        flags.bTarget = c.bTarget;
        liveRenderer.Render(&renderer, &flags);

        ASSERT_EQ(renderer.m_vDraws.size(), 1u);
        const DrawState& got = renderer.m_vDraws[0];
        EXPECT_EQ(got.mainColor, c.drawColor);
        // Only an unselected object in the scene pass is drawn with external lighting off. With
        // lighting on before, the second row gives true && !(true && !false), which is false.
        EXPECT_EQ(got.bExternalLighting, c.bLitBefore && !(c.bScenePass && !c.bSelected));
        EXPECT_EQ(got.bXRayOnTop, c.bXRay);
        EXPECT_EQ(got.nOverrideEnable, c.nOverrideEnable);
        // With the override off the colour in the row is only a filler, so it is not compared.
        if (c.nOverrideEnable != 0) {
            EXPECT_EQ(got.overrideColor, c.overrideColor);
        }
        const std::vector<std::string> vExpectedCalls =
            c.bExtras ? std::vector<std::string>{"surface", "polygon edges", "boundary"}
                      : std::vector<std::string>{"surface"};
        EXPECT_EQ(renderer.m_vCalls, vExpectedCalls);
        // The message is built only when the check fails, so front() is never called on an empty
        // list.
        EXPECT_TRUE(renderer.m_vUnlockedCalls.empty()) << renderer.m_vUnlockedCalls.front();
        EXPECT_FALSE(m_pObject->IsLockHeldByThisThread());

        const DrawState after = renderer.Capture();
        EXPECT_EQ(after.mainColor, white);
        // After an unselected draw in the scene pass lighting is on whatever it was before: the
        // third row starts with it off and ends with it on. In the other cases the old value is
        // kept.
        EXPECT_EQ(after.bExternalLighting, c.bLitBefore || (c.bScenePass && !c.bSelected));
        EXPECT_FALSE(after.bXRayOnTop);
        EXPECT_EQ(after.nOverrideEnable, 0);
        ASSERT_EQ(renderer.OverrideStackDepth(), 1u);
        EXPECT_EQ(renderer.m_vOverrideShaderStack.back(), pOther);
        // Holds for all rows, so a ghost or a hidden object also counts as a drawn frame.
        EXPECT_TRUE(liveRenderer.IsCachedFrameCurrent());
    }
    m_pObject->SetVisible(true);
}

// A new mesh from the peer: the next draw shows it; the boundary list is
// compiled again, into the same name, only by a draw that shows boundaries.
TEST_F(LiveMeshSORendererTest, AfterAnUpdateTheNextDrawShowsTheNewSurface)
{
    LiveMeshSORenderer liveRenderer(m_pObject);
    std::unique_ptr<LiveRecordingRenderer> pRenderer = MakeRenderer();
    LiveRecordingRenderer& renderer = *pRenderer;
    renderer.m_bShowBoundaryEdges = true;
    renderer.m_bShowNonManifoldEdges = false;
    SORenderFlags flags;
    flags.bScenePass = true;
    flags.bSelected = true;
    liveRenderer.Render(&renderer, &flags);
    ASSERT_EQ(m_Rec.CountCalls("NewList"), 1u);
    // The first argument of the call is the list name. It is kept to show later that a recompile
    // uses the same one.
    const double nList = m_Rec.CallsNamed("NewList")[0].vArgs[0];
    EXPECT_EQ(nList, liveRenderer.GetBoundaryListName());
    liveRenderer.Render(&renderer, &flags);
    EXPECT_EQ(m_Rec.CountCalls("NewList"), 1u);  // replayed, not compiled
    // One replay per draw: the draw that compiles the list also calls it afterwards.
    EXPECT_EQ(m_Rec.CountCalls("CallList"), 2u);

    xgm::VFTriangleMesh grown = test::MakeTetrahedron();
    // The new triangle shares no vertex with the tetrahedron, so the count goes from 4 to 7. The
    // order in which the three arguments are evaluated is open, but that affects only the IDs, not
    // the count.
    grown.AppendTriangle(grown.AppendVertex(Wm4::Vector3f(2, 0, 0)), grown.AppendVertex(Wm4::Vector3f(3, 0, 0)),
                         grown.AppendVertex(Wm4::Vector3f(2, 1, 0)));
    Deliver(grown);
    // Both flags fall with the delivery itself, before any draw, so the next frame cannot reuse
    // the old one.
    EXPECT_FALSE(liveRenderer.IsCachedFrameCurrent());
    EXPECT_FALSE(liveRenderer.IsBoundaryListValid());

    // Without boundary display the list stays as it was.
    renderer.m_bShowBoundaryEdges = false;
    liveRenderer.Render(&renderer, &flags);
    EXPECT_EQ(m_Rec.CountCalls("NewList"), 1u);
    // Two draws came before the delivery and one after it: entry 0 shows the old mesh and entry 2
    // the new one, although the boundary list was not touched.
    ASSERT_EQ(renderer.m_vDrawnVertexCounts.size(), 3u);
    EXPECT_EQ(renderer.m_vDrawnVertexCounts[0], 4u);
    EXPECT_EQ(renderer.m_vDrawnVertexCounts[2], 7u);

    // The boundary switch is still off here, so the non-manifold switch alone is enough to have
    // the list compiled and drawn.
    renderer.m_bShowNonManifoldEdges = true;
    liveRenderer.Render(&renderer, &flags);
    ASSERT_EQ(m_Rec.CountCalls("NewList"), 2u);
    EXPECT_EQ(m_Rec.CallsNamed("NewList")[1].vArgs[0], nList);
    // A single GenLists over all four draws: the name is taken once and its content replaced, so
    // updates do not use up list names.
    EXPECT_EQ(m_Rec.CountCalls("GenLists"), 1u);
    EXPECT_TRUE(renderer.m_vUnlockedCalls.empty());
}

TEST_F(LiveMeshSORendererTest, TheCachedFrameIsCurrentFromADrawUntilTheCameraSettingsOrMeshChange)
{
    LiveMeshSORenderer liveRenderer(m_pObject);
    std::unique_ptr<LiveRecordingRenderer> pRenderer = MakeRenderer();
    SORenderFlags flags;
    // Each action is the only event between a draw and the check after it. The mesh entry calls
    // nothing on the renderer and has to reach it through the live object.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"camera", [&] { liveRenderer.OnCameraChanged(); }},
        {"settings", [&] { liveRenderer.OnSettingsChanged(); }},
        {"mesh", [&] { Deliver(test::MakeTetrahedron(2.0f)); }},
    };
    // Before the first draw there is no frame that could be current.
    EXPECT_FALSE(liveRenderer.IsCachedFrameCurrent());
    for (const auto& change : changes) {
        // Drawing again at the start of each round sets the flag anew, so every change is seen to
        // clear it by itself.
        liveRenderer.Render(pRenderer.get(), &flags);
        EXPECT_TRUE(liveRenderer.IsCachedFrameCurrent()) << change.first;
        change.second();
        EXPECT_FALSE(liveRenderer.IsCachedFrameCurrent()) << change.first;
    }
}

TEST_F(LiveMeshSORendererTest, CloningForAnotherClassReportsAndDrawsNothing)
{
    LiveMeshSORenderer prototype(std::make_shared<LiveMeshSO>());
    xgm::DebugOutputCapture debug;
    // A MeshSO is not a LiveMeshSO, so the clone has no object to draw. It is still returned as a
    // valid renderer, so a caller may call Render on it and get an empty pass instead of a null
    // pointer.
    const std::shared_ptr<SORenderer> pClone = prototype.CloneFor(std::make_shared<MeshSO>());
    EXPECT_NE(debug.Text().find("pLiveMeshSO"), std::string::npos);
    ASSERT_NE(pClone, nullptr);
    std::unique_ptr<LiveRecordingRenderer> pRenderer = MakeRenderer();
    SORenderFlags flags;
    pClone->Render(pRenderer.get(), &flags);
    EXPECT_TRUE(pRenderer->m_vCalls.empty());

    // The prototype was built with a live object of its own, so this also shows that a clone is
    // bound to the object passed in and not to the prototype's.
    const auto pLiveClone = std::dynamic_pointer_cast<LiveMeshSORenderer>(prototype.CloneFor(m_pObject));
    ASSERT_NE(pLiveClone, nullptr);
    EXPECT_EQ(pLiveClone->GetLiveObject(), m_pObject);
}

}  // namespace
}  // namespace fc
