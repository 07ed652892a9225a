/*
 * Divides a surface's triangles into connected face groups by flood fill across triangle
 * neighbours, then, if a size limit is set, merges groups below it into larger neighbours. Compute
 * turns the angle into a cosine, picks the pair test for the mode and passes it to GrowGroups,
 * which fills m_lGroups; AppendToChange copies those groups into a change. The result is cached
 * behind m_bValid, and the setters for mode, angle and size limit drop it. Group ids taken from
 * the mesh are remembered and handed out again after such a drop.
 */
#include "Operators/FaceGroupGenerator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "geometry/VectorUtil.h"
#include "mesh/changes/FaceGroupChange.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace xgm {

namespace {

// The triangle flag bit that marks triangles already placed in a group.
constexpr unsigned PlacedFlagBit = 21;
// Stays in vGroupOf for ids that hold no triangle.
constexpr int NoGroup = -1;

// Works in double precision and narrows only the final area.
float TriangleAreaOf(const VFTriangleMesh& mesh, unsigned tID)
{
    Wm4::Vector3d v[3];
    mesh.GetTriVertices(tID, v);
    return static_cast<float>(TriangleArea(v[0], v[1], v[2]));
}

// Which triangles are placed: the mesh's flag bit when it could be lent,
// else a table of its own (the bit then belongs to someone else and is left
// alone).
class PlacedMarks
{
public:
    // A lent bit may still carry marks from earlier use, so it is cleared before the first query.
    // The fallback table is indexed by triangle id and therefore covers the whole id range.
    explicit PlacedMarks(VFTriangleMesh& mesh) : m_Mesh(mesh), m_bOwnsBit(mesh.AcquireFlagBit(PlacedFlagBit))
    {
        if (m_bOwnsBit) {
            m_Mesh.ClearTriangleFlagBit(PlacedFlagBit);
        } else {
            m_vPlaced.assign(mesh.GetMaxTriangleID(), 0);
        }
    }
    // Clears the bit before giving it back, so this run's marks aren't left for the next holder. A
    // bit that wasn't lent is not touched.
    ~PlacedMarks()
    {
        if (m_bOwnsBit) {
            m_Mesh.ClearTriangleFlagBit(PlacedFlagBit);
            m_Mesh.ReleaseFlagBit(PlacedFlagBit);
        }
    }
    PlacedMarks(const PlacedMarks&) = delete;
    PlacedMarks& operator=(const PlacedMarks&) = delete;

    bool IsPlaced(unsigned tID) const
    {
        return m_bOwnsBit ? m_Mesh.IsTriangleFlagSet(tID, PlacedFlagBit) : m_vPlaced[tID] != 0;
    }
    void Place(unsigned tID)
    {
        if (m_bOwnsBit) {
            m_Mesh.SetTriangleFlag(tID, PlacedFlagBit);
        } else {
            m_vPlaced[tID] = 1;
        }
    }

private:
    VFTriangleMesh& m_Mesh;
    const bool m_bOwnsBit;
    std::vector<char> m_vPlaced;
};

/// The triangles next to a group that are not in it, sorted, each once.
std::vector<int> OutsideNeighbours(VFTriangleMesh& mesh, const std::vector<int>& vGroupOf, const FaceGroup& group)
{
    std::vector<int> vOutside;
    for (int tID : group.vTriangles) {
        unsigned nNeighbours[3];
        mesh.GetTriNeighbourTris(static_cast<unsigned>(tID), nNeighbours);
        for (unsigned nID : nNeighbours) {
            if (nID != IMesh::InvalidID && vGroupOf[nID] != group.nGroupID) {
                vOutside.push_back(static_cast<int>(nID));
            }
        }
    }
    // A triangle that shares edges with two triangles of the group is collected twice; sorting
    // puts the copies side by side so that unique can drop them.
    std::sort(vOutside.begin(), vOutside.end());
    vOutside.erase(std::unique(vOutside.begin(), vOutside.end()), vOutside.end());
    return vOutside;
}

/// The summed area of a group's triangles, in their order.
float GroupArea(const VFTriangleMesh& mesh, const FaceGroup& group)
{
    float fArea = 0.0f;
    for (int tID : group.vTriangles) {
        fArea += TriangleAreaOf(mesh, static_cast<unsigned>(tID));
    }
    return fArea;
}

/// Whether every edge between the group and another is a crease of at
/// least dCreaseDegrees.
bool BoundedByCreases(VFTriangleMesh& mesh, const std::vector<int>& vGroupOf, const FaceGroup& group,
                      double dCreaseDegrees)
{
    for (int tID : group.vTriangles) {
        const Wm4::Vector3f vNormal = mesh.GetTriNormal(static_cast<unsigned>(tID));
        unsigned nNeighbours[3];
        mesh.GetTriNeighbourTris(static_cast<unsigned>(tID), nNeighbours);
        for (unsigned nID : nNeighbours) {
            // Open edges and edges inside the group don't count. A group with no other edges would
            // pass as creased, but GrowGroups asks only after it has found a large neighbour.
            if (nID == IMesh::InvalidID || vGroupOf[nID] == group.nGroupID) {
                continue;
            }
            // Rounding can take the dot product of two unit normals just past 1, where acos gives
            // NaN. NaN fails the comparison below, so a flat edge would then count as a crease.
            const double dDot = std::min(1.0, std::max(-1.0, static_cast<double>(vNormal.Dot(mesh.GetTriNormal(nID)))));
            // One soft edge is enough to fail: with a limit of 20 degrees, an edge of 15 degrees
            // returns false however sharp the others are.
            if (std::acos(dDot) * 180.0 / 3.14159265358979323846 < dCreaseDegrees) {
                return false;
            }
        }
    }
    return true;
}

/// Moves the triangles and area of one group into another.
void MergeGroup(FaceGroup& from, FaceGroup& into, std::vector<int>& vGroupOf)
{
    // The source group keeps its own list and id; vGroupOf is what changes owner. Later neighbour
    // lookups read that table, so a small group still waiting beside these triangles now sees the
    // receiving group.
    for (int tID : from.vTriangles) {
        into.vTriangles.push_back(tID);
        vGroupOf[static_cast<size_t>(tID)] = into.nGroupID;
    }
    // Relies on both areas having been filled in before the first merge.
    into.fArea += from.fArea;
}

}  // namespace

// ---- the triangle-pair tests ------------------------------------------------------------

class FaceGroupGenerator::IGenGroupsTrianglePairTest
{
public:
    IGenGroupsTrianglePairTest(const VFTriangleMesh& mesh, float fCosThreshold)
        : m_pMesh(&mesh), m_fCosThreshold(fCosThreshold)
    {
    }
    virtual ~IGenGroupsTrianglePairTest() = default;

    // Called once per group, before any neighbour is tested.
    virtual void BeginGroup(unsigned nSeed) = 0;
    // Called for each triangle taken off the stack, before its neighbours are tested.
    virtual void BeginExpand(unsigned tID) = 0;
    /// The second triangle's normal against the reference normal.
    virtual bool AcceptNeighbour(unsigned, unsigned nTo)
    {
        // A larger dot product means a smaller angle. At 10 degrees the threshold is about 0.985:
        // normals 8 degrees apart give 0.990 and pass, 12 degrees apart give 0.978 and fail. A
        // value equal to the threshold is refused.
        return m_pMesh->GetTriNormal(nTo).Dot(m_vReferenceNormal) > m_fCosThreshold;
    }

protected:
    Wm4::Vector3f m_vReferenceNormal = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    const VFTriangleMesh* m_pMesh;
    float m_fCosThreshold;
};

// Measures each neighbour against the triangle being expanded, so a group can turn far away from
// its seed. With a 10 degree threshold, a strip that bends 8 degrees at every edge stays one
// group.
class FaceGroupGenerator::GenGroupsOpeningAngleTest : public IGenGroupsTrianglePairTest
{
public:
    using IGenGroupsTrianglePairTest::IGenGroupsTrianglePairTest;
    void BeginGroup(unsigned) override {}
    void BeginExpand(unsigned tID) override { m_vReferenceNormal = m_pMesh->GetTriNormal(tID); }
};

// Measures each neighbour against the seed's normal for the whole group, which limits the total
// turn. The strip bending 8 degrees per edge, seeded at its end with a 10 degree threshold, stops
// after two triangles because the third is 16 degrees off.
class FaceGroupGenerator::GenGroupsNormalDeviationTest : public IGenGroupsTrianglePairTest
{
public:
    using IGenGroupsTrianglePairTest::IGenGroupsTrianglePairTest;
    void BeginGroup(unsigned nSeed) override { m_vReferenceNormal = m_pMesh->GetTriNormal(nSeed); }
    void BeginExpand(unsigned) override {}
};

// Working data of one small group, at the same index as in vSmall. The neighbour triangles are
// collected once, while the neighbour groups are looked up again on each pass because merges
// change them.
struct FaceGroupGenerator::SmallGroupInfo
{
    bool bDone = false;
    std::vector<int> vNeighbourTriangles;
    std::vector<int> vNeighbourGroups;
};

// ---- settings -----------------------------------------------------------------------------

FaceGroupGenerator::FaceGroupGenerator() = default;

FaceGroupGenerator::~FaceGroupGenerator() = default;

void FaceGroupGenerator::SetSurface(GSurface* pSurface)
{
    m_pSurface = pSurface;
    m_bValid = false;
}

void FaceGroupGenerator::SetMode(int nMode)
{
    // Only 0 and 1 select a test; with another value Compute makes no groups and returns false.
    m_nMode = nMode;
    ClearResult();
}

void FaceGroupGenerator::SetAngleThreshold(float fDegrees)
{
    // Within this range the cosine falls from 1 to 0 as the angle grows, so a wider angle accepts
    // more neighbours.
    m_fAngleThreshold = std::min(std::max(fDegrees, 0.0f), 90.0f);
    ClearResult();
}

void FaceGroupGenerator::SetSmallGroupThreshold(int nCount)
{
    // Zero turns merging off. A limit of 1 merges nothing either, since a group has at least its
    // seed.
    m_nSmallGroupThreshold = nCount < 1 ? 0 : nCount;
    ClearResult();
}

void FaceGroupGenerator::ResetParameters()
{
    m_fAngleThreshold = 10.0f;
    m_nSmallGroupThreshold = 0;
    m_nMode = 0;
}

void FaceGroupGenerator::ClearResult()
{
    m_lGroups.clear();
    m_bValid = false;
    // Only the counter goes back; the allocated ids stay in their list for NextGroupID to reuse.
    m_nNextAllocated = 0;
}

// ---- results ------------------------------------------------------------------------------

bool FaceGroupGenerator::Compute()
{
    if (m_bValid) {
        return true;
    }
    // SetSurface clears the flag but leaves the old groups, and GrowGroups appends, so the list
    // has to be emptied here.
    m_lGroups.clear();
    if (m_pSurface == nullptr || m_pSurface->GetMesh() == nullptr) {
        return false;
    }
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    const double dRadians = static_cast<double>(m_fAngleThreshold) * 3.14159265358979323846 / 180.0;
    const float fCosThreshold = static_cast<float>(std::cos(dRadians));
    if (m_nMode == 0) {
        GenGroupsOpeningAngleTest test(mesh, fCosThreshold);
        GrowGroups(test, m_nSmallGroupThreshold);
    } else if (m_nMode == 1) {
        GenGroupsNormalDeviationTest test(mesh, fCosThreshold);
        GrowGroups(test, m_nSmallGroupThreshold);
    }
    // A mesh without triangles gives no groups; that counts as failure, and the next call tries
    // again.
    m_bValid = !m_lGroups.empty();
    return m_bValid;
}

bool FaceGroupGenerator::AppendToChange(FaceGroupChange& change)
{
    if (!Compute()) {
        return false;
    }
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    for (const std::shared_ptr<FaceGroup>& pGroup : m_lGroups) {
        const std::vector<unsigned> vTriangles(pGroup->vTriangles.begin(), pGroup->vTriangles.end());
        change.AddTriangles(mesh, vTriangles, pGroup->nGroupID);
    }
    return true;
}

int FaceGroupGenerator::NextGroupID()
{
    // If a first run allocated 5, 6 and 7, the run after ClearResult gets 5, 6 and 7 again and
    // asks the mesh only for a fourth group.
    if (m_nNextAllocated < static_cast<int>(m_vAllocatedGroupIDs.size())) {
        return m_vAllocatedGroupIDs[static_cast<size_t>(m_nNextAllocated++)];
    }
    const int nID = static_cast<int>(m_pSurface->GetMesh()->AllocateGroupID());
    m_vAllocatedGroupIDs.push_back(nID);
    ++m_nNextAllocated;
    return nID;
}

// ---- growing and merging ---------------------------------------------------------------------

void FaceGroupGenerator::GrowGroups(IGenGroupsTrianglePairTest& test, int nSmallGroupThreshold)
{
    VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    const unsigned nMaxID = mesh.GetMaxTriangleID();
    // The group of each triangle, by triangle id.
    std::vector<int> vGroupOf(nMaxID, NoGroup);
    std::map<int, std::shared_ptr<FaceGroup>> groupsByID;
    std::vector<std::shared_ptr<FaceGroup>> vSmall;

    {
        PlacedMarks placed(mesh);
        // The triangles not yet placed are the live ones without the mark; the
        // next seed is the smallest of them, found by a cursor that only moves up.
        unsigned nCursor = 0;
        // Returns nMaxID when no triangle is left, which ends the seed loop. Marks are not removed
        // while groups grow, so the cursor never has to go back.
        auto nextSeed = [&]() -> unsigned {
            while (nCursor < nMaxID && (!mesh.IsTriangle(nCursor) || placed.IsPlaced(nCursor))) {
                ++nCursor;
            }
            return nCursor;
        };
        std::vector<unsigned> vStack;
        // Ascending seeds make the outcome repeatable. This matters most for the normal deviation
        // test, where the seed's normal decides what the group can hold.
        for (unsigned nSeed = nextSeed(); nSeed < nMaxID; nSeed = nextSeed()) {
            auto pGroup = std::make_shared<FaceGroup>();
            pGroup->nGroupID = NextGroupID();
            pGroup->vTriangles.push_back(static_cast<int>(nSeed));
            vGroupOf[nSeed] = pGroup->nGroupID;
            placed.Place(nSeed);
            test.BeginGroup(nSeed);

            vStack.assign(1, nSeed);
            while (!vStack.empty()) {
                const unsigned tID = vStack.back();
                vStack.pop_back();
                test.BeginExpand(tID);
                unsigned nNeighbours[3];
                mesh.GetTriNeighbourTris(tID, nNeighbours);
                for (unsigned nID : nNeighbours) {
                    // The invalid id must be ruled out first, because the other two checks use the
                    // id to look up a triangle.
                    if (nID == IMesh::InvalidID || placed.IsPlaced(nID) || !test.AcceptNeighbour(tID, nID)) {
                        continue;
                    }
                    pGroup->vTriangles.push_back(static_cast<int>(nID));
                    vGroupOf[nID] = pGroup->nGroupID;
                    vStack.push_back(nID);
                    // Marked when pushed, not when popped, so a triangle reachable from several
                    // neighbours enters the group and the stack once.
                    placed.Place(nID);
                }
            }

            groupsByID[pGroup->nGroupID] = pGroup;
            // Small groups are held back from the result until the merge step decides on them.
            // With a limit of 5, a group of 4 is held and a group of 5 goes straight in.
            if (nSmallGroupThreshold > 0 && static_cast<int>(pGroup->vTriangles.size()) < nSmallGroupThreshold) {
                vSmall.push_back(pGroup);
            } else {
                m_lGroups.push_back(pGroup);
            }
        }
    }  // the flag bit is cleared and given back here

    if (vSmall.empty()) {
        return;
    }

    // Ids are not taken out again, so a small group is never a merge target, even once it has been
    // kept as a group of its own.
    std::set<int> smallIDs;
    for (const auto& pGroup : vSmall) {
        smallIDs.insert(pGroup->nGroupID);
    }
    std::vector<SmallGroupInfo> vInfo(vSmall.size());
    for (size_t i = 0; i < vSmall.size(); ++i) {
        // A small group's own triangles don't change while it waits, so this list stays correct
        // through all passes; only the owners of the listed triangles change.
        vInfo[i].vNeighbourTriangles = OutsideNeighbours(mesh, vGroupOf, *vSmall[i]);
    }
    // Small groups need an area too, since MergeGroup adds it to the receiver.
    for (auto& entry : groupsByID) {
        entry.second->fArea = GroupArea(mesh, *entry.second);
    }

    // A small group bounded only by creases of at least twice the grouping
    // angle stays a group of its own.
    const double dCreaseDegrees = 2.0 * static_cast<double>(m_fAngleThreshold);

    std::set<size_t> pending;
    for (size_t i = 0; i < vSmall.size(); ++i) {
        pending.insert(i);
    }
    // Several passes let merges spread. Say B touches only A, and A touches the large group L: if
    // B comes first it waits, A merges into L, and on the next pass B finds L as its neighbour.
    while (true) {
        const size_t nBefore = pending.size();
        for (auto it = pending.begin(); it != pending.end();) {
            const size_t i = *it;
            SmallGroupInfo& info = vInfo[i];
            info.vNeighbourGroups.clear();
            for (int tID : info.vNeighbourTriangles) {
                const int nGroup = vGroupOf[static_cast<size_t>(tID)];
                if (smallIDs.count(nGroup) == 0) {
                    info.vNeighbourGroups.push_back(nGroup);
                }
            }
            std::sort(info.vNeighbourGroups.begin(), info.vNeighbourGroups.end());
            info.vNeighbourGroups.erase(std::unique(info.vNeighbourGroups.begin(), info.vNeighbourGroups.end()),
                                        info.vNeighbourGroups.end());

            // Without a large neighbour the group waits for a later pass.
            bool bDone = false;
            if (info.vNeighbourGroups.empty()) {
                bDone = false;
            } else if (BoundedByCreases(mesh, vGroupOf, *vSmall[i], dCreaseDegrees)) {
                // The crease check comes before both merge cases and also covers edges towards
                // other small groups, so one soft edge to any neighbour sends the group on to
                // merging.
                m_lGroups.push_back(vSmall[i]);
                bDone = true;
            } else if (info.vNeighbourGroups.size() == 1) {
                // With one candidate there is nothing to compare, so it is taken even if its area
                // is zero.
                MergeGroup(*vSmall[i], *groupsByID[info.vNeighbourGroups.front()], vGroupOf);
                bDone = true;
            } else {
                // The largest neighbour; ascending ids and a strict comparison
                // give a tie to the lowest id. None with an area: wait.
                FaceGroup* pBest = nullptr;
                float fBestArea = 0.0f;
                for (int nGroup : info.vNeighbourGroups) {
                    FaceGroup& candidate = *groupsByID[nGroup];
                    // Neighbours 4, 7 and 9 with areas 3, 5 and 5 give group 7. Areas include what
                    // was merged earlier, so the order of the small groups can affect the choice.
                    if (candidate.fArea > fBestArea) {
                        fBestArea = candidate.fArea;
                        pBest = &candidate;
                    }
                }
                if (pBest != nullptr) {
                    MergeGroup(*vSmall[i], *pBest, vGroupOf);
                    bDone = true;
                }
            }
            info.bDone = bDone;
            it = bDone ? pending.erase(it) : std::next(it);
        }
        if (pending.empty()) {
            break;
        }
        // A pass that settled nothing left vGroupOf unchanged, so another would find the same. The
        // remaining groups, such as a small separate piece with no neighbours, are kept as they
        // are; without this exit the loop would not end.
        if (pending.size() == nBefore) {
            for (size_t i : pending) {
                m_lGroups.push_back(vSmall[i]);
            }
            break;
        }
    }
}

}  // namespace xgm
