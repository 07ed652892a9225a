// The scene UI contexts, and what the 3D view puts on screen: the meshes of
// the current context, the frame cache that lets a frame skip every object
// renderer, and its re-making and fallbacks. Read back from a shown view on
// Mesa.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QGLFramebufferObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <string>
#include <thread>

#include "Core/Tool.h"
#include "Core/ToolBuilder.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "spatial/ViewFrustum.h"
#include "SceneGraph/Scene.h"
#include "SceneTestUtil.h"
#include "ViewTestFixture.h"
#include "libgui/toolui/HelpDatabase.h"
#include "libgui/renderers/IRenderable.h"
#include "libgui/toolui/InteractionHandler.h"
#include "core/OpenGLManager.h"
#include "libgui/renderers/SORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/view/SceneUIContextCollection.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libgui/renderers/ToolRenderer.h"
#include "platform/GLApi.h"
#include "platform/GLRecorder.h"
#include "core/InputEvent.h"
#include "sg/LiveAnalysisManager.h"
#include "sg/LiveMeshManager.h"
#include "sys/Config.h"

namespace fc {
namespace {

using Wm4::Vector3f;

// ---- the contexts --------------------------------------------------------------------------

TEST(SceneUIContextCollectionTest, HoldsTheMainAndThePrintContextWithTheirOwnScenesAndRenderers)
{
    // A default-made collection already holds both contexts, with "Fennic" active. This test
    // builds no view, so what it checks comes from the collection alone.
    SceneUIContextCollection contexts;
    EXPECT_EQ(contexts.GetActiveContextName(), "Fennic");
    std::shared_ptr<SceneUIContext> pMain = contexts.GetContext("Fennic");
    std::shared_ptr<SceneUIContext> pPrint = contexts.GetContext("PRX");
    ASSERT_NE(pMain, nullptr);
    ASSERT_NE(pPrint, nullptr);
    // Asking for an unknown name gives null and makes no context, so callers have to check the
    // result.
    EXPECT_EQ(contexts.GetContext("Other"), nullptr);
    for (const auto& pContext : {pMain, pPrint}) {
        EXPECT_NE(pContext->GetScene(), nullptr);
        EXPECT_NE(pContext->GetToolManager(), nullptr);
        EXPECT_NE(pContext->GetSceneRenderer(), nullptr);
        EXPECT_NE(pContext->GetLiveAnalysisManager(), nullptr);
        EXPECT_NE(pContext->GetLiveMeshManager(), nullptr);
        EXPECT_NE(pContext->GetToolManagerInputHandler(), nullptr);
        EXPECT_NE(pContext->GetHelpDatabase(), nullptr);
        // Tool errors of a context are answered by its own input handler.
        EXPECT_EQ(std::static_pointer_cast<ToolErrorHandler>(pContext->GetToolManagerInputHandler()),
                  pContext->GetToolManager()->GetErrorHandler());
    }
    // The two contexts must not share these pieces. With a shared scene or input handler, an edit
    // or a tool in one context would reach the other.
    EXPECT_NE(pMain->GetScene(), pPrint->GetScene());
    EXPECT_NE(pMain->GetSceneRenderer(), pPrint->GetSceneRenderer());
    EXPECT_NE(pMain->GetToolManagerInputHandler(), pPrint->GetToolManagerInputHandler());
    EXPECT_NE(pMain->GetHelpDatabase(), pPrint->GetHelpDatabase());

    // The call returns the context that is now active, which is null when no context has that
    // name.
    EXPECT_EQ(contexts.SetActiveContext("PRX"), pPrint);
    EXPECT_EQ(contexts.GetActiveContextName(), "PRX");
    // An unknown name: the old context is left, none is active.
    EXPECT_EQ(contexts.SetActiveContext("Other"), nullptr);
    // The name changes even when no context goes by it, so a known active name does not prove that
    // there is an active context. The previous context is still the one that was left.
    EXPECT_EQ(contexts.GetActiveContextName(), "Other");
    EXPECT_EQ(contexts.GetActiveContext(), nullptr);
    EXPECT_EQ(contexts.GetPreviousContext(), pPrint);
    // The state without an active context is not a dead end, since a known name leads straight
    // back to its context.
    EXPECT_EQ(contexts.SetActiveContext("Fennic"), pMain);
    EXPECT_EQ(contexts.GetActiveContext(), pMain);
}

TEST(SceneUIContextCollectionTest, ContextsAndTheirScenesGoWithTheCollection)
{
    // Each context and its scene renderer hold each other; the collection
    // must break that, or every scene lives until the process ends.
    std::weak_ptr<SceneUIContext> pMain;
    // Weak pointers watch the context and its scene without keeping them alive. A shared pointer
    // held here would itself defeat the check.
    std::weak_ptr<Scene> pScene;
    {
        // The inner block ends the collection's life before the checks below. The shared pointers
        // that GetContext returns in it are temporaries, gone at the end of their statements.
        SceneUIContextCollection contexts;
        pMain = contexts.GetContext("Fennic");
        pScene = contexts.GetContext("Fennic")->GetScene();
    }
    EXPECT_TRUE(pMain.expired());
    EXPECT_TRUE(pScene.expired());
}

TEST(SceneUIContextCollectionTest, WithoutToolUIsTheInputHandlerHandlesNothing)
{
    // The collection is a local that must outlive the handler reference taken from its context. No
    // tool UI is registered on this bare collection, so the handler has nothing to pass an event
    // to.
    SceneUIContextCollection contexts;
    ToolManagerInputHandler& handler = *contexts.GetContext("Fennic")->GetToolManagerInputHandler();
    const MouseEvent mouse(10, 20);
    // The handler is called nine times, in the order written, before the loop body first runs.
    // Drags and releases therefore follow a press that nobody took, and they must come back
    // unhandled as well.
    for (const InteractionResult& result :
         {handler.OnMouseDown(mouse), handler.OnMouseDrag(mouse), handler.OnMouseUp(mouse), handler.OnMouseMove(mouse),
          handler.OnMouseDoubleClick(mouse), handler.OnMouseDoubleClickDrag(mouse),
          handler.OnMouseDoubleClickUp(mouse), handler.OnMouseWheel(SlideEvent(1)), handler.OnKeyEvent(KeyEvent('A'))}) {
        EXPECT_EQ(result.nCode, InteractionResult::NotHandled);
        // An expired handler means that no interaction was captured, so a later drag has no target
        // left over from this event.
        EXPECT_TRUE(result.pHandler.expired());
    }
    EXPECT_FALSE(handler.WantsDoubleClick());
}

// ---- drawing --------------------------------------------------------------------------------

// A unit box at the origin whose renderer draws it as a flat red square,
// counts its draws and says whether its last frame is current.
class CountedSO : public SceneObject
{
public:
    // This name is the key under which AddCountedObject registers the renderer. If the two differ,
    // the object is not matched with its counting renderer.
    std::string GetTypeName() const override { return "CountedSO"; }
    std::shared_ptr<SceneObject> Clone() override { return std::make_shared<CountedSO>(); }
    // The values are minimum and maximum per axis, so the box runs from -1 to 1 on x, y and z. The
    // square that is drawn lies in its middle plane, z = 0.
    Wm4::AxisAlignedBox3f GetBounds(bool) override { return Wm4::AxisAlignedBox3f(-1, 1, -1, 1, -1, 1); }
    bool FindRayIntersection(const Wm4::Ray3f&, SceneHitInfo&) override { return false; }
};

// One instance is shared by the test, the prototype renderer and its clones. The test steers
// bCurrent and reads nRenders through it without having to find the clone that draws.
struct DrawCounter
{
    int nRenders = 0;
    bool bCurrent = true;
};

// Stands in for a mesh renderer. Its colour is fixed and its cache answer is set by the test, so
// both the picture and the number of object draws can be predicted.
class CountingSORenderer : public SORenderer
{
public:
    CountingSORenderer(const std::shared_ptr<SceneObject>& pObject, std::shared_ptr<DrawCounter> pCounter)
        : SORenderer(pObject), m_pCounter(std::move(pCounter))
    {
    }
    std::shared_ptr<SORenderer> CloneFor(const std::shared_ptr<SceneObject>& pObject) override
    {
        // The clone gets the same counter as the prototype. With a counter of its own, its draws
        // would be lost to the test.
        return std::make_shared<CountingSORenderer>(pObject, m_pCounter);
    }
    void Render(Renderer*, const SORenderFlags*) override
    {
        ++m_pCounter->nRenders;
        xgm::IGLApi& gl = xgm::GL();
        // The enable bit saves lighting, texturing and culling, and the current bit saves the
        // colour. PopAttrib restores them, so red and the switched-off states do not leak into
        // what is drawn next.
        gl.PushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
        // With lighting and texturing off, the square shows its plain colour from any camera
        // position, which is what IsRed relies on. With culling off, it also shows from behind.
        gl.Disable(GL_LIGHTING);
        gl.Disable(GL_TEXTURE_2D);
        gl.Disable(GL_CULL_FACE);
        gl.Color3f(1, 0, 0);
        gl.Begin(GL_QUADS);
        gl.Vertex3f(-1, -1, 0);
        gl.Vertex3f(1, -1, 0);
        gl.Vertex3f(1, 1, 0);
        gl.Vertex3f(-1, 1, 0);
        gl.End();
        gl.PopAttrib();
    }
    // A true answer lets the view copy its cached frame instead of drawing the object. A false one
    // forces a full frame even after a cheap repaint.
    bool IsCachedFrameCurrent() override { return m_pCounter->bCurrent; }

private:
    std::shared_ptr<DrawCounter> m_pCounter;
};

// Adds a counted object to the shown view. A test then compares pixels to see what is on screen
// and reads the counter to see whether the object was drawn again or copied from the cache.
class ViewRenderTest : public test::ViewTest
{
protected:
    // A counted object in the main scene, the camera looking at it from +Z.
    void AddCountedObject()
    {
        // The prototype is given an object of its own, different from the one added to the scene
        // below. The renderer for the scene's object comes from CloneFor and shares only the
        // counter with it.
        MainContext()->GetSceneRenderer()->RegisterSORenderer(
            "CountedSO", std::make_shared<CountingSORenderer>(std::make_shared<CountedSO>(), m_pCounter));
        MainScene()->AddSceneObject(std::make_shared<CountedSO>(), false);
        // The eye stands 6 units in front of the square and looks at its middle. The sample point
        // a few pixels off the centre of the view therefore falls inside the square.
        m_pViewScene->SetCameraLookAt(Vector3f(0, 0, 6), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
    }

    // The limits leave room for small differences in colour but still reject the background and a
    // partly covered pixel: red must be above 200, green and blue below 60.
    bool IsRed(const std::array<int, 3>& rgb) const { return rgb[0] > 200 && rgb[1] < 60 && rgb[2] < 60; }

    std::shared_ptr<DrawCounter> m_pCounter = std::make_shared<DrawCounter>();
};

TEST_F(ViewRenderTest, DrawsTheMeshesOfTheCurrentContextOverTheBackground)
{
    // The cube is one unit wide and centred on the origin. Once the view is recentred it covers
    // the middle, while the columns near the left and right edges show background.
    MainScene()->AddSceneObject(test::MakeBoxObject(Vector3f(-0.5f, -0.5f, -0.5f), Vector3f(0.5f, 0.5f, 0.5f)), false);
    m_pViewScene->ReCenterView();
    const test::Pixels frame = Frame();
    const auto background = frame.At(2, Height / 2);
    const auto center = frame.At(Width / 2 + 12, Height / 2 + 9);
    EXPECT_FALSE(test::Near(center, background, 10)) << center[0] << " " << center[1] << " " << center[2];
    // Beside the box, each row is the background gradient's colour of that row.
    EXPECT_TRUE(test::Near(frame.At(Width - 3, Height / 2), background));

    // The print context's scene is empty: the box is not drawn there (nor,
    // with its display switched off, the printer's bed), and the camera still
    // stands off its target.
    Config::GetInstance()->SetDrawPrintBed(false);
    // Switching the context changes which scene the next frame draws. The box stays in the main
    // scene, so it is missing here because of the switch and not because it was removed.
    m_pViewScene->SwitchContext("PRX");
    EXPECT_NEAR((m_pViewScene->GetCamera()->GetEye() - m_pViewScene->GetCamera()->GetTarget()).Length(), 3.0f, 1e-4f);
    const test::Pixels print = Frame();
    // The setting lives in the program's one configuration object, so it is put back before the
    // check. A failed check then leaves nothing changed for later tests.
    Config::GetInstance()->SetDrawPrintBed(true);
    EXPECT_TRUE(test::Near(print.At(Width / 2 + 12, Height / 2 + 9), print.At(2, Height / 2)));
}

TEST_F(ViewRenderTest, TheMainContextsLiveMeshThreadsRunOnceTheViewIsSetUp)
{
    EXPECT_TRUE(MainContext()->GetLiveMeshManager()->IsRunning());
    // The manager is held by a pointer of its own, so it can still be asked after the context has
    // shut down.
    const std::shared_ptr<LiveMeshManager> pLiveMeshes = MainContext()->GetLiveMeshManager();
    MainContext()->Shutdown();
    EXPECT_FALSE(pLiveMeshes->IsRunning());
}

TEST_F(ViewRenderTest, AFrameWhoseRenderersAreCurrentDrawsNoObjectAndShowsTheSameImage)
{
    AddCountedObject();
    // The reset makes the next frame a full one. That frame fills the cache and is the reference
    // image for the cases below.
    m_pViewScene->InvalidateView(true);
    const test::Pixels full = Frame();
    // A count of one shows that the reset frame drew the object once. A second draw in the same
    // frame would spoil the counts expected below.
    ASSERT_EQ(m_pCounter->nRenders, 1);
    // Off the centre, where the scene origin's marker sits.
    const auto center = full.At(Width / 2 + 12, Height / 2 + 9);
    ASSERT_TRUE(IsRed(center)) << center[0] << " " << center[1] << " " << center[2];
    ASSERT_TRUE(m_pViewScene->GetFrameCache() != nullptr) << "Mesa offers framebuffer objects";

    struct Case
    {
        const char* pName;
        std::vector<bool> vInvalidations;  // InvalidateView calls before the frame
        bool bRendererCurrent;
        int nExpectedRenders;
    };
    // The cases run in this order on one view and build on each other's cache. In the second, the
    // later InvalidateView(false) cancels the reset before it, so 0 draws are expected. In the
    // fourth, the repaint is cheap too, but the renderer reports a stale frame, so 1 draw is
    // expected.
    const Case cases[] = {
        {"a cheap repaint", {false}, true, 0},
        {"a reset, overwritten by a cheap repaint before the frame", {true, false}, true, 0},
        {"a reset", {true}, true, 1},
        {"a renderer whose frame is stale", {false}, false, 1},
        {"a cheap repaint after the stale one", {false}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        m_pCounter->nRenders = 0;
        // The answer must be set before the frame is asked for, because the view consults the
        // renderer when it decides between copying and drawing.
        m_pCounter->bCurrent = c.bRendererCurrent;
        for (bool bReset : c.vInvalidations) {
            m_pViewScene->InvalidateView(bReset);
        }
        const test::Pixels frame = Frame();
        EXPECT_EQ(m_pCounter->nRenders, c.nExpectedRenders);
        EXPECT_TRUE(frame == full) << "the cached frame shows what the full frame drew";
        EXPECT_FALSE(m_pViewScene->IsCacheResetPending());
    }
}

TEST_F(ViewRenderTest, AResizeRemakesTheFrameCacheOnceAtTheNewSize)
{
    // The cache exists after this frame, and the count of 1 is the base for the later checks. The
    // second frame must not raise it.
    Frame();
    ASSERT_EQ(m_pViewScene->GetFrameCacheCreationCount(), 1);
    Frame();
    EXPECT_EQ(m_pViewScene->GetFrameCacheCreationCount(), 1);

    // Both dimensions change, by different amounts, so a cache made with a stale or swapped width
    // and height fails the size check at the end.
    m_pView->resize(Width + 40, Height + 10);
    QCoreApplication::processEvents();
    // Two frames follow the resize. The first remakes the cache and takes the count from 1 to 2.
    // The second must find the size right and leave it at 2.
    Frame();
    Frame();
    EXPECT_EQ(m_pViewScene->GetFrameCacheCreationCount(), 2);
    ASSERT_NE(m_pViewScene->GetFrameCache(), nullptr);
    EXPECT_EQ(m_pViewScene->GetFrameCache()->size(), QSize(Width + 40, Height + 10));
}

TEST_F(ViewRenderTest, AFailingBlitFallsBackToTheTexturedQuadForGood)
{
    // The quad copies colour only, so overlays drawn with depth test (the
    // ground grid) would show through the copied objects.
    const bool bGrid = Config::GetInstance()->GetDrawGrid();
    Config::GetInstance()->SetDrawGrid(false);
    AddCountedObject();
    m_pViewScene->InvalidateView(true);
    const test::Pixels full = Frame();
    // Whether blitting works is known only after a frame has been drawn, so the question comes
    // after Frame().
    if (!m_pViewScene->IsUsingBlit()) {
        GTEST_SKIP() << "no framebuffer blit on this platform";
    }
    // An OpenGL error pending when the blit is checked counts as its failure.
    m_pView->GetGLWidget()->makeCurrent();
    // 0xFFFF is not a capability OpenGL knows, so the call changes no state and leaves an error
    // pending. It needs the view's context to be current, because errors are kept per context.
    glEnable(0xFFFF);
    // The call still succeeds, because the textured quad takes over within the same call. The lost
    // blit shows only in the flag checked next.
    EXPECT_TRUE(m_pViewScene->drawLastFrame());
    EXPECT_FALSE(m_pViewScene->IsUsingBlit());

    m_pCounter->nRenders = 0;
    // A cheap repaint with a current renderer takes the copying path. An equal image and 0 object
    // draws together prove that the quad supplied the picture.
    m_pViewScene->InvalidateView(false);
    EXPECT_TRUE(Frame() == full) << "the quad copies the cached image";
    EXPECT_EQ(m_pCounter->nRenders, 0);
    Config::GetInstance()->SetDrawGrid(bGrid);
}

TEST_F(ViewRenderTest, OverlaysDrawnOverACopyOfTheCacheShowWhatOverlaysDrawnOverTheWindowShow)
{
    // The ground grid is an overlay drawn with depth test after the last
    // frame is copied: behind the object it stays hidden, whether it is drawn
    // into the overlay buffer or straight over the window.
    const bool bGrid = Config::GetInstance()->GetDrawGrid();
    Config::GetInstance()->SetDrawGrid(true);
    AddCountedObject();
    // From above, the grid's plane through the square's middle: in front of
    // its lower half, behind its upper half.
    m_pViewScene->SetCameraLookAt(Vector3f(0, 3, 6), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
    // This reference frame goes through the overlay buffer. The later frames, drawn straight over
    // the window, have to match it pixel for pixel.
    m_pViewScene->InvalidateView(true);
    const test::Pixels full = Frame();
    if (!m_pViewScene->IsUsingBlit()) {
        GTEST_SKIP() << "no framebuffer blit on this platform";
    }
    ASSERT_NE(m_pViewScene->GetOverlayBuffer(), nullptr) << "made with the frame cache";
    EXPECT_TRUE(IsRed(full.At(Width / 2 + 12, Height / 2 + 9)));
    m_pViewScene->InvalidateView(false);
    EXPECT_TRUE(Frame() == full) << "a cached frame";

    // A second framebuffer object cannot be made: the cache goes to the window.
    int nMade = 0;
    // The first request, for the frame cache, gets a real buffer; the second, for the overlay
    // buffer, gets null. The factory captures nMade by reference, so the counter has to outlive
    // its use.
    m_pViewScene->SetFramebufferFactory(
        [&nMade](const QSize& size, const QGLFramebufferObjectFormat& format) -> QGLFramebufferObject* {
            return ++nMade == 1 ? new QGLFramebufferObject(size, format) : nullptr;
        });
    m_pViewScene->SetAdvancedOpenGLEnabled(true);  // drops the frame cache and its overlay buffer
    // No invalidation is needed here. With the old cache dropped there is nothing to copy, so the
    // view has to draw a full frame.
    const test::Pixels direct = Frame();
    // One successful request and one refused request make 2. A higher count would mean that the
    // refused overlay buffer was asked for again.
    EXPECT_EQ(nMade, 2);
    EXPECT_EQ(m_pViewScene->GetOverlayBuffer(), nullptr);
    EXPECT_TRUE(direct == full) << "a full frame copied straight to the window";
    m_pViewScene->InvalidateView(false);
    EXPECT_TRUE(Frame() == full) << "a cached frame copied straight to the window";
    // The factory refers to a counter local to this test, so it is removed before that counter
    // goes out of scope.
    m_pViewScene->SetFramebufferFactory({});
    Config::GetInstance()->SetDrawGrid(bGrid);
}

TEST_F(ViewRenderTest, WithoutAFramebufferObjectTheFrameCacheIsGivenUpAndFramesDrawEverything)
{
    int nAttempts = 0;
    // Refuses each request and counts it. The cast gives the lambda the pointer type that a
    // factory returns.
    m_pViewScene->SetFramebufferFactory([&nAttempts](const QSize&, const QGLFramebufferObjectFormat&) {
        ++nAttempts;
        return static_cast<QGLFramebufferObject*>(nullptr);
    });
    m_pViewScene->SetAdvancedOpenGLEnabled(true);  // drops the frame cache the first frame made
    AddCountedObject();
    // The first attempt asks for one format and the second for a simpler one. After both fail the
    // view stops using a cache, yet this same frame must still show the object.
    const test::Pixels first = Frame();
    EXPECT_EQ(nAttempts, 2) << "combined depth-stencil, then plain depth";
    EXPECT_FALSE(m_pViewScene->IsUsingFrameCache());
    EXPECT_TRUE(IsRed(first.At(Width / 2 + 12, Height / 2 + 9)));

    m_pCounter->nRenders = 0;
    m_pViewScene->InvalidateView(false);
    EXPECT_TRUE(IsRed(Frame().At(Width / 2 + 12, Height / 2 + 9)));
    EXPECT_EQ(m_pCounter->nRenders, 1) << "a current renderer is still drawn without a cache";
    // The count stays at 2 after another frame, so giving up is remembered and a frame does not
    // pay for two failing attempts again.
    EXPECT_EQ(nAttempts, 2);
}

TEST_F(ViewRenderTest, AFrozenOrReenteredRenderLoopMakesNoGLCall)
{
    AddCountedObject();
    Frame();
    struct Case
    {
        const char* pName;
        std::function<void()> enter;
        std::function<void()> leave;
    };
    // Both rows refuse a frame, one through a freeze request and one because a loop is already
    // running. Each leave undoes its enter; without it, the next row and the final frame would be
    // refused as well.
    const Case cases[] = {
        {"frozen", [] { OpenGLManager::Get()->RequestFreezeRenderLoop(); },
         [] { OpenGLManager::Get()->UnfreezeRenderLoop(); }},
        {"re-entered", [] { OpenGLManager::Get()->BeginRenderLoop(); },
         [this] {
             m_pView->GetGLWidget()->makeCurrent();
             OpenGLManager::Get()->EndRenderLoop();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        m_pCounter->nRenders = 0;
        // The recorder is declared outside the block so that its calls can be read after the real
        // OpenGL interface is back in place.
        xgm::GLRecorder recorder;
        {
            xgm::ScopedGLApi use(recorder);
            // Entering and leaving also run under the recorder, so an OpenGL call made by the
            // freeze or loop functions themselves would be caught too.
            c.enter();
            m_pViewScene->InvalidateView(true);
            // repaint() paints at once, where update() would only queue a paint. The attempt
            // therefore falls between enter and leave, while frames are refused.
            m_pView->viewport()->repaint();
            c.leave();
        }
        // The view widget reads pending errors around every paint; the loop itself draws nothing.
        EXPECT_EQ(recorder.Calls().size(), recorder.CountCalls("GetError"));
        EXPECT_EQ(m_pCounter->nRenders, 0);
        EXPECT_TRUE(m_pViewScene->IsCacheResetPending()) << "the skipped frame leaves the reset for the next";
    }
    m_pCounter->nRenders = 0;
    // The reset left pending by the refused frames is carried out now. Several refused requests
    // still lead to one draw.
    Frame();
    EXPECT_EQ(m_pCounter->nRenders, 1);
}

TEST_F(ViewRenderTest, AFrameRefusedWhileFrozenIsDrawnWhenTheLoopThaws)
{
    // A modal box shown right after a file was opened: the scene changed, the
    // frame it asked for was refused, and nothing else asks for one after the
    // box. The thaw alone must bring the frame, or the view keeps showing the
    // scene from before the file.
    AddCountedObject();
    // Brings the view up to date, so that draws counted after the reset of the counter belong to
    // the thaw.
    Frame();
    m_pCounter->nRenders = 0;
    OpenGLManager::Get()->RequestFreezeRenderLoop();
    m_pViewScene->InvalidateView(true);
    m_pView->viewport()->repaint();
    EXPECT_EQ(m_pCounter->nRenders, 0);
    OpenGLManager::Get()->UnfreezeRenderLoop();
    // The frame comes through the event loop, so the test runs events until the object is drawn,
    // for at most 5 seconds. Nothing in between asks for a repaint.
    EXPECT_TRUE(QTest::qWaitFor([this] { return m_pCounter->nRenders > 0; }, 5000));
    EXPECT_EQ(m_pCounter->nRenders, 1);
    EXPECT_FALSE(m_pViewScene->IsCacheResetPending());
}

TEST_F(ViewRenderTest, ResultsOfTheAnalysisThreadRepaintTheViewOnlyWhileItExists)
{
    AddCountedObject();
    // With a stale renderer, any repaint draws the object and shows in the counter. With a current
    // one, the cached frame would be copied and the repaint would go unnoticed.
    m_pCounter->bCurrent = false;
    // Handles repaints that are already waiting, so they are not taken for the effect of the
    // signal below.
    QCoreApplication::processEvents();
    m_pCounter->nRenders = 0;
    std::shared_ptr<LiveAnalysisManager> pAnalyses = MainContext()->GetLiveAnalysisManager();
    // The thread is joined before the count is read, so the signal has been emitted in full. This
    // thread has handled no events since, so a count above 0 could only come from drawing on the
    // other thread.
    std::thread([pAnalyses] { pAnalyses->GetAnalysisChangedSignal().Emit(); }).join();
    EXPECT_EQ(m_pCounter->nRenders, 0) << "nothing is drawn on the analysis thread";
    // Waits in steps of 10 milliseconds, up to 100 of them, and stops at the first draw. The
    // repaint is handled on this thread while qWait runs its events.
    for (int i = 0; i < 100 && m_pCounter->nRenders == 0; ++i) {
        QTest::qWait(10);
    }
    EXPECT_GE(m_pCounter->nRenders, 1);

    // A result posted just before the view goes reaches nothing afterwards.
    std::thread([pAnalyses] { pAnalyses->GetAnalysisChangedSignal().Emit(); }).join();
    // The OpenGL context is made current before the view scene goes, because OpenGL objects can
    // only be deleted in a current context. The widget lets go of the scene first, so it does not
    // keep a pointer to a deleted one.
    m_pView->GetGLWidget()->makeCurrent();
    m_pView->setScene(nullptr);
    m_pViewScene.reset();
    // The notice posted above would be delivered here. The test passes if handling it does not
    // touch the destroyed view scene.
    QCoreApplication::processEvents();
}

// A tool that redraws only the screen rectangle of a world box.
class RegionTool : public Tool
{
public:
    explicit RegionTool(Wm4::AxisAlignedBox3f box) : m_Box(box) {}
    int GetType() const override { return 900; }  // a fake tool's type, not a real tool's id
    int GetAcceptAction() override { return 4; }
    int GetCancelAction() override { return 4; }
    bool HasChangedRegion() override { return true; }
    // The box is given in world units, and the accumulator turns it into a screen rectangle. A box
    // larger than the view is allowed; keeping the rectangle within the view is left to the
    // caller.
    void GetChangedRegion(xgm::ScreenBoundsAccumulator& region) override { region.AddBox(m_Box); }

private:
    Wm4::AxisAlignedBox3f m_Box;
};

// Holds the box for the tool it will build, since Build has no parameter through which a test
// could pass one.
class RegionToolBuilder : public ToolBuilder
{
public:
    explicit RegionToolBuilder(Wm4::AxisAlignedBox3f box) : m_Box(box) {}
    bool UsesAcceptCancel() override { return true; }
    bool CanBuild(const ToolSelectionSummary&) override { return true; }
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>&) override
    {
        // The tool is handed back through the reference parameter and given its manager before the
        // caller sees it. The selected objects are ignored.
        pTool = std::make_shared<RegionTool>(m_Box);
        pTool->SetToolManager(pManager);
    }

private:
    Wm4::AxisAlignedBox3f m_Box;
};

TEST_F(ViewRenderTest, APartialRedrawIsScissoredToTheToolsRegionClampedToTheView)
{
    AddCountedObject();
    struct Case
    {
        const char* pName;
        Wm4::AxisAlignedBox3f region;
        bool bReset;
    };
    // The first three cases differ in how far the region reaches along x: past both sides, past
    // one, or past none. The last repeats the third region but with a reset, which has to override
    // the tool's region.
    const Case cases[] = {
        {"a region larger than the view", Wm4::AxisAlignedBox3f(-100, 100, -100, 100, -1, 1), false},
        {"a region across the right edge", Wm4::AxisAlignedBox3f(1, 50, -0.5f, 0.5f, 0, 0), false},
        {"a region inside the view", Wm4::AxisAlignedBox3f(-0.5f, 0.5f, -0.5f, 0.5f, 0, 0), false},
        {"a reset frame redraws everything", Wm4::AxisAlignedBox3f(-0.5f, 0.5f, -0.5f, 0.5f, 0, 0), true},
    };
    std::shared_ptr<ToolManager> pManager = MainContext()->GetToolManager();
    // The type number is reserved once, while the builder is registered anew in each round because
    // it carries that round's box.
    pManager->GetToolRegistry()->ReserveID(900);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // The tool of the previous round has to go first, or its region would still be in force
        // when the next box is tested.
        pManager->DeactivateAllTools();
        pManager->GetToolRegistry()->RegisterBuilder(900, std::make_shared<RegionToolBuilder>(c.region));
        ASSERT_NE(pManager->ActivateTool(900, {}, nullptr, nullptr, false), nullptr);
        Frame();  // the frame cache holds a full frame

        m_pViewScene->InvalidateView(c.bReset);
        xgm::GLRecorder recorder;
        {
            // Only the repaint runs under the recorder. It paints at once, so the Scissor calls
            // found afterwards belong to this one frame.
            xgm::ScopedGLApi use(recorder);
            m_pView->viewport()->repaint();
        }
        const std::vector<xgm::GLRecorder::Call> vScissors = recorder.CallsNamed("Scissor");
        // A full redraw must not be limited to a rectangle, so the right result is no Scissor call
        // at all and there are no numbers to check.
        if (c.bReset) {
            EXPECT_TRUE(vScissors.empty());
            continue;
        }
        ASSERT_EQ(vScissors.size(), 1u);
        const std::vector<double>& r = vScissors[0].vArgs;  // x, y, width, height
        EXPECT_GE(r[0], 0);
        EXPECT_GE(r[1], 0);
        // The far edge is position plus size, so both are tested together. A rectangle with its
        // corner clamped but its width unchanged would fail here.
        EXPECT_LE(r[0] + r[2], Width);
        EXPECT_LE(r[1] + r[3], Height);
        EXPECT_GT(r[2], 0);
        EXPECT_GT(r[3], 0);
        const bool bAtLeft = r[0] == 0;
        const bool bAtRight = r[0] + r[2] == Width;
        // The box's largest x tells the cases apart: 100 has to give the whole view, 50 a
        // rectangle that touches one side, and 0.5 one that touches neither.
        if (c.region.Max[0] >= 100) {
            EXPECT_EQ(r, (std::vector<double>{0, 0, Width, Height}));
        } else if (c.region.Max[0] >= 50) {
            // Exactly one of the two flags must be true. This holds whichever side of the screen
            // the positive x direction falls on, and it fails if the rectangle spans the whole
            // width.
            EXPECT_NE(bAtLeft, bAtRight) << "clamped at the one edge the region crosses";
            EXPECT_GT(r[1], 0) << "but not vertically";
            EXPECT_LT(r[1] + r[3], Height);
        } else {
            EXPECT_FALSE(bAtLeft || bAtRight);
        }
    }
    pManager->DeactivateAllTools();
}

// ---- tool renderers in the view ----------------------------------------------------------------

// A tool that tells when what it shows changed, as tools do: its change signal
// for its renderer, its listeners (the tool manager) for everyone else.
class ShowingTool : public Tool
{
public:
    int GetType() const override { return 901; }  // a fake tool's type, not a real tool's id
    std::string GetTypeName() const override { return "ShowingTool"; }
    int GetAcceptAction() override { return ToolActionClose; }
    int GetCancelAction() override { return ToolActionClose; }
    void ChangeWhatItShows()
    {
        // The signal goes out before the listeners are told, so the renderer has already dropped
        // its reuse flag when a listener asks for a repaint. The other way round, a repaint could
        // still copy the old picture. shared_from_this needs a tool owned by a shared pointer, as
        // the builder makes it.
        m_ToolChangedSignal.Emit(shared_from_this());
        NotifyListeners();
    }
};

class ShowingToolBuilder : public ToolBuilder
{
public:
    bool UsesAcceptCancel() override { return true; }
    bool CanBuild(const ToolSelectionSummary&) override { return true; }
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>&) override
    {
        pTool = std::make_shared<ShowingTool>();
        pTool->SetToolManager(pManager);
    }
};

// Keeps the three passes together so that a test can compare them in one check, for instance {1,
// 1, 1} for one full frame.
struct PassCounts
{
    int nRender = 0;
    int nOverlay = 0;
    int nOnTop = 0;
    bool operator==(const PassCounts& o) const
    {
        return nRender == o.nRender && nOverlay == o.nOverlay && nOnTop == o.nOnTop;
    }
};

// Lets a failed check print the counts in words. It stands in the same namespace as PassCounts so
// that the test library finds it.
std::ostream& operator<<(std::ostream& os, const PassCounts& c)
{
    return os << "render " << c.nRender << ", overlay " << c.nOverlay << ", on top " << c.nOnTop;
}

// Counts its passes and keeps the reuse flag as the renderers that use it do:
// false until its 3D pass has drawn, cleared again by camera and setting
// changes and by its tool's change signal.
class ReusingToolRenderer : public ToolRenderer
{
public:
    ReusingToolRenderer(const std::shared_ptr<Tool>& pTool, std::shared_ptr<PassCounts> pCounts, bool bHides)
        : ToolRenderer(pTool), m_pCounts(std::move(pCounts)), m_bHides(bHides)
    {
        // The registered prototype is made without a tool and has no signal to connect to.
        // Renderers made by CreateForTool for a running tool do connect.
        if (pTool != nullptr) {
            // The lambda uses this renderer, so the connection is kept in a member and ends
            // together with it.
            m_ToolChanged = pTool->m_ToolChangedSignal.Connect([this](std::shared_ptr<Tool>) { m_bDrawn = false; });
        }
    }
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>&) override
    {
        // The new renderer shares the counts and keeps the hiding choice of the prototype, so the
        // test can read its passes without looking it up.
        return std::make_shared<ReusingToolRenderer>(pTool, m_pCounts, m_bHides);
    }
    void Render(Renderer*) override
    {
        ++m_pCounts->nRender;
        // Only the 3D pass sets the flag, because that pass is what the cached frame holds. The
        // overlay and on-top passes run again over a copied frame and leave the flag alone.
        m_bDrawn = true;
    }
    void RenderOverlay(Renderer*) override { ++m_pCounts->nOverlay; }
    void RenderOnTop(Renderer*) override { ++m_pCounts->nOnTop; }
    void OnCameraChanged() override { m_bDrawn = false; }
    void OnSettingsChanged() override { m_bDrawn = false; }
    bool CanReuseLastFrame() override { return m_bDrawn; }
    bool HidesSceneObjects() override { return m_bHides; }

private:
    std::shared_ptr<PassCounts> m_pCounts;
    bool m_bHides;
    bool m_bDrawn = false;
    xgm::ScopedSignalConnection m_ToolChanged;
};

// Attached to a tool in place of its widgets. It counts its own passes apart from the tool
// renderer's, so a test can tell which of the two was left out.
class CountingRenderable : public IRenderable
{
public:
    void Render(Renderer*) override { ++counts.nRender; }
    void RenderOverlay(Renderer*) override { ++counts.nOverlay; }
    void RenderOnTop(Renderer*) override { ++counts.nOnTop; }
    PassCounts counts;
};

// Adds a running tool with a counting renderer to the counted object. A test can then tell apart
// frames drawn in full, which raise both nRender and nRenders, and frames copied from the cache,
// which raise only the overlay and on-top counts.
class ViewToolRendererTest : public ViewRenderTest
{
protected:
    // Starts the showing tool in the main context with a counting renderer.
    std::shared_ptr<ShowingTool> StartTool(bool bHides)
    {
        const std::shared_ptr<ToolManager> pManager = MainContext()->GetToolManager();
        pManager->GetToolRegistry()->ReserveID(901);
        pManager->GetToolRegistry()->RegisterBuilder(901, std::make_shared<ShowingToolBuilder>());
        // Registered before the tool starts, so that a renderer can be made for it. The sample
        // tool supplies the type name and the renderer without a tool is the prototype. A second
        // StartTool call registers again with its own bHides.
        MainContext()->GetSceneRenderer()->RegisterToolRenderer(
            std::make_shared<ShowingTool>(), std::make_shared<ReusingToolRenderer>(nullptr, m_pPasses, bHides));
        // The cast gives null if activation failed or produced another type of tool, so callers
        // check the result before they go on.
        return std::dynamic_pointer_cast<ShowingTool>(pManager->ActivateTool(901, {}, nullptr, nullptr, false));
    }

    // Whether the view asked for a repaint while the function ran.
    bool AsksForRepaint(const std::function<void()>& function)
    {
        // Earlier changes are handled first, so that the spy does not count their repaints.
        QCoreApplication::processEvents();
        QSignalSpy spy(m_pViewScene.get(), &QGraphicsScene::changed);
        function();
        // QGraphicsScene emits its changed signal from the event loop and not inside the call that
        // caused it. Without this step the count would still be 0.
        QCoreApplication::processEvents();
        return spy.count() > 0;
    }

    void TearDown() override
    {
        // The view can be missing if the setup did not finish or the test removed it. Otherwise
        // the tool is stopped while the contexts still exist, before the base class takes them
        // down.
        if (m_pView != nullptr) {
            MainContext()->GetToolManager()->DeactivateAllTools();
        }
        ViewRenderTest::TearDown();
    }

    std::shared_ptr<PassCounts> m_pPasses = std::make_shared<PassCounts>();
};

TEST_F(ViewToolRendererTest, AfterACameraSettingOrToolChangeExactlyOneFrameIsDrawnInFull)
{
    AddCountedObject();
    const std::shared_ptr<ShowingTool> pTool = StartTool(false);
    ASSERT_NE(pTool, nullptr);
    // This is the renderer made for the running tool. The prototype has no tool, so its flag would
    // not follow the tool's changes.
    const std::shared_ptr<ToolRenderer> pRenderer = MainContext()->GetSceneRenderer()->FindToolRenderer(pTool);
    ASSERT_NE(pRenderer, nullptr);
    EXPECT_FALSE(pRenderer->CanReuseLastFrame()) << "nothing drawn yet";
    ASSERT_TRUE(m_pViewScene->GetFrameCache() != nullptr) << "Mesa offers framebuffer objects";

    // Starts at the eye distance that AddCountedObject sets. The camera case adds 0.5 to it,
    // giving 6.5, so the new position really differs from the current one.
    float fEyeZ = 6.0f;
    const struct
    {
        const char* pName;
        std::function<void()> change;
        int nFullFrames;
    } cases[] = {
        {"nothing changed", [] {}, 0},
        {"the camera moved",
         [&] {
             fEyeZ += 0.5f;
             m_pViewScene->SetCameraLookAt(Vector3f(0, 0, fEyeZ), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
         },
         1},
        {"a scene setting changed", [&] { MainScene()->SetGridIncrement(MainScene()->GetGridIncrement() + 1.0); }, 1},
        {"the tool changed what it shows", [&] { pTool->ChangeWhatItShows(); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        // The first frame draws whatever the previous case or the setup left open, and the second
        // can be copied. Each case therefore starts from a reusable frame.
        Frame();
        Frame();
        ASSERT_TRUE(pRenderer->CanReuseLastFrame());
        *m_pPasses = PassCounts();
        m_pCounter->nRenders = 0;

        // The flag is checked inside the function, right after the change. Once the events are
        // handled, a repaint may already have drawn a full frame and set the flag again.
        const bool bRepaint = AsksForRepaint([&] {
            c.change();
            EXPECT_EQ(pRenderer->CanReuseLastFrame(), c.nFullFrames == 0);
        });
        EXPECT_EQ(bRepaint, c.nFullFrames > 0) << "the change repaints the view";
        // Whether or not the repaint already came, one more frame is drawn
        // from the cache.
        const test::Pixels full = Frame();
        // Read between the two frames, because the number of overlay passes so far depends on
        // whether the repaint came by itself. After a camera move, nRender goes from 0 to 1 in the
        // repaint or in the frame above and stays 1 in the cached one, while nOverlay rises by
        // one.
        const int nOverlays = m_pPasses->nOverlay;
        const test::Pixels cached = Frame();
        EXPECT_EQ(m_pPasses->nRender, c.nFullFrames) << "tool passes of full frames";
        EXPECT_EQ(m_pCounter->nRenders, c.nFullFrames) << "objects of full frames";
        EXPECT_EQ(m_pPasses->nOverlay, nOverlays + 1) << "every frame runs the overlay pass";
        EXPECT_EQ(m_pPasses->nOnTop, m_pPasses->nOverlay);
        EXPECT_TRUE(cached == full) << "the cached frame shows what the full frame drew";
        EXPECT_TRUE(pRenderer->CanReuseLastFrame());
    }
}

TEST_F(ViewToolRendererTest, WithoutAFrameCacheARendererThatWouldReuseTheFrameStillGetsFullFrames)
{
    // Switching this off leaves the view without a frame cache, which is confirmed below once a
    // frame has been drawn.
    m_pViewScene->SetAdvancedOpenGLEnabled(false);
    AddCountedObject();
    const std::shared_ptr<ShowingTool> pTool = StartTool(false);
    ASSERT_NE(pTool, nullptr);
    Frame();
    // The renderer agrees to reuse the last frame, but no copy of it exists. Going by this answer
    // alone would leave the view without the tool and the object.
    ASSERT_TRUE(MainContext()->GetSceneRenderer()->FindToolRenderer(pTool)->CanReuseLastFrame());
    ASSERT_EQ(m_pViewScene->GetFrameCache(), nullptr);
    *m_pPasses = PassCounts();
    m_pCounter->nRenders = 0;
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(IsRed(Frame().At(Width / 2 + 12, Height / 2 + 9)));
    }
    // Two frames give two of each pass and two object draws, so neither frame was skipped or drawn
    // twice.
    EXPECT_EQ(*m_pPasses, (PassCounts{2, 2, 2}));
    EXPECT_EQ(m_pCounter->nRenders, 2);
}

TEST_F(ViewToolRendererTest, ARendererThatHidesTheSceneLeavesOutEveryObjectButNotTheToolOrItsWidgets)
{
    AddCountedObject();
    // The object is also made the projection target, so a draw of the target apart from the other
    // objects would be counted as well.
    MainScene()->SetProjectionTarget(MainScene()->GetObjects().front());
    for (const bool bHides : {false, true}) {
        SCOPED_TRACE(bHides ? "hides the scene" : "shows the scene");
        // Stops the tool of the previous round, so that StartTool can register a renderer with the
        // other hiding choice and start a tool that uses it.
        MainContext()->GetToolManager()->DeactivateAllTools();
        const std::shared_ptr<ShowingTool> pTool = StartTool(bHides);
        ASSERT_NE(pTool, nullptr);
        const auto pWidgets = std::make_shared<CountingRenderable>();
        pTool->AddAttachment(pWidgets);
        *m_pPasses = PassCounts();
        m_pCounter->nRenders = 0;

        // The reset asks for a full frame. A copied frame would skip the 3D pass, and the counts
        // would say nothing about hiding.
        m_pViewScene->InvalidateView(true);
        const test::Pixels frame = Frame();
        EXPECT_EQ(m_pCounter->nRenders, bHides ? 0 : 1) << "the object, which is the projection target";
        // The tool's passes are the same in both rounds, so hiding the scene affects the objects
        // alone.
        EXPECT_EQ(*m_pPasses, (PassCounts{1, 1, 1}));
        EXPECT_EQ(pWidgets->counts, (PassCounts{1, 1, 1}));
        const auto center = frame.At(Width / 2 + 12, Height / 2 + 9);
        // The pixel confirms the counter: the square is red when the scene is shown, and something
        // else is seen there when it is hidden.
        EXPECT_EQ(IsRed(center), !bHides) << center[0] << " " << center[1] << " " << center[2];
    }
}

}  // namespace
}  // namespace fc
