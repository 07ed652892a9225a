#pragma once
// Process-wide lists of coloured debug primitives.
//
// Any code may append points, lines, spheres, cylinders and boxes; the 3-D view
// draws them and the main window's clear action empties them. The lists and the
// probe are not synchronised: use them from one thread at a time.

#include <vector>

#include "wm4/Wm4Vector3.h"

namespace xgm {

// Record layouts, all 32-bit floats, in this field order.
struct DebugPoint { float x, y, z; float r, g, b; };
struct DebugLine { float x0, y0, z0; float x1, y1, z1; float r, g, b; };
struct DebugSphere { float x, y, z; float r, g, b; float fRadius; };
struct DebugCylinder { float x0, y0, z0; float x1, y1, z1; float fRadius0, fRadius1; float r, g, b; };
struct DebugBox { float fMinX, fMinY, fMinZ; float fMaxX, fMaxY, fMaxZ; float r, g, b; };

// Read access for the debug drawing of the 3-D view.
const std::vector<DebugPoint>& GetDebugPoints();
const std::vector<DebugLine>& GetDebugLines();
const std::vector<DebugSphere>& GetDebugSpheres();
const std::vector<DebugCylinder>& GetDebugCylinders();
const std::vector<DebugBox>& GetDebugBoxes();

}  // namespace xgm

void lgDebugAddPoint(float x, float y, float z, float r, float g, float b);
void lgDebugAddPointV(const Wm4::Vector3f& vPoint, float r, float g, float b);
void lgDebugAddLine(float x0, float y0, float z0, float x1, float y1, float z1, float r, float g, float b);
void lgDebugAddLineV(const Wm4::Vector3f& v0, const Wm4::Vector3f& v1, float r, float g, float b);
// Stored as centre, colour, radius.
void lgDebugAddSphere(float x, float y, float z, float fRadius, float r, float g, float b);
void lgDebugAddSphereV(const Wm4::Vector3f& vCenter, float fRadius, float r, float g, float b);
void lgDebugAddCylinder(const Wm4::Vector3f& v0, float fRadius0, const Wm4::Vector3f& v1, float fRadius1, float r,
                        float g, float b);
// The corners may be given in any order; the record holds per-axis minimum and maximum.
void lgDebugAddBox(const Wm4::Vector3f& vCorner0, const Wm4::Vector3f& vCorner1, float r, float g, float b);

// Empty one list; its storage stays allocated for reuse.
void lgDebugClearPoints();
void lgDebugClearLines();
void lgDebugClearSpheres();
void lgDebugClearCylinders();
void lgDebugClearBoxes();

// The debug probe: one point with a scalar, and one pair of points.
void lgDebugSetProbe(const Wm4::Vector3f& vPoint, float fScalar);
void lgDebugGetProbe(Wm4::Vector3f& vPoint, float& fScalar);
void lgDebugSetProbePair(const Wm4::Vector3f& v0, const Wm4::Vector3f& v1);
void lgDebugGetProbePair(Wm4::Vector3f& v0, Wm4::Vector3f& v1);
