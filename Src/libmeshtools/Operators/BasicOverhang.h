#pragma once
// The result of one overhang search: the region's triangles and boundary
// loops, and the support forest generator made for it. It samples the region
// (or adopts an existing post graph), hands the tracker's parameters to the
// generator and runs generation. It owns the generator and the geometry sink
// through which the generator's meshes reach the tracker.

#include <memory>
#include <vector>

#include "geometry/Frame3.h"

namespace xgm {

class GeometryBuffer;
class GSurface;
class IParallelJobManager;
class OTGeomGenAdapter;
class OverhangTracker;
class ProgressMonitor;
class SupportForestGenerator;
class SupportGenPolicy;
class SupportPostGraph;
class SurfaceChange;

class BasicOverhang
{
public:
    BasicOverhang();
    virtual ~BasicOverhang();
    BasicOverhang(const BasicOverhang&) = delete;
    BasicOverhang& operator=(const BasicOverhang&) = delete;

    virtual void DrawRegionLoops(GeometryBuffer* pBuffer);
    /// The first vertex of the first loop (also written to *pAlso); zero without loops.
    virtual Wm4::Vector3f GetFirstLoopPoint(Wm4::Vector3f* pAlso);
    virtual std::vector<unsigned> GetRegionTriangles();
    /// A generator given the existing graph; 0.
    virtual int InitializeFromGraph(std::shared_ptr<SupportPostGraph> pGraph, IParallelJobManager* pJobManager);
    /// Samples the region: 3 too many samples (no generator), 1 or 2 nothing
    /// to sample, 0 a generator seeded from the samples.
    virtual int InitializeFromSamples(ProgressMonitor* pProgress, IParallelJobManager* pJobManager);
    /// A change holding the generated meshes; null when nothing was made.
    virtual std::shared_ptr<SurfaceChange> GenerateGeometry(ProgressMonitor* pProgress);
    /// GenerateGeometry's change appended to the given one; whether there was one.
    virtual bool GenerateGeometryInto(std::shared_ptr<SurfaceChange> pChange, ProgressMonitor* pProgress);

    /// Stores the inputs, makes the geometry sink, then initialises from the
    /// graph when one is given, else from samples.
    int Initialize(std::shared_ptr<GSurface> pSurface, std::shared_ptr<SupportGenPolicy> pPolicy,
                   const std::vector<unsigned>& vRegionTriangles,
                   const std::vector<std::vector<unsigned>>& vRegionLoops, OverhangTracker* pTracker,
                   const Frame3f& baseFrame, ProgressMonitor* pProgress, IParallelJobManager* pJobManager,
                   std::shared_ptr<SupportPostGraph> pGraph);
    /// Copies the tracker's parameters into the generator.
    void SyncGeneratorParameters();
    /// The watershed sampling's height limit: the policy's millimetres in scene units.
    float WatershedHeightLimit() const;

    std::shared_ptr<SupportForestGenerator> GetGenerator() const { return m_pGenerator; }
    const std::vector<std::vector<unsigned>>& GetRegionLoops() const { return m_vRegionLoops; }
    bool IsEmpty() const { return m_bEmpty; }
    const Frame3f& GetBaseFrame() const { return m_BaseFrame; }
    Frame3f& GetBaseFrame() { return m_BaseFrame; }

private:
    // The generator set-up that both initialisations share.
    void CreateGenerator(ProgressMonitor* pProgress, IParallelJobManager* pJobManager);

    std::shared_ptr<GSurface> m_pSurface;
    std::vector<unsigned> m_vRegionTriangles;
    std::vector<std::vector<unsigned>> m_vRegionLoops;
    Frame3f m_BaseFrame;
    std::shared_ptr<OTGeomGenAdapter> m_pGeomGen;
    OverhangTracker* m_pTracker;
    std::shared_ptr<SupportGenPolicy> m_pPolicy;
    std::shared_ptr<SupportForestGenerator> m_pGenerator;
    bool m_bEmpty;
};

}  // namespace xgm
