#pragma once
// Explicit Laplacian smoothing of the free vertices of a mesh, or of a region
// of it: each pass moves every free vertex by alpha times the weighted sum of
// its neighbour offsets, all offsets taken before the pass (Jacobi order), and
// writes the result into the mesh. Boundary vertices never move.
//
// SmoothTaubin alternates a shrinking step (lambda) with an inflating one
// (mu = lambda / (k lambda - 1)), which smooths without the volume loss of
// plain passes.
//
// The records follow the mesh as it was at SetMesh or SetRegion: vertices
// added later are not smoothed, and a record's neighbour list is read from the
// mesh only while it is empty.
//
// A record keeps its vertex's weighted offset sum, not the offsets and weights
// it came from, and the neighbour lists of all records share one array: about
// 72 bytes a vertex of a closed mesh, which matters on meshes of millions of
// vertices.
#include <set>
#include <vector>
#include "wm4/Wm4Vector3.h"

namespace xgm {

class MeshSelection;
class VFTriangleMesh;

class LaplacianSmoother
{
public:
    static constexpr int UniformWeights = 0;
    static constexpr int CotangentWeights = 1;

    struct VertexRecord
    {
        // The neighbour list: nNeighbours entries of the shared array from nFirstNeighbour.
        size_t nFirstNeighbour = 0;
        unsigned vID = 0;
        unsigned nNeighbours = 0;
        Wm4::Vector3f vPosition = Wm4::Vector3f::ZERO;
        // Sum of weight times (neighbour position minus own position), as last updated.
        Wm4::Vector3f vOffsetSum = Wm4::Vector3f::ZERO;
        float fSqrResidual = 0.0f;
        bool bFixed = false;
        // False while the vertex is gone from the mesh: the record then moves nothing.
        bool bLive = false;
    };

    LaplacianSmoother();
    ~LaplacianSmoother();

    // Binds the mesh (not owned), reads its bounds and average edge length and
    // builds one record per live vertex (per region vertex when a region is set).
    void SetMesh(VFTriangleMesh* pMesh);
    // Brings the selection's vertex set up to date with its triangles, copies
    // both sets as the region and rebuilds the records: only region vertices
    // are smoothed then. (Defined with the selection, in
    // mesh/selection/LaplacianSmootherRegion.cpp.)
    void SetRegion(MeshSelection& selection);
    // The same from the two sets directly.
    void SetRegion(const std::set<unsigned>& triangles, const std::set<unsigned>& vertices);

    void BuildRecords();
    // Reads current positions, neighbour lists (when empty), weights, offset
    // sums and residuals.
    void UpdateRecords();

    void Smooth(int nPasses, float fAlpha);
    void SmoothTaubin(int nPasses, float fPassBand, float fLambda);
    // Moves each free vertex by (residual / maximum residual) alpha times its
    // weighted offset sum, from the records as last updated. Nothing moves
    // when every residual is 0.
    void SmoothScaled(int nPasses, float fAlpha);

    const std::vector<VertexRecord>& GetRecords() const { return m_vRecords; }
    float GetMaxResidual() const { return m_fMaxResidual; }
    // Bytes held by the records and the neighbour lists (their capacity).
    size_t GetMemorySize() const;

    // 1: cotangent weights; any other value: uniform weights.
    int m_nWeightMode;

private:
    void MoveFreeVertices(float fAlpha);
    bool Moves(const VertexRecord& record) const { return !record.bFixed && record.bLive && record.nNeighbours > 0; }

    VFTriangleMesh* m_pMesh;
    std::set<unsigned> m_RegionTriangles;
    std::set<unsigned> m_RegionVertices;
    float m_fBounds[6];
    float m_fAverageEdgeLength;
    std::vector<VertexRecord> m_vRecords;
    std::vector<unsigned> m_vNeighbours;
    float m_fMaxResidual;
};

}  // namespace xgm
