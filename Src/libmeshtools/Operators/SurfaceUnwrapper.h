#pragma once
// Cuts a surface into unwrap elements (its edge-connected components, or its
// face-group regions), flattens each into the XZ-plane facing +Y at the size
// of its 3-D area, colours it by texture stretch and lays the flat pieces out
// (stacked on the origin, in a line to the right of the source, or packed on
// a rectangle around the world origin).
//
// The three steps (extract, parameterise, pack) each keep a done-flag; a
// setter clears only the flags its value invalidates, and Validate reruns the
// cleared steps. Elements that have no boundary or whose flattening fails
// twice are kept for display, marked failed, nudged off the source and
// coloured red; they are not packed. The source surface is only read.
// Validate may run on a worker (the tool runs it in the progress window):
// it reports to the monitor it is given and stops when that is cancelled,
// leaving no elements and every step to be done again. Nothing else may use
// the unwrapper meanwhile. The optimized packing hands block jobs to the job
// manager.

#include <memory>
#include <vector>

#include "wm4/Wm4Vector3.h"

namespace xgm {

class GSurface;
class IParallelJobManager;
class ProgressMonitor;

class SurfaceUnwrapper
{
public:
    struct UnwrapElement
    {
        std::vector<unsigned> vTriangles;
        std::vector<std::vector<unsigned>> vBoundaryLoops;
        unsigned nGroup = 0xFFFFFFFFu;
        std::shared_ptr<GSurface> pSurface;
        /// Per triangle of the element's own mesh.
        std::vector<float> vStretch;
        float fMaxStretch = 0.0f;
        bool bFailed = false;
        bool bUnwrapped = false;
    };

    SurfaceUnwrapper();
    ~SurfaceUnwrapper();
    SurfaceUnwrapper(const SurfaceUnwrapper&) = delete;
    SurfaceUnwrapper& operator=(const SurfaceUnwrapper&) = delete;

    /// The surface (not owned), where the world origin lies in the scene and
    /// the scene units per millimetre; clears the three done-flags.
    void Initialize(GSurface* pSurface, const Wm4::Vector3f& vOrigin, float fScale);
    /// Element mode 1, algorithm 0, packing mode 2; border, width and height stay.
    void Reset();

    /// 0 by components, 1 by face groups.
    void SetElementMode(int nMode);
    int GetElementMode() const { return m_nElementMode; }
    /// 0 as-rigid-as-possible, 1 conformal.
    void SetAlgorithm(int nAlgorithm);
    int GetAlgorithm() const { return m_nAlgorithm; }
    /// 0 stacked, 1 line, 2 optimized.
    void SetPackingMode(int nMode);
    int GetPackingMode() const { return m_nPackingMode; }
    /// Millimetres.
    void SetBorder(float fBorder);
    void SetWidth(float fWidth);
    void SetHeight(float fHeight);
    float GetBorder() const { return m_fBorder; }
    float GetWidth() const { return m_fWidth; }
    float GetHeight() const { return m_fHeight; }
    void SetJobManager(const std::shared_ptr<IParallelJobManager>& pJobManager) { m_pJobManager = pJobManager; }

    bool IsExtracted() const { return m_bExtracted; }
    bool IsParameterized() const { return m_bParameterized; }
    bool IsPacked() const { return m_bPacked; }
    /// All three steps are done.
    bool IsValid() const { return m_bExtracted && m_bParameterized && m_bPacked; }

    /// Reruns the steps whose flags are clear, in order.
    void Validate() { Validate(nullptr); }
    /// The same, reporting each element to the monitor (may be null). False
    /// when it was cancelled: the elements are dropped and all flags cleared.
    bool Validate(ProgressMonitor* pProgress);
    unsigned GetElementCount();
    bool IsElementValid(unsigned nIndex);
    std::shared_ptr<GSurface> GetElementSurface(unsigned nIndex);
    /// The elements as they are (no Validate).
    const std::vector<UnwrapElement>& GetElements() const { return m_vElements; }

private:
    bool ExtractElements(ProgressMonitor* pProgress);
    bool Parameterize(ProgressMonitor* pProgress);
    bool PackElements(ProgressMonitor* pProgress);
    bool FlattenElement(UnwrapElement& element, ProgressMonitor* pProgress);
    void ColorElement(UnwrapElement& element);

    GSurface* m_pSource = nullptr;
    std::shared_ptr<IParallelJobManager> m_pJobManager;
    float m_fScale = 1.0f;
    Wm4::Vector3f m_vOrigin{0.0f, 0.0f, 0.0f};
    int m_nElementMode = 1;
    int m_nAlgorithm = 0;
    int m_nPackingMode = 2;
    float m_fBorder = 1.0f;
    float m_fWidth = 200.0f;
    float m_fHeight = 250.0f;
    std::vector<UnwrapElement> m_vElements;
    bool m_bExtracted = false;
    bool m_bParameterized = false;
    bool m_bPacked = false;
};

}  // namespace xgm
