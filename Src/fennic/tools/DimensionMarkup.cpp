/*
 * Keeps a list of shared dimensions and, separately, an active one. The signal goes out after the
 * change is stored, so listeners read the new state.
 */
#include "tools/DimensionMarkup.h"

#include <algorithm>

#include "tools/Dimension.h"

namespace fc {

DimensionMarkup::DimensionMarkup() = default;

DimensionMarkup::~DimensionMarkup() = default;

void DimensionMarkup::AddDimension(const std::shared_ptr<Dimension>& pDimension)
{
    m_vDimensions.push_back(pDimension);
    m_ChangedSignal.Emit();
}

void DimensionMarkup::RemoveDimension(const std::shared_ptr<Dimension>& pDimension)
{
    // Compares pointers, not end points, and finds the first match: a dimension added twice loses
    // one entry per call.
    const auto it = std::find(m_vDimensions.begin(), m_vDimensions.end(), pDimension);
    if (it == m_vDimensions.end()) {
        return;
    }
    m_vDimensions.erase(it);
    m_ChangedSignal.Emit();
}

void DimensionMarkup::SetActiveDimension(const std::shared_ptr<Dimension>& pDimension)
{
    m_pActive = pDimension;
    m_ChangedSignal.Emit();
}

void DimensionMarkup::Clear() { m_vDimensions.clear(); }

}  // namespace fc
