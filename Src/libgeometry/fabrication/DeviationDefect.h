#pragma once
// One region found by the deviation analysis (MeshDeviationAnalysis): an
// edge-connected set of source triangles that violate its distance check,
// with the vertex loops that bound it for drawing and its seed triangle for
// navigation. DeviationDefect is what the tools' renderers and region sources
// see; GenericDeviationDefect is the one kind the analysis makes. A defect
// holds its surface, so it stays drawable after the analysis is gone.

#include <memory>
#include <vector>

#include "wm4/Wm4Vector3.h"

namespace xgm {

class GeometryBuffer;
class GSurface;

class DeviationDefect
{
public:
    // One closed line loop per boundary loop, through the loop vertices'
    // current positions, in the buffer's current colour and width.
    virtual void AppendBoundaryLoops(GeometryBuffer& buffer) = 0;
    // The centroid of the seed triangle, and its unit normal when asked for.
    virtual Wm4::Vector3f GetCenter(Wm4::Vector3f& vCenter, Wm4::Vector3f* pNormal = nullptr) = 0;
    // The region's triangle ids in discovery order (the list is replaced).
    virtual void GetTriangles(std::vector<unsigned>& vTriangles) = 0;

protected:
    ~DeviationDefect() = default;
};

class GenericDeviationDefect : public DeviationDefect
{
public:
    GenericDeviationDefect() = default;
    virtual ~GenericDeviationDefect();

    // Keeps the surface and the triangles (seed first) and traces the loops.
    void Initialize(const std::shared_ptr<GSurface>& pSurface, const std::vector<unsigned>& vTriangles);

    void AppendBoundaryLoops(GeometryBuffer& buffer) override;
    Wm4::Vector3f GetCenter(Wm4::Vector3f& vCenter, Wm4::Vector3f* pNormal = nullptr) override;
    void GetTriangles(std::vector<unsigned>& vTriangles) override;

    const std::vector<std::vector<unsigned>>& GetBoundaryLoops() const { return m_vBoundaryLoops; }

private:
    std::shared_ptr<GSurface> m_pSurface;
    std::vector<unsigned> m_vTriangles;
    std::vector<std::vector<unsigned>> m_vBoundaryLoops;
};

}  // namespace xgm
