#pragma once
// Where a tool that makes a new mesh object leaves its frame: at the centre
// of the object's bounds, as reopening a saved scene puts it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "SceneGraph/MeshSO.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace fc::test {

inline ::testing::AssertionResult FrameAtBoundsCentre(MeshSO& object)
{
    const Wm4::AxisAlignedBox3f box = object.GetSurface()->GetMesh()->GetBounds();
    const Wm4::Vector3f vOrigin = object.GetFrame().GetOrigin();
    for (int i = 0; i < 3; ++i) {
        const float fCentre = 0.5f * (box.Min[i] + box.Max[i]);
        const float fTolerance = 1e-5f * std::max(1.0f, box.Max[i] - box.Min[i]);
        if (!(std::fabs(vOrigin[i] - fCentre) <= fTolerance)) {
            return ::testing::AssertionFailure()
                   << "the frame's origin (" << vOrigin[0] << ", " << vOrigin[1] << ", " << vOrigin[2]
                   << ") is not at the centre of the bounds (" << 0.5f * (box.Min[0] + box.Max[0]) << ", "
                   << 0.5f * (box.Min[1] + box.Max[1]) << ", " << 0.5f * (box.Min[2] + box.Max[2]) << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace fc::test
