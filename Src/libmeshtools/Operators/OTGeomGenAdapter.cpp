/*
 * Passes each support mesh on to the tracker; with a null tracker it returns false and leaves
 * nGroupID and pChange untouched.
 */
#include "Operators/OTGeomGenAdapter.h"

#include "Operators/OverhangTracker.h"

namespace xgm {

OTGeomGenAdapter::~OTGeomGenAdapter() = default;

bool OTGeomGenAdapter::GenerateGeometry(const VFTriangleMesh& mesh, std::shared_ptr<SurfaceChange> pChange,
                                        int& nGroupID)
{
    return m_pTracker != nullptr && m_pTracker->AppendSupportGeometry(mesh, std::move(pChange), nGroupID);
}

}  // namespace xgm
