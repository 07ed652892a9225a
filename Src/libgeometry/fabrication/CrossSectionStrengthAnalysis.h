#pragma once
// Finds the weak cross sections of a closed mesh. Along 13 fixed directions
// the mesh is sliced by evenly spaced planes, the sections are linked into a
// graph along the object, the cuts whose removal splits the object into an
// upper and a lower piece are found, and each cut roughly perpendicular to
// the object's course is rated by the bending stress that unit loads on the
// lighter piece would cause in it (lever arm times fibre distance over the
// second moment; contributions below 0.8 are ignored). A weakness tensor of
// the rated cuts gives three principal axes, the weakest first.
//
// Positions are in analysis units (scene units times the scale); the stress
// factors have units of 1 / length^2, so the 0.8 threshold expects
// millimetres. Single-threaded; reads the surface only while the flat mesh
// copy is prepared (once per object).

#include <memory>
#include <vector>

#include "fabrication/MeshCrossSections.h"
#include "platform/LegacyRandom.h"

namespace xgm {

class GSurface;
class ProgressMonitor;

// A cut made of the sections of one plane that splits the object.
struct SeparatingCut
{
    std::vector<int32_t> cutSections;
    std::vector<int32_t> above;
    std::vector<int32_t> below;
    float colour[3] = {0.0f, 0.0f, 0.0f};
};

// A rated cut.
struct WeakCut
{
    CVector3D force;       // worst load direction times the largest stress factor
    CVector3D worstPoint;  // contour point of the lighter piece, analysis units
    int32_t cutIndex = -1; // index of the cut in its direction; -1 in the sweep
    CVector3D axis;        // tangent of the path of the cut's centroid
    float colour[3] = {0.0f, 0.0f, 0.0f};
    std::vector<int32_t> cutSections;
    double weakness = 0.0;
};

class CrossSectionStrengthAnalysis
{
public:
    static constexpr uint32_t DirectionCount = 13;
    static constexpr uint32_t Intervals = 32;

    CrossSectionStrengthAnalysis();
    virtual ~CrossSectionStrengthAnalysis();

    void Initialize(std::shared_ptr<GSurface> pSurface, float fScale);

    // The sweep over all 13 directions. The monitor sees step 0 of 13, then
    // one step per direction; a cancel request stops the sweep after the
    // current direction and gives false (the cuts found so far are kept).
    bool Compute(ProgressMonitor* pMonitor);
    void GetRange(float& fMin, float& fMax) const;
    float GetMidValue() const;

    // The point computation along one direction through a point in scene units.
    void ComputeAtPoint(const CVector3D& direction, const CVector3D& point);

    const std::vector<CrossSection>& GetSections() const { return m_vSections; }
    const std::vector<SeparatingCut>& GetCuts() const { return m_vCuts; }
    const std::vector<WeakCut>& GetWeakCuts() const { return m_vWeakCuts; }
    const CVector3D& GetAxis(int i) const { return i == 0 ? m_vAxis1 : (i == 1 ? m_vAxis2 : m_vAxis3); }
    double GetEigenvalue(int i) const { return i == 0 ? m_fEigen1 : (i == 1 ? m_fEigen2 : m_fEigen3); }
    double GetScale() const { return m_fScale; }
    double GetPointSpacing() const { return m_fPointSpacing; }
    const std::shared_ptr<GSurface>& GetSurface() const { return m_pSurface; }
    const MeshArrays& GetMeshArrays() const { return m_Arrays; }

    // ---- the steps, over explicit inputs so that they can be checked alone ----
    static void FindSectionNeighbours(std::vector<std::vector<int32_t>>& links, const std::vector<CrossSection>& sections,
                                      const std::vector<int32_t>& neighbours, int nTriangleCount);
    static void FindSeparatingCuts(std::vector<SeparatingCut>& cuts, const std::vector<CrossSection>& sections,
                                   const std::vector<std::vector<int32_t>>& links, uint32_t nPlaneCount);
    static CVector3D ComputeCutAxis(const SeparatingCut& cut, const std::vector<CrossSection>& sections,
                                    const CVector3D& direction, const MeshArrays& arrays);
    // False when the cut's second moments are degenerate.
    static bool ComputeBendingFactors(const SeparatingCut& cut, const std::vector<CrossSection>& sections,
                                      const CVector3D& axis, const CVector3D& direction, CVector3D& g, CVector3D& p1,
                                      CVector3D& p2, double factors[16]);
    static void EvaluateWeakCuts(std::vector<WeakCut>& weakCuts, const std::vector<SeparatingCut>& cuts,
                                 const std::vector<CrossSection>& sections, const CVector3D& direction,
                                 const MeshArrays& arrays, double fWeight, bool bKeepCutIndex);
    // Axes of the weakness tensor by inverse power iteration, smallest
    // eigenvalue first, right-handed.
    static void ComputeWeaknessAxes(const std::vector<WeakCut>& weakCuts, CVector3D axes[3], double eigenvalues[3]);

private:
    void PrepareArrays();

    double m_fScale = 0.0;
    double m_fPointSpacing = 0.0;
    std::vector<CrossSection> m_vSections;
    std::vector<SeparatingCut> m_vCuts;
    std::vector<WeakCut> m_vWeakCuts;
    CVector3D m_vAxis1, m_vAxis2, m_vAxis3;
    double m_fEigen1 = 0.0, m_fEigen2 = 0.0, m_fEigen3 = 0.0;
    double m_fMinValue = 0.0, m_fMaxValue = 0.0;
    std::shared_ptr<GSurface> m_pSurface;
    MeshArrays m_Arrays;
    LegacyRandom m_Random;
};

}  // namespace xgm
