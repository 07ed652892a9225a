#pragma once
// As-rigid-as-possible deformation of a whole mesh. Every vertex neighbourhood
// moves as rigidly as possible while constrained vertices are pulled towards
// their targets (soft constraints, weight^2 on the diagonal) or, in the fixed
// form, held exactly on them. Each solve alternates a local step, which fits
// one rotation per vertex to the current shape (one job block per vertex on the
// caller's job manager), with a global step, which solves one sparse symmetric
// system for the three coordinates together. The system depends only on the
// connectivity, the edge weights and the constraint weights, so its Cholesky
// factor is kept while only targets move.
//
// A full solve runs one global step and then ten local/global rounds, and
// writes into the bound mesh (which is also the rest shape). After a full solve
// through Solve(mesh, jobs) the deformer is warm: the next such solve runs five
// rounds from the previous solution, without rebuilding anything, and writes
// into the mesh it is given. ResetWarmStart makes the next one full again.
//
// The bound mesh must be compact (ids 0..n-1); a mesh that is not is refused
// and the deformer keeps its previous binding and state.
//
// A solve fails, leaving the mesh and the previous solution as they were, when
// some connected part of the mesh holds no constraint (of positive weight, for
// the soft form) or the factor cannot be computed; the failure is written to
// the debug output.

#include <memory>
#include <vector>

#include "mesh_processing/IMeshDeformer.h"

namespace xgm {

class VFTriangleMesh;
class IParallelJobManager;

class ARAPDeformer
{
public:
    struct VertexInfo
    {
        std::vector<unsigned> vNeighbours;  // unordered one-ring
        std::vector<float> vWeights;        // edge weight per neighbour, not normalised
        unsigned nReferenceNbr = 0xFFFFFFFFu;
        double R[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};  // latest fitted rotation, row by row
        int nConstraint = -1;  // fixed solves: index into the constraint list, -1 when free
    };

    ARAPDeformer();
    virtual ~ARAPDeformer();
    ARAPDeformer(const ARAPDeformer&) = delete;
    ARAPDeformer& operator=(const ARAPDeformer&) = delete;

    // Binds the mesh (not owned), drops every constraint and builds the vertex
    // records. False, changing nothing, for a mesh that is not compact.
    virtual bool SetMesh(VFTriangleMesh* pMesh);
    // Weight type 1: cotangent weights; any other value: uniform weights. A new
    // value rebuilds the records and the system.
    virtual void SetWeightType(int nType);
    virtual int GetWeightType() const { return m_nWeightType; }
    // Stored and returned only.
    virtual void SetAreaWeightMode(int nMode);
    virtual int GetAreaWeightMode() const { return m_nAreaWeightMode; }
    // Stores both and rebuilds the records and the system.
    virtual void SetWeightModes(int nWeightType, int nAreaWeightMode);
    // Drops every constraint and the warm state; the next solve is a full one
    // and rebuilds the system.
    virtual void ClearConstraints();
    virtual void CopyConstraints(const ARAPDeformer& other);
    // One record per vertex: a new vertex or a changed weight makes the next
    // full solve rebuild; a target change alone keeps the factor. An id outside
    // the bound mesh is reported and ignored.
    virtual void SetPositionConstraint(int nVertex, const Wm4::Vector3f& vTarget, float fWeight);
    virtual void NoOp() {}
    // Origin at the vertex, Z along its area-weighted normal, X along the edge
    // to the reference neighbour projected into the tangent plane.
    virtual Frame3f GetVertexFrame(unsigned vID);
    // A full solve on the calling thread; the warm state is neither read nor changed.
    virtual bool Solve();

    void ResetWarmStart() { m_bWarm = false; }
    bool IsWarm() const { return m_bWarm; }
    // Full solve into the bound mesh when not warm (and then warm), otherwise
    // the short warm iteration into pMesh. A null job manager fits the
    // rotations on the calling thread.
    bool Solve(VFTriangleMesh* pMesh, IParallelJobManager* pJobs);
    // The same with every constrained vertex held exactly on its target. Its
    // warm iteration needs the system built from the current constraint list
    // (the row numbering follows it); after a change the solve is a full one.
    bool SolveFixed(VFTriangleMesh* pMesh, IParallelJobManager* pJobs);

    // The proper rotation R (row by row) that best maps the rows of the
    // covariance S = sum w (p_i - p_j)(x_i - x_j)^T: R = V diag(1, 1, det(V U^T)) U^T.
    static void FitRotation(const double S[9], double R[9]);

    const std::vector<VertexInfo>& GetVertexInfo() const { return m_vVertexInfo; }
    const std::vector<PositionConstraint>& GetConstraints() const { return m_vConstraints; }
    // Of the latest successful solve: global steps and rotation updates.
    unsigned GetLastGlobalSteps() const { return m_nLastGlobalSteps; }
    unsigned GetLastRotationUpdates() const { return m_nLastRotationUpdates; }
    // System builds so far.
    unsigned GetBuildCount() const { return m_nBuilds; }

private:
    enum class SystemKind { None, Soft, Fixed };
    struct System;

    bool UpdateVertexInfo(VFTriangleMesh* pMesh);
    bool CanSolve(const char* pWhat) const;
    void BuildSystem(SystemKind kind);
    bool FullSolve(IParallelJobManager* pJobs, SystemKind kind);
    bool Iterate(unsigned nRounds, bool bInitialStep, IParallelJobManager* pJobs, SystemKind kind);
    void InitializeRHS(SystemKind kind);
    void UpdateRotationsAndRHS(IParallelJobManager* pJobs, SystemKind kind);
    void WriteSolution(VFTriangleMesh* pMesh, SystemKind kind);

    VFTriangleMesh* m_pMesh;
    int m_nWeightType;
    int m_nAreaWeightMode;
    std::vector<VertexInfo> m_vVertexInfo;
    int m_nNeighbourTotal;
    std::vector<PositionConstraint> m_vConstraints;
    std::unique_ptr<System> m_pSystem;
    bool m_bBuilt;
    SystemKind m_builtKind;
    std::vector<unsigned> m_vFreeVertices;  // fixed solves: row -> vertex
    std::vector<int> m_vRowMap;             // fixed solves: vertex -> row, -1 when constrained
    unsigned m_nFree;
    bool m_bWarm;
    unsigned m_nLastGlobalSteps;
    unsigned m_nLastRotationUpdates;
    unsigned m_nBuilds;
};

}  // namespace xgm
