#include "CreationTools/CreateOrientedElementTool.h"

#include "Core/MeshToolsAssert.h"

namespace fc {

void CreateOrientedElementTool::SetTargetTriangles(const std::set<unsigned>& triangles)
{
    fcASSERT(m_vTargets.size() == 1);
    m_TargetTriangles = triangles;
}

}  // namespace fc
