/*
 * Orients two boundary loops, pairs their vertices and turns the pairs into a closed band of
 * triangles. Control runs one way: Initialize copies and orients the loops, Compute fills the edge
 * length and distance tables and then the two mappings, and either emission function flattens the
 * mappings into an ordered list of pairs that EmitStrip walks. Vertices are handled as positions
 * on a loop, taken modulo its length by Wrap, and become vertex ids again at emission. m_bValid
 * and m_bComputed hold back a step whose predecessor did not succeed.
 */
#include "mesh_processing/LoopStitcher.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/DebugAssert.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

using V3f = Wm4::Vector3f;

float Distance(const V3f& a, const V3f& b)
{
    return std::sqrt((a - b).SquaredLength());
}

float Area(const V3f& a, const V3f& b, const V3f& c)
{
    return 0.5f * (b - a).Cross(c - a).Length();
}

}  // namespace

LoopStitcher::LoopStitcher()
    : m_bOffsetHalfLoop(false), m_pMesh(nullptr), m_nLoop1(0), m_nLoop2(0), m_bValid(false), m_bComputed(false)
{
}

// ---- Initialize -------------------------------------------------------------------

bool LoopStitcher::Initialize(VFTriangleMesh* pMesh, const std::vector<unsigned>& vLoop1,
                              const std::vector<unsigned>& vLoop2)
{
    // Both flags drop before the first check, so a refused call leaves the stitcher unable to
    // compute or emit.
    m_pMesh = pMesh;
    m_vLoop1 = vLoop1;
    m_vLoop2 = vLoop2;
    m_nLoop1 = static_cast<int>(vLoop1.size());
    m_nLoop2 = static_cast<int>(vLoop2.size());
    m_bValid = false;
    m_bComputed = false;
    if (pMesh == nullptr) {
        return false;
    }
    if (!OrientLoop(m_vLoop1) || !OrientLoop(m_vLoop2)) {
        return false;
    }
    // Each loop now runs the way its own boundary triangles do, and across the gap those
    // directions are opposed. Turning loop 2 round lets the positions on both loops grow together,
    // which StitchSection and EmitStrip rely on.
    std::reverse(m_vLoop2.begin(), m_vLoop2.end());
    m_bValid = true;
    return true;
}

// Checks that the loop consists of mesh edges, then turns it so that the triangle on its first
// edge runs from vLoop[0] to vLoop[1]. That one edge decides for the whole loop; the last pass
// only reports edges that disagree.
bool LoopStitcher::OrientLoop(std::vector<unsigned>& vLoop)
{
    const VFTriangleMesh* pMesh = m_pMesh;
    const size_t n = vLoop.size();
    // Nothing along the loop is read before every step is known to be an
    // edge: a missing edge has no orientation record.
    const bool bLongEnough = n >= 3;
    lgASSERT(bLongEnough);
    if (!bLongEnough) {
        return false;
    }
    for (size_t j = 0; j < n; ++j) {
        const unsigned v1 = vLoop[j], v2 = vLoop[(j + 1) % n];
        const unsigned eID =
            pMesh->IsVertex(v1) && pMesh->IsVertex(v2) ? pMesh->FindEdge(v1, v2) : IMesh::InvalidID;
        if (eID == IMesh::InvalidID) {
            lgASSERT(eID != IMesh::InvalidID);
            DebugPrintf("[LoopStitcher::Initialize] no edge between loop vertices %u and %u\n", v1, v2);
            return false;
        }
    }
    const unsigned eID = pMesh->FindEdge(vLoop[0], vLoop[1]);
    lgASSERT(pMesh->IsBoundaryEdge(eID));
    std::vector<EdgeOrientation> vOrientations;
    // One record is appended per triangle slot, so the indices 0 and 1 below count on an edge
    // having two slots, with the unused one of a boundary edge in second place.
    GetEdgeOrientations(pMesh, vLoop[0], vLoop[1], vOrientations);
    lgASSERT(vOrientations[1].tID == IMesh::InvalidID);
    if (vOrientations[0].vA != vLoop[0]) {
        std::reverse(vLoop.begin(), vLoop.end());
    }
    for (size_t j = 0; j < n; ++j) {
        const unsigned v1 = vLoop[j], v2 = vLoop[(j + 1) % n];
        std::vector<EdgeOrientation> vCheckOrientations;
        GetEdgeOrientations(pMesh, v1, v2, vCheckOrientations);
        lgASSERT(vCheckOrientations[0].vA == v1 && vCheckOrientations[1].vB == v2);
    }
    return true;
}

bool LoopStitcher::GetEdgeOrientations(const VFTriangleMesh* pMesh, unsigned a, unsigned b,
                                       std::vector<EdgeOrientation>& vOut)
{
    const unsigned eID = pMesh->FindEdge(a, b);
    if (eID == IMesh::InvalidID) {
        return false;
    }
    std::vector<unsigned> vTris;
    pMesh->GetEdgeTriangles(eID, vTris);
    for (unsigned tID : vTris) {
        EdgeOrientation record;
        if (tID != IMesh::InvalidID && pMesh->IsTriangle(tID)) {
            const unsigned* pTri = pMesh->GetTriangle(tID);
            // The triangle runs from a to b when b follows a cyclically: in the triangle (7, 3,
            // 5), a = 5 and b = 7 match at k = 2, where (k + 1) % 3 is 0.
            bool bForward = false;
            for (int k = 0; k < 3; ++k) {
                if (pTri[k] == a && pTri[(k + 1) % 3] == b) {
                    bForward = true;
                }
            }
            record = bForward ? EdgeOrientation{tID, a, b} : EdgeOrientation{tID, b, a};
        } else if (!vOut.empty()) {
            // An empty slot repeats the direction of the record before it, so both records of a
            // boundary edge name the same order and OrientLoop can read vA from one and vB from
            // the other.
            record = EdgeOrientation{IMesh::InvalidID, vOut.back().vA, vOut.back().vB};
        } else {
            record = EdgeOrientation{IMesh::InvalidID, a, b};
        }
        vOut.push_back(record);
    }
    return true;
}

// ---- Tables and queries --------------------------------------------------------------

int LoopStitcher::Wrap(int nLoop, int i) const
{
    // The remainder keeps the sign of i, hence the second step: with n = 5, i = -1 gives -1, then
    // -1 + 5 = 4. A loop without vertices gives 0.
    const int n = nLoop == 1 ? m_nLoop1 : m_nLoop2;
    return n > 0 ? ((i % n) + n) % n : 0;
}

// Edge i joins positions i and i + 1, so the last edge closes the loop. The tables are filled by
// Compute, which has to run first.
float LoopStitcher::EdgeLength(int nLoop, int i) const
{
    return nLoop == 1 ? m_vEdgeLen1[Wrap(1, i)] : m_vEdgeLen2[Wrap(2, i)];
}

float LoopStitcher::GetAverageEdgeLength() const
{
    float fSum = 0.0f;
    for (float f : m_vEdgeLen1) {
        fSum += f;
    }
    for (float f : m_vEdgeLen2) {
        fSum += f;
    }
    // A closed loop has as many edges as vertices, so the vertex counts can divide the sum.
    const int n = m_nLoop1 + m_nLoop2;
    return n > 0 ? fSum / static_cast<float>(n) : 0.0f;
}

float LoopStitcher::GetDistanceSqr(int i, int j) const
{
    return m_vDistSqr[Wrap(1, i)][Wrap(2, j)];
}

// The strict comparison keeps the first of several equal pairs, in the order of loop 1 and then
// loop 2. i and j are written only when a pair is found.
void LoopStitcher::FindMinDistancePair(int& i, int& j) const
{
    float fMin = FLT_MAX;
    for (int a = 0; a < m_nLoop1; ++a) {
        for (int b = 0; b < m_nLoop2; ++b) {
            if (m_vDistSqr[a][b] < fMin) {
                fMin = m_vDistSqr[a][b];
                i = a;
                j = b;
            }
        }
    }
}

void LoopStitcher::FindMaxDistancePair(int& i, int& j) const
{
    // The search starts at the smallest normal positive float, so pairs at distance 0 are not
    // taken; if there are no others, i and j keep the caller's values.
    float fMax = FLT_MIN;
    for (int a = 0; a < m_nLoop1; ++a) {
        for (int b = 0; b < m_nLoop2; ++b) {
            if (m_vDistSqr[a][b] > fMax) {
                fMax = m_vDistSqr[a][b];
                i = a;
                j = b;
            }
        }
    }
}

void LoopStitcher::FindMinDistancePair(int a, int b, int nStart, int nEnd, int& i, int& j) const
{
    lgASSERT(false);
    float fMin = FLT_MAX;
    // The cyclic ranges leave out their end: on a loop of 10, a = 8 and b = 1 visit rows 8, 9 and
    // 0. Equal ends make an empty range, not the whole loop.
    for (int r = Wrap(1, a); r != Wrap(1, b); r = Wrap(1, r + 1)) {
        for (int c = Wrap(2, nStart); c != Wrap(2, nEnd); c = Wrap(2, c + 1)) {
            if (m_vDistSqr[r][c] < fMin) {
                fMin = m_vDistSqr[r][c];
                i = r;
                j = c;
            }
        }
    }
}

void LoopStitcher::FindMaxDistancePair(int a, int b, int nStart, int nEnd, int& i, int& j) const
{
    lgASSERT(false);
    float fMax = FLT_MIN;
    for (int r = Wrap(1, a); r != Wrap(1, b); r = Wrap(1, r + 1)) {
        for (int c = Wrap(2, nStart); c != Wrap(2, nEnd); c = Wrap(2, c + 1)) {
            if (m_vDistSqr[r][c] > fMax) {
                fMax = m_vDistSqr[r][c];
                i = r;
                j = c;
            }
        }
    }
}

// Adds up edge lengths from nStart and takes the start vertex of the edge on which the sum passes
// half the perimeter. On a square with unit edges and nStart = 0 the sums are 1, 2 and 3 against a
// half of 2, so vertex 2 is returned.
int LoopStitcher::FindOppositeVertex(int nLoop, int nStart) const
{
    const int n = nLoop == 1 ? m_nLoop1 : m_nLoop2;
    if (Wrap(nLoop, nStart + 2) == Wrap(nLoop, nStart)) {
        return Wrap(nLoop, nStart + 1);
    }
    float fPerimeter = 0.0f;
    for (int k = 0; k < n; ++k) {
        fPerimeter += EdgeLength(nLoop, k);
    }
    int nMidpoint = -1;
    float A = EdgeLength(nLoop, nStart);
    for (int nStep = 1; nStep < n; ++nStep) {
        A += EdgeLength(nLoop, nStart + nStep);
        if (A > fPerimeter * 0.5f) {
            nMidpoint = Wrap(nLoop, nStart + nStep);
            break;
        }
    }
    lgASSERT(nMidpoint != -1);
    // A loop without length has no opposite vertex; the next one stands in.
    return nMidpoint != -1 ? nMidpoint : Wrap(nLoop, nStart + 1);
}

// Does the walk of FindOppositeVertex on the section from nStart forward to nEnd. Edges of length
// 1, 1 and 4 from position 0 to 3 pass half of 6 on the third edge, which gives position 2. For a
// section of two or more steps the result lies strictly between the ends.
int LoopStitcher::FindSectionMidpoint(int nLoop, int nStart, int nEnd) const
{
    const int nSteps = Wrap(nLoop, nEnd - nStart);
    if (nSteps == 2) {
        return Wrap(nLoop, nStart + 1);
    }
    float L = 0.0f;
    for (int k = 0; k < nSteps; ++k) {
        L += EdgeLength(nLoop, nStart + k);
    }
    int nMidpoint = -1;
    float A = EdgeLength(nLoop, nStart);
    for (int k = 1; k < nSteps; ++k) {
        A += EdgeLength(nLoop, nStart + k);
        if (A > L * 0.5f) {
            nMidpoint = Wrap(nLoop, nStart + k);
            break;
        }
    }
    lgASSERT(nMidpoint != -1);
    return nMidpoint != -1 ? nMidpoint : Wrap(nLoop, nStart + 1);
}

// Averages the two ways of cutting the quad, along b-d and along a-c, so the result favours
// neither diagonal when the corners are not in one plane. If a and b coincide, it is the area of
// the one triangle left, which lets ComputeStripArea treat every step as a quad.
float LoopStitcher::ComputeQuadArea(unsigned a, unsigned b, unsigned c, unsigned d) const
{
    const V3f& pa = m_pMesh->GetVertexRef(a);
    const V3f& pb = m_pMesh->GetVertexRef(b);
    const V3f& pc = m_pMesh->GetVertexRef(c);
    const V3f& pd = m_pMesh->GetVertexRef(d);
    return 0.5f * (Area(pb, pc, pd) + Area(pa, pb, pd) + Area(pa, pc, pd) + Area(pa, pb, pc));
}

float LoopStitcher::ComputeStripArea(const std::vector<int>& vMatch1, const std::vector<int>& vMatch2) const
{
    const size_t nCount = vMatch1.size();
    lgASSERT_AS(nCount == vMatch2.size(), "nCount == vLoop2.size()");
    float fArea = 0.0f;
    const size_t n = std::min(nCount, vMatch2.size());
    // The entries are loop positions, not vertex ids. At k = n the index k % n is 0, so the last
    // step leads from the final pair back to the first and closes the band.
    for (size_t k = 1; k <= n; ++k) {
        fArea += ComputeQuadArea(m_vLoop1[Wrap(1, vMatch1[k - 1])], m_vLoop1[Wrap(1, vMatch1[k % n])],
                                 m_vLoop2[Wrap(2, vMatch2[k % n])], m_vLoop2[Wrap(2, vMatch2[k - 1])]);
    }
    return fArea;
}

void LoopStitcher::DebugPrintMatches() const
{
    for (int i = 0; i < m_nLoop1 && i < static_cast<int>(m_vMapping1.size()); ++i) {
        std::string sLine;
        char buffer[1024];
        std::snprintf(buffer, sizeof(buffer), "[%3d] ", i);
        sLine += buffer;
        for (int j : m_vMapping1[i]) {
            std::snprintf(buffer, sizeof(buffer), " %3d ", j);
            sLine += buffer;
        }
        sLine += "\n";
        DebugOutput(sLine.c_str());
    }
}

// ---- Correspondence ----------------------------------------------------------------

bool LoopStitcher::Compute()
{
    if (!m_bValid) {
        return false;
    }
    const std::vector<unsigned>* pLoops[2] = {&m_vLoop1, &m_vLoop2};
    std::vector<float>* pLengths[2] = {&m_vEdgeLen1, &m_vEdgeLen2};
    for (int l = 0; l < 2; ++l) {
        const std::vector<unsigned>& vLoop = *pLoops[l];
        pLengths[l]->resize(vLoop.size());
        for (size_t i = 0; i < vLoop.size(); ++i) {
            (*pLengths[l])[i] =
                Distance(m_pMesh->GetVertexRef(vLoop[i]), m_pMesh->GetVertexRef(vLoop[(i + 1) % vLoop.size()]));
        }
    }
    // The table has n1 times n2 entries: two loops of 1000 vertices need a million floats.
    m_vDistSqr.assign(m_nLoop1, std::vector<float>(m_nLoop2, 0.0f));
    for (int i = 0; i < m_nLoop1; ++i) {
        for (int j = 0; j < m_nLoop2; ++j) {
            m_vDistSqr[i][j] = (m_pMesh->GetVertexRef(m_vLoop1[i]) - m_pMesh->GetVertexRef(m_vLoop2[j])).SquaredLength();
        }
    }
    // resize keeps sets that already exist, so a second Compute would add its pairs to the old
    // ones.
    m_vMapping1.resize(m_nLoop1);
    m_vMapping2.resize(m_nLoop2);

    int nMin1 = 0, nMin2 = 0;
    FindMinDistancePair(nMin1, nMin2);
    int nMid1 = FindOppositeVertex(1, nMin1);
    int nMid2 = FindOppositeVertex(2, nMin2);
    lgASSERT(nMid1 != nMin1 && nMid2 != nMin2);
    lgASSERT_AS(abs(nMin1 - nMid1) > 1, "abs(nMin1-nMid1) > 1");
    lgASSERT_AS(abs(nMin2 - nMid2) > 1, "abs(nMin2-nMid2) > 1");
    // These section midpoints serve only the checks that follow; StitchSection finds its own.
    const int b1 = FindSectionMidpoint(1, nMin1, nMid1), d1 = FindSectionMidpoint(1, nMid1, nMin1);
    lgASSERT(b1 != d1);
    const int b2 = FindSectionMidpoint(2, nMin2, nMid2), d2 = FindSectionMidpoint(2, nMid2, nMin2);
    lgASSERT(b2 != d2);

    if (m_bOffsetHalfLoop) {
        std::swap(nMin2, nMid2);
    }
    // The end pairs go in first because StitchSection adds only pairs inside a section. Its two
    // calls together lead once round both loops, from the first seed to the opposite one and back.
    AddMatch(nMin1, nMin2);
    AddMatch(nMid1, nMid2);
    StitchSection(nMin1, nMid1, nMin2, nMid2);
    StitchSection(nMid1, nMin1, nMid2, nMin2);
    m_bComputed = true;
    return true;
}

// Keeps the two mappings mirror images of each other: a pair enters both or, when a position is
// out of range, neither.
void LoopStitcher::AddMatch(int v1, int v2)
{
    const int nLoop1 = m_nLoop1, nLoop2 = m_nLoop2;
    std::vector<std::set<int>>& vMapping1 = m_vMapping1;
    std::vector<std::set<int>>& vMapping2 = m_vMapping2;
    const bool bIn1 = v1 >= 0 && v1 < nLoop1;
    const bool bIn2 = v2 >= 0 && v2 < nLoop2;
    lgASSERT(v1 < nLoop1);
    lgASSERT(v2 < nLoop2);
    if (!bIn1 || !bIn2) {
        return;
    }
    lgASSERT(vMapping1[v1].find(v2) == vMapping1[v1].end());
    vMapping1[v1].insert(v2);
    lgASSERT(vMapping2[v2].find(v1) == vMapping2[v2].end());
    vMapping2[v2].insert(v1);
}

// Expects both end pairs to be matched already and pairs what lies between them. Each split
// shortens the section on both loops, so the work ends; the first half is done by recursion, the
// second by moving the start and looping.
void LoopStitcher::StitchSection(int nStart1, int nEnd1, int nStart2, int nEnd2)
{
    while (true) {
        const bool bAdjacent1 = Wrap(1, nStart1 + 1) == nEnd1;
        const bool bAdjacent2 = Wrap(2, nStart2 + 1) == nEnd2;
        if (bAdjacent1 && bAdjacent2) {
            return;
        }
        if (bAdjacent1) {
            // Loop 1 has no vertex left inside the section, so its start takes all inner vertices
            // of loop 2 as a fan: from 4 to 8 it is matched with 5, 6 and 7.
            for (int k = Wrap(2, nStart2 + 1); k != nEnd2; k = Wrap(2, k + 1)) {
                AddMatch(nStart1, k);
            }
            return;
        }
        if (bAdjacent2) {
            for (int k = Wrap(1, nStart1 + 1); k != nEnd1; k = Wrap(1, k + 1)) {
                AddMatch(k, nStart2);
            }
            return;
        }
        const int nMid1 = FindSectionMidpoint(1, nStart1, nEnd1);
        const int nMid2 = FindSectionMidpoint(2, nStart2, nEnd2);
        lgASSERT(nMid1 != nStart1 && nMid1 != nEnd1);
        lgASSERT(nMid2 != nStart2 && nMid2 != nEnd2);
        // A midpoint on a section end would never shorten the section.
        if (nMid1 == nStart1 || nMid1 == nEnd1 || nMid2 == nStart2 || nMid2 == nEnd2) {
            return;
        }
        AddMatch(nMid1, nMid2);
        StitchSection(nStart1, nMid1, nStart2, nMid2);
        nStart1 = nMid1;
        nStart2 = nMid2;
    }
}

// ---- Emission ------------------------------------------------------------------------

void LoopStitcher::FlattenMatches()
{
    m_vMatch1.clear();
    m_vMatch2.clear();
    for (int i = 0; i < m_nLoop1; ++i) {
        const std::set<int>& partners = m_vMapping1[i];
        if (partners.empty()) {
            continue;
        }
        // The run starts at the partner whose predecessor on loop 2 is not one.
        int nFirst = *partners.begin();
        // A set is sorted by number, but a run of partners may pass the end of loop 2. With 10
        // vertices and partners 0, 1, 8 and 9, only 8 lacks its predecessor, so the pairs are
        // written as 8, 9, 0, 1.
        for (int j : partners) {
            if (partners.count(Wrap(2, j - 1)) == 0) {
                nFirst = j;
                break;
            }
        }
        for (int nStep = 0; nStep < m_nLoop2; ++nStep) {
            const int j = Wrap(2, nFirst + nStep);
            if (partners.count(j) != 0) {
                m_vMatch1.push_back(i);
                m_vMatch2.push_back(j);
            }
        }
    }
}

// Walks the pairs in order and emits one triangle for each loop that moves on between two pairs.
// A1 and A2 translate loop positions to vertex ids, so the same walk serves the separate mesh and
// the one holding the loops.
template <class EmitFn>
void LoopStitcher::EmitStrip(const std::vector<unsigned>& A1, const std::vector<unsigned>& A2, EmitFn emit)
{
    FlattenMatches();
    const size_t n = m_vMatch1.size();
    if (n == 0) {
        return;
    }
    // Starting from the last pair makes the first step join the end of the strip to its beginning.
    int nPrev1 = m_vMatch1[n - 1], nPrev2 = m_vMatch2[n - 1];
    for (size_t k = 0; k < n; ++k) {
        const int nCur1 = m_vMatch1[k], nCur2 = m_vMatch2[k];
        if (nCur1 != nPrev1 && nCur2 != nPrev2) {
            // Both loops move on, so the quad is cut along the diagonal from the previous loop 1
            // vertex to the current loop 2 vertex. In all cases the loop 1 edge is used backwards
            // and the loop 2 edge forwards, which sets the strip against the triangles on both
            // loops.
            emit(A1[nPrev1], A2[nPrev2], A2[nCur2]);
            emit(A1[nPrev1], A2[nCur2], A1[nCur1]);
        } else if (nCur1 == nPrev1 && nCur2 != nPrev2) {
            emit(A1[nCur1], A2[nPrev2], A2[nCur2]);
        } else if (nCur2 == nPrev2 && nCur1 != nPrev1) {
            emit(A1[nPrev1], A2[nCur2], A1[nCur1]);
        } else {
            lgASSERT(false);
        }
        nPrev1 = nCur1;
        nPrev2 = nCur2;
    }
}

void LoopStitcher::BuildStripMesh(VFTriangleMesh* pStripMesh, IDMap* pVertexMap, int nGroupID)
{
    if (!m_bComputed || pStripMesh == nullptr) {
        return;
    }
    std::vector<unsigned> A1(m_nLoop1), A2(m_nLoop2);
    const std::vector<unsigned>* pLoops[2] = {&m_vLoop1, &m_vLoop2};
    std::vector<unsigned>* pIDs[2] = {&A1, &A2};
    for (int l = 0; l < 2; ++l) {
        for (size_t i = 0; i < pLoops[l]->size(); ++i) {
            const unsigned vLoop = (*pLoops[l])[i];
            (*pIDs[l])[i] = pStripMesh->AppendVertex(m_pMesh->GetVertexRef(vLoop));
            // Strip ids start wherever the target mesh continues, so the map is the link back to
            // the loop vertices.
            if (pVertexMap != nullptr) {
                pVertexMap->SetMapping((*pIDs[l])[i], vLoop);
            }
        }
    }
    EmitStrip(A1, A2, [&](unsigned a, unsigned b, unsigned c) {
        const unsigned tID = pStripMesh->AppendTriangle(a, b, c);
        if (tID != IMesh::InvalidID) {
            pStripMesh->SetTriangleGroup(tID, static_cast<unsigned>(nGroupID));
        }
    });
}

// Passes the loops' ids on unchanged, so pMesh has to be the mesh they index. New ids are added
// behind whatever pNewTriangles already holds, and triangles the mesh refuses are left out.
void LoopStitcher::AppendStripToMesh(VFTriangleMesh* pMesh, std::vector<unsigned>* pNewTriangles, int nGroupID)
{
    if (!m_bComputed || pMesh == nullptr) {
        return;
    }
    EmitStrip(m_vLoop1, m_vLoop2, [&](unsigned a, unsigned b, unsigned c) {
        const unsigned tID = pMesh->AppendTriangle(a, b, c);
        if (tID != IMesh::InvalidID) {
            pMesh->SetTriangleGroup(tID, static_cast<unsigned>(nGroupID));
            if (pNewTriangles != nullptr) {
                pNewTriangles->push_back(tID);
            }
        }
    });
}

}  // namespace xgm
