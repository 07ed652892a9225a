#pragma once
// The interface of the volume brush operations, which weight the vertices of
// a stamp's region with a 3-D falloff stamp.
//
// Calling order for one application: SetColor, then per stamp (two when the
// stroke is mirrored) SetPositionNormal and Apply with that stamp's region
// record, then SetupRefinement once on a fresh remesher.

#include <memory>

#include "Brushes/BrushOperation.h"
#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {

class MeshRefinement;
class ScalarStamp3D;
class ScreenBoundsAccumulator;
class VFTriangleMesh;
struct BrushContext;
struct BrushROI;

class BrushOperation3D : public BrushOperation
{
public:
    /// The result of Copy.
    std::shared_ptr<BrushOperation> Clone() const override;

    /// A new operation of the same class made with the same construction
    /// parameters.
    virtual std::shared_ptr<BrushOperation3D> Copy() const = 0;
    /// Sets the remesher's edge-length range for the region the stamp touched.
    virtual void SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                                 const std::shared_ptr<ScalarStamp3D>& pStamp) = 0;
    /// Moves the non-skipped vertices of the region record; pBounds, when
    /// given, grows to cover their old and new positions. The base does
    /// nothing.
    virtual void ApplyToMesh(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                             const std::shared_ptr<ScalarStamp3D>& pStamp, ScreenBoundsAccumulator* pBounds);
    /// ApplyToMesh on the context's mesh (nothing when the context has none).
    virtual void Apply(const BrushContext& context, BrushROI& roi, const BrushSettings& settings,
                       const std::shared_ptr<ScalarStamp3D>& pStamp, ScreenBoundsAccumulator* pBounds);
    /// Whether the tool moves the brush point onto the surface for this
    /// operation.
    virtual bool FollowsSurface() const { return true; }
    virtual bool IsShapingOperation() const { return true; }
    /// The stamp centre and the surface point the stamp was placed from
    /// (despite its name the second is a point), set before every stamp.
    virtual void SetPositionNormal(const Wm4::Vector3f& vPosition, const Wm4::Vector3f& vNormal);
    virtual Wm4::Vector3f GetPosition() const { return m_vPosition; }
    virtual Wm4::Vector3f GetNormal() const { return m_vNormal; }
    /// Opaque white; the paint operation answers its paint colour.
    virtual Wm4::Vector4f GetColor() const { return Wm4::Vector4f(1.0f, 1.0f, 1.0f, 1.0f); }
    /// Only the colour operations keep the colour.
    virtual void SetColor(const Wm4::Vector4f& vColor) { (void)vColor; }

protected:
    Wm4::Vector3f m_vPosition;
    Wm4::Vector3f m_vNormal;
};

}  // namespace xgm
