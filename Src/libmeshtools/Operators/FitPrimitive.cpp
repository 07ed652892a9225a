/*
 * Fits a simple shape to the selected regions, one for each or a single one, and places it in the
 * edit mesh. InitializeEditROI measures a region and marks it unfitted; ApplyEdit then fits it
 * once, refits the types that depend on the user's rotation, and inserts a transformed copy of the
 * fitted mesh. The user's transform is kept beside that mesh, so changing it only invalidates the
 * edit, whereas a new type or single mode also discards the fit. The best-fit sphere, the sweep
 * and the hull can refuse, leaving an empty mesh and a text for GetFitRefusal.
 */
#include "Operators/FitPrimitive.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "Core/MeshToolsAssert.h"
#include "Operators/IPreviewMeshSink.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "wm4/Wm4ApprFits3.h"
#include "wm4/Wm4ApprPlaneFit3.h"
#include "wm4/Wm4ConvexHull2.h"
#include "wm4/Wm4Vector2.h"

namespace xgm {

namespace {

// Tolerance shared by the 2-D hull, the 3-D hull and the minimum box. RefitSweep also uses it as
// the smallest ratio of sweep length to profile width.
constexpr float kHullEpsilon = 1e-4f;

Wm4::Vector3f AsFloat(const Wm4::Vector3d& v)
{
    return Wm4::Vector3f(float(v[0]), float(v[1]), float(v[2]));
}

Wm4::Vector3d AsDouble(const Wm4::Vector3f& v)
{
    return Wm4::Vector3d(v[0], v[1], v[2]);
}

// Normalised v, or zero when v is shorter than 1e-12.
Wm4::Vector3d NormalizedOrZero(const Wm4::Vector3d& v)
{
    const double fLength = v.Length();
    return fLength < 1e-12 ? Wm4::Vector3d(0.0, 0.0, 0.0) : v / fLength;
}

void EstimatePrimitiveNormals(VFTriangleMesh& mesh)
{
    MeshUtils::EstimateNormals(mesh, 1, false);
}

// A tube of radius r and height h about centre C along unit axis A, capped.
void BuildCylinder(VFTriangleMesh& mesh, const Wm4::Vector3d& C, const Wm4::Vector3d& A, double r, double h,
                   Wm4::Vector3f& B1, Wm4::Vector3f& B2)
{
    const Wm4::Vector3f vAxis = AsFloat(A);
    // B1 and B2 go back to the caller, so the frame it stores has the very axes the tube was built
    // on. TransformPoint later scales along them.
    ComputePerpVectors(vAxis, B1, B2);
    GeneralizedCylinderGenerator gen;
    GeneralizedCylinderGenerator::Section section;
    section.fRadius = float(r);
    section.vAxisA = B1;
    section.vAxisB = B2;
    // The section is pushed twice with just its origin moved, so both ends share radius and axes.
    // With C at z = 0, A = +Z and h = 4 the ends lie at z = -2 and z = 2.
    section.vOrigin = AsFloat(C - A * (h * 0.5));
    gen.m_vSections.push_back(section);
    section.vOrigin = AsFloat(C + A * (h * 0.5));
    gen.m_vSections.push_back(section);
    gen.m_nSlices = 32;
    gen.m_bHalfStepOffset = false;
    gen.m_bCapStart = true;
    gen.m_bCapEnd = true;
    gen.Generate(mesh);
    EstimatePrimitiveNormals(mesh);
}

// The convex hull of the 2-D points as a counter-clockwise profile.
std::vector<Wm4::Vector2f> HullProfile(const std::vector<Wm4::Vector2d>& vPoints)
{
    std::vector<Wm4::Vector2f> vProfile;
    Wm4::ConvexHull2<double> hull(vPoints, double(kHullEpsilon));
    // Points that coincide or lie on one line span no polygon. RefitSweep takes the empty profile
    // as a reason to refuse.
    if (hull.GetDimension() != 2) {
        return vProfile;
    }
    for (int nIndex : hull.GetIndices()) {
        vProfile.emplace_back(float(vPoints[size_t(nIndex)][0]), float(vPoints[size_t(nIndex)][1]));
    }
    return vProfile;
}

// Sweeps the profile between two parallel sections and caps both ends. B1 and B2 must be the axes
// the profile's points were projected on, or the cross-section comes out turned against the
// samples.
void BuildSweep(VFTriangleMesh& mesh, const std::vector<Wm4::Vector2f>& vProfile, const Wm4::Vector3f& vStart,
                const Wm4::Vector3f& vEnd, float fRadius, const Wm4::Vector3f& B1, const Wm4::Vector3f& B2)
{
    SweepGenerator gen;
    gen.m_vProfile = vProfile;
    SweepGenerator::Section section;
    section.fRadius = fRadius;
    section.vAxisA = B1;
    section.vAxisB = B2;
    section.vOrigin = vStart;
    gen.m_vPath.push_back(section);
    section.vOrigin = vEnd;
    gen.m_vPath.push_back(section);
    gen.m_bCapStart = true;
    gen.m_bCapEnd = true;
    gen.Generate(mesh);
    EstimatePrimitiveNormals(mesh);
}

}  // namespace

FitPrimitive::FitPrimitive() = default;
FitPrimitive::~FitPrimitive() = default;

// ---- Parameters ----------------------------------------------------------------------

void FitPrimitive::InitializeParameters()
{
    m_nPrimitiveType = 0;
    m_bSinglePrimitive = false;
}

// Reads the fMeanEdgeLength that InitializeEditROI fills, so the regions must be set up first.
// Regions count equally whatever their size: means of 1 and 3 give 2. Type and single mode go back
// to their defaults as well.
float FitPrimitive::InitializeDefaults()
{
    double fSum = 0.0;
    for (const FitROI& f : m_vFitROIs) {
        fSum += f.fMeanEdgeLength;
    }
    m_fMeanEdgeLength = m_vFitROIs.empty() ? 0.0f : float(fSum / double(m_vFitROIs.size()));
    InitializeParameters();
    return m_fMeanEdgeLength;
}

// The stored fit belongs to the old type, so it goes along with the computed edit. The next fit in
// ApplyEdit also resets rotation, translation and scale.
void FitPrimitive::SetPrimitiveType(int nType)
{
    m_nPrimitiveType = nType;
    InvalidateEdit();
    ResetPrimitives();
}

// Dropping the fits also empties the meshes of later regions. In single mode ApplyEdit returns
// early for them without touching PrimitiveMesh, and AppendPreviewMeshes would go on showing an
// old one.
void FitPrimitive::SetSinglePrimitive(bool bSingle)
{
    m_bSinglePrimitive = bSingle;
    InvalidateEdit();
    ResetPrimitives();
}

// Leaves the frames and transforms alone, so the getters report the old values until ApplyEdit
// fits again.
void FitPrimitive::ResetPrimitives()
{
    for (FitROI& f : m_vFitROIs) {
        f.bFitted = false;
        f.sRefusal.clear();
        f.PrimitiveMesh.Clear(false);
    }
}

std::string FitPrimitive::GetFitRefusal() const
{
    // Single mode counts one primitive even without a region, hence the bound by the list's size.
    // A refusal stored for a region beyond the count is passed over.
    const size_t nCount = std::min(size_t(GetPrimitiveCount()), m_vFitROIs.size());
    for (size_t i = 0; i < nCount; ++i) {
        if (m_vFitROIs[i].bFitted && !m_vFitROIs[i].sRefusal.empty()) {
            return m_vFitROIs[i].sRefusal;
        }
    }
    return std::string();
}

// bFitted stays set, so the next ApplyEdit keeps the fit and applies the new rotation to it. The
// value replaces the former rotation instead of adding to it. An index past the end is ignored, as
// in the two setters below.
void FitPrimitive::SetPrimitiveRotation(unsigned i, const Wm4::Matrix3f& mRotation)
{
    if (i < m_vFitROIs.size()) {
        m_vFitROIs[i].mRotation = mRotation;
        InvalidateEdit();
    }
}

void FitPrimitive::SetPrimitiveTranslation(unsigned i, const Wm4::Vector3f& vTranslation)
{
    if (i < m_vFitROIs.size()) {
        m_vFitROIs[i].vTranslation = vTranslation;
        InvalidateEdit();
    }
}

void FitPrimitive::SetPrimitiveScale(unsigned i, const Wm4::Vector3f& vScale)
{
    if (i < m_vFitROIs.size()) {
        m_vFitROIs[i].vScale = vScale;
        InvalidateEdit();
    }
}

Wm4::Matrix3f FitPrimitive::GetPrimitiveRotation(unsigned i) const
{
    return i < m_vFitROIs.size() ? m_vFitROIs[i].mRotation : Wm4::Matrix3f::IDENTITY;
}

Wm4::Vector3f FitPrimitive::GetPrimitiveTranslation(unsigned i) const
{
    return i < m_vFitROIs.size() ? m_vFitROIs[i].vTranslation : Wm4::Vector3f(0.0f, 0.0f, 0.0f);
}

Wm4::Vector3f FitPrimitive::GetPrimitiveScale(unsigned i) const
{
    return i < m_vFitROIs.size() ? m_vFitROIs[i].vScale : Wm4::Vector3f(1.0f, 1.0f, 1.0f);
}

Frame3f FitPrimitive::GetPrimitiveFrame(unsigned i) const
{
    return i < m_vFitROIs.size() ? m_vFitROIs[i].PrimitiveFrame : Frame3f();
}

Wm4::Vector3f FitPrimitive::GetPrimitiveCenter(unsigned i) const
{
    return GetPrimitiveFrame(i).GetOrigin();
}

// Carries rotation and translation but no scale. Once RefitCylinder has absorbed the transform,
// both are neutral and the result is the stored frame.
Frame3f FitPrimitive::GetTransformedFrame(unsigned i) const
{
    if (i >= m_vFitROIs.size()) {
        return Frame3f();
    }
    const FitROI& f = m_vFitROIs[i];
    Frame3f frame = f.PrimitiveFrame;
    frame.Rotate(f.mRotation, true);
    frame.SetOrigin(f.vTranslation, true);
    return frame;
}

unsigned FitPrimitive::GetPrimitiveCount() const
{
    return m_bSinglePrimitive ? 1u : unsigned(m_vROIs.size());
}

// Works on a copy, so PrimitiveMesh keeps its fitted shape. It goes through the same
// TransformPoint as ApplyEdit, so while the edit is current the result matches what the edit mesh
// received.
void FitPrimitive::GetTransformedPrimitive(unsigned i, VFTriangleMesh& mesh) const
{
    mesh.Clear(false);
    if (i >= m_vFitROIs.size()) {
        return;
    }
    const FitROI& f = m_vFitROIs[i];
    mesh.Copy(f.PrimitiveMesh, false);
    const unsigned nMax = mesh.GetMaxVertexID();
    for (unsigned vID = 0; vID < nMax; ++vID) {
        if (!mesh.IsVertex(vID)) {
            continue;
        }
        Wm4::Vector3f p, n;
        mesh.GetVertex(vID, p, &n);
        TransformPoint(f, p, n);
        mesh.SetVertex(vID, p, &n);
    }
}

// ---- Samples and boxes ---------------------------------------------------------------

void FitPrimitive::CollectFitSamples(int nRegion, bool bVertices, bool bCentroids,
                                     std::vector<Wm4::Vector3d>& vSamples, Wm4::Vector3d& vMean,
                                     Wm4::Vector3d& vNormal) const
{
    vSamples.clear();
    Wm4::Vector3d vSum(0.0, 0.0, 0.0), vNormalSum(0.0, 0.0, 0.0);
    unsigned nFirst = 0, nLast = unsigned(m_vROIs.size());
    // A negative region takes all regions. An index past the end gives an empty range: with 3
    // regions and nRegion 5, nFirst is 5 and nLast is 3, so the loop does not run.
    if (nRegion >= 0) {
        nFirst = unsigned(nRegion);
        nLast = std::min(nLast, nFirst + 1);
    }
    for (unsigned r = nFirst; r < nLast; ++r) {
        const VFTriangleMesh& mesh = m_vROIs[r].ROIMesh;
        if (bVertices) {
            const unsigned nMax = mesh.GetMaxVertexID();
            for (unsigned vID = 0; vID < nMax; ++vID) {
                if (!mesh.IsVertex(vID)) {
                    continue;
                }
                Wm4::Vector3d p, n;
                mesh.GetVertex(vID, p, &n);
                vSamples.push_back(p);
                vSum += p;
                vNormalSum += n;
            }
        }
        if (bCentroids) {
            const unsigned nMax = mesh.GetMaxTriangleID();
            for (unsigned tID = 0; tID < nMax; ++tID) {
                if (!mesh.IsTriangle(tID)) {
                    continue;
                }
                const unsigned* pTri = mesh.GetTriangle(tID);
                Wm4::Vector3d a, b, c;
                mesh.GetVertex(pTri[0], a);
                mesh.GetVertex(pTri[1], b);
                mesh.GetVertex(pTri[2], c);
                const Wm4::Vector3d vCentroid = (a + b + c) * (1.0 / 3.0);
                vSamples.push_back(vCentroid);
                vSum += vCentroid;
                vNormalSum += AsDouble(mesh.GetTriNormal(tID));
            }
        }
    }
    // Samples count equally, without area weights. The normal is zero when there are no samples or
    // their normals cancel, and PlaneFrame then leaves its plane's normal unflipped.
    vMean = vSamples.empty() ? Wm4::Vector3d(0.0, 0.0, 0.0) : vSum / double(vSamples.size());
    vNormal = NormalizedOrZero(vNormalSum);
}

Wm4::Box3d FitPrimitive::ComputeSampleBox(const std::vector<Wm4::Vector3d>& vSamples)
{
    const int n = int(vSamples.size());
    if (n == 0) {
        return Wm4::Box3d();
    }
    // A small set gets the minimum-volume box, but only if that box's centre falls within the
    // axis-aligned box of the same points. Larger sets and rejected results get the oriented box
    // instead.
    if (vSamples.size() <= MaxMinBoxSamples) {
        const Wm4::Box3d aligned = Wm4::ContAlignedBox(n, vSamples.data());
        const Wm4::Box3d minBox = Wm4::ContMinBox(n, vSamples.data(), double(kHullEpsilon));
        bool bInside = true;
        for (int k = 0; k < 3; ++k) {
            const double d = minBox.Center[k] - aligned.Center[k];
            // Written as a negated <= so that a NaN centre counts as outside too.
            if (!(std::fabs(d) <= aligned.Extent[k])) {
                bInside = false;
            }
        }
        if (bInside) {
            return minBox;
        }
    }
    return Wm4::ContOrientedBox(n, vSamples.data());
}

// ---- Fits ----------------------------------------------------------------------------

Frame3f FitPrimitive::PlaneFrame(const std::vector<Wm4::Vector3d>& vSamples, const Wm4::Vector3d& c,
                                 const Wm4::Vector3d& vMeanNormal) const
{
    // Without samples the plane is the one through c facing +Z, so the centre below is c itself.
    Wm4::Vector3d n(0.0, 0.0, 1.0);
    double d = c.Dot(n);
    if (!vSamples.empty()) {
        const Wm4::Plane3d plane = Wm4::OrthogonalPlaneFit3(int(vSamples.size()), vSamples.data());
        n = plane.Normal;
        d = plane.Constant;
    }
    // Turns the normal to the side the surface faces. n and d change sign together, since flipping
    // one alone would describe a different plane.
    if (vMeanNormal.Dot(n) < 0.0) {
        n = -n;
        d = -d;
    }
    // Drops c onto the plane along n. With n = (0,0,1), d = 2 and c = (1,1,5) the distance is 3
    // and the centre (1,1,2); the flipped pair n = (0,0,-1), d = -2 gives a distance of -3 and the
    // same centre.
    const Wm4::Vector3d vCentre = c - n * (n.Dot(c) - d);
    const Wm4::Vector3f vZ = AsFloat(n);
    Wm4::Vector3f vX, vY;
    ComputePerpVectors(vZ, vX, vY);
    return Frame3f(AsFloat(vCentre), vX, vY, vZ);
}

void FitPrimitive::FitPlane(unsigned i, bool bSquare)
{
    FitROI& f = m_vFitROIs[i];
    std::vector<Wm4::Vector3d> vSamples;
    Wm4::Vector3d vMean, vNormal;
    CollectFitSamples(SampleRegion(i), true, true, vSamples, vMean, vNormal);
    // The box centre, not the samples' mean, is dropped onto the plane as the origin, so a densely
    // meshed part of the region does not pull the shape towards itself.
    const Wm4::Box3d box = ComputeSampleBox(vSamples);
    const Frame3f F = PlaneFrame(vSamples, box.Center, vNormal);
    const Wm4::Vector3d O = AsDouble(F.GetOrigin());
    const Wm4::Vector3d X = AsDouble(F.GetAxis(0)), Y = AsDouble(F.GetAxis(1));
    double ex = 0.0, ey = 0.0;
    for (const Wm4::Vector3d& p : vSamples) {
        ex = std::max(ex, (p - O).Dot(X));
        ey = std::max(ey, (p - O).Dot(Y));
    }
    if (bSquare) {
        // The longer half side wins: extents of 3 and 1.5 become a square with half side 3.
        ex = ey = std::max(ex, ey);
    }
    PlaneGenerator gen;
    gen.m_fHalfWidth = float(ex);
    gen.m_fHalfHeight = float(ey);
    gen.m_nColumns = gen.m_nRows = 10;
    gen.m_vOrigin = F.GetOrigin();
    gen.m_vAxisX = F.GetAxis(0);
    gen.m_vAxisY = F.GetAxis(1);
    gen.m_vAxisZ = F.GetAxis(2);
    gen.Generate(f.PrimitiveMesh);
    EstimatePrimitiveNormals(f.PrimitiveMesh);
    f.PrimitiveFrame = F;
}

// Sizes the rectangle anew for the user's rotation. Extents are measured along the rotated axes,
// but the mesh is built on the unrotated frame because TransformPoint turns it afterwards;
// building it on the rotated axes would turn it twice. Frame and rotation stay as they are, so
// each pass starts from the same fit.
void FitPrimitive::RefitRectangle(unsigned i)
{
    FitROI& f = m_vFitROIs[i];
    std::vector<Wm4::Vector3d> vSamples;
    Wm4::Vector3d vMean, vNormal;
    CollectFitSamples(SampleRegion(i), true, true, vSamples, vMean, vNormal);
    const Frame3f& F = f.PrimitiveFrame;
    const Wm4::Vector3d O = AsDouble(F.GetOrigin());
    const Wm4::Vector3d RX = AsDouble(f.mRotation * F.GetAxis(0));
    const Wm4::Vector3d RY = AsDouble(f.mRotation * F.GetAxis(1));
    double ex = 0.0, ey = 0.0;
    for (const Wm4::Vector3d& p : vSamples) {
        ex = std::max(ex, (p - O).Dot(RX));
        ey = std::max(ey, (p - O).Dot(RY));
    }
    f.PrimitiveMesh.Clear(false);
    PlaneGenerator gen;
    gen.m_fHalfWidth = float(ex);
    gen.m_fHalfHeight = float(ey);
    gen.m_nColumns = gen.m_nRows = 10;
    gen.m_vOrigin = F.GetOrigin();
    gen.m_vAxisX = F.GetAxis(0);
    gen.m_vAxisY = F.GetAxis(1);
    gen.m_vAxisZ = F.GetAxis(2);
    gen.Generate(f.PrimitiveMesh);
    EstimatePrimitiveNormals(f.PrimitiveMesh);
}

void FitPrimitive::FitCylinder(unsigned i)
{
    FitROI& f = m_vFitROIs[i];
    std::vector<Wm4::Vector3d> vSamples;
    Wm4::Vector3d vMean, vNormal;
    CollectFitSamples(SampleRegion(i), true, true, vSamples, vMean, vNormal);
    // Without samples the mesh stays empty and the frame keeps its former value.
    if (vSamples.empty()) {
        return;
    }
    Wm4::Vector3d C(0.0, 0.0, 0.0), A(0.0, 0.0, 1.0);
    double r = 0.0, h = 0.0;
    Wm4::CylinderFit3(int(vSamples.size()), vSamples.data(), C, A, r, h, false);
    // RefitCylinder takes radius and height from here as part of its starting guess.
    f.fCylinderRadius = r;
    f.fCylinderHeight = h;
    Wm4::Vector3f B1, B2;
    BuildCylinder(f.PrimitiveMesh, C, A, r, h, B1, B2);
    f.PrimitiveFrame = Frame3f(AsFloat(C), B1, B2, AsFloat(A));
}

void FitPrimitive::RefitCylinder(unsigned i)
{
    FitROI& f = m_vFitROIs[i];
    std::vector<Wm4::Vector3d> vSamples;
    Wm4::Vector3d vMean, vNormal;
    CollectFitSamples(SampleRegion(i), true, true, vSamples, vMean, vNormal);
    if (vSamples.empty()) {
        return;
    }
    const Wm4::Vector3f vZ = f.PrimitiveFrame.GetAxis(2);
    // The guess is the stored cylinder as the user has moved and turned it, with its last radius
    // and height. The final true makes the fit start from these values instead of finding its own,
    // so the user can steer it towards another solution.
    Wm4::Vector3d C = AsDouble(f.PrimitiveFrame.GetOrigin() + f.vTranslation);
    Wm4::Vector3d A = AsDouble(f.mRotation * vZ);
    double r = f.fCylinderRadius, h = f.fCylinderHeight;
    Wm4::CylinderFit3(int(vSamples.size()), vSamples.data(), C, A, r, h, true);
    const float fCos5 = float(std::cos(5.0 * M_PI / 180.0));
    // An axis within 5 degrees of the stored one counts as the same solution, and the stored
    // cylinder stays. The limit is cos 5 = 0.9962: an axis 3 degrees away gives 0.9986 and returns
    // here, one 10 degrees away gives 0.9848 and goes on.
    if (float(A.Dot(AsDouble(vZ))) > fCos5) {
        return;
    }
    f.fCylinderRadius = r;
    f.fCylinderHeight = h;
    f.PrimitiveMesh.Clear(false);
    Wm4::Vector3f B1, B2;
    BuildCylinder(f.PrimitiveMesh, C, A, r, h, B1, B2);
    f.PrimitiveFrame = Frame3f(AsFloat(C), B1, B2, AsFloat(A));
    // The new cylinder already lies where the fit put it. Were the transform kept, TransformPoint
    // would shift the mesh again by the translation that went into the guess.
    f.mRotation = Wm4::Matrix3f::IDENTITY;
    f.vTranslation = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    f.vScale = Wm4::Vector3f(1.0f, 1.0f, 1.0f);
}

// From the plane, the sphere sits at the samples' mean dropped onto their plane, and its radius is
// the half diagonal of their box: half extents 3, 4 and 0 give 5. The best fit takes centre and
// radius from the points and keeps just the plane's axes.
void FitPrimitive::FitSphere(unsigned i, bool bFromPlane)
{
    FitROI& f = m_vFitROIs[i];
    std::vector<Wm4::Vector3d> vSamples;
    Wm4::Vector3d vMean, vNormal;
    CollectFitSamples(SampleRegion(i), true, true, vSamples, vMean, vNormal);
    Frame3f F = PlaneFrame(vSamples, vMean, vNormal);
    float fRadius = 0.0f;
    if (bFromPlane) {
        const Wm4::Box3d box = ComputeSampleBox(vSamples);
        fRadius = float(Wm4::Vector3d(box.Extent[0], box.Extent[1], box.Extent[2]).Length());
    } else {
        Wm4::Sphere3d sphere(vMean, 0.0);
        if (Wm4::SphereFit3(int(vSamples.size()), vSamples.data(), 50, sphere) == Wm4::SphereFitResult::NoSphere) {
            // Faces in one plane, or so nearly so that the sphere through
            // them has no size the points can fix: no primitive, and accepting
            // says why. The frame stays in the faces' plane.
            f.sRefusal = NoBestFitSphereText;
            f.PrimitiveFrame = F;
            return;
        }
        fRadius = float(sphere.Radius);
        F.SetOrigin(AsFloat(sphere.Center));
    }
    SphereGenerator gen;
    gen.m_fRadius = fRadius;
    gen.m_nStacks = 32;
    gen.m_nSlices = 32;
    gen.m_vOrigin = F.GetOrigin();
    gen.m_vAxisX = F.GetAxis(0);
    gen.m_vAxisY = F.GetAxis(1);
    gen.m_vAxisZ = F.GetAxis(2);
    gen.Generate(f.PrimitiveMesh);
    f.PrimitiveFrame = F;
}

// The radius is the largest in-plane distance from the centre, so a sample at x = 3, y = 4 gives
// 5. A sample's height above the plane does not count.
void FitPrimitive::FitDisc(unsigned i)
{
    FitROI& f = m_vFitROIs[i];
    std::vector<Wm4::Vector3d> vSamples;
    Wm4::Vector3d vMean, vNormal;
    CollectFitSamples(SampleRegion(i), true, true, vSamples, vMean, vNormal);
    const Frame3f F = PlaneFrame(vSamples, vMean, vNormal);
    const Wm4::Vector3d O = AsDouble(F.GetOrigin());
    const Wm4::Vector3d X = AsDouble(F.GetAxis(0)), Y = AsDouble(F.GetAxis(1));
    double fRadius = 0.0;
    for (const Wm4::Vector3d& p : vSamples) {
        const double x = (p - O).Dot(X), y = (p - O).Dot(Y);
        fRadius = std::max(fRadius, std::sqrt(x * x + y * y));
    }
    DiscGenerator gen;
    gen.m_fRadius = float(fRadius);
    gen.m_nSlices = 32;
    gen.m_vOrigin = F.GetOrigin();
    gen.m_vAxisX = F.GetAxis(0);
    gen.m_vAxisY = F.GetAxis(1);
    gen.m_vAxisZ = F.GetAxis(2);
    gen.Generate(f.PrimitiveMesh);
    EstimatePrimitiveNormals(f.PrimitiveMesh);
    f.PrimitiveFrame = F;
}

// Finds the sweep's axis and centre by fitting a cylinder to the samples. ApplyEdit runs
// RefitSweep right after this, which replaces the mesh built here and goes on from the frame.
void FitPrimitive::FitSweep(unsigned i)
{
    FitROI& f = m_vFitROIs[i];
    std::vector<Wm4::Vector3d> vSamples;
    Wm4::Vector3d vMean, vNormal;
    CollectFitSamples(SampleRegion(i), true, true, vSamples, vMean, vNormal);
    if (vSamples.empty()) {
        return;
    }
    Wm4::Vector3d C(0.0, 0.0, 0.0), A(0.0, 0.0, 1.0);
    double r = 0.0, h = 0.0;
    Wm4::CylinderFit3(int(vSamples.size()), vSamples.data(), C, A, r, h, false);
    Wm4::Vector3f B1, B2;
    ComputePerpVectors(AsFloat(A), B1, B2);
    const Wm4::Vector3d D1 = AsDouble(B1), D2 = AsDouble(B2);
    std::vector<Wm4::Vector2d> vPoints;
    vPoints.reserve(vSamples.size());
    for (const Wm4::Vector3d& p : vSamples) {
        // Drops the component along A, leaving the point's position in the cross-section.
        vPoints.emplace_back((p - C).Dot(D1), (p - C).Dot(D2));
    }
    BuildSweep(f.PrimitiveMesh, HullProfile(vPoints), AsFloat(C - A * (h * 0.5)), AsFloat(C + A * (h * 0.5)),
               float(r), B1, B2);
    f.PrimitiveFrame = Frame3f(AsFloat(C), B1, B2, AsFloat(A));
}

// Rebuilds the sweep from the samples about the axis as the user has turned it. The stored frame
// is not changed, so each pass applies the whole rotation to the fitted axis and nothing adds up
// over repeated edits.
void FitPrimitive::RefitSweep(unsigned i)
{
    FitROI& f = m_vFitROIs[i];
    std::vector<Wm4::Vector3d> vSamples;
    Wm4::Vector3d vMean, vNormal;
    CollectFitSamples(SampleRegion(i), true, true, vSamples, vMean, vNormal);
    const Wm4::Vector3f vAxis = f.mRotation * f.PrimitiveFrame.GetAxis(2);
    Wm4::Vector3f B1, B2;
    ComputePerpVectors(vAxis, B1, B2);
    const Wm4::Vector3d O = AsDouble(f.PrimitiveFrame.GetOrigin());
    const Wm4::Vector3d A = AsDouble(vAxis), D1 = AsDouble(B1), D2 = AsDouble(B2);
    double tMin = std::numeric_limits<double>::max(), tMax = -std::numeric_limits<double>::max();
    std::vector<Wm4::Vector2d> vPoints;
    vPoints.reserve(vSamples.size());
    for (const Wm4::Vector3d& p : vSamples) {
        // t is the position along the axis seen from O. The ends follow the samples and need not
        // lie evenly about O: t from -1 to 3 sweeps from O - A to O + 3A.
        const double t = (p - O).Dot(A);
        tMin = std::min(tMin, t);
        tMax = std::max(tMax, t);
        vPoints.emplace_back((p - O).Dot(D1), (p - O).Dot(D2));
    }
    f.PrimitiveMesh.Clear(false);
    // A refusal caused by an earlier rotation must go before the new axis is tested.
    f.sRefusal.clear();
    if (vSamples.empty()) {
        return;
    }
    // A cross-section of no area (the corners seen along the axis on one
    // line) or no length along the axis would sweep a shell enclosing
    // nothing, or none at all: no primitive, and accepting says why. The
    // axis turned by the user can make either, or mend it.
    const std::vector<Wm4::Vector2f> vProfile = HullProfile(vPoints);
    Wm4::Vector2f vLow = vProfile.empty() ? Wm4::Vector2f::ZERO : vProfile[0], vHigh = vLow;
    for (const Wm4::Vector2f& q : vProfile) {
        vLow = Wm4::Vector2f(std::min(vLow[0], q[0]), std::min(vLow[1], q[1]));
        vHigh = Wm4::Vector2f(std::max(vHigh[0], q[0]), std::max(vHigh[1], q[1]));
    }
    const float fWidth = (vHigh - vLow).Length();
    // fWidth is the diagonal of the profile's bounds, which makes the length test independent of
    // the model's scale: a 3 by 4 profile has width 5 and needs a length above 0.0005. The negated
    // comparison also refuses a NaN length.
    if (vProfile.size() < 3 || !(tMax - tMin > double(kHullEpsilon) * double(fWidth))) {
        f.sRefusal = NoSweepText;
        return;
    }
    BuildSweep(f.PrimitiveMesh, vProfile, AsFloat(O + A * tMin), AsFloat(O + A * tMax), float(f.fCylinderRadius), B1,
               B2);
}

void FitPrimitive::FitConvexHull(unsigned i)
{
    FitROI& f = m_vFitROIs[i];
    std::vector<Wm4::Vector3d> vSamples;
    Wm4::Vector3d vMean, vNormal;
    // Triangle centroids are left out: they lie within the hull of the corners and cannot extend
    // it.
    CollectFitSamples(SampleRegion(i), true, false, vSamples, vMean, vNormal);
    const Wm4::ConvexHull3<double> hull(vSamples, double(kHullEpsilon));
    if (hull.GetDimension() != 3) {
        // Corners in one plane or on one line: the hull's indices are then
        // a polygon or a segment, not triangles, and no shell encloses them.
        // No primitive, and accepting says why; the frame sits at the
        // samples' centre.
        f.sRefusal = NoConvexHullText;
        Wm4::Vector3d vLow(0.0, 0.0, 0.0), vHigh(0.0, 0.0, 0.0);
        for (size_t k = 0; k < vSamples.size(); ++k) {
            for (int c = 0; c < 3; ++c) {
                // The first sample sets both corners, so the zeros above count just when there are
                // no samples; the frame then sits at the world origin.
                vLow[c] = k == 0 ? vSamples[k][c] : std::min(vLow[c], vSamples[k][c]);
                vHigh[c] = k == 0 ? vSamples[k][c] : std::max(vHigh[c], vSamples[k][c]);
            }
        }
        f.PrimitiveFrame = Frame3f(AsFloat((vLow + vHigh) * 0.5));
        return;
    }
    const std::vector<int>& vIndices = hull.GetIndices();
    // Maps a sample's index to its mesh vertex. The vertex is made when the hull first names the
    // sample, so triangles share corners and samples inside the hull get none. A cube's 12
    // triangles list 36 indices but make 8 vertices.
    std::vector<unsigned> vVertexOf(vSamples.size(), IMesh::InvalidID);
    for (int nIndex : vIndices) {
        unsigned& vID = vVertexOf[size_t(nIndex)];
        if (vID == IMesh::InvalidID) {
            vID = f.PrimitiveMesh.AppendVertex(AsFloat(vSamples[size_t(nIndex)]));
        }
    }
    for (size_t k = 0; k + 2 < vIndices.size(); k += 3) {
        f.PrimitiveMesh.AppendTriangle(vVertexOf[size_t(vIndices[k])], vVertexOf[size_t(vIndices[k + 1])],
                                       vVertexOf[size_t(vIndices[k + 2])]);
    }
    EstimatePrimitiveNormals(f.PrimitiveMesh);
    const Wm4::AxisAlignedBox3f bounds = f.PrimitiveMesh.GetBounds();
    Wm4::Vector3f vCentre(0.0f, 0.0f, 0.0f);
    if (f.PrimitiveMesh.GetVertexCount() > 0) {
        for (int k = 0; k < 3; ++k) {
            vCentre[k] = 0.5f * (bounds.Min[k] + bounds.Max[k]);
        }
    }
    f.PrimitiveFrame = Frame3f(vCentre);
}

// ---- Hooks ---------------------------------------------------------------------------

bool FitPrimitive::FinalizeEdit(unsigned /*nROI*/)
{
    return true;
}

void FitPrimitive::ResizeROIData(unsigned nCount)
{
    // Clearing first makes resize build each entry anew; resize alone would keep old fits in the
    // entries that remain.
    m_vFitROIs.clear();
    m_vFitROIs.resize(nCount);
}

bool FitPrimitive::InitializeEditROI(EditROI& /*eroi*/, unsigned nROI)
{
    FitROI& f = m_vFitROIs[nROI];
    const ROI& roi = m_vROIs[nROI];
    const VFTriangleMesh& mesh = roi.ROIMesh;
    f.vTriangles.clear();
    // The component's ids are those of the source mesh, while vTriangles holds ids of the region's
    // own mesh. The assertion below checks that none lacked a counterpart.
    for (unsigned tID : m_vComponents[nROI].sTriangles) {
        f.vTriangles.insert(roi.ROITriangleMap.GetNew(tID));
    }
    fcASSERT_AS(f.vTriangles.find(IMesh::InvalidID) == f.vTriangles.end(),
                "fitroi.vTriangles.find(IMesh::InvalidID) == fitroi.vTriangles.end()");

    float fMin = 0.0f, fMax = 0.0f, fAverage = 0.0f;
    mesh.GetEdgeLengthStats(fMin, fMax, fAverage);
    f.fMeanEdgeLength = fAverage;

    double fAreaSum = 0.0;
    Wm4::Vector3d vNormalSum(0.0, 0.0, 0.0), vCentroidSum(0.0, 0.0, 0.0);
    for (unsigned tID : f.vTriangles) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        const unsigned* pTri = mesh.GetTriangle(tID);
        Wm4::Vector3d a, b, c;
        mesh.GetVertex(pTri[0], a);
        mesh.GetVertex(pTri[1], b);
        mesh.GetVertex(pTri[2], c);
        const Wm4::Vector3d vCross = (b - a).Cross(c - a);
        const double fArea = 0.5 * vCross.Length();
        // A triangle too thin to normalise gives a zero N and so adds no direction to the normal
        // sum.
        const Wm4::Vector3d N = NormalizedOrZero(vCross);
        vNormalSum += N * fArea;
        // a + b + c is three times the centroid, which the factor 3 in fAreaSum cancels. Areas 1
        // and 3 with centroids at x = 0 and x = 4 sum to 36 and 12, giving x = 3.
        vCentroidSum += (a + b + c) * fArea;
        fAreaSum += 3.0 * fArea;
    }
    Wm4::Vector3d vMeanNormal = NormalizedOrZero(vNormalSum);
    // The length here is one or zero, so this catches normals that cancel, as they do over a
    // closed surface.
    if (std::fabs(vMeanNormal.SquaredLength() - 1.0) > 1e-5) {
        vMeanNormal = Wm4::Vector3d(0.0, 0.0, 1.0);
    }
    f.vMeanNormal = AsFloat(vMeanNormal);
    if (fAreaSum == 0.0) {
        // FLT_MAX marks a region without area, for which no weighted centroid exists.
        f.vCentroid = Wm4::Vector3f(FLT_MAX, FLT_MAX, FLT_MAX);
    } else {
        f.vCentroid = AsFloat(vCentroidSum / fAreaSum);
    }

    // Provisional: the first fit in ApplyEdit moves this to the fitted frame's origin.
    f.vTransformOrigin = f.vCentroid;
    f.vTranslation = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    f.vScale = Wm4::Vector3f(1.0f, 1.0f, 1.0f);
    f.mRotation = Wm4::Matrix3f::IDENTITY;
    f.bFitted = false;
    f.sRefusal.clear();
    return true;
}

bool FitPrimitive::ApplyEdit(EditROI& eroi, unsigned nROI)
{
    FitROI& f = m_vFitROIs[nROI];
    if (m_bSinglePrimitive && nROI > 0) {
        // Only region 0 receives the primitive; this region's output is empty.
        f.vPrimitiveTriangles.clear();
        return true;
    }
    // The fit runs once and is kept until bFitted is cleared. Mesh and refusal are emptied first
    // because the fits append to the mesh or return early, and an unknown type must end with an
    // empty primitive.
    if (!f.bFitted) {
        f.PrimitiveMesh.Clear(false);
        f.sRefusal.clear();
        switch (m_nPrimitiveType) {
            case Square: FitPlane(nROI, true); break;
            case Rectangle: FitPlane(nROI, false); break;
            case Cylinder: FitCylinder(nROI); break;
            case SphereFromPlane: FitSphere(nROI, true); break;
            case SphereBestFit: FitSphere(nROI, false); break;
            case DiscFromPlane: FitDisc(nROI); break;
            case LinearSweep: FitSweep(nROI); break;
            case ConvexHull: FitConvexHull(nROI); break;
            default: break;
        }
        // Scaling and turning happen about the fitted frame's origin. The transform starts out
        // neutral, so values set before this fit do not survive it and must be set afterwards.
        f.vTransformOrigin = f.PrimitiveFrame.GetOrigin();
        f.vScale = Wm4::Vector3f(1.0f, 1.0f, 1.0f);
        f.mRotation = Wm4::Matrix3f::IDENTITY;
        f.vTranslation = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
        f.bFitted = true;
    }

    // Tells TransformPoint whether the mesh already contains the rotation. It is set anew on each
    // pass because the type may have changed since the last one; a leftover true would keep a
    // rectangle from turning.
    f.bRotationBaked = false;
    switch (m_nPrimitiveType) {
        case Rectangle: RefitRectangle(nROI); break;
        case LinearSweep:
            RefitSweep(nROI);
            f.bRotationBaked = true;
            break;
        case Cylinder:
            RefitCylinder(nROI);
            f.bRotationBaked = true;
            break;
        default: break;
    }

    VFTriangleMesh& M = eroi.EditMesh;
    IDMap vertexMap(IDMap::Sparse), triangleMap(IDMap::Sparse);
    // PrimitiveMesh goes in as fitted, and just the inserted copy is transformed below.
    // Transforming PrimitiveMesh itself would pile one edit's transform on the next.
    M.InsertMeshAtIDs(f.PrimitiveMesh, vertexMap, &triangleMap, nullptr, nullptr, nullptr, false);

    std::vector<unsigned> vTriangles;
    MeshIndexUtil::GetAllTriangles(f.PrimitiveMesh, vTriangles);
    f.vPrimitiveTriangles.clear();
    for (unsigned tID : vTriangles) {
        // Stored with the edit mesh's ids, since GetOutputTriangles hands them out as the region's
        // output.
        f.vPrimitiveTriangles.push_back(triangleMap.GetNew(tID));
    }

    const unsigned nMax = f.PrimitiveMesh.GetMaxVertexID();
    for (unsigned vID = 0; vID < nMax; ++vID) {
        if (!f.PrimitiveMesh.IsVertex(vID)) {
            continue;
        }
        const unsigned g = vertexMap.GetNew(vID);
        if (g == IMesh::InvalidID || !M.IsVertex(g)) {
            continue;
        }
        Wm4::Vector3f p, n;
        M.GetVertex(g, p, &n);
        TransformPoint(f, p, n);
        M.SetVertex(g, p, &n);
    }
    return true;
}

void FitPrimitive::TransformPoint(const FitROI& f, Wm4::Vector3f& p, Wm4::Vector3f& n)
{
    // Scales along the fitted frame's axes about o, then rotates, then translates; rotating first
    // would scale along the wrong directions. With world axes, o = (1,0,0), scale 2 along X, a
    // quarter turn about Z and translation (0,0,5), p = (2,0,0) gives d = (1,0,0) and q = (2,0,0),
    // which turns to (0,2,0) and ends at (1,2,5).
    const Wm4::Vector3f& o = f.vTransformOrigin;
    const Wm4::Vector3f X = f.PrimitiveFrame.GetAxis(0);
    const Wm4::Vector3f Y = f.PrimitiveFrame.GetAxis(1);
    const Wm4::Vector3f Z = f.PrimitiveFrame.GetAxis(2);
    const Wm4::Vector3f d = p - o;
    Wm4::Vector3f q = X * (d.Dot(X) * f.vScale[0]) + Y * (d.Dot(Y) * f.vScale[1]) + Z * (d.Dot(Z) * f.vScale[2]);
    if (!f.bRotationBaked) {
        q = f.mRotation * q;
        n = f.mRotation * n;
    }
    p = q + o + f.vTranslation;
}

void FitPrimitive::GetOutputTriangles(EditROI& /*eroi*/, unsigned nROI, std::vector<unsigned>& vTriangles)
{
    vTriangles.clear();
    if (nROI < m_vFitROIs.size()) {
        vTriangles = m_vFitROIs[nROI].vPrimitiveTriangles;
    }
}

void FitPrimitive::AppendPreviewMeshes(IPreviewMeshSink& sink)
{
    // The flag is read after Validate so that it reflects the outcome of that call. Without a
    // computed edit the base class's preview stands in.
    Validate(false);
    if (!m_bEditComputed) {
        MultiComponentMeshEdit::AppendPreviewMeshes(sink);
        return;
    }
    for (unsigned i = 0; i < m_vROIs.size(); ++i) {
        // The size test comes before the index because m_vEditedROIs may be shorter than m_vROIs.
        // A region that fails any of the tests shows its own mesh without a primitive.
        const bool bEdited = m_vROIs[i].bValid && i < m_vEditedROIs.size() && m_vEditedROIs[i].bEdited;
        if (bEdited) {
            sink.AddPreviewMesh(&m_vROIs[i].ROIMesh, 0, 0, true);
            if (i < m_vFitROIs.size()) {
                sink.AddPreviewMesh(&m_vFitROIs[i].PrimitiveMesh, 2, 0, true);
            }
        } else {
            sink.AddPreviewMesh(&m_vROIs[i].ROIMesh, 3, 0, true);
        }
    }
}

}  // namespace xgm
