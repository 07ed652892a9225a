// The boundary twist search of the layered boundary deformer: the frames
// built from new boundary positions and normals keep their X axis along the
// boundary, so the twist about the boundary is free. Modes 0 to 4 fit the
// rebuilt boundary normals to the normals given; mode 5 keeps the base mesh's
// triangle areas.

#include "mesh_processing/COILSDeformer.h"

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

// Sum of the unit normals of v's triangles and of the extra ones, weighted by
// area when asked, divided by the total weight and normalised.
Wm4::Vector3f EstimateBoundaryNormal(const VFTriangleMesh& mesh, unsigned vID,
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
    std::vector<unsigned> vTris;
    mesh.GetVertexTriangles(vID, vTris, false);
    for (unsigned tID : vTris) {
        Wm4::Vector3f p[3];
        mesh.GetTriVertices(tID, p);
        add(p[0], p[1], p[2]);
    }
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
        fSum += 1.0f - n.Dot(pRecord->currentFrame.GetZAxis());
    }
    return fSum;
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
        for (size_t k = 0; k < n; ++k) {
            const float fSaved = m_vTwistOffsets[k];
            m_vTwistOffsets[k] += SlopeStep;
            const float fError = BoundaryNormalError();
            m_vTwistOffsets[k] = fSaved;
            vGradient[k] = (fError - g) / SlopeStep;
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
