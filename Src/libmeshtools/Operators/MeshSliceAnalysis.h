#pragma once
// Checks a mesh layer by layer, the way a layer printer builds it: cuts the
// surface with horizontal planes (normal +Y) at a fixed slice height, draws
// the cut contours coloured by connected component (components that reach
// the lowest slice in grey, with wider lines), and classifies every contour
// against a minimum feature size:
//   kind 0  the contour is smaller than the feature size both along X and Z;
//   kind 1  it is narrower than the feature size in some direction (its
//           axis-aligned box in one direction, or else the width of its
//           minimum-area rectangle).
// Sizes are in world units; the scale maps scene lengths to world lengths.
//
// Slices become invalid when the surface or the slice height changes;
// features when the slices do or the feature size changes. Update redoes only
// what is invalid and bumps the matching version, which the renderers
// compare with the one they built display lists for. The mesh must not
// change between Update and the reads. UI thread; the planes are cut in
// parallel on the lent job manager.

#include <memory>
#include <string>
#include <vector>

#include "base/Signal.h"
#include "geometry/GeometryBuffer.h"
#include "geometry/PolyLine3.h"

namespace xgm {

class GSurface;
class IParallelJobManager;
class MeshStepSlicer;
class ProgressMonitor;

class MeshSliceAnalysis
{
public:
    enum FeatureKind
    {
        TooSmall = 0,
        TooNarrow = 1
    };

    struct Feature
    {
        int nKind = TooSmall;
        PolyLine3f Contour;
        bool bClosed = false;
    };

    MeshSliceAnalysis();
    ~MeshSliceAnalysis();
    MeshSliceAnalysis(const MeshSliceAnalysis&) = delete;
    MeshSliceAnalysis& operator=(const MeshSliceAnalysis&) = delete;

    Signal<> m_ChangedSignal;

    void SetSurface(std::shared_ptr<GSurface> pSurface, float fScale);
    std::shared_ptr<GSurface> GetSurface() const { return m_pSurface; }
    void SetSliceHeight(float fHeight);
    void SetMinFeatureSize(float fSize);
    float GetSliceHeight() const { return m_fSliceHeight; }
    float GetMinFeatureSize() const { return m_fMinFeatureSize; }
    float GetScale() const { return m_fScale; }

    /// Slice height = the octree box's height x scale / 500, feature size =
    /// 3 x slice height; returns the feature size. Invalidates nothing.
    float ComputeDefaultParameters();

    void RebuildSlicer();
    void Invalidate();

    /// ComputeSlices then ClassifyFeatures. The monitor (may be null) is
    /// asked between the two and while classifying; a cancelled run leaves
    /// the features invalid and returns false.
    bool Update(std::shared_ptr<IParallelJobManager> pJobManager, ProgressMonitor* pMonitor = nullptr);
    void ComputeSlices(std::shared_ptr<IParallelJobManager> pJobManager);
    /// False when cancelled.
    bool ClassifyFeatures(ProgressMonitor* pMonitor = nullptr);

    /// The component id of a triangle and whether that component holds a
    /// contour of the lowest slice; false without valid slices or for a
    /// triangle that no component holds (or one added after slicing).
    bool GetComponentInfo(unsigned tID, int& nComponentID, bool& bFromFirstSlice) const;

    bool AreSlicesValid() const { return m_bSlicesValid; }
    bool AreFeaturesValid() const { return m_bFeaturesValid; }
    const GeometryBuffer& GetSliceGeometry() const { return m_SliceGeometry; }
    const std::vector<Feature>& GetFeatures() const { return m_vFeatures; }
    int GetSlicesVersion() const { return m_nSlicesVersion; }
    int GetFeaturesVersion() const { return m_nFeaturesVersion; }
    /// The slicer of the last slicing (null before the first).
    const MeshStepSlicer* GetSlicer() const { return m_pSlicer.get(); }
    /// Why the last slicing gave no slices (empty when it did).
    const std::string& GetError() const { return m_sError; }

private:
    void ClearFeatures();

    std::shared_ptr<GSurface> m_pSurface;
    std::shared_ptr<MeshStepSlicer> m_pSlicer;
    float m_fScale = 1.0f;
    float m_fSliceHeight = 0.0f;
    float m_fMinFeatureSize = 0.0f;
    GeometryBuffer m_SliceGeometry;
    int m_nSlicesVersion = 1;
    bool m_bSlicesValid = false;
    std::vector<Feature> m_vFeatures;
    int m_nFeaturesVersion = 1;
    bool m_bFeaturesValid = false;
    unsigned m_nSlicedTriangleBound = 0;
    std::string m_sError;
};

}  // namespace xgm
