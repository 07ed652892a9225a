/*
 * Slices a triangle mesh with parallel planes and measures each closed contour. PrepareMeshArrays
 * flattens the mesh into index arrays with neighbour links, ComputePlaneHeights picks the planes,
 * and ExtractSections has the contours traced from triangle to triangle, computes two crossing
 * points per triangle and passes each contour to ComputeSectionGeometry. All steps share one edge
 * numbering and one walking direction, so the edge tables, the neighbour layout and the sign test
 * must change together. Heights are measured along a direction from a given origin, and the
 * direction must have unit length.
 */
#include "fabrication/MeshCrossSections.h"

#include <algorithm>
#include <cmath>

#include "mesh/core/VFTriangleMesh.h"
#include "platform/LegacyRandom.h"

namespace xgm {

namespace {

// Edge e is opposite corner e and runs from corner e + 1 to corner e + 2.
const int kExitEdge[8] = {-1, 1, 2, 1, 0, 0, 2, -1};
// Both tables are indexed by SectionCornerPattern. A contour exits through the edge that runs from
// a corner below the plane to one above, and enters through the one running downwards, so one
// triangle's exit is its neighbour's entry. Pattern 1 (only corner 0 above) enters by edge 2,
// between corners 0 and 1, and exits by edge 1, between corners 2 and 0. Patterns 0 and 7 cross no
// edge; their -1 must not be used as an index.
const int kEntryEdge[8] = {-1, 2, 0, 0, 1, 2, 1, -1};

// Signed height over the plane through the origin point; a true length only for a unit direction.
double HeightOf(const std::vector<double>& positions, int i, const CVector3D& origin, const CVector3D& direction)
{
    return (positions[3 * i] - origin.x) * direction.x + (positions[3 * i + 1] - origin.y) * direction.y +
           (positions[3 * i + 2] - origin.z) * direction.z;
}

CVector3D PositionOf(const std::vector<double>& positions, int i)
{
    return {positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]};
}

// Crossing of the plane with edge e of triangle t, corner distances d.
CVector3D EdgeCrossing(const std::vector<double>& positions, const int32_t* tri, const double d[3], int e)
{
    const int a = (e + 1) % 3, b = (e + 2) % 3;
    const CVector3D pa = PositionOf(positions, tri[a]), pb = PositionOf(positions, tri[b]);
    // The table edges join a corner at or above the plane to one below it, so the divisor is not
    // zero. Distances 3 and -1 give (3 pb + pa) / 4, three quarters of the way from pa to pb.
    return (d[a] * pb - d[b] * pa) / (d[a] - d[b]);
}

void CornerDistances(const std::vector<double>& positions, const int32_t* tri, const CVector3D& origin,
                     const CVector3D& direction, double fHeight, double d[3])
{
    for (int j = 0; j < 3; ++j) {
        d[j] = HeightOf(positions, tri[j], origin, direction) - fHeight;
    }
}

}  // namespace

int SectionCornerPattern(const double d[3])
{
    // A corner exactly on the plane counts as above: distances 0, -1 and 2 give 1 + 4 = 5.
    return (d[0] >= 0.0 ? 1 : 0) | (d[1] >= 0.0 ? 2 : 0) | (d[2] >= 0.0 ? 4 : 0);
}

void SectionEntryExitEdges(int nPattern, int& nEntry, int& nExit)
{
    nEntry = kEntryEdge[nPattern & 7];
    nExit = kExitEdge[nPattern & 7];
}

void PrepareMeshArrays(MeshArrays& arrays, const VFTriangleMesh& mesh, double fScale)
{
    // Filled arrays are left as they are, so a later call with another mesh or scale has no effect
    // unless the caller clears them first.
    if (!arrays.positions.empty()) {
        return;
    }
    const unsigned nVertexBound = mesh.GetMaxVertexID();
    arrays.positions.reserve(3 * size_t(nVertexBound) + 3);
    // Mesh ids may have gaps, the flat arrays have none. With ids 0 and 2 in use and 1 missing,
    // the map reads 0, -1, 1.
    arrays.vertexIndex.assign(size_t(nVertexBound) + 2, -1);
    for (unsigned vID = 0; vID < nVertexBound; ++vID) {
        if (!mesh.IsVertex(vID)) {
            continue;
        }
        Wm4::Vector3d p;
        mesh.GetVertex(vID, p);
        arrays.vertexIndex[vID] = static_cast<int32_t>(arrays.positions.size() / 3);
        arrays.positions.push_back(p.X() * fScale);
        arrays.positions.push_back(p.Y() * fScale);
        arrays.positions.push_back(p.Z() * fScale);
    }
    const unsigned nTriangleBound = mesh.GetMaxTriangleID();
    arrays.triangles.reserve(3 * size_t(nTriangleBound) + 3);
    arrays.triangleIndex.assign(size_t(nTriangleBound) + 2, -1);
    for (unsigned tID = 0; tID < nTriangleBound; ++tID) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        unsigned nTri[3];
        mesh.GetTriangle(tID, nTri);
        arrays.triangleIndex[tID] = static_cast<int32_t>(arrays.triangles.size() / 3);
        for (unsigned v : nTri) {
            arrays.triangles.push_back(arrays.vertexIndex[v]);
        }
    }

    // Volume centroid from the tetrahedra over the origin.
    double fVolume = 0.0;
    CVector3D weighted;
    const int nTriangles = arrays.TriangleCount();
    for (int t = 0; t < nTriangles; ++t) {
        const CVector3D a = arrays.Position(arrays.triangles[3 * t]), b = arrays.Position(arrays.triangles[3 * t + 1]),
                        c = arrays.Position(arrays.triangles[3 * t + 2]);
        // Signed volume of the tetrahedron from the origin to the triangle. On a closed,
        // consistently oriented mesh the parts outside the body cancel, so the origin may lie
        // anywhere. The factor 0.25 below averages the four corners, the origin adding nothing;
        // the total volume must not be zero.
        const double v = Dot(a, Cross(b, c)) / 6.0;
        fVolume += v;
        weighted += v * (a + b + c) * 0.25;
    }
    arrays.centroid = CVector3D(weighted.x / fVolume, weighted.y / fVolume, weighted.z / fVolume);

    const int nVertices = arrays.VertexCount();
    // Counts go one slot to the right, so that the running sum turns them into start offsets: two
    // triangles at vertex 0 and three at vertex 1 give 0, 2, 5. The triangles of vertex i lie from
    // start[i] up to, not including, start[i + 1].
    arrays.vertexTriangleStart.assign(size_t(nVertices) + 1, 0);
    for (int32_t v : arrays.triangles) {
        ++arrays.vertexTriangleStart[v + 1];
    }
    for (int i = 0; i < nVertices; ++i) {
        arrays.vertexTriangleStart[i + 1] += arrays.vertexTriangleStart[i];
    }
    arrays.vertexTriangles.assign(arrays.triangles.size(), -1);
    // A separate write cursor per vertex, so the start offsets stay intact while the lists are
    // filled.
    std::vector<int32_t> fill(arrays.vertexTriangleStart.begin(), arrays.vertexTriangleStart.end() - 1);
    for (int t = 0; t < nTriangles; ++t) {
        for (int j = 0; j < 3; ++j) {
            arrays.vertexTriangles[fill[arrays.triangles[3 * t + j]]++] = t;
        }
    }
    BuildTriangleNeighbours(arrays.neighbours, nVertices, arrays.triangles);
}

// Fills neighbours[3t + e] with the triangle across edge e of triangle t, or -1 where none is
// found. Candidates come from the triangle list of one edge vertex, which avoids comparing all
// pairs.
void BuildTriangleNeighbours(std::vector<int32_t>& neighbours, int nVertexCount, const std::vector<int32_t>& triangles)
{
    const int nTriangles = static_cast<int>(triangles.size() / 3);
    std::vector<int32_t> start(size_t(nVertexCount) + 1, 0);
    for (int32_t v : triangles) {
        ++start[v + 1];
    }
    for (int i = 0; i < nVertexCount; ++i) {
        start[i + 1] += start[i];
    }
    std::vector<int32_t> runs(triangles.size());
    std::vector<int32_t> fill(start.begin(), start.end() - 1);
    for (int t = 0; t < nTriangles; ++t) {
        for (int j = 0; j < 3; ++j) {
            runs[fill[triangles[3 * t + j]]++] = t;
        }
    }
    neighbours.assign(triangles.size(), -1);
    for (int t = 0; t < nTriangles; ++t) {
        for (int e = 0; e < 3; ++e) {
            const int32_t p = triangles[3 * t + (e + 1) % 3], q = triangles[3 * t + (e + 2) % 3];
            for (int32_t k = start[p]; k < start[p + 1]; ++k) {
                const int32_t o = runs[k];
                if (o == t) {
                    continue;
                }
                const int32_t* other = &triangles[3 * o];
                bool bReversed = false;
                for (int j = 0; j < 3; ++j) {
                    // A neighbour must run the shared edge the other way, as consistent
                    // orientation demands. For triangles (0, 1, 2) and (2, 1, 3), edge 0 of the
                    // first runs 1 to 2 and the second has 2 to 1, so they match. A triangle with
                    // the same sense is not linked.
                    if (other[j] == q && other[(j + 1) % 3] == p) {
                        bReversed = true;
                    }
                }
                if (bReversed) {
                    neighbours[3 * t + e] = o;
                    // The lists are in ascending order, so where several triangles share the edge
                    // the lowest index wins.
                    break;
                }
            }
        }
    }
}

void ComputePlaneHeights(double& fSpacing, std::vector<double>& heights, uint32_t nIntervals,
                         const std::vector<double>& positions, const CVector3D& origin, const CVector3D& direction)
{
    heights.clear();
    fSpacing = 0.0;
    const int nVertices = static_cast<int>(positions.size() / 3);
    if (nVertices == 0) {
        return;
    }
    double hMin = HeightOf(positions, 0, origin, direction), hMax = hMin;
    for (int i = 1; i < nVertices; ++i) {
        const double h = HeightOf(positions, i, origin, direction);
        hMin = std::min(hMin, h);
        hMax = std::max(hMax, h);
    }
    fSpacing = (hMax - hMin) / double(nIntervals + 1);
    // Written as a negated comparison so that NaN is caught as well; a flat extent leaves the
    // height list empty.
    if (!(fSpacing > 0.0) || !std::isfinite(fSpacing)) {
        return;
    }
    // Planes sit at whole multiples of the spacing, so they are anchored to the origin and not to
    // the lowest vertex. Heights from -5 to 5 with four intervals give a spacing of 2, k from -2
    // to 2 and planes at -4, -2, 0, 2 and 4.
    const long long kFirst = static_cast<long long>(std::floor(hMin / fSpacing)) + 1;
    const long long kLast = static_cast<long long>(std::floor(hMax / fSpacing));
    for (long long k = kFirst; k <= kLast; ++k) {
        heights.push_back(double(k) * fSpacing);
    }
}

void CollectStraddlingTriangles(std::vector<std::vector<int32_t>>& perPlane, const std::vector<double>& heights,
                                const CVector3D& direction, const std::vector<double>& positions,
                                const CVector3D& origin, const std::vector<int32_t>& triangles)
{
    perPlane.assign(heights.size(), {});
    const int nTriangles = static_cast<int>(triangles.size() / 3);
    for (int t = 0; t < nTriangles; ++t) {
        double h[3];
        for (int j = 0; j < 3; ++j) {
            h[j] = HeightOf(positions, triangles[3 * t + j], origin, direction);
        }
        const double lo = std::min({h[0], h[1], h[2]}), hi = std::max({h[0], h[1], h[2]});
        // One or two corners strictly above the plane: lo <= height < hi.
        auto first = std::lower_bound(heights.begin(), heights.end(), lo);
        // The heights must be ascending for the binary search. A triangle spanning 2 to 6 is
        // listed for planes at 2 and 4 but not for 6; horizontal triangles are never listed.
        for (auto it = first; it != heights.end() && *it < hi; ++it) {
            perPlane[size_t(it - heights.begin())].push_back(t);
        }
    }
}

// Follows exit edges from each unvisited triangle until the walk returns to its start. Strips that
// end at an open edge are dropped without failing; an inconsistent walk empties the result and
// returns false.
bool TraceSectionContours(std::vector<SectionContour>& contours, const std::vector<double>& heights,
                          const CVector3D& direction, const std::vector<double>& positions, const CVector3D& origin,
                          const std::vector<int32_t>& triangles, const std::vector<int32_t>& neighbours)
{
    contours.clear();
    std::vector<std::vector<int32_t>> perPlane;
    CollectStraddlingTriangles(perPlane, heights, direction, positions, origin, triangles);
    const size_t nTriangles = triangles.size() / 3;
    // Tags hold plane + 1 for the current plane's list and visits.
    std::vector<uint32_t> inList(nTriangles, 0), visited(nTriangles, 0);
    for (uint32_t k = 0; k < perPlane.size(); ++k) {
        // Tags differ from plane to plane and are never 0, so neither array needs clearing between
        // planes.
        const uint32_t tag = k + 1;
        for (int32_t t : perPlane[k]) {
            inList[t] = tag;
        }
        auto exitOf = [&](int32_t t, int nPrevious, bool bEntry) {
            double d[3];
            CornerDistances(positions, &triangles[3 * t], origin, direction, heights[k], d);
            const int nPattern = SectionCornerPattern(d);
            // A triangle whose lowest corner lies exactly on the plane is listed yet has pattern
            // 7. Reusing the previous edge number keeps the neighbour index valid where the table
            // would give -1.
            if (nPattern == 0 || nPattern == 7) {
                return nPrevious;
            }
            return bEntry ? kEntryEdge[nPattern] : kExitEdge[nPattern];
        };
        for (int32_t start : perPlane[k]) {
            if (visited[start] == tag) {
                continue;
            }
            SectionContour contour;
            contour.planeIndex = k;
            int32_t t = start;
            int nExit = 0;
            while (true) {
                visited[t] = tag;
                contour.triangles.push_back(t);
                nExit = exitOf(t, nExit, false);
                const int32_t next = neighbours[3 * size_t(t) + nExit];
                if (next == start) {
                    contours.push_back(std::move(contour));
                    break;
                }
                if (next < 0) {
                    // Runs into an open edge: drop it and mark the rest of
                    // the open strip the other way.
                    int32_t back = start;
                    int nEntry = 0;
                    while (true) {
                        // Walks backwards through entry edges. Without these marks a later start
                        // in the same strip would run forward into visited triangles and make the
                        // whole trace fail.
                        nEntry = exitOf(back, nEntry, true);
                        const int32_t prev = neighbours[3 * size_t(back) + nEntry];
                        if (prev < 0 || prev == start || inList[prev] != tag || visited[prev] == tag) {
                            break;
                        }
                        visited[prev] = tag;
                        back = prev;
                    }
                    break;
                }
                // The next triangle must also be listed for this plane and be new to it; this also
                // guarantees that the walk ends.
                if (inList[next] != tag || visited[next] == tag) {
                    contours.clear();
                    return false;
                }
                t = next;
            }
        }
    }
    return true;
}

bool ExtractSections(std::vector<CrossSection>& sections, const std::vector<double>& heights,
                     const CVector3D& direction, const std::vector<double>& positions, const CVector3D& origin,
                     const std::vector<int32_t>& triangles, const std::vector<int32_t>& neighbours,
                     LegacyRandom& random)
{
    std::vector<SectionContour> contours;
    if (!TraceSectionContours(contours, heights, direction, positions, origin, triangles, neighbours)) {
        return false;
    }
    // The output is replaced only after a successful trace; on failure it keeps its former
    // content.
    sections.clear();
    sections.resize(contours.size());
    for (size_t i = 0; i < contours.size(); ++i) {
        CrossSection& s = sections[i];
        s.planeIndex = contours[i].planeIndex;
        s.triangles = std::move(contours[i].triangles);
        s.normal = direction;
        // A point on the plane serves as the new origin, so the corner distances below are taken
        // at height 0. This holds only for a unit direction.
        const CVector3D planePoint = origin + heights[s.planeIndex] * direction;
        s.points.reserve(2 * s.triangles.size());
        for (int32_t t : s.triangles) {
            double d[3];
            CornerDistances(positions, &triangles[3 * size_t(t)], planePoint, direction, 0.0, d);
            const int nPattern = SectionCornerPattern(d);
            if (nPattern == 0 || nPattern == 7) {
                // Two placeholder points keep points 2i and 2i + 1 paired with triangle i.
                s.points.emplace_back();
                s.points.emplace_back();
                continue;
            }
            s.points.push_back(EdgeCrossing(positions, &triangles[3 * size_t(t)], d, kEntryEdge[nPattern]));
            s.points.push_back(EdgeCrossing(positions, &triangles[3 * size_t(t)], d, kExitEdge[nPattern]));
        }
        ComputeSectionGeometry(s, planePoint, direction);
        // Three draws per section advance the caller's generator, so colours depend on how many
        // sections came before.
        for (float& c : s.colour) {
            c = float(random.Next()) / 32768.0f;
        }
    }
    return true;
}

void MakeSectionFrame(const CVector3D& normal, CVector3D& u, CVector3D& v)
{
    // The Y axis is the reference unless the normal is parallel to it, when the cross product
    // vanishes and X takes over. Normal (0, 0, 1) gives u = (1, 0, 0) and v = (0, 1, 0); u, v and
    // the normal form a right-handed frame.
    u = Cross(CVector3D(0.0, 1.0, 0.0), normal);
    if (u.Length() < 1e-10) {
        u = Cross(CVector3D(1.0, 0.0, 0.0), normal);
    }
    u.Normalize();
    v = Cross(normal, u);
}

void ComputeSectionGeometry(CrossSection& section, const CVector3D& planePoint, const CVector3D& normal)
{
    CVector3D u, v;
    MakeSectionFrame(normal, u, v);
    const size_t nSegments = section.points.size() / 2;
    std::vector<double> x(2 * nSegments), y(2 * nSegments);
    for (size_t i = 0; i < 2 * nSegments; ++i) {
        const CVector3D d = section.points[i] - planePoint;
        x[i] = Dot(d, u);
        y[i] = Dot(d, v);
    }
    double A2 = 0.0, sx = 0.0, sy = 0.0;
    for (size_t i = 0; i < nSegments; ++i) {
        const double x1 = x[2 * i], y1 = y[2 * i], x2 = x[2 * i + 1], y2 = y[2 * i + 1];
        // Each segment adds its signed triangle with the plane point, so segment order does not
        // matter but direction does: contours counterclockwise about the normal get positive area,
        // clockwise ones negative. A unit square with a corner at the plane point sums to A2 = 2
        // and sx = 3, so area 1 and cx = 0.5.
        const double c = x1 * y2 - x2 * y1;
        A2 += c;
        sx += (x1 + x2) * c;
        sy += (y1 + y2) * c;
    }
    section.area = A2 / 2.0;
    const double cx = sx / 3.0 / A2, cy = sy / 3.0 / A2;
    section.centroid = planePoint + cx * u + cy * v;

    double Sxx = 0.0, Syy = 0.0, Sxy = 0.0;
    for (size_t i = 0; i < 2 * nSegments; ++i) {
        // Moving the coordinates to the centroid makes the second moments central and the circle
        // centre relative to the centroid.
        x[i] -= cx;
        y[i] -= cy;
    }
    for (size_t i = 0; i < nSegments; ++i) {
        const double x1 = x[2 * i], y1 = y[2 * i], x2 = x[2 * i + 1], y2 = y[2 * i + 1];
        const double c = x1 * y2 - x2 * y1;
        Sxx += (x1 * x1 + x1 * x2 + x2 * x2) * c;
        Syy += (y1 * y1 + y1 * y2 + y2 * y2) * c;
        Sxy += (x1 * y2 + 2.0 * x1 * y1 + 2.0 * x2 * y2 + x2 * y1) * c;
    }
    Sxx /= 12.0;
    Syy /= 12.0;
    Sxy /= 24.0;
    // Equal moments about every axis (a square or round section) leave the
    // principal axes free; only a section without extent has no circle.
    const bool bIsotropic = std::abs(Syy - Sxx) + std::abs(Sxy) < 1e-20;
    if (bIsotropic && std::abs(Sxx) + std::abs(Syy) < 1e-20) {
        section.circleCentre = section.centroid;
        section.circleRadius = 0.0;
        return;
    }
    // This is twice the rotation angle, hence the halving below. For positive area, a1 becomes the
    // direction of least spread: a rectangle 4 wide along u and 2 along v has Sxx = 10.67 and Syy
    // = 2.67, which turns a1 onto the v line.
    const double phi = bIsotropic ? 0.0 : std::atan2(-2.0 * Sxy, Syy - Sxx);
    const double cs = std::cos(phi / 2.0), sn = std::sin(phi / 2.0);
    const CVector3D a1 = cs * u + sn * v, a2 = -sn * u + cs * v;
    if (nSegments == 0) {
        section.circleCentre = section.centroid;
        section.circleRadius = 0.0;
        return;
    }
    std::vector<double> A(nSegments), B(nSegments);
    double aMin = 0, aMax = 0, bMin = 0, bMax = 0;
    for (size_t i = 0; i < nSegments; ++i) {
        // Only segment starts are used, since on a closed contour each end point is the start of
        // the next segment.
        A[i] = cs * x[2 * i] + sn * y[2 * i];
        B[i] = cs * y[2 * i] - sn * x[2 * i];
        if (i == 0) {
            aMin = aMax = A[i];
            bMin = bMax = B[i];
        } else {
            aMin = std::min(aMin, A[i]);
            aMax = std::max(aMax, A[i]);
            bMin = std::min(bMin, B[i]);
            bMax = std::max(bMax, B[i]);
        }
    }
    double ca = (aMin + aMax) / 2.0, cb = (bMin + bMax) / 2.0;
    // The first guess is centred on the bounding box with half its longer side as radius, so
    // corners may still lie outside.
    double r = std::max(aMax - aMin, bMax - bMin) / 2.0;
    for (size_t i = 0; i < nSegments; ++i) {
        const double dist = std::hypot(A[i] - ca, B[i] - cb);
        if (dist >= r && dist > 0.0) {
            // Grows the circle just enough to hold both the old circle and the point. With r = 2
            // and dist = 4, the new radius is 3 and the centre moves 1 towards the point. As the
            // old circle stays inside, one pass covers all points, though the result need not be
            // the smallest circle.
            const double r2 = (dist + r) / 2.0;
            const double w = r2 / dist;
            ca = (1.0 - w) * A[i] + w * ca;
            cb = (1.0 - w) * B[i] + w * cb;
            r = r2;
        }
    }
    section.circleCentre = section.centroid + ca * a1 + cb * a2;
    section.circleRadius = r;
}

}  // namespace xgm
