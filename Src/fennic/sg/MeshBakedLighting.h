#pragma once
// Per-vertex ambient occlusion baked for the meshes of a store: rays over the
// hemisphere above each vertex are cast against every mesh added to the store
// (all occlude each other), the hits become an occlusion value, the values are
// smoothed over the mesh with cotangent weights and scaled so that the largest
// is 1.
//
// The work runs as block jobs (one block per vertex id) on the job manager
// given to the bake. Results do not depend on the number of workers: every
// block draws from a generator of its own, seeded from its vertex id, and
// every smoothing pass reads the previous pass's values and writes a second
// array.
//
// The meshes must not change during a bake; the caller's thread waits for it.

#include <memory>
#include <vector>

#include "wm4/Wm4Vector3.h"

namespace xgm {

class GSurface;
class IParallelJobManager;

class MeshBakedLighting
{
public:
    struct Object
    {
        std::shared_ptr<GSurface> pSurface;
        /// Indexed by vertex id; 0 for ids not in use.
        std::vector<float> vValues;
    };

    struct AOParameters
    {
        float fMaxDistance = 0.0f;
        int nSamples = 32;
        /// Unit vectors (or zero) the rays are drawn from.
        std::vector<Wm4::Vector3f> vDirections;
    };

    struct Hit
    {
        Wm4::Vector3f vPoint = Wm4::Vector3f::ZERO;
        std::shared_ptr<GSurface> pSurface;
        int nTriangleID = -1;
    };

    /// The rays per vertex and the size of the direction table.
    static constexpr int SampleCount = 32;
    static constexpr int DirectionCount = 512;

    MeshBakedLighting();
    virtual ~MeshBakedLighting();
    MeshBakedLighting(const MeshBakedLighting&) = delete;
    MeshBakedLighting& operator=(const MeshBakedLighting&) = delete;

    /// Registers a surface as an occluder and as something to bake. Adding it
    /// twice makes a second record that is never used.
    void AddMesh(std::shared_ptr<GSurface> pSurface);
    /// Bakes the values of the surface's record with nSmoothingPasses passes
    /// of weight 0.5; nothing when the surface was not added. When every
    /// value is 0 they stay 0.
    void ComputeAmbientOcclusion(const std::shared_ptr<GSurface>& pSurface, int nSmoothingPasses,
                                 const std::shared_ptr<IParallelJobManager>& pJobManager);
    /// The record's values, or an empty array for a surface never added.
    const std::vector<float>& GetVertexValues(const std::shared_ptr<GSurface>& pSurface) const;

    /// The value of one vertex, 0 to 1 (1: nothing near above it). Draws its
    /// table entries from nSeed's sequence.
    float ComputeVertexAO(const Wm4::Vector3f& vPosition, const Wm4::Vector3f& vNormal,
                          const AOParameters& parameters, unsigned nSeed) const;
    /// The nearest hit of the ray over every registered surface.
    bool FindNearestHit(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection, Hit& hit) const;

    /// DirectionCount directions, uniform over the unit sphere, the same for
    /// every bake.
    static std::vector<Wm4::Vector3f> MakeDirectionTable();

private:
    Object* FindObject(const std::shared_ptr<GSurface>& pSurface) const;

    std::vector<std::shared_ptr<Object>> m_vObjects;
    std::vector<float> m_vEmpty;
};

}  // namespace xgm
