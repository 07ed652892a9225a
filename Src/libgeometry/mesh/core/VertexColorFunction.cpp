/*
 * Adapts the mesh's vertex colour lookup to the value-function interface; both evaluation calls
 * end in the same mesh query, and no colour is cached here.
 */
#include "mesh/core/VertexColorFunction.h"

#include "mesh/core/VFTriangleMesh.h"

namespace xgm {

VertexColorFunction::VertexColorFunction(const VFTriangleMesh* pMesh) : IVertexFunction4<float>(pMesh), m_pMesh(pMesh)
{
}

VertexColorFunction::~VertexColorFunction() {}

Wm4::Vector4f VertexColorFunction::Evaluate(unsigned vID) const
{
    Wm4::Vector4f vColor;
    m_pMesh->GetVertexColor(vID, vColor);
    return vColor;
}

Wm4::Vector4f VertexColorFunction::EvaluateAt(unsigned vID) const
{
    return Evaluate(vID);
}

}  // namespace xgm
