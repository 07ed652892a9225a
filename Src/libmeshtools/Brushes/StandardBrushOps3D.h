#pragma once
// The standard volume brush operations: Draw, Draw2, Flatten, Inflate, Move,
// Pinch/Push, ShrinkSmooth, RobustSmooth, BubbleSmooth, Spikes, Drag, Refine,
// Reduce and AdaptiveReduce.
//
// Every displacing operation runs the same frame per stamp: initialise the
// region record from the stamp, grow the bounds by the old positions, move
// the vertices (the operation's own passes, each written to the mesh), pull
// them toward the projection target when the context asks for it, grow the
// bounds by the new positions, and list the non-skipped vertices as
// modified. Refine, Reduce and AdaptiveReduce move nothing; their effect is
// the remeshing they set up.
//
// Notation in the comments: r the stamp radius, s the strength, k the
// iteration count, w_i the weight of vertex i, sigma -1 when inverting.
// Positions and weights are single precision.

#include <memory>
#include <vector>

#include "Brushes/BrushOperation3D.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class TransformedStamp3D;

/// The frame shared by the operations below; each supplies its passes.
class StandardBrushOp3D : public BrushOperation3D
{
public:
    /// ApplyToMesh with the context's mesh, attraction included.
    void Apply(const BrushContext& context, BrushROI& roi, const BrushSettings& settings,
               const std::shared_ptr<ScalarStamp3D>& pStamp, ScreenBoundsAccumulator* pBounds) override;
    /// The frame without attraction.
    void ApplyToMesh(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                     const std::shared_ptr<ScalarStamp3D>& pStamp, ScreenBoundsAccumulator* pBounds) override;

protected:
    /// The operation's passes over the initialised record.
    virtual void Displace(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                          const std::shared_ptr<ScalarStamp3D>& pStamp) = 0;
    /// The general edge-length range: maximum (1.5 - fRefinement) r fScale,
    /// minimum half the maximum times fReduce.
    static void SetScaledEdgeLengthRange(MeshRefinement& refinement, const BrushSettings& settings,
                                         const ScalarStamp3D& stamp, float fScale);

private:
    void RunFrame(const BrushContext* pContext, VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                  const std::shared_ptr<ScalarStamp3D>& pStamp, ScreenBoundsAccumulator* pBounds);
};

/// "Draw": BubbleSmooth at three quarters of the strength, inflating by
/// 2.4569 - 1.847 r (negative, so deflating, for radii above about 1.33).
class DrawOp3D : public StandardBrushOp3D
{
public:
    void GetDefaultSettings(BrushSettings& settings) const override;
    std::string GetClassName() const override { return "DrawOp3D"; }
    std::string GetDisplayName() const override { return "Draw"; }
    bool IsShapingOperation() const override { return false; }
    std::shared_ptr<BrushOperation3D> Copy() const override;
    void SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                         const std::shared_ptr<ScalarStamp3D>& pStamp) override;
    /// The inflate factor of the last application.
    float GetInflateFactor() const { return m_fInflateFactor; }

protected:
    void Displace(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                  const std::shared_ptr<ScalarStamp3D>& pStamp) override;

private:
    float m_fInflateFactor = 1.25f;
    std::vector<Wm4::Vector3f> m_vNormals;
};

/// "Draw2": per pass along the weighted average normal N by
/// w_i^2 r s^2 d sigma (d the depth factor), then a smoothing step with
/// alpha = 0.4 s^2.
class Draw2Op3D : public StandardBrushOp3D
{
public:
    /// A negative depth factor gives 0.05.
    explicit Draw2Op3D(float fDepthFactor = -1.0f);
    void GetDefaultSettings(BrushSettings& settings) const override;
    std::string GetClassName() const override { return "Draw2Op3D"; }
    std::string GetDisplayName() const override { return "Draw2"; }
    /// Keeps the depth factor.
    std::shared_ptr<BrushOperation3D> Copy() const override;
    void SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                         const std::shared_ptr<ScalarStamp3D>& pStamp) override;
    float GetDepthFactor() const { return m_fDepthFactor; }

protected:
    void Displace(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                  const std::shared_ptr<ScalarStamp3D>& pStamp) override;

private:
    float m_fDepthFactor;
    std::vector<Wm4::Vector3f> m_vScratch;
};

/// "Flatten": toward the plane through the weighted centre of the initial
/// positions with normal N, by h_i s^2 sqrt(r) 0.2 w_i sigma per pass.
class FlattenOp3D : public StandardBrushOp3D
{
public:
    void GetDefaultSettings(BrushSettings& settings) const override;
    std::string GetClassName() const override { return "FlattenOp3D"; }
    std::string GetDisplayName() const override { return "Flatten"; }
    std::shared_ptr<BrushOperation3D> Copy() const override;
    void SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                         const std::shared_ptr<ScalarStamp3D>& pStamp) override;

protected:
    void Displace(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                  const std::shared_ptr<ScalarStamp3D>& pStamp) override;
};

/// "Inflate": along each vertex's own normal by w_i r s^2 0.005 sigma, the
/// normals re-estimated between passes.
class InflateOp3D : public StandardBrushOp3D
{
public:
    void GetDefaultSettings(BrushSettings& settings) const override;
    std::string GetClassName() const override { return "InflateOp3D"; }
    std::string GetDisplayName() const override { return "Inflate"; }
    std::shared_ptr<BrushOperation3D> Copy() const override;
    void SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                         const std::shared_ptr<ScalarStamp3D>& pStamp) override;

    /// The inflation passes for a stamp of radius fRadius; the surface
    /// Inflate runs them too.
    static void InflateAlongNormals(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                                    float fRadius, std::vector<Wm4::Vector3f>& vNormals);

protected:
    void Displace(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                  const std::shared_ptr<ScalarStamp3D>& pStamp) override;

private:
    std::vector<Wm4::Vector3f> m_vNormals;
};

/// "Move": every vertex by w_i (Q - P), P the stored position and Q the
/// stored normal (used as a point); then the weights follow the moved stamp.
/// Strength, depth and iterations are not used.
class MoveOp3D : public StandardBrushOp3D
{
public:
    MoveOp3D();
    void GetDefaultSettings(BrushSettings& settings) const override;
    std::string GetClassName() const override { return "MoveOp3D"; }
    std::string GetDisplayName() const override { return "Move"; }
    bool FollowsSurface() const override { return false; }
    std::shared_ptr<BrushOperation3D> Copy() const override;
    void SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                         const std::shared_ptr<ScalarStamp3D>& pStamp) override;

protected:
    void Displace(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                  const std::shared_ptr<ScalarStamp3D>& pStamp) override;

private:
    std::shared_ptr<TransformedStamp3D> m_pMovedStamp;
};

/// "Pinch" (mode 0) pulls vertices toward the stored position by
/// s^2 r 0.01 w_i per pass; "Push" (any other mode) pushes them away.
/// Inverting swaps the two.
class PinchOp3D : public StandardBrushOp3D
{
public:
    explicit PinchOp3D(int nMode = 0) : m_nMode(nMode) {}
    void GetDefaultSettings(BrushSettings& settings) const override;
    std::string GetClassName() const override { return "PinchOp3D"; }
    std::string GetDisplayName() const override { return m_nMode == 0 ? "Pinch" : "Push"; }
    /// Always a Pinch.
    std::shared_ptr<BrushOperation3D> Copy() const override;
    void SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                         const std::shared_ptr<ScalarStamp3D>& pStamp) override;
    int GetMode() const { return m_nMode; }

protected:
    void Displace(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                  const std::shared_ptr<ScalarStamp3D>& pStamp) override;

private:
    int m_nMode;
};

/// "ShrinkSmooth": toward the neighbour mean (boundary vertices: of their
/// boundary neighbours) by s^2 w_i per pass.
class SmoothOp3D : public StandardBrushOp3D
{
public:
    void GetDefaultSettings(BrushSettings& settings) const override;
    std::string GetClassName() const override { return "SmoothOp3D"; }
    std::string GetDisplayName() const override { return "ShrinkSmooth"; }
    bool IsShapingOperation() const override { return false; }
    std::shared_ptr<BrushOperation3D> Copy() const override;
    void SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                         const std::shared_ptr<ScalarStamp3D>& pStamp) override;

    /// The smoothing passes; the surface ShrinkSmooth runs them too.
    static void ShrinkSmooth(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings);

protected:
    void Displace(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                  const std::shared_ptr<ScalarStamp3D>& pStamp) override;
};

/// "RobustSmooth": interior vertices toward their mean-value centroid, the
/// step scaled by how small their one-ring area is against the stamp's disc;
/// boundary vertices as ShrinkSmooth.
class RobustSmoothOp3D : public StandardBrushOp3D
{
public:
    void GetDefaultSettings(BrushSettings& settings) const override;
    std::string GetClassName() const override { return "RobustSmoothOp3D"; }
    std::string GetDisplayName() const override { return "RobustSmooth"; }
    bool IsShapingOperation() const override { return false; }
    std::shared_ptr<BrushOperation3D> Copy() const override;
    void SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                         const std::shared_ptr<ScalarStamp3D>& pStamp) override;
    /// The area coefficients of the last application, one per region vertex.
    const std::vector<double>& GetCoefficients() const { return m_vCoefficients; }

    /// Per region vertex: the stamp's disc area pi r^2 over the vertex's
    /// mixed Voronoi area, divided by the mean of the mean and the largest
    /// finite ratio and clamped to [0, 1] (a non-finite ratio takes the mean
    /// over that divisor; every coefficient is 1 when none is finite).
    /// Answers the divisor (1 when none is finite), for the caller to check.
    static double ComputeAreaCoefficients(const VFTriangleMesh& mesh, const BrushROI& roi, float fRadius,
                                          std::vector<double>& vCoefficients);

protected:
    void Displace(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                  const std::shared_ptr<ScalarStamp3D>& pStamp) override;

private:
    std::vector<double> m_vCoefficients;
};

/// "BubbleSmooth": k smoothing passes, each but the last followed by an
/// inflation along fresh normals by the mean smoothing length times the
/// inflate factor (1.25).
class SmoothInflateOp3D : public StandardBrushOp3D
{
public:
    void GetDefaultSettings(BrushSettings& settings) const override;
    std::string GetClassName() const override { return "SmoothInflateOp3D"; }
    std::string GetDisplayName() const override { return "BubbleSmooth"; }
    bool IsShapingOperation() const override { return false; }
    std::shared_ptr<BrushOperation3D> Copy() const override;
    void SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                         const std::shared_ptr<ScalarStamp3D>& pStamp) override;

    /// The smooth-and-inflate passes with the given inflate factor; Draw
    /// runs them too.
    static void SmoothInflate(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                              float fInflateFactor, std::vector<Wm4::Vector3f>& vNormals);

protected:
    void Displace(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                  const std::shared_ptr<ScalarStamp3D>& pStamp) override;

private:
    float m_fInflateFactor = 1.25f;
    std::vector<Wm4::Vector3f> m_vNormals;
};

/// "Spikes": along N by w_i^2 r s^2 sigma per pass.
class SpikesOp3D : public StandardBrushOp3D
{
public:
    void GetDefaultSettings(BrushSettings& settings) const override;
    std::string GetClassName() const override { return "SpikesOp3D"; }
    std::string GetDisplayName() const override { return "Spikes"; }
    std::shared_ptr<BrushOperation3D> Copy() const override;
    void SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                         const std::shared_ptr<ScalarStamp3D>& pStamp) override;

protected:
    void Displace(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                  const std::shared_ptr<ScalarStamp3D>& pStamp) override;
};

/// "Drag": Move cut into floor(|Q - P| / (0.1 r)) + 1 sub-steps, the weights
/// following the stamp after each.
class TranslateOp3D : public StandardBrushOp3D
{
public:
    TranslateOp3D();
    void GetDefaultSettings(BrushSettings& settings) const override;
    std::string GetClassName() const override { return "TranslateOp3D"; }
    std::string GetDisplayName() const override { return "Drag"; }
    bool FollowsSurface() const override { return false; }
    std::shared_ptr<BrushOperation3D> Copy() const override;
    void SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                         const std::shared_ptr<ScalarStamp3D>& pStamp) override;
    /// The sub-step count of the last application.
    int GetLastStepCount() const { return m_nLastStepCount; }

protected:
    void Displace(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                  const std::shared_ptr<ScalarStamp3D>& pStamp) override;

private:
    std::shared_ptr<TransformedStamp3D> m_pMovedStamp;
    int m_nLastStepCount = 0;
};

/// "Refine": moves nothing; sets a finer edge-length range.
class RefineOp3D : public StandardBrushOp3D
{
public:
    void GetDefaultSettings(BrushSettings& settings) const override;
    std::string GetClassName() const override { return "RefineOp3D"; }
    std::string GetDisplayName() const override { return "Refine"; }
    bool IsRemeshOnly() const override { return true; }
    std::shared_ptr<BrushOperation3D> Copy() const override;
    void SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                         const std::shared_ptr<ScalarStamp3D>& pStamp) override;

protected:
    void Displace(VFTriangleMesh&, BrushROI&, const BrushSettings&, const std::shared_ptr<ScalarStamp3D>&) override {}
};

/// "Reduce": moves nothing; collapses edges below fReduce s r 0.4 and splits
/// none.
class ReduceOp3D : public StandardBrushOp3D
{
public:
    void GetDefaultSettings(BrushSettings& settings) const override;
    std::string GetClassName() const override { return "ReduceOp3D"; }
    std::string GetDisplayName() const override { return "Reduce"; }
    bool IsRemeshOnly() const override { return true; }
    std::shared_ptr<BrushOperation3D> Copy() const override;
    void SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                         const std::shared_ptr<ScalarStamp3D>& pStamp) override;

protected:
    void Displace(VFTriangleMesh&, BrushROI&, const BrushSettings&, const std::shared_ptr<ScalarStamp3D>&) override {}
};

/// "AdaptiveReduce": Reduce with the curvature-adaptive collapse test, its
/// angle s * 10 degrees.
class NonUniformReduceOp3D : public ReduceOp3D
{
public:
    std::string GetClassName() const override { return "NonUniformReduceOp3D"; }
    std::string GetDisplayName() const override { return "AdaptiveReduce"; }
    std::shared_ptr<BrushOperation3D> Copy() const override;
    void SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                         const std::shared_ptr<ScalarStamp3D>& pStamp) override;
};

}  // namespace xgm
