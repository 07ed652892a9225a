// The scene renderer with recording object and tool renderers: the object
// pass, the tool passes with their attachments, renderer prototypes, the
// renderers that follow the scene and the tool stack, and the ground grid's
// caches, against the GL recorder.

#include <gtest/gtest.h>

#include <QColor>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/MeshToolsContext.h"
#include "Core/Tool.h"
#include "Core/ToolBuilder.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "RecordingGLTest.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneHitInfo.h"
#include "libgui/renderers/DefaultSORenderer.h"
#include "libgui/renderers/IRenderable.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/renderers/ToolRenderer.h"
#include "platform/DebugOutput.h"
#include "sg/Renderer.h"
#include "sys/Config.h"

namespace fc {
namespace {

using Wm4::Vector3f;
using Log = std::vector<std::string>;

// A scene object of a given class with a label and settable bounds.
class LabelSO : public SceneObject
{
public:
    LabelSO(std::string sClass, std::string sLabel) : m_sClass(std::move(sClass)), m_sLabel(std::move(sLabel)) {}
    std::string GetTypeName() const override { return m_sClass; }
    // The copy takes the class and the label; bounds set on this object stay behind and the copy
    // starts with the unit box.
    std::shared_ptr<SceneObject> Clone() override { return std::make_shared<LabelSO>(m_sClass, m_sLabel); }
    Wm4::AxisAlignedBox3f GetBounds(bool) override { return m_Bounds; }
    bool FindRayIntersection(const Wm4::Ray3f&, SceneHitInfo&) override { return false; }

    const std::string& Label() const { return m_sLabel; }
    // Public so that the grid tests can resize and move the object between passes without adding
    // it again.
    Wm4::AxisAlignedBox3f m_Bounds{0, 1, 0, 1, 0, 1};

private:
    std::string m_sClass;
    std::string m_sLabel;
};

// Logs "tag:label" and the flags of every draw.
class RecordingSORenderer : public SORenderer
{
public:
    RecordingSORenderer(const std::shared_ptr<SceneObject>& pObject, Log& log, std::string sTag)
        : SORenderer(pObject), m_Log(log), m_sTag(std::move(sTag))
    {
    }
    // The registered instance is a prototype without an object. Each clone keeps its tag and
    // writes to the same log, so an entry shows which prototype an object's renderer came from.
    std::shared_ptr<SORenderer> CloneFor(const std::shared_ptr<SceneObject>& pObject) override
    {
        return std::make_shared<RecordingSORenderer>(pObject, m_Log, m_sTag);
    }
    void Render(Renderer*, const SORenderFlags* pFlags) override
    {
        // The object can be gone, or was never there in a prototype; such a draw is logged as "?"
        // instead of reading a null pointer.
        const auto pObject = std::dynamic_pointer_cast<LabelSO>(GetSceneObject());
        std::string sEntry = m_sTag + ":" + (pObject != nullptr ? pObject->Label() : "?");
        if (pFlags->bSelected) {
            sEntry += " selected";
        }
        if (pFlags->bTarget) {
            sEntry += " target";
        }
        // Checked on each draw, so every test that goes through the object pass also verifies this
        // flag without logging it.
        EXPECT_TRUE(pFlags->bScenePass);
        m_Log.push_back(sEntry);
    }
    void OnCameraChanged() override { m_Log.push_back(m_sTag + " camera"); }
    void OnSettingsChanged() override { m_Log.push_back(m_sTag + " settings"); }
    bool IsCachedFrameCurrent() override { return bCurrent; }

    // A test sets this to false to make the renderer report a stale frame and see the scene
    // renderer pass that on.
    bool bCurrent = true;

private:
    // Not owned. All recording renderers of a test share the fixture's log, which is how the order
    // between different renderers becomes visible.
    Log& m_Log;
    std::string m_sTag;
};

// A tool reduced to what the scene renderer looks at: the type name selects the renderer
// prototype, the type number decides about the grid, and blocking decides whether tools below are
// still reached.
class TestTool : public Tool
{
public:
    TestTool(std::string sName, int nType = 0, bool bBlocking = true)
        : m_sName(std::move(sName)), m_nType(nType), m_bBlocking(bBlocking)
    {
    }
    int GetType() const override { return m_nType; }
    std::string GetTypeName() const override { return m_sName; }
    bool IsBlocking() const override { return m_bBlocking; }
    int GetAcceptAction() override { return 0; }
    int GetCancelAction() override { return 0; }

private:
    std::string m_sName;
    int m_nType;
    bool m_bBlocking;
};

// Hands out one given tool.
class GivenToolBuilder : public ToolBuilder
{
public:
    explicit GivenToolBuilder(std::shared_ptr<Tool> pTool) : m_pTool(std::move(pTool)) {}
    bool UsesAcceptCancel() override { return true; }
    bool CanBuild(const ToolSelectionSummary&) override { return true; }
    // Gives out the same instance on every call, so one builder serves one tool. Assigning to the
    // out parameter first lets the manager be set through it.
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>&) override
    {
        pTool = m_pTool;
        pTool->SetToolManager(pManager);
    }

private:
    std::shared_ptr<Tool> m_pTool;
};

// Logs the tool's name with the pass that reached it. As with the object renderers, the registered
// instance has no tool and serves only to create the others.
class RecordingToolRenderer : public ToolRenderer
{
public:
    RecordingToolRenderer(const std::shared_ptr<Tool>& pTool, Log& log, bool bHides = false)
        : ToolRenderer(pTool), m_Log(log), m_bHides(bHides)
    {
    }
    // The scene renderer has to pass itself along, which is checked at each creation. Log and
    // hiding flag are carried over from the prototype.
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override
    {
        EXPECT_NE(pSceneRenderer, nullptr);
        return std::make_shared<RecordingToolRenderer>(pTool, m_Log, m_bHides);
    }
    void Render(Renderer*) override { Add("render"); }
    void RenderOverlay(Renderer*) override { Add("overlay"); }
    void RenderOnTop(Renderer*) override { Add("ontop"); }
    void OnCameraChanged() override { Add("camera"); }
    bool HidesSceneObjects() override { return m_bHides; }

private:
    void Add(const char* pPass)
    {
        // The name is looked up at the time of the call, so a tool that no longer exists shows as
        // "?".
        const std::shared_ptr<Tool> pTool = GetTool();
        m_Log.push_back((pTool != nullptr ? pTool->GetTypeName() : std::string("?")) + " " + pPass);
    }
    Log& m_Log;
    bool m_bHides;
};

// Stands for something a tool attaches to itself for drawing. It logs its own name, since it knows
// nothing of the tool it is attached to.
class RecordingRenderable : public IRenderable
{
public:
    RecordingRenderable(Log& log, std::string sName) : m_Log(log), m_sName(std::move(sName)) {}
    void Render(Renderer*) override { m_Log.push_back(m_sName + " render"); }
    void RenderOverlay(Renderer*) override { m_Log.push_back(m_sName + " overlay"); }
    void RenderOnTop(Renderer*) override { m_Log.push_back(m_sName + " ontop"); }

private:
    Log& m_Log;
    std::string m_sName;
};

// An attachment that is not renderable.
class PlainAttachment : public Attachment
{
public:
    const char* GetAttachmentType() const override { return "Plain"; }
};

// The up axis of a camera looking along (0, -1, -2).
Vector3f ViewUp()
{
    // Perpendicular to the view direction: (0, 2, -1) . (0, -1, -2) = -2 + 2 = 0. Normalized it is
    // about (0, 0.894, -0.447).
    Vector3f vUp(0, 2, -1);
    vUp.Normalize();
    return vUp;
}

// Wires a real context, scene and tool manager to a scene renderer whose output is either logged
// by the recording renderers or caught by the GL recorder. Tests change the scene or the tool
// stack, run one pass and compare the log or the recorded vertices.
class SceneRendererTest : public test::RecordingGLTest
{
public:  // the cases' set-up steps reach in
    SceneRendererTest()
    {
        // The scene and the tool manager are fetched from the context only after this call.
        m_pContext->Initialize();
        m_pScene = m_pContext->GetScene();
        m_pManager = m_pContext->GetToolManager();
        m_pSceneRenderer = std::make_shared<SceneRenderer>(m_pContext);
        // Every object added with the default class "Rec" gets a clone of this prototype.
        m_pSceneRenderer->RegisterSORenderer("Rec", std::make_shared<RecordingSORenderer>(nullptr, m_Log, "rec"));
        // The 200 x 100 viewport agrees with the aspect of 2 given to the perspective below; the
        // border checks of the origin disc rely on these pixel units.
        m_pCamera->SetViewport(0, 0, 200, 100);
        m_pCamera->SetPerspective(60, 2, 0.1f, 1000);
        // From (0, 10, 20) to the origin the view runs along (0, -1, -2), the direction ViewUp is
        // made for.
        m_pCamera->SetFrame(Vector3f(0, 10, 20), Vector3f(-1, 0, 0), ViewUp(), Vector3f(0, 0, 0));
        m_pManager->SetCamera(m_pCamera);
        // The configuration is a shared instance that outlives the fixture, so both settings are
        // set here and put back in the destructor, whatever a test did to them.
        m_pConfig->SetRenderTargetTransparent(true);
        m_pConfig->SetDrawGrid(true);
    }
    ~SceneRendererTest() override
    {
        // Tools are taken down while the scene renderer and the log are still alive; the members
        // go only after this body.
        m_pManager->DeactivateAllTools();
        m_pConfig->SetRenderTargetTransparent(true);
        m_pConfig->SetDrawGrid(true);
    }

    // The new object is not entered in m_vObjects; a test that wants to find it through Object()
    // has to store it there itself.
    std::shared_ptr<LabelSO> Add(const std::string& sLabel, const std::string& sClass = "Rec")
    {
        auto pObject = std::make_shared<LabelSO>(sClass, sLabel);
        m_pScene->AddSceneObject(pObject, false);
        return pObject;
    }
    // Searches m_vObjects, not the scene, so hidden or tool-owned objects are found as well. An
    // unknown label records a failure and returns null, and the calling step goes on with that.
    std::shared_ptr<LabelSO> Object(const std::string& sLabel) const
    {
        for (const std::shared_ptr<LabelSO>& pObject : m_vObjects) {
            if (pObject->Label() == sLabel) {
                return pObject;
            }
        }
        ADD_FAILURE() << "no object " << sLabel;
        return nullptr;
    }
    Log Objects()
    {
        // Drops what notifications and earlier passes logged, so the result holds the entries of
        // this one pass. It is returned as a copy and survives later clearing.
        m_Log.clear();
        m_pSceneRenderer->RenderSceneObjects(&m_Renderer);
        return m_Log;
    }
    // Puts a tool on the stack by way of the real registry. A fresh ID and a builder for this one
    // tool allow the same name to be pushed several times in a test.
    std::shared_ptr<TestTool> Push(const std::string& sName, int nType = 0, bool bBlocking = true)
    {
        auto pTool = std::make_shared<TestTool>(sName, nType, bBlocking);
        const std::shared_ptr<ToolRegistry> pRegistry = m_pManager->GetToolRegistry();
        const unsigned int nID = pRegistry->ReserveNextID();
        pRegistry->RegisterBuilder(nID, std::make_shared<GivenToolBuilder>(pTool));
        // Getting the same pointer back shows that the builder was used and the activation was not
        // refused.
        EXPECT_EQ(m_pManager->ActivateTool(nID, {}, nullptr, nullptr, true), pTool);
        return pTool;
    }
    // The tool made here only supplies the type name for the registration and is never activated.
    // It has to be called before Push, or the pushed tool gets the default renderer.
    void RegisterTool(const std::string& sName, bool bHides = false)
    {
        m_pSceneRenderer->RegisterToolRenderer(std::make_shared<TestTool>(sName),
                                               std::make_shared<RecordingToolRenderer>(nullptr, m_Log, bHides));
    }

    Config* m_pConfig = Config::GetInstance();
    std::shared_ptr<MeshToolsContext> m_pContext = std::make_shared<MeshToolsContext>();
    std::shared_ptr<Scene> m_pScene;
    std::shared_ptr<ToolManager> m_pManager;
    std::shared_ptr<SceneRenderer> m_pSceneRenderer;
    std::shared_ptr<xgm::Camera> m_pCamera = std::make_shared<xgm::Camera>();
    // Built from m_pCamera, so the camera must stay declared above it: members are initialized in
    // the order of their declaration.
    Renderer m_Renderer{m_pCamera};
    Log m_Log;
    std::vector<std::shared_ptr<LabelSO>> m_vObjects;
};

// ---- The object pass ------------------------------------------------------------------------------

TEST_F(SceneRendererTest, ObjectPassDrawsInListOrderHiddenSelectedAfterAndTheTargetLast)
{
    struct Case
    {
        const char* pName;
        bool bTransparentTarget;
        std::function<void(SceneRendererTest&)> setUp;
        Log expected;
    };
    // Each row starts with a, b, c and d in the scene. The expected log shows both the order and
    // the flags, so an object drawn in the wrong pass or twice fails its row.
    const Case cases[] = {
        {"list order", true, [](SceneRendererTest&) {}, {"rec:a", "rec:b", "rec:c", "rec:d"}},
        {"selected", true, [](SceneRendererTest& t) { t.m_pScene->SelectObject(t.Object("b"), false, false); },
         {"rec:a", "rec:b selected", "rec:c", "rec:d"}},
        {"hidden selected after, hidden unselected not at all", true,
         [](SceneRendererTest& t) {
             // Hidden and selected, so "a" moves behind the visible objects; "c" is hidden without
             // being selected and disappears from the log.
             t.m_pScene->SelectObject(t.Object("a"), false, false);
             t.m_pScene->HideObject(t.Object("a"));
             t.m_pScene->HideObject(t.Object("c"));
         },
         {"rec:b", "rec:d", "rec:a selected"}},
        {"target last, even hidden", true,
         [](SceneRendererTest& t) {
             t.m_pScene->SetProjectionTarget(t.Object("b"));
             t.m_pScene->HideObject(t.Object("b"));
         },
         {"rec:a", "rec:c", "rec:d", "rec:b target"}},
        {"target in list order without the option", false,
         [](SceneRendererTest& t) { t.m_pScene->SetProjectionTarget(t.Object("b")); },
         {"rec:a", "rec:b", "rec:c", "rec:d"}},
        {"tool-owned objects skipped", true,
         [](SceneRendererTest& t) {
             // The fixture's address only serves as a mark of ownership. "c" would otherwise be
             // drawn in the list.
             t.Object("c")->PushOwner(&t);
             t.m_pScene->SelectObject(t.Object("d"), false, false);
             t.m_pScene->HideObject(t.Object("d"));
             // "d" is also hidden and selected, so this shows that the later pass for hidden
             // selected objects skips owned ones too.
             t.Object("d")->PushOwner(&t);
         },
         {"rec:a", "rec:b"}},
        {"a tool-owned target is still drawn last", true,
         [](SceneRendererTest& t) {
             t.m_pScene->SetProjectionTarget(t.Object("a"));
             t.Object("a")->PushOwner(&t);
         },
         {"rec:b", "rec:c", "rec:d", "rec:a target"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // Hiding, selection, target and ownership would carry over to the next row, so the scene
        // is emptied and filled with new objects.
        m_pScene->RemoveAll();
        m_vObjects.clear();
        for (const char* pLabel : {"a", "b", "c", "d"}) {
            m_vObjects.push_back(Add(pLabel));
        }
        m_pConfig->SetRenderTargetTransparent(c.bTransparentTarget);
        // The steps need the objects in m_vObjects and therefore run after they have been added.
        c.setUp(*this);
        EXPECT_EQ(Objects(), c.expected);
    }
}

TEST_F(SceneRendererTest, AnActiveToolsRendererCanHideEveryObject)
{
    Add("a");
    m_pScene->SetProjectionTarget(Add("target"));
    RegisterTool("Hider", true);
    RegisterTool("Shower", false);
    // With a renderer that does not hide, both objects are drawn; this is the comparison for the
    // empty log after the next push.
    Push("Shower");
    EXPECT_EQ(Objects(), (Log{"rec:a", "rec:target target"}));
    // Covers "Shower" as well, because the tools pushed here block those below by default.
    Push("Hider");
    EXPECT_EQ(Objects(), Log{});
    // The tool passes still run.
    m_Log.clear();
    m_pSceneRenderer->RenderTools(&m_Renderer);
    EXPECT_EQ(m_Log, Log{"Hider render"});
}

TEST_F(SceneRendererTest, AnEmptySceneDrawsNothingAndItsFrameIsCurrent)
{
    EXPECT_EQ(Objects(), Log{});
    // With no renderer to object, the answer is true.
    EXPECT_TRUE(m_pSceneRenderer->IsCachedFrameCurrent());
    EXPECT_EQ(m_Rec.CountVertices(), 0u);
}

// ---- Prototypes and the renderers that follow the scene ------------------------------------------

TEST_F(SceneRendererTest, ALaterPrototypeReplacesTheEarlierOne)
{
    // Same class name as the prototype from the fixture's constructor. It is registered before the
    // object is added, as an object gets its renderer on joining the scene.
    m_pSceneRenderer->RegisterSORenderer("Rec", std::make_shared<RecordingSORenderer>(nullptr, m_Log, "second"));
    Add("a");
    EXPECT_EQ(Objects(), Log{"second:a"});
}

TEST_F(SceneRendererTest, AnUnregisteredClassIsDrawnAsARedCubeOfSideTwo)
{
    const auto pObject = Add("u", "NeverRegistered");
    EXPECT_NE(std::dynamic_pointer_cast<DefaultSORenderer>(m_pSceneRenderer->FindSORenderer(pObject)), nullptr);
    m_Rec.MatrixMode(GL_MODELVIEW);
    m_Rec.Translatef(5, 0, 0);  // the cube sits in the current frame, not at the object
    Objects();
    const std::vector<xgm::GLRecorder::Vertex> vQuads = m_Rec.VerticesOf(GL_QUADS);
    // Six faces of four corners each.
    ASSERT_EQ(vQuads.size(), 24u);
    // Start at the opposite extremes, so the first vertex already sets both ends on each axis.
    Vector3f vMin(FLT_MAX, FLT_MAX, FLT_MAX), vMax(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const xgm::GLRecorder::Vertex& v : vQuads) {
        for (int i = 0; i < 3; ++i) {
            vMin[i] = std::min(vMin[i], v.pos[i]);
            vMax[i] = std::max(vMax[i], v.pos[i]);
        }
        EXPECT_EQ(v.color, (std::array<float, 4>{1, 0, 0, 1}));
    }
    // The object's own bounds run from 0 to 1, so a box from -1 to 1 cannot have come from them.
    EXPECT_EQ(vMin, Vector3f(-1, -1, -1));
    EXPECT_EQ(vMax, Vector3f(1, 1, 1));
    // Every attribute push of the default renderer has been matched by a pop, so its red does not
    // leak into later drawing.
    EXPECT_EQ(m_Rec.AttribDepth(), 0);
    // Neither the default renderer nor the base keeps a frame current.
    EXPECT_FALSE(m_pSceneRenderer->IsCachedFrameCurrent());
}

TEST_F(SceneRendererTest, RenderersFollowTheScenesObjects)
{
    const auto pA = Add("a");
    const auto pB = Add("b");
    // Found without any frame having been drawn: the renderer exists as soon as the object is in
    // the scene.
    const std::shared_ptr<SORenderer> pRendererA = m_pSceneRenderer->FindSORenderer(pA);
    ASSERT_NE(pRendererA, nullptr);
    EXPECT_EQ(pRendererA->GetSceneObject(), pA);
    // Found through any shared pointer to the object.
    EXPECT_EQ(m_pSceneRenderer->FindSORenderer(std::shared_ptr<SceneObject>(pA)), pRendererA);
    EXPECT_EQ(m_pSceneRenderer->FindSORenderer(nullptr), nullptr);

    m_pScene->RemoveSceneObject(pB);
    // Find answers null for an object the scene has let go, where Get, below, falls back to the
    // default prototype. Use Find to ask whether an object has a renderer.
    EXPECT_EQ(m_pSceneRenderer->FindSORenderer(pB), nullptr);
    // Without a renderer of its own an object is drawn by the default prototype.
    EXPECT_NE(std::dynamic_pointer_cast<DefaultSORenderer>(m_pSceneRenderer->GetSORenderer(pB)), nullptr);

    // Added and removed at once counts as added: a fresh renderer.
    m_pSceneRenderer->OnSceneObjectChanged(pA, SOAdded | SORemoved);
    EXPECT_NE(m_pSceneRenderer->FindSORenderer(pA), nullptr);
    // Comparing addresses is sound here because pRendererA still holds the old renderer, so its
    // memory cannot be reused for the new one.
    EXPECT_NE(m_pSceneRenderer->FindSORenderer(pA), pRendererA);

    // One renderer with a stale frame is enough to make the scene's frame stale.
    std::dynamic_pointer_cast<RecordingSORenderer>(m_pSceneRenderer->FindSORenderer(pA))->bCurrent = false;
    EXPECT_FALSE(m_pSceneRenderer->IsCachedFrameCurrent());

    m_pScene->RemoveAll();
    EXPECT_EQ(m_pSceneRenderer->FindSORenderer(pA), nullptr);
    // The stale renderer went with its object, so it no longer counts against the frame.
    EXPECT_TRUE(m_pSceneRenderer->IsCachedFrameCurrent());
}

TEST_F(SceneRendererTest, ARendererDoesNotKeepItsObjectAlive)
{
    auto pObject = std::make_shared<LabelSO>("Rec", "a");
    // Made directly, without adding the object to the scene, which would hold a reference of its
    // own and keep the object alive.
    const std::shared_ptr<SORenderer> pRenderer = m_pSceneRenderer->CreateSORenderer(pObject);
    EXPECT_EQ(pRenderer->GetSceneObject(), pObject);
    // Drops the only strong reference. The null below shows that the renderer holds its object
    // weakly, so GetSceneObject must be checked before use.
    pObject.reset();
    EXPECT_EQ(pRenderer->GetSceneObject(), nullptr);
    EXPECT_FALSE(pRenderer->DrawsDeferred());
}

TEST_F(SceneRendererTest, FreshFlagsAreAllFalse)
{
    // Declared without an initializer: being const, this compiles only because the type sets its
    // own members.
    const SORenderFlags flags;
    const bool values[] = {flags.bScenePass,
                           flags.bSelected,
                           flags.bToolActive,
                           flags.bTarget,
                           flags.DrawOptions.bFaceNormals,
                           flags.DrawOptions.bVertexTexCoords,
                           flags.DrawOptions.bModuloWrapX,
                           flags.DrawOptions.bNoFrustumCulling,
                           flags.DrawOptions.bNoGroupColors,
                           flags.DrawOptions.bNoVertexColors};
    // Every flag goes into one list, so a single one that starts as true makes the count differ. A
    // flag added to the struct has to be added to the list too.
    EXPECT_EQ(std::count(std::begin(values), std::end(values), true), 0);
}

TEST_F(SceneRendererTest, TheDefaultPrototypesPlaceholderHasNoBoundsAndIsNeverHit)
{
    DummySO dummy;
    EXPECT_EQ(dummy.GetTypeName(), "DummySO");
    EXPECT_NE(std::dynamic_pointer_cast<DummySO>(dummy.Clone()), nullptr);
    // The capture starts after the type name and the clone were checked, so the reports counted
    // below come from the bounds and the ray query.
    xgm::DebugOutputCapture debug;
    const Wm4::AxisAlignedBox3f box = dummy.GetBounds(true);
    // An empty box has no extent; the call still returns after its assertion was reported.
    EXPECT_EQ(box.Max[0] - box.Min[0], 0.0f);
    SceneHitInfo hit;
    EXPECT_FALSE(dummy.FindRayIntersection(Wm4::Ray3f(Vector3f(0, 0, 5), Vector3f(0, 0, -1)), hit));
    const std::string sText = debug.Text();
    size_t nReports = 0;
    // Resuming at n + 1 moves past the match just found; starting again at n would find it
    // forever.
    for (size_t n = sText.find("lgASSERT FAILED"); n != std::string::npos; n = sText.find("lgASSERT FAILED", n + 1)) {
        ++nReports;
    }
    // The two geometry calls between them report twice.
    EXPECT_EQ(nReports, 2u);
}

// ---- Tool renderers and attachments ---------------------------------------------------------------

TEST_F(SceneRendererTest, ToolRenderersFollowTheStack)
{
    RegisterTool("Lower");
    RegisterTool("Upper");
    const auto pLower = Push("Lower");
    // Present right after the push, before any tool pass has run.
    const std::shared_ptr<ToolRenderer> pLowerRenderer = m_pSceneRenderer->FindToolRenderer(pLower);
    ASSERT_NE(pLowerRenderer, nullptr);
    EXPECT_EQ(pLowerRenderer->GetTool(), pLower);
    EXPECT_EQ(pLowerRenderer->GetToolManager(), m_pManager);

    const auto pUpper = Push("Upper");
    EXPECT_EQ(m_pSceneRenderer->FindToolRenderer(pLower), pLowerRenderer);  // kept with what it caches
    EXPECT_NE(m_pSceneRenderer->FindToolRenderer(pUpper), nullptr);

    // Only the popped tool loses its renderer; the lower tool keeps the very one it had before
    // "Upper" came and went.
    m_pManager->PopTool(true, true);
    EXPECT_EQ(m_pSceneRenderer->FindToolRenderer(pUpper), nullptr);
    EXPECT_EQ(m_pSceneRenderer->FindToolRenderer(pLower), pLowerRenderer);

    // A tool of a type without a prototype gets the default renderer, which draws nothing.
    const auto pOther = Push("Unregistered");
    EXPECT_NE(std::dynamic_pointer_cast<DefaultToolRenderer>(m_pSceneRenderer->FindToolRenderer(pOther)), nullptr);
    m_Log.clear();
    m_pSceneRenderer->RenderTools(&m_Renderer);
    EXPECT_EQ(m_Log, Log{});
    // The log alone would not prove this, since the default renderer does not write to it; the
    // vertex count does.
    EXPECT_EQ(m_Rec.CountVertices(), 0u);
}

TEST_F(SceneRendererTest, EachToolPassDrawsTheToolThenItsRenderableAttachments)
{
    RegisterTool("Lower");
    RegisterTool("Upper");
    const auto pLower = Push("Lower");
    const auto pUpper = Push("Upper", 0, false);  // does not block the tool below

    auto pWidgets = std::make_shared<RecordingRenderable>(m_Log, "widgets");
    auto pGone = std::make_shared<RecordingRenderable>(m_Log, "gone");
    auto pPlain = std::make_shared<PlainAttachment>();
    auto pLowerWidgets = std::make_shared<RecordingRenderable>(m_Log, "lower-widgets");
    pUpper->AddAttachment(pWidgets);
    // The only other reference is dropped below by pGone.reset(). No "gone" entry is expected
    // afterwards, so the tool does not keep its attachments alive.
    pUpper->AddAttachment(pGone);
    // Not renderable, so it is passed over in all three passes without disturbing the entries
    // around it.
    pUpper->AddAttachment(pPlain);
    pUpper->AddAttachment(pWidgets);  // twice: drawn twice
    pLower->AddAttachment(pLowerWidgets);
    pGone.reset();
    // Removing one that was never added changes nothing.
    pUpper->RemoveAttachment(std::make_shared<RecordingRenderable>(m_Log, "stranger"));

    struct Case
    {
        const char* pPass;
        std::function<void(SceneRenderer&, Renderer*)> run;
    };
    // The same stack goes through each pass, and the pass name doubles as the suffix expected in
    // the log.
    const Case cases[] = {
        {"render", [](SceneRenderer& s, Renderer* r) { s.RenderTools(r); }},
        {"overlay", [](SceneRenderer& s, Renderer* r) { s.RenderToolsOverlay(r); }},
        {"ontop", [](SceneRenderer& s, Renderer* r) { s.RenderToolsOnTop(r); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pPass);
        m_Log.clear();
        c.run(*m_pSceneRenderer, &m_Renderer);
        const std::string p = c.pPass;
        // From the top tool downwards, each tool before its own attachments, and those in the
        // order they were added. The expired and the plain one leave no gap.
        EXPECT_EQ(m_Log, (Log{"Upper " + p, "widgets " + p, "widgets " + p, "Lower " + p, "lower-widgets " + p}));
    }

    // A blocking top tool hides the tools below, their attachments included.
    Push("Upper");
    m_Log.clear();
    m_pSceneRenderer->RenderTools(&m_Renderer);
    // This "Upper" is a new tool without attachments; the earlier one with its widgets is now
    // below it and covered like "Lower".
    EXPECT_EQ(m_Log, Log{"Upper render"});
}

TEST_F(SceneRendererTest, NotificationsReachTheVisibleToolsThenEveryObject)
{
    RegisterTool("Lower");
    RegisterTool("Upper");
    Push("Lower");
    Push("Upper");
    Add("a");
    // Removes whatever pushing the tools and adding the object may have logged.
    m_Log.clear();
    m_pSceneRenderer->OnCameraChanged();
    // "Lower" has a renderer but is covered by a blocking tool, so it is not told of the camera
    // change.
    EXPECT_EQ(m_Log, (Log{"Upper camera", "rec camera"}));
}

// The view tells the renderers of a settings change after each added object.
// A renderer already told, that has not been handed out (to draw) since,
// needs no second word: adding many objects in a row tells each renderer
// about once instead of once per later object. Once the renderers have been
// reached (a frame drawn), the next change reaches every one again.
TEST_F(SceneRendererTest, ObjectsAddedInARowAreEachToldOfTheSettingsOnceAndADrawnFrameTellsAllAgain)
{
    // Large enough to tell the two behaviours apart: telling every renderer after each addition
    // would log 1 + 2 + ... + 300 = 45150 entries, far above the limit of 600 checked below.
    constexpr int n = 300;
    m_Log.clear();
    for (int i = 0; i < n; ++i) {
        Add("o" + std::to_string(i));
        m_pSceneRenderer->OnSettingsChanged();
    }
    const auto settingsEntries = [this] {
        return static_cast<int>(std::count(m_Log.begin(), m_Log.end(), std::string("rec settings")));
    };
    // At least one word for each renderer; up to two are accepted, so the test does not fix the
    // exact number.
    EXPECT_GE(settingsEntries(), n);
    EXPECT_LE(settingsEntries(), 2 * n);

    // Drawing the frame reaches every renderer, which makes the next settings change go to all 300
    // again.
    EXPECT_EQ(Objects().size(), static_cast<size_t>(n));
    m_Log.clear();
    m_pSceneRenderer->OnSettingsChanged();
    EXPECT_EQ(settingsEntries(), n);
    m_Log.clear();
    // Asking for a single renderer is enough for the next change to be sent to all of them, even
    // though no frame was drawn in between.
    ASSERT_NE(m_pSceneRenderer->FindSORenderer(m_pScene->GetObjects().front()), nullptr);
    m_pSceneRenderer->OnSettingsChanged();
    EXPECT_EQ(settingsEntries(), n) << "a renderer handed out may have drawn";
}

TEST_F(SceneRendererTest, AToolWithoutARendererIsReportedAndSkipped)
{
    RegisterTool("Lower");
    Push("Lower");
    xgm::DebugOutputCapture debug;
    // This tool was never activated, so it has no renderer. Get reports a failed assertion and
    // returns null instead of creating one.
    EXPECT_EQ(m_pSceneRenderer->GetToolRenderer(std::make_shared<TestTool>("Stranger")), nullptr);
    EXPECT_NE(debug.Text().find("itr != m_ToolRenderers.end()"), std::string::npos);
    // Find takes a null tool without a match, as it does for a null object.
    EXPECT_EQ(m_pSceneRenderer->FindToolRenderer(nullptr), nullptr);
}

// ---- Ground grid ----------------------------------------------------------------------------------

class SceneGridTest : public SceneRendererTest
{
protected:
    // An object whose box is side x side on the ground about (cx, cz).
    void SetBox(const std::shared_ptr<LabelSO>& pObject, float fSide, float cx = 0.0f, float cz = 0.0f)
    {
        // Height stays 0 to 1. A side of 9.5 about (2.2, -3.7) spans x from -2.55 to 6.95 and z
        // from -8.45 to 1.05.
        pObject->m_Bounds = Wm4::AxisAlignedBox3f(cx - fSide / 2, cx + fSide / 2, 0, 1, cz - fSide / 2, cz + fSide / 2);
    }
    void Overlay()
    {
        // Counts taken afterwards refer to this one pass. The cached grid extent and centre live
        // in the scene renderer and are not cleared, which the step tables depend on.
        m_Rec.Clear();
        m_pSceneRenderer->RenderToolsOverlay(&m_Renderer);
    }
};

TEST_F(SceneGridTest, ExtentIsKeptWithinHalfToOneAndAHalfTimesAndResetWithTheScene)
{
    const auto pObject = Add("a");
    // With an increment of 1, numbers of steps and extents in world units are the same figures.
    m_pScene->SetGridIncrement(1.0);
    struct Step
    {
        const char* pName;
        float fSide;
        float fExtent;
    };
    // The rows build on each other: each is judged against the extent the one above left. A side
    // needs floor(side) + 1 steps, and the cached extent stays while that lies between half and
    // one and a half times of it: 15.5 needs 16, more than 15, and replaces 10; then 8.5 needs 9,
    // not less than 8, and 16 stays.
    const Step steps[] = {
        {"first adopted", 9.5f, 10.0f},     // floor(9.5) + 1 steps
        {"14 steps kept", 13.5f, 10.0f},    // 14 <= 15
        {"15 steps kept", 14.5f, 10.0f},    // 15 is not more than 1.5 x 10
        {"16 steps replace", 15.5f, 16.0f}, // past 1.5 x
        {"9 steps kept", 8.5f, 16.0f},      // 9 >= 8
        {"7 steps replace", 6.5f, 7.0f},    // below half
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pName);
        SetBox(pObject, step.fSide);
        Overlay();
        EXPECT_FLOAT_EQ(m_pSceneRenderer->GetGridExtent(), step.fExtent);
        EXPECT_GT(m_Rec.CountPrimitives(GL_LINES), 0u);
    }

    // Emptying the scene resets the caches; the next pass adopts what it finds.
    SetBox(pObject, 16.5f, 30.0f, 0.0f);
    Overlay();
    // The steps ended with 7 cached; 17 is past 10.5, so it is replaced.
    EXPECT_FLOAT_EQ(m_pSceneRenderer->GetGridExtent(), 17.0f);
    m_pScene->RemoveAll();
    // Zero extent and a centre at FLT_MAX mean that nothing is cached. Code that uses either value
    // has to expect this after the scene was emptied.
    EXPECT_EQ(m_pSceneRenderer->GetGridExtent(), 0.0f);
    EXPECT_EQ(m_pSceneRenderer->GetGridCenter(), Vector3f(FLT_MAX, FLT_MAX, FLT_MAX));
    EXPECT_FALSE(m_pSceneRenderer->IsOriginOffScreen());
    const auto pNext = Add("b");
    // Set once more because the scene was emptied in between; the figures below hold only for an
    // increment of 1.
    m_pScene->SetGridIncrement(1.0);
    SetBox(pNext, 9.5f, 2.2f, -3.7f);
    Overlay();
    EXPECT_FLOAT_EQ(m_pSceneRenderer->GetGridExtent(), 10.0f);
    // Snapped to whole increments, 2.2 to 2 and -3.7 to -4, with the height at 0.
    EXPECT_EQ(m_pSceneRenderer->GetGridCenter(), Vector3f(2, 0, -4));
}

TEST_F(SceneGridTest, CentreIsKeptUntilTheSnappedCentreIsHalfAnExtentAway)
{
    const auto pObject = Add("a");
    m_pScene->SetGridIncrement(1.0);
    struct Step
    {
        float cx, cz;
        Vector3f center;
    };
    // Each row starts from the centre the row above left. A side of 9.5 gives an extent of 10, so
    // the limit is 5. In the fourth row x goes from 5 to -4, 9 away, and the centre is replaced on
    // both axes, with z = -0.5 rounding to -1.
    const Step steps[] = {
        {0.4f, 0.0f, {0, 0, 0}},    // snapped to 0
        {0.6f, 0.0f, {0, 0, 0}},    // snapped to 1, within half of 10
        {4.6f, 0.0f, {5, 0, 0}},    // snapped to 5: not less than half away, replaced
        {-4.4f, -0.5f, {-4, 0, -1}},
        {-4.4f, 3.4f, {-4, 0, -1}}, // 4 away in z: kept
        {-4.4f, 4.5f, {-4, 0, 5}},  // 6 away: replaced (halves round away from zero)
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.cx << ", " << step.cz);
        // The side stays the same through all rows, so only the centre can change.
        SetBox(pObject, 9.5f, step.cx, step.cz);
        Overlay();
        EXPECT_EQ(m_pSceneRenderer->GetGridCenter(), step.center);
    }
}

TEST_F(SceneGridTest, NoGridUnderTheMakePartTools)
{
    struct Case
    {
        int nType;
        bool bGrid;
    };
    // 27 and 30 sit directly on either side of the two types without a grid and show that the
    // exception does not reach further.
    const Case cases[] = {{28, false}, {29, false}, {27, true}, {30, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nType);
        // Also resets the cached extent to 0. Without that, the value left by an earlier row with
        // a grid could be taken for one drawn under this tool.
        m_pScene->RemoveAll();
        SetBox(Add("a"), 9.5f);
        m_pScene->SetGridIncrement(1.0);
        m_pManager->DeactivateAllTools();
        // No prototype is registered under this name, so the tool itself draws nothing and any
        // lines recorded are the grid's.
        Push("Maker", c.nType);
        Overlay();
        EXPECT_EQ(m_pSceneRenderer->GetGridExtent() != 0.0f, c.bGrid);
        EXPECT_EQ(m_Rec.CountPrimitives(GL_LINES) > 0, c.bGrid);
    }
}

TEST_F(SceneGridTest, GridSettingOffDrawsNothing)
{
    SetBox(Add("a"), 9.5f);
    m_pConfig->SetDrawGrid(false);
    Overlay();
    // Counts all vertices, not only lines, so the origin marker has to be gone along with the
    // grid.
    EXPECT_EQ(m_Rec.CountVertices(), 0u);
    // Still at its starting value: with the setting off, the pass does not even work out an
    // extent.
    EXPECT_EQ(m_pSceneRenderer->GetGridExtent(), 0.0f);
}

TEST_F(SceneGridTest, GridLinesContrastWithTheBackgroundAndFadeOut)
{
    // floor(3.5) + 1 = 4 steps, the extent that the vertex count below is based on.
    SetBox(Add("a"), 3.5f);
    m_pScene->SetGridIncrement(1.0);
    // Looking straight down from far away: no finer level.
    m_pCamera->SetFrame(Vector3f(0, 500, 0), Vector3f(-1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 0, 0));
    Overlay();
    // The lines take the complement of this colour: a channel of 51 gives (255 - 51) / 255 = 0.8.
    const QColor top = m_pConfig->GetBackgroundColorTop();
    // Expected are 12 full lines and 24 fading ones, 36 in all, with two vertices each: 72.
    const std::vector<xgm::GLRecorder::Vertex> vLines = m_Rec.VerticesOf(GL_LINES);
    // Extent 4: 5 + 1 lines each way, and four fading continuations per line index.
    ASSERT_EQ(vLines.size(), 2u * (2 * 6 + 4 * 6));
    size_t nFaded = 0;
    for (const xgm::GLRecorder::Vertex& v : vLines) {
        EXPECT_NEAR(v.color[0], (255 - top.red()) / 255.0f, 1e-6f);
        EXPECT_NEAR(v.color[2], (255 - top.blue()) / 255.0f, 1e-6f);
        EXPECT_EQ(v.pos[1], 0.0f);
        // A fading line is transparent at its outer end only, so 24 of them give 24 vertices with
        // zero alpha; the other ends have the same 0.3 as the full lines.
        nFaded += v.color[3] == 0.0f ? 1 : 0;
        EXPECT_TRUE(v.color[3] == 0.0f || std::abs(v.color[3] - 0.3f) < 1e-6f);
    }
    EXPECT_EQ(nFaded, 4u * 6);
    // Attribute and matrix stacks are back at the level they started from, so the grid leaves no
    // state to whatever is drawn next.
    EXPECT_EQ(m_Rec.AttribDepth(), 0);
    EXPECT_EQ(m_Rec.MatrixDepth(), 0);
}

TEST_F(SceneGridTest, OriginMarkerOnScreenAndDiscOnTheBorderOtherwise)
{
    SetBox(Add("a"), 3.5f);
    m_pScene->SetGridIncrement(1.0);
    // The origin in view: a sphere about it, no disc.
    Overlay();
    EXPECT_FALSE(m_pSceneRenderer->IsOriginOffScreen());
    // The surplus over the line vertices is the sphere; with the grid alone both counts would be
    // equal.
    EXPECT_GT(m_Rec.CountVertices(), m_Rec.CountVertices(GL_LINES));
    m_Rec.Clear();
    m_pSceneRenderer->RenderToolsOnTop(&m_Renderer);
    EXPECT_EQ(m_Rec.CountBatches(GL_TRIANGLE_FAN), 0u);

    // Looking far to the right of the origin: the disc sits on the left border.
    m_pCamera->SetFrame(Vector3f(100, 10, 20), Vector3f(-1, 0, 0), ViewUp(), Vector3f(100, 0, 0));
    // Has to run again after the camera moved, because the on-top pass relies on the off-screen
    // state found here.
    Overlay();
    EXPECT_TRUE(m_pSceneRenderer->IsOriginOffScreen());
    m_Rec.Clear();
    m_pSceneRenderer->RenderToolsOnTop(&m_Renderer);
    const std::vector<xgm::GLRecorder::Vertex> vFan = m_Rec.VerticesOf(GL_TRIANGLE_FAN);
    // The centre plus 17 points on the rim, which makes 16 triangles.
    ASSERT_EQ(vFan.size(), 18u);
    // The centre lies exactly on the left border and the first rim point 8 pixels to the right of
    // it, so the radius is 8 and half of the disc falls outside the view.
    EXPECT_NEAR(vFan[0].pos[0], 0.0f, 1e-3f);
    EXPECT_NEAR(vFan[1].pos[0], 8.0f, 1e-3f);
    EXPECT_NEAR(vFan[0].color[0], 0.9f, 1e-6f);
    EXPECT_EQ(m_Rec.MatrixDepth(), 0);
    EXPECT_EQ(m_Rec.AttribDepth(), 0);
}

}  // namespace
}  // namespace fc
