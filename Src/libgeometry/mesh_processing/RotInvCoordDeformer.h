#pragma once
// Deformation that keeps each vertex's rotation-invariant differential
// coordinates: the vertex's cotangent Laplacian vector expressed in a local
// frame (Z the normal, X towards a reference neighbour in the tangent plane).
// Solve runs two linear least-squares stages, each on a sparse symmetric
// system that is factorised once and reused while only targets move:
//
//   frames:    neighbouring frames keep their rest relative rotation, while
//              frame-constrained vertices follow their target frames;
//   positions: the Laplacian of the positions matches the rest local
//              coordinates re-expressed in the solved frames, while
//              position-constrained vertices follow their targets.
//
// Each rebuild of the systems writes five timing lines to the debug output.
//
// The bound mesh must be compact (ids 0..n-1); a mesh that is not is refused
// and the deformer keeps its previous binding and state.
//
// Solve fails, leaving the mesh and the solved frames as they were, when some
// connected part of the mesh holds no frame constraint or no position
// constraint of positive weight, or a factorisation or solve fails; the failure
// is written to the debug output.

#include <memory>
#include <vector>

#include "mesh_processing/IMeshDeformer.h"

namespace xgm {

class VFTriangleMesh;

class RotInvCoordDeformer : public IMeshDeformer
{
public:
    struct VertexInfo
    {
        unsigned nVertex = 0;
        std::vector<unsigned> vNeighbours;  // unordered one-ring
        std::vector<float> vWeights;        // cotangent weights, not normalised
        float fScale = 1.0f;                // detail scale of the target Laplacian vector
        unsigned nReferenceNbr = 0xFFFFFFFFu;
        Frame3f restFrame;
        Wm4::Vector3f vLocalCoords = Wm4::Vector3f::ZERO;
        Frame3f solvedFrame;
        Wm4::Vector3f vLaplacian = Wm4::Vector3f::ZERO;  // rest vector, then the latest target vector
    };

    struct FrameConstraint
    {
        unsigned nVertex = 0;
        Frame3f frame;
        float fWeight = 0.0f;
    };

    RotInvCoordDeformer();
    ~RotInvCoordDeformer() override;
    RotInvCoordDeformer(const RotInvCoordDeformer&) = delete;
    RotInvCoordDeformer& operator=(const RotInvCoordDeformer&) = delete;

    // Binds the mesh (not owned), drops both constraint lists and takes the
    // rest state from the mesh as it is now.
    void SetMesh(VFTriangleMesh* pMesh) override;
    // Every boundary vertex gets its current position and its rest frame as
    // constraints, both with fWeight.
    void FixBoundary(float fWeight) override;
    // Drops both constraint lists; the next Solve rebuilds both systems.
    void ClearConstraints() override;
    // One record per vertex: a new vertex or a changed weight makes the next
    // Solve rebuild both systems; a target change alone keeps both
    // factorisations. An id outside the bound mesh is reported and ignored.
    void SetPositionConstraint(int nVertex, const Wm4::Vector3f& vTarget, float fWeight) override;
    void SetFrameConstraint(int nVertex, const Frame3f& frame, float fWeight) override;
    // The frame of the vertex in the mesh's current shape.
    Frame3f GetVertexFrame(unsigned vID) override;
    bool Solve() override;
    void DebugRender() override;

    Frame3f GetSolvedFrame(unsigned vID) const;
    // Multiplies the vertex's target Laplacian vector from the next Solve on
    // (no rebuild).
    void SetVertexScale(unsigned vID, float fScale);
    // Sum over all vertices of 1 - cos of the angle between the vertex's
    // current Laplacian vector and its scaled target vector.
    float GetDeviation() const;

    const std::vector<VertexInfo>& GetVertexInfo() const { return m_vVertexInfo; }
    const std::vector<PositionConstraint>& GetPositionConstraints() const { return m_vPositionConstraints; }
    const std::vector<FrameConstraint>& GetFrameConstraints() const { return m_vFrameConstraints; }
    // Rebuilds of the two systems so far.
    unsigned GetRebuildCount() const { return m_nRebuilds; }

private:
    void UpdateVertexInfo();
    void UpdateMatrices();
    void UpdateFrameRHS();
    void UpdatePositionRHS(const std::vector<Frame3f>& vFrames);

    VFTriangleMesh* m_pMesh;
    std::vector<VertexInfo> m_vVertexInfo;
    int m_nNeighbourTotal;
    std::vector<FrameConstraint> m_vFrameConstraints;
    std::vector<PositionConstraint> m_vPositionConstraints;
    struct Systems;  // both stages' matrices, right-hand sides and solvers
    std::unique_ptr<Systems> m_pSystems;
    bool m_bUpToDate;
    unsigned m_nRebuilds;
};

}  // namespace xgm
