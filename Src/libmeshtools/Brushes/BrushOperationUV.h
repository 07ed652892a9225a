#pragma once
// The interface of the surface brush operations, whose stamps are flat
// falloffs evaluated in a local parameterisation of the surface around the
// brush point. The displacing operations edit the context's displacement
// layer instead of the mesh positions.
//
// The calling order is that of BrushOperation3D.

#include <memory>

#include "Brushes/BrushOperation.h"
#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {

class MeshRefinement;
class ScalarStampUV;
class ScreenBoundsAccumulator;
struct BrushContext;
struct BrushROI;

class BrushOperationUV : public BrushOperation
{
public:
    /// The result of Copy.
    std::shared_ptr<BrushOperation> Clone() const override;

    /// A new operation of the same class made with the same construction
    /// parameters.
    virtual std::shared_ptr<BrushOperationUV> Copy() const = 0;
    virtual void SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                                 const std::shared_ptr<ScalarStampUV>& pStamp) = 0;
    /// Moves the non-skipped vertices of the region record, whose UVs the
    /// tool has filled; pBounds, when given, grows to cover their old and new
    /// positions.
    virtual void Apply(const BrushContext& context, BrushROI& roi, const BrushSettings& settings,
                       const std::shared_ptr<ScalarStampUV>& pStamp, ScreenBoundsAccumulator* pBounds) = 0;
    virtual bool IsShapingOperation() const { return true; }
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
