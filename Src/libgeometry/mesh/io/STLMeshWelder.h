#pragma once
// Builds the mesh of one binary STL solid while its facets are read, joining
// corners that are equal by value (-0 as +0) into one vertex, without keeping
// the facets or their corners. The mesh is exactly the one the exact merge of
// the whole soup gives (STLSoup::BuildMesh with merging): vertices numbered
// in order of first appearance with the bits of their first corner, triangles
// in facet order with facets on fewer than three vertices left out, and, once
// a facet has a colour, every vertex coloured with the average of its
// triangles' facet colours (white for a facet without one).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {

class VFTriangleMesh;

class STLMeshWelder
{
public:
    // Welds into mesh, which must hold no vertex. nFacets is the number of
    // facets the solid announces; the lookup is sized for it.
    STLMeshWelder(VFTriangleMesh& mesh, size_t nFacets);

    // Adds a facet of three finite corners. It reaches the mesh a few facets
    // later, or at Finish: the lookup slots of the facets in between are
    // fetched from memory meanwhile.
    void AddFacet(const Wm4::Vector3f corners[3], const Wm4::Vector4f* pColour);
    // Adds the facets still waiting, colours the vertices when any facet had
    // a colour and frees the lookup.
    void Finish();

    // Facets added so far.
    size_t FacetCount() const { return m_nFacets; }
    bool HasColours() const { return m_bColours; }

private:
    struct PendingFacet
    {
        Wm4::Vector3f corners[3];
        uint64_t hashes[3];
        Wm4::Vector4f colour;
        bool bColour;
    };
    // Facets added but not yet in the mesh.
    static const size_t kLookahead = 16;

    void AddToMesh(const PendingFacet& facet);
    unsigned FindOrAddVertex(const Wm4::Vector3f& p, uint64_t h);
    // Twice the slots (at least nMinSlots), with every vertex entered again.
    void Rehash(size_t nMinSlots);
    // The colour sums of the facets so far, all white.
    void StartColours();
    void AddColour(unsigned vID, const Wm4::Vector4f& colour);

    VFTriangleMesh& m_Mesh;
    // Open addressing, at most half full. A slot holds 0 when empty, else the
    // vertex id + 1 in its low m_nIDBits bits and bits of the corner's hash
    // above them, so that most probes that miss read no vertex.
    std::vector<uint32_t> m_vTable;
    unsigned m_nIDBits = 32;
    size_t m_nVertices = 0;
    size_t m_nFacets = 0;
    PendingFacet m_Pending[kLookahead];
    size_t m_nPending = 0;
    size_t m_nNextPending = 0;  // the oldest once kLookahead are waiting
    bool m_bColours = false;
    // Per vertex: red, green and blue sums; alpha counts the facets.
    std::vector<Wm4::Vector4f> m_vColourSums;
};

}  // namespace xgm
