/*
 * Draws whatever surface a live mesh object holds at the moment of the draw and keeps only a
 * boundary display list between frames. The object's change signal leads to OnMeshChanged, which
 * clears the list's valid flag and the drawn flag. Render sets the drawn flag again, and
 * DrawBoundaryList recompiles the list on the next frame that shows boundaries. An ObjectDrawState
 * carries the lighting, shader and main colour changes of one Render call and undoes them when the
 * call returns.
 */
#include "libgui/renderers/LiveMeshSORenderer.h"

#include "base/DebugAssert.h"
#include "libgui/renderers/MeshRendererSupport.h"
#include "core/OpenGLManager.h"
#include "mesh/surface/GSurface.h"
#include "sg/LiveMeshSO.h"
#include "sg/Renderer.h"
#include "sg/Shader.h"
#include "sys/Config.h"

namespace fc {

namespace {

const Wm4::Vector4f Red(1.0f, 0.0f, 0.0f, 1.0f);
const Wm4::Vector4f BoundaryColor(0.03f, 0.03f, 0.78f, 1.0f);

}  // namespace

LiveMeshSORenderer::LiveMeshSORenderer(const std::shared_ptr<LiveMeshSO>& pObject)
    : SORenderer(pObject), m_pObject(pObject)
{
    if (!m_pObject) {
        return;
    }
    // Taking the lock once waits for a holder that is replacing the mesh.
    const bool bLocked = m_pObject->LockPort() != nullptr;
    if (bLocked) {
        // Bound to this renderer while it lives; the destructor disconnects.
        m_MeshChangedConnection = m_pObject->GetLiveMeshChangedSignal().Connect(
            [this](std::shared_ptr<LiveMeshSO> pChanged) { OnMeshChanged(pChanged); });
    }
}

LiveMeshSORenderer::~LiveMeshSORenderer()
{
    m_MeshChangedConnection.Disconnect();
    if (m_nBoundaryList != 0) {
        OpenGLManager::Get()->DeleteDisplayList(m_nBoundaryList);
    }
}

std::shared_ptr<SORenderer> LiveMeshSORenderer::CloneFor(const std::shared_ptr<SceneObject>& pObject)
{
    const std::shared_ptr<LiveMeshSO> pLiveMeshSO = std::dynamic_pointer_cast<LiveMeshSO>(pObject);
    lgASSERT(pLiveMeshSO);
    return std::make_shared<LiveMeshSORenderer>(pLiveMeshSO);
}

void LiveMeshSORenderer::OnCameraChanged() { m_bDrawn = false; }

void LiveMeshSORenderer::OnSettingsChanged() { m_bDrawn = false; }

bool LiveMeshSORenderer::IsCachedFrameCurrent() { return m_bDrawn; }

void LiveMeshSORenderer::OnMeshChanged(const std::shared_ptr<LiveMeshSO>&)
{
    // Only the flag is cleared. The list name stays, and the next compile goes into the same name.
    m_bBoundaryListValid = false;
    m_bDrawn = false;
}

void LiveMeshSORenderer::Render(Renderer* pRenderer, const SORenderFlags* pFlags)
{
    if (pRenderer == nullptr || pFlags == nullptr || !m_pObject) {
        return;
    }

    // Unselected objects are lit by the renderer's own dimmer light.
    meshrender::ObjectDrawState state(pRenderer, pFlags->bScenePass, pFlags->bSelected);

    const bool bTransparentTarget = Config::GetInstance()->GetRenderTargetTransparent();
    bool bExtras = true;
    // A hidden object is a ghost in every pass, a target only in the scene pass and only with the
    // transparent setting on.
    const bool bGhost = !m_pObject->IsVisible() || (pFlags->bScenePass && pFlags->bTarget && bTransparentTarget);
    if (bGhost && pRenderer->m_bShadersAvailable) {
        // Without a default x-ray program the override stack stays as it is.
        state.PushXRay(pFlags->bSelected, pFlags->bTarget);
        pRenderer->SetMainColor(Red);
        bExtras = false;
    }
    if (pFlags->bScenePass && pFlags->bTarget && !bTransparentTarget) {
        pRenderer->SetMainColor(Red);
        bExtras = false;
    }

    {
        // The surface is read only while the object's lock is held.
        const std::shared_ptr<LiveMeshSO::LockedSurface> pLocked = m_pObject->LockPort();
        if (pLocked && pLocked->pSurface) {
            pRenderer->DrawMeshWithWireframe(pLocked->pSurface.get(), pRenderer->m_MainColor, nullptr, true, nullptr);
            if (bExtras && pRenderer->m_bDrawWireframe) {
                pRenderer->DrawWireframe(pLocked->pSurface.get());
            }
        }
    }
    // The block above has released its lock by now; DrawBoundaryList calls LockPort itself when it
    // has to compile.
    if (bExtras && (pRenderer->GetShowBoundaryEdges() || pRenderer->GetShowNonManifoldEdges())) {
        DrawBoundaryList(pRenderer);
    }
    // Set even when the object had no surface to draw, so the frame counts as current until the
    // camera, the settings or the mesh change.
    m_bDrawn = true;
}

void LiveMeshSORenderer::DrawBoundaryList(Renderer* pRenderer)
{
    if (pRenderer == nullptr || !m_pObject) {
        return;
    }
    // The lock is taken inside the lambda, so a frame that only replays the list does not take it.
    // When there is no surface an empty list is compiled, and it stays valid until the next mesh
    // change.
    meshrender::CallOrCompileList(m_nBoundaryList, m_bBoundaryListValid, [&] {
        const std::shared_ptr<LiveMeshSO::LockedSurface> pLocked = m_pObject->LockPort();
        if (pLocked && pLocked->pSurface) {
            pRenderer->DrawBoundaryLoops(pLocked->pSurface->GetMesh(), BoundaryColor);
        }
    });
}

}  // namespace fc
