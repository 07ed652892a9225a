#pragma once
// Rigid alignment (rotation and translation, no scale) of a set of vertices
// of a source mesh onto a target surface by iterative closest point: each step
// pairs every current source point with its nearest target point, finds the
// least-squares rotation and translation of the pairs (a 3x3 singular value
// decomposition, reflections excluded) and composes it into the accumulated
// transform. The mesh itself is never moved; the caller applies the result.
//
// Usual order: set m_pJobManager, SetSource (or SetSourceAllVertices),
// Initialize, Solve or RunSteps, then read m_xAccumulated or GetTransform.
// Nearest points are found with the parallel point projection, on
// m_pJobManager or the calling thread. A point without a nearest target point
// keeps the nearest point it had.

#include <memory>
#include <vector>

#include "geometry/XForm3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class IParallelJobManager;
class ISpatialTargetQuery;
class MeshTransform;
class ProgressMonitor;
class VFTriangleMesh;

class ICPAlignment
{
public:
    // Pair deviations of the latest step.
    struct DeviationStats
    {
        double fSum = 0.0;
        double fMax = 0.0;
        double fMean = 0.0;

        void Reset() { fSum = fMax = fMean = 0.0; }
        void Add(double x)
        {
            fSum += x;
            fMean += x;
            if (x > fMax) {
                fMax = x;
            }
        }
        void Finish(size_t nCount) { fMean /= static_cast<double>(nCount); }
    };

    ICPAlignment();
    virtual ~ICPAlignment();

    void SetSource(VFTriangleMesh* pMesh, const std::vector<unsigned>& vVertexIDs, ISpatialTargetQuery* pTarget);
    void SetSourceAllVertices(VFTriangleMesh* pMesh, ISpatialTargetQuery* pTarget);
    // Unit weights, current positions, identity transform, no steps.
    void Initialize();

    // One iteration: nearest points, centroids, cross-covariance, rotation.
    // The step maps p to R (p - c_s) + c_t.
    void DoStep(XForm3d& xStep);
    // Composes a step after the accumulated transform (step 0 replaces it).
    void Accumulate(const XForm3d& xStep, int nStepIndex);
    // Current points = accumulated transform of the initial points.
    void UpdatePoints();

    // Steps until the worst deviation falls below fTolerance, five steps in a
    // row fail to lower it, nMaxSteps steps ran (at least one always runs), or
    // the monitor is cancelled (then false).
    bool Solve(double fTolerance, unsigned nMaxSteps, ProgressMonitor* pProgress);
    // Exactly nSteps steps, with no stop test and no progress.
    void RunSteps(unsigned nSteps);

    std::shared_ptr<MeshTransform> GetTransform() const;

    int GetStepCount() const { return m_nSteps; }
    const DeviationStats& GetStats() const { return m_stats; }
    const std::vector<Wm4::Vector3d>& GetCurrentPoints() const { return m_vCurrentPoints; }
    const std::vector<Wm4::Vector3d>& GetNearestPoints() const { return m_vNearestPoints; }
    double GetTotalWeight() const { return m_fTotalWeight; }

    IParallelJobManager* m_pJobManager;
    XForm3d m_xAccumulated;

private:
    void RunOneStep();

    VFTriangleMesh* m_pSourceMesh;
    std::vector<unsigned> m_vSourceVertices;
    ISpatialTargetQuery* m_pTarget;
    std::vector<double> m_vWeights;
    double m_fTotalWeight;
    std::vector<Wm4::Vector3d> m_vInitialPoints;
    std::vector<Wm4::Vector3d> m_vCurrentPoints;
    std::vector<Wm4::Vector3d> m_vNearestPoints;
    int m_nSteps;
    DeviationStats m_stats;
};

}  // namespace xgm
