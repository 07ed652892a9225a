#pragma once
// Turns a surface (open, self-intersecting or in several pieces) into a closed
// solid mesh. Holds the user's parameters, drives the voxel make-solid engine
// and post-processes its result: automatic defect repair, smoothing with
// projection (solid types 1 and 3) and attraction (type 3) back onto the
// engine's working input, normals, face groups and colours from the source.
//
// Parameters are set through setters that invalidate the result only when the
// value changes (a float also when either side is NaN); Validate / GetResult
// compute lazily. A failed or cancelled computation sets the stopped flag,
// which blocks recomputation until ClearStopped; the last result stays.
//
// The object owns its engine (made by SetInput) and nothing else: the input
// surface and the job manager stay the caller's. The result is shared with
// every caller of GetResult and outlives the object while one holds it.
//
// The engine is reached through MakeSolidEngine so that the operator can be
// driven against another engine (tests); the default is the voxel engine.

#include <functional>
#include <memory>

namespace xgm {

class GSurface;
class IParallelJobManager;
class MeshToSolid;
class ProgressMonitor;

// The voxel engine as the make-solid operator drives it.
class MakeSolidEngine
{
public:
    virtual ~MakeSolidEngine() = default;

    virtual void SetInput(GSurface* pInput) = 0;
    virtual void SetCloseHoles(bool bClose) = 0;
    virtual void SetSolidResolution(int nResolution) = 0;
    // Clamped by the engine to at most 9999.
    virtual void SetMeshResolution(int nResolution) = 0;
    // 0, 1 or 2.
    virtual void SetMode(int nMode) = 0;
    virtual void SetOffsetDistance(float fDistance) = 0;
    virtual void SetMinThickness(float fThickness) = 0;
    virtual void SetEdgeCollapseThreshold(float fThreshold) = 0;
    virtual void SetProgressMonitor(ProgressMonitor* pMonitor) = 0;
    virtual void SetJobManager(IParallelJobManager* pManager) = 0;
    virtual IParallelJobManager* GetJobManager() const = 0;

    // Computes what is out of date; false on failure or cancel.
    virtual bool Update() = 0;
    // The result, whose ownership passes to the caller; null when there is none.
    virtual GSurface* TakeResult() = 0;
    // The input after the engine's own preparation; null before it.
    virtual GSurface* GetWorkingSurface() const = 0;
    // Voxel cell size for a solid resolution; 0 without input bounds.
    virtual float GetSolidCellSize(int nSolidResolution) const = 0;
    // Expected output edge length for the resolutions; 0 without input bounds.
    virtual float GetMeshCellSize(int nMeshResolution, int nSolidResolution) const = 0;
};

// The voxel make-solid engine (MeshToSolid) behind the interface above.
class MeshToSolidEngine : public MakeSolidEngine
{
public:
    MeshToSolidEngine();
    ~MeshToSolidEngine() override;

    void SetInput(GSurface* pInput) override;
    void SetCloseHoles(bool bClose) override;
    void SetSolidResolution(int nResolution) override;
    void SetMeshResolution(int nResolution) override;
    void SetMode(int nMode) override;
    void SetOffsetDistance(float fDistance) override;
    void SetMinThickness(float fThickness) override;
    void SetEdgeCollapseThreshold(float fThreshold) override;
    void SetProgressMonitor(ProgressMonitor* pMonitor) override;
    void SetJobManager(IParallelJobManager* pManager) override;
    IParallelJobManager* GetJobManager() const override { return m_pJobManager; }
    bool Update() override;
    GSurface* TakeResult() override;
    GSurface* GetWorkingSurface() const override;
    float GetSolidCellSize(int nSolidResolution) const override;
    float GetMeshCellSize(int nMeshResolution, int nSolidResolution) const override;

private:
    std::unique_ptr<MeshToSolid> m_pEngine;
    IParallelJobManager* m_pJobManager = nullptr;
};

class MakeSolid
{
public:
    using EngineFactory = std::function<std::unique_ptr<MakeSolidEngine>()>;

    // Solid types: "Blocky", "Fast", "Accurate", "Sharp Edge Preserve".
    static constexpr int DefaultSolidType = 1;
    // Colour transfer: 0 none, 1 automatic, 2 vertex to vertex, 3 material to vertex.
    static constexpr int DefaultColorTransferMode = 1;
    static constexpr int DefaultSolidResolution = 128;
    static constexpr int DefaultMeshResolution = 128;
    static constexpr float DefaultOffsetDistance = 0.0f;
    static constexpr float DefaultMinThickness = 0.0f;
    static constexpr float DefaultEdgeCollapseThreshold = 0.5f;

    MakeSolid();
    ~MakeSolid();
    MakeSolid(const MakeSolid&) = delete;
    MakeSolid& operator=(const MakeSolid&) = delete;

    // The engine SetSurface makes; null restores the voxel engine.
    void SetEngineFactory(EngineFactory factory);

    // Stores the surface (not owned), replaces the engine by a new one on it
    // with hole closing on, then restores every default parameter.
    void SetInput(GSurface* pSurface);
    // The older spelling of SetInput.
    void SetSurface(GSurface* pSurface) { SetInput(pSurface); }
    GSurface* GetSurface() const { return m_pSource; }
    void SetDefaultParameters();

    void SetSolidType(int nType);
    void SetColorTransferMode(int nMode);
    void SetSolidResolution(int nResolution);
    void SetMeshResolution(int nResolution);
    // The three float setters return the previous value.
    float SetOffsetDistance(float fDistance);
    float SetMinThickness(float fThickness);
    float SetEdgeCollapseThreshold(float fThreshold);
    void SetCloseHoles(bool bClose);
    void SetTransferFaceGroups(bool bTransfer);
    void SetAutoRepair(bool bRepair);
    void SetLargeComponentThreshold(bool bLarge);

    int GetSolidType() const { return m_nSolidType; }
    int GetColorTransferMode() const { return m_nColorTransferMode; }
    int GetSolidResolution() const { return m_nSolidResolution; }
    int GetMeshResolution() const { return m_nMeshResolution; }
    float GetOffsetDistance() const { return m_fOffsetDistance; }
    float GetMinThickness() const { return m_fMinThickness; }
    float GetEdgeCollapseThreshold() const { return m_fEdgeCollapseThreshold; }
    bool GetCloseHoles() const { return m_bCloseHoles; }
    bool GetTransferFaceGroups() const { return m_bTransferFaceGroups; }
    bool GetAutoRepair() const { return m_bAutoRepair; }
    bool GetLargeComponentThreshold() const { return m_bLargeComponentThreshold; }

    // Stored and given to the engine; the result stays valid.
    void SetJobManager(IParallelJobManager* pManager);
    // Lets a computation that failed or was cancelled run again.
    void ClearStopped() { m_bAborted = false; }
    // The older spelling of ClearStopped.
    void ClearAborted() { ClearStopped(); }
    void SetAborted() { m_bAborted = true; }
    bool IsAborted() const { return m_bAborted; }
    bool IsValid() const { return m_bValid; }
    // Whether a result is held (valid or not), without computing one.
    bool HasResult() const { return m_pResult != nullptr; }
    int GetComputationCount() const { return m_nComputationCount; }
    MakeSolidEngine* GetEngine() const { return m_pEngine.get(); }

    // The engine's voxel cell size for the resolution (0: the current one); 0 without engine.
    float GetSolidCellSize(int nResolution = 0) const;
    // The engine's output edge-length estimate (0: the current resolutions); 0 without engine.
    float GetMeshCellSize(int nMeshResolution = 0, int nSolidResolution = 0) const;

    // Validate, then the result, or empty when it fails.
    std::shared_ptr<GSurface> GetResult(ProgressMonitor* pMonitor);
    // The result while it is valid, never computing; empty otherwise.
    std::shared_ptr<GSurface> GetValidResult() const { return m_bValid ? m_pResult : nullptr; }
    // Computes the result unless it is valid or the last attempt was aborted.
    bool Validate(ProgressMonitor* pMonitor);

    // The engine mode of a solid type: 0 -> 2, 2 -> 0, every other type 1.
    static int EngineModeForSolidType(int nSolidType);
    // The small-component threshold of the automatic repair.
    static double RepairComponentThreshold(bool bLargeComponentThreshold);

private:
    void Invalidate() { m_bValid = false; }
    bool IsCancelled(ProgressMonitor* pMonitor) const;
    // The post-processing's block jobs run on pJobs; a cancel of pMonitor
    // stops the attraction between its steps.
    void SmoothAndProject(GSurface& result, IParallelJobManager* pJobs);
    void AttractToInput(GSurface& result, IParallelJobManager* pJobs, ProgressMonitor* pMonitor);
    void TransferColors(GSurface& result, IParallelJobManager* pJobs);

    GSurface* m_pSource = nullptr;
    int m_nSolidType = DefaultSolidType;
    int m_nColorTransferMode = DefaultColorTransferMode;
    int m_nSolidResolution = DefaultSolidResolution;
    int m_nMeshResolution = DefaultMeshResolution;
    float m_fOffsetDistance = DefaultOffsetDistance;
    float m_fMinThickness = DefaultMinThickness;
    float m_fEdgeCollapseThreshold = DefaultEdgeCollapseThreshold;
    bool m_bCloseHoles = true;
    bool m_bTransferFaceGroups = false;
    bool m_bAutoRepair = true;
    bool m_bLargeComponentThreshold = false;
    IParallelJobManager* m_pJobManager = nullptr;
    std::unique_ptr<MakeSolidEngine> m_pEngine;
    std::shared_ptr<GSurface> m_pResult;
    bool m_bValid = false;
    bool m_bAborted = false;
    int m_nComputationCount = 0;
    EngineFactory m_EngineFactory;
};

}  // namespace xgm
