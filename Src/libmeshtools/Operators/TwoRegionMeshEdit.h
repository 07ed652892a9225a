#pragma once
// The common part of the operators that connect exactly two selected regions
// with new faces (BoundaryBridge, RegionHandle): the per-region record, the
// "refine" and "flip" parameters, the region initialisation and the commit.
//
// The connection is always built inside region 1's EditMesh after region 0's
// EditMesh has been appended to it; region 0's EditMesh is then emptied. The
// commit removes both regions' triangles from the surface and inserts region
// 1's EditMesh as one MeshChange, re-using the surface vertices of both
// regions' boundary loops so that the result is joined without cracks. The
// faces the connection created become the new selection.
//
// The commit never reaches the surface unless both regions are valid, both
// were edited and the join of region 1 succeeded: a two-region commit must
// not remove triangles it does not re-insert.

#include <set>
#include <string>
#include <vector>

#include "Operators/MultiComponentMeshEdit.h"

namespace xgm {

class TwoRegionMeshEdit : public MultiComponentMeshEdit
{
public:
    struct ExtendedROI
    {
        /// The component's triangles as ROIMesh (= EditMesh) triangle ids.
        std::set<unsigned> vTriangles;
        /// The component's own loops, vertices as ROIMesh ids.
        std::vector<ROILoop> vLoops;
        /// Face group reserved on the surface for the faces made in this region.
        int nGroupID = -1;
    };

    TwoRegionMeshEdit();
    ~TwoRegionMeshEdit() override;

    /// Clamped to [0, 1]; invalidates the edit.
    void SetRefine(float fRefine);
    void SetFlip(bool bFlip);
    /// 0.5 and false, without invalidating.
    void ResetParameters();
    float GetRefine() const { return m_fRefine; }
    bool GetFlip() const { return m_bFlip; }

    const std::vector<ExtendedROI>& GetExtendedROIs() const { return m_vExtROIs; }

    bool PreserveUVs() override { return true; }
    void ResizeROIData(unsigned nCount) override;
    bool InitializeEditROI(EditROI& eroi, unsigned nROI) override;
    void PostInitializeEditROIs() override {}
    bool ComputeReplacementChange(SurfaceChange& change) override;
    /// On a textured surface the connection's new faces get a UV patch of
    /// their own in region 1's UV copy, with the texture the surface shows
    /// around them packed into the material set (recorded in the change).
    void AddNewFaceUVs(SurfaceChange& change);
    /// The weld of the joined edit's copies of both regions' loop vertices
    /// to the surface's own (edit id -> surface id); the welded edit ids go
    /// to vWelded in the order they were mapped.
    IDMap LoopWeldMap(std::vector<unsigned>& vWelded) const;
    /// The same commit without keeping its record (the base's per-region
    /// replacement would not join the regions).
    bool ApplyReplacement(GSurface& surface) override;

protected:
    /// The triangles of region 1's EditMesh that the connection created.
    virtual const std::vector<unsigned>& NewFaces() const = 0;
    virtual std::vector<unsigned>& NewFaces() = 0;
    /// The text the commit reports when a new face did not land in the surface.
    virtual const char* NewFaceCheckText() const = 0;
    /// Whether region 1's EditMesh is inserted densely renumbered.
    virtual bool CompactBeforeInsert() const = 0;
    /// Whether the regions' UV triangles leave every UV layer (else layer 0).
    virtual bool RemoveFromEveryUVLayer() const = 0;

    /// Empties m_FirstToSecondMap and appends region 0's EditMesh to region
    /// 1's (filling the map), and region 0's carried UV triangles to region
    /// 1's UV copy at the appended triangles' ids.
    void AppendFirstRegion();
    /// Both regions valid and their records filled (region 0 edited before).
    bool BothRegionsReady() const;

    float m_fRefine = 0.5f;
    bool m_bFlip = false;
    std::vector<ExtendedROI> m_vExtROIs;
    IDMap m_FirstToSecondMap{IDMap::Sparse};
    /// Region 0 UVEditMesh vertex -> region 1 UVEditMesh vertex.
    IDMap m_UVFirstToSecondMap{IDMap::Sparse};
};

}  // namespace xgm
