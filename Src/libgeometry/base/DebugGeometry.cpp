/*
 * Collects coloured debug shapes in one global list per kind, plus a probe that holds only the
 * latest values. The add functions append to the lists, the getters expose them for drawing, and a
 * list grows until its own clear function is called. The vector overloads pass their coordinates
 * on to the float versions, so each record is built in one place.
 */
#include "base/DebugGeometry.h"

#include <algorithm>

namespace {

std::vector<xgm::DebugPoint> g_vPoints;
std::vector<xgm::DebugLine> g_vLines;
std::vector<xgm::DebugSphere> g_vSpheres;
std::vector<xgm::DebugCylinder> g_vCylinders;
std::vector<xgm::DebugBox> g_vBoxes;

Wm4::Vector3f g_vProbePoint;
float g_fProbeScalar = 0.0f;
Wm4::Vector3f g_vProbePair[2];

}  // namespace

namespace xgm {

// The getters return the live list, not a copy. A later add may reallocate it, so iterators and
// element references must not be kept across adds.
const std::vector<DebugPoint>& GetDebugPoints() { return g_vPoints; }
const std::vector<DebugLine>& GetDebugLines() { return g_vLines; }
const std::vector<DebugSphere>& GetDebugSpheres() { return g_vSpheres; }
const std::vector<DebugCylinder>& GetDebugCylinders() { return g_vCylinders; }
const std::vector<DebugBox>& GetDebugBoxes() { return g_vBoxes; }

}  // namespace xgm

void lgDebugAddPoint(float x, float y, float z, float r, float g, float b)
{
    g_vPoints.push_back({x, y, z, r, g, b});
}

void lgDebugAddPointV(const Wm4::Vector3f& vPoint, float r, float g, float b)
{
    lgDebugAddPoint(vPoint.X(), vPoint.Y(), vPoint.Z(), r, g, b);
}

void lgDebugAddLine(float x0, float y0, float z0, float x1, float y1, float z1, float r, float g, float b)
{
    g_vLines.push_back({x0, y0, z0, x1, y1, z1, r, g, b});
}

void lgDebugAddLineV(const Wm4::Vector3f& v0, const Wm4::Vector3f& v1, float r, float g, float b)
{
    lgDebugAddLine(v0.X(), v0.Y(), v0.Z(), v1.X(), v1.Y(), v1.Z(), r, g, b);
}

void lgDebugAddSphere(float x, float y, float z, float fRadius, float r, float g, float b)
{
    // Records are filled by position and nearly all fields are floats, so a wrong order would
    // still compile. The radius comes before the colour in the parameters but last in the record.
    g_vSpheres.push_back({x, y, z, r, g, b, fRadius});
}

void lgDebugAddSphereV(const Wm4::Vector3f& vCenter, float fRadius, float r, float g, float b)
{
    lgDebugAddSphere(vCenter.X(), vCenter.Y(), vCenter.Z(), fRadius, r, g, b);
}

void lgDebugAddCylinder(const Wm4::Vector3f& v0, float fRadius0, const Wm4::Vector3f& v1, float fRadius1, float r,
                        float g, float b)
{
    // Both end points come first, then both radii, then the colour, unlike the parameter order.
    g_vCylinders.push_back({v0.X(), v0.Y(), v0.Z(), v1.X(), v1.Y(), v1.Z(), fRadius0, fRadius1, r, g, b});
}

void lgDebugAddBox(const Wm4::Vector3f& vCorner0, const Wm4::Vector3f& vCorner1, float r, float g, float b)
{
    // Corners (3, 0, 5) and (1, 2, 4) are stored as minimum (1, 0, 4) and maximum (3, 2, 5).
    g_vBoxes.push_back({std::min(vCorner0.X(), vCorner1.X()), std::min(vCorner0.Y(), vCorner1.Y()),
                        std::min(vCorner0.Z(), vCorner1.Z()), std::max(vCorner0.X(), vCorner1.X()),
                        std::max(vCorner0.Y(), vCorner1.Y()), std::max(vCorner0.Z(), vCorner1.Z()), r, g, b});
}

void lgDebugClearPoints() { g_vPoints.clear(); }
void lgDebugClearLines() { g_vLines.clear(); }
void lgDebugClearSpheres() { g_vSpheres.clear(); }
void lgDebugClearCylinders() { g_vCylinders.clear(); }
void lgDebugClearBoxes() { g_vBoxes.clear(); }

// Overwrites the previous point and scalar; the probe pair is stored apart and is not affected.
void lgDebugSetProbe(const Wm4::Vector3f& vPoint, float fScalar)
{
    g_vProbePoint = vPoint;
    g_fProbeScalar = fScalar;
}

void lgDebugGetProbe(Wm4::Vector3f& vPoint, float& fScalar)
{
    vPoint = g_vProbePoint;
    fScalar = g_fProbeScalar;
}

void lgDebugSetProbePair(const Wm4::Vector3f& v0, const Wm4::Vector3f& v1)
{
    g_vProbePair[0] = v0;
    g_vProbePair[1] = v1;
}

void lgDebugGetProbePair(Wm4::Vector3f& v0, Wm4::Vector3f& v1)
{
    v0 = g_vProbePair[0];
    v1 = g_vProbePair[1];
}
