/*
 * Turns a triangle id into a colour, either through the triangle's face group in the mesh or as
 * opaque white for any id. The mesh is not owned and must outlive the group source.
 */
#include "libgui/renderers/FaceColorSources.h"

#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsEdits.h"

namespace fc {

Wm4::Vector4f GroupColorSource::GetFaceColor(unsigned tID)
{
    return MeshUtils::GetFaceGroupColor(m_pMesh->GetTriangleGroup(tID));
}

Wm4::Vector4f GroupColorSource::GetBackFaceColor(unsigned tID)
{
    return MeshUtils::GetFaceGroupColor(m_pMesh->GetTriangleGroup(tID));
}

Wm4::Vector4f ConstantColorSource::GetFaceColor(unsigned) { return Wm4::Vector4f(1.0f, 1.0f, 1.0f, 1.0f); }

Wm4::Vector4f ConstantColorSource::GetBackFaceColor(unsigned) { return Wm4::Vector4f(1.0f, 1.0f, 1.0f, 1.0f); }

}  // namespace fc
