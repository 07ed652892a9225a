#pragma once
// Splits every triangle of a surface's mesh into face groups of nearly
// coplanar triangles by region growing across edges. A neighbour joins the
// growing group when its unit normal, dotted with a reference normal, exceeds
// the cosine of the angle threshold (strictly):
//   mode 0 (opening angle):    the reference is the triangle it is reached from;
//   mode 1 (normal deviation): the reference is the group's seed triangle;
//   any other mode groups nothing.
// Seeds are taken in ascending triangle id order; growth is depth first.
// When the small-group threshold s is above 0, groups of fewer than s
// triangles are afterwards merged into the largest-area neighbouring group
// (never into another small group), unless every edge to the outside is a
// crease of at least twice the angle threshold, which keeps them apart.
//
// The result is computed lazily (Compute, AppendToChange) and kept until a
// setter or SetSurface clears it. Group ids come from the mesh's next free id;
// the ids this generator took are reused in the same order after every
// setter, so recomputing with other settings renumbers from the same ids and
// takes new ones from the mesh only for extra groups. Ids taken from the mesh
// are never given back.
//
// While it grows groups the generator lends triangle flag bit 21 of the mesh
// and clears it on every triangle before giving it back. UI thread only.

#include <memory>
#include <vector>

namespace xgm {

class FaceGroupChange;
class GSurface;

/// One generated group: its id, its triangles in the order they joined and,
/// while small groups merge, its summed triangle area.
struct FaceGroup
{
    int nGroupID = 0;
    std::vector<int> vTriangles;
    float fArea = 0.0f;
};

class FaceGroupGenerator
{
public:
    FaceGroupGenerator();
    ~FaceGroupGenerator();
    FaceGroupGenerator(const FaceGroupGenerator&) = delete;
    FaceGroupGenerator& operator=(const FaceGroupGenerator&) = delete;

    /// The surface whose mesh is grouped (not owned); clears the result's
    /// validity but keeps the id reuse index.
    void SetSurface(GSurface* pSurface);
    GSurface* GetSurface() const { return m_pSurface; }

    /// Each setter stores its value and clears the result.
    void SetMode(int nMode);
    /// Degrees, clamped to [0, 90].
    void SetAngleThreshold(float fDegrees);
    /// Values below 1 become 0 (merging off).
    void SetSmallGroupThreshold(int nCount);
    /// Mode 0, angle 10, small-group threshold 0; the result is kept.
    void ResetParameters();

    int GetMode() const { return m_nMode; }
    float GetAngleThreshold() const { return m_fAngleThreshold; }
    int GetSmallGroupThreshold() const { return m_nSmallGroupThreshold; }

    /// Groups the mesh unless the result is current; whether there is a result
    /// (never for a mesh without triangles or an unknown mode).
    bool Compute();
    /// Compute; when it succeeds, records every triangle of every group, in
    /// list order, with its current group and the group's id; false, with the
    /// change untouched, when there is no result.
    bool AppendToChange(FaceGroupChange& change);

    /// The groups of the last computation: the groups that were never small
    /// in creation order, then the small groups kept apart by creases, then
    /// the small groups that found no group to merge into.
    const std::vector<std::shared_ptr<FaceGroup>>& GetGroups() const { return m_lGroups; }
    bool IsValid() const { return m_bValid; }

    /// The next id for a new group: the next one this generator took before
    /// the last rewind, else a new id taken from the mesh.
    int NextGroupID();

private:
    class IGenGroupsTrianglePairTest;
    class GenGroupsOpeningAngleTest;
    class GenGroupsNormalDeviationTest;
    struct SmallGroupInfo;

    void ClearResult();
    void GrowGroups(IGenGroupsTrianglePairTest& test, int nSmallGroupThreshold);

    GSurface* m_pSurface = nullptr;
    int m_nMode = 0;
    float m_fAngleThreshold = 10.0f;
    int m_nSmallGroupThreshold = 0;
    std::vector<std::shared_ptr<FaceGroup>> m_lGroups;
    bool m_bValid = false;
    std::vector<int> m_vAllocatedGroupIDs;
    int m_nNextAllocated = 0;
};

}  // namespace xgm
