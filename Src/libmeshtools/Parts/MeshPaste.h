#pragma once
// Drops an open part (a surface patch with one boundary loop) onto a base
// surface.
//
// The base is seen through an exponential map around the drop point. The paste
// region is the set of base triangles whose exponential-map UVs overlap the
// part's rim (10 % larger, scaled by the map radius and the tweak radius),
// grown by one ring, with enclosed islands absorbed so that it closes into one
// manifold loop. The region is triangulated again in the map's UV plane
// between its rim and the part's rim (the join), the part is deformed by its
// layered boundary deformer so that its rim meets the surface (lifted by the
// offset), and an optional band of the base around the region is blended into
// the deformed part by a thin-plate solve.
//
// The exponential-map UVs are kept in a UV set of the operator's own: the base
// mesh's per-vertex UV sets are never written, and the base is not changed at
// all until the change is committed.
//
// Two validity flags make the work lazy: "meshes valid" covers the region, the
// projector and the join; "result valid" the deformation and the band solve.
// Each setter clears what depends on it. The operator runs on the calling
// thread and starts no thread.

#include <chrono>
#include <memory>
#include <set>
#include <vector>

#include "Parts/PartBoundary.h"
#include "base/BitSet.h"
#include "geometry/Frame3.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/IMesh.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/COILSDeformer.h"
#include "mesh_processing/DelaunayProjector.h"
#include "mesh_processing/ThinPlateDeformer.h"
#include "mesh_processing/UVJoinMesher.h"
#include "mesh_processing/VFMeshMask.h"
#include "wm4/Wm4AxisAlignedBox2.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector2.h"

namespace xgm {

class GSurface;
class MeshExpMap;
class SurfaceChange;

class MeshPaste
{
public:
    // Deformer modes chosen for the part.
    static constexpr unsigned LargePartVertices = 1500;
    // GetStatus.
    static constexpr int StatusInvalid = 0;
    static constexpr int StatusValid = 2;

    MeshPaste();
    MeshPaste(const MeshPaste&) = delete;
    MeshPaste& operator=(const MeshPaste&) = delete;
    ~MeshPaste();

    // ---- Binding -------------------------------------------------------------------------

    // The base surface (not owned, changed only by a commit) and the
    // exponential map computed on its mesh around the drop point (not owned).
    // Clears both validity flags.
    void SetBaseSurface(GSurface* pSurface, MeshExpMap* pExpMap);
    // Copies the part and sets it up (InitializePart with the flip setting).
    // Call after SetBaseSurface: the part's face groups get new base groups.
    void SetPart(const GSurface& part, const PartBoundary& boundary);
    void InitializePart(const GSurface& part, const PartBoundary& boundary, bool bFlip);
    bool HasPart() const { return m_bPartSet; }

    // ---- Settings ------------------------------------------------------------------------

    void SetOptimize(bool bOptimize);
    void SetTweakRadius(float fRadius);
    void SetOffset(float fOffset);
    void SetDeformType(int nType);
    void SetSmoothRadius(float fRadius);
    void SetCreateVolume(bool bCreate) { m_bCreateVolume = bCreate; }
    void SetBend(float fBend);
    // Degrees.
    void SetBulge(float fBulge);
    void SetScale(float fScale);
    void SetScaleFalloff(float fFalloff);
    void SetFlip(bool bFlip);
    void SetDeformerValues(float a, float b, float c);
    // The map radius at which the part has its stored size.
    void SetReferenceScale(float fScale);
    void SetLightOptimization(bool bLight);

    bool GetOptimize() const { return m_bOptimize; }
    float GetTweakRadius() const { return m_fTweakRadius; }
    float GetOffset() const { return m_fOffset; }
    int GetDeformType() const { return m_nDeformType; }
    float GetSmoothRadius() const { return m_fSmoothRadius; }
    bool GetCreateVolume() const { return m_bCreateVolume; }
    float GetBend() const { return m_fBend; }
    float GetBulge() const { return m_fBulge; }
    float GetScale() const { return m_fScale; }
    float GetScaleFalloff() const { return m_fScaleFalloff; }
    bool GetFlip() const { return m_bFlip; }
    float GetReferenceScale() const { return m_fReferenceScale; }
    bool GetLightOptimization() const { return m_bLightOptimization; }

    // Clears the result flag; with bPlacementChanged (the drop point, its
    // frame or the map radius changed) the region and the join as well.
    void Invalidate(bool bPlacementChanged = false);

    // ---- Validation and results ----------------------------------------------------------

    // The paste region and the join; true when they are current.
    bool ValidateMeshes();
    // Brings the whole result up to date; true when it is valid.
    bool Validate();
    // Builds the smoothing band around the region (once per band).
    void ValidateSmoothROI();
    // Prepares the thin-plate solve of the band (once per band).
    void SetupSmoothingConstraints();
    // Lifts the deformer's rim targets by offset x base size along the drop normal.
    void ApplyBoundaryOffset();

    // Validates; StatusValid when the result is valid, StatusInvalid otherwise.
    int GetStatus();
    // Validates and stores the outcome in *pbValid. The band mesh in band mode,
    // otherwise the merged mesh after a success, an empty mesh after a failure
    // that set it, and null otherwise.
    const VFTriangleMesh* GetResultMesh(bool* pbValid = nullptr);
    // Validates; the base triangles the paste replaces (the band's and the
    // region's in band mode, the region's otherwise).
    const BitSet& GetReplacedTriangles();
    // Validates; the box of the replaced triangles (the region's, in band mode
    // grown by the band's).
    Wm4::AxisAlignedBox3f GetRegionBounds();

    // ---- Commit (MeshPasteCommit.cpp) -----------------------------------------------------
    //
    // The replaced triangles go, the pasted region comes in their place welded
    // onto the remaining surface along its rim, with its UV layer, materials
    // and groups, all recorded in one MeshChange (and, when the base has a
    // material set, one material-set change) added to the surface change.

    // The name of the temporary material that marks the rebuilt surface and
    // the join among the region's UV triangles.
    static const char* const StitchMaterialName;

    // Validates, then ComputeChange on the bound base. Afterwards the operator
    // has no base, whatever the outcome: bind it again before further use.
    bool GetChange(SurfaceChange& change);
    // False, leaving the surface and the change untouched, when the result is
    // not valid or the region cannot be built.
    bool ComputeChange(GSurface& surface, SurfaceChange& change);
    // The pasted region as a compact surface of its own (normals, one UV layer,
    // a material set with the stitch material) and the pairs (base vertex,
    // region vertex) of its outer rim, in rim order.
    bool BuildReplacementRegion(GSurface& region, std::vector<unsigned>& vBaseVertices,
                                std::vector<unsigned>& vRegionVertices);
    // Caps the part's open side when the part's triangles (those whose id
    // stays valid back through every map, GetOld, in list order) have exactly
    // one boundary loop. The cap takes the group of the last other triangle
    // and, as second group, the part's group (it is inside).
    static void CloseVolume(VFTriangleMesh& mesh, const std::vector<const IDMap*>& vMaps);

    // ---- Read access for the commit, the drop tool and tests ------------------------------

    bool AreMeshesValid() const { return m_bMeshesValid; }
    bool IsResultValid() const { return m_bResultValid; }
    bool IsBandMode() const { return m_bBandMode; }
    bool AreBandConstraintsSet() const { return m_bBandConstraintsSet; }
    GSurface* GetBaseSurface() const { return m_pBaseSurface; }
    const BitSet& GetRegionTriangles() const { return m_RegionBits; }
    const BitSet& GetBandTriangles() const { return m_BandBits; }
    const std::vector<Wm4::Vector2f>& GetRegionPolygon() const { return m_vRegionPolygon; }
    // The region polygon as last handed to the mask (scaled by ratio x tweak radius).
    const std::vector<Wm4::Vector2f>& GetScaledRegionPolygon() const { return m_vScaledPolygon; }
    const Wm4::Vector2f& GetUVCentre() const { return m_vUVCentre; }
    const Wm4::AxisAlignedBox2f& GetUVBox() const { return m_UVBox; }
    float GetScaleRatio() const { return m_fScaleRatio; }
    float GetBaseSize() const { return m_fBaseSize; }
    unsigned GetFallbackGroup() const { return m_nFallbackGroup; }
    const IMesh::UVSet& GetMapUVs() const { return m_MapUVs; }
    const GSurface& GetWorkingPartSurface() const { return *m_pWorkingPart; }
    const VFTriangleMesh& GetPartMesh() const { return m_PartMesh; }
    const PartBoundary& GetWorkingBoundary() const { return m_WorkingBoundary; }
    const IDMap& GetGroupMap() const { return m_GroupMap; }
    COILSDeformer& GetDeformer() { return m_Deformer; }
    const VFTriangleMesh& GetRegionMesh() const { return m_RegionMesh; }
    const IDMap& GetRegionVertexMap() const { return m_RegionVertexMap; }
    const std::set<unsigned>& GetRegionGroups() const { return m_RegionGroups; }
    UVJoinMesher& GetJoinMesher() { return *m_pJoinMesher; }
    const std::vector<Frame3f>& GetRimFrames() const { return m_vRimFrames; }
    const VFTriangleMesh& GetBandMesh() const { return m_BandMesh; }
    const IDMap& GetBandVertexMap() const { return m_BandVertexMap; }
    const IDMap& GetPartToBandMap() const { return m_PartToBandMap; }
    unsigned GetBandOuterVertex() const { return m_nBandOuterVertex; }
    const std::vector<unsigned>& GetFixedVertices() const { return m_vFixedVertices; }
    const std::vector<unsigned>& GetFreeVertices() const { return m_vFreeVertices; }
    const ThinPlateDeformer& GetThinPlateDeformer() const { return m_ThinPlate; }

    // Replaces the join mesher (tests count or fake the join with it).
    void SetJoinMesher(std::unique_ptr<UVJoinMesher> pMesher);

private:
    void ClearMeshesValid();
    void HandSettingsToDeformer();
    void SetUpDeformer();
    // Steps of ValidateMeshes.
    bool FindPasteRegion();
    void AddToRegion(unsigned tID, bool& bUVExpandOK);
    void CloseRegion(bool& bUVExpandOK);
    bool JoinPart();
    void AssignMergedGroups();
    bool SolveBand();
    // Commit helpers (MeshPasteCommit.cpp).
    void FillRegionUVLayer(GSurface& region, const IDMap& partToRegionTriangles, const IDMap* pRegionToSource);
    void ForgetBase();
    double Seconds(std::chrono::steady_clock::time_point start) const;

    // Settings.
    bool m_bOptimize;
    float m_fTweakRadius;
    float m_fOffset;
    int m_nDeformType;
    float m_fSmoothRadius;
    bool m_bCreateVolume;
    float m_fBend;
    float m_fBulge;
    float m_fScale;
    float m_fScaleFalloff;
    bool m_bFlip;
    float m_vDeformerValues[3];
    float m_fReferenceScale;
    float m_fStoredReferenceScale;
    bool m_bLightOptimization;

    // Base inputs.
    GSurface* m_pBaseSurface;
    VFTriangleMesh* m_pBaseMesh;
    MeshPolygons* m_pBasePolygons;
    float m_fBaseSize;
    MeshExpMap* m_pExpMap;
    IMesh::UVSet m_MapUVs;  // exponential-map UV per base vertex

    DelaunayProjector m_Projector;

    // Paste region.
    VFMeshMask m_Mask;
    BitSet m_RegionBits;
    std::set<unsigned> m_RegionSet;
    Wm4::AxisAlignedBox3f m_RegionBox;
    Wm4::AxisAlignedBox3f m_BandBox;  // the region's box grown by the band
    unsigned m_nFallbackGroup;

    // Scale state.
    float m_fScaleRatio;

    // UV frame of the part boundary.
    Wm4::AxisAlignedBox2f m_UVBox;
    Wm4::Vector2f m_vUVCentre;
    std::vector<Wm4::Vector2f> m_vRegionPolygon;
    std::vector<Wm4::Vector2f> m_vScaledPolygon;
    Wm4::Vector2f m_vInteriorPoint;

    // Part unchanged and working part.
    std::unique_ptr<GSurface> m_pKeptPart;
    PartBoundary m_KeptBoundary;
    std::unique_ptr<GSurface> m_pWorkingPart;
    VFTriangleMesh m_PartMesh;
    MeshPolygons m_PartPolygons;
    IDMap m_GroupMap;
    PartBoundary m_WorkingBoundary;

    COILSDeformer m_Deformer;
    std::unique_ptr<UVJoinMesher> m_pJoinMesher;

    // Smoothing band.
    ThinPlateDeformer m_ThinPlate;
    BitSet m_BandBits;
    VFTriangleMesh m_BandMesh;
    IDMap m_BandVertexMap;
    IDMap m_BandMergedTriangleMap;
    IDMap m_PartToBandMap;
    MeshPolygons m_BandPolygons;
    unsigned m_nBandOuterVertex;
    std::vector<unsigned> m_vFixedVertices;
    std::vector<unsigned> m_vFreeVertices;

    // Region copy.
    VFTriangleMesh m_RegionMesh;
    IDMap m_RegionVertexMap;
    std::set<unsigned> m_RegionGroups;

    // Rim.
    std::vector<Frame3f> m_vRimFrames;

    // State.
    bool m_bPartSet;
    bool m_bMeshesValid;
    bool m_bResultValid;
    bool m_bBandMode;
    bool m_bBandConstraintsSet;

    VFTriangleMesh m_EmptyMesh;
    const VFTriangleMesh* m_pResultMesh;
};

}  // namespace xgm
