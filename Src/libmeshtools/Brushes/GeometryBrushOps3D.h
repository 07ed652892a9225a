#pragma once
// Volume brush operations that work with the mesh's structure rather than
// along a normal: Attract pulls the brushed vertices toward the scene's
// projection target, GroupBoundarySmooth smooths like RobustSmooth but lets
// face-group borders slide only along themselves, ten times more slowly, and
// ZipperEdge closes cracks by pulling the open boundary chains under the
// brush toward each other (a single open chain is split at its middle and
// its halves close on each other).
//
// Notation in the comments as in StandardBrushOps3D.h. None of them runs the
// frame's attraction step except ZipperEdge when it zips.

#include <memory>
#include <vector>

#include "Brushes/BrushOperation3D.h"

namespace xgm {

/// "Attract": each non-skipped vertex moves toward its nearest target point
/// (away with bInvert) by w_i min(L, r 0.05 s^2), L the distance to it, so
/// never past it. Without a projection target nothing happens at all, not
/// even the record's initialisation.
class AttractOp3D : public BrushOperation3D
{
public:
    void GetDefaultSettings(BrushSettings& settings) const override;
    std::string GetClassName() const override { return "AttractOp3D"; }
    std::string GetDisplayName() const override { return "Attract"; }
    std::shared_ptr<BrushOperation3D> Copy() const override;
    void SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                         const std::shared_ptr<ScalarStamp3D>& pStamp) override;
    void Apply(const BrushContext& context, BrushROI& roi, const BrushSettings& settings,
               const std::shared_ptr<ScalarStamp3D>& pStamp, ScreenBoundsAccumulator* pBounds) override;
};

/// "GroupBoundarySmoothOp3D": RobustSmooth's passes, except that a vertex on
/// a face-group border moves toward the mean of its neighbours across
/// group-border edges with a tenth of the step.
class GroupBoundarySmoothOp3D : public BrushOperation3D
{
public:
    void GetDefaultSettings(BrushSettings& settings) const override;
    std::string GetClassName() const override { return "GroupBoundarySmoothOp3D"; }
    std::string GetDisplayName() const override { return "GroupBoundarySmoothOp3D"; }
    bool IsShapingOperation() const override { return false; }
    std::shared_ptr<BrushOperation3D> Copy() const override;
    void SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                         const std::shared_ptr<ScalarStamp3D>& pStamp) override;
    void ApplyToMesh(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                     const std::shared_ptr<ScalarStamp3D>& pStamp, ScreenBoundsAccumulator* pBounds) override;
    /// The group-border bits of the last application, one per region vertex.
    const std::vector<bool>& GetGroupBorderBits() const { return m_vGroupBorder; }

private:
    std::vector<double> m_vCoefficients;
    std::vector<bool> m_vGroupBorder;
};

/// "ZipperEdge": the open boundary edges of the record's triangles form
/// spans; every boundary vertex of a span moves toward the nearest vertex of
/// the other spans by w_i min(r 0.05 s^2, half the distance). One open chain
/// of four or more vertices is split at the vertex half-way along its length
/// (which stays) into two spans; a closed chain, a shorter one or a branching
/// one moves nothing. The span lines go to the debug output.
class ZipperEdgeOp3D : public BrushOperation3D
{
public:
    void GetDefaultSettings(BrushSettings& settings) const override;
    std::string GetClassName() const override { return "ZipperEdgeOp3D"; }
    std::string GetDisplayName() const override { return "ZipperEdge"; }
    std::shared_ptr<BrushOperation3D> Copy() const override;
    void SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                         const std::shared_ptr<ScalarStamp3D>& pStamp) override;
    void Apply(const BrushContext& context, BrushROI& roi, const BrushSettings& settings,
               const std::shared_ptr<ScalarStamp3D>& pStamp, ScreenBoundsAccumulator* pBounds) override;
};

}  // namespace xgm
