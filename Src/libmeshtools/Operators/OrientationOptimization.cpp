#include "Operators/OrientationOptimization.h"

namespace xgm {

OrientationOptimization::OrientationOptimization() = default;

OrientationOptimization::~OrientationOptimization() = default;

const std::vector<PrintOrientation>& OrientationOptimization::GetOrientations(bool bCompute)
{
    if (bCompute && !m_bValid) {
        ValidateOrientations(nullptr);
    }
    return m_vOrientations;
}

bool OrientationOptimization::ComputeOrientations(ProgressMonitor* pProgress)
{
    if (!m_bValid) {
        ValidateOrientations(pProgress);
        m_bValid = true;
    }
    return true;
}

void OrientationOptimization::Invalidate()
{
    m_bValid = false;
    m_vOrientations.clear();
}

void OrientationOptimization::ValidateOrientations(ProgressMonitor*) {}

}  // namespace xgm
