/*
 * Owns a part's surface through a pointer that the constructors fill, so Mesh() and Surface() can
 * dereference it without a check.
 */
#include "Parts/MeshPart.h"

#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace xgm {

MeshPart::MeshPart() : m_pSurface(new GSurface) {}

MeshPart::MeshPart(const MeshPart& other)
    : m_nPartType(other.m_nPartType),
      m_Boundary(other.m_Boundary),
      m_Frame(other.m_Frame),
      m_pIcon(other.m_pIcon),
      m_nUnits(other.m_nUnits),
      m_bFixedSizeHint(other.m_bFixedSizeHint),
      m_nAppendOperationPreference(other.m_nAppendOperationPreference),
      m_pSurface(new GSurface(*other.m_pSurface))
{
}

MeshPart& MeshPart::operator=(const MeshPart& other)
{
    if (this != &other) {
        // The surface is cloned into a temporary first; if that throws, this object is still
        // unchanged.
        MeshPart copy(other);
        m_nPartType = copy.m_nPartType;
        m_Boundary = std::move(copy.m_Boundary);
        m_Frame = copy.m_Frame;
        m_pIcon = std::move(copy.m_pIcon);
        m_nUnits = copy.m_nUnits;
        m_bFixedSizeHint = copy.m_bFixedSizeHint;
        m_nAppendOperationPreference = copy.m_nAppendOperationPreference;
        m_pSurface = std::move(copy.m_pSurface);
    }
    return *this;
}

MeshPart::~MeshPart() = default;

VFTriangleMesh& MeshPart::Mesh()
{
    return *m_pSurface->GetMesh();
}

const VFTriangleMesh& MeshPart::Mesh() const
{
    return *m_pSurface->GetMesh();
}

void MeshPart::SetSurface(const GSurface& surface)
{
    // The new copy is built before the old surface is released, so this part's own surface may be
    // passed in. References taken earlier from Surface() or Mesh() end here.
    m_pSurface.reset(new GSurface(surface));
}

}  // namespace xgm
