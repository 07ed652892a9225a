#pragma once
// A library part: a surface with its placement frame, boundary and preview
// icon, and the hints the part tools read. A value: copying copies the
// surface (with its layers and materials) and shares the icon.

#include <cstdint>
#include <memory>

#include "Parts/PartBoundary.h"
#include "geometry/Frame3.h"

namespace xgm {

class GSurface;
class Image;
class VFTriangleMesh;

class MeshPart
{
public:
    /// Type 0, an empty surface, the default boundary and frame, no icon.
    MeshPart();
    MeshPart(const MeshPart& other);
    MeshPart& operator=(const MeshPart& other);
    ~MeshPart();

    GSurface& Surface() { return *m_pSurface; }
    const GSurface& Surface() const { return *m_pSurface; }
    VFTriangleMesh& Mesh();
    const VFTriangleMesh& Mesh() const;
    /// Replaces the surface by a copy of surface.
    void SetSurface(const GSurface& surface);

    uint32_t m_nPartType = 0;
    PartBoundary m_Boundary;
    Frame3<float> m_Frame;
    std::shared_ptr<Image> m_pIcon;
    int32_t m_nUnits = 0;
    bool m_bFixedSizeHint = false;
    int32_t m_nAppendOperationPreference = 0;

private:
    std::unique_ptr<GSurface> m_pSurface;
};

}  // namespace xgm
