#pragma once
// One thin region found by the thickness analysis (MeshThicknessAnalysis):
// an edge-connected set of triangles around vertices whose wall is thinner
// than the minimum, with the vertex loops that bound it for drawing and its
// first triangle for navigation. ThicknessDefect is what the thickness tool,
// its renderer and its region source see; GenericThinRegionDefect is the one
// kind the analysis makes, and it has no automatic repair. A defect holds its
// surface, so it stays drawable after the analysis dropped it.

#include <memory>
#include <set>
#include <vector>

#include "wm4/Wm4Vector3.h"

namespace xgm {

class GeometryBuffer;
class GSurface;
class SurfaceChange;

class ThicknessDefect
{
public:
    enum Type { GenericThinRegion = 0 };

    virtual int GetType() const = 0;
    // One closed line loop per boundary loop, through the loop vertices'
    // current positions, in the buffer's current colour and width. A region
    // covering a whole closed shell has no loop and adds nothing.
    virtual void AppendToGeometryBuffer(GeometryBuffer* pBuffer) = 0;
    // The centroid of the first triangle, and its unit normal when asked for.
    virtual void GetLocation(Wm4::Vector3f& vPosition, Wm4::Vector3f* pNormal = nullptr) = 0;
    // The region's triangle ids in discovery order (the list is replaced).
    virtual void GetTriangles(std::vector<unsigned>& vTriangles) = 0;
    // Repairs the region into pChange; false when nothing was changed.
    virtual bool TryRepair(const std::shared_ptr<SurfaceChange>& pChange) = 0;

    // The names the tool's user interface reads them by.
    void AppendBoundaryLoops(GeometryBuffer& buffer) { AppendToGeometryBuffer(&buffer); }
    Wm4::Vector3f GetCenter(Wm4::Vector3f* pNormal = nullptr)
    {
        Wm4::Vector3f v;
        GetLocation(v, pNormal);
        return v;
    }

protected:
    ~ThicknessDefect() = default;
};

class GenericThinRegionDefect : public ThicknessDefect
{
public:
    GenericThinRegionDefect() = default;
    virtual ~GenericThinRegionDefect();

    // Keeps the surface and the triangles and traces the boundary loops.
    void Initialize(const std::shared_ptr<GSurface>& pSurface, const std::vector<unsigned>& vTriangles);
    // The same for a set (ascending ids).
    void Initialize(const std::shared_ptr<GSurface>& pSurface, const std::set<unsigned>& triangles);

    int GetType() const override { return GenericThinRegion; }
    void AppendToGeometryBuffer(GeometryBuffer* pBuffer) override;
    void GetLocation(Wm4::Vector3f& vPosition, Wm4::Vector3f* pNormal = nullptr) override;
    void GetTriangles(std::vector<unsigned>& vTriangles) override;
    // A generic thin region has no automatic repair: false, nothing changed.
    bool TryRepair(const std::shared_ptr<SurfaceChange>& pChange) override;

    const std::vector<std::vector<unsigned>>& GetBoundaryLoops() const { return m_vBoundaryLoops; }

private:
    std::shared_ptr<GSurface> m_pSurface;
    std::vector<unsigned> m_vTriangles;
    std::vector<std::vector<unsigned>> m_vBoundaryLoops;
};

}  // namespace xgm
