/*
 * Appends discs, planes, spheres, tubes and sweeps to an existing mesh. Each Generate call wraps
 * the mesh in a short-lived ShapeAppender, which adds vertices and triangles and keeps the ids of
 * the new vertices. Round shapes are built from rings, vectors of vertex ids in angular order that
 * are joined band by band or closed with a fan around a centre vertex. Vertices have to be
 * appended before the triangles that index them, and the tubes and the sweep estimate normals
 * last, because the estimate needs the finished triangles.
 */
#include "mesh_processing/MeshGenerators.h"

#include <cmath>

#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsNormals.h"

namespace xgm {

namespace {

constexpr float TwoPi = 6.28318530717958647692f;
constexpr float Pi = 3.14159265358979323846f;
constexpr int NoGroup = static_cast<int>(IMesh::InvalidID);

// Appends the elements of one shape and remembers which vertices it made, so
// that normals can be estimated for exactly those afterwards: the shape's
// triangles touch no other vertex, and the normals of the mesh's existing
// geometry stay as their owner left them.
class ShapeAppender
{
public:
    explicit ShapeAppender(VFTriangleMesh& mesh) : m_Mesh(mesh) {}

    // Without pNormal the mesh is handed a null pointer; the tube and sweep shapes rely on
    // EstimateNewNormals to fill those normals in later.
    unsigned AddVertex(const Wm4::Vector3f& vPosition, const Wm4::Vector3f* pNormal = nullptr)
    {
        const unsigned vID = m_Mesh.AppendVertex(vPosition, pNormal);
        m_vNewVertices.push_back(vID);
        return vID;
    }

    int NewGroup() { return static_cast<int>(m_Mesh.AllocateGroupID()); }

    // A triangle the mesh refuses (repeated corners of a degenerate shape) is
    // left out.
    void AddTriangle(unsigned a, unsigned b, unsigned c, int nGroupID)
    {
        const unsigned tID = m_Mesh.AppendTriangle(a, b, c);
        if (tID != IMesh::InvalidID) {
            m_Mesh.SetTriangleGroup(tID, static_cast<unsigned>(nGroupID));
        }
    }

    // One ring of section points at angles j dTheta + fStart.
    void AddRing(const Wm4::Vector3f& vOrigin, float fRadius, const Wm4::Vector3f& vAxisA,
                 const Wm4::Vector3f& vAxisB, unsigned nSlices, float fStart, std::vector<unsigned>& vRing)
    {
        // The step covers the full turn once: 4 slices give 0, 90, 180 and 270 degrees plus
        // fStart. The point at 360 degrees is not made, since it would duplicate the first;
        // JoinRings and AddFan wrap the index instead. With nSlices 0 the float division gives
        // infinity, but the loop never uses it.
        const float fStep = TwoPi / static_cast<float>(nSlices);
        vRing.resize(nSlices);
        for (unsigned j = 0; j < nSlices; ++j) {
            const float fAngle = static_cast<float>(j) * fStep + fStart;
            vRing[j] = AddVertex(vOrigin + (vAxisA * std::cos(fAngle) + vAxisB * std::sin(fAngle)) * fRadius);
        }
    }

    // Two triangles per ring edge between rings p (earlier) and c (later),
    // facing away from the path when it advances along vAxisA x vAxisB.
    void JoinRings(const std::vector<unsigned>& p, const std::vector<unsigned>& c, int nGroupID)
    {
        // The size is taken from p alone, so c must hold at least as many ids, matched by index.
        const size_t n = p.size();
        for (size_t j = 0; j < n; ++j) {
            // The last edge closes the ring: with n = 4 and j = 3, k is 0. Both triangles share
            // the diagonal p[j]-c[k] and run along it in opposite directions, which keeps the band
            // consistently oriented.
            const size_t k = (j + 1) % n;
            AddTriangle(p[j], p[k], c[k], nGroupID);
            AddTriangle(p[j], c[k], c[j], nGroupID);
        }
    }

    // Triangles (centre, ring j, ring j + 1) around the ring, or with the last
    // two swapped when bReverse is set.
    void AddFan(unsigned nCenter, const std::vector<unsigned>& vRing, bool bReverse, int nGroupID)
    {
        const size_t n = vRing.size();
        for (size_t j = 0; j < n; ++j) {
            const unsigned a = vRing[j], b = vRing[(j + 1) % n];
            // Unreversed, a ring running from vAxisA towards vAxisB gives a fan facing along
            // vAxisA x vAxisB; reversing turns it to the other side.
            if (bReverse) {
                AddTriangle(nCenter, b, a, nGroupID);
            } else {
                AddTriangle(nCenter, a, b, nGroupID);
            }
        }
    }

    // Call this after the last triangle, caps included, because triangles added later would not
    // count in the normals.
    void EstimateNewNormals() { MeshUtils::EstimateNormals(m_Mesh, m_vNewVertices, 1, false); }

private:
    VFTriangleMesh& m_Mesh;
    std::vector<unsigned> m_vNewVertices;
};

// Clears the cap outputs and makes one empty ring per section, before a tube
// or a sweep appends its rings.
void StartSectionRings(SectionRingOutputs& out, size_t nSections)
{
    // A generator can be run again with other cap settings, so ids of an earlier run are wiped
    // here. The side group is not reset because both callers assign it afterwards.
    out.m_nStartCapCenterID = IMesh::InvalidID;
    out.m_nEndCapCenterID = IMesh::InvalidID;
    out.m_nStartCapGroupID = NoGroup;
    out.m_nEndCapGroupID = NoGroup;
    out.m_vRings.assign(nSections, std::vector<unsigned>());
}

// The side and cap steps shared by the section tube and the sweep: rings have
// been appended for every section; joins consecutive rings and closes the ends.
void JoinAndCap(ShapeAppender& appender, const std::vector<GeneralizedCylinderGenerator::Section>& vSections,
                bool bCapStart, bool bCapEnd, SectionRingOutputs& out)
{
    for (size_t i = 1; i < out.m_vRings.size(); ++i) {
        appender.JoinRings(out.m_vRings[i - 1], out.m_vRings[i], out.m_nSideGroupID);
    }
    // The fan uses the ring's own vertices and adds only the centre, so the estimated normals
    // along the rim blend side and cap. The start fan is reversed to face back against the path;
    // the end fan faces forward.
    if (bCapStart) {
        out.m_nStartCapCenterID = appender.AddVertex(vSections.front().vOrigin);
        out.m_nStartCapGroupID = appender.NewGroup();
        appender.AddFan(out.m_nStartCapCenterID, out.m_vRings.front(), true, out.m_nStartCapGroupID);
    }
    if (bCapEnd) {
        out.m_nEndCapCenterID = appender.AddVertex(vSections.back().vOrigin);
        out.m_nEndCapGroupID = appender.NewGroup();
        appender.AddFan(out.m_nEndCapCenterID, out.m_vRings.back(), false, out.m_nEndCapGroupID);
    }
}

}  // namespace

GeneratorFrame::GeneratorFrame()
    : m_vOrigin(0.0f, 0.0f, 0.0f),
      m_vAxisX(1.0f, 0.0f, 0.0f),
      m_vAxisY(0.0f, 1.0f, 0.0f),
      m_vAxisZ(0.0f, 0.0f, 1.0f)
{
}

SectionRingOutputs::SectionRingOutputs()
    : m_nStartCapCenterID(IMesh::InvalidID),
      m_nEndCapCenterID(IMesh::InvalidID),
      m_nSideGroupID(NoGroup),
      m_nStartCapGroupID(NoGroup),
      m_nEndCapGroupID(NoGroup)
{
}

// ---- Disc ---------------------------------------------------------------------------

DiscGenerator::DiscGenerator()
    : m_fRadius(1.0f), m_nSlices(16), m_nCenterVertexID(IMesh::InvalidID), m_nGroupID(NoGroup)
{
}

// All three outputs are overwritten on each call. With m_nSlices 0 only the centre vertex is
// appended and a group id taken.
void DiscGenerator::Generate(VFTriangleMesh& mesh)
{
    ShapeAppender appender(mesh);
    m_nCenterVertexID = appender.AddVertex(m_vOrigin);
    m_vRingVertexIDs.resize(m_nSlices);
    const float fStep = TwoPi / static_cast<float>(m_nSlices);
    for (unsigned i = 0; i < m_nSlices; ++i) {
        const float fAngle = static_cast<float>(i) * fStep;
        const Wm4::Vector3f p =
            m_vOrigin + m_vAxisX * (m_fRadius * std::cos(fAngle)) + m_vAxisY * (m_fRadius * std::sin(fAngle));
        m_vRingVertexIDs[i] = appender.AddVertex(p, &m_vAxisZ);
    }
    m_nGroupID = appender.NewGroup();
    appender.AddFan(m_nCenterVertexID, m_vRingVertexIDs, false, m_nGroupID);
}

// ---- Plane --------------------------------------------------------------------------

PlaneGenerator::PlaneGenerator()
    : m_fHalfWidth(1.0f), m_fHalfHeight(1.0f), m_nColumns(10), m_nRows(10), m_nGroupID(NoGroup)
{
}

void PlaneGenerator::Generate(VFTriangleMesh& mesh)
{
    ShapeAppender appender(mesh);
    m_nGroupID = appender.NewGroup();
    const Wm4::Vector3f vCorner = m_vOrigin - m_vAxisX * m_fHalfWidth - m_vAxisY * m_fHalfHeight;
    // A zero cell count leaves a single row or column at the corner (no 0/0).
    const float fRows = static_cast<float>(m_nRows > 0 ? m_nRows : 1);
    const float fColumns = static_cast<float>(m_nColumns > 0 ? m_nColumns : 1);
    std::vector<unsigned> vPrevious, vCurrent;
    for (unsigned r = 0; r <= m_nRows; ++r) {
        // Row 5 of 10 with half height 1 gives 0.5 * 1 * 2 = 1, the middle of the plane as counted
        // from vCorner.
        const float t = (static_cast<float>(r) / fRows) * m_fHalfHeight * 2.0f;
        vCurrent.resize(m_nColumns + 1);
        for (unsigned k = 0; k <= m_nColumns; ++k) {
            const float s = (static_cast<float>(k) / fColumns) * m_fHalfWidth * 2.0f;
            vCurrent[k] = appender.AddVertex(vCorner + m_vAxisX * s + m_vAxisY * t, &m_vAxisZ);
        }
        // Row 0 has no row before it. Each later row closes the cells beneath it, split along the
        // diagonal from vPrevious[k] to vCurrent[k + 1].
        if (r > 0) {
            for (unsigned k = 0; k < m_nColumns; ++k) {
                appender.AddTriangle(vPrevious[k], vCurrent[k + 1], vCurrent[k], m_nGroupID);
                appender.AddTriangle(vPrevious[k], vPrevious[k + 1], vCurrent[k + 1], m_nGroupID);
            }
        }
        vPrevious.swap(vCurrent);
    }
}

// ---- Sphere -------------------------------------------------------------------------

SphereGenerator::SphereGenerator() : m_fRadius(1.0f), m_nStacks(16), m_nSlices(16), m_nGroupID(NoGroup)
{
}

void SphereGenerator::Generate(VFTriangleMesh& mesh)
{
    ShapeAppender appender(mesh);
    m_nGroupID = appender.NewGroup();
    if (m_nStacks < 2 || m_nSlices < 3) {
        return;
    }
    const unsigned S = static_cast<unsigned>(m_nSlices);
    // Latitude is measured from the +Z pole: 16 stacks give steps of 11.25 degrees. The loop
    // builds only rings 1 to m_nStacks - 1, since at the poles the sine is 0 and a whole ring
    // would collapse into one point.
    const float fLatitudeStep = Pi / static_cast<float>(m_nStacks);
    const float fLongitudeStep = TwoPi / static_cast<float>(m_nSlices);

    // The first and the last ring are needed again for the pole fans: vFirst keeps the one,
    // vPrevious ends up as the other. With 2 stacks both are the equator.
    std::vector<unsigned> vFirst, vPrevious, vCurrent(S);
    for (int i = 1; i < m_nStacks; ++i) {
        const float fPhi = static_cast<float>(i) * fLatitudeStep;
        const float fSinPhi = std::sin(fPhi), fCosPhi = std::cos(fPhi);
        for (unsigned j = 0; j < S; ++j) {
            const float fTheta = static_cast<float>(j) * fLongitudeStep;
            const Wm4::Vector3f p = m_vOrigin + m_vAxisX * (m_fRadius * fSinPhi * std::cos(fTheta)) +
                                    m_vAxisY * (m_fRadius * fSinPhi * std::sin(fTheta)) +
                                    m_vAxisZ * (m_fRadius * fCosPhi);
            Wm4::Vector3f vNormal = p - m_vOrigin;
            vNormal.Normalize();
            vCurrent[j] = appender.AddVertex(p, &vNormal);
        }
        if (i == 1) {
            vFirst = vCurrent;
        } else {
            for (unsigned j = 1; j <= S; ++j) {
                const unsigned a = j - 1, b = j % S;
                appender.AddTriangle(vCurrent[a], vCurrent[b], vPrevious[a], m_nGroupID);
                appender.AddTriangle(vCurrent[b], vPrevious[b], vPrevious[a], m_nGroupID);
            }
        }
        // A copy, not a swap: the next ring writes vCurrent[j] without resizing, and a swap would
        // hand it the empty vector after the first ring.
        vPrevious = vCurrent;
    }

    const unsigned nTop = appender.AddVertex(m_vOrigin + m_vAxisZ * m_fRadius, &m_vAxisZ);
    for (unsigned k = 0; k < S; ++k) {
        appender.AddTriangle(nTop, vFirst[k], vFirst[(k + 1) % S], m_nGroupID);
    }
    const Wm4::Vector3f vDown = -m_vAxisZ;
    const unsigned nBottom = appender.AddVertex(m_vOrigin - m_vAxisZ * m_fRadius, &vDown);
    // The ring order is swapped against the top fan, because the same ring runs the other way
    // round when seen from below.
    for (unsigned k = 0; k < S; ++k) {
        appender.AddTriangle(nBottom, vPrevious[(k + 1) % S], vPrevious[k], m_nGroupID);
    }
}

// ---- Tube through sections ---------------------------------------------------------------

GeneralizedCylinderGenerator::GeneralizedCylinderGenerator()
    : m_nSlices(16),
      m_bHalfStepOffset(false),
      m_bCapStart(true),
      m_bCapEnd(true)
{
}

void GeneralizedCylinderGenerator::Generate(VFTriangleMesh& mesh)
{
    const size_t F = m_vSections.size();
    if (F < 2) {
        return;
    }
    StartSectionRings(*this, F);
    // Half of a slice's angle 2 Pi / n: with 16 slices, 11.25 of 22.5 degrees. The offset is the
    // same for all rings, so it does not twist the bands.
    const float fStart = m_bHalfStepOffset ? Pi / static_cast<float>(m_nSlices) : 0.0f;

    ShapeAppender appender(mesh);
    const Section& first = m_vSections[0];
    appender.AddRing(first.vOrigin, first.fRadius, first.vAxisA, first.vAxisB, m_nSlices, fStart, m_vRings[0]);
    m_nSideGroupID = appender.NewGroup();
    for (size_t i = 1; i < F; ++i) {
        const Section& section = m_vSections[i];
        appender.AddRing(section.vOrigin, section.fRadius, section.vAxisA, section.vAxisB, m_nSlices, fStart,
                         m_vRings[i]);
    }
    // The rings must all exist by now, because bands and caps read them from m_vRings.
    JoinAndCap(appender, m_vSections, m_bCapStart, m_bCapEnd, *this);
    appender.EstimateNewNormals();
}

// ---- Sweep --------------------------------------------------------------------------

SweepGenerator::SweepGenerator()
    : m_bCapStart(false),
      m_bCapEnd(false),
      m_vProfile{Wm4::Vector2f(-1.0f, -1.0f), Wm4::Vector2f(1.0f, -1.0f), Wm4::Vector2f(1.0f, 1.0f),
                 Wm4::Vector2f(-1.0f, 1.0f)}
{
}

void SweepGenerator::Generate(VFTriangleMesh& mesh)
{
    const size_t F = m_vPath.size();
    const size_t P = m_vProfile.size();
    if (F <= 1 || P <= 2) {
        return;
    }
    StartSectionRings(*this, F);

    ShapeAppender appender(mesh);
    // Ring points keep the profile's order, which JoinRings relies on to match point k of one
    // section with point k of the next.
    const auto AddProfileRing = [&](size_t i) {
        const Section& section = m_vPath[i];
        m_vRings[i].resize(P);
        for (size_t k = 0; k < P; ++k) {
            const Wm4::Vector2f& uv = m_vProfile[k];
            m_vRings[i][k] = appender.AddVertex(section.vOrigin + section.vAxisA * uv.X() + section.vAxisB * uv.Y());
        }
    };
    AddProfileRing(0);
    m_nSideGroupID = appender.NewGroup();
    for (size_t i = 1; i < F; ++i) {
        AddProfileRing(i);
    }
    // A cap is a fan around the section's origin, not the profile's centroid, so it closes without
    // overlaps only when every profile edge is visible from (0, 0).
    JoinAndCap(appender, m_vPath, m_bCapStart, m_bCapEnd, *this);
    appender.EstimateNewNormals();
}

// ---- Tube between two circles ------------------------------------------------------------

CylinderGenerator::CylinderGenerator()
    : m_nSlices(16),
      m_nSegments(1),
      m_nStartCapCenterID(IMesh::InvalidID),
      m_nStartCapGroupID(NoGroup),
      m_nSideGroupID(NoGroup),
      m_nEndCapCenterID(IMesh::InvalidID),
      m_nEndCapGroupID(NoGroup),
      m_bStoreInnerRings(false)
{
    // vAxisA x vAxisB is (0, 0, -1) here, so the start cap faces down, away from the end circle at
    // z = 1.
    m_StartCircle.vAxisA = Wm4::Vector3f(0.0f, 1.0f, 0.0f);
    m_StartCircle.vAxisB = Wm4::Vector3f(1.0f, 0.0f, 0.0f);
    m_EndCircle = m_StartCircle;
    m_EndCircle.vOrigin = Wm4::Vector3f(0.0f, 0.0f, 1.0f);
}

void CylinderGenerator::Generate(VFTriangleMesh& mesh)
{
    const unsigned N = m_nSlices;
    const unsigned S = m_nSegments;
    ShapeAppender appender(mesh);

    // Each capped end: centre first, then its ring, then its fan.
    const auto MakeEnd = [&](const Circle& circle, bool bReverseFan, unsigned& nCenterID,
                             std::vector<unsigned>& vRing, int& nGroupID) {
        nCenterID = circle.bCap ? appender.AddVertex(circle.vOrigin) : IMesh::InvalidID;
        appender.AddRing(circle.vOrigin, circle.fRadius, circle.vAxisA, circle.vAxisB, N, 0.0f, vRing);
        if (circle.bCap) {
            nGroupID = appender.NewGroup();
            appender.AddFan(nCenterID, vRing, bReverseFan, nGroupID);
        }
    };
    // The fans are turned the opposite way to those in JoinAndCap: here the tube is meant to
    // extend against vAxisA x vAxisB, so the unreversed fan is the one that faces out at the
    // start.
    MakeEnd(m_StartCircle, false, m_nStartCapCenterID, m_vStartRing, m_nStartCapGroupID);
    MakeEnd(m_EndCircle, true, m_nEndCapCenterID, m_vEndRing, m_nEndCapGroupID);

    m_nSideGroupID = appender.NewGroup();
    if (m_bStoreInnerRings) {
        // S bands have S - 1 rings between them; the test keeps the unsigned 0 - 1 from wrapping
        // to a huge count.
        m_vInnerRings.assign(S > 0 ? S - 1 : 0, InnerRing());
    }
    std::vector<unsigned> vPrevious = m_vStartRing;
    std::vector<unsigned> vCurrent;
    for (unsigned k = 1; k <= S; ++k) {
        // S is at least 1 inside the loop, so the division is defined. With S = 4 new rings come
        // at t = 0.25, 0.5 and 0.75.
        const float t = static_cast<float>(k) / static_cast<float>(S);
        if (k < S) {
            vCurrent.resize(N);
            for (unsigned i = 0; i < N; ++i) {
                // Positions are read back from the mesh by ring index and blended into a local
                // value before AddVertex, so nothing read from the mesh is still needed when it
                // grows.
                const Wm4::Vector3f p = mesh.GetVertexRef(m_vEndRing[i]) * t +
                                        mesh.GetVertexRef(m_vStartRing[i]) * (1.0f - t);
                vCurrent[i] = appender.AddVertex(p);
            }
            if (m_bStoreInnerRings) {
                m_vInnerRings[k - 1].t = t;
                m_vInnerRings[k - 1].vRing = vCurrent;
            }
        } else {
            // The last band ends on the existing end ring, so the sides share its vertices with
            // the cap.
            vCurrent = m_vEndRing;
        }
        for (unsigned i = 0; i < N; ++i) {
            const unsigned n = (i + 1) % N;
            // Wound opposite to JoinRings, matching the fans of this generator.
            appender.AddTriangle(vPrevious[i], vCurrent[n], vPrevious[n], m_nSideGroupID);
            appender.AddTriangle(vPrevious[i], vCurrent[i], vCurrent[n], m_nSideGroupID);
        }
        vPrevious = vCurrent;
    }
    appender.EstimateNewNormals();
}

}  // namespace xgm
