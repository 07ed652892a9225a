#pragma once
// The surface brush operations: Draw, Draw2 (with its displacing forms Draw3
// and DrawMax), Inflate, Nudge, BubbleSmooth and ShrinkSmooth. Their weights
// come from a UV stamp evaluated at the region record's vUVs, which the
// surface brush tool fills before Apply.
//
// Mesh path, per stamp: initialise the record from the UV stamp, grow the
// bounds by the old positions, move the vertices (the operation's passes,
// each written to the mesh), grow the bounds by the new positions and list
// the non-skipped vertices as modified. There is no attraction step.
//
// Displacement path (the Draw2 family when the context carries a
// displacement layer, and Nudge always): the record starts from the
// displaced positions, every pass proposes from the undisplaced mesh
// position (so passes do not add up) and writes into the layer; the mesh
// itself is not touched.
//
// Notation in the comments: r the UV stamp radius, s the strength, k the
// iteration count, w_i the weight of vertex i, sigma -1 when inverting, N the
// weighted average of the normals stored in the mesh, b_i the mesh position
// of vertex i.

#include <memory>
#include <vector>

#include "Brushes/BrushOperationUV.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class MeshDisplacement;
class VFTriangleMesh;

/// The mesh-path frame shared by the operations below; each supplies its
/// passes.
class StandardBrushOpUV : public BrushOperationUV
{
public:
    /// The mesh path on the context's mesh (nothing without one).
    void Apply(const BrushContext& context, BrushROI& roi, const BrushSettings& settings,
               const std::shared_ptr<ScalarStampUV>& pStamp, ScreenBoundsAccumulator* pBounds) override;

protected:
    /// The operation's passes over the initialised record.
    virtual void Displace(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                          const ScalarStampUV& stamp) = 0;
    /// The general edge-length range: maximum (1.5 - fRefinement) r fScale,
    /// minimum half the maximum times fReduce.
    static void SetScaledEdgeLengthRange(MeshRefinement& refinement, const BrushSettings& settings,
                                         const ScalarStampUV& stamp, float fScale);
};

/// "Draw": BubbleSmooth at three quarters of the strength, inflating by
/// 2.4569 - 1.847 r.
class DrawOpUV : public StandardBrushOpUV
{
public:
    void GetDefaultSettings(BrushSettings& settings) const override;
    std::string GetClassName() const override { return "DrawOpUV"; }
    std::string GetDisplayName() const override { return "Draw"; }
    bool IsShapingOperation() const override { return false; }
    std::shared_ptr<BrushOperationUV> Copy() const override;
    void SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                         const std::shared_ptr<ScalarStampUV>& pStamp) override;
    /// The inflate factor of the last application.
    float GetInflateFactor() const { return m_fInflateFactor; }

protected:
    void Displace(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                  const ScalarStampUV& stamp) override;

private:
    float m_fInflateFactor = 1.25f;
    std::vector<Wm4::Vector3f> m_vNormals;
};

/// "Draw2". Mesh path, per pass: along N by w_i^2 r s^2 d sigma, then, when
/// s^2 f is above 0, a smoothing step with alpha s^2 f. Displacement path,
/// per pass: b_i + N w_i^2 r s d / sqrt(2) sigma, then, when s^2 f is above
/// 0, a displaced smoothing step with alpha 0.4 s^2 f.
class Draw2OpUV : public StandardBrushOpUV
{
public:
    /// A negative depth factor d gives 0.05; the smoothing factor f is 0.4.
    explicit Draw2OpUV(float fDepthFactor = -1.0f);
    void GetDefaultSettings(BrushSettings& settings) const override;
    std::string GetClassName() const override { return "Draw2OpUV"; }
    std::string GetDisplayName() const override { return "Draw2"; }
    /// Keeps the depth factor; the smoothing factor is 0.4 again.
    std::shared_ptr<BrushOperationUV> Copy() const override;
    void SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                         const std::shared_ptr<ScalarStampUV>& pStamp) override;
    /// The displacement path when the context carries a layer, else the
    /// mesh path.
    void Apply(const BrushContext& context, BrushROI& roi, const BrushSettings& settings,
               const std::shared_ptr<ScalarStampUV>& pStamp, ScreenBoundsAccumulator* pBounds) override;
    float GetDepthFactor() const { return m_fDepthFactor; }
    float GetSmoothingFactor() const { return m_fSmoothingFactor; }

protected:
    Draw2OpUV(float fDepthFactor, float fSmoothingFactor);
    void Displace(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                  const ScalarStampUV& stamp) override;

private:
    void ApplyDisplaced(MeshDisplacement& displace, BrushROI& roi, const BrushSettings& settings,
                        const ScalarStampUV& stamp, ScreenBoundsAccumulator* pBounds);

    float m_fDepthFactor;
    float m_fSmoothingFactor;
    std::vector<Wm4::Vector3f> m_vScratch;
};

/// "Draw3": Draw2 with d = 0.15 and no smoothing; its displacements are
/// layered (blend mode 1, scale 1).
class Draw2DisplacedLayeredOpUV : public Draw2OpUV
{
public:
    Draw2DisplacedLayeredOpUV() : Draw2OpUV(0.15f, 0.0f) {}
    void GetDefaultSettings(BrushSettings& settings) const override;
    std::string GetClassName() const override { return "Draw2DisplacedLayeredOpUV"; }
    std::string GetDisplayName() const override { return "Draw3"; }
    std::shared_ptr<BrushOperationUV> Copy() const override;
    bool UsesDisplacement() const override { return true; }
    void GetDisplacementBlend(int& nMode, float& fScale) const override;
};

/// "DrawMax": Draw2 with d = 1 and no smoothing; the longer displacement
/// wins (blend mode 0, scale 1).
class Draw2DisplacedMaxOpUV : public Draw2OpUV
{
public:
    Draw2DisplacedMaxOpUV() : Draw2OpUV(1.0f, 0.0f) {}
    void GetDefaultSettings(BrushSettings& settings) const override;
    std::string GetClassName() const override { return "Draw2DisplacedMaxOpUV"; }
    std::string GetDisplayName() const override { return "DrawMax"; }
    std::shared_ptr<BrushOperationUV> Copy() const override;
    bool UsesDisplacement() const override { return true; }
    void GetDisplacementBlend(int& nMode, float& fScale) const override;
};

/// "Inflate": along each vertex's own normal by w_i r s^2 0.005 sigma, the
/// normals re-estimated between passes.
class InflateOpUV : public StandardBrushOpUV
{
public:
    void GetDefaultSettings(BrushSettings& settings) const override;
    std::string GetClassName() const override { return "InflateOpUV"; }
    std::string GetDisplayName() const override { return "Inflate"; }
    std::shared_ptr<BrushOperationUV> Copy() const override;
    void SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                         const std::shared_ptr<ScalarStampUV>& pStamp) override;

protected:
    void Displace(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                  const ScalarStampUV& stamp) override;

private:
    std::vector<Wm4::Vector3f> m_vNormals;
};

/// "Nudge": displacement only. Per pass every non-skipped vertex goes to
/// b_i + (Q - P) w_i^2 r s d / sqrt(2), P the stored position and Q the
/// stored normal (used as a point); inverting does not apply. Without a
/// displacement layer it reports "false" and does nothing.
class NudgeOnSurfaceOpUV : public BrushOperationUV
{
public:
    /// A negative depth factor gives 0.05.
    explicit NudgeOnSurfaceOpUV(float fDepthFactor = -1.0f);
    void GetDefaultSettings(BrushSettings& settings) const override;
    std::string GetClassName() const override { return "NudgeOnSurfaceOpUV"; }
    std::string GetDisplayName() const override { return "Nudge"; }
    /// Keeps the depth factor.
    std::shared_ptr<BrushOperationUV> Copy() const override;
    void SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                         const std::shared_ptr<ScalarStampUV>& pStamp) override;
    void Apply(const BrushContext& context, BrushROI& roi, const BrushSettings& settings,
               const std::shared_ptr<ScalarStampUV>& pStamp, ScreenBoundsAccumulator* pBounds) override;
    bool UsesDisplacement() const override { return true; }
    void GetDisplacementBlend(int& nMode, float& fScale) const override;
    float GetDepthFactor() const { return m_fDepthFactor; }

private:
    float m_fDepthFactor;
};

/// "BubbleSmooth": as the volume BubbleSmooth, inflate factor 1.25.
class SmoothInflateOpUV : public StandardBrushOpUV
{
public:
    void GetDefaultSettings(BrushSettings& settings) const override;
    std::string GetClassName() const override { return "SmoothInflateOpUV"; }
    std::string GetDisplayName() const override { return "BubbleSmooth"; }
    bool IsShapingOperation() const override { return false; }
    std::shared_ptr<BrushOperationUV> Copy() const override;
    void SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                         const std::shared_ptr<ScalarStampUV>& pStamp) override;

protected:
    void Displace(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                  const ScalarStampUV& stamp) override;

private:
    float m_fInflateFactor = 1.25f;
    std::vector<Wm4::Vector3f> m_vNormals;
};

/// "ShrinkSmooth": toward the neighbour mean by s^2 w_i per pass.
class SmoothOpUV : public StandardBrushOpUV
{
public:
    void GetDefaultSettings(BrushSettings& settings) const override;
    std::string GetClassName() const override { return "SmoothOpUV"; }
    std::string GetDisplayName() const override { return "ShrinkSmooth"; }
    bool IsShapingOperation() const override { return false; }
    std::shared_ptr<BrushOperationUV> Copy() const override;
    void SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                         const std::shared_ptr<ScalarStampUV>& pStamp) override;

protected:
    void Displace(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                  const ScalarStampUV& stamp) override;
};

}  // namespace xgm
