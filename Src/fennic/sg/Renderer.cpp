/*
 * Holds the drawing state that mesh draws share and sets up what surrounds them: lights and
 * material, display-list recording, a pixel-space overlay and a queue of draws to run later. The
 * Begin and End methods must be called in pairs, because a list stays open or matrices stay pushed
 * in between. Most style setters move a state counter when a value really changes, so that holders
 * of recorded lists can tell that theirs are out of date. Light positions and the default view
 * come from the camera.
 */
#include "sg/Renderer.h"

#include <algorithm>

#include "SceneGraph/Camera.h"
#include "base/DebugAssert.h"
#include "geometry/GLDraw.h"
#include "platform/GLApi.h"
#include "sg/IDrawable.h"
#include "sg/SimpleRenderCache.h"
#include "spatial/ViewFrustum.h"

namespace fc {

using Wm4::Vector3f;
using Wm4::Vector4f;

namespace {

// Distance of the head lights from the eye at scale 1.
constexpr float HeadLightDistance = 16.0f;

// The light-model ambient every setting of the renderer's own lighting uses.
const GLfloat LightModelAmbient[4] = {0.05f, 0.05f, 0.05f, 1.0f};

void SetLight(xgm::IGLApi& gl, GLenum eLight, GLenum eName, float r, float g, float b, float a)
{
    const GLfloat values[4] = {r, g, b, a};
    gl.Lightfv(eLight, eName, values);
}

}  // namespace

Renderer::Renderer(std::shared_ptr<xgm::Camera> pCamera) : m_pCamera(std::move(pCamera))
{
    lgASSERT_AS(m_pCamera != nullptr, "pCamera");
}

// The members release the deferred draws, the override stack, the textures,
// the shader manager, the texture cache and the camera.
Renderer::~Renderer() = default;

// ---- xgm::IRenderer -------------------------------------------------------------------

Vector4f Renderer::ModeColor(int nColorMode) const
{
    // Modes 1 and 2 share the selection colour; a number not listed here falls back to the main
    // colour.
    switch (nColorMode) {
    case 1:
    case 2:
        return m_SelectionColor;
    case 3:
        return m_ErrorColor;
    default:
        return m_MainColor;
    }
}

void Renderer::DrawMeshInColorMode(const xgm::VFTriangleMesh* pMesh, int nColorMode, const xgm::BitSet* pFilter,
                                   bool bFilterMode)
{
    // The field carries the mode for as long as the draw runs and then returns to its former
    // value, so a draw nested in another one leaves the outer mode as it was.
    const int nSavedMode = m_nColorMode;
    m_nColorMode = nColorMode;
    DrawMesh(pMesh, ModeColor(nColorMode), pFilter, bFilterMode, nullptr);
    m_nColorMode = nSavedMode;
}

void Renderer::DrawMeshWithWireframeInColorMode(const xgm::GSurface* pSurface, int nColorMode,
                                                const xgm::BitSet* pFilter, bool bFilterMode)
{
    const int nSavedMode = m_nColorMode;
    m_nColorMode = nColorMode;
    DrawMeshWithWireframe(pSurface, ModeColor(nColorMode), pFilter, bFilterMode, nullptr);
    m_nColorMode = nSavedMode;
}

// ---- Display-list caches -------------------------------------------------------------------

std::shared_ptr<SimpleRenderCache> Renderer::CreateSimpleRenderCache()
{
    const GLuint nList = xgm::GL().GenLists(1);
    // GenLists returns 0 when it fails; that becomes -1, and the methods below record or replay
    // only for names above 0.
    return std::make_shared<SimpleRenderCache>(nList != 0 ? static_cast<int>(nList) : -1);
}

// Drops only the reference passed in: the cache lives on while another holder keeps one.
void Renderer::ReleaseRenderCache(std::shared_ptr<SimpleRenderCache> pCache) { pCache.reset(); }

bool Renderer::BeginSimpleCache(const std::shared_ptr<SimpleRenderCache>& pCache)
{
    // OpenGL allows one list to be recorded at a time, so the flag guards against a second Begin
    // before the matching End.
    lgASSERT(m_bIsSimpleCacheOpen == false);
    if (pCache != nullptr && pCache->GetDisplayList() > 0) {
        // With GL_COMPILE the commands up to EndSimpleCache are stored and not executed; nothing
        // appears until the list is called.
        xgm::GL().NewList(static_cast<GLuint>(pCache->GetDisplayList()), GL_COMPILE);
    }
    m_bIsSimpleCacheOpen = true;
    return xgm::CheckGLError(false);
}

bool Renderer::EndSimpleCache(const std::shared_ptr<SimpleRenderCache>& pCache, bool bReplay)
{
    lgASSERT(m_bIsSimpleCacheOpen);
    xgm::IGLApi& gl = xgm::GL();
    gl.EndList();
    m_bIsSimpleCacheOpen = false;
    // Nothing was drawn while recording, so bReplay is how a caller gets the contents on screen in
    // the same frame.
    if (bReplay && pCache != nullptr && pCache->GetDisplayList() > 0) {
        gl.CallList(static_cast<GLuint>(pCache->GetDisplayList()));
    }
    return xgm::CheckGLError(false);
}

bool Renderer::CallSimpleCache(const std::shared_ptr<SimpleRenderCache>& pCache)
{
    // A call made while a list is being recorded would be stored in that list instead of drawing
    // now, hence the check.
    lgASSERT(!m_bIsSimpleCacheOpen);
    if (pCache != nullptr && pCache->GetDisplayList() > 0) {
        xgm::GL().CallList(static_cast<GLuint>(pCache->GetDisplayList()));
    }
    return xgm::CheckGLError(false);
}

// ---- Frame set-up ------------------------------------------------------------------------

void Renderer::Initialize()
{
    if (m_bShadersEnabled && m_bShadersAvailable && BuiltInShadersNeeded()) {
        InitializeShaders();
    }
}

// The key light sits above and a little left of the eye, the fills below it,
// straight and to either side; all of them behind the eye as seen from the
// target, so that whatever the camera looks at is lit from the front.
void Renderer::SetupHeadLight(float fScale)
{
    if (m_pCamera == nullptr) {
        return;
    }
    Vector3f vEye, vRight, vUp, vViewDirection;
    m_pCamera->GetDrawnFrame(vEye, vRight, vUp, vViewDirection);
    vRight.Normalize();
    vUp.Normalize();
    // Taken from the eye and the target, not from the view direction the camera returned; it
    // points from the target towards the eye and beyond.
    Vector3f vBack = vEye - m_pCamera->GetTarget();
    vBack.Normalize();

    // At scale 1, d is 16, which puts the key light 3.2 left of the eye, 4 above it and 16 behind
    // it. The middle fill sits 16 below and 16 behind.
    const float d = HeadLightDistance * fScale;
    const Vector3f vPositions[4] = {
        vEye + d * (-0.2f * vRight + 0.25f * vUp + vBack),
        vEye + d * (-vUp + vBack),
        vEye + d * (-vRight - vUp + vBack),
        vEye + d * (vRight - vUp + vBack),
    };
    xgm::IGLApi& gl = xgm::GL();
    for (int i = 0; i < 4; ++i) {
        // The last component of 1 makes these positional lights. OpenGL transforms a light
        // position by the modelview matrix current at this call, so the view must already be
        // loaded for these world positions to be right.
        SetLight(gl, GL_LIGHT0 + i, GL_POSITION, vPositions[i][0], vPositions[i][1], vPositions[i][2], 1.0f);
    }
}

void Renderer::SetupLighting(float fIntensity, bool bSpecular)
{
    const float L = fIntensity;
    const bool bShaders = m_bShadersEnabled && m_bShadersAvailable;
    xgm::IGLApi& gl = xgm::GL();

    gl.Enable(GL_COLOR_MATERIAL);
    // Only the front material follows the current colour; the back one keeps what Materialfv gives
    // it, which SetMaterial relies on.
    gl.ColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    gl.Enable(GL_LIGHTING);
    gl.LightModelfv(GL_LIGHT_MODEL_AMBIENT, LightModelAmbient);
    // Two-sided lighting makes back faces use their own material and a reversed normal.
    gl.LightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);

    // The programs shade brighter than fixed function, so the lights are set
    // for the one in use.
    const float k = (bShaders ? 0.75f : 0.6f) * L;
    const float f = (bShaders ? 0.3f : 0.1f) * L;
    const float s = bSpecular ? (bShaders ? 0.75f : 0.7f) * L : 0.0f;
    for (int i = 0; i < 4; ++i) {
        const GLenum eLight = GL_LIGHT0 + i;
        const float fDiffuse = i == 0 ? k : f;
        gl.Enable(eLight);
        // The lights add no ambient of their own, so the ambient term comes from the light model
        // alone and does not scale with fIntensity.
        SetLight(gl, eLight, GL_AMBIENT, 0.0f, 0.0f, 0.0f, 1.0f);
        SetLight(gl, eLight, GL_SPECULAR, s, s, s, 1.0f);
        SetLight(gl, eLight, GL_DIFFUSE, fDiffuse, fDiffuse, fDiffuse, 1.0f);
    }

    // The material's specular scales with L as the lights' does, so highlights follow its square:
    // at an intensity of 0.5 they have a quarter of the strength.
    const GLfloat specular[4] = {0.25f * L, 0.2f * L, 0.2f * L, 1.0f};
    gl.Materialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    gl.Materialf(GL_FRONT_AND_BACK, GL_SHININESS, bShaders ? 30.0f : 60.0f);
}

void Renderer::SetMaterial()
{
    SetupLighting(1.0f, true);
    // Comes after SetupLighting, which turns on two-sided lighting; the colours of later draws do
    // not overwrite it because they track the front only.
    xgm::GL().Materialfv(GL_BACK, GL_DIFFUSE, m_BackColor);
}

void Renderer::Begin2DOverlay(bool bFlipY)
{
    int x = 0, y = 0, nWidth = 0, nHeight = 0;
    if (m_pCamera != nullptr) {
        m_pCamera->GetViewport(x, y, nWidth, nHeight);
    }
    // A negative size is clamped to 0 before the conversion to unsigned, which would otherwise
    // turn it into a huge width.
    const double fWidth = static_cast<unsigned>(std::max(nWidth, 0));
    const double fHeight = static_cast<unsigned>(std::max(nHeight, 0));
    xgm::IGLApi& gl = xgm::GL();
    gl.MatrixMode(GL_PROJECTION);
    // Both matrices are saved here and restored by End2DOverlay; without the matching call the
    // pushed entries pile up on OpenGL's small stacks.
    gl.PushMatrix();
    gl.LoadIdentity();
    // gluOrtho2D: the near and far planes at -1 and 1.
    if (bFlipY) {
        // One unit is one pixel. In an 800 by 600 viewport (0, 0) is the top left corner here and
        // the bottom left one in the other branch.
        gl.Ortho(0.0, fWidth, fHeight, 0.0, -1.0, 1.0);
    } else {
        gl.Ortho(0.0, fWidth, 0.0, fHeight, -1.0, 1.0);
    }
    gl.MatrixMode(GL_MODELVIEW);
    gl.PushMatrix();
    gl.LoadIdentity();
}

void Renderer::End2DOverlay()
{
    xgm::IGLApi& gl = xgm::GL();
    gl.MatrixMode(GL_PROJECTION);
    gl.PopMatrix();
    // The modelview stack is popped last, which leaves GL_MODELVIEW as the current matrix mode, as
    // Begin2DOverlay does.
    gl.MatrixMode(GL_MODELVIEW);
    gl.PopMatrix();
}

// ---- Deferred draws ---------------------------------------------------------------------

void Renderer::QueueDeferredDraw(std::shared_ptr<IDrawable> pDrawable)
{
    m_vDeferredDraws.push_back(std::move(pDrawable));
}

// A draw may queue further draws while the queue runs; those are neither run
// now nor dropped by the clear.
void Renderer::RunDeferredDraws(bool bClear)
{
    // Iterating over a copy keeps the loop valid when a draw appends to the queue, and its
    // references keep the drawables alive until the run ends.
    const std::vector<std::shared_ptr<IDrawable>> vRun = m_vDeferredDraws;
    for (const std::shared_ptr<IDrawable>& pDrawable : vRun) {
        if (pDrawable != nullptr) {
            pDrawable->Draw(this);
        }
    }
    if (bClear) {
        // New draws are appended, so those just run are at the front: with three queued and a
        // fourth added meanwhile, three are erased and one stays. The minimum keeps the range
        // valid if a draw has shortened the queue.
        const size_t nRun = std::min(vRun.size(), m_vDeferredDraws.size());
        m_vDeferredDraws.erase(m_vDeferredDraws.begin(), m_vDeferredDraws.begin() + static_cast<long>(nRun));
    }
}

void Renderer::EmptyHookA() {}

void Renderer::EmptyHookB() {}

// ---- State counting and style setters ------------------------------------------------------

void Renderer::MarkStateChanged()
{
    // While counting is suspended a setter still changes its value, but the counter does not show
    // it.
    if (!m_bStateCountingSuspended) {
        ++m_nStateCounter;
    }
}

namespace {

template <class T>
bool Store(T& field, const T& value)
{
    // Setting the value already held reports no change, so repeating a setting every frame does
    // not make recorded lists look stale.
    if (field == value) {
        return false;
    }
    field = value;
    return true;
}

}  // namespace

void Renderer::SetWireframeEnabled(bool bEnabled)
{
    if (Store(m_bDrawWireframe, bEnabled)) {
        MarkStateChanged();
    }
}

void Renderer::SetShowNonManifoldEdges(bool bShow)
{
    if (Store(m_bShowNonManifoldEdges, bShow)) {
        MarkStateChanged();
    }
}

void Renderer::SetShowBoundaryEdges(bool bShow)
{
    if (Store(m_bShowBoundaryEdges, bShow)) {
        MarkStateChanged();
    }
}

void Renderer::SetForceFaceNormals(bool bForce)
{
    if (Store(m_bForceFaceNormals, bForce)) {
        MarkStateChanged();
    }
}

void Renderer::SetIgnoreVertexColors(bool bIgnore)
{
    if (Store(m_bNoVertexColors, bIgnore)) {
        MarkStateChanged();
    }
}

void Renderer::SetExternalLighting(bool bExternal)
{
    if (Store(m_bExternalLighting, bExternal)) {
        MarkStateChanged();
    }
}

void Renderer::SetForceGroupColors(bool bForce)
{
    if (Store(m_bForceGroupColors, bForce)) {
        MarkStateChanged();
    }
}

void Renderer::SetLineWidth(float fWidth)
{
    if (Store(m_fLineWidth, fWidth)) {
        MarkStateChanged();
    }
}

void Renderer::SetMainColor(const Vector4f& color)
{
    if (Store(m_MainColor, color)) {
        MarkStateChanged();
    }
}

// Neither this setter nor the rotation below moves the state counter.
void Renderer::SetDrawSymmetryPlane(bool bDraw) { m_bDrawSymmetryPlane = bDraw; }

void Renderer::SetSymmetryPlaneRotation(const float rotation[9])
{
    std::copy(rotation, rotation + 9, m_SymmetryPlaneRotation);
}

// ---- Views ----------------------------------------------------------------------------------

xgm::ViewFrustum Renderer::ViewFor(const xgm::ViewFrustum* pTransform) const
{
    // A transform passed in wins over the camera and is returned as a copy. With neither, the
    // result is a default-constructed view.
    if (pTransform != nullptr) {
        return *pTransform;
    }
    xgm::ViewFrustum view;
    if (m_pCamera != nullptr) {
        m_pCamera->GetWorldToScreenTransform(view);
    }
    return view;
}

}  // namespace fc
