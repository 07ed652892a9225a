#pragma once
// The region extrusion operator behind the Extrude tool: every selected
// region is lifted off the surface by a signed distance along a chosen
// direction and joined to the surface it left by side walls of n rows of
// triangles, n = ceil(|offset x density| / the region's mean boundary edge
// length) + 1 (at most MaxWallRows). Harden above 0 adds one crease ring near
// each rim of the walls (harden 1: at 1 % of a row height). A region whose
// boundary runs entirely along open boundaries of the mesh (an open patch) is
// thickened into a closed shell instead: a displaced copy joined to the patch
// along every loop. A region without a boundary (a whole closed shell) is
// moved like a cap, with nothing to wall.
//
// Each region's EditMesh (the region grown by one ring of triangles) is
// edited and replaces that area of the surface. The cap comes off every
// triangle outside it, also where another shell touches it at a vertex
// alone; only the patch of an open patch is copied and turned. The moved cap
// triangles are the edit's output. Faces of an interior surface (a back face group) are
// refused with "Cannot perform extrude on interior surface faces".
//
// Direction modes: 2 the region's area-weighted normal; 3 the given
// direction as it is; 4, 5, 6 the X, Y and Z axes; any other value each
// triangle's own normal. End mode 1 (with a direction mode of 2 or more) lays
// the cap on the plane through the region centroid moved by the offset.
//
// A typed distance is kept within MaxOffsetPerBoundsDiagonal diagonals of the
// surface's box and the density within [0, MaxDensity], so that no value
// asks for an unbounded mesh.

#include <set>
#include <vector>

#include "Operators/MultiComponentMeshEdit.h"
#include "geometry/Frame3.h"

namespace xgm {

class SurfaceExtruder : public MultiComponentMeshEdit
{
public:
    struct ExtrudeROI
    {
        /// The component's boundary loops, ROIMesh vertex ids.
        std::vector<ROILoop> vLoops;
        /// Per loop, the loop of the moved cap (or of the shell's copy), EditMesh ids.
        std::vector<std::vector<unsigned>> vNewLoops;
        /// The component's triangles as ROIMesh (and EditMesh) ids: the cap.
        std::set<unsigned> sTriangles;
        /// Mean boundary edge length of the last loop (mean edge length without loops).
        float fMeanEdgeLength = 0.0f;
        Wm4::Vector3f vMeanNormal = Wm4::Vector3f::UNIT_Z;
        Wm4::Vector3f vCentroid = Wm4::Vector3f::ZERO;
        /// The ROIMesh vertex farthest from the boundary, its normal and position.
        unsigned nCenterVertex = IMesh::InvalidID;
        Wm4::Vector3f vCenterNormal = Wm4::Vector3f::UNIT_Z;
        Wm4::Vector3f vCenterPosition = Wm4::Vector3f::ZERO;
        /// Two new face group ids kept for this region.
        unsigned nWallGroup = 0;
        unsigned nSpareGroup = 0;
        /// Every loop edge is an open boundary edge of the surface.
        bool bOpenPatch = true;
        /// The wall triangles of the latest edit, EditMesh ids.
        std::vector<unsigned> vNewTriangles;
        /// Rows of wall triangles of the latest edit (crease rings not counted).
        int nWallRows = 0;
    };

    /// Side walls never get more rows than this.
    static constexpr int MaxWallRows = 1000;
    /// The density factor never exceeds this.
    static constexpr float MaxDensity = 1000.0f;
    /// The offset stays within this many diagonals of the surface's bounding box.
    static constexpr float MaxOffsetPerBoundsDiagonal = 10.0f;

    SurfaceExtruder() = default;
    ~SurfaceExtruder() override = default;

    /// Non-finite values are ignored; with a surface, clamped to
    /// MaxOffsetPerBoundsDiagonal diagonals of its bounding box.
    void SetOffset(float fOffset);
    /// Clamped to [0, MaxDensity] (NaN stores 0).
    void SetDensity(float fDensity);
    /// Clamped to [0, 1] (NaN stores 0).
    void SetHarden(float fHarden);
    void SetDirectionType(int nType, const Wm4::Vector3f& vDirection);
    /// The frame is kept for the caller; no computation reads it.
    void SetEndType(int nType, const Frame3f& endFrame);
    void SetPreserveGroups(bool bPreserve);
    /// The tool's names of the same setters.
    void SetDirectionMode(int nMode, const Wm4::Vector3f& vDirection) { SetDirectionType(nMode, vDirection); }
    void SetEndMode(bool bFlat, const Frame3f& endFrame) { SetEndType(bFlat ? 1 : 0, endFrame); }

    /// Defaults once the regions are known: density 1, harden 0, region
    /// normal direction, offset end, and an offset of twice the regions' mean
    /// boundary edge length in steps of 0.001; returns the offset.
    float InitializeDefaults();
    float InitializeParameters() { return InitializeDefaults(); }

    float GetOffset() const { return m_fOffset; }
    float GetDensity() const { return m_fDensity; }
    float GetHarden() const { return m_fHarden; }
    int GetDirectionType() const { return m_nDirectionType; }
    const Wm4::Vector3f& GetDirection() const { return m_vDirection; }
    int GetEndType() const { return m_nEndType; }
    bool GetPreserveGroups() const { return m_bPreserveGroups; }
    float GetMeanEdgeLength() const { return m_fMeanEdgeLength; }
    const std::vector<ExtrudeROI>& GetExtrudeROIs() const { return m_vExtrudeROIs; }

    /// Region i's centre vertex position (the tool's handle sits there);
    /// the origin for an index beyond the regions.
    Wm4::Vector3f GetRegionCenter(unsigned i) const;
    Wm4::Vector3f GetRegionBasePoint(unsigned i) const { return GetRegionCenter(i); }
    Wm4::Vector3f GetRegionNormal(unsigned i) const;
    Wm4::Vector3f GetRegionCenterNormal(unsigned i) const;

    /// ceil(|offset x density| / mean edge) + 1, at most MaxWallRows; 1 for a
    /// mean edge that is not positive.
    static int WallRowCount(float fOffset, float fDensity, float fMeanEdgeLength);
    /// The distance of the crease rings from the rims for n rows.
    static float CreaseDistance(float fOffset, float fHarden, int nRows);

    bool FinalizeEdit(unsigned nROI) override;
    bool AllowMeshBoundaryEdges() override { return true; }
    bool AllowMeshBoundaryVertices() override { return true; }
    bool ReportsOutputTriangles() override { return true; }
    bool PreserveUVs() override { return true; }
    bool ValidateComponents(std::string& sError) override;
    void ExpandROI(ComponentInfo& component, ROI& roi) override;
    void ResizeROIData(unsigned nCount) override;
    bool InitializeEditROI(EditROI& eroi, unsigned nROI) override;
    bool ApplyEdit(EditROI& eroi, unsigned nROI) override;
    using MultiComponentMeshEdit::GetOutputTriangles;
    void GetOutputTriangles(EditROI& eroi, unsigned nROI, std::vector<unsigned>& vTriangles) override;
    bool UpdateUVMaterial(unsigned /*nROI*/, SurfaceChange* /*pChange*/) override { return true; }

protected:
    Wm4::Vector3f TriangleDirection(const VFTriangleMesh& mesh, unsigned tID, const ExtrudeROI& x) const;
    void MoveCorners(Wm4::Vector3f vCorners[3], const Wm4::Vector3f& vDirection, const ExtrudeROI& x) const;
    bool ApplyDetached(VFTriangleMesh& mesh, ExtrudeROI& x);
    bool ApplyClosedShell(VFTriangleMesh& mesh, ExtrudeROI& x);
    /// Rows of triangles from vStart[k] to vEnd[k] over every chain edge
    /// (k, k + 1 modulo the length) whose flag is set, one band wound one
    /// way against the triangles on the vEnd side (most of them, where they
    /// disagree); appended to vOut in group nGroup (IMesh::InvalidID: group 0
    /// kept).
    void BuildWall(VFTriangleMesh& mesh, const std::vector<unsigned>& vStart, const std::vector<unsigned>& vEnd,
                   const std::vector<char>& vUseEdge, int nRows, float fCreaseFraction, unsigned nGroup,
                   std::vector<unsigned>& vOut) const;

    float m_fOffset = 0.1f;
    float m_fDensity = 1.0f;
    float m_fHarden = 0.0f;
    int m_nDirectionType = 0;
    Wm4::Vector3f m_vDirection = Wm4::Vector3f::ZERO;
    int m_nEndType = 0;
    Frame3f m_EndFrame;
    bool m_bPreserveGroups = false;
    float m_fMeanEdgeLength = 0.0f;
    std::vector<ExtrudeROI> m_vExtrudeROIs;
    std::vector<Wm4::Vector3f> m_vPositionSums;
    std::vector<unsigned> m_vPositionCounts;
};

}  // namespace xgm
