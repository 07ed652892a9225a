#pragma once
// The contact-tolerance range of the stability and overhang tools: 0.0001 and
// 0.01 times the height (the extent along y) of the bounding box of the
// analysed object's mesh, in single precision. An object without a mesh or
// without vertices has height 0.

#include <memory>

namespace fc {

class MeshSO;

struct ContactToleranceRange
{
    float fHeight = 0.0f;
    float fMin = 0.0f;
    float fMax = 0.0f;
};

ContactToleranceRange ComputeContactToleranceRange(const std::shared_ptr<MeshSO>& pObject);

}  // namespace fc
