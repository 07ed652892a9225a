#pragma once
// Where a printed object would break first. Owns a cross-section strength
// analysis of one surface and turns its weak cuts into a flat list of
// strength sections in scene units, with the queries the strength tool, the
// print preparation and the orientation search need: the value range and
// colour map, the three strength axes, the weak section nearest a point, an
// interpolated value, the section contours as preview geometry and a
// smoothed weakness value per vertex.
//
// The computation runs on the tool manager's worker; the queries are made on
// the user-interface thread after it finished. No lock of its own.

#include <memory>
#include <vector>

#include "base/Signal.h"
#include "geometry/Frame3.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {

class CrossSectionStrengthAnalysis;
class GeometryBuffer;
class GSurface;
class ProgressMonitor;

class MeshStrengthAnalysis
{
public:
    // One constituent section of a weak cut, in scene units.
    struct StrengthSection
    {
        uint32_t weakCutIndex = 0;
        uint32_t listIndex = 0;
        std::vector<Wm4::Vector3f> contour;  // first end point of every contour segment
        float value = 0.0f;
        Wm4::Vector3f worstPoint;
        Wm4::Vector3f force;
        Frame3f frame;  // origin: mean contour point; Z: the plane normal
    };

    MeshStrengthAnalysis();
    virtual ~MeshStrengthAnalysis();

    Signal<> changed;

    // fScale turns scene units into millimetres (scene-to-world scale over
    // the unit's millimetre factor). Sections stay until the next computation.
    void SetSurface(std::shared_ptr<GSurface> pSurface, float fScale);
    // Runs the analysis (when a surface is set), rebuilds the sections and
    // emits changed. False when the monitor cancelled the sweep.
    bool ComputeStrength(ProgressMonitor* pMonitor);

    virtual void GetValueRange(float& fMin, float& fMax) const;
    virtual void GetStrengthAxes(Wm4::Vector3f& a, Wm4::Vector3f& b, Wm4::Vector3f& c) const;
    virtual Wm4::Vector4f GetValueColor(float fValue) const;
    // The weak section whose contour passes nearest the point, when that
    // distance is below fMaxDistance (0: any distance). Gives the cut's worst
    // point and force, and the section's centre and plane normal.
    virtual bool FindNearestWeakSection(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vWorstPoint,
                                        Wm4::Vector3f& vForce, float fMaxDistance,
                                        Wm4::Vector3f* pCentre = nullptr, Wm4::Vector3f* pNormal = nullptr) const;
    virtual bool InterpolateStrength(const Wm4::Vector3f& vPoint, float& fValue) const;

    // One line loop of width 8 per section; rawValues puts the value in red.
    void AppendSectionLoops(GeometryBuffer& buffer, bool bRawValues) const;
    // Per vertex id: x = smoothed weakness, y = 1, z = squared distance
    // estimate to the nearest section contour.
    // A sample point on a vertex counts as if it were 1e-3 fRadius away, so
    // that its weight stays finite.
    void ComputeVertexBadness(std::vector<Wm4::Vector3f>& perVertex, float fRadius, float fStep) const;
    // The same for any loops with their values in red, over the surface.
    static void SpreadLoopValues(const GeometryBuffer& loops, GSurface& surface, std::vector<Wm4::Vector3f>& perVertex,
                                 float fRadius, float fStep);
    // Colours every live vertex of the analysed surface from
    // ComputeVertexBadness with the radius 0.05 times the diagonal of the
    // surface's octree box: the colour of the nearest weak sections' value on
    // them, fading to pale green (0.8, 1, 0.8) at that radius from every
    // section, alpha 1. The box takes in every coloured vertex.
    void ColorVerticesByStrength(float fStep, Wm4::AxisAlignedBox3f& box) const;

    const std::vector<StrengthSection>& GetSections() const { return m_vSections; }
    bool HasAnalysis() const { return static_cast<bool>(m_pAnalysis); }
    const std::shared_ptr<GSurface>& GetSurface() const { return m_pSurface; }

    // The strength colour map: yellow (t <= 0 or not a number) to red (t >= 1)
    // through w = 1 - (1 - t^2)^3.
    static Wm4::Vector4f StrengthColor(float t);

private:
    void RebuildSections();

    std::shared_ptr<GSurface> m_pSurface;
    std::shared_ptr<CrossSectionStrengthAnalysis> m_pAnalysis;
    std::vector<StrengthSection> m_vSections;
};

}  // namespace xgm
