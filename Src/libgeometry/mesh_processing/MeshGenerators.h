#pragma once
// Generators of simple shapes appended to a VFTriangleMesh.
//
// A caller fills in a generator's parameters, calls Generate with a mesh and
// reads the ids the generator recorded. Generators only append: they never
// clear the mesh or touch its existing elements, so several shapes can go into
// one mesh. Each shape's triangles get fresh face-group ids (AllocateGroupID).
//
// Placement is a local frame (origin and axes X, Y, Z) used exactly as given:
// the axes are neither normalised nor orthogonalised, so scaled or skewed axes
// scale or shear the shape. Triangles wind counter-clockwise seen from
// outside: with a right-handed frame the disc and the plane face +Z and the
// sphere faces outwards. The tube and sweep generators end by estimating the
// area-weighted normals of the vertices they created (boundary vertices
// included); the other generators give their vertices analytic normals, except
// the disc's centre, which keeps the mesh's default (0, 0, 1).
//
// No UVs, colours or auxiliary values are written. Parameters are not checked
// beyond what keeps the mesh well formed: degenerate input gives degenerate
// but well-formed triangles.

#include <vector>

#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class VFTriangleMesh;

class IMeshGenerator
{
public:
    virtual void Generate(VFTriangleMesh& mesh) = 0;

protected:
    // Generators are used through their concrete type; the base is never the
    // handle that destroys one.
    ~IMeshGenerator() = default;
};

// The placement frame of the disc, the plane and the sphere; the identity
// frame (origin 0, axes X, Y, Z) until the caller sets it.
struct GeneratorFrame
{
    GeneratorFrame();

    Wm4::Vector3f m_vOrigin, m_vAxisX, m_vAxisY, m_vAxisZ;
};

// Outputs of the generators that append one ring per section, join
// consecutive rings and close the ends with fans: the section tube and the
// sweep.
struct SectionRingOutputs
{
    SectionRingOutputs();

    std::vector<std::vector<unsigned>> m_vRings;  // output, one ring per section
    unsigned m_nStartCapCenterID;                 // output
    unsigned m_nEndCapCenterID;                   // output
    int m_nSideGroupID;                           // output
    int m_nStartCapGroupID;                       // output
    int m_nEndCapGroupID;                         // output
};

// Flat disc in the frame's X-Y plane facing +Z: a centre vertex and one ring,
// joined as a fan. m_nSlices + 1 vertices, m_nSlices triangles.
class DiscGenerator : public IMeshGenerator, public GeneratorFrame
{
public:
    DiscGenerator();
    virtual ~DiscGenerator() = default;
    void Generate(VFTriangleMesh& mesh) override;

    float m_fRadius;
    unsigned m_nSlices;

    unsigned m_nCenterVertexID;               // output
    std::vector<unsigned> m_vRingVertexIDs;   // output, in ring order
    int m_nGroupID;                           // output
};

// Rectangle centred on the origin in the frame's X-Y plane, a grid of
// m_nColumns x m_nRows cells of two triangles each; every vertex has normal
// m_vAxisZ. (m_nColumns + 1)(m_nRows + 1) vertices, 2 m_nColumns m_nRows
// triangles.
class PlaneGenerator : public IMeshGenerator, public GeneratorFrame
{
public:
    PlaneGenerator();
    virtual ~PlaneGenerator() = default;
    void Generate(VFTriangleMesh& mesh) override;

    float m_fHalfWidth;
    float m_fHalfHeight;
    unsigned m_nColumns;
    unsigned m_nRows;

    int m_nGroupID;  // output
};

// Latitude/longitude sphere about the origin with its poles on the Z axis:
// m_nStacks bands of equal angle, m_nSlices vertices per latitude ring, one
// vertex per pole. S (T - 1) + 2 vertices and 2 S (T - 1) triangles. With fewer
// than 2 stacks or 3 slices there is no usable ring and nothing is appended
// (the group id is still taken).
class SphereGenerator : public IMeshGenerator, public GeneratorFrame
{
public:
    SphereGenerator();
    virtual ~SphereGenerator() = default;
    void Generate(VFTriangleMesh& mesh) override;

    float m_fRadius;
    int m_nStacks;
    int m_nSlices;

    int m_nGroupID;  // output
};

// Tube through a list of circular cross-sections with optional flat caps.
// Fewer than 2 sections: nothing is appended and the outputs stay as they were.
// Otherwise N F ring vertices plus one per cap, 2 N (F - 1) side triangles plus
// N per cap. The sides face away from the path when the path advances along
// vAxisA x vAxisB.
class GeneralizedCylinderGenerator : public IMeshGenerator, public SectionRingOutputs
{
public:
    // A ring point at angle t is vOrigin + fRadius (cos t vAxisA + sin t vAxisB).
    struct Section
    {
        float fRadius = 1.0f;
        Wm4::Vector3f vOrigin;
        Wm4::Vector3f vAxisA = Wm4::Vector3f(1.0f, 0.0f, 0.0f);
        Wm4::Vector3f vAxisB = Wm4::Vector3f(0.0f, 1.0f, 0.0f);
    };

    GeneralizedCylinderGenerator();
    virtual ~GeneralizedCylinderGenerator() = default;
    void Generate(VFTriangleMesh& mesh) override;

    unsigned m_nSlices;
    bool m_bHalfStepOffset;  // turn every ring by half a slice
    bool m_bCapStart;
    bool m_bCapEnd;
    std::vector<Section> m_vSections;
};

// A closed 2-D profile swept through a list of section frames (a profile point
// (u, v) lies at vOrigin + u vAxisA + v vAxisB; fRadius is not used), with
// optional flat caps. Fewer than 2 sections or 3 profile points: nothing is
// appended and the outputs stay as they were. The sides face outwards for a
// counter-clockwise profile swept along vAxisA x vAxisB.
class SweepGenerator : public IMeshGenerator, public SectionRingOutputs
{
public:
    using Section = GeneralizedCylinderGenerator::Section;

    // No caps; the profile is the square of side 2 centred on (0, 0), wound
    // counter-clockwise from (-1, -1).
    SweepGenerator();
    virtual ~SweepGenerator() = default;
    void Generate(VFTriangleMesh& mesh) override;

    bool m_bCapStart;
    bool m_bCapEnd;
    std::vector<Wm4::Vector2f> m_vProfile;
    std::vector<Section> m_vPath;
};

// Tube between two circles, divided into m_nSegments bands by interpolated
// rings, each end optionally capped. N (S + 1) vertices plus one per cap,
// 2 N S side triangles plus N per cap (S = 0: the two rings and the caps, no
// sides). The start cap faces along the start circle's vAxisA x vAxisB and the
// end cap the other way, so with both circles' axes alike the tube faces
// outwards when the end circle lies on the far side of the start circle from
// vAxisA x vAxisB.
class CylinderGenerator : public IMeshGenerator
{
public:
    // A circle point at angle t is vOrigin + fRadius (cos t vAxisA + sin t vAxisB).
    struct Circle
    {
        bool bCap = true;
        float fRadius = 1.0f;
        Wm4::Vector3f vOrigin;
        Wm4::Vector3f vAxisA = Wm4::Vector3f(1.0f, 0.0f, 0.0f);
        Wm4::Vector3f vAxisB = Wm4::Vector3f(0.0f, 1.0f, 0.0f);
    };

    struct InnerRing
    {
        float t = 0.0f;
        std::vector<unsigned> vRing;
    };

    // A capped unit cylinder from z = 0 to z = 1 facing outwards: 16 slices,
    // one segment, both circles of radius 1 with axes (0, 1, 0) and (1, 0, 0).
    CylinderGenerator();
    virtual ~CylinderGenerator() = default;
    void Generate(VFTriangleMesh& mesh) override;

    unsigned m_nSlices;
    unsigned m_nSegments;
    Circle m_StartCircle;
    Circle m_EndCircle;

    unsigned m_nStartCapCenterID;          // output
    std::vector<unsigned> m_vStartRing;    // output
    int m_nStartCapGroupID;                // output
    int m_nSideGroupID;                    // output
    unsigned m_nEndCapCenterID;            // output
    std::vector<unsigned> m_vEndRing;      // output
    int m_nEndCapGroupID;                  // output
    std::vector<InnerRing> m_vInnerRings;  // output when m_bStoreInnerRings, from the start circle
    bool m_bStoreInnerRings;
};

}  // namespace xgm
