#pragma once
// The colour of each vertex of a mesh (red, green, blue, alpha) as a per-vertex
// value function. The mesh is borrowed and must outlive the function.

#include "mesh/core/IVertexFunction4.h"

namespace xgm {

class VFTriangleMesh;

class VertexColorFunction : public IVertexFunction4<float>
{
public:
    explicit VertexColorFunction(const VFTriangleMesh* pMesh);
    ~VertexColorFunction() override;

    Wm4::Vector4f Evaluate(unsigned vID) const override;
    Wm4::Vector4f EvaluateAt(unsigned vID) const override;

private:
    const VFTriangleMesh* m_pMesh;
};

}  // namespace xgm
