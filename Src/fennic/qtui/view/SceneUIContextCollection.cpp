#include "qtui/view/SceneUIContextCollection.h"

#include <algorithm>

#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/IStorableElement.h"
#include "SceneGraph/SemanticDB.h"
#include "base/DebugAssert.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/contexts/SceneUIContext.h"
#include "prx/model/PRXTool.h"
#include "prx/model/PrinterBed.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "mesh/surface/GSurface.h"
#include "geometry/VectorUtil.h"

namespace fc {

const char* const SceneUIContextCollection::MainContextName = "Fennic";
const char* const SceneUIContextCollection::PrintContextName = "PRX";

namespace {

// The print tool keeps the support structure it built for an object under
// this key; a copy of the object into the print context takes it along.
const char* const kSupportGraphKey = "SUPPORT_GRAPH_SEMANTICDB_TAG";

std::vector<std::shared_ptr<MeshSO>> MeshObjectsOf(const Scene& scene)
{
    std::vector<std::shared_ptr<MeshSO>> vObjects;
    for (const std::shared_ptr<SceneObject>& pObject : scene.GetObjects()) {
        if (std::shared_ptr<MeshSO> pMesh = std::dynamic_pointer_cast<MeshSO>(pObject)) {
            vObjects.push_back(pMesh);
        }
    }
    return vObjects;
}

bool HasObject(const Scene& scene, int32_t nID)
{
    if (nID == 0) {
        return false;
    }
    for (const std::shared_ptr<SceneObject>& pObject : scene.GetObjects()) {
        if (pObject->GetID() == nID) {
            return true;
        }
    }
    return false;
}

std::shared_ptr<prx::PRXTool> ActivePrintTool(const SceneUIContext& context)
{
    return std::dynamic_pointer_cast<prx::PRXTool>(context.GetToolManager()->GetActiveTool());
}

bool SameTransform(const xgm::XForm3d& a, const xgm::XForm3d& b)
{
    return a.GetCenter() == b.GetCenter() && a.GetRotation() == b.GetRotation() && a.GetScale() == b.GetScale() &&
           a.GetTranslation() == b.GetTranslation() && a.GetTranslateFirst() == b.GetTranslateFirst();
}

}  // namespace

SceneUIContextCollection::SceneUIContextCollection() : m_sActiveName(MainContextName)
{
    for (const char* pName : {MainContextName, PrintContextName}) {
        auto pContext = std::make_shared<SceneUIContext>(pName);
        pContext->Initialize();
        m_Contexts[pName] = pContext;
    }
}

SceneUIContextCollection::~SceneUIContextCollection()
{
    Detach();
    for (auto& entry : m_Contexts) {
        entry.second->Shutdown();
    }
}

std::shared_ptr<SceneUIContext> SceneUIContextCollection::GetContext(const std::string& sName) const
{
    auto it = m_Contexts.find(sName);
    return it != m_Contexts.end() ? it->second : nullptr;
}

std::shared_ptr<SceneUIContext> SceneUIContextCollection::SetActiveContext(const std::string& sName)
{
    m_pPrevious = GetActiveContext();
    Detach();
    m_sActiveName = sName;
    std::shared_ptr<SceneUIContext> pContext = GetContext(sName);
    if (pContext != nullptr) {
        Attach(pContext);
    }
    return pContext;
}

void SceneUIContextCollection::SetListener(ISceneUIContextListener* pListener)
{
    m_pListener = pListener;
    Reattach();
}

void SceneUIContextCollection::SetGraphicsScene(GraphicsViewScene3D* pScene)
{
    m_pGraphicsScene = pScene;
    Reattach();
}

void SceneUIContextCollection::Reattach()
{
    Detach();
    if (std::shared_ptr<SceneUIContext> pActive = GetActiveContext()) {
        Attach(pActive);
    }
}

// The handlers are made here, with the listener and the view of this moment;
// setting either of them attaches again.
void SceneUIContextCollection::Attach(const std::shared_ptr<SceneUIContext>& pContext)
{
    m_pAttached = pContext;
    ISceneUIContextListener* pListener = m_pListener;
    GraphicsViewScene3D* pView = m_pGraphicsScene;
    const std::shared_ptr<ToolManager> pManager = pContext->GetToolManager();
    const std::shared_ptr<Scene> pScene = pContext->GetScene();

    m_vConnections.emplace_back(pManager->m_StackChangedSignal.Connect([pListener, pView] {
        if (pListener != nullptr) {
            pListener->OnActiveToolChanged();
        }
        if (pView != nullptr) {
            pView->OnToolStackChanged();
        }
    }));
    m_vConnections.emplace_back(pManager->m_AfterActivationSignal.Connect([pListener, pView] {
        if (pListener != nullptr) {
            pListener->RefreshToolPanel();
        }
        if (pView != nullptr) {
            pView->OnToolManagerUpdated();
        }
    }));
    m_vConnections.emplace_back(pManager->m_StackSettledSignal.Connect([pListener] {
        if (pListener != nullptr) {
            pListener->OnToolStackSettled();
        }
    }));
    m_vConnections.emplace_back(pManager->m_ToolSignal2Relay.Connect([this] { OnToolSelectionChanged(); }));
    m_vConnections.emplace_back(pScene->GetSelectionSignal().Connect([this] { OnSceneSelectionChanged(); }));
    m_vConnections.emplace_back(pScene->GetObjectChangedSignal().Connect(
        [pListener](const std::shared_ptr<SceneObject>&, SOChangedFlagSet flags) {
            if (pListener != nullptr && (flags & (SOAdded | SORemoved)) != 0) {
                pListener->OnSceneObjectsAddedOrRemoved();
            }
        }));
    if (pListener != nullptr) {
        m_vConnections.emplace_back(
            pManager->m_ToolChangedSignal.Connect([pListener] { pListener->OnActiveToolStateChanged(); }));
    }
    if (pView == nullptr) {
        return;
    }
    m_vConnections.emplace_back(pManager->m_ToolChangedSignal.Connect([pView] { pView->OnActiveToolChanged(); }));
    // What the scene shows changed: its settings, its projection target, an
    // object's look (which the object's renderer redraws from its own caches).
    m_vConnections.emplace_back(pScene->GetSettingsSignal().Connect([pView] { pView->InvalidateViewAndCaches(); }));
    m_vConnections.emplace_back(
        pScene->GetProjectionTargetSignal().Connect([pView] { pView->InvalidateViewAndCaches(); }));
    m_vConnections.emplace_back(pScene->GetForwardedChangeSignal().Connect(
        [pView](std::shared_ptr<SceneObject>, SOChangedFlagSet) { pView->InvalidateView(false); }));
    pScene->AddListener(pView);
}

void SceneUIContextCollection::Detach()
{
    m_vConnections.clear();
    if (m_pAttached != nullptr && m_pGraphicsScene != nullptr) {
        m_pAttached->GetScene()->RemoveListener(m_pGraphicsScene);
    }
    m_pAttached.reset();
}

void SceneUIContextCollection::OnToolSelectionChanged()
{
    if (m_pAttached == nullptr) {
        return;
    }
    if (ActivePrintTool(*m_pAttached) != nullptr) {
        // An empty print scene reports the build volume as its bounds, so the
        // view fits the printer's bed.
        if (std::shared_ptr<prx::PrinterBed> pBed = prx::GetPrinterBed()) {
            m_pAttached->GetScene()->SetDefaultBounds(pBed->GetBuildVolumeBox(true));
        }
        if (m_pGraphicsScene != nullptr) {
            m_pGraphicsScene->ReCenterView();
        }
    }
    if (m_pListener != nullptr) {
        m_pListener->RefreshToolPanel();
    }
}

void SceneUIContextCollection::OnSceneSelectionChanged()
{
    if (m_pAttached == nullptr) {
        return;
    }
    const bool bPrint = m_sActiveName == PrintContextName;
    if (m_pListener != nullptr) {
        m_pListener->OnSelectionChanged(!bPrint);
    }
    if (bPrint) {
        if (std::shared_ptr<prx::PRXTool> pTool = ActivePrintTool(*m_pAttached)) {
            pTool->SetSelectionFromScene(m_pAttached->GetScene()->GetSelection());
        }
    }
    // Selected objects are drawn differently.
    if (m_pGraphicsScene != nullptr) {
        m_pGraphicsScene->InvalidateViewAndCaches();
    }
}

int32_t SceneUIContextCollection::LinkedID(const std::string& sFrom, int32_t nID, const std::string& sTo) const
{
    auto it = m_Links.find(std::make_tuple(sFrom, nID, sTo));
    return it != m_Links.end() ? it->second : 0;
}

void SceneUIContextCollection::Link(const std::string& sA, int32_t nA, const std::string& sB, int32_t nB)
{
    m_Links[std::make_tuple(sA, nA, sB)] = nB;
    m_Links[std::make_tuple(sB, nB, sA)] = nA;
}

void SceneUIContextCollection::UnlinkContext(const std::string& sName)
{
    for (auto it = m_Links.begin(); it != m_Links.end();) {
        if (std::get<0>(it->first) == sName || std::get<2>(it->first) == sName) {
            it = m_Links.erase(it);
        } else {
            ++it;
        }
    }
}

// ---- copying between contexts ---------------------------------------------------------------

void SceneUIContextCollection::CopySceneFromPreviousContext(bool bClearFirst)
{
    std::shared_ptr<SceneUIContext> pActiveContext = GetActiveContext();
    if (m_pPrevious == nullptr || pActiveContext == nullptr || m_pPrevious == pActiveContext) {
        return;
    }
    Scene& previous = *m_pPrevious->GetScene();
    Scene& active = *pActiveContext->GetScene();

    const std::string& sPrevious = m_pPrevious->GetName();
    const std::string& sActive = pActiveContext->GetName();

    // 1. A fresh print scene; none of its objects is a copy any more.
    if (bClearFirst) {
        active.Clear();
        UnlinkContext(sActive);
    }

    // 2. The same world: scene transform and units (sizes are not rescaled).
    // An unchanged transform is not set again, so that the modelling history
    // gets no empty step on the way back.
    if (!SameTransform(active.GetSceneTransform(), previous.GetSceneTransform())) {
        active.SetSceneTransform(previous.GetSceneTransform());
    }
    active.SetUnits(previous.GetUnits(), false);

    // 3. Mesh objects are matched through the links between sources and
    // copies, never by name: names need not be unique and either side may
    // rename its objects.
    std::vector<std::shared_ptr<MeshSO>> vToCopy;
    for (const std::shared_ptr<MeshSO>& pObject : MeshObjectsOf(previous)) {
        if (!HasObject(active, LinkedID(sPrevious, pObject->GetID(), sActive))) {
            vToCopy.push_back(pObject);
        }
    }
    std::vector<std::shared_ptr<MeshSO>> vToDrop;
    for (const std::shared_ptr<MeshSO>& pObject : MeshObjectsOf(active)) {
        if (!HasObject(previous, LinkedID(sActive, pObject->GetID(), sPrevious))) {
            vToDrop.push_back(pObject);
        }
    }

    // 4. Copies, in the previous scene's order.
    const bool bIntoPrint = m_sActiveName == PrintContextName;
    for (const std::shared_ptr<MeshSO>& pSource : vToCopy) {
        auto pCopy = std::make_shared<MeshSO>();
        if (std::shared_ptr<xgm::GSurface> pSurface = pSource->GetSurface()) {
            pCopy->SetSurface(std::make_shared<xgm::GSurface>(*pSurface));
        }
        active.AddSceneObject(pCopy, false);
        pCopy->SetVisible(pSource->IsVisible());
        pCopy->SetFilename(pSource->GetFilename());
        // A name the active scene already has stays with its owner; the copy
        // then keeps the default name it was made with.
        active.SetObjectName(pCopy, pSource->GetName(), true);
        Link(sPrevious, pSource->GetID(), sActive, pCopy->GetID());
        if (!bIntoPrint) {
            continue;
        }
        std::shared_ptr<SceneRenderer> pSceneRenderer = pActiveContext->GetSceneRenderer();
        std::shared_ptr<SORenderer> pSORen = pSceneRenderer != nullptr ? pSceneRenderer->FindSORenderer(pCopy) : nullptr;
        lgASSERT(pSORen);
        auto pMeshSORen = std::dynamic_pointer_cast<MeshSORenderer>(pSORen);
        lgASSERT(pMeshSORen);
        if (pMeshSORen != nullptr) {
            pMeshSORen->SetBufferUpdatesEnabled(false);
        }
        std::shared_ptr<SemanticDB> pFromDB = previous.GetSemanticDB();
        std::shared_ptr<SemanticDB> pToDB = active.GetSemanticDB();
        if (pFromDB != nullptr && pToDB != nullptr) {
            if (std::shared_ptr<IStorableElement> pElement = pFromDB->FindElement(pSource, kSupportGraphKey)) {
                pToDB->AddElement(pCopy, std::shared_ptr<IStorableElement>(pElement->Clone()), kSupportGraphKey);
            }
        }
    }

    // 5. Objects the previous scene no longer has go.
    for (const std::shared_ptr<MeshSO>& pObject : vToDrop) {
        pObject->RequestRemoval();
    }

    // The copy is where the print history starts: it cannot be undone. (A
    // guard pushed before copying would leave the adds undoable, and an
    // undone copy would take the models out of the modelling scene on the
    // way back.)
    if (bClearFirst) {
        if (std::shared_ptr<ActionHistory> pHistory = pActiveContext->GetActionHistory()) {
            pHistory->Clear();
            pHistory->PushInteractionGuard();
        }
    }

    // 6. A grid for the scene's world size.
    const Wm4::Vector3f vSize = xgm::BoxDimensions(active.GetBounds(true));
    const Wm4::Vector3d vWorld = active.GetSceneTransform().GetInverse().TransformVector(
        Wm4::Vector3d(double(vSize.X()), double(vSize.Y()), double(vSize.Z())));
    active.SetGridIncrement(active.ComputeGridIncrement(std::max(vWorld.X(), vWorld.Z())));
}

}  // namespace fc
