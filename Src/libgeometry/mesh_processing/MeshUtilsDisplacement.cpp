/*
 * Forwards its arguments unchanged to xgm::detail::DisplacedVertexNormal and returns that result,
 * so the computation itself lives there.
 */
#include "mesh_processing/MeshUtilsDisplacement.h"

#include "mesh/detail/DisplacedVertexNormal.h"

namespace MeshUtils {

Wm4::Vector3f GetDisplacedVertexNormal(const xgm::MeshDisplacement& displacement, unsigned vID, int nWeightMode)
{
    return xgm::detail::DisplacedVertexNormal(displacement, vID, nWeightMode);
}

}  // namespace MeshUtils
