/*
 * Shows a stroke selection tool: the selected triangles through the target's mesh renderer, and
 * the region, brush footprint and stroke lines over it. Signals only set flags, and Render turns
 * them into the start or update of the edit region before it draws the target. RenderOverlay draws
 * the region in the way m_nDisplayMode selects, through DrawRegion and, for the guide, DrawGuide,
 * and then adds footprint, points and lines. The stamp and guide textures are built when first
 * needed and kept between frames. RenderOnTop adds the raw pointer path in screen space.
 */
#include "libgui/renderers/selection/StrokeSelectionToolRenderer.h"

#include <cmath>

#include "SceneGraph/MeshSO.h"
#include "SelectionTools/StrokeSelectionTool.h"
#include "base/DebugAssert.h"
#include "core/Texture.h"
#include "image/Image.h"
#include "libgui/renderers/BrushFootprint.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/selection/SurfaceAreaSelection.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "platform/GLApi.h"
#include "sg/MeshDrawOptions.h"
#include "sg/Renderer.h"

namespace fc {

namespace {

const char* const kSource = "Src/fennic/libgui/StrokeSelectionToolRenderer";
// The UV checker, under which display mode 0 draws the region, and the
// textured program of the crease guide (mode 3).
const int kCheckerShader = 2;
const int kTexturedShader = 3;
const int kStampTextureSize = 512;

}  // namespace

StrokeSelectionToolRenderer::StrokeSelectionToolRenderer() : StrokeSelectionToolRenderer(nullptr, nullptr) {}

StrokeSelectionToolRenderer::StrokeSelectionToolRenderer(const std::shared_ptr<StrokeSelectionTool>& pTool,
                                                         const std::shared_ptr<MeshSORenderer>& pMeshRenderer)
    : ToolRenderer(pTool), m_pTool(pTool), m_pMeshSORenderer(pMeshRenderer),
      m_pFootprintTexture(std::make_unique<xgm::Texture>()), m_pStampTexture(std::make_unique<xgm::Texture>())
{
    if (m_pTool == nullptr) {
        return;
    }
    // Captured as a plain pointer so that the tool's signal does not own the tool; m_pTool keeps
    // it alive while the connection lasts.
    StrokeSelectionTool* pRaw = m_pTool.get();
    m_ActivationConnection = m_pTool->m_ActivationChangedSignal.Connect([this, pRaw](std::shared_ptr<Tool> pFrom) {
        if (pFrom.get() == pRaw) {
            OnToolStateChanged(pRaw->IsActive());
        }
    });
    // Catches up with a tool that was already active before the handler was connected.
    if (m_pTool->IsActive()) {
        OnToolStateChanged(true);
    }
}

StrokeSelectionToolRenderer::~StrokeSelectionToolRenderer()
{
    // Cut off the signals before anything else goes, since both handlers use this object. The edit
    // region is then ended only if it is still running; a deactivation before this has cleared the
    // flag.
    m_ActivationConnection = xgm::ScopedSignalConnection();
    m_SelectionConnection = xgm::ScopedSignalConnection();
    if (m_bEditROIActive && m_pMeshSORenderer != nullptr) {
        m_pMeshSORenderer->EndEditROI();
    }
}

std::shared_ptr<ToolRenderer> StrokeSelectionToolRenderer::CreateForTool(
    const std::shared_ptr<Tool>& pTool, const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    const auto pStroke = std::dynamic_pointer_cast<StrokeSelectionTool>(pTool);
    if (pStroke == nullptr) {
        (lgASSERT)(kSource, __LINE__, "pTool");
        return nullptr;
    }
    const std::shared_ptr<SORenderer> pSORen =
        pSceneRenderer != nullptr ? pSceneRenderer->FindSORenderer(pStroke->GetTargetObject()) : nullptr;
    if (pSORen == nullptr) {
        (lgASSERT)(kSource, __LINE__, "pSORen");
        return nullptr;
    }
    const auto pMeshSORen = std::dynamic_pointer_cast<MeshSORenderer>(pSORen);
    if (pMeshSORen == nullptr) {
        (lgASSERT)(kSource, __LINE__, "pMeshSORen");
        return nullptr;
    }
    return std::make_shared<StrokeSelectionToolRenderer>(pStroke, pMeshSORen);
}

// On activation this subscribes to the selection, if there is one, and leaves the start of the
// edit region to Render. On deactivation it unsubscribes, ends a running region and clears both
// flags, so that the next Render after a new activation begins a region from scratch.
void StrokeSelectionToolRenderer::OnToolStateChanged(bool bActive)
{
    if (bActive) {
        if (xgm::SurfaceAreaSelection* pSelection = m_pTool->GetSelection()) {
            m_SelectionConnection = pSelection->m_SelectionChanged.Connect([this](xgm::SurfaceAreaSelection*, bool) {
                // The handler does no drawing or updating itself; any number of changes before the
                // next frame cost one update.
                m_bDrawn = false;
                m_bEditROIDirty = true;
            });
        }
        return;
    }
    m_SelectionConnection = xgm::ScopedSignalConnection();
    if (m_bEditROIActive && m_pMeshSORenderer != nullptr) {
        m_pMeshSORenderer->EndEditROI();
    }
    m_bEditROIActive = false;
    m_bEditROIDirty = false;
}

// Runs 0, 1, 2 and back to 0: from 2 the sum gives 3, which is turned into 0. Stepping therefore
// never lands on the guide mode.
void StrokeSelectionToolRenderer::StepDisplayModeForward()
{
    m_nDisplayMode = (m_nDisplayMode + 1) % 4;
    if (m_nDisplayMode == 3) {
        m_nDisplayMode = 0;
    }
}

// The reverse cycle, 2, 1, 0 and then 2 again; from mode 3 it goes to 2.
void StrokeSelectionToolRenderer::StepDisplayModeBack() { m_nDisplayMode = m_nDisplayMode == 0 ? 2 : m_nDisplayMode - 1; }

// An opaque green disc on fully transparent black, as RGBA rows. The disc stops at 95 percent of
// the half side, which leaves a clear rim, so neighbouring stamps stay apart when the texture
// repeats.
std::vector<unsigned char> StrokeSelectionToolRenderer::MakeStampTexturePixels()
{
    const int n = kStampTextureSize;
    std::vector<unsigned char> vPixels(static_cast<size_t>(n) * n * 4, 0);
    const float fHalf = 0.5f * static_cast<float>(n);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            // Measures from the texel's centre. In row 256, column 13 lies 242.5 texels from the
            // middle, a ratio of 0.947, and is filled; column 12 lies at 243.5, a ratio of 0.951,
            // and stays clear.
            const float dx = static_cast<float>(i) + 0.5f - fHalf;
            const float dy = static_cast<float>(j) + 0.5f - fHalf;
            if (std::sqrt(dx * dx + dy * dy) / fHalf <= 0.95f) {
                unsigned char* p = &vPixels[(static_cast<size_t>(j) * n + i) * 4];
                p[1] = 255;
                p[3] = 255;
            }
        }
    }
    return vPixels;
}

void StrokeSelectionToolRenderer::Render(Renderer* pRenderer)
{
    if (pRenderer == nullptr || m_pTool == nullptr || m_pMeshSORenderer == nullptr ||
        m_pTool->GetSelection() == nullptr) {
        return;
    }
    xgm::SurfaceAreaSelection* pSelection = m_pTool->GetSelection();
    // Entered when no region runs yet or the selection has changed since the last one was passed
    // on; otherwise the mesh renderer keeps what it has.
    if (!m_bEditROIActive || m_bEditROIDirty) {
        m_Region = BufferROI();
        m_Region.nMode = 1;
        m_Region.pTriangles = &pSelection->GetSelectionBitSet();
        m_Region.Bounds = pSelection->GetSelectionBounds();
        m_Region.pOwner = this;
        // Still the old state at this point: false on the first pass, when the whole region is
        // new, and true for an update. The flag may be set to active only after this line.
        m_Region.bHasUpdateBounds = m_bEditROIActive;
        m_Region.UpdateBounds = pSelection->GetChangedBounds();
        if (m_bEditROIActive) {
            m_pMeshSORenderer->UpdateEditROI(&m_Region, nullptr);
        } else {
            m_pMeshSORenderer->BeginEditROI(&m_Region, nullptr);
            m_bEditROIActive = true;
        }
        // Comes after the changed box has been read into the region, so that the next update
        // covers only later changes.
        pSelection->ResetChangedBounds();
        m_bEditROIDirty = false;
    }
    // Default flags: the mesh renderer draws nothing without flags.
    const SORenderFlags flags;
    m_pMeshSORenderer->Render(pRenderer, &flags);
    m_bDrawn = true;
}

void StrokeSelectionToolRenderer::DrawGuide(Renderer* pRenderer)
{
    const std::shared_ptr<xgm::Material> pMaterial = m_pTool->GetGuideImage();
    xgm::GSurface* pGuide = m_pTool->GetGuideSurface();
    // Without an image or a surface there is no guide to draw, and returning here leaves the
    // shader stack untouched.
    if (pMaterial == nullptr || pMaterial->DiffuseMap() == nullptr || pGuide == nullptr) {
        return;
    }
    const size_t nDepth = pRenderer->m_vOverrideShaderStack.size();
    pRenderer->PushDefaultOverrideShader(kTexturedShader);
    // The image is uploaded again only when the tool's version number differs from the uploaded
    // one, not on each frame.
    if (m_pGuideTexture == nullptr || m_nUploadedGuideVersion != m_pTool->GetGuideImageVersion()) {
        const xgm::Image& image = *pMaterial->DiffuseMap();
        m_pGuideTexture = std::make_unique<xgm::Texture>();
        m_pGuideTexture->SetImage(image.Width(), image.Height(), image.Bytes(), GL_RGBA);
        m_nUploadedGuideVersion = m_pTool->GetGuideImageVersion();
    }
    xgm::IGLApi& gl = xgm::GL();
    gl.PushAttrib(GL_ENABLE_BIT);
    gl.Enable(GL_TEXTURE_2D);
    // Remembers whether the bind worked, so that a texture that was not bound is not unbound
    // either.
    const bool bBound = m_pGuideTexture->Bind() != 0;
    MeshDrawOptions options;
    options.bVertexTexCoords = true;
    // Group and vertex colours are off and the base colour is white, so that they do not tint the
    // image.
    options.bNoGroupColors = true;
    options.bNoVertexColors = true;
    pRenderer->DrawMeshWithWireframe(pGuide, Wm4::Vector4f(1.0f, 1.0f, 1.0f, 1.0f), nullptr, false, &options);
    if (bBound) {
        m_pGuideTexture->Unbind();
    }
    gl.PopAttrib();
    if (pRenderer->m_vOverrideShaderStack.size() > nDepth) {
        pRenderer->PopOverrideShader();
    }
}

void StrokeSelectionToolRenderer::DrawRegion(Renderer* pRenderer)
{
    // The region mesh is read only when the tool says that its region is valid.
    if (!m_pTool->IsStrokeRegionValid()) {
        return;
    }
    if (m_nDisplayMode == 3) {
        DrawGuide(pRenderer);
        return;
    }
    const xgm::VFTriangleMesh& region = m_pTool->GetRegionMesh();
    MeshDrawOptions options;
    options.bVertexTexCoords = true;
    options.bNoGroupColors = true;
    options.bNoVertexColors = true;
    // A closed stroke has no end, so its length is passed as the modulus for the x coordinate.
    // This is set before the switch and thus holds for the three modes drawn below.
    if (m_pTool->IsStrokeClosed()) {
        options.bModuloWrapX = true;
        options.fModuloWrapX = m_pTool->GetStrokeLength();
    }
    xgm::IGLApi& gl = xgm::GL();
    switch (m_nDisplayMode) {
    case 0: {
        // Pop only what the push put on the stack (a missing shader pushes nothing).
        const size_t nDepth = pRenderer->m_vOverrideShaderStack.size();
        pRenderer->PushDefaultOverrideShader(kCheckerShader);
        pRenderer->DrawMesh(&region, Wm4::Vector4f(0.0f, 0.0f, 1.0f, 1.0f), nullptr, false, &options);
        if (pRenderer->m_vOverrideShaderStack.size() > nDepth) {
            pRenderer->PopOverrideShader();
        }
        break;
    }
    case 1: {
        // Built on the first use of mode 1 and kept from then on; its content does not depend on
        // the brush size, which enters through the texture matrix.
        if (!m_bStampTextureBuilt) {
            m_pStampTexture->SetImage(kStampTextureSize, kStampTextureSize, MakeStampTexturePixels(), GL_RGBA);
            m_pStampTexture->SetWrap(true, false);
            m_bStampTextureBuilt = true;
        }
        const float r = std::max(m_pTool->GetSize(), 1e-6f);
        gl.PushAttrib(GL_ENABLE_BIT);
        gl.Enable(GL_TEXTURE_2D);
        const bool bBound = m_pStampTexture->Bind() != 0;
        gl.MatrixMode(GL_TEXTURE);
        gl.PushMatrix();
        gl.LoadIdentity();
        // Maps texture coordinates in surface units to stamps: one stamp spans the brush diameter,
        // and the offset puts v = 0 on its middle. For r = 2 the factor is 0.25, so u = 4 is one
        // full stamp along, while v = -2, 0 and 2 become 0, 0.5 and 1.
        gl.Translatef(0.0f, 0.5f, 0.0f);
        gl.Scalef(0.5f / r, 0.5f / r, 0.5f / r);
        // Back to the model-view matrix before drawing, so that matrix calls made from there do
        // not change the texture matrix. GL_ENABLE_BIT does not save the matrix mode, which is why
        // it is set by hand here and again after the pop.
        gl.MatrixMode(GL_MODELVIEW);
        pRenderer->DrawMesh(&region, Wm4::Vector4f(1.0f, 1.0f, 1.0f, 1.0f), nullptr, false, &options);
        gl.MatrixMode(GL_TEXTURE);
        gl.PopMatrix();
        gl.MatrixMode(GL_MODELVIEW);
        if (bBound) {
            m_pStampTexture->Unbind();
        }
        gl.PopAttrib();
        break;
    }
    // The region in plain blue, without a pushed shader or a texture.
    default:
        pRenderer->DrawMesh(&region, Wm4::Vector4f(0.0f, 0.0f, 1.0f, 1.0f), nullptr, false, &options);
        break;
    }
}

// Draws from the surface outwards: region, footprint and stroke points are depth tested, then the
// lines are drawn without the test. Changing this order changes what covers what.
void StrokeSelectionToolRenderer::RenderOverlay(Renderer* pRenderer)
{
    if (pRenderer == nullptr || m_pTool == nullptr || m_pTool->GetTargetObject() == nullptr ||
        m_pTool->GetTargetObject()->GetSurface() == nullptr) {
        return;
    }
    xgm::IGLApi& gl = xgm::GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_CURRENT_BIT);
    // The region lies on the target, so equal depth has to pass.
    gl.DepthFunc(GL_LEQUAL);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Drops fragments with alpha 0, such as the clear rim of the stamp texture, so that they leave
    // no depth behind to block later drawing.
    gl.Enable(GL_ALPHA_TEST);
    gl.AlphaFunc(GL_NOTEQUAL, 0.0f);
    DrawRegion(pRenderer);

    const std::vector<unsigned>& vFootprint = m_pTool->GetStampPatchTriangles();
    if (!vFootprint.empty()) {
        // The footprint is fainter while a stroke is recorded, with alpha 0.3 instead of 1.
        const Wm4::Vector4f vColor = m_pTool->IsRecordingStroke() ? Wm4::Vector4f(0.0f, 1.0f, 0.3f, 0.3f)
                                                                  : Wm4::Vector4f(0.0f, 1.0f, 0.0f, 1.0f);
        DrawBrushFootprint(*m_pTool->GetTargetObject()->GetSurface()->GetMesh(), vFootprint, m_pTool->GetSize(),
                           vColor, *m_pFootprintTexture, m_bFootprintTextureBuilt);
    }

    gl.Disable(GL_LIGHTING);
    gl.PointSize(5.0f);
    gl.Color3f(1.0f, 0.0f, 0.0f);
    gl.Begin(GL_POINTS);
    for (const xgm::Frame3f& frame : m_pTool->GetStrokePoints()) {
        gl.Vertex3fv(frame.GetOrigin());
    }
    gl.End();

    // From here on the lines show through the target even where it lies in front of them.
    // PopAttrib brings the test back.
    gl.Disable(GL_DEPTH_TEST);
    if (m_bShowStrokePolyline && !m_pTool->GetWorkingFrames().empty()) {
        gl.LineWidth(5.0f);
        gl.Color3f(0.5f, 0.5f, 0.5f);
        gl.Begin(GL_LINE_STRIP);
        for (const xgm::Frame3f& frame : m_pTool->GetWorkingFrames()) {
            gl.Vertex3fv(frame.GetOrigin());
        }
        gl.End();
    }
    // Mode 3 alone adds the snapped frames, in red and wider than the grey working line, which
    // they are drawn over.
    if (m_nDisplayMode == 3 && !m_pTool->GetSnappedFrames().empty()) {
        gl.LineWidth(8.0f);
        gl.Color3f(1.0f, 0.0f, 0.0f);
        gl.Begin(GL_LINE_STRIP);
        for (const xgm::Frame3f& frame : m_pTool->GetSnappedFrames()) {
            gl.Vertex3fv(frame.GetOrigin());
        }
        gl.End();
    }
    // The depth function is not among the pushed attributes, so PopAttrib would leave it at
    // GL_LEQUAL; it is set back by hand.
    gl.DepthFunc(GL_LESS);
    gl.PopAttrib();
}

void StrokeSelectionToolRenderer::RenderOnTop(Renderer* pRenderer)
{
    // Without samples the 2D overlay is not even opened, so there is nothing to close.
    if (pRenderer == nullptr || m_pTool == nullptr || m_pTool->GetRawSamples().empty()) {
        return;
    }
    xgm::IGLApi& gl = xgm::GL();
    pRenderer->Begin2DOverlay(true);
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_LIGHTING);
    gl.LineWidth(6.0f);
    gl.Color3f(0.2f, 0.2f, 0.2f);
    gl.Begin(GL_LINE_STRIP);
    for (const StrokeSelectionTool::StrokeSample& sample : m_pTool->GetRawSamples()) {
        gl.Vertex3f(sample.vScreen.X(), sample.vScreen.Y(), 0.0f);
    }
    gl.End();
    // The attributes were pushed inside the overlay and so are popped before it ends.
    gl.PopAttrib();
    pRenderer->End2DOverlay();
}

}  // namespace fc
