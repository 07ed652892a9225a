#pragma once
// The band a brush stroke raised on the front of a sphere about the origin,
// measured along the stroke: the stroke runs along the sphere's equator
// (y = 0) on the side facing +z, from x = xStart to x = xEnd. Each vertex
// within fLateral of the equator on the front counts towards the bin of its
// x; a bin's height is the largest outward move (change of the distance to
// the centre) of its vertices. Used by the brush tests that check that a
// slow straight drag leaves an even band.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "SceneGraph/Camera.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "wm4/Wm4Vector3.h"

namespace fc {
namespace test {

/// A latitude-longitude unit sphere about the origin, dense enough to show a
/// band a brush of radius 0.2 raises, with its poles on the y axis (so that
/// the band runs along its equator, over even quads).
inline xgm::VFTriangleMesh* MakeDenseSphere(int nStacks = 160, int nSlices = 240)
{
    auto* pMesh = new xgm::VFTriangleMesh();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 1.0f;
    sphere.m_nStacks = nStacks;
    sphere.m_nSlices = nSlices;
    sphere.Generate(*pMesh);
    for (unsigned vID = 0; vID < pMesh->GetMaxVertexID(); ++vID) {
        if (pMesh->IsVertex(vID)) {
            Wm4::Vector3f p;
            pMesh->GetVertex(vID, p);
            pMesh->SetVertex(vID, Wm4::Vector3f(p.X(), p.Z(), -p.Y()));
            Wm4::Vector3f n;
            pMesh->GetNormal(vID, n);
            pMesh->SetNormal(vID, Wm4::Vector3f(n.X(), n.Z(), -n.Y()));
        }
    }
    return pMesh;
}

/// A latitude-longitude unit sphere about vCentre (poles on the z axis) that
/// is the mirror image of itself in the plane through vCentre normal to x,
/// its triangles included: each quad is cut along the diagonal the mirror
/// image of its partner's. nSlices is a multiple of 4.
inline xgm::VFTriangleMesh* MakeMirrorSymmetricSphere(int nStacks, int nSlices, const Wm4::Vector3f& vCentre)
{
    auto* pMesh = new xgm::VFTriangleMesh();
    const float fPi = 3.14159265358979f;
    const unsigned nTop = pMesh->AppendVertex(vCentre + Wm4::Vector3f(0.0f, 0.0f, 1.0f));
    std::vector<std::vector<unsigned>> vRings;
    for (int i = 1; i < nStacks; ++i) {
        const float fTheta = fPi * static_cast<float>(i) / static_cast<float>(nStacks);
        std::vector<unsigned> vRing;
        for (int j = 0; j < nSlices; ++j) {
            // Mirror partners get mirrored coordinates exactly.
            const int jMirror = (nSlices / 2 - j + nSlices) % nSlices;
            const float fPhi = 2.0f * fPi * static_cast<float>(std::min(j, jMirror)) / static_cast<float>(nSlices);
            float x = std::sin(fTheta) * std::cos(fPhi);
            if (j != std::min(j, jMirror)) {
                x = -x;
            }
            const float y = std::sin(fTheta) * std::sin(fPhi);
            vRing.push_back(pMesh->AppendVertex(vCentre + Wm4::Vector3f(x, y, std::cos(fTheta))));
        }
        vRings.push_back(vRing);
    }
    const unsigned nBottom = pMesh->AppendVertex(vCentre + Wm4::Vector3f(0.0f, 0.0f, -1.0f));
    const int nQuarter = nSlices / 4;
    for (int j = 0; j < nSlices; ++j) {
        const int k = (j + 1) % nSlices;
        pMesh->AppendTriangle(nTop, vRings.front()[j], vRings.front()[k]);
        pMesh->AppendTriangle(nBottom, vRings.back()[k], vRings.back()[j]);
        // The quads on the side x > 0 and their mirror images on x < 0.
        const bool bPositive = j < nQuarter || j >= 3 * nQuarter;
        for (size_t i = 0; i + 1 < vRings.size(); ++i) {
            const unsigned a = vRings[i][j], b = vRings[i + 1][j], c = vRings[i + 1][k], d = vRings[i][k];
            if (bPositive) {
                pMesh->AppendTriangle(a, b, c);
                pMesh->AppendTriangle(a, c, d);
            } else {
                pMesh->AppendTriangle(a, b, d);
                pMesh->AppendTriangle(b, c, d);
            }
        }
    }
    MeshUtils::EstimateNormals(*pMesh, 1, false);
    return pMesh;
}

/// The pixel column (in the row fRow of a view fWidth pixels wide) whose ray
/// meets the unit sphere first at the point of its equator at x.
inline float ColumnOverEquator(const xgm::Camera& camera, float x, float fRow, float fWidth)
{
    float fLow = 0.0f;
    float fHigh = fWidth;
    for (int k = 0; k < 40; ++k) {
        const float fMid = 0.5f * (fLow + fHigh);
        Wm4::Vector3f o;
        Wm4::Vector3f d;
        camera.GetPixelRay(fMid, fRow, o, d, false);
        d.Normalize();
        const float b = o.Dot(d);
        const float fDisc = b * b - (o.SquaredLength() - 1.0f);
        const Wm4::Vector3f p = o + (-b - std::sqrt(std::max(0.0f, fDisc))) * d;
        (p.X() < x ? fLow : fHigh) = fMid;
    }
    return 0.5f * (fLow + fHigh);
}

/// Every vertex slot's position (slots that hold no vertex give the origin).
inline std::vector<Wm4::Vector3f> SlotPositions(const xgm::VFTriangleMesh& mesh)
{
    std::vector<Wm4::Vector3f> v(mesh.GetMaxVertexID(), Wm4::Vector3f(0.0f, 0.0f, 0.0f));
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        if (mesh.IsVertex(vID)) {
            mesh.GetVertex(vID, v[vID]);
        }
    }
    return v;
}

/// Heights of the band in nBins bins from xStart to xEnd.
inline std::vector<float> StrokeBandHeights(const std::vector<Wm4::Vector3f>& vBefore,
                                            const std::vector<Wm4::Vector3f>& vAfter, float xStart, float xEnd,
                                            int nBins, float fLateral)
{
    std::vector<float> vHeights(static_cast<size_t>(nBins), 0.0f);
    const size_t n = std::min(vBefore.size(), vAfter.size());
    for (size_t i = 0; i < n; ++i) {
        const Wm4::Vector3f& p = vBefore[i];
        if (p.Z() <= 0.0f || std::fabs(p.Y()) > fLateral) {
            continue;
        }
        const float t = (p.X() - xStart) / (xEnd - xStart);
        if (t < 0.0f || t >= 1.0f) {
            continue;
        }
        const int nBin = std::min(nBins - 1, static_cast<int>(t * static_cast<float>(nBins)));
        vHeights[static_cast<size_t>(nBin)] =
            std::max(vHeights[static_cast<size_t>(nBin)], vAfter[i].Length() - p.Length());
    }
    return vHeights;
}

/// Checks that the band is even: along the middle (the bins at least fRadius
/// away from both ends of the stroke) its height varies by at most
/// fTolerance, and no bin, the ends included, rises more than fTolerance
/// above the middle's mean.
inline void ExpectEvenBand(const std::vector<float>& vHeights, float xStart, float xEnd, float fRadius,
                           float fTolerance)
{
    const int nBins = static_cast<int>(vHeights.size());
    const float fBinWidth = (xEnd - xStart) / static_cast<float>(nBins);
    float fMin = 1e30f;
    float fMax = 0.0f;
    float fSum = 0.0f;
    int nMiddle = 0;
    for (int k = 0; k < nBins; ++k) {
        const float x0 = xStart + fBinWidth * static_cast<float>(k);
        if (x0 - xStart < fRadius || xEnd - (x0 + fBinWidth) < fRadius) {
            continue;
        }
        fMin = std::min(fMin, vHeights[static_cast<size_t>(k)]);
        fMax = std::max(fMax, vHeights[static_cast<size_t>(k)]);
        fSum += vHeights[static_cast<size_t>(k)];
        ++nMiddle;
    }
    std::string sHeights;
    for (float h : vHeights) {
        sHeights += std::to_string(h) + " ";
    }
    ASSERT_GT(nMiddle, 2) << "the stroke is too short for its middle to be measured";
    ASSERT_GT(fMin, 0.0f) << "the stroke left a gap in its middle: " << sHeights;
    const float fMean = fSum / static_cast<float>(nMiddle);
    EXPECT_LE(fMax, (1.0f + fTolerance) * fMin) << "the middle of the band is uneven: " << sHeights;
    for (int k = 0; k < nBins; ++k) {
        EXPECT_LE(vHeights[static_cast<size_t>(k)], (1.0f + fTolerance) * fMean)
            << "bin " << k << " rises above the band: " << sHeights;
    }
}

/// Checks that a symmetric stroke moved the vertices on both sides of the
/// plane x = fPlaneX alike: every vertex it moved by more than a fiftieth of
/// the largest move has a partner at its mirror position whose move is the
/// mirror of its own, within fRelTolerance of the largest move. The mesh must
/// be symmetric about the plane.
inline void ExpectMirroredAcrossX(const std::vector<Wm4::Vector3f>& vBefore, const std::vector<Wm4::Vector3f>& vAfter,
                                  float fPlaneX, float fRelTolerance)
{
    auto mirror = [fPlaneX](const Wm4::Vector3f& p) { return Wm4::Vector3f(2.0f * fPlaneX - p.X(), p.Y(), p.Z()); };
    const size_t n = std::min(vBefore.size(), vAfter.size());
    float fLargest = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        fLargest = std::max(fLargest, (vAfter[i] - vBefore[i]).Length());
    }
    ASSERT_GT(fLargest, 0.0f) << "the stroke moved nothing";
    size_t nLeft = 0;
    size_t nRight = 0;
    size_t nUnmatched = 0;
    float fWorst = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        if ((vAfter[i] - vBefore[i]).Length() < 0.02f * fLargest) {
            continue;
        }
        (vBefore[i].X() < fPlaneX ? nLeft : nRight) += 1;
        const Wm4::Vector3f vTarget = mirror(vBefore[i]);
        size_t nBest = n;
        float fBest = 1e30f;
        for (size_t j = 0; j < n; ++j) {
            const float f = (vBefore[j] - vTarget).SquaredLength();
            if (f < fBest) {
                fBest = f;
                nBest = j;
            }
        }
        if (nBest == n || std::sqrt(fBest) > 1e-4f) {
            ++nUnmatched;
            continue;
        }
        fWorst = std::max(fWorst, (vAfter[nBest] - mirror(vAfter[i])).Length());
    }
    EXPECT_GT(nLeft, 0u) << "the stroke moved nothing left of the plane";
    EXPECT_GT(nRight, 0u) << "the stroke moved nothing right of the plane";
    EXPECT_EQ(nUnmatched, 0u) << "moved vertices without a mirror partner (the mesh is not symmetric)";
    EXPECT_LE(fWorst, fRelTolerance * fLargest) << "the moves differ across the plane (largest move " << fLargest
                                                << ", " << nLeft << " moved on the left, " << nRight << " on the right)";
}

}  // namespace test
}  // namespace fc
