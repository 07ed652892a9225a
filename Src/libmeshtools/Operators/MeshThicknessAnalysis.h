#pragma once
// Where the wall of a closed surface is thinner than a minimum thickness.
//
// Every vertex casts up to 20 rays into the solid, inside a cone of 30 degrees
// about its inward normal (400 attempts at most), and the nearest surface
// point met off its own triangles gives a thickness sample. A vertex's
// thickness is the shortest of its own samples and of every sample whose ray
// hit one of its triangles; a vertex no ray measured keeps FLT_MAX (an open
// surface, rays leaving through a hole), a free vertex id holds 0. The
// triangles around vertices no thicker than the minimum form edge-connected
// thin regions, one GenericThinRegionDefect each.
//
// Directions come from one Windows-sequence generator per vertex, seeded from
// the vertex id, and a vertex's thickness is a minimum, so the results do not
// depend on how many workers ran the sampling or in which order. Rays start a
// step along the inward normal: FLT_EPSILON by default, or a thousandth of
// the mean edge length (SetRelativeRayOffset); never less than four float
// steps of the vertex's largest coordinate, so that the step is not lost to
// rounding on a model away from the origin. A ray whose first hit is one of
// the vertex's own triangles measures nothing when it leaves the solid
// there; when it enters there (its start still lay on a side plane, as at
// the corners of a coarse CAD box) it goes on to the first other triangle.
//
// ComputeDefects may run on a worker thread (the tool hands it to the tool
// manager's progress executor) and emits nothing; the caller sends the
// defects-changed signal on the user-interface thread once it returned.
// FindDefects does both on the calling thread. No lock of its own; the mesh
// must not change while a computation runs.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "base/Signal.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class GSurface;
class IParallelJobManager;
class ProgressMonitor;
class SurfaceChange;
class ThicknessDefect;
class VFTriangleMesh;

class MeshThicknessAnalysis
{
public:
    static constexpr float DefaultConeAngleDegrees = 30.0f;
    static constexpr int DefaultRaysPerVertex = 20;

    // One measured ray.
    struct VertexSample
    {
        float fDistance;  // from the vertex to the hit point
        unsigned vID;     // the vertex that cast the ray
        Wm4::Vector3f vHit;
        unsigned tHitID;
    };

    MeshThicknessAnalysis();
    virtual ~MeshThicknessAnalysis();

    // At the end of every FindDefects, and by NotifyDefectsChanged.
    Signal<> m_DefectsChangedSignal;
    // With a defect whose repair succeeded (it is no longer listed).
    Signal<std::shared_ptr<ThicknessDefect>> m_DefectRepairedSignal;

    void SetSurface(std::shared_ptr<GSurface> pSurface) { m_pSurface = std::move(pSurface); }
    const std::shared_ptr<GSurface>& GetSurface() const { return m_pSurface; }
    // Not owned; null samples on the calling thread.
    void SetJobManager(IParallelJobManager* pManager) { m_pJobManager = pManager; }
    void SetMinThickness(float f) { m_fMinThickness = f; }
    void SetMinThickness(double f) { m_fMinThickness = static_cast<float>(f); }
    float GetMinThickness() const { return m_fMinThickness; }
    void SetRelativeRayOffset(bool b) { m_bRelativeRayOffset = b; }
    bool GetRelativeRayOffset() const { return m_bRelativeRayOffset; }

    // ComputeDefects, then the diagnostic line and the signal.
    void FindDefects();
    // Thickness and thin regions without the signal. With a monitor the
    // sampling reports progress and stops when it is cancelled: then the
    // thickness and the defect list are left empty and the result is false.
    bool ComputeDefects(ProgressMonitor* pMonitor = nullptr);
    void NotifyDefectsChanged() { m_DefectsChangedSignal.Emit(); }

    // The sampling on its own: every measured ray, by vertex id and in the
    // order cast. False when the monitor cancelled it (vSamples then empty).
    bool CollectVertexSamples(std::vector<VertexSample>& vSamples, float fConeAngleDegrees, int nRays,
                              IParallelJobManager* pManager, ProgressMonitor* pMonitor = nullptr);

    const std::vector<std::shared_ptr<ThicknessDefect>>& GetDefects() const { return m_vDefects; }
    // One value per vertex id of the mesh the last computation saw.
    const std::vector<float>& GetVertexThickness() const { return m_vThickness; }
    const std::vector<float>& GetThicknessValues() const { return m_vThickness; }
    std::shared_ptr<ThicknessDefect> GetDefectForTriangle(unsigned tID) const;

    // Repairs one listed defect into pChange; on success it leaves the list
    // and the repaired signal is sent.
    bool TryRepairDefect(const std::shared_ptr<ThicknessDefect>& pDefect, const std::shared_ptr<SurfaceChange>& pChange);
    // Repairs what it can, in rounds (at most nMaxIterations), each repair a
    // nested change of pChange; the number of defects left. Stops between two
    // repairs once the monitor is cancelled. With bRecompute the regions are
    // found again after each round without telling the listeners (the caller
    // tells them, on its own thread).
    int64_t TryAutoRepairAll(const std::shared_ptr<SurfaceChange>& pChange, int nMaxIterations, bool bRecompute,
                             ProgressMonitor* pMonitor);
    // One defect in place of several (and the extra triangles).
    void MergeDefects(const std::set<std::shared_ptr<ThicknessDefect>>& defects,
                      const std::set<unsigned>* pExtraTriangles = nullptr);
    // Merges the owners of the triangles and of those within nRings one-rings of them.
    bool MergeDefectsNear(const std::vector<unsigned>& vTriangles, int nRings);

    // Lists a region found by other means (a repair kind of another tool) and
    // registers its triangles; the next computation drops it again.
    void AppendDefect(const std::shared_ptr<ThicknessDefect>& pDefect);

    // The edge-connected regions of the one-rings of the vertices no thicker than fMin.
    static void FindThinRegions(const VFTriangleMesh& mesh, const std::vector<float>& vThickness, float fMin,
                                std::vector<std::vector<unsigned>>& vRegions);

private:
    bool SampleThickness(std::vector<float>& vThickness, ProgressMonitor* pMonitor);
    float RayOffset() const;
    template <class Triangles>
    void RegisterDefectTriangles(const Triangles& triangles, const std::shared_ptr<ThicknessDefect>& pDefect,
                                 bool bAssertNew, int nLine);
    void RemoveDefect(const std::shared_ptr<ThicknessDefect>& pDefect);

    std::shared_ptr<GSurface> m_pSurface;
    IParallelJobManager* m_pJobManager = nullptr;
    float m_fMinThickness;
    bool m_bRelativeRayOffset = false;
    std::vector<float> m_vThickness;
    std::vector<std::shared_ptr<ThicknessDefect>> m_vDefects;
    std::map<unsigned, std::shared_ptr<ThicknessDefect>> m_mapT;
};

}  // namespace xgm
