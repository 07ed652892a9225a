#pragma once
// The mesh-deformer interface: a deformer is bound to one mesh, keeps soft
// position constraints that pull chosen vertices towards targets, and Solve
// computes new positions for every vertex from one sparse symmetric system and
// writes them into the mesh.
//
// Solve returns false when the system could not be solved (a connected part
// of the mesh that no constraint holds has no unique solution); the mesh is
// then left as it was.

#include "geometry/Frame3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class VFTriangleMesh;

// A soft position constraint: vertex (or point) index, target and weight.
// Lists of them keep the order of insertion, one record per vertex.
struct PositionConstraint
{
    int nVertex = 0;
    Wm4::Vector3f vTarget = Wm4::Vector3f::ZERO;
    float fWeight = 0.0f;
};

class IMeshDeformer
{
public:
    virtual ~IMeshDeformer() {}

    virtual void SetMesh(VFTriangleMesh* pMesh) = 0;
    virtual void FixBoundary(float fWeight) = 0;
    virtual void ClearConstraints() = 0;
    virtual void SetPositionConstraint(int nVertex, const Wm4::Vector3f& vTarget, float fWeight) = 0;
    virtual void SetFrameConstraint(int nVertex, const Frame3f& frame, float fWeight) = 0;

    // Multiplies target offsets in deformers that have them.
    virtual float GetOffsetScale() const { return m_fOffsetScale; }
    virtual void SetOffsetScale(float fScale) { m_fOffsetScale = fScale; }

    virtual Frame3f GetVertexFrame(unsigned vID) = 0;
    virtual bool Solve() = 0;
    virtual void DebugRender() {}

protected:
    float m_fOffsetScale = 1.0f;
};

}  // namespace xgm
