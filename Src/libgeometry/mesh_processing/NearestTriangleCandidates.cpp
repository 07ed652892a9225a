#include "mesh_processing/NearestTriangleCandidates.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "mesh/core/VFTriangleMesh.h"
#include "spatial/IMeshOctree.h"

namespace xgm {

namespace {

using V3f = Wm4::Vector3f;
using V3d = Wm4::Vector3d;

// Relative allowance for the rounding of the gathered box and of the
// surface point it is built from (a few units in the last place of single
// precision).
constexpr double GatherSlack = 1e-5;
// Candidates whose box distances a search computes at a time.
constexpr size_t SearchRun = 8;

float RoundedDown(double f)
{
    const auto g = static_cast<float>(f);
    return static_cast<double>(g) > f ? std::nextafter(g, -FLT_MAX) : g;
}

float RoundedUp(double f)
{
    const auto g = static_cast<float>(f);
    return static_cast<double>(g) < f ? std::nextafter(g, FLT_MAX) : g;
}

// The squared distance from p to the triangle (v0, v1, v2), in the steps
// and the order of the geometry tools' point-triangle distance (the octree's
// exact test), so that both give the same number to the last bit; without
// the closest point and the barycentric coordinates it also reports, and
// without building its query objects.
double ExactSquaredDistance(const double p[3], const double v0[3], const double v1[3], const double v2[3])
{
    const double diff[3] = {v0[0] - p[0], v0[1] - p[1], v0[2] - p[2]};
    const double edge0[3] = {v1[0] - v0[0], v1[1] - v0[1], v1[2] - v0[2]};
    const double edge1[3] = {v2[0] - v0[0], v2[1] - v0[1], v2[2] - v0[2]};
    const double a00 = edge0[0] * edge0[0] + edge0[1] * edge0[1] + edge0[2] * edge0[2];
    const double a01 = edge0[0] * edge1[0] + edge0[1] * edge1[1] + edge0[2] * edge1[2];
    const double a11 = edge1[0] * edge1[0] + edge1[1] * edge1[1] + edge1[2] * edge1[2];
    const double b0 = diff[0] * edge0[0] + diff[1] * edge0[1] + diff[2] * edge0[2];
    const double b1 = diff[0] * edge1[0] + diff[1] * edge1[1] + diff[2] * edge1[2];
    const double c = diff[0] * diff[0] + diff[1] * diff[1] + diff[2] * diff[2];
    const double det = std::fabs(a00 * a11 - a01 * a01);
    double s = a01 * b1 - a11 * b0;
    double t = a01 * b0 - a00 * b1;
    // The distance at parameters (s, t) of the triangle's plane.
    const auto Interior = [&](double fS, double fT) {
        return fS * (a00 * fS + a01 * fT + 2.0 * b0) + fT * (a01 * fS + a11 * fT + 2.0 * b1) + c;
    };
    // Along the edge from v0 along edge1 (s = 0), and along edge0 (t = 0).
    const auto EdgeT = [&]() {
        if (b1 >= 0.0) {
            return c;
        }
        if (-b1 >= a11) {
            return a11 + 2.0 * b1 + c;
        }
        const double f = -b1 / a11;
        return b1 * f + c;
    };
    const auto EdgeS = [&]() {
        if (b0 >= 0.0) {
            return c;
        }
        if (-b0 >= a00) {
            return a00 + 2.0 * b0 + c;
        }
        const double f = -b0 / a00;
        return b0 * f + c;
    };
    double fSquared;
    if (s + t <= det) {
        if (s < 0.0) {
            if (t < 0.0) {
                if (b0 < 0.0) {
                    if (-b0 >= a00) {
                        fSquared = a00 + 2.0 * b0 + c;
                    } else {
                        const double f = -b0 / a00;
                        fSquared = b0 * f + c;
                    }
                } else {
                    fSquared = EdgeT();
                }
            } else {
                fSquared = EdgeT();
            }
        } else if (t < 0.0) {
            fSquared = EdgeS();
        } else {
            const double fInverse = 1.0 / det;
            s *= fInverse;
            t *= fInverse;
            fSquared = Interior(s, t);
        }
    } else if (s < 0.0) {
        const double tmp0 = a01 + b0;
        const double tmp1 = a11 + b1;
        if (tmp1 > tmp0) {
            const double numer = tmp1 - tmp0;
            const double denom = a00 - 2.0 * a01 + a11;
            if (numer >= denom) {
                fSquared = a00 + 2.0 * b0 + c;
            } else {
                s = numer / denom;
                fSquared = Interior(s, 1.0 - s);
            }
        } else if (tmp1 <= 0.0) {
            fSquared = a11 + 2.0 * b1 + c;
        } else if (b1 >= 0.0) {
            fSquared = c;
        } else {
            const double f = -b1 / a11;
            fSquared = b1 * f + c;
        }
    } else if (t < 0.0) {
        const double tmp0 = a01 + b1;
        const double tmp1 = a00 + b0;
        if (tmp1 > tmp0) {
            const double numer = tmp1 - tmp0;
            const double denom = a00 - 2.0 * a01 + a11;
            if (numer >= denom) {
                fSquared = a11 + 2.0 * b1 + c;
            } else {
                t = numer / denom;
                fSquared = Interior(1.0 - t, t);
            }
        } else if (tmp1 <= 0.0) {
            fSquared = a00 + 2.0 * b0 + c;
        } else if (b0 >= 0.0) {
            fSquared = c;
        } else {
            const double f = -b0 / a00;
            fSquared = b0 * f + c;
        }
    } else {
        const double numer = a11 + b1 - a01 - b0;
        if (numer <= 0.0) {
            fSquared = a11 + 2.0 * b1 + c;
        } else {
            const double denom = a00 - 2.0 * a01 + a11;
            if (numer >= denom) {
                fSquared = a00 + 2.0 * b0 + c;
            } else {
                s = numer / denom;
                fSquared = Interior(s, 1.0 - s);
            }
        }
    }
    // Rounding can take it below zero.
    return fSquared < 0.0 ? 0.0 : fSquared;
}

}  // namespace

struct NearestTriangleCandidates::Lattice
{
    // A triangle's corners (its box is taken from them where it is read,
    // which keeps the lattice to 40 bytes a triangle).
    struct Entry
    {
        float fCorners[9];
        unsigned tID;
    };
    double fOrigin[3];
    double fSide;
    int nCount[3];
    // Cube (x, y, z) lists the entries from vStarts[c] to vStarts[c + 1],
    // c = x + nCount[0] (y + nCount[1] z); the wide triangles follow the
    // last cube's, from vStarts[cubes] on.
    std::vector<size_t> vStarts;
    std::vector<Entry> vEntries;

    // The cube of the coordinate along axis a, clamped to the lattice.
    int Cube(int a, double f) const
    {
        const double g = std::floor((f - fOrigin[a]) / fSide);
        return g < 0.0 ? 0 : (g >= nCount[a] - 1 ? nCount[a] - 1 : static_cast<int>(g));
    }
    size_t Index(int x, int y, int z) const
    {
        return static_cast<size_t>(x) +
               static_cast<size_t>(nCount[0]) * (static_cast<size_t>(y) + static_cast<size_t>(nCount[1]) * z);
    }
};

std::shared_ptr<const NearestTriangleCandidates::Lattice> NearestTriangleCandidates::MakeLattice(
    const VFTriangleMesh& mesh, IMeshOctree& octree, const V3f& vLow, const V3f& vHigh, float fSide)
{
    const IMeshOctree::OctreeNode* pRoot = octree.GetRoot();
    if (pRoot == nullptr || !(fSide > 0.0f) || !std::isfinite(fSide)) {
        return nullptr;
    }
    auto pLattice = std::make_shared<Lattice>();
    pLattice->fSide = fSide;
    size_t nCubes = 1;
    for (int a = 0; a < 3; ++a) {
        const double fExtent = static_cast<double>(vHigh[a]) - vLow[a];
        if (!(fExtent >= 0.0) || !std::isfinite(fExtent) || fExtent / fSide > 1e5) {
            return nullptr;
        }
        pLattice->fOrigin[a] = vLow[a];
        pLattice->nCount[a] = static_cast<int>(fExtent / fSide) + 1;
        nCubes *= static_cast<size_t>(pLattice->nCount[a]);
    }
    if (nCubes > (size_t(1) << 26)) {
        return nullptr;
    }
    // The filed triangles with finite boxes (a corner that is not a finite
    // number makes no candidate), each in its list: its centre's cube, or
    // the wide ones' list after the cubes. Two walks of the tree in the same
    // order, the first counting the lists' lengths and the second placing
    // each entry, so that nothing but the lattice is held per triangle.
    const auto fileEntries = [&](auto&& fFiled) {
        std::vector<const IMeshOctree::OctreeNode*> vStack{pRoot};
        while (!vStack.empty()) {
            const IMeshOctree::OctreeNode* pNode = vStack.back();
            vStack.pop_back();
            for (unsigned t : pNode->vTriangles) {
                Lattice::Entry entry;
                entry.tID = t;
                const unsigned* pTri = mesh.GetTriangleVertexIDs(t);
                const V3f* v[3] = {&mesh.GetVertexRef(pTri[0]), &mesh.GetVertexRef(pTri[1]),
                                   &mesh.GetVertexRef(pTri[2])};
                bool bFinite = true, bWide = false;
                int nCube[3];
                for (int k = 0; k < 3; ++k) {
                    const float fLow = std::min({(*v[0])[k], (*v[1])[k], (*v[2])[k]});
                    const float fHigh = std::max({(*v[0])[k], (*v[1])[k], (*v[2])[k]});
                    for (int i = 0; i < 3; ++i) {
                        entry.fCorners[3 * i + k] = (*v[i])[k];
                    }
                    bFinite = bFinite && std::isfinite(fLow) && std::isfinite(fHigh);
                    bWide = bWide || static_cast<double>(fHigh) - fLow > fSide;
                    nCube[k] = pLattice->Cube(k, 0.5 * (static_cast<double>(fLow) + fHigh));
                }
                if (!bFinite) {
                    continue;
                }
                fFiled(entry, bWide ? nCubes : pLattice->Index(nCube[0], nCube[1], nCube[2]));
            }
            const IMeshOctree::OctreeNode* const* ppChild = pNode->pChildren.Present();
            for (unsigned n = pNode->pChildren.ChildCount(); n > 0; --n) {
                vStack.push_back(*ppChild++);
            }
        }
    };
    std::vector<size_t>& vStarts = pLattice->vStarts;
    vStarts.assign(nCubes + 2, 0);
    fileEntries([&](const Lattice::Entry&, size_t nList) { ++vStarts[nList + 1]; });
    for (size_t c = 0; c <= nCubes; ++c) {
        vStarts[c + 1] += vStarts[c];
    }
    pLattice->vEntries.resize(vStarts[nCubes + 1]);
    std::vector<size_t> vNext(vStarts.begin(), vStarts.end() - 1);
    fileEntries([&](const Lattice::Entry& entry, size_t nList) { pLattice->vEntries[vNext[nList]++] = entry; });
    return pLattice;
}

NearestTriangleCandidates::NearestTriangleCandidates(const VFTriangleMesh* pMesh, IMeshOctree* pOctree,
                                                     std::shared_ptr<const Lattice> pLattice)
    : m_pMesh(pMesh), m_pOctree(pOctree), m_pLattice(std::move(pLattice))
{
}

NearestTriangleCandidates::~NearestTriangleCandidates() = default;

void NearestTriangleCandidates::Consider(unsigned t, const float fBox[6], const float fCorners[9])
{
    if (fBox[3] < m_fLow[0] || fBox[0] > m_fHigh[0] || fBox[4] < m_fLow[1] || fBox[1] > m_fHigh[1] ||
        fBox[5] < m_fLow[2] || fBox[2] > m_fHigh[2] || !m_pOctree->AcceptTriangle(t)) {
        return;
    }
    Found found;
    std::copy(fBox, fBox + 6, found.fBox);
    std::copy(fCorners, fCorners + 9, found.fCorners);
    double fReach = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double d =
            std::max(std::fabs(found.fBox[k] - m_fMiddle[k]), std::fabs(found.fBox[3 + k] - m_fMiddle[k]));
        fReach += d * d;
    }
    found.fReach = RoundedUp(std::sqrt(fReach));
    // A corner that is not a number makes no nearest point.
    if (!std::isfinite(found.fReach)) {
        return;
    }
    found.tID = t;
    m_vFound.push_back(found);
}

double NearestTriangleCandidates::SquaredDistance(const IMesh& mesh, const V3f& vPoint, unsigned tID)
{
    V3d v[3];
    mesh.GetTriVertices(tID, v);
    const double p[3] = {vPoint.X(), vPoint.Y(), vPoint.Z()};
    return ExactSquaredDistance(p, &v[0][0], &v[1][0], &v[2][0]);
}

// The triangles filed at or below a node, of the nodes that meet the
// gathered box (node boxes enclose every triangle filed at or below them).
struct NearestTriangleCandidates::NodeWalk
{
    NearestTriangleCandidates& self;

    void Visit(const IMeshOctree::OctreeNode* pNode)
    {
        const float* fBoxLow = pNode->Bounds.Min;
        const float* fBoxHigh = pNode->Bounds.Max;
        if (fBoxHigh[0] < self.m_fLow[0] || fBoxLow[0] > self.m_fHigh[0] || fBoxHigh[1] < self.m_fLow[1] ||
            fBoxLow[1] > self.m_fHigh[1] || fBoxHigh[2] < self.m_fLow[2] || fBoxLow[2] > self.m_fHigh[2]) {
            return;
        }
        for (unsigned t : pNode->vTriangles) {
            const unsigned* pTri = self.m_pMesh->GetTriangleVertexIDs(t);
            const V3f* v[3] = {&self.m_pMesh->GetVertexRef(pTri[0]), &self.m_pMesh->GetVertexRef(pTri[1]),
                               &self.m_pMesh->GetVertexRef(pTri[2])};
            float fBox[6], fCorners[9];
            for (int k = 0; k < 3; ++k) {
                fBox[k] = std::min({(*v[0])[k], (*v[1])[k], (*v[2])[k]});
                fBox[3 + k] = std::max({(*v[0])[k], (*v[1])[k], (*v[2])[k]});
                for (int i = 0; i < 3; ++i) {
                    fCorners[3 * i + k] = (*v[i])[k];
                }
            }
            self.Consider(t, fBox, fCorners);
        }
        const IMeshOctree::OctreeNode* const* ppChild = pNode->pChildren.Present();
        for (unsigned n = pNode->pChildren.ChildCount(); n > 0; --n) {
            Visit(*ppChild++);
        }
    }
};

bool NearestTriangleCandidates::Gather(const V3f& vLow, const V3f& vHigh)
{
    m_vTriangles.clear();
    m_bGathered = false;
    m_nLast = 0;
    const IMeshOctree::OctreeNode* pRoot = m_pOctree->GetRoot();
    if (pRoot == nullptr || !BoundGathering(vLow, vHigh)) {
        return false;
    }
    m_vFound.clear();
    if (m_pLattice != nullptr) {
        ReadLattice(*m_pLattice);
    } else {
        NodeWalk{*this}.Visit(pRoot);
    }
    LayOutFound();
    m_bGathered = true;
    return true;
}

// The middle of the box, the gathered box about it and the slack, from the
// surface point q nearest the middle; false when there is none or the box
// is not a box (a coordinate that is not a number).
bool NearestTriangleCandidates::BoundGathering(const V3f& vLow, const V3f& vHigh)
{
    V3f vMiddle;
    for (int a = 0; a < 3; ++a) {
        vMiddle[a] = static_cast<float>(0.5 * (static_cast<double>(vLow[a]) + vHigh[a]));
        m_fMiddle[a] = vMiddle[a];
    }
    V3f q;
    unsigned tID;
    if (!m_pOctree->FindNearestPoint(vMiddle, q, tID)) {
        return false;
    }
    // A point of the box is no farther from its nearest triangle than from
    // q; p[a] - |p - q| is least, and p[a] + |p - q| greatest, at a corner.
    double fScale = 0.0;
    for (int a = 0; a < 3; ++a) {
        fScale = std::max({fScale, std::fabs(static_cast<double>(vLow[a])), std::fabs(static_cast<double>(vHigh[a])),
                           std::fabs(static_cast<double>(q[a]))});
        m_fLow[a] = DBL_MAX;
        m_fHigh[a] = -DBL_MAX;
    }
    m_fSlack = GatherSlack * fScale;
    for (int nCorner = 0; nCorner < 8; ++nCorner) {
        double c[3], fSquared = 0.0;
        for (int a = 0; a < 3; ++a) {
            c[a] = (nCorner >> a) & 1 ? vHigh[a] : vLow[a];
            fSquared += (c[a] - q[a]) * (c[a] - q[a]);
        }
        const double fBound = std::sqrt(fSquared) + 2.0 * m_fSlack;
        for (int a = 0; a < 3; ++a) {
            m_fLow[a] = std::min(m_fLow[a], c[a] - fBound);
            m_fHigh[a] = std::max(m_fHigh[a], c[a] + fBound);
        }
    }
    return m_fLow[0] <= m_fHigh[0] && m_fLow[1] <= m_fHigh[1] && m_fLow[2] <= m_fHigh[2];
}

// The triangles of the lattice's cubes about the gathered box, and the wide
// ones.
void NearestTriangleCandidates::ReadLattice(const Lattice& lattice)
{
    // A triangle meeting the gathered box has its centre within half a
    // cube of it (the wide ones aside, which are all read).
    const double fMargin = 0.5 * lattice.fSide * (1.0 + 1e-6);
    int nLow[3], nHigh[3];
    for (int a = 0; a < 3; ++a) {
        nLow[a] = lattice.Cube(a, m_fLow[a] - fMargin);
        nHigh[a] = lattice.Cube(a, m_fHigh[a] + fMargin);
    }
    const auto ReadList = [&](size_t nBegin, size_t nEnd) {
        for (size_t e = nBegin; e < nEnd; ++e) {
            const Lattice::Entry& entry = lattice.vEntries[e];
            const float* c = entry.fCorners;
            // The box axis by axis, leaving at the first axis on which it
            // misses the gathered box (as Consider would).
            float fBox[6];
            bool bMisses = false;
            for (int k = 0; k < 3 && !bMisses; ++k) {
                fBox[k] = std::min({c[k], c[3 + k], c[6 + k]});
                fBox[3 + k] = std::max({c[k], c[3 + k], c[6 + k]});
                bMisses = fBox[3 + k] < m_fLow[k] || fBox[k] > m_fHigh[k];
            }
            if (!bMisses) {
                Consider(entry.tID, fBox, c);
            }
        }
    };
    for (int z = nLow[2]; z <= nHigh[2]; ++z) {
        for (int y = nLow[1]; y <= nHigh[1]; ++y) {
            const size_t c = lattice.Index(nLow[0], y, z);
            const size_t nRow = static_cast<size_t>(nHigh[0] - nLow[0]) + 1;
            ReadList(lattice.vStarts[c], lattice.vStarts[c + nRow]);
        }
    }
    const size_t nCubes = lattice.vStarts.size() - 2;
    ReadList(lattice.vStarts[nCubes], lattice.vStarts[nCubes + 1]);
}

// The found triangles in search order, with their boxes, corners, keys and
// the reach from each on.
void NearestTriangleCandidates::LayOutFound()
{
    // Search order: by the distance from the middle to the triangle's box
    // (non-negative floats order as their bit patterns do).
    const size_t nCount = m_vFound.size();
    m_vOrder.resize(nCount);
    for (size_t n = 0; n < nCount; ++n) {
        const Found& found = m_vFound[n];
        double fSquared = 0.0;
        for (int a = 0; a < 3; ++a) {
            const double d =
                std::max({static_cast<double>(found.fBox[a]) - m_fMiddle[a], m_fMiddle[a] - found.fBox[3 + a], 0.0});
            fSquared += d * d;
        }
        uint32_t nBits;
        const float fKey = RoundedDown(std::sqrt(fSquared));
        std::memcpy(&nBits, &fKey, sizeof(nBits));
        m_vOrder[n] = (static_cast<uint64_t>(nBits) << 32) | n;
    }
    std::sort(m_vOrder.begin(), m_vOrder.end());
    // Padded to whole runs of the search's box tests with boxes at the far
    // end of the number range, which no search reaches.
    const size_t nPadded = (nCount + SearchRun - 1) / SearchRun * SearchRun;
    m_vTriangles.resize(nCount);
    m_vCorners.resize(9 * nCount);
    m_vKeys.resize(nPadded);
    m_vReachFromHere.resize(nCount);
    for (auto& v : m_vBox) {
        v.assign(nPadded, FLT_MAX);
    }
    for (size_t n = 0; n < nCount; ++n) {
        const uint32_t nFound = static_cast<uint32_t>(m_vOrder[n]);
        const auto nBits = static_cast<uint32_t>(m_vOrder[n] >> 32);
        const Found& found = m_vFound[nFound];
        m_vTriangles[n] = found.tID;
        for (int k = 0; k < 6; ++k) {
            m_vBox[k][n] = found.fBox[k];
        }
        std::copy(found.fCorners, found.fCorners + 9, &m_vCorners[9 * n]);
        std::memcpy(&m_vKeys[n], &nBits, sizeof(nBits));
    }
    std::fill(m_vKeys.begin() + static_cast<std::ptrdiff_t>(nCount), m_vKeys.end(), FLT_MAX);
    float fReach = 0.0f;
    for (size_t n = nCount; n-- > 0;) {
        fReach = std::max(fReach, m_vFound[static_cast<uint32_t>(m_vOrder[n])].fReach);
        m_vReachFromHere[n] = fReach;
    }
}

bool NearestTriangleCandidates::FindNearest(const V3f& vPoint, double& fSquared, unsigned& tNearestID)
{
    if (m_bGathered && SearchCandidates(vPoint, fSquared, tNearestID)) {
        return true;
    }
    ++m_nFallbacks;
    V3f q;
    if (!m_pOctree->FindNearestPoint(vPoint, q, tNearestID)) {
        return false;
    }
    fSquared = SquaredDistance(*m_pMesh, vPoint, tNearestID);
    return true;
}

bool NearestTriangleCandidates::SearchCandidates(const V3f& vPoint, double& fSquared, unsigned& tNearestID)
{
    const size_t nCount = m_vTriangles.size();
    if (nCount == 0) {
        return false;
    }
    const V3d p(vPoint.X(), vPoint.Y(), vPoint.Z());
    const double fPoint[3] = {p.X(), p.Y(), p.Z()};
    const double dx = p.X() - m_fMiddle[0], dy = p.Y() - m_fMiddle[1], dz = p.Z() - m_fMiddle[2];
    const double r = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Passing over a triangle whose box lies farther than
    // the best distance plus this margin cannot lose one the exact test finds
    // nearer: the margin is far above that test's rounding (about 1e-16 of
    // the squared spans from the point to the triangle's corners, as the
    // octree allows for) and above the rounding of the single-precision box
    // distances.
    const double fMargin = 1e-6 * (static_cast<double>(m_vReachFromHere[0]) + r);
    double fBestSquared = DBL_MAX;
    size_t nBest = nCount;
    float fSkipSquared = FLT_MAX;
    float fStopKey = FLT_MAX;

    const auto Test = [&](size_t n) {
        const float* c = &m_vCorners[9 * n];
        const double v[9] = {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]};
        const double f = ExactSquaredDistance(fPoint, v, v + 3, v + 6);
        if (f < fBestSquared || (nBest < nCount && f == fBestSquared && m_vTriangles[n] < m_vTriangles[nBest])) {
            fBestSquared = f;
            nBest = n;
            const double fBest = std::sqrt(f) + fMargin;
            fSkipSquared = RoundedUp(fBest * fBest * (1.0 + 1e-5));
            fStopKey = RoundedUp(r + fBest);
        }
    };
    // The nearest triangle of the search before (a neighbouring point,
    // mostly) first: the bound it gives ends the scan early.
    if (m_nLast < nCount) {
        Test(m_nLast);
    }
    const float px = vPoint.X(), py = vPoint.Y(), pz = vPoint.Z();
    const float* pLowX = m_vBox[0].data();
    const float* pLowY = m_vBox[1].data();
    const float* pLowZ = m_vBox[2].data();
    const float* pHighX = m_vBox[3].data();
    const float* pHighY = m_vBox[4].data();
    const float* pHighZ = m_vBox[5].data();
    for (size_t nRun = 0; nRun < nCount; nRun += SearchRun) {
        // No box from here on comes nearer to the point than key - r.
        if (m_vKeys[nRun] > fStopKey) {
            break;
        }
        float fBoxSquared[SearchRun];
        for (size_t i = 0; i < SearchRun; ++i) {
            const size_t n = nRun + i;
            const float ex = std::max(std::max(pLowX[n] - px, px - pHighX[n]), 0.0f);
            const float ey = std::max(std::max(pLowY[n] - py, py - pHighY[n]), 0.0f);
            const float ez = std::max(std::max(pLowZ[n] - pz, pz - pHighZ[n]), 0.0f);
            fBoxSquared[i] = ex * ex + ey * ey + ez * ez;
        }
        for (size_t i = 0; i < SearchRun; ++i) {
            if (fBoxSquared[i] <= fSkipSquared) {
                Test(nRun + i);
            }
        }
    }
    if (nBest == nCount || !std::isfinite(fBestSquared)) {
        return false;
    }
    // Proven when the ball of the distance found lies in the gathered box:
    // any nearer triangle would meet it and be a candidate.
    const double fRadius = std::sqrt(fBestSquared) + m_fSlack;
    for (int a = 0; a < 3; ++a) {
        if (!(p[a] - fRadius >= m_fLow[a] && p[a] + fRadius <= m_fHigh[a])) {
            return false;
        }
    }
    m_nLast = nBest;
    fSquared = fBestSquared;
    tNearestID = m_vTriangles[nBest];
    return true;
}

}  // namespace xgm
