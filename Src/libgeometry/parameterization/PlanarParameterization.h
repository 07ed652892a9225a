#pragma once
// Flattens a disc-like triangle mesh into the plane: one UV per vertex, by the
// free-boundary conformal map (method 7, the default) or as-rigid-as-possible
// (method 8), written into the mesh (UV set 0 or each vertex's own UV pair) or
// only kept in the object. Methods 0-3 place the boundary and then fail: the
// fixed-boundary interior solve is not offered; methods 4-6 solve the cotangent
// Laplacian with the placed boundary held fixed. With a progress monitor the
// as-rigid-as-possible solve stops (and fails) once it is cancelled, checked
// between its solves.

#include <map>
#include <vector>

#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class ProgressMonitor;
class VFTriangleMesh;

class PlanarParameterization
{
public:
    class NeighbourSet
    {
    public:
        struct CotRecord
        {
            float fDistSqr = 0;
            float fCotNext = 0;      // angle at the next neighbour in (centre, j, j+1)
            float fCotPrev = 0;      // angle at the previous neighbour in (centre, j-1, j)
            float fCotAtPrevSide = 0;  // angle at j between centre and j-1
            float fCotAtNextSide = 0;  // angle at j between centre and j+1
        };
        struct TriRecord
        {
            unsigned nFirst = 0, nSecond = 0;
            float fCotFirst = 0, fCotSecond = 0;
        };

        virtual void Clear();

        unsigned nCenter = 0;
        std::vector<unsigned> vNeighbours;
        unsigned nCount = 0;
        std::vector<float> vDistances;
        std::vector<float> vWeights;
        std::vector<Wm4::Vector2f> vPolarMap;
        std::vector<Wm4::Vector2f> vPolarMap2;
        std::vector<int> vOppositeSegment;
        std::vector<Wm4::Vector2f> vOppositePoint2D;
        std::vector<Wm4::Vector3f> vOppositePoint3D;
        std::vector<CotRecord> vCotangents;
        std::vector<TriRecord> vTriangles;
    };

    struct BoundaryLoop
    {
        std::vector<unsigned> vVertices;
        std::vector<Wm4::Vector2f> vUVs;
        std::map<int, std::vector<Wm4::Vector2f>> mCache;
    };

    PlanarParameterization();
    ~PlanarParameterization();

    // Stores both values; calling it while a mesh is set is reported and the
    // records already built keep their positions.
    void SetPositionSmoothing(bool bEnable, float fAlpha);
    // Builds the per-vertex records and the boundary loops; null clears them.
    void SetMesh(VFTriangleMesh* pMesh);
    void SetMethod(int nMethod) { m_nMethod = nMethod; }
    /// Not owned; null for none.
    void SetProgressMonitor(ProgressMonitor* pProgress) { m_pProgress = pProgress; }
    int GetMethod() const { return m_nMethod; }

    void AddPointConstraint(unsigned vID, const Wm4::Vector2f& uv);
    void AddFaceConstraint(unsigned tID, const double fBaryPoint[3], const double fUV[2]);

    // Runs the selected method; false leaves the previous result and the mesh.
    bool Compute();

    // Places the boundary loops by m_nBoundaryMode (cached per mode until the
    // next SetMesh).
    bool MapBoundary();

    const std::vector<Wm4::Vector2f>& GetUVs() const { return m_vUVs; }
    bool GetUV(unsigned vID, Wm4::Vector2f& uv) const;
    bool GetTriangleUVs(unsigned tID, Wm4::Vector2f uv[3]) const;
    const std::vector<BoundaryLoop>& GetBoundaryLoops() const { return m_vBoundaryLoops; }
    // Records built by SetMesh, in increasing vertex id.
    unsigned GetRecordCount() const { return static_cast<unsigned>(m_vNeighbourSets.size()); }
    const NeighbourSet& GetNeighbourSet(unsigned nIndex) const { return m_vNeighbourSets[nIndex].set; }
    // Global steps run by the last as-rigid-as-possible solve.
    int GetLastARAPStepCount() const { return m_nLastARAPSteps; }
    // The position a method uses for vID: the smoothed record position when
    // smoothing is on, else (and for a vertex without record) the mesh position.
    Wm4::Vector3f GetWorkingPosition(unsigned vID) const;

    bool m_bScaleToFit = true;
    float m_fTargetSize = 1.0f;
    bool m_bCenter = true;
    int m_nBoundaryMode = 3;
    // 0: UV set 0 of the mesh; 1: each vertex's own UV pair; other: nothing.
    int m_nOutputMode = 0;

private:
    struct Record
    {
        unsigned vID;
        NeighbourSet set;
        Wm4::Vector3f vPosition;
    };
    struct PointConstraint
    {
        unsigned vID;
        float u, v;
    };
    struct FaceConstraint
    {
        unsigned tID;
        double fBary[3];
        double fUV[2];
    };
    struct ARAPProblem;

    void Initialize();
    void BuildNeighbourSet(unsigned vID, NeighbourSet& s);
    void FindBoundaryLoops();
    void StoreBoundaryUVs(int nMode);
    void RestoreBoundaryUVs(int nMode);

    bool Parameterize_OneRing();
    void ComputeUniformWeights(NeighbourSet& s);
    void ComputeInverseDistanceWeights(NeighbourSet& s);
    void ComputeShapePreservingWeights(NeighbourSet& s);
    void ComputeShapePreservingWeights3D(NeighbourSet& s);
    bool MapBoundary_Projected(BoundaryLoop& loop);
    bool MapBoundary_Circle(BoundaryLoop& loop);
    bool MapBoundary_Square(BoundaryLoop& loop);
    bool MapBoundary_Natural();

    bool Parameterize_FreeBoundary();
    bool FindDefaultConstraints(std::vector<PointConstraint>& vConstraints);

    bool Parameterize_ARAP();
    bool ARAPSetup(ARAPProblem& p);
    void ARAPLocalStep(ARAPProblem& p);
    void ARAPGlobalStep(ARAPProblem& p);
    double ARAPEnergy(ARAPProblem& p);

    void SetResult(const std::vector<double>& vU, const std::vector<double>& vV);
    void SetResultStacked(const std::vector<double>& vUV);

    bool IsCancelled() const;

    VFTriangleMesh* m_pMesh = nullptr;
    ProgressMonitor* m_pProgress = nullptr;
    int m_nMethod = 7;
    std::vector<Wm4::Vector2f> m_vUVs;
    bool m_bSmoothPositions = false;
    float m_fSmoothAlpha = 0;
    std::vector<Record> m_vNeighbourSets;
    std::map<unsigned, unsigned> m_mVertToIndex;
    std::vector<int> m_vTriToIndex;
    std::vector<unsigned> m_vIndexToTri;
    std::vector<int> m_vVertToIndexDense;
    std::vector<unsigned> m_vIndexToVert;
    std::vector<BoundaryLoop> m_vBoundaryLoops;
    std::vector<PointConstraint> m_vPointConstraints;
    std::vector<FaceConstraint> m_vFaceConstraints;
    int m_nLastARAPSteps = 0;
};

}  // namespace xgm
