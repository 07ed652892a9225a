#pragma once
// The brush operations that change vertex colours instead of positions:
// PaintVertex for the volume and for the surface brush lays the paint colour
// over the existing colours with the stamp's falloff, and the surface
// SmoothColor blurs vertex colours. They are the only operations that keep
// the colour given with SetColor.
//
// Notation in the comments as in StandardBrushOps3D.h; colours are RGBA.

#include <memory>

#include "Brushes/BrushOperation3D.h"
#include "Brushes/BrushOperationUV.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {

/// "PaintVertex" (volume): every non-skipped vertex colour C becomes the
/// paint colour P composited over it with opacity b = w_i s P.alpha:
/// rgb (b P + f C) / (f + b) and alpha f + b, f = (1 - b) C.alpha. When f + b
/// is 0 (nothing to show) the colour stays. No position changes.
class PaintVertexOp3D : public BrushOperation3D
{
public:
    void GetDefaultSettings(BrushSettings& settings) const override;
    std::string GetClassName() const override { return "PaintVertexOp3D"; }
    std::string GetDisplayName() const override { return "PaintVertex"; }
    /// A fresh operation, its paint colour red again.
    std::shared_ptr<BrushOperation3D> Copy() const override;
    void SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                         const std::shared_ptr<ScalarStamp3D>& pStamp) override;
    void ApplyToMesh(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                     const std::shared_ptr<ScalarStamp3D>& pStamp, ScreenBoundsAccumulator* pBounds) override;
    Wm4::Vector4f GetColor() const override { return m_vColor; }
    void SetColor(const Wm4::Vector4f& vColor) override { m_vColor = vColor; }

private:
    Wm4::Vector4f m_vColor = Wm4::Vector4f(1.0f, 0.0f, 0.0f, 1.0f);
};

/// "PaintVertex" (surface): as the volume PaintVertex with the UV stamp's
/// weights; the new colours are also left in the record's vNewColors.
class PaintVertexOpUV : public BrushOperationUV
{
public:
    void GetDefaultSettings(BrushSettings& settings) const override;
    std::string GetClassName() const override { return "PaintVertexOpUV"; }
    std::string GetDisplayName() const override { return "PaintVertex"; }
    /// A fresh operation, its paint colour red again.
    std::shared_ptr<BrushOperationUV> Copy() const override;
    void SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                         const std::shared_ptr<ScalarStampUV>& pStamp) override;
    void Apply(const BrushContext& context, BrushROI& roi, const BrushSettings& settings,
               const std::shared_ptr<ScalarStampUV>& pStamp, ScreenBoundsAccumulator* pBounds) override;
    Wm4::Vector4f GetColor() const override { return m_vColor; }
    void SetColor(const Wm4::Vector4f& vColor) override { m_vColor = vColor; }

private:
    Wm4::Vector4f m_vColor = Wm4::Vector4f(1.0f, 0.0f, 0.0f, 1.0f);
};

/// "SmoothColor": k passes; in each, every non-skipped vertex colour C
/// becomes (1 - a) C + a A with a = s^2 w_i and A the mean rgb of its
/// neighbours with alpha 1, all averages of a pass taken from the colours of
/// the pass before. A vertex without neighbours keeps its colour.
class SmoothColorOpUV : public BrushOperationUV
{
public:
    void GetDefaultSettings(BrushSettings& settings) const override;
    std::string GetClassName() const override { return "SmoothColorOpUV"; }
    std::string GetDisplayName() const override { return "SmoothColor"; }
    bool IsShapingOperation() const override { return false; }
    std::shared_ptr<BrushOperationUV> Copy() const override;
    void SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                         const std::shared_ptr<ScalarStampUV>& pStamp) override;
    void Apply(const BrushContext& context, BrushROI& roi, const BrushSettings& settings,
               const std::shared_ptr<ScalarStampUV>& pStamp, ScreenBoundsAccumulator* pBounds) override;
};

}  // namespace xgm
