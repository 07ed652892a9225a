#pragma once
// The face-group patch graph of a surface: one patch per face group, the
// curves along which patches meet, and the corners where curves end.
//
// For now only its shell: a graph is made empty and bound to its surface, and
// an outside builder fills it. The graph keeps only a weak reference to the
// surface, so a surface holding its graph through a shared pointer forms no
// ownership cycle with it.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace xgm {

class GSurface;

// A patch: the triangles of one face group.
struct TFace
{
    uint32_t nID = 0xFFFFFFFFu;
    uint32_t nGroupID = 0xFFFFFFFFu;
    uint32_t tSeed = 0xFFFFFFFFu;
    std::vector<uint32_t> vTriangles;
};

class PatchTopology
{
public:
    // Empty, bound to the surface.
    explicit PatchTopology(const std::shared_ptr<GSurface>& pSurface);
    PatchTopology(const PatchTopology&) = delete;
    PatchTopology& operator=(const PatchTopology&) = delete;
    ~PatchTopology();

    // Null once the surface is gone.
    std::shared_ptr<GSurface> GetSurface() const { return m_pSurface.lock(); }

    // A new patch for the group with the next patch id (the group's existing
    // patch when it has one).
    std::shared_ptr<TFace> AddFace(uint32_t nGroupID, uint32_t tSeed);
    size_t GetFaceCount() const { return m_Faces.size(); }
    bool IsEmpty() const { return m_Faces.empty(); }
    // Drops every element; ids start again at 0.
    void Clear();

private:
    struct FaceIDLess
    {
        bool operator()(const std::shared_ptr<TFace>& a, const std::shared_ptr<TFace>& b) const
        {
            return a->nID < b->nID;
        }
    };

    std::weak_ptr<GSurface> m_pSurface;
    uint32_t m_nNextFaceID;
    std::set<std::shared_ptr<TFace>, FaceIDLess> m_Faces;
    std::map<uint32_t, std::shared_ptr<TFace>> m_GroupToFaceMap;
};

}  // namespace xgm
