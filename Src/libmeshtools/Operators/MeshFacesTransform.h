#pragma once
// The face transform operator behind the face transform tool: every selected
// region is cut free from the rest of the surface along its boundary loops,
// moved, turned and scaled about a pivot frame, and joined back to the loop
// that stayed by a strip of rows of new triangles (with two bevel rows when
// hardened). A loop that runs along the surface's open boundary is joined by
// open strips between its open-boundary edges, or, with the fix-boundary
// option, by one closed strip (temporary fins make those edges interior while
// the strip is built). Each strip gets a face group of its own and the
// selection's faces stay the selection.
//
// On a textured surface the strips get UVs along the loop at the texel density
// of the surface around it and, when the edit is finalized, a texture of their
// own: the surface colour sampled along the loop that stayed, spread across the
// strip, packed into the material set when the change is built.
//
// Regions are edited one at a time (the scratch fields are shared); the
// transform of every region resets whenever the regions are recomputed.

#include <memory>
#include <set>
#include <vector>

#include "Operators/MultiComponentMeshEdit.h"
#include "geometry/Frame3.h"
#include "geometry/GenericLinearFunctions.h"
#include "geometry/Vec4Functions.h"
#include "mesh/core/IDMap.h"
#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class Image;

/// The colour of a join strip's texture at a UV point: the ramp of loop
/// colours at u x m_fScale (v plays no part).
class JoinMeshSampleFunction : public IFunctionUVToVec4
{
public:
    JoinMeshSampleFunction() = default;
    ~JoinMeshSampleFunction() override = default;

    using IFunctionUVToVec4::Evaluate;
    Wm4::Vector4f Evaluate(float u, float v) const override;

    GenericLerpFunction m_Lerp;
    /// Set by the owner before the first evaluation.
    float m_fScale = 1.0f;
};

class MeshFacesTransform : public MultiComponentMeshEdit
{
public:
    struct JoinLoop
    {
        /// Loop vertices that stay with the unselected side (EditMesh ids).
        std::vector<unsigned> vFixedVertices;
        /// Their duplicates, in the same order, which move with the selection.
        std::vector<unsigned> vMovedVertices;
        /// The whole closed loop (false: an open run of it).
        bool bClosed = true;
        /// EditMesh (and UVEditMesh) triangles of the strip.
        std::vector<unsigned> vJoinTriangles;
        /// UVEditMesh vertices of the strip's first and last rows.
        std::vector<std::vector<unsigned>> vUVBorderRows;
        /// The strip's texture, made when the edit is finalized.
        std::shared_ptr<Image> pImage;
        /// UV length (texels of the surface's maps) per unit of length along the loop.
        float fUVScale = 0.0f;
        /// Texels per UV unit the strip's UVs were normalised to with pImage.
        unsigned nTextureSize = 0;
    };

    struct TransformROI
    {
        /// The selected triangles, ROIMesh (= EditMesh) ids.
        std::set<unsigned> sTriangles;
        /// The selection's boundary loops, vertex ids in ROIMesh.
        std::vector<ROILoop> vLoops;
        /// Mean edge length of the last loop.
        float fLoopEdgeLength = 0.0f;
        Wm4::Vector3f vCentroid = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
        Wm4::Vector3f vNormal = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
        Frame3f Frame;
        Wm4::Vector3f vTranslation = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
        Wm4::Vector3f vScale = Wm4::Vector3f(1.0f, 1.0f, 1.0f);
        Wm4::Matrix3f mRotation = Wm4::Matrix3f::IDENTITY;
        std::vector<JoinLoop> vJoins;
    };

    /// Strips never get more regular rows than this.
    static constexpr int MaxRows = 100;

    MeshFacesTransform();
    ~MeshFacesTransform() override;

    // ---- Parameters ------------------------------------------------------------------

    /// Defaults once the regions are valid (harden 0, shared frame and origin,
    /// scaling along the pivot frame, no boundary fix); the mean of the
    /// regions' loop edge lengths, which it keeps and returns.
    float InitializeParameters();
    /// Clamped to [0, 1] (a value that is not a number counts as 0).
    void SetHarden(float fHarden);
    void SetFixBoundary(bool bFix);
    /// 1: scale along the pivot frame's axes; other values: along the world axes.
    void SetPivotFrameMode(int nMode);
    void SetSharedFrame(bool bShared);
    void SetUseSharedOrigin(bool bUse);
    /// Every region's transform.
    void SetTranslation(const Wm4::Vector3f& vTranslation);
    void SetScale(const Wm4::Vector3f& vScale);
    void SetRotation(const Wm4::Matrix3f& mRotation);
    /// Region nROI's transform (nothing for an index beyond the regions).
    void SetTranslation(unsigned nROI, const Wm4::Vector3f& vTranslation);
    void SetScale(unsigned nROI, const Wm4::Vector3f& vScale);
    void SetRotation(unsigned nROI, const Wm4::Matrix3f& mRotation);
    /// Region nROI's transform; the identity transform beyond the regions.
    Wm4::Vector3f GetTranslation(unsigned nROI) const;
    Wm4::Vector3f GetScale(unsigned nROI) const;
    Wm4::Matrix3f GetRotation(unsigned nROI) const;

    float GetHarden() const { return m_fHarden; }
    bool GetFixBoundary() const { return m_bFixBoundary; }
    int GetPivotFrameMode() const { return m_nPivotFrameMode; }
    bool GetSharedFrame() const { return m_bSharedFrame; }
    bool GetUseSharedOrigin() const { return m_bUseSharedOrigin; }
    float GetAvgLoopEdgeLength() const { return m_fAvgLoopEdgeLength; }
    const Frame3f& GetSharedFrameValue() const { return m_SharedFrame; }
    const std::vector<TransformROI>& GetTransformROIs() const { return m_vTransformROIs; }

    /// The pivot frame the tool shows.
    Frame3f GetPivotFrame() const;
    /// The pivot frame turned by region 0's rotation and moved by its translation.
    Frame3f GetTransformedPivotFrame() const;
    /// The smallest and largest dot(axis, p) over the vertices of the selected
    /// triangles on the surface (every region with a shared frame, else region
    /// 0); the largest double and its negative without any.
    void GetExtentsAlongAxis(const Wm4::Vector3f& vAxis, double& fMin, double& fMax) const;

    /// Rows of a strip: avgDist / loop edge length, truncated, within [1, MaxRows].
    static int RowCount(float fAvgDist, float fLoopEdgeLength);
    /// Bevel width of a strip from the mean join distance, the rows, the
    /// harden value and the largest vertex displacement.
    static float BevelWidth(float fAvgDist, int nRows, float fHarden, float fMaxDisplacement);

    // ---- Hooks -------------------------------------------------------------------------

    bool FinalizeEdit(unsigned nROI) override;
    bool AllowMeshBoundaryEdges() override { return true; }
    bool AllowMeshBoundaryVertices() override { return true; }
    bool ReportsOutputTriangles() override { return true; }
    bool PreserveUVs() override { return true; }
    void ExpandROI(ComponentInfo& component, ROI& roi) override;
    void ResizeROIData(unsigned nCount) override;
    bool InitializeEditROI(EditROI& eroi, unsigned nROI) override;
    void PostInitializeEditROIs() override;
    bool ApplyEdit(EditROI& eroi, unsigned nROI) override;
    using MultiComponentMeshEdit::GetOutputTriangles;
    void GetOutputTriangles(EditROI& eroi, unsigned nROI, std::vector<unsigned>& vTriangles) override;
    bool UpdateUVMaterial(unsigned nROI, SurfaceChange* pChange) override;

protected:
    /// The joins of a loop: the whole loop, or its open runs between
    /// open-boundary edges of mesh.
    void AddLoopJoins(const VFTriangleMesh& mesh, const ROILoop& loop, std::vector<JoinLoop>& vJoins) const;
    /// Fins on the loop's open-boundary edges; their triangle ids are appended.
    void AppendBoundaryFins(VFTriangleMesh& mesh, const ROILoop& loop, std::vector<unsigned>& vFins) const;
    /// A triangle on edge a-b and a new vertex at its midpoint, wound against
    /// the edge's existing triangle.
    static unsigned AppendBoundaryFin(VFTriangleMesh& mesh, unsigned a, unsigned b);
    /// The pivot frame and motion of region nROI (step 6 of the edit).
    void GetRegionMotion(unsigned nROI, Frame3f& frame, Wm4::Vector3f& vTranslation, Wm4::Vector3f& vScale,
                         Wm4::Matrix3f& mRotation) const;
    /// Moves the selected faces; the largest displacement.
    float MoveRegion(EditROI& eroi, unsigned nROI);
    /// The strip texture of one join.
    void BuildJoinImage(unsigned nROI, JoinLoop& join, unsigned nTextureSize);

    float m_fHarden = 0.0f;
    float m_fAvgLoopEdgeLength = 0.0f;
    std::vector<TransformROI> m_vTransformROIs;
    int m_nPivotFrameMode = 1;
    bool m_bUseSharedOrigin = true;
    bool m_bSharedFrame = true;
    Frame3f m_SharedFrame;
    std::vector<unsigned> m_vVertices;
    std::vector<Wm4::Vector3f> m_vNewPositions;
    IDMap m_DuplicateMap{IDMap::Sparse};
    bool m_bFixBoundary = false;
};

}  // namespace xgm
