#include "BrushTools/BrushTool.h"

#include <chrono>

#include "SceneGraph/MeshSO.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "spatial/ViewFrustum.h"

namespace fc {

BrushTool::BrushTool()
    : m_pScreenBounds(std::make_unique<xgm::ScreenBoundsAccumulator>()),
      m_pReleaseRegion(std::make_unique<xgm::ScreenBoundsAccumulator>())
{
}

BrushTool::~BrushTool()
{
    m_DynamicChangeSignal.DisconnectAll();
}

int BrushTool::GetAcceptAction()
{
    UpdateSpatialStructures();
    return ToolActionApply;
}

int BrushTool::GetCancelAction()
{
    UpdateSpatialStructures();
    return ToolActionClose;
}

void BrushTool::OnCameraChanged()
{
    Tool::OnCameraChanged();
    m_pScreenBounds->Reset();
    m_bBoundsReset = true;
    m_bStrokeFrameCached = false;
    m_bReleaseFramePending = false;
}

void BrushTool::OnViewInvalidated()
{
    m_pScreenBounds->Reset();
    m_bBoundsReset = true;
    m_bStrokeFrameCached = false;
    m_bReleaseFramePending = false;
}

void BrushTool::OnChangedRegionDrawn()
{
    m_pScreenBounds->Reset();
    m_bStrokeFrameCached = IsStrokeRunning();
    m_bReleaseFramePending = false;
    m_pReleaseRegion->Reset();
}

void BrushTool::ForgetChangedRegion()
{
    m_pScreenBounds->Reset();
    m_bStrokeFrameCached = false;
    m_bReleaseFramePending = false;
    m_pReleaseRegion->Reset();
}

void BrushTool::EndStrokeRegion(bool bWhole)
{
    if (bWhole || !m_bStrokeFrameCached) {
        ForgetChangedRegion();
        return;
    }
    // The region the release changed is kept apart: the change of the mesh
    // makes the next frame's step start its region afresh.
    *m_pReleaseRegion = *m_pScreenBounds;
    m_bReleaseFramePending = true;
}

bool BrushTool::TakeRestingTick()
{
    const bool bRested = m_StrokeSamples.TakeHeldTick();
    return bRested && !IsStrokeSamplePending() && !m_StrokeSamples.HasQueued();
}

void BrushTool::RunFrameStrokeSteps()
{
    // Every sample that arrived before the frame has its step in it: the
    // frame shows the stroke up to the pointer. A frame that left some for
    // later would let them pile up whenever the pointer moves faster than
    // the frames come, and the stroke would trail further behind the pointer
    // with every frame until the release.
    const auto start = std::chrono::steady_clock::now();
    RunStrokeStep();
    while (m_StrokeSamples.HasQueued() && !IsStrokeSamplePending()) {
        TakeStrokeSample(m_StrokeSamples.Pop());
        RunStrokeStep();
    }
    m_fLastFrameStepSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BrushTool::FinishStrokeSteps()
{
    if (IsStrokeSamplePending()) {
        RunStrokeStep();
    }
    while (m_StrokeSamples.HasQueued()) {
        TakeStrokeSample(m_StrokeSamples.Pop());
        RunStrokeStep();
    }
    if (m_StrokeSamples.HasTakenSince()) {
        TakeStrokeSample(m_StrokeSamples.GetLastTaken());
        RunStrokeStep();
    }
    m_StrokeSamples.Clear();
}

Wm4::Vector3f BrushTool::SymmetryPlaneStart(MeshSO* pTarget)
{
    const std::shared_ptr<xgm::GSurface> pSurface = pTarget != nullptr ? pTarget->GetSurface() : nullptr;
    if (pSurface == nullptr || pSurface->GetMesh() == nullptr || pSurface->GetMesh()->GetVertexCount() == 0) {
        return Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    }
    const Wm4::AxisAlignedBox3f box = pSurface->GetMesh()->GetBounds();
    return Wm4::Vector3f(0.5f * (box.Min[0] + box.Max[0]), 0.5f * (box.Min[1] + box.Max[1]),
                         0.5f * (box.Min[2] + box.Max[2]));
}

bool BrushTool::HasChangedRegion()
{
    return m_pScreenBounds->IsValid() || (m_bStrokeFrameCached && (IsStrokeRunning() || m_bReleaseFramePending));
}

void BrushTool::GetChangedRegion(xgm::ScreenBoundsAccumulator& region)
{
    region.AddBounds(*m_pScreenBounds);
    if (m_bReleaseFramePending) {
        region.AddBounds(*m_pReleaseRegion);
    }
}

}  // namespace fc
