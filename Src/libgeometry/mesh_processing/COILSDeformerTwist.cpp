// The boundary twist search of the layered boundary deformer: the frames
// built from new boundary positions and normals keep their X axis along the
// boundary, so the twist about the boundary is free. Modes 0 to 4 fit the
// rebuilt boundary normals to the normals given; mode 5 keeps the base mesh's
// triangle areas.

#include "mesh_processing/COILSDeformer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "geometry/VectorUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/COILSDeformerSupport.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

using coils::Now;

const float Pi = 4.0f * std::atan(1.0f);
const float DegToRad = Pi / 180.0f;
const float RadToDeg = 180.0f / Pi;
// Finite-difference step of the slopes, in radians.
constexpr float SlopeStep = 0.001f;

// Improvements at or below this end a line search: the normals moved by
// less than about two degrees in total.
float Epsilon()
{
    return 1.0f - std::cos(2.0f * DegToRad);
}

// Sum of the unit normals of the triangles given by their corners (three
// per triangle) and of the extra ones, weighted by area when asked, divided by
// the total weight and normalised.
Wm4::Vector3f EstimateNormalOfCorners(const Wm4::Vector3f* pCorners, size_t nTriangles,
                                      const IBoundaryDeformer::ExtraTriangles& extra, bool bAreaWeighted)
{
    double sum[3] = {0.0, 0.0, 0.0};
    double fTotal = 0.0;
    auto add = [&](const Wm4::Vector3f& a, const Wm4::Vector3f& b, const Wm4::Vector3f& c) {
        const Wm4::Vector3f n = TriangleNormal<float>(a, b, c);
        const double w = bAreaWeighted ? static_cast<double>(TriangleArea<float>(a, b, c)) : 1.0;
        for (int k = 0; k < 3; ++k)
            sum[k] += w * n[k];
        fTotal += w;
    };
    for (size_t t = 0; t < nTriangles; ++t)
        add(pCorners[3 * t], pCorners[3 * t + 1], pCorners[3 * t + 2]);
    for (const auto& tri : extra)
        add(tri[0], tri[1], tri[2]);
    if (fTotal == 0.0) {
        for (double& x : sum)
            x = FLT_MAX;
        fTotal = 1.0;
    }
    const double fLength = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
    if (!(fLength > 0.0))
        return Wm4::Vector3f::ZERO;
    return Wm4::Vector3f(static_cast<float>(sum[0] / fLength), static_cast<float>(sum[1] / fLength),
                         static_cast<float>(sum[2] / fLength));
}

// The same for v's triangles in the mesh, in the order the mesh lists them.
Wm4::Vector3f EstimateBoundaryNormal(const VFTriangleMesh& mesh, unsigned vID,
                                     const IBoundaryDeformer::ExtraTriangles& extra, bool bAreaWeighted)
{
    std::vector<unsigned> vTris;
    mesh.GetVertexTriangles(vID, vTris, false);
    std::vector<Wm4::Vector3f> vCorners(3 * vTris.size());
    for (size_t t = 0; t < vTris.size(); ++t)
        mesh.GetTriVertices(vTris[t], &vCorners[3 * t]);
    return EstimateNormalOfCorners(vCorners.data(), vTris.size(), extra, bAreaWeighted);
}

// One boundary vertex's share of the error.
float NormalErrorTerm(const Wm4::Vector3f& n, const COILSBoundaryVertex& record)
{
    return 1.0f - n.Dot(record.currentFrame.GetZAxis());
}

}  // namespace

void COILSDeformer::ReconstructWithFrameOpt(bool bPerVertex, float fTimeLimit)
{
    m_fTimeLimit = fTimeLimit;
    m_bOptimizeFrames = true;
    m_bPerVertexTwist = bPerVertex;
    const bool bApply = m_bApplyTwistOffsets;
    m_bApplyTwistOffsets = true;
    Reconstruct();
    m_bApplyTwistOffsets = bApply;
    m_bOptimizeFrames = false;
}

double COILSDeformer::Elapsed(double fStart) const
{
    return m_Clock() - fStart;
}

void COILSDeformer::ResetBoundaryTwist()
{
    m_fUniformTwist = 0.0f;
    m_vTwistOffsets.clear();
}

void COILSDeformer::SmoothTwistOffsets(std::vector<float>& vOffsets)
{
    const size_t n = vOffsets.size();
    if (n < 3)
        return;
    for (int nPass = 0; nPass < 10; ++nPass) {
        for (size_t k = 0; k < n; ++k) {
            const float fNext = vOffsets[(k + 1) % n];
            const float fPrev = vOffsets[(k == 0) ? n - 1 : k - 1];
            vOffsets[k] = 0.2f * 0.5f * (fNext + fPrev) + 0.8f * vOffsets[k];
        }
    }
}

float COILSDeformer::BoundaryNormalError()
{
    Decode(true);
    const COILSLayer& layer = *m_vLayers[0];
    float fSum = 0.0f;
    for (const COILSBoundaryVertex* pRecord : layer.boundaryList) {
        const Wm4::Vector3f n = EstimateBoundaryNormal(*m_pMesh, pRecord->nVertex, pRecord->vExtraTriangles, true);
        fSum += NormalErrorTerm(n, *pRecord);
    }
    return fSum;
}

// Forward differences of the boundary normal error in each per-vertex twist,
// from the state the current twists decode to. When every vertex the quick
// decode rebuilds takes its frame from boundary frames only, a twist moves
// each such vertex by its own parent term alone: that term is changed in
// place of decoding the whole layer again, and only the error terms of the
// boundary vertices whose triangles meet a moved vertex are evaluated again
// (the sum keeps its order). Without that structure the caller decodes.
bool COILSDeformer::BoundaryTwistGradient(COILSLayer& layer, float fError, std::vector<float>& vGradient)
{
    const size_t n = layer.boundaryList.size();
    if ((m_bUpwindFilter && layer.nMode == 2) || m_vTwistOffsets.size() != n || n == 0)
        return false;
    const size_t nRecords = layer.records.size();
    constexpr unsigned kNone = ~0u;
    std::vector<unsigned> vBoundaryIndex(nRecords, kNone);
    for (size_t k = 0; k < n; ++k) {
        const unsigned vID = layer.boundaryList[k]->nVertex;
        if (vID >= nRecords || vBoundaryIndex[vID] != kNone)
            return false;
        vBoundaryIndex[vID] = static_cast<unsigned>(k);
    }
    const size_t nQuick = std::min(layer.order.size(), static_cast<size_t>(layer.nLastBoundaryAdjacent) + 1);
    std::vector<unsigned> vMoved;
    for (size_t i = 0; i < nQuick; ++i) {
        const unsigned v = layer.order[i];
        const COILSVertexRecord& rec = layer.records[v];
        if (rec.bIsBoundary || rec.vParents.empty())
            continue;
        for (const COILSParent& parent : rec.vParents) {
            if (parent.nParent >= nRecords || vBoundaryIndex[parent.nParent] == kNone)
                return false;
        }
        vMoved.push_back(v);
    }
    // Parent entry of each moved vertex for each boundary vertex.
    const size_t nTable = vMoved.size() * n;
    if (nTable > (size_t(1) << 26))
        return false;

    // The state of the current twists.
    BoundaryNormalError();
    std::vector<unsigned> vTable(nTable, kNone);
    std::vector<float> vScale(vMoved.size());
    for (size_t q = 0; q < vMoved.size(); ++q) {
        const COILSVertexRecord& rec = layer.records[vMoved[q]];
        for (size_t p = 0; p < rec.vParents.size(); ++p)
            vTable[q * n + vBoundaryIndex[rec.vParents[p].nParent]] = static_cast<unsigned>(p);
        vScale[q] = VertexScale(layer, vMoved[q]);
    }
    const unsigned nMaxVertex = m_pMesh->GetMaxVertexID();
    std::vector<Wm4::Vector3f> vBase(nMaxVertex, Wm4::Vector3f::ZERO);
    for (auto it = m_pMesh->VerticesBegin(); it != m_pMesh->VerticesEnd(); ++it)
        vBase[*it] = m_pMesh->GetVertexRef(*it);
    std::vector<bool> bMoved(nMaxVertex, false);
    for (unsigned v : vMoved) {
        if (v >= nMaxVertex)
            return false;
        bMoved[v] = true;
    }

    // Each boundary vertex's triangles, as corner ids, and its error term now.
    std::vector<size_t> vFirstCorner(n + 1, 0);
    std::vector<unsigned> vCornerIDs;
    std::vector<float> vTerms(n);
    std::vector<size_t> vAffected;
    std::vector<unsigned> vTris;
    std::vector<Wm4::Vector3f> vCorners;
    for (size_t j = 0; j < n; ++j) {
        const COILSBoundaryVertex& record = *layer.boundaryList[j];
        vTris.clear();
        m_pMesh->GetVertexTriangles(record.nVertex, vTris, false);
        bool bAffected = false;
        for (unsigned tID : vTris) {
            unsigned tri[3];
            m_pMesh->GetTriangle(tID, tri);
            for (unsigned c : tri) {
                vCornerIDs.push_back(c);
                bAffected = bAffected || (c < nMaxVertex && bMoved[c]);
            }
        }
        vFirstCorner[j + 1] = vCornerIDs.size();
        const Wm4::Vector3f nj =
            EstimateBoundaryNormal(*m_pMesh, record.nVertex, record.vExtraTriangles, true);
        vTerms[j] = NormalErrorTerm(nj, record);
        if (bAffected)
            vAffected.push_back(j);
    }

    std::vector<Wm4::Vector3f> vPosition = vBase;
    std::vector<float> vNewTerms(n);
    vGradient.assign(n, 0.0f);
    for (size_t k = 0; k < n; ++k) {
        const unsigned vK = layer.boundaryList[k]->nVertex;
        const Wm4::Matrix3f R0 = layer.records[vK].frame.GetRotation();
        const float fSaved = m_vTwistOffsets[k];
        m_vTwistOffsets[k] += SlopeStep;
        Wm4::Vector3f vUnused;
        const Wm4::Matrix3f R1 = BoundaryFrame(layer, k, vUnused).GetRotation();
        m_vTwistOffsets[k] = fSaved;

        for (size_t q = 0; q < vMoved.size(); ++q) {
            const unsigned p = vTable[q * n + k];
            if (p == kNone)
                continue;
            const COILSParent& parent = layer.records[vMoved[q]].vParents[p];
            const Wm4::Vector3f d = R1 * parent.vOffset - R0 * parent.vOffset;
            vPosition[vMoved[q]] = vBase[vMoved[q]] + parent.fWeight * (vScale[q] * d);
        }
        vNewTerms = vTerms;
        for (size_t j : vAffected) {
            vCorners.resize(vFirstCorner[j + 1] - vFirstCorner[j]);
            for (size_t c = vFirstCorner[j]; c < vFirstCorner[j + 1]; ++c)
                vCorners[c - vFirstCorner[j]] = vPosition[vCornerIDs[c]];
            const COILSBoundaryVertex& record = *layer.boundaryList[j];
            const Wm4::Vector3f nj =
                EstimateNormalOfCorners(vCorners.data(), vCorners.size() / 3, record.vExtraTriangles, true);
            vNewTerms[j] = NormalErrorTerm(nj, record);
        }
        float fSum = 0.0f;
        for (size_t j = 0; j < n; ++j)
            fSum += vNewTerms[j];
        vGradient[k] = (fSum - fError) / SlopeStep;
        for (unsigned v : vMoved)
            vPosition[v] = vBase[v];
    }
    return true;
}

void COILSDeformer::OptimizeBoundaryTwist(COILSLayer& layer, bool bPerVertex)
{
    const size_t n = layer.boundaryList.size();
    const float fStop = (1.0f - std::cos(DegToRad)) * static_cast<float>(n);
    const float fEpsilon = Epsilon();
    auto errorAt = [this](float fTwist) {
        m_fUniformTwist = fTwist;
        return BoundaryNormalError();
    };

    // Phase 1: one uniform twist, along the slope at 0.
    const float d = errorAt(0.0f);
    const float e = errorAt(SlopeStep);
    const float G = (e - d) / SlopeStep;
    m_fUniformTwist = 0.0f;
    DebugPrintf("    LineIter (%6.3f)", d);
    float fStep = 0.01f, f = d, g = d;
    int nFails = 0, nIters = 0;
    for (;;) {
        ++nIters;
        const float fOld = m_fUniformTwist;
        g = errorAt(fOld - fStep * G);
        float fImprovement;
        if (g < f) {
            nFails = 0;
            fStep *= 1.25f;
            fImprovement = f - g;
        } else {
            m_fUniformTwist = fOld;
            ++nFails;
            fStep *= 0.5f;
            g = f;
            fImprovement = 1.0f;
        }
        DebugPrintf(" %6.3f ", -fImprovement);
        if (nIters >= 50 || fImprovement <= fEpsilon || nFails >= 5)
            break;
        f = g;
    }
    DebugPrintf(" (%6.3f) \n", g);
    DebugPrintf("      1D Angle Opt (%d iters):   start err: %6.3f    end err: %6.3f    delta: %6.3f  stop: %6.3f   "
                "stepsize %6.3f\n",
                nIters, d, g, g - d, fStop, fStep);
    if (!bPerVertex)
        return;

    // Phase 2: a twist per boundary vertex, by gradient steps, under the time limit.
    m_vTwistOffsets.assign(n, m_fUniformTwist);
    const double fStart = m_Clock();
    float r = 99999.0f;
    int nSteps = 0;
    std::vector<float> vGradient(n, 0.0f), vBackup;
    while (g > fStop && r > fEpsilon) {
        if (!BoundaryTwistGradient(layer, g, vGradient)) {
            for (size_t k = 0; k < n; ++k) {
                const float fSaved = m_vTwistOffsets[k];
                m_vTwistOffsets[k] += SlopeStep;
                const float fError = BoundaryNormalError();
                m_vTwistOffsets[k] = fSaved;
                vGradient[k] = (fError - g) / SlopeStep;
            }
        }
        DebugPrintf("    LineIter (%6.3f)", g);
        float t = 1.0f, u = g, o = g;
        int nLineFails = 0, nLineIters = 0;
        for (;;) {
            ++nLineIters;
            vBackup = m_vTwistOffsets;
            for (size_t k = 0; k < n; ++k)
                m_vTwistOffsets[k] -= t * vGradient[k];
            o = BoundaryNormalError();
            float fImprovement;
            if (o < u) {
                nLineFails = 0;
                t *= 1.25f;
                fImprovement = u - o;
            } else {
                m_vTwistOffsets = vBackup;
                ++nLineFails;
                t *= 0.5f;
                o = u;
                fImprovement = 1.0f;
            }
            DebugPrintf(" %6.3f ", -fImprovement);
            if (nLineIters >= 25 || fImprovement <= fEpsilon || nLineFails >= 3)
                break;
            u = o;
        }
        DebugPrintf(" (%6.3f) \n", o);
        ++nSteps;
        r = g - o;
        DebugPrintf("      Step %d - (%d iters):   prev err: %6.3f    new err: %6.3f    delta: %6.3f  stop: %6.3f   "
                    "stepsize %6.3f\n",
                    nSteps, nLineIters, g, o, o - g, fStop, 1.0);
        g = o;
        if (Elapsed(fStart) > m_fTimeLimit) {
            DebugPrintf("Timed out!\n");
            break;
        }
        if (nSteps >= 25)
            break;
    }

    // Smooth the offsets along the loop. Smoothing may cost some of the fit;
    // it is kept unless it leaves the boundary worse than before the search.
    // The search as designed always keeps the smoothed offsets; putting the
    // unsmoothed ones back is deliberate: ten smoothing passes over a loop
    // whose offsets change sign between neighbours can undo the whole search
    // and leave the frames twisted worse than with no search at all, and the
    // search must never make the fill worse than where it started.
    const std::vector<float> vOptimised = m_vTwistOffsets;
    SmoothTwistOffsets(m_vTwistOffsets);
    if (nSteps > 0 && n >= 3 && BoundaryNormalError() > d)
        m_vTwistOffsets = vOptimised;
}

float COILSDeformer::AreaDistortionError(bool bFirst)
{
    DecodeRotInv(false, false);
    const VFTriangleMesh& base = *m_pMesh;
    if (bFirst) {
        m_vReferenceAreas.assign(base.GetMaxTriangleID(), 0.0f);
        m_fMaxReferenceArea = 0.0f;
        for (auto it = base.TrianglesBegin(); it != base.TrianglesEnd(); ++it) {
            unsigned tri[3];
            base.GetTriangle(*it, tri);
            bool bSaved = tri[0] < m_vSaved.size() && tri[1] < m_vSaved.size() && tri[2] < m_vSaved.size();
            if (!bSaved)
                continue;
            float fArea = TriangleArea<float>(m_vSaved[tri[0]].vPosition, m_vSaved[tri[1]].vPosition,
                                              m_vSaved[tri[2]].vPosition);
            m_vReferenceAreas[*it] = fArea;
            m_fMaxReferenceArea = std::max(m_fMaxReferenceArea, fArea);
        }
    }
    const float s = m_fScale;
    double fSum = 0.0;
    for (auto it = base.TrianglesBegin(); it != base.TrianglesEnd(); ++it) {
        const float A0 = (*it < m_vReferenceAreas.size()) ? m_vReferenceAreas[*it] : 0.0f;
        // A triangle without area has no area to keep, and would poison the sum.
        if (!(A0 > 0.0f))
            continue;
        Wm4::Vector3f p[3];
        base.GetTriVertices(*it, p);
        const float A = TriangleArea<float>(p[0], p[1], p[2]);
        const float q = A / (s * A0 * s) - 1.0f;
        fSum += static_cast<double>((A0 / m_fMaxReferenceArea) * q * q);
    }
    return static_cast<float>(fSum);
}

void COILSDeformer::OptimizeUniformTwist()
{
    const double fStart = m_Clock();
    const double fWallStart = Now();
    const float fTwist = m_fTwistAngle;
    m_fTwistAngle = 0.0f;
    const float fInteriorScale = m_fInteriorScale;
    const float fEpsilon = Epsilon();
    const float fStop = (1.0f - std::cos(DegToRad)) * static_cast<float>(m_vLayers[0]->boundaryList.size());
    auto errorAt = [this](float fAngle, bool bFirst) {
        m_fUniformTwist = fAngle;
        return AreaDistortionError(bFirst);
    };

    const float d = errorAt(0.0f, true);
    const float e = errorAt(1.0f, false);
    const float f = errorAt(-1.0f, false);
    m_fUniformTwist = 0.0f;
    DebugPrintf("    LineIter [start:%6.3f]", d);
    const float fDirection = (f > e) ? -1.0f : 1.0f;

    float fStep = 0.1f, c = d;
    int nFails = 0, nIters = 0;
    for (;;) {
        ++nIters;
        const float fOld = m_fUniformTwist;
        const float g = errorAt(fOld - fStep * fDirection, false);
        float fImprovement;
        if (g < c) {
            nFails = 0;
            fImprovement = c - g;
            c = g;
            fStep *= 1.25f;
        } else {
            m_fUniformTwist = fOld;
            ++nFails;
            fStep *= 0.5f;
            fImprovement = 1.0f;
        }
        DebugPrintf(" (%6.3f/%6.3f/%6.3f) ", c, -fImprovement, m_fUniformTwist * RadToDeg);
        if (Elapsed(fStart) > m_fTimeLimit) {
            DebugPrintf("Timed out!\n");
            break;
        }
        if (nIters >= 50 || fImprovement <= fEpsilon || nFails >= 5)
            break;
    }
    DebugPrintf(" (%6.3f) \n", c);
    DebugPrintf("      1D Angle Opt (%d iters):   start err: %6.3f    end err: %6.3f    delta: %6.3f  stop: %6.3f   "
                "stepsize %6.3f\n",
                nIters, d, c, c - d, fStop, fStep);
    DebugPrintf(" Optimized boundary angle is %f\n", m_fUniformTwist * RadToDeg);
    m_fTwistAngle = fTwist;
    m_fInteriorScale = fInteriorScale;
    DebugPrintf("  Boundary Angle Optimization time: %f\n", Now() - fWallStart);
}

}  // namespace xgm
