#include "BrushTools/BrushTool.h"

#include "spatial/ViewFrustum.h"

namespace fc {

BrushTool::BrushTool() : m_pScreenBounds(std::make_unique<xgm::ScreenBoundsAccumulator>()) {}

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
}

void BrushTool::OnViewInvalidated()
{
    m_pScreenBounds->Reset();
    m_bBoundsReset = true;
}

bool BrushTool::HasChangedRegion() { return m_pScreenBounds->IsValid(); }

void BrushTool::GetChangedRegion(xgm::ScreenBoundsAccumulator& region) { region.AddBounds(*m_pScreenBounds); }

}  // namespace fc
