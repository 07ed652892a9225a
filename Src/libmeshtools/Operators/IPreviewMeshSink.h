#pragma once
// Where an operator hands the meshes that a tool renderer draws as its
// preview. Kinds: 0 an extra mesh drawn with its region, 2 an edited region,
// 3 a region left as it was.

namespace xgm {

class VFTriangleMesh;

class IPreviewMeshSink
{
public:
    virtual void AddPreviewMesh(const VFTriangleMesh* pMesh, int nKind, int nFlags, bool bVisible) = 0;

protected:
    ~IPreviewMeshSink() = default;
};

}  // namespace xgm
