#pragma once
// Finds the overhanging part of one object for 3D printing and turns it into
// support structures: the search (which faces and vertices face down more
// steeply than the tolerance angle, above the base plane), the support forest
// generator grown under that region, the support post graph it builds, and
// the bookkeeping that writes each generated support mesh into the object as
// a face group of its own (tagged in the surface's tag map when a support tag
// is set). It also offers the single-support edits of the overhang tool
// (add, extend, strut, remove, snap).
//
// Units: every length the tracker stores is a world length (the scene's
// declared unit); the mesh is in scene units, a scene length being a world
// length times s (GetWorldToSceneScale). Printer policies are millimetres:
// k = GetUnitsConversionFactor(units, millimetres) world units per millimetre.
// Angles are degrees.
//
// Result codes of Compute / Update: 0 supports can be generated, 2 the object
// is too small for the post size, 3 the sampling would need more than 100000
// samples, 4 nothing to support.
//
// The tracker is held by shared pointer, shows nothing and holds no lock: its
// caller serialises every call. While an edit runs, the tracker's face-group
// filter sits on the surface's shared octree, so nothing else may query that
// octree meanwhile.

#include <functional>
#include <memory>
#include <set>

#include "base/Signal.h"
#include "geometry/Frame3.h"
#include "geometry/ICoordinateXForm3.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class BasicOverhang;
class GeometryBuffer;
class GSurface;
class IParallelJobManager;
class MeshTransform;
class OctreeFaceGroupFilter;
class ProgressMonitor;
class SupportForestGenerator;
class SupportGenPolicy;
class SupportPostGraph;
class SurfaceChange;
class VFTriangleMesh;

class OverhangTracker : public std::enable_shared_from_this<OverhangTracker>
{
public:
    enum ResultCode
    {
        ResultCanGenerate = 0,
        ResultTooSmall = 2,
        ResultTooManySamples = 3,
        ResultNothingToSupport = 4
    };
    /// Makes the generator of each new search (a plain SupportForestGenerator
    /// unless replaced; tests record the generators they hand out).
    using GeneratorFactory = std::function<std::shared_ptr<SupportForestGenerator>()>;

    /// No surface or search; the defaults, a copy of the standard FDM policy,
    /// then ResetSupportParameters.
    OverhangTracker();
    ~OverhangTracker();
    OverhangTracker(const OverhangTracker&) = delete;
    OverhangTracker& operator=(const OverhangTracker&) = delete;

    // ---- configuration ------------------------------------------------------------

    void SetJobManager(IParallelJobManager* pJobManager) { m_pJobManager = pJobManager; }
    /// Stores the surface, copies its octree's bounds and makes a new
    /// face-group filter on its mesh.
    void SetSurface(std::shared_ptr<GSurface> pSurface);
    std::shared_ptr<GSurface> GetSurface() const { return m_pSurface; }
    /// The world-to-scene transform (may be null: s = 1) and the scene's unit
    /// code; s becomes the length of the mapped normalised (1, 1, 1).
    void SetWorldToSceneXForm(std::shared_ptr<ICoordinateXForm3<float>> pXForm, int nUnits);
    void SetSupportTagID(unsigned nTagID) { m_nSupportTagID = nTagID; }
    /// Stored as given: callers pass a unit vector.
    void SetUpDirection(const Wm4::Vector3f& vUp) { m_vUpDirection = vUp; }
    /// The printer bed box in world coordinates; mapped to the scene through
    /// the transform (reported, and the scene box left, without one).
    void SetBedBounds(const Wm4::AxisAlignedBox3f& box);
    bool HasBedBounds() const { return m_bHaveBedBounds; }
    const Wm4::AxisAlignedBox3f& GetSceneBedBounds() const { return m_BedBoundsScene; }
    /// Moves the base plane through the point (less the vertical offset). A
    /// search keeps a plane below the object there (a printer bed under an
    /// object that floats above it), so that posts reach down to it.
    void SetBasePlanePoint(const Wm4::Vector3f& vPoint);
    const Frame3f& GetBaseFrame() const { return m_BaseFrame; }
    /// Tolerance angle 25, vertical offset 0.
    void ResetSearchParameters();
    /// The support parameters from the policy's millimetre values.
    void ResetSupportParameters();
    void SetPolicy(std::shared_ptr<SupportGenPolicy> pPolicy) { m_pPolicy = std::move(pPolicy); }
    std::shared_ptr<SupportGenPolicy> GetPolicy() const { return m_pPolicy; }
    void SetGeneratorFactory(GeneratorFactory factory);
    float GetWorldToSceneScale() const { return m_fWorldToSceneScale; }
    int GetUnits() const { return m_nUnits; }
    /// World units per millimetre of the scene's units.
    float GetMillimetreScale() const;

    // ---- parameters (lengths: world units, or scene units with bInScene) -----------

    float GetOverhangAngleTolerance() const { return m_fOverhangAngleTolerance; }
    void SetOverhangAngleTolerance(float fDegrees);
    float GetContactTolerance() const { return m_fContactTolerance; }
    void SetContactTolerance(float f) { m_fContactTolerance = f; }
    float GetVerticalOffset(bool bInScene) const { return Get(m_fVerticalOffset, bInScene); }
    void SetVerticalOffset(float f, bool bInScene) { Set(m_fVerticalOffset, f, bInScene); }
    float GetMaxDraftAngle() const { return m_fMaxDraftAngle; }
    void SetMaxDraftAngle(float fDegrees);
    float GetDensity() const { return m_fDensity; }
    void SetDensity(float f);
    float GetLayerHeight(bool bInScene) const { return Get(m_fLayerHeight, bInScene); }
    void SetLayerHeight(float f, bool bInScene) { Set(m_fLayerHeight, f, bInScene); }
    float GetPostBaseSize(bool bInScene) const { return Get(m_fPostBaseSize, bInScene); }
    void SetPostBaseSize(float f, bool bInScene) { Set(m_fPostBaseSize, f, bInScene); }
    float GetPostTopSize(bool bInScene) const { return Get(m_fPostTopSize, bInScene); }
    void SetPostTopSize(float f, bool bInScene) { Set(m_fPostTopSize, f, bInScene); }
    float GetPostTipSize(bool bInScene) const { return Get(m_fPostTipSize, bInScene); }
    void SetPostTipSize(float f, bool bInScene) { Set(m_fPostTipSize, f, bInScene); }
    float GetPostTipHeight(bool bInScene) const { return Get(m_fPostTipHeight, bInScene); }
    void SetPostTipHeight(float f, bool bInScene) { Set(m_fPostTipHeight, f, bInScene); }
    float GetPostDiscSize(bool bInScene) const { return Get(m_fPostDiscSize, bInScene); }
    void SetPostDiscSize(float f, bool bInScene) { Set(m_fPostDiscSize, f, bInScene); }
    float GetPostDiscHeight(bool bInScene) const { return Get(m_fPostDiscHeight, bInScene); }
    void SetPostDiscHeight(float f, bool bInScene) { Set(m_fPostDiscHeight, f, bInScene); }
    float GetObjectClearance(bool bInScene) const { return Get(m_fObjectClearance, bInScene); }
    void SetObjectClearance(float f, bool bInScene) { Set(m_fObjectClearance, f, bInScene); }
    float GetStrutDensity() const { return m_fStrutDensity; }
    void SetStrutDensity(float f);
    int GetPostResolution() const { return m_nPostResolution; }
    void SetPostResolution(int n) { m_nPostResolution = n < 3 ? 3 : n; }
    int GetOptimizeRounds() const { return m_nOptimizeRounds; }
    void SetOptimizeRounds(int n);
    bool GetAllowTopSupport() const { return m_bAllowTopSupport; }
    void SetAllowTopSupport(bool b) { m_bAllowTopSupport = b; }

    // ---- search, state and generation ------------------------------------------------

    /// Forgets the support groups and the search state.
    void Reset();
    /// The overhang search and a new search state with its generator, seeded
    /// from samples or given the existing graph. Emits m_SupportsChanged.
    int Compute(ProgressMonitor* pProgress, std::shared_ptr<SupportPostGraph> pGraph);
    /// Compute without a graph; the code is kept for GetResultCode.
    int Update(ProgressMonitor* pProgress);
    /// Compute with the graph; whether it holds supports.
    bool RestoreFromGraph(std::shared_ptr<SupportPostGraph> pGraph);
    int GetResultCode() const { return m_nResultCode; }
    /// The generator's graph when it has edges; null otherwise.
    std::shared_ptr<SupportPostGraph> GetSupportGraph() const;
    /// A graph with supports that reach the ground or the object.
    bool HasSupports() const;
    /// Grows the supports; the meshes go into a nested change appended to
    /// the given one. Always 0: what was made shows in the change.
    int GenerateSupports(std::shared_ptr<SurfaceChange> pChange, ProgressMonitor* pProgress);
    /// Writes the mesh into the object as a new support face group (recorded
    /// in the change when it holds one); nGroupID receives the group.
    bool AppendSupportGeometry(const VFTriangleMesh& mesh, std::shared_ptr<SurfaceChange> pChange, int& nGroupID);
    /// Moves the base point and frame with the object.
    void ApplyTransform(std::shared_ptr<MeshTransform> pTransform, bool bForward);
    /// The region's boundary loops as line loops.
    void DrawRegionLoops(GeometryBuffer* pBuffer);
    /// The search state; null before the first Compute and after Reset.
    std::shared_ptr<BasicOverhang> GetOverhang() const { return m_pOverhang; }
    const std::set<int>& GetSupportGroups() const { return m_SupportGroups; }
    std::shared_ptr<OctreeFaceGroupFilter> GetFaceGroupFilter() const { return m_pFaceGroupFilter; }

    // ---- single-support edits and queries (hit point, hit triangle of the object) --------

    /// Below an object point a new support; on a support, a branch from its
    /// nearest node.
    bool AddSupportAtPoint(const Wm4::Vector3f& p, unsigned tID, std::shared_ptr<SurfaceChange> pChange);
    /// A post from p (on triangle t) straight down to q.
    bool AddPost(const Wm4::Vector3f& p, unsigned tID, const Wm4::Vector3f& q, std::shared_ptr<SurfaceChange> pChange,
                 bool bSkipCheck);
    /// A support between two points, each on the object or on a support; a
    /// pair within 7.5 degrees of horizontal gets AddHorizontalStrut.
    bool AddStrut(const Wm4::Vector3f& p, unsigned tID, const Wm4::Vector3f& q, unsigned uID,
                  std::shared_ptr<SurfaceChange> pChange, bool bSkipCheck);
    /// A horizontal rod at p's height from p to q (raised or lowered to it);
    /// an end on a support moves onto the axis of the post within three post
    /// radii at that height (none: false). The rod is a support group of its
    /// own with its two nodes and edge in the graph. Unless bSkipCheck it must
    /// keep clear of the object (tested two post radii short of object ends).
    bool AddHorizontalStrut(const Wm4::Vector3f& p, unsigned tID, const Wm4::Vector3f& q, unsigned uID,
                            std::shared_ptr<SurfaceChange> pChange, bool bSkipCheck);
    /// Whether the direction from p to q lies within 7.5 degrees of horizontal.
    bool IsNearlyHorizontal(const Wm4::Vector3f& p, const Wm4::Vector3f& q) const;
    /// A connector from the support at p toward q.
    bool ExtendSupport(const Wm4::Vector3f& p, unsigned tID, const Wm4::Vector3f& q, unsigned uID,
                       std::shared_ptr<SurfaceChange> pChange, bool bFlag);
    /// Removes the clicked support group (mode 1: with the groups reached
    /// upward from it through the graph).
    bool RemoveSupportAt(const Wm4::Vector3f& p, unsigned tID, std::shared_ptr<SurfaceChange> pChange, int nMode);
    /// q := p on the object, else the nearest graph node within 3 post radii.
    bool SnapToSupport(const Wm4::Vector3f& p, unsigned tID, Wm4::Vector3f& q, bool& bOnObject, bool& bSnapped);
    /// Where the ray's line meets the base plane, and whether that lies within
    /// half the object's diagonal of the centre of its bounds' bottom.
    bool IsOverBasePlane(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection, Wm4::Vector3f& vHit);
    /// Whether the triangle lies on support geometry.
    bool IsOnSupport(unsigned tID) const;

    /// Emitted at the end of every Compute.
    Signal<> m_SupportsChanged;

private:
    friend class BasicOverhang;

    float Get(float fValue, bool bInScene) const { return bInScene ? fValue * m_fWorldToSceneScale : fValue; }
    void Set(float& fField, float fValue, bool bInScene)
    {
        fField = bInScene ? fValue / m_fWorldToSceneScale : fValue;
    }
    // Message through the monitor, when there is one.
    static void Message(ProgressMonitor* pProgress, const char* pText);
    // The steps of Compute.
    void LoadTaggedSupportGroups();
    void FindOverhangTriangles(float fCosT, float fThreshold, std::set<unsigned>& overhang) const;
    void FindOverhangVertexTriangles(float fCosT, float fThreshold, std::set<unsigned>& overhang) const;
    // Common frame of the editing operations: false without a generator;
    // otherwise sync, run fEdit with the filter on the octree, filter off.
    bool RunEdit(const std::function<bool(SupportForestGenerator&)>& fEdit);

    IParallelJobManager* m_pJobManager;
    std::shared_ptr<GSurface> m_pSurface;
    Wm4::AxisAlignedBox3f m_SurfaceBounds;
    bool m_bHaveBedBounds;
    Wm4::AxisAlignedBox3f m_BedBoundsWorld;
    Wm4::AxisAlignedBox3f m_BedBoundsScene;
    std::shared_ptr<ICoordinateXForm3<float>> m_pWorldToSceneXForm;
    int m_nUnits;
    unsigned m_nSupportTagID;
    float m_fWorldToSceneScale;
    float m_fOverhangAngleTolerance;
    float m_fContactTolerance;
    int m_nResultCode;
    std::shared_ptr<SupportGenPolicy> m_pPolicy;
    float m_fMaxDraftAngle;
    float m_fDensity;
    float m_fLayerHeight;
    float m_fPostTopSize;
    float m_fPostBaseSize;
    float m_fPostTipHeight;
    float m_fPostTipSize;
    float m_fPostDiscHeight;
    float m_fPostDiscSize;
    float m_fObjectClearance;
    float m_fStrutDensity;
    float m_fVerticalOffset;
    int m_nPostResolution;
    int m_nOptimizeRounds;
    bool m_bAllowTopSupport;
    Wm4::Vector3f m_vBasePoint;
    // Height of the plane given to SetBasePlanePoint, when one was given.
    bool m_bHaveFloor = false;
    float m_fFloorHeight = 0.0f;
    Wm4::Vector3f m_vUpDirection;
    Frame3f m_BaseFrame;
    std::shared_ptr<OctreeFaceGroupFilter> m_pFaceGroupFilter;
    std::set<int> m_SupportGroups;
    std::shared_ptr<BasicOverhang> m_pOverhang;
    GeneratorFactory m_GeneratorFactory;
};

}  // namespace xgm
