#pragma once
// Cuts a closed triangle mesh with a family of parallel planes and describes
// every closed contour as a planar region (segments, signed area, centroid,
// enclosing circle). The routines work on a flat copy of the mesh prepared
// once (MeshArrays) and are the per-direction steps of the cross-section
// strength analysis. Everything is in double precision and in analysis units
// (scene coordinates times the analysis scale).
//
// Contours that run into an open edge are dropped; a plane whose walk meets
// inconsistent topology makes the whole direction fail (false results).

#include <cstdint>
#include <vector>

#include "fabrication/CVector3D.h"

namespace xgm {

class VFTriangleMesh;

// Flat copy of a mesh: valid vertices and triangles in id order.
struct MeshArrays
{
    std::vector<double> positions;          // x, y, z per vertex, scaled
    std::vector<int32_t> vertexIndex;       // vertex id -> index, -1 for free ids
    std::vector<int32_t> triangles;         // three vertex indices per triangle
    std::vector<int32_t> triangleIndex;     // triangle id -> index, -1 for free ids
    std::vector<int32_t> vertexTriangleStart;
    std::vector<int32_t> vertexTriangles;
    std::vector<int32_t> neighbours;        // 3t + e: across the edge opposite corner e, -1 open
    CVector3D centroid;                     // volume centroid of the closed mesh

    int VertexCount() const { return static_cast<int>(positions.size() / 3); }
    int TriangleCount() const { return static_cast<int>(triangles.size() / 3); }
    CVector3D Position(int i) const { return {positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]}; }
};

// One closed contour on one plane.
struct CrossSection
{
    std::vector<CVector3D> points;   // entry and exit crossing of every traversed triangle
    std::vector<int32_t> triangles;  // traversed triangles in walk order
    float colour[3] = {0.0f, 0.0f, 0.0f};
    CVector3D normal;
    uint32_t planeIndex = 0;
    CVector3D centroid;
    double area = 0.0;  // signed
    CVector3D circleCentre;
    double circleRadius = 0.0;
};

// A traced contour before its geometry is computed.
struct SectionContour
{
    uint32_t planeIndex = 0;
    std::vector<int32_t> triangles;
};

class LegacyRandom;

// Fills the arrays and the centroid from the mesh, positions times fScale.
// Does nothing when positions is already filled.
void PrepareMeshArrays(MeshArrays& arrays, const VFTriangleMesh& mesh, double fScale);
void BuildTriangleNeighbours(std::vector<int32_t>& neighbours, int nVertexCount, const std::vector<int32_t>& triangles);
// Plane heights k * spacing along the direction from the origin, for every k
// whose plane lies strictly inside the mesh's extent. None for a flat mesh.
void ComputePlaneHeights(double& fSpacing, std::vector<double>& heights, uint32_t nIntervals,
                         const std::vector<double>& positions, const CVector3D& origin, const CVector3D& direction);
void CollectStraddlingTriangles(std::vector<std::vector<int32_t>>& perPlane, const std::vector<double>& heights,
                                const CVector3D& direction, const std::vector<double>& positions,
                                const CVector3D& origin, const std::vector<int32_t>& triangles);
bool TraceSectionContours(std::vector<SectionContour>& contours, const std::vector<double>& heights,
                          const CVector3D& direction, const std::vector<double>& positions, const CVector3D& origin,
                          const std::vector<int32_t>& triangles, const std::vector<int32_t>& neighbours);
// Traces, then builds one section per contour; colours come from the generator.
bool ExtractSections(std::vector<CrossSection>& sections, const std::vector<double>& heights,
                     const CVector3D& direction, const std::vector<double>& positions, const CVector3D& origin,
                     const std::vector<int32_t>& triangles, const std::vector<int32_t>& neighbours,
                     LegacyRandom& random);
void ComputeSectionGeometry(CrossSection& section, const CVector3D& planePoint, const CVector3D& normal);
void MakeSectionFrame(const CVector3D& normal, CVector3D& u, CVector3D& v);

// Corner sign pattern of a triangle against a plane (bit k: corner k is not
// below) and the crossing segment (entry, exit) for a pattern 1..6.
int SectionCornerPattern(const double d[3]);
void SectionEntryExitEdges(int nPattern, int& nEntry, int& nExit);

}  // namespace xgm
