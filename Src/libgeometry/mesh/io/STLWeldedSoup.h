#pragma once
// The facets of one binary STL solid with exactly coincident corners shared
// as they are read: each distinct corner position is kept once, in single
// precision as the file stores it, and every facet refers to its three
// points. This holds a large solid in a fraction of the memory of an
// STLSoup (which keeps every corner, in double precision) and gives the
// exact merge directly; the full soup can still be made for the welding
// strategies that need every corner.

#include <cstdint>
#include <vector>

#include "mesh/io/STLMeshBuilder.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class VFTriangleMesh;

class STLWeldedSoup
{
public:
    // Room for nFacets facets (and up to three times as many points).
    void Reserve(size_t nFacets);
    // Adds a facet of three finite corners. A corner with the same bits as an
    // earlier one shares its point (-0 and +0 stay apart until BuildMesh);
    // new points are numbered in order of first appearance.
    void AddFacet(const Wm4::Vector3f corners[3], const Wm4::Vector4f* pColour);

    // Frees the lookup of points by position once every facet is added.
    void FinishAdding() { std::vector<uint32_t>().swap(m_vTable); }

    // The same mesh as STLSoup::BuildMesh with merging gives for Expand().
    bool BuildMesh(VFTriangleMesh& mesh, bool bColours) const;
    // The soup as read: every corner its own, in facet order.
    STLSoup Expand() const;

    size_t FacetCount() const { return m_vFacets.size(); }
    size_t PointCount() const { return m_vPoints.size(); }

private:
    struct Facet
    {
        uint32_t points[3];
    };

    uint32_t FindOrAddPoint(const Wm4::Vector3f& p);
    void GrowTable();

    std::vector<Wm4::Vector3f> m_vPoints;
    std::vector<Facet> m_vFacets;
    // Facet colours, only once a facet has one; the others are white.
    std::vector<Wm4::Vector4f> m_vColours;
    // Open addressing: point index + 1 per slot, 0 for an empty slot.
    std::vector<uint32_t> m_vTable;
};

}  // namespace xgm
