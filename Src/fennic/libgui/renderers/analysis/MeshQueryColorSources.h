#pragma once
// The two per-triangle colour sources the mesh query renderer installs on
// the target's mesh renderer: triangle aspect ratio and interior angles
// (MeshQueryColorMaps.h). Backs are opaque white. The angle thresholds are
// copied when the source is made. UI thread (the mesh renderer's draw).

#include <memory>

#include "libgui/renderers/IFaceColorSource.h"

namespace xgm {
class VFTriangleMesh;
}

namespace fc {

class MeshQueryTool;

class MQTR_AspectRatioColorSource : public xgm::IFaceColorSource
{
public:
    MQTR_AspectRatioColorSource(const xgm::VFTriangleMesh* pMesh, std::shared_ptr<MeshQueryTool> pTool);
    Wm4::Vector4f GetFaceColor(unsigned tID) override;
    Wm4::Vector4f GetBackFaceColor(unsigned tID) override;

private:
    const xgm::VFTriangleMesh* m_pMesh;
    std::shared_ptr<MeshQueryTool> m_pTool;
    float m_fMaxAspectRatio = 3.0f;
};

class MQTR_InternalAngleColorSource : public xgm::IFaceColorSource
{
public:
    MQTR_InternalAngleColorSource(const xgm::VFTriangleMesh* pMesh, std::shared_ptr<MeshQueryTool> pTool);
    Wm4::Vector4f GetFaceColor(unsigned tID) override;
    Wm4::Vector4f GetBackFaceColor(unsigned tID) override;

private:
    const xgm::VFTriangleMesh* m_pMesh;
    std::shared_ptr<MeshQueryTool> m_pTool;
    float m_fMinAngle = 15.0f;
    float m_fMaxAngle = 165.0f;
};

}  // namespace fc
