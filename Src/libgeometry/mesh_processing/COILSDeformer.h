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

class VFTriangleMesh;
struct COILSLayer;
struct COILSParent;

class COILSDeformer : public DistanceCache::DistanceCalculator, public IBoundaryDeformer
{
public:
    // Seed of the generator, taken at every reset.
    static constexpr uint32_t RandomSeed = 0xBCCFBE75u;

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
    void SetBoundaryVertexFrame(unsigned vID, const Wm4::Vector3f& vPosition, const Wm4::Vector3f& vNormal,
                                const ExtraTriangles* pExtraTriangles) override;
    void SetTwistAngle(float fAngle) override { m_fTwistAngle = fAngle; }
    float GetTwistAngle() const override { return m_fTwistAngle; }
    void SetInteriorScale(float fScale) override { m_fInteriorScale = fScale; }
    float GetInteriorScale() const override { return m_fInteriorScale; }
    void SetScaleBlend(float fBlend) override { m_fScaleBlend = fBlend; }
    float GetScaleBlend() const override { return m_fScaleBlend; }

    // Binds a mesh (not owned) and starts over.
    void SetMesh(VFTriangleMesh* pMesh);
    void SetMode(int nMode) { m_eMode = nMode; }
    // true: the weights are recomputed at the next Reconstruct. false: every
    // weight is marked stale now.
    void InvalidateWeights(bool bDeferred);
    void SetReferenceFrame(const Frame3f& frame) { m_ReferenceFrame = frame; }
    void SetScale(float fScale) { m_fScale = fScale; }

    // Read access for callers and tests.
    const COILSLayer* GetMainLayer() const { return m_vLayers.empty() ? nullptr : m_vLayers[0].get(); }
    const std::set<unsigned>& GetEncodedSet() const { return m_EncodedSet; }
    const NeighbourCache& GetOneRingCache() const { return m_OneRingCache; }
    const NeighbourCache& GetTwoRingCache() const { return m_TwoRingCache; }

    // ---- settings (callers write them directly); (reset) ones return to their default at every Encode ----
    int m_nBoundaryLoop;           // -1: the loop with the most vertices, the first on a tie
    int m_eMode;                   // 0 .. 3 here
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
    void InitializeBoundary(COILSLayer& layer);
    void Decode(bool bQuick);
    Frame3f ReconstructVertFrame(const COILSLayer& layer, unsigned vID) const;
    void FixNormal(COILSLayer& layer, unsigned vID);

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

    COILSLayer() : nMode(3), nLastBoundaryAdjacent(0), fMaxBoundaryDistance(0.0f) {}
};

}  // namespace xgm
