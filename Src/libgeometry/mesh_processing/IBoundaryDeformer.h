#pragma once
// What the hole filler and the mesh paste ask of a deformer that carries a
// patch's shape along when its boundary moves: encode the patch, take new
// boundary frames, rebuild.

#include <array>
#include <set>
#include <vector>

#include "geometry/Frame3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class VFTriangleMesh;

class IBoundaryDeformer
{
public:
    // One triangle outside the mesh, as three corners.
    using ExtraTriangles = std::vector<std::array<Wm4::Vector3f, 3>>;

    virtual ~IBoundaryDeformer() = default;

    virtual VFTriangleMesh* GetMesh() = 0;
    virtual bool Encode() = 0;
    virtual void Reconstruct() = 0;
    virtual const std::set<unsigned>* GetBoundaryVertices() const = 0;
    virtual const Frame3f* GetInitialBoundaryFrame(unsigned vID) const = 0;
    virtual const Frame3f* GetVertexFrame(unsigned vID) const = 0;
    // pExtraTriangles may be null.
    virtual void SetBoundaryVertexFrame(unsigned vID, const Wm4::Vector3f& vPosition, const Wm4::Vector3f& vNormal,
                                        const ExtraTriangles* pExtraTriangles) = 0;

    // The vertex of the encoded mesh that a caller's boundary vertex drives.
    virtual unsigned MapBoundaryVertex(unsigned vID) { return vID; }
    virtual void SetTwistAngle(float) {}
    virtual float GetTwistAngle() const { return 0.0f; }
    virtual void SetInteriorScale(float) {}
    virtual float GetInteriorScale() const { return 0.0f; }
    virtual void SetScaleBlend(float) {}
    virtual float GetScaleBlend() const { return 0.0f; }
};

}  // namespace xgm
