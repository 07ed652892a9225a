#pragma once
// The per-face colours the slice analysis renderer installs on the target's
// mesh renderer (SA_OverhangObjectSource, a name kept from the overhang
// renderer it was copied from; it colours by slice component):
//   no tool or no slice result                (1, 1, 1, 0)
//   the triangle has no component (yet)       (0.83, 0.07, 0.07, 1)
//   a component reaching the lowest slice     (0.95, 1, 0.95, 1)
//   any other component                       its face-group palette colour
// Backs are opaque white. UI thread (the mesh renderer's draw).

#include <memory>

#include "libgui/renderers/IFaceColorSource.h"

namespace xgm {
class VFTriangleMesh;
}

namespace fc {

class SliceAnalysisTool;

class SA_OverhangObjectSource : public xgm::IFaceColorSource
{
public:
    SA_OverhangObjectSource(const xgm::VFTriangleMesh* pMesh, std::shared_ptr<SliceAnalysisTool> pTool);
    Wm4::Vector4f GetFaceColor(unsigned tID) override;
    Wm4::Vector4f GetBackFaceColor(unsigned tID) override;

private:
    const xgm::VFTriangleMesh* m_pMesh;
    std::shared_ptr<SliceAnalysisTool> m_pTool;
};

}  // namespace fc
