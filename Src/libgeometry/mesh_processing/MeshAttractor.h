#pragma once
// Pulls a triangle mesh onto a target surface: every vertex moves, in capped
// steps, toward its nearest target point, the triangles are laid onto the
// target's tangent planes, and a remesher (optional) keeps the edge lengths
// between steps.
//
// Passes (each moves the vertices once and sets m_fTotalStep, m_fMeanStep):
//   StepVertices        each vertex toward its own nearest point, by at most
//                       the step length, its direction optionally blended
//                       with its neighbours'; parallel on m_pJobManager
//   StepTriangles       each triangle carried rigidly into the tangent plane at
//                       the nearest point of its centroid; a vertex takes the
//                       1/R^2-weighted mean of what its triangles ask
//   StepTangentPlanes   corners of triangles near the target projected onto
//                       the tangent plane at their centroid's nearest point
// Drivers: SolveAttract_V2 (StepV and StepF with remeshing until the error
// stops improving), AttractAtScales (that at three edge lengths) and
// AttractWithRefinement (remeshing and tangent-plane passes in turn).
//
// Every nearest point used is q + m_fNormalOffset * n for the target's point q
// and normal n. A vertex or triangle whose nearest query fails contributes
// nothing to a pass. With m_bHoldBoundary, boundary vertices never move. The
// mesh, target and job manager are borrowed. The step timers of
// SolveAttract_V2 belong to the instance.

#include <vector>

#include "wm4/Wm4Vector3.h"

namespace xgm {

class IParallelJobManager;
class ISpatialTargetQuery;
class MeshRefinement;
class ProgressMonitor;
class VFTriangleMesh;

class MeshAttractor
{
public:
    MeshAttractor();
    virtual ~MeshAttractor();

    void SetMesh(VFTriangleMesh* pMesh) { m_pMesh = pMesh; }
    void SetTarget(ISpatialTargetQuery* pTarget) { m_pTarget = pTarget; }
    // Sets m_bHoldBoundary.
    void SetOption(bool bHoldBoundary) { m_bHoldBoundary = bHoldBoundary; }

    // One StepV pass: step length s, neighbour-blended directions, vertices
    // whose step is not below fMoveLimit stay.
    void StepVertices(float s, bool bSmoothDirections, float fMoveLimit);
    // One StepF pass; the int is not used.
    void StepTriangles(float s, int nUnused, float fMoveLimit);
    // One tangent-plane pass over triangles whose centroid lies within fReach
    // of its nearest point; the second value is not used.
    void StepTangentPlanes(float fReach, float fUnused = 0.0f);

    // StepV and StepF passes (then a remesh step when a remesher is given) for
    // at least 10 and at most 50 steps; returns the error of the last logged
    // step.
    float SolveAttract_V2(float s, MeshRefinement* pRefine);
    // SolveAttract_V2 at edge lengths 2 e, 1.5 e and e.
    void AttractAtScales(float s, float e, MeshRefinement* pRefine);
    // Binds the remesher to the whole mesh with edge lengths around e.
    void ConfigureRefinement(MeshRefinement* pRefine, float e);
    // nRounds of (remesh without splits, tangent-plane pass), then three
    // remesh steps at the remesher's former maximum edge length. pMonitor may
    // be null; once it is cancelled the remaining rounds and steps are
    // skipped (a remesh step stops between its passes), leaving the mesh
    // part way.
    void AttractWithRefinement(float fReach, MeshRefinement* pRefine, int nRounds,
                               ProgressMonitor* pMonitor = nullptr);

    // Seconds spent in the three kinds of work by the last SolveAttract_V2.
    double GetStepVSeconds() const { return m_fStepVSeconds; }
    double GetStepFSeconds() const { return m_fStepFSeconds; }
    double GetRefineSeconds() const { return m_fRefineSeconds; }

    VFTriangleMesh* m_pMesh;
    ISpatialTargetQuery* m_pTarget;
    IParallelJobManager* m_pJobManager;
    bool m_bHoldBoundary;
    // 0 when no vertex or triangle contributed to the last pass.
    float m_fMeanStep;
    float m_fTotalStep;
    float m_fNormalOffset;

private:
    bool NearestPoint(const Wm4::Vector3f& p, Wm4::Vector3f& q, Wm4::Vector3f& n) const;
    bool CanMove(unsigned vID) const;
    void ResetLists();
    void StepVertex(unsigned vID, int nPass, float s, bool bSmooth);

    std::vector<Wm4::Vector3f> m_vDirections;
    std::vector<Wm4::Vector3f> m_vNewPositions;
    std::vector<float> m_vSteps;
    std::vector<Wm4::Vector3d> m_vTargetSums;
    std::vector<double> m_vWeights;

    double m_fStepVSeconds;
    double m_fStepFSeconds;
    double m_fRefineSeconds;

    friend class MeshAttractor_StepVJob;
};

}  // namespace xgm
