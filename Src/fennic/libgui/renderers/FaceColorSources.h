#pragma once
// The mesh object renderer's own face colour sources: the colour of each
// triangle's face group, and plain white.

#include "libgui/renderers/IFaceColorSource.h"

namespace xgm {
class VFTriangleMesh;
}

namespace fc {

/// Face-group colours of a mesh. The mesh keeps one group per triangle, so
/// the back colour is the colour of the same group.
class GroupColorSource : public xgm::IFaceColorSource
{
public:
    explicit GroupColorSource(const xgm::VFTriangleMesh* pMesh) : m_pMesh(pMesh) {}

    Wm4::Vector4f GetFaceColor(unsigned tID) override;
    Wm4::Vector4f GetBackFaceColor(unsigned tID) override;

private:
    const xgm::VFTriangleMesh* m_pMesh;
};

/// White front and back.
class ConstantColorSource : public xgm::IFaceColorSource
{
public:
    Wm4::Vector4f GetFaceColor(unsigned tID) override;
    Wm4::Vector4f GetBackFaceColor(unsigned tID) override;
};

}  // namespace fc
