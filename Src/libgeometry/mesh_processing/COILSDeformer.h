#pragma once
// Layered boundary deformer: carries the shape of a mesh patch along when the
// patch's boundary moves.
//
// Encode orders the patch's vertices outward from one boundary loop (by
// distance along the two-ring graph) and records every interior vertex's
// position and local frame relative to the frames of earlier vertices, its
// parents. Reconstruct takes the boundary frames given by
// SetBoundaryVertexFrame, rebuilds the boundary frames along the loop, then
// rebuilds every interior vertex from its parents in the same order, writing
// positions and normals into the mesh.
//
// Modes choose the parents: 0 every earlier vertex, 1 the boundary vertices,
// 2 a window of the order by boundary distance, 3 (and any other) the
// two-ring neighbours encoded earlier.
//
// Modes 4 and 5 are for large patches. Encode reduces the patch (the detail
// mesh) to a base mesh of at most 1,024 vertices with the same boundary loop,
// encodes the base mesh, and records every detail vertex as offsets from the
// frames of a few nearby base vertices (the detail layer). Mode 4 encodes the
// base mesh as mode 2 does; mode 5 deforms it with the rotation-invariant
// coordinates solver, held by the boundary frames. After Encode the current
// mesh (GetMesh) is the base mesh: callers map each detail boundary vertex
// through MapBoundaryVertex before SetBoundaryVertexFrame. Reconstruct writes
// the detail mesh's positions and normals. SetMode away from 4 or 5 binds the
// detail mesh again, in the shape of the last reconstruction.
//
// ReconstructWithFrameOpt also searches for the twist of the boundary frames
// about the boundary that fits best, under a time limit read from the clock
// (SetClock): in modes 0 to 4 the boundary normals of the rebuilt surface
// against the normals given (one uniform twist, then optionally one per
// boundary vertex), in mode 5 the change of the base mesh's triangle areas (a
// uniform twist).
//
// Calling order: SetMesh; m_nBoundaryLoop, SetMode, m_bApplyTwistOffsets;
// Encode; the parameters (those reset by Encode must be set after it); for
// each boundary vertex MapBoundaryVertex then SetBoundaryVertexFrame;
// Reconstruct as often as the boundary or the parameters change. After
// changing a weight input (the exponents, the rotation angles) call
// InvalidateWeights(true).
//
// Per-vertex data is indexed by vertex id and sized by the mesh's maximum
// vertex id, so meshes with free vertex slots are handled.
//
// Failures are reported on the debug output and through assertions; the work
// goes on. One object serves one thread at a time.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "geometry/Frame3.h"
#include "mesh_processing/DistanceCache.h"
#include "mesh_processing/GraphDistanceSolver.h"
#include "mesh_processing/IBoundaryDeformer.h"
#include "mesh_processing/MeshGeoNbrSource.h"
#include "mesh_processing/MeshUtilsRegionRings.h"
#include "mesh_processing/NeighbourCache.h"
#include "platform/LegacyRandom.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Matrix3.h"

namespace xgm {

class IMeshBVTree;
class RotInvCoordDeformer;
class VFTriangleMesh;
struct COILSLayer;
struct COILSParent;

class COILSDeformer : public DistanceCache::DistanceCalculator, public IBoundaryDeformer
{
public:
    // Seed of the generator, taken at every reset.
    static constexpr uint32_t RandomSeed = 0xBCCFBE75u;
    // Largest base mesh that modes 4 and 5 keep without reducing it.
    static constexpr unsigned MaxBaseVertices = 1024;

    // Seconds on a monotonic clock; the twist search measures its time limit with it.
    using Clock = std::function<double()>;

    // What the last base mesh generation did: the merge distance it started
    // with and ended with, its rounds (each up to 10 reduction steps) and the
    // steps of each round.
    struct BaseMeshReport
    {
        unsigned nDetailVertices = 0;
        unsigned nBaseVertices = 0;
        float fInitialMergeDistance = 0.0f;
        float fFinalMergeDistance = 0.0f;
        std::vector<int> vRoundSteps;
    };

    COILSDeformer();
    COILSDeformer(const COILSDeformer&) = delete;
    COILSDeformer& operator=(const COILSDeformer&) = delete;
    ~COILSDeformer() override;

    // Euclidean distance between the current positions of two vertices.
    float ComputeDistance(unsigned a, unsigned b) override;

    // ---- IBoundaryDeformer ----
    VFTriangleMesh* GetMesh() override { return m_pMesh; }
    bool Encode() override;
    void Reconstruct() override;
    // Only after Encode.
    const std::set<unsigned>* GetBoundaryVertices() const override;
    // A frame at the origin with identity axes for a vertex without a boundary record.
    const Frame3f* GetInitialBoundaryFrame(unsigned vID) const override;
    const Frame3f* GetVertexFrame(unsigned vID) const override;
    // InvalidID (what MapBoundaryVertex gives for an unmapped vertex) is ignored.
    void SetBoundaryVertexFrame(unsigned vID, const Wm4::Vector3f& vPosition, const Wm4::Vector3f& vNormal,
                                const ExtraTriangles* pExtraTriangles) override;
    // Modes 4 and 5: the base vertex under a detail boundary vertex of the
    // chosen loop, InvalidID for any other vertex. Other modes: the vertex.
    unsigned MapBoundaryVertex(unsigned vID) override;
    void SetTwistAngle(float fAngle) override { m_fTwistAngle = fAngle; }
    float GetTwistAngle() const override { return m_fTwistAngle; }
    void SetInteriorScale(float fScale) override { m_fInteriorScale = fScale; }
    float GetInteriorScale() const override { return m_fInteriorScale; }
    void SetScaleBlend(float fBlend) override { m_fScaleBlend = fBlend; }
    float GetScaleBlend() const override { return m_fScaleBlend; }

    // Binds a mesh (not owned) and starts over.
    void SetMesh(VFTriangleMesh* pMesh);
    // Leaving mode 4 or 5 with a detail mesh held binds the detail mesh again
    // (in its last reconstructed shape) and restores the base mesh.
    void SetMode(int nMode);
    int GetMode() const { return m_eMode; }
    // true: the weights are recomputed at the next Reconstruct. false: every
    // weight is marked stale now.
    void InvalidateWeights(bool bDeferred);
    void SetReferenceFrame(const Frame3f& frame) { m_ReferenceFrame = frame; }
    void SetScale(float fScale) { m_fScale = fScale; }
    // Reconstruct with the boundary twist optimised for at most fTimeLimit
    // seconds (per boundary vertex as well when bPerVertex, modes 0 to 4).
    // m_bApplyTwistOffsets is set meanwhile and restored afterwards.
    void ReconstructWithFrameOpt(bool bPerVertex, float fTimeLimit);
    // Ten in-place passes along the loop (cyclic), each offset moving a fifth
    // of the way to the mean of its neighbours; fewer than 3 offsets stay.
    static void SmoothTwistOffsets(std::vector<float>& vOffsets);
    // Replaces the clock of the time limits (a steady clock by default; an
    // empty function restores it).
    void SetClock(Clock clock);

    // Read access for callers and tests.
    const COILSLayer* GetMainLayer() const { return m_vLayers.empty() ? nullptr : m_vLayers[0].get(); }
    const std::set<unsigned>& GetEncodedSet() const { return m_EncodedSet; }
    const NeighbourCache& GetOneRingCache() const { return m_OneRingCache; }
    const NeighbourCache& GetTwoRingCache() const { return m_TwoRingCache; }
    // Modes 4 and 5, after Encode.
    const COILSLayer* GetDetailLayer() const { return m_pDetailLayer.get(); }
    VFTriangleMesh* GetDetailMesh() const { return m_pDetailMesh; }
    const VFTriangleMesh& GetBaseMesh() const { return *m_pBaseMesh; }
    const std::map<unsigned, unsigned>& GetBaseVertexMap() const { return m_BaseVertexMap; }
    const BaseMeshReport& GetBaseMeshReport() const { return m_BaseReport; }

    // ---- settings (callers write them directly); (reset) ones return to their default at every Encode ----
    int m_nBoundaryLoop;           // -1: the loop with the most vertices, the first on a tie
    int m_eMode;                   // 0 .. 5
    bool m_bGeodesicDistances;     // parent distances along the two-ring graph
    bool m_bUpwindFilter;          // mode 2: parents whose whole one-ring came before the vertex
    int m_eWeightKind;             // 0 uniform, 1 inverse distance power, 2 Gaussian; others uniform
    float m_fWeightExponent;       // (reset)
    float m_fWeightExponent2;      // (reset)
    bool m_bBlendExponent;         // blends the two powers by boundary distance
    float m_fWindowFactor;         // mode 2 window, in average edge lengths
    float m_fFalloffFactor;        // extra factor on the mode 2 falloff width
    float m_vRotationAngles[3];    // about the reference X, the reference Y and each normal (radians)
    Frame3f m_ReferenceFrame;
    float m_fRotationScale;        // 0 switches the rotations off
    float m_fTwistAngle;           // (reset) about the boundary direction (radians)
    bool m_bApplyTwistOffsets;     // adds m_vTwistOffsets (or m_fUniformTwist) to the twist
    float m_fScale;                // (reset)
    float m_fInteriorScale;        // (reset)
    float m_fScaleBlend;           // (reset)
    unsigned m_nMaxParents;        // all bits set: every parent
    bool m_bDistanceFalloff;
    bool m_bParentWeights;
    // The twist search.
    bool m_bOptimizeFrames;              // set only during ReconstructWithFrameOpt
    bool m_bPerVertexTwist;              // modes 0 to 4: search one twist per boundary vertex too
    float m_fTimeLimit;                  // seconds, set by ReconstructWithFrameOpt
    float m_fUniformTwist;               // (reset)
    std::vector<float> m_vTwistOffsets;  // (reset: emptied) one per boundary record, in record order

private:
    struct SavedVertex
    {
        Wm4::Vector3f vPosition;
        Wm4::Vector3f vNormal;
    };

    void Reset();
    bool EncodeLayers();
    void InitializeLayers();
    void ComputeLayerOrder(COILSLayer& layer);
    void ComputeVertexAreas();
    bool EncodeLayer(COILSLayer& layer);
    void ComputeParentCoords(COILSLayer& layer, unsigned vID, const std::vector<unsigned>& vParents,
                             std::vector<COILSParent>& vOut, float& fMinDistance);
    void AssignParentWeights(COILSLayer& layer, unsigned vID);
    void ValidateWeights(COILSLayer& layer, unsigned vID, bool bFirstLayer);
    void RestoreInitialVertices();
    // Frame of boundary vertex i of the list from its given frame and the
    // twist; vNormal gets the twisted normal.
    Frame3f BoundaryFrame(COILSLayer& layer, size_t i, Wm4::Vector3f& vNormal);
    void InitializeBoundary(COILSLayer& layer);
    void Decode(bool bQuick);
    // The offset scale of a decoded vertex (blended by boundary distance).
    float VertexScale(const COILSLayer& layer, unsigned vID) const;
    Frame3f ReconstructVertFrame(const COILSLayer& layer, unsigned vID) const;
    void FixNormal(COILSLayer& layer, unsigned vID);

    // Modes 4 and 5.
    bool HasDetail() const;
    bool EncodeBaseAndDetail();
    bool EncodeBaseAndDetailRotInv();
    void PrepareBaseMesh();
    void GenerateBaseMesh();
    bool EncodeLayerRotInv(COILSLayer& layer);
    void EncodeDetailLayer();
    void CollectDetailParents(const Wm4::Vector3f& vPosition, std::set<unsigned>& parents);
    void Decode_Detail();
    void DecodeRotInv(bool bDetail, bool bVerbose);
    Frame3f RotInvFrameConstraint(const COILSLayer& layer, unsigned vID) const;

    // The twist search.
    void ResetBoundaryTwist();
    float BoundaryNormalError();
    bool BoundaryTwistGradient(COILSLayer& layer, float fError, std::vector<float>& vGradient);
    void OptimizeBoundaryTwist(COILSLayer& layer, bool bPerVertex);
    float AreaDistortionError(bool bFirst);
    void OptimizeUniformTwist();
    double Elapsed(double fStart) const;

    VFTriangleMesh* m_pMesh;
    Wm4::AxisAlignedBox3f m_Bounds;
    float m_fMinEdgeLength;
    float m_fAvgEdgeLength;
    std::vector<SavedVertex> m_vSaved;
    std::vector<std::unique_ptr<COILSLayer>> m_vLayers;
    std::set<unsigned> m_EncodedSet;
    std::vector<float> m_vVertexAreas;
    bool m_bWeightsDirty;
    LegacyRandom m_Random;

    DistanceCache m_DistanceCache;
    MeshPositionSource m_PositionSource;
    MeshOneRingSource m_OneRingSource;
    NeighbourCache m_OneRingCache;
    MeshGeoNbrSource m_GeoNbrSource;
    NeighbourCache m_TwoRingCache;
    GraphDistanceSolver m_GraphDistances;

    // Modes 4 and 5.
    VFTriangleMesh* m_pDetailMesh;
    std::unique_ptr<VFTriangleMesh> m_pBaseMesh;
    std::unique_ptr<IMeshBVTree> m_pBaseTree;
    std::unique_ptr<COILSLayer> m_pDetailLayer;
    std::map<unsigned, unsigned> m_BaseVertexMap;
    BaseMeshReport m_BaseReport;

    // The twist search.
    Clock m_Clock;
    std::vector<float> m_vReferenceAreas;  // mode 5: base triangle areas as encoded, by triangle id
    float m_fMaxReferenceArea;
};

// ---- encoded records ----

struct COILSParent
{
    unsigned nParent;
    Wm4::Vector3f vOffset;      // position minus parent origin, in the parent's axes
    Wm4::Matrix3f mRelRotation; // parent rotation transposed times vertex rotation
    float fDistance;
    float fParentWeight;
    float fWeight;              // normalised; -1 until computed
};

struct COILSVertexRecord
{
    unsigned nVertex;
    Frame3f frame;
    bool bWeightsValid;
    unsigned nRank;
    float fBoundaryDistance;
    bool bIsBoundary;
    std::vector<COILSParent> vParents;  // ascending distance, then id
    float fMaxWeight;
    float fMinParentDistance;

    COILSVertexRecord();
};

struct COILSBoundaryVertex
{
    unsigned nVertex;
    unsigned nNext;
    unsigned nPrev;
    Frame3f initialFrame;
    Frame3f currentFrame;
    float fAdjacentLength;
    IBoundaryDeformer::ExtraTriangles vExtraTriangles;
};

struct COILSLayer
{
    int nMode;
    std::set<unsigned> vertices;
    std::vector<bool> vertexBits;
    std::set<unsigned> boundarySet;
    std::map<unsigned, COILSBoundaryVertex> boundaryRecords;
    std::vector<unsigned> boundaryLoop;
    std::vector<unsigned> order;
    unsigned nLastBoundaryAdjacent;
    std::vector<float> boundaryDistance;
    float fMaxBoundaryDistance;
    std::vector<COILSBoundaryVertex*> boundaryList;
    std::vector<COILSVertexRecord> records;  // by vertex id, sized by the maximum vertex id
    std::unique_ptr<RotInvCoordDeformer> pSolver;           // mode 5: deforms the base mesh
    std::map<unsigned, Frame3f> relativeBoundaryFrames;     // mode 5: the solver's frame in the boundary frame

    COILSLayer();
    ~COILSLayer();
};

}  // namespace xgm
