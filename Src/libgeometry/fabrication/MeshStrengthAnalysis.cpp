/*
 * Turns the weak cuts of a cross-section strength analysis into a flat list of sections in scene
 * units and answers queries from that list. SetSurface prepares the analysis, ComputeStrength runs
 * it and rebuilds the list, and the nearest-section, interpolation and drawing methods then read
 * it. Vertex colouring takes a longer path: the section contours become line loops that carry raw
 * values, SpreadLoopValues distributes these over nearby mesh vertices, and the result is blended
 * into vertex colours.
 */
#include "fabrication/MeshStrengthAnalysis.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "fabrication/CrossSectionStrengthAnalysis.h"
#include "geometry/GeometryBuffer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "spatial/IMeshOctree.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

Wm4::Vector3f ToFloat(const CVector3D& v) { return Wm4::Vector3f(float(v.x), float(v.y), float(v.z)); }

}  // namespace

MeshStrengthAnalysis::MeshStrengthAnalysis() = default;
MeshStrengthAnalysis::~MeshStrengthAnalysis() = default;

// Only prepares the analysis; the sections are rebuilt by ComputeStrength, which has to run before
// the queries can describe this surface. The pointer is copied to the member before it is moved
// on.
void MeshStrengthAnalysis::SetSurface(std::shared_ptr<GSurface> pSurface, float fScale)
{
    m_pSurface = pSurface;
    auto pAnalysis = std::make_shared<CrossSectionStrengthAnalysis>();
    pAnalysis->Initialize(std::move(pSurface), fScale);
    m_pAnalysis = std::move(pAnalysis);
}

// The list is rebuilt before the signal so that listeners read the new sections. Both steps also
// happen when the analysis reports that it did not finish. Without a surface nothing runs and the
// result is true.
bool MeshStrengthAnalysis::ComputeStrength(ProgressMonitor* pMonitor)
{
    bool bFinished = true;
    if (m_pAnalysis) {
        bFinished = m_pAnalysis->Compute(pMonitor);
        RebuildSections();
        changed.Emit();
    }
    DebugOutput("[MeshStrengthAnalysis::ComputeStrength] done!\n");
    return bFinished;
}

// Makes one entry per pair of weak cut and section, so a section used by two cuts appears twice,
// each time with that cut's value, worst point and force.
void MeshStrengthAnalysis::RebuildSections()
{
    m_vSections.clear();
    const auto& weakCuts = m_pAnalysis->GetWeakCuts();
    const auto& sections = m_pAnalysis->GetSections();
    size_t nCount = 0;
    for (const WeakCut& w : weakCuts) {
        nCount += w.cutSections.size();
    }
    // The exact total: cuts with 2, 1 and 3 sections reserve 6 entries.
    m_vSections.reserve(nCount);
    const double fScale = m_pAnalysis->GetScale();
    const float fInverse = 1.0f / float(fScale);
    for (size_t j = 0; j < weakCuts.size(); ++j) {
        const WeakCut& w = weakCuts[j];
        for (size_t k = 0; k < w.cutSections.size(); ++k) {
            const CrossSection& cs = sections[w.cutSections[k]];
            StrengthSection s;
            s.weakCutIndex = uint32_t(j);
            // Position within the cut's own list, not an index into the analysis's sections.
            s.listIndex = uint32_t(k);
            s.value = float(w.weakness);
            // Lengths are divided by the scale to return to scene units; the force is passed on
            // unscaled.
            s.worstPoint = ToFloat(w.worstPoint) * fInverse;
            s.force = ToFloat(w.force);
            Wm4::Vector3f sum(0.0f, 0.0f, 0.0f);
            // Points come in entry and exit pairs, and a triangle's exit is where the walk enters
            // the next one. Taking the entries alone gives each contour corner once: six points
            // from three triangles yield the corners 0, 2 and 4.
            for (size_t i = 0; i < cs.points.size(); i += 2) {
                s.contour.push_back(ToFloat(cs.points[i] / fScale));
                sum += s.contour.back();
            }
            // The mean of the contour points, not the area centroid. The empty case is split off
            // because it would divide zero by zero.
            const Wm4::Vector3f origin =
                s.contour.empty() ? Wm4::Vector3f(FLT_MAX, FLT_MAX, FLT_MAX) : sum / float(s.contour.size());
            s.frame = Frame3f(origin);
            // The nearest-section and interpolation methods read the plane normal back as axis 2
            // of this frame.
            s.frame.AlignZAxis(ToFloat(cs.normal));
            m_vSections.push_back(std::move(s));
        }
    }
}

void MeshStrengthAnalysis::GetValueRange(float& fMin, float& fMax) const
{
    if (!m_pAnalysis) {
        fMin = 0.0f;
        fMax = 1.0f;
        return;
    }
    m_pAnalysis->GetRange(fMin, fMax);
}

void MeshStrengthAnalysis::GetStrengthAxes(Wm4::Vector3f& a, Wm4::Vector3f& b, Wm4::Vector3f& c) const
{
    if (!m_pAnalysis) {
        a = Wm4::Vector3f(0.0f, 1.0f, 0.0f);
        b = Wm4::Vector3f(1.0f, 0.0f, 0.0f);
        c = Wm4::Vector3f(0.0f, 0.0f, 1.0f);
        return;
    }
    a = ToFloat(m_pAnalysis->GetAxis(0));
    b = ToFloat(m_pAnalysis->GetAxis(1));
    c = ToFloat(m_pAnalysis->GetAxis(2));
}

// Yellow at 0, red at 1, with a curve that rises quickly: t = 0.5 gives s = 0.75 and w = 1 -
// 0.421875 = 0.578125, so green has already dropped to about 0.42.
Wm4::Vector4f MeshStrengthAnalysis::StrengthColor(float t)
{
    static const Wm4::Vector4f low(1.0f, 1.0f, 0.0f, 1.0f);
    static const Wm4::Vector4f high(1.0f, 0.0f, 0.0f, 1.0f);
    if (t >= 0.0f && t <= 1.0f) {
        const float s = 1.0f - t * t;
        const float w = 1.0f - s * s * s;
        Wm4::Vector4f c = low * (1.0f - w) + high * w;
        c[3] = 1.0f;
        return c;
    }
    // A not-a-number value fails every comparison and ends up as the low colour.
    return t > 1.0f ? high : low;
}

Wm4::Vector4f MeshStrengthAnalysis::GetValueColor(float fValue) const
{
    if (!m_pAnalysis) {
        return Wm4::Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
    float fMin, fMax;
    m_pAnalysis->GetRange(fMin, fMax);
    // With a range of 2 to 6 a value of 3 maps to 0.25. Values outside the range get the end
    // colours.
    return StrengthColor((fValue - fMin) / (fMax - fMin));
}

// Compares against contour corners only, not the segments between them. A section without corners
// can therefore never win, and its placeholder origin is never handed out as a centre.
bool MeshStrengthAnalysis::FindNearestWeakSection(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vWorstPoint,
                                                  Wm4::Vector3f& vForce, float fMaxDistance, Wm4::Vector3f* pCentre,
                                                  Wm4::Vector3f* pNormal) const
{
    // Zero means no limit. FLT_MAX squared overflows a float, which is why the test below squares
    // in double.
    const float fLimit = fMaxDistance == 0.0f ? FLT_MAX : fMaxDistance;
    float fBest = FLT_MAX;
    const StrengthSection* pBest = nullptr;
    for (const StrengthSection& s : m_vSections) {
        for (const Wm4::Vector3f& p : s.contour) {
            const float d2 = (p - vPoint).SquaredLength();
            if (d2 < fBest) {
                fBest = d2;
                pBest = &s;
            }
        }
    }
    // The limit is a length: compare squares with squares.
    if (pBest == nullptr || !(double(fLimit) * double(fLimit) > double(fBest))) {
        // The output arguments are left untouched here. A corner exactly at the limit counts as
        // too far.
        return false;
    }
    vWorstPoint = pBest->worstPoint;
    vForce = pBest->force;
    if (pCentre) {
        *pCentre = pBest->frame.GetOrigin();
    }
    if (pNormal) {
        *pNormal = pBest->frame.GetAxis(2);
    }
    return true;
}

// Weighted mean of the section values: values 2 and 4 with weights 3 and 1 give 2.5. False, with a
// value of zero, when there are no sections.
bool MeshStrengthAnalysis::InterpolateStrength(const Wm4::Vector3f& vPoint, float& fValue) const
{
    fValue = 0.0f;
    if (m_vSections.empty()) {
        return false;
    }
    double fSum = 0.0, fTotal = 0.0;
    for (const StrengthSection& s : m_vSections) {
        const Wm4::Vector3f d = vPoint - s.frame.GetOrigin();
        const Wm4::Vector3f n = s.frame.GetAxis(2);
        const float g = d.Dot(n);
        const float h = (d - n * g).Length();
        // The added constant keeps the weight finite when the distance term is zero, capping it at
        // 1000.
        const double w = 1.0 / (double(h + g) * double(h + g) + 0.001);
        fSum += w * s.value;
        fTotal += w;
    }
    if (fTotal > 0.0) {
        fValue = float(fSum / fTotal);
        return true;
    }
    return false;
}

void MeshStrengthAnalysis::AppendSectionLoops(GeometryBuffer& buffer, bool bRawValues) const
{
    if (!m_pAnalysis) {
        return;
    }
    for (const StrengthSection& s : m_vSections) {
        GeometryBuffer::Polyline& loop = buffer.AppendLineLoop();
        loop.fWidth = 8.0f;
        // In raw mode the red channel is a data slot rather than a colour: SpreadLoopValues reads
        // the section value back from it, so the two have to change together.
        loop.Color = bRawValues ? Wm4::Vector4f(s.value, 0.0f, 0.0f, 1.0f) : GetValueColor(s.value);
        loop.vPoints = s.contour;
    }
}

// The result is indexed by vertex id and is empty when there is no mesh.
void MeshStrengthAnalysis::ComputeVertexBadness(std::vector<Wm4::Vector3f>& perVertex, float fRadius,
                                                float fStep) const
{
    perVertex.clear();
    if (!m_pSurface || !m_pSurface->GetMesh()) {
        return;
    }
    GeometryBuffer loops;
    AppendSectionLoops(loops, true);
    SpreadLoopValues(loops, *m_pSurface, perVertex, fRadius, fStep);
}

// Each vertex entry holds the value, its weight and the smallest squared distance to a sample.
// Samples first feed the corners of their nearest triangle, then smoothing passes carry values and
// distances outwards along the edges.
void MeshStrengthAnalysis::SpreadLoopValues(const GeometryBuffer& loops, GSurface& surface,
                                            std::vector<Wm4::Vector3f>& perVertex, float fRadius, float fStep)
{
    const VFTriangleMesh& mesh = *surface.GetMesh();
    // The id bound, not the vertex count, because ids can have gaps and index the array directly.
    const unsigned nBound = mesh.GetMaxVertexID();
    perVertex.assign(nBound, Wm4::Vector3f(0.0f, 0.0f, FLT_MAX));
    const float r2 = fRadius * fRadius;
    // The weight 1 / (d2 / r2)^2 of a sample on the vertex itself would be
    // infinite, and its value with it.
    const float fMinRatio = 1e-6f;
    IMeshOctree& octree = surface.GetOctree();
    for (const GeometryBuffer::Polyline& loop : loops.m_LineLoops) {
        const float fValue = loop.Color[0];
        for (const Wm4::Vector3f& p : loop.vPoints) {
            Wm4::Vector3f vNearest;
            unsigned tID = IMesh::InvalidID;
            if (!octree.FindNearestPoint(p, vNearest, tID) || !mesh.IsTriangle(tID)) {
                continue;
            }
            unsigned nTri[3];
            mesh.GetTriangle(tID, nTri);
            for (unsigned v : nTri) {
                Wm4::Vector3f q;
                mesh.GetVertex(v, q);
                const float d2 = (q - p).SquaredLength();
                // With a radius of zero this is never true, so the division by the squared radius
                // is not reached.
                if (d2 < r2) {
                    const float u = std::max(d2 / r2, fMinRatio);
                    // At half the radius the ratio is 0.25 and the weight 16; at a tenth it is
                    // 0.01 and the weight 10000. The lower bound on the ratio limits the weight to
                    // about 1e12.
                    const float w = 1.0f / (u * u);
                    perVertex[v][0] += fValue * w;
                    perVertex[v][1] += w;
                    perVertex[v][2] = std::min(perVertex[v][2], d2);
                }
            }
        }
    }
    auto normalise = [&]() {
        for (Wm4::Vector3f& e : perVertex) {
            if (e[1] > 0.0f) {
                e[0] /= e[1];
            }
            // Untouched vertices also get weight 1, so they enter the passes as full entries of
            // value 0 and dilute their neighbours.
            e[1] = 1.0f;
        }
    };
    normalise();
    // A radius of 5 and a step of 2 give 2 passes; a radius below the step still gives one.
    const int nPasses = int(fRadius / fStep) > 1 ? int(fRadius / fStep) : 1;
    // The one-rings, in the mesh's neighbour order, and their edge lengths,
    // read once for all passes.
    std::vector<unsigned> vStart(size_t(nBound) + 1, 0);
    std::vector<unsigned> vNeighbours;
    std::vector<float> vLengths;
    vNeighbours.reserve(size_t(mesh.GetVertexCount()) * 6);
    vLengths.reserve(vNeighbours.capacity());
    for (unsigned u = 0; u < nBound; ++u) {
        if (mesh.IsVertex(u)) {
            Wm4::Vector3f pu;
            mesh.GetVertex(u, pu);
            IMesh::VtxNbrIterator it;
            it.vID = u;
            mesh.BeginVtxEdges(it);
            for (unsigned t = mesh.GetNextVtxNeighbour(it); t != IMesh::InvalidID; t = mesh.GetNextVtxNeighbour(it)) {
                Wm4::Vector3f pt;
                mesh.GetVertex(t, pt);
                vNeighbours.push_back(t);
                vLengths.push_back((pt - pu).Length());
            }
        }
        // Written for free ids too, which gives them an empty range. The neighbours of u are the
        // entries from vStart[u] up to, but not including, vStart[u + 1].
        vStart[size_t(u) + 1] = unsigned(vNeighbours.size());
    }
    // In place, in id order: later vertices of a pass see the earlier ones'
    // updates.
    for (int pass = 0; pass < nPasses; ++pass) {
        for (unsigned u = 0; u < nBound; ++u) {
            const float fReach = std::sqrt(perVertex[u][2]);
            const float fShare = 0.1f * perVertex[u][0];
            for (unsigned k = vStart[u]; k < vStart[size_t(u) + 1]; ++k) {
                Wm4::Vector3f& e = perVertex[vNeighbours[k]];
                // Distance to the sample plus the edge just walked, an upper bound on the
                // neighbour's true distance. A reach of 3 over an edge of length 2 gives 5, stored
                // as 25 because the slot holds squares.
                const float reach = fReach + vLengths[k];
                e[2] = std::min(e[2], reach * reach);
                // A tenth of the value with a tenth of the weight: an entry of 2 that receives
                // from a neighbour of 4 becomes 2.4 / 1.1, about 2.18, after normalising.
                e[0] += fShare;
                e[1] += 0.1f;
            }
        }
        normalise();
    }
}

// Although const, it overwrites the colours of the shared mesh. The box is only ever enlarged, so
// the caller has to pass it in initialised.
void MeshStrengthAnalysis::ColorVerticesByStrength(float fStep, Wm4::AxisAlignedBox3f& box) const
{
    if (!m_pSurface || !m_pSurface->GetMesh()) {
        return;
    }
    VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    const Wm4::AxisAlignedBox3f octreeBox = m_pSurface->GetOctree().GetBounds();
    const Wm4::Vector3f diagonal(octreeBox.Max[0] - octreeBox.Min[0], octreeBox.Max[1] - octreeBox.Min[1],
                                 octreeBox.Max[2] - octreeBox.Min[2]);
    // The influence radius is a twentieth of the box diagonal: 5 for a diagonal of 100.
    const float fRadius = 0.05f * diagonal.Length();
    std::vector<Wm4::Vector3f> perVertex;
    ComputeVertexBadness(perVertex, fRadius, fStep);
    const Wm4::Vector4f far(0.8f, 1.0f, 0.8f, 1.0f);
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        if (!mesh.IsVertex(v)) {
            continue;
        }
        const Wm4::Vector3f e = v < perVertex.size() ? perVertex[v] : Wm4::Vector3f(0.0f, 0.0f, FLT_MAX);
        // Distance as a fraction of the radius. With a radius of 5 a squared distance of 4 gives
        // 0.4, hence 60 percent strength colour and 40 percent background. Vertices no sample
        // reached hold a huge distance and clamp to 1.
        const float t = fRadius > 0.0f ? std::clamp(std::sqrt(e[2]) / fRadius, 0.0f, 1.0f) : 1.0f;
        // Far from every section the ramp's colour has no share (and a
        // not-a-number one would spoil the sum).
        Wm4::Vector4f colour = far;
        if (t < 1.0f) {
            colour = GetValueColor(e[0]) * (1.0f - t) + far * t;
        }
        colour[3] = 1.0f;
        mesh.SetVertexColor(v, colour);
        Wm4::Vector3f p;
        mesh.GetVertex(v, p);
        for (int k = 0; k < 3; ++k) {
            box.Min[k] = std::min(box.Min[k], p[k]);
            box.Max[k] = std::max(box.Max[k], p[k]);
        }
    }
}

}  // namespace xgm
