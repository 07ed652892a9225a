#pragma once
// The mesh offers a vertex's flag word bit by bit only; the change records
// and the packed mesh keep it whole.

#include <cstdint>

#include "mesh/core/VFTriangleMesh.h"

namespace xgm {
namespace detail {

inline uint32_t ReadVertexFlags(const VFTriangleMesh& mesh, unsigned vID)
{
    uint32_t nFlags = 0;
    for (unsigned nBit = 0; nBit < 32; ++nBit) {
        if (mesh.IsVertexFlagSet(vID, nBit)) {
            nFlags |= 1u << nBit;
        }
    }
    return nFlags;
}

}  // namespace detail
}  // namespace xgm
