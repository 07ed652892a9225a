#pragma once
// The primitive fitting operator behind the fit primitive tool: for every
// selected region (or once for all of them together) a simple shape of the
// chosen type is fitted to the region's geometry: a square or rectangle in the
// best plane, a capped cylinder, a sphere, a disc, a linear sweep of the convex
// cross-section along the cylinder axis, or the convex hull. The user can move,
// turn and scale each fitted primitive. The primitive is added to the region's
// edit mesh as a separate shell (the region's own triangles stay) and its
// triangles become the output triangles, so they are the selection after the
// change.
//
// A record's primitive is fitted once and kept: moving, turning or scaling it
// re-inserts the kept primitive with the new transform (rectangle, cylinder and
// sweep also refresh their geometry on every run). Changing the type or the
// single-primitive switch clears every fit; recomputing the regions resets the
// records and the user transforms.
//
// A best-fit sphere of faces that determine none (in one plane, or so nearly
// that the sphere would exceed Wm4::MaxSphereRadiusToExtent times their
// extent) leaves its record without a primitive and with a refusal, which the
// tool reports on accept (GetFitRefusal).

#include <set>
#include <string>
#include <vector>

#include "Operators/MultiComponentMeshEdit.h"
#include "geometry/Frame3.h"
#include "mesh/core/VFTriangleMesh.h"
#include "wm4/Wm4Box3.h"
#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class FitPrimitive : public MultiComponentMeshEdit
{
public:
    enum PrimitiveType
    {
        Square = 0,
        Rectangle = 1,
        Cylinder = 2,
        SphereFromPlane = 3,
        SphereBestFit = 4,
        DiscFromPlane = 5,
        LinearSweep = 6,
        ConvexHull = 7
    };

    // Sample sets above this size skip the minimum-volume box.
    static constexpr size_t MaxMinBoxSamples = 5000;

    struct FitROI
    {
        std::set<unsigned> vTriangles;  // the component's triangles in ROIMesh ids
        float fMeanEdgeLength = 0.0f;
        Wm4::Vector3f vCentroid = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
        Wm4::Vector3f vMeanNormal = Wm4::Vector3f(0.0f, 0.0f, 1.0f);
        VFTriangleMesh PrimitiveMesh;               // the fit in its fitted pose
        std::vector<unsigned> vPrimitiveTriangles;  // EditMesh ids after the last run
        double fCylinderRadius = 0.0;
        double fCylinderHeight = 0.0;
        bool bFitted = false;
        Frame3f PrimitiveFrame;
        bool bRotationBaked = false;
        Wm4::Vector3f vTransformOrigin = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
        Wm4::Vector3f vTranslation = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
        Wm4::Vector3f vScale = Wm4::Vector3f(1.0f, 1.0f, 1.0f);
        Wm4::Matrix3f mRotation = Wm4::Matrix3f::ZERO;
        // Why the fit of the current type made no primitive ("" when it made
        // one): the faces do not determine the shape asked for.
        std::string sRefusal;
    };

    // The refusal of a best-fit sphere: its faces lie in one plane, or too
    // nearly so for a sphere of bounded size.
    static constexpr const char* NoBestFitSphereText =
        "No sphere fits the selected faces: they lie in one plane, or so nearly in one that the best-fit sphere "
        "would be more than a thousand times their size. Select faces that curve, or choose another primitive type.";

    // The refusal of a convex hull: the faces' corners lie in one plane or on
    // one line, so their hull encloses no volume.
    static constexpr const char* NoConvexHullText =
        "No convex hull fits the selected faces: their corners lie in one plane, or on one line, so their hull "
        "encloses no volume. Select faces that enclose a volume, or choose another primitive type.";
    // The refusal of a linear sweep: seen along the sweep's axis the faces'
    // corners lie on one line, so the cross-section has no area; or the faces
    // have no extent along the axis.
    static constexpr const char* NoSweepText =
        "No sweep fits the selected faces: seen along the sweep's axis their corners lie on one line, or they have "
        "no length along it, so the sweep would enclose no volume. Select faces that curve around the axis, or "
        "choose another primitive type.";

    FitPrimitive();
    ~FitPrimitive() override;

    // ---- Parameters ------------------------------------------------------------------

    // Primitive type 0 and single primitive off (no invalidation).
    void InitializeParameters();
    // The mean of the regions' mean edge lengths; also resets the parameters.
    float InitializeDefaults();

    void SetPrimitiveType(int nType);
    void SetSinglePrimitive(bool bSingle);
    int GetPrimitiveType() const { return m_nPrimitiveType; }
    bool GetSinglePrimitive() const { return m_bSinglePrimitive; }
    float GetMeanEdgeLength() const { return m_fMeanEdgeLength; }

    // Every record forgets its fit, so the next run fits again.
    void ResetPrimitives();

    // User transform of primitive i (out-of-range indices are ignored, getters
    // then give the identity transform).
    void SetPrimitiveRotation(unsigned i, const Wm4::Matrix3f& mRotation);
    void SetPrimitiveTranslation(unsigned i, const Wm4::Vector3f& vTranslation);
    void SetPrimitiveScale(unsigned i, const Wm4::Vector3f& vScale);
    Wm4::Matrix3f GetPrimitiveRotation(unsigned i) const;
    Wm4::Vector3f GetPrimitiveTranslation(unsigned i) const;
    Wm4::Vector3f GetPrimitiveScale(unsigned i) const;

    // The fitted frame, its origin (the fitted centre), and the frame turned by
    // the user rotation and moved by the user translation.
    Frame3f GetPrimitiveFrame(unsigned i) const;
    Wm4::Vector3f GetPrimitiveCenter(unsigned i) const;
    Frame3f GetTransformedFrame(unsigned i) const;
    Frame3f GetPrimitiveCurrentFrame(unsigned i) const { return GetTransformedFrame(i); }

    // 1 with single primitive on, else the number of regions.
    unsigned GetPrimitiveCount() const;
    // Why a primitive of the last run could not be fitted (the first refusal
    // of the fitted records), "" when every one was.
    std::string GetFitRefusal() const;

    // mesh = primitive i with the user's scale, rotation and translation.
    void GetTransformedPrimitive(unsigned i, VFTriangleMesh& mesh) const;
    void WritePrimitiveMesh(unsigned i, VFTriangleMesh& mesh) const { GetTransformedPrimitive(i, mesh); }

    const std::vector<FitROI>& GetFitROIs() const { return m_vFitROIs; }

    // ---- Fits (public for their tests) -------------------------------------------------

    // Samples of region nRegion (-1: every region): vertices with their normals
    // and/or triangle centroids with their unit normals.
    void CollectFitSamples(int nRegion, bool bVertices, bool bCentroids, std::vector<Wm4::Vector3d>& vSamples,
                           Wm4::Vector3d& vMean, Wm4::Vector3d& vNormal) const;
    // The minimum-volume box when there are at most MaxMinBoxSamples samples and
    // its centre lies in the axis-aligned box, else the Gaussian-fit box.
    static Wm4::Box3d ComputeSampleBox(const std::vector<Wm4::Vector3d>& vSamples);

    // ---- Hooks -------------------------------------------------------------------------

    bool FinalizeEdit(unsigned nROI) override;
    void AppendPreviewMeshes(IPreviewMeshSink& sink) override;
    bool RequireDisjointROIs() override { return false; }
    bool RequireManifoldLoops() override { return false; }
    bool AllowMeshBoundaryEdges() override { return true; }
    bool AllowMeshBoundaryVertices() override { return true; }
    bool ReportsOutputTriangles() override { return true; }
    bool PreserveUVs() override { return true; }
    void ResizeROIData(unsigned nCount) override;
    bool InitializeEditROI(EditROI& eroi, unsigned nROI) override;
    bool ApplyEdit(EditROI& eroi, unsigned nROI) override;
    using MultiComponentMeshEdit::GetOutputTriangles;
    void GetOutputTriangles(EditROI& eroi, unsigned nROI, std::vector<unsigned>& vTriangles) override;

protected:
    int SampleRegion(unsigned i) const { return m_bSinglePrimitive ? -1 : int(i); }
    Frame3f PlaneFrame(const std::vector<Wm4::Vector3d>& vSamples, const Wm4::Vector3d& c,
                       const Wm4::Vector3d& vMeanNormal) const;
    void FitPlane(unsigned i, bool bSquare);
    void RefitRectangle(unsigned i);
    void FitCylinder(unsigned i);
    void RefitCylinder(unsigned i);
    void FitSphere(unsigned i, bool bFromPlane);
    void FitDisc(unsigned i);
    void FitSweep(unsigned i);
    void RefitSweep(unsigned i);
    void FitConvexHull(unsigned i);
    static void TransformPoint(const FitROI& f, Wm4::Vector3f& p, Wm4::Vector3f& n);

    int m_nPrimitiveType = 0;
    bool m_bSinglePrimitive = false;
    float m_fMeanEdgeLength = 0.0f;
    std::vector<FitROI> m_vFitROIs;
};

}  // namespace xgm
