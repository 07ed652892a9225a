/*
 * Shows a mesh in strength colours written into its own vertex colours, and marks the weak section
 * nearest to a probe. OnToolChanged, run on activation changes, snapshots the vertex colours and
 * later writes them back. The first Render has the tool compute and colour the mesh, so the
 * snapshot must be taken before it. RenderOverlay draws the section loops and then the probe's
 * ball and arrows, which BuildProbeGeometry caches until the probe point moves.
 */
#include "libgui/renderers/analysis/StrengthToolRenderer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "libgui/renderers/ToolTargetMeshRenderer.h"
#include "AnalysisTools/StrengthTool.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "base/DebugAssert.h"
#include "fabrication/MeshStrengthAnalysis.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/toolui/analysis/StrengthToolUI.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "platform/GLApi.h"
#include "sg/Renderer.h"
#include "sys/Config.h"

namespace fc {

StrengthToolRenderer::StrengthToolRenderer() : ToolRenderer(nullptr) {}

StrengthToolRenderer::StrengthToolRenderer(const std::shared_ptr<StrengthTool>& pTool,
                                           const std::shared_ptr<MeshSORenderer>& pTargetRenderer)
    : ToolRenderer(pTool), m_pTool(pTool), m_pMeshSORenderer(pTargetRenderer)
{
    // Must come before the OnToolChanged call below, which sets the mode to 0.
    m_nSavedColorMode = Config::GetInstance()->GetMeshColorMode();
    if (m_pTool != nullptr) {
        m_Connection = m_pTool->m_ActivationChangedSignal.Connect([this](std::shared_ptr<Tool>) { OnToolChanged(); });
        if (m_pTool->IsActive()) {
            OnToolChanged();
        }
    }
}

// The callback captures this, so the connection may not outlive the renderer.
StrengthToolRenderer::~StrengthToolRenderer() { m_Connection.Disconnect(); }

std::shared_ptr<ToolRenderer> StrengthToolRenderer::CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                                  const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    std::shared_ptr<StrengthTool> pStrength = std::dynamic_pointer_cast<StrengthTool>(pTool);
    fcASSERT_AS(pStrength != nullptr, "pTool");
    if (pStrength == nullptr) {
        return nullptr;
    }
    const std::shared_ptr<MeshSORenderer> pMeshSORen = FindTargetMeshRenderer(pSceneRenderer, pStrength->GetTarget());
    return pMeshSORen != nullptr ? std::make_shared<StrengthToolRenderer>(pStrength, pMeshSORen) : nullptr;
}

void StrengthToolRenderer::OnToolChanged()
{
    const std::shared_ptr<MeshSO> pTarget = m_pTool != nullptr ? m_pTool->GetTarget() : nullptr;
    xgm::VFTriangleMesh* pMesh =
        pTarget != nullptr && pTarget->GetSurface() != nullptr ? pTarget->GetSurface()->GetMesh() : nullptr;
    if (pMesh == nullptr) {
        return;
    }
    if (m_pTool->IsActive()) {
        // Keeps a repeated activation signal from saving the strength colours over the original
        // ones.
        if (!m_bColorsSaved) {
            // Indexed by vertex id, not by a running count. With ids 0, 1 and 3 in use and a
            // maximum of 4 there are four entries, and entry 2 stays white and is not read while
            // that id is unused.
            m_vSavedVertexColors.assign(pMesh->GetMaxVertexID(), Wm4::Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
            for (unsigned v = 0; v < pMesh->GetMaxVertexID(); ++v) {
                if (pMesh->IsVertex(v)) {
                    pMesh->GetVertexColor(v, m_vSavedVertexColors[v]);
                }
            }
            m_bColorsSaved = true;
        }
        Config::GetInstance()->SetMeshColorMode(0);
    } else {
        if (m_bColorsSaved) {
            // The mesh may have grown or shrunk meanwhile: only the ids both
            // have are restored; new vertices keep their colour.
            const unsigned nCount =
                std::min<unsigned>(unsigned(m_vSavedVertexColors.size()), pMesh->GetMaxVertexID());
            // Starts inverted, the minimum at FLT_MAX and the maximum at -FLT_MAX, so the first
            // vertex sets both: x values 2 and then 5 give a range of 2 to 5.
            Wm4::AxisAlignedBox3f box(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
            bool bAny = false;
            for (unsigned v = 0; v < nCount; ++v) {
                if (!pMesh->IsVertex(v)) {
                    continue;
                }
                pMesh->SetVertexColor(v, m_vSavedVertexColors[v]);
                Wm4::Vector3f p;
                pMesh->GetVertex(v, p);
                for (int k = 0; k < 3; ++k) {
                    box.Min[k] = std::min(box.Min[k], p[k]);
                    box.Max[k] = std::max(box.Max[k], p[k]);
                }
                bAny = true;
            }
            // With no vertex restored the box is still inverted and must not reach the target's
            // bounds.
            if (bAny) {
                pTarget->AccumulateBounds(box);
            }
            // Lets the next activation take a new snapshot, including colours edited in between.
            m_bColorsSaved = false;
        }
        Config::GetInstance()->SetMeshColorMode(m_nSavedColorMode);
    }
    if (m_pMeshSORenderer != nullptr) {
        m_pMeshSORenderer->OnColorModeChanged();
    }
}

void StrengthToolRenderer::Render(Renderer* pRenderer)
{
    if (m_pTool == nullptr || m_pMeshSORenderer == nullptr) {
        return;
    }
    if (!m_bColorsApplied) {
        // Set before the computation, so a Render entered while it runs does not start it a second
        // time. The flag is not cleared again, so the colours are computed once per renderer.
        m_bColorsApplied = true;
        m_pTool->ComputeAndColour();
        // Comes after the colouring, so that the mesh renderer picks up the new vertex colours.
        m_pMeshSORenderer->OnColorModeChanged();
    }
    if (pRenderer != nullptr) {
        // The strength colours are drawn without the boundary and
        // non-manifold edge overlays; the view keeps both switches equal.
        const bool bShowEdges = pRenderer->m_bShowBoundaryEdges;
        pRenderer->m_bShowNonManifoldEdges = false;
        pRenderer->m_bShowBoundaryEdges = false;
        pRenderer->MarkStateChanged();
        SORenderFlags flags;
        m_pMeshSORenderer->Render(pRenderer, &flags);
        pRenderer->m_bShowNonManifoldEdges = bShowEdges;
        pRenderer->m_bShowBoundaryEdges = bShowEdges;
    }
}

std::shared_ptr<StrengthToolUI> StrengthToolRenderer::FindUI() const
{
    return std::dynamic_pointer_cast<StrengthToolUI>(GetToolUI());
}

// Searches the weak section nearest to p and builds its ball and arrows around the section's
// centre, not around p. The caller must have checked m_pTool; both buffers are emptied first, so a
// failed search leaves them empty.
void StrengthToolRenderer::BuildProbeGeometry(const Wm4::Vector3f& p)
{
    m_ProbeBall.Clear();
    m_SectionArrows.Clear();
    const std::shared_ptr<xgm::Camera> pCamera = m_pTool->GetCamera();
    // World length of 10 pixels at p, which ties the marker's size to the screen; without a camera
    // it is one world unit.
    const float h = pCamera != nullptr ? pCamera->PixelsToWorldLength(p, 10.0f, false) : 1.0f;
    Wm4::Vector3f worst, force, centre, normal;
    m_bSectionFound = m_pTool->PeekAnalysis()->FindNearestWeakSection(p, worst, force, h, &centre, &normal);
    if (m_bSectionFound) {
        const float t = 1.5f * h;
        xgm::GeometryBuffer::Sphere& ball = m_ProbeBall.AppendSphere();
        ball.vCenter = centre;
        ball.fRadius = t;
        ball.Color = Wm4::Vector4f(0.4f, 0.4f, 1.0f, 0.7f);
        // With h standing for 10 pixels, the ball's radius is 15 pixels, the shaft's radius 7 and
        // its length 105. The head starts 14 pixels wide in radius and ends 119 pixels from the
        // centre.
        const float g = 0.7f * h, H = 15.0f * g;
        // Two passes with opposite signs give one arrow to each side of the section.
        for (float fSign : {1.0f, -1.0f}) {
            const Wm4::Vector3f axis = normal * fSign;
            xgm::GeometryBuffer::Cylinder& shaft = m_SectionArrows.AppendCylinder();
            shaft.Color = Wm4::Vector4f(0.3f, 0.8f, 0.3f, 1.0f);
            shaft.fRadius0 = g;
            shaft.fRadius1 = g;
            shaft.vEnd0 = centre;
            shaft.vEnd1 = centre + axis * H;
            xgm::GeometryBuffer::Cylinder& cone = m_SectionArrows.AppendCylinder();
            cone.Color = shaft.Color;
            cone.fRadius0 = 2.0f * g;
            // A zero end radius turns the cylinder into the arrow's pointed head.
            cone.fRadius1 = 0.0f;
            cone.vEnd0 = centre + axis * H;
            cone.vEnd1 = centre + axis * (H + 2.0f * g);
        }
    }
    // Remembered even when no section was found, so a fruitless search is not repeated each frame
    // at the same point.
    m_vLastProbePoint = p;
    m_bProbeBuilt = true;
}

void StrengthToolRenderer::RenderOverlay(Renderer* pRenderer)
{
    if (m_pTool == nullptr) {
        return;
    }
    // Reset first, so the count reads 0 when sections are switched off.
    m_nLastSectionLoops = 0;
    if (m_pTool->GetShowSections()) {
        xgm::GeometryBuffer buffer;
        m_pTool->PeekAnalysis()->AppendSectionLoops(buffer, false);
        m_nLastSectionLoops = buffer.m_LineLoops.size();
        if (pRenderer != nullptr) {
            pRenderer->DrawPrimitiveSet(buffer);
        }
    }
    const std::shared_ptr<StrengthToolUI> pUI = FindUI();
    if (pUI == nullptr || !pUI->HasProbe()) {
        m_bArrowsShown = false;
        return;
    }
    const Wm4::Vector3f p = pUI->GetProbeFrame().GetOrigin();
    // Compares the coordinates exactly: a resting probe reuses its geometry, and the smallest move
    // searches again.
    if (!m_bProbeBuilt || p != m_vLastProbePoint) {
        BuildProbeGeometry(p);
    }
    // Dragging hides just the arrows; the ball keeps following the nearest section.
    m_bArrowsShown = m_bSectionFound && !pUI->IsProbeDragging();
    if (m_bSectionFound && pRenderer != nullptr) {
        xgm::IGLApi& gl = xgm::GL();
        // Saves the enable switches, so PopAttrib gives back the caller's lighting and blending.
        // Blending is needed for the ball, whose alpha is 0.7.
        gl.PushAttrib(GL_ENABLE_BIT);
        gl.Disable(GL_LIGHTING);
        gl.Enable(GL_BLEND);
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        pRenderer->DrawPrimitiveSet(m_ProbeBall);
        if (m_bArrowsShown) {
            pRenderer->DrawPrimitiveSet(m_SectionArrows);
        }
        gl.PopAttrib();
        // The black dot marks the probe point itself, which may lie away from the section's
        // centre.
        xgm::GeometryBuffer point;
        point.m_CurrentColor = Wm4::Vector4f(0.0f, 0.0f, 0.0f, 1.0f);
        point.m_fLineWidth = 5.0f;
        xgm::GeometryBuffer::SegmentList& dot = point.AppendLineSegments();
        dot.vPoints = {p, p};
        pRenderer->DrawPrimitiveSet(point);
    }
}

void StrengthToolRenderer::RenderOnTop(Renderer*) {}

}  // namespace fc
