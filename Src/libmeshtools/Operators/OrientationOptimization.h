#pragma once
// Proposes print orientations for one mesh: a few thousand candidate up
// directions (well-spread random ones from a fixed seed, the six axes and,
// with a strength weight, the mesh's strength axis both ways) are scored by
// the support volume and support area they would need and by their agreement
// with the strength axis, each term normalised to 0 ... 1 over all candidates
// and weighted; the best candidates that lie at least 60 degrees from every
// better one are kept, best first. The orientation tool owns one and its UI
// layer reads the result list.
//
// Strength: by default a temporary mesh strength analysis of the surface
// gives the three axes; SetStrengthAnalysis installs another. It runs at most
// once per surface (a cancelled run does not count), and its result survives
// weight changes.
//
// Not thread-safe: the owner serialises the search with every other call.

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "wm4/Wm4Vector3.h"

namespace xgm {

class GSurface;
class IParallelJobManager;
class ProgressMonitor;

/// One proposed orientation; the three factors lie in 0 ... 1.
struct PrintOrientation
{
    /// Unit direction that points up (+Y) when the object is printed.
    Wm4::Vector3f vUp{0.0f, 1.0f, 0.0f};
    /// Combined score; larger is better.
    float fMetric = 0.0f;
    /// Support volume divided by the largest over all candidates.
    float fSupportVolume = 0.0f;
    /// Supported face area divided by the largest over all candidates.
    float fSupportArea = 0.0f;
    /// |vUp . first strength axis|.
    float fStrength = 0.0f;
};

class OrientationOptimization
{
public:
    typedef std::array<Wm4::Vector3f, 3> StrengthAxes;
    /// Computes the three strength axes of a surface (scene-to-world factor, monitor).
    typedef std::function<StrengthAxes(const std::shared_ptr<GSurface>&, float, ProgressMonitor*)> StrengthAnalysis;

    /// No surface, an empty list, not valid; the parameters as ResetParameters sets them.
    OrientationOptimization();
    virtual ~OrientationOptimization();

    void SetJobManager(const std::shared_ptr<IParallelJobManager>& pJobs) { m_pJobManager = pJobs; }
    /// Stores both; the list is emptied and the strength result dropped.
    void SetSurface(const std::shared_ptr<GSurface>& pSurface, float fSceneToWorldScale);
    std::shared_ptr<GSurface> GetSurface() const { return m_pSurface; }
    /// Replaces the strength analysis (null: the mesh strength analysis); drops its result.
    void SetStrengthAnalysis(StrengthAnalysis analysis);

    /// 8 results, 45 degrees, strength 0, volume 1, area 0; the list is not touched.
    void ResetParameters();
    /// Clamped to [0, 90]; invalidates.
    void SetOverhangAngleDeg(float fDegrees);
    /// Clamped to [0, 10000]; invalidates, also for the current value.
    void SetStrengthWeight(float fWeight);
    void SetSupportVolumeWeight(float fWeight);
    void SetSupportSurfaceAreaWeight(float fWeight);
    float GetOverhangAngleDeg() const { return m_fOverhangAngleDeg; }
    float GetStrengthWeight() const { return m_fStrengthWeight; }
    float GetSupportVolumeWeight() const { return m_fSupportVolumeWeight; }
    float GetSupportSurfaceAreaWeight() const { return m_fSupportSurfaceAreaWeight; }
    int GetMaxOrientations() const { return m_nMaxOrientations; }

    /// The result list, best first. With bCompute and no valid result, the
    /// search runs first, inside the call (which leaves the result not valid).
    const std::vector<PrintOrientation>& GetOrientations(bool bCompute);
    /// The list belongs to the current surface and weights.
    bool IsValid() const { return m_bValid; }
    /// Runs the search when the list is not valid, then marks it valid. False
    /// only when the monitor cancelled it: the list is then empty and not valid.
    bool ComputeOrientations(ProgressMonitor* pProgress);
    /// Empties the list and marks it not valid.
    void Invalidate();

    /// Every scored candidate of the last search, in drawing order (tests).
    const std::vector<PrintOrientation>& GetCandidates() const { return m_vCandidates; }
    /// How often the strength analysis ran since construction.
    int GetStrengthComputeCount() const { return m_nStrengthComputeCount; }
    const StrengthAxes& GetStrengthAxes() const { return m_vStrengthAxes; }

    /// The candidate directions of a search: sphere samples from the fixed
    /// seed, then +X, -X, +Y, -Y, +Z, -Z, all unit length.
    static std::vector<Wm4::Vector3f> MakeCandidateDirections();
    /// a before b: larger metric, then the smaller bytes of vUp in memory order.
    static bool IsBetter(const PrintOrientation& a, const PrintOrientation& b);

protected:
    /// The search: replaces m_vOrientations; false when cancelled.
    virtual bool ValidateOrientations(IParallelJobManager* pJobs, ProgressMonitor* pProgress);

    std::vector<PrintOrientation> m_vOrientations;
    bool m_bValid = false;

private:
    void ComputeStrength(ProgressMonitor* pProgress);

    std::shared_ptr<IParallelJobManager> m_pJobManager;
    std::shared_ptr<GSurface> m_pSurface;
    float m_fSceneToWorldScale = 1.0f;
    int m_nMaxOrientations = 8;
    float m_fOverhangAngleDeg = 45.0f;
    float m_fStrengthWeight = 0.0f;
    float m_fSupportVolumeWeight = 1.0f;
    float m_fSupportSurfaceAreaWeight = 0.0f;
    StrengthAnalysis m_StrengthAnalysis;
    StrengthAxes m_vStrengthAxes;
    bool m_bStrengthComputed = false;
    int m_nStrengthComputeCount = 0;
    std::vector<PrintOrientation> m_vCandidates;
};

}  // namespace xgm
