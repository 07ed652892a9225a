#pragma once
// Hair grown on a region of a surface's triangles.
//
// Guide hairs are planted at well-spaced random points of the region (or
// where the user clicks), each an elastic rod (HairCurve) shaped as a helix
// along the surface normal, starting 0.01 above the surface. Fill hairs,
// sampled more densely, follow the guides around them. The patch draws the
// hairs as lines or tubes, steps the guides under gravity and an impulse
// (colliding with a surface when one is given) and appends every hair as a
// tube mesh, one face group per hair.
//
// Threads: a background simulation may call UpdateRootPositions and
// Simulate on its own thread while the UI thread draws and sets values.
// Every operation that reads or changes guides, fill hairs, flags or the
// simulation values holds the execution controller's lock (LockContext); the
// drawing copies the curves under the lock and draws the copy outside it.
// None of the operations calls another one while holding the lock, so the
// lock need not be recursive. Without a controller the patch is for one
// thread only.
//
// Not simulated, a change of length or curl plants the guides anew; a brush
// stroke keeps them and rebuilds their helices, so that brushed lengths and
// planted guides survive. Simulated, all three keep the guides and hand the
// rods new rest helices. Density, curve points, surface and region always
// drop every guide.

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "geometry/Frame3.h"
#include "geometry/PolyLine3.h"
#include "geometry/XForm3.h"
#include "platform/LegacyRandom.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class GSurface;
class HairCurve;
class IExectionController;
class ProgressMonitor;
class VFTriangleMesh;

class HairPatch
{
public:
    struct HairGuide
    {
        std::shared_ptr<HairCurve> pCurve;
        Frame3f RootFrame;
        int nTriangle = -1;
        float fLength = 0.0f;
        float fCurlPitch = 0.0f;
        float fCurlRadius = 0.0f;
        float fBuiltLength = 0.0f;
        float fBuiltCurlPitch = 0.0f;
        float fBuiltCurlRadius = 0.0f;
    };

    struct FillHair
    {
        Frame3f RootFrame;
        std::vector<unsigned> vGuides;
        std::vector<float> vWeights;
        std::vector<Wm4::Vector3f> vPoints;
    };

    static constexpr int MinCurvePoints = 2;
    static constexpr int MaxCurvePoints = 100;
    /// Sides of every tube mesh.
    static constexpr int TubeSlices = 12;

    explicit HairPatch(std::shared_ptr<IExectionController> pController);
    ~HairPatch();
    HairPatch(const HairPatch&) = delete;
    HairPatch& operator=(const HairPatch&) = delete;

    void SetSurface(std::shared_ptr<GSurface> pSurface);
    std::shared_ptr<GSurface> GetSurface() const { return m_pSurface; }
    bool SetROI(const std::set<int>& triangles);
    const std::set<int>& GetROI() const { return m_ROITriangles; }
    const Wm4::AxisAlignedBox3f& GetSurfaceBounds() const { return m_SurfaceBounds; }
    /// The defaults (spacing from the whole surface's area, length from its
    /// box); drops every hair.
    void Initialize();

    /// The base spacing times (0.1 density + 1.9 (1 - density)); the tube unit.
    float GetGuideSpacing() const;
    float GetBaseSpacing() const { return m_fBaseSpacing; }

    void SetDensity(float fDensity);
    float GetDensity() const { return m_fDensity; }
    void SetCurvePoints(int nPoints);
    int GetCurvePoints() const { return m_nCurvePoints; }
    void SetLength(float fLength);
    float GetLength() const { return m_fLength; }
    void SetCurlPitch(float fPitch);
    float GetCurlPitch() const { return m_fCurlPitch; }
    void SetCurlRadius(float fRadius);
    float GetCurlRadius() const { return m_fCurlRadius; }
    void SetHairStiffness(float fStiffness);
    float GetHairStiffness() const { return m_fHairStiffness; }
    void SetTipStiffness(float fStiffness);
    float GetTipStiffness() const { return m_fTipStiffness; }
    void SetGravity(const Wm4::Vector3f& vGravity);
    Wm4::Vector3f GetGravity() const { return m_vGravity; }
    void SetImpulse(const Wm4::Vector3f& vImpulse);
    Wm4::Vector3f GetImpulse() const;
    void SetImpulseDamping(float fDamping);
    void SetFillHairDensity(int nDensity);
    int GetFillHairDensity() const { return m_nFillHairDensity; }

    void StartSimulation();
    void StopSimulation();
    bool IsSimulating() const { return m_bSimulating; }

    /// Plants a guide at the point on triangle tID.
    void AddGuideAt(const Wm4::Vector3f& vPoint, int tID);
    /// Scales the lengths of the guides whose roots lie within fRadius of
    /// vCentre by fFactor (clamped to [0.01, 100]) at the centre, fading to
    /// nothing at the rim.
    void ScaleLengthsInBrush(const Wm4::Vector3f& vCentre, float fRadius, float fFactor);
    /// Every guide's root becomes its triangle's centroid (through the
    /// transform when one is given).
    void UpdateRootPositions(const XForm3d* pTransform = nullptr);
    /// One simulation request of nSteps steps: on the calling thread below 12
    /// guides, else on six threads.
    void Simulate(int nSteps, const std::shared_ptr<GSurface>& pCollider);
    /// The guide ranges [begin, end) of the six simulation threads for n
    /// guides (some may be empty); none below 12 guides, which the calling
    /// thread steps in order.
    static std::vector<std::pair<size_t, size_t>> SimulationRanges(size_t nGuides);

    /// Generates the guides and brings their rest curves up to date when
    /// needed; the number of guides.
    int EnsureGuides();
    int GetGuideCount() const;
    int GetFillHairCount() const;
    /// Copies of the guides' current curves and of the fill hairs' points,
    /// taken under the lock (fill curves brought up to date first).
    void CopyCurves(std::vector<std::vector<Wm4::Vector3f>>& vGuides,
                    std::vector<std::vector<Wm4::Vector3f>>* pFill);
    /// A copy of the guide records (sharing their curves); for inspection.
    std::vector<HairGuide> GetGuides() const;

    /// Lines in green (guides) and red (fill hairs), each shaded by a factor
    /// in [0.8, 1.2].
    void DrawLines();
    /// Every guide and fill hair as a line strip in the current colour (the
    /// background simulation's drawing while another tool is on top).
    void DrawCurves();
    void DrawGuideTubes(float fBaseRadius, float fTipRadius);
    void DrawFillTubes(float fBaseRadius, float fTipRadius);
    /// One tube mesh per guide, then per fill hair, each in a face group of
    /// its own. With a monitor it reports one step per hair and stops at the
    /// next hair once it is cancelled: false then, the mesh holding only the
    /// tubes appended so far.
    bool AppendTubeMeshes(VFTriangleMesh& mesh, float fBaseRadius, float fTipRadius,
                          ProgressMonitor* pMonitor = nullptr);

    /// The helix of n segments in the frame: starts at the frame's origin.
    static void MakeHelix(int n, const Frame3f& frame, float fLength, float fRadius, float fPitch,
                          std::vector<Wm4::Vector3f>& vPoints);
    /// Cuts every inner corner at the quarter points of its two segments.
    static void CornerCut(const std::vector<Wm4::Vector3f>& vPoints, std::vector<Wm4::Vector3f>& vCut);
    static void MakeTubeMesh(const std::vector<Wm4::Vector3f>& vPoints, VFTriangleMesh& mesh, float fBaseRadius,
                             float fTipRadius, int nSlices);
    /// A shading factor in [0.8, 1.2] from the patch's generator.
    float NextShade();

private:
    class Lock;

    void Invalidate();
    void ResetGenerated();
    void EnsureGuideCurvesLocked();
    void AddGuide(const Wm4::Vector3f& vPoint, int tID);
    void GenerateGuides();
    void UpdateGuideCurves();
    void AssignFillHairs();
    void UpdateFillCurves();
    void SimulateRange(size_t nBegin, size_t nEnd, int nSteps, const std::shared_ptr<GSurface>& pCollider);
    void SampleRegion(float fRadius, std::vector<std::pair<Wm4::Vector3f, int>>& vSamples);
    void DrawTubes(const std::vector<std::vector<Wm4::Vector3f>>& vCurves, float fBaseRadius, float fTipRadius);

    std::shared_ptr<IExectionController> m_pController;
    std::shared_ptr<GSurface> m_pSurface;
    Wm4::AxisAlignedBox3f m_SurfaceBounds;
    std::set<int> m_ROITriangles;
    bool m_bSimulating;
    float m_fBaseSpacing;
    float m_fDensity;
    int m_nCurvePoints;
    float m_fLength;
    float m_fCurlPitch;
    float m_fCurlRadius;
    float m_fHairStiffness;
    float m_fTipStiffness;
    Wm4::Vector3f m_vGravity;
    Wm4::Vector3f m_vImpulse;
    float m_fImpulseDamping;
    std::vector<HairGuide> m_vGuides;
    bool m_bGuidesGenerated;
    bool m_bGuideCurvesValid;
    int m_nFillHairDensity;
    bool m_bFillAssigned;
    bool m_bFillCurvesValid;
    std::vector<FillHair> m_vFillHairs;
    // Seeds of the samplers and the line shades; drawn on the UI thread.
    LegacyRandom m_Random;
    LegacyRandom m_ShadeRandom;
    std::vector<Wm4::Vector3f> m_vScratch;
};

}  // namespace xgm
