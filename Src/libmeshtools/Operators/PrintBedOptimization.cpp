#include "Operators/PrintBedOptimization.h"

#include <utility>

namespace xgm {

PrintBedOptimization::PrintBedOptimization() = default;

PrintBedOptimization::~PrintBedOptimization() = default;

void PrintBedOptimization::SetBed(const Wm4::Vector3d& vPlacementOffset, const Wm4::AxisAlignedBox3f& bedBox)
{
    m_vPlacementOffset = vPlacementOffset;
    m_BedBox = bedBox;
}

void PrintBedOptimization::Invalidate()
{
    m_bComputed = false;
    m_vResults.clear();
    m_Beds = PackedBedList();
}

bool PrintBedOptimization::Compute(ProgressMonitor* pProgress)
{
    if (m_bComputed) {
        return true;
    }
    PackedLayout layout;
    Pack2D(layout, pProgress);
    SetLayout(std::move(layout));
    return true;
}

const PrintBedOptimization::LayoutList& PrintBedOptimization::GetLayout(bool bCompute)
{
    if (bCompute && !m_bComputed) {
        PackedLayout layout;
        Pack2D(layout, nullptr);
        m_vResults = std::move(layout.vResults);
        m_Beds = std::move(layout.beds);
    }
    return m_vResults;
}

void PrintBedOptimization::SetLayout(PackedLayout layout)
{
    m_vResults = std::move(layout.vResults);
    m_Beds = std::move(layout.beds);
    m_bComputed = true;
}

float PrintBedOptimization::GetBedOffsetX(int nBed) const
{
    const float W = m_BedBox.Max[0] - m_BedBox.Min[0];
    return (W * 0.1f + W) * static_cast<float>(nBed);
}

void PrintBedOptimization::Pack2D(PackedLayout&, ProgressMonitor*) const {}

}  // namespace xgm
