#pragma once
// Thin-plate deformation of a region of interest (ROI) of a mesh: minimises the
// squared Laplacian of the positions weighted by the inverse vertex areas (a
// bi-Laplacian system) while soft constraints pull chosen vertices towards
// targets:
//
//   (L M^-1 L + C) X = L (a delta) + C T,   C = diag(effective weight^2)
//
// delta are the rest-state Laplacian vectors and a the detail scale (0 by
// default: the region is fully faired). Constraining the boundary and a few
// rings inside it blends the region smoothly into the fixed rest.
//
// Cached stages, each built from the one before: vertex records (rest shape),
// thin-plate matrix, system matrix with its factor, right-hand side. Moving
// targets only rebuilds the right-hand side; a new constraint or a weight or
// type change rebuilds from the thin-plate matrix on and refactorises, at the
// next Solve. Rebuilding the records first writes the rest shape back into the
// mesh.
//
// Fatal errors (a ROI vertex none of whose neighbours lies in the ROI; a
// system that cannot be factorised, e.g. a connected part of the ROI without a
// constraint of positive weight) stop through lgBreakToDebugger, which throws
// xgm::BreakToDebugger in the normal break mode; in other modes the operation
// returns false. No solved position is written then.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "mesh/core/IDMap.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class VFTriangleMesh;

class ThinPlateDeformer
{
public:
    enum ConstraintType : unsigned
    {
        Soft = 0,          // inner rings, ConstrainBoundary
        Fixed = 1,         // soft in the system; ApplyFixedConstraints writes its target
        Interior = 2,      // weight multiplied by the interior weight scale
        Unchanged = 3,     // argument only: keep the stored type
        NoConstraint = 4,  // result only: the vertex has no constraint
    };

    struct VertexInfo
    {
        Wm4::Vector3f vRestPosition = Wm4::Vector3f::ZERO;
        std::vector<unsigned> vNeighbours;  // local indices of the one-ring neighbours in the ROI
        std::vector<float> vWeights;
        float fArea = 1.0f;                 // divided by the mean area
        bool bKeepRestPosition = false;     // raw area not finite
        Wm4::Vector3f vLaplacian = Wm4::Vector3f::ZERO;
    };

    struct Constraint
    {
        unsigned nType = Soft;
        unsigned nLocalIndex = 0;
        Wm4::Vector3f vPosition = Wm4::Vector3f::ZERO;
        float fWeight = 0.0f;
    };

    ThinPlateDeformer();
    ~ThinPlateDeformer();
    ThinPlateDeformer(const ThinPlateDeformer&) = delete;
    ThinPlateDeformer& operator=(const ThinPlateDeformer&) = delete;

    // Binds the mesh (not owned); empties the constraints and the ROI.
    void SetMesh(VFTriangleMesh* pMesh);
    // The region, in list order; ids that are not live vertices, vertices
    // without edges and repeated ids are skipped. Empties the constraints.
    void SetROI(const std::vector<unsigned>& vVertices);
    // Every live vertex with edges, in id order.
    void SetROIToWholeMesh();

    // Non-zero: cotangent weights (default); 0: uniform weights.
    void SetWeightType(int nType);
    // Non-zero: mixed Voronoi areas (default); 0: every area 1.
    void SetAreaWeighting(int nOn);
    void SetDetailScale(float fScale);
    void SetInteriorWeightScale(float fScale);
    float GetDetailScale() const { return m_fDetailScale; }
    float GetInteriorWeightScale() const { return m_fInteriorWeightScale; }

    // True when a new constraint was made; false for an update of an existing
    // one (position always; type unless Unchanged; weight) and for a vertex
    // outside the ROI (ignored).
    bool SetConstraint(unsigned vID, const Wm4::Vector3f& vPosition, float fWeight, unsigned nType);
    // Forgets every constraint; the next Solve refactorises.
    void ClearConstraints();
    // Only for constrained ROI vertices; false otherwise.
    bool SetConstraintPosition(unsigned vID, const Wm4::Vector3f& vPosition);
    bool SetConstraintWeight(unsigned vID, float fWeight);
    unsigned GetConstraintType(unsigned vID) const;
    const std::map<unsigned, Constraint>& GetConstraints() const { return m_Constraints; }

    // Constraints at the vertices' current positions: every ROI vertex off
    // the ROI boundary (Interior); every ROI boundary vertex (Soft); rings from
    // the boundary inwards, the first Fixed and the others Soft, the weight
    // halved per ring with bHalve.
    void ConstrainInterior(float fWeight);
    void ConstrainBoundary(float fWeight);
    void ConstrainBoundaryRings(float fWeight, int nRings, bool bHalve);

    // Rebuilds the records if they are stale and makes the next Solve build
    // a new right-hand side.
    void InvalidateRHS();
    // Solves and writes the ROI's positions into the mesh (normals untouched).
    bool Solve();
    // Writes the target of every Fixed constraint into the mesh, in id order.
    void ApplyFixedConstraints();
    void DebugRender();

    const std::set<unsigned>& GetROI() const { return m_ROI; }
    // Local indices of the ROI vertices on the mesh boundary or next to a vertex outside the ROI.
    const std::set<unsigned>& GetROIBoundary() const { return m_ROIBoundary; }
    const std::vector<VertexInfo>& GetVertexInfo() const { return m_vVertexInfo; }
    // Factorisations of the system so far.
    unsigned GetFactorizationCount() const;
    // Builds of the vertex records (weights, areas, rest Laplacians) and of the
    // thin-plate matrix so far.
    unsigned GetVertexInfoBuildCount() const { return m_nVertexInfoBuilds; }
    unsigned GetSystemMatrixBuildCount() const { return m_nSystemMatrixBuilds; }

    // Process-wide switch (off by default): the deformer writes the seconds its
    // steps take to the debug output.
    static void SetTimingOutput(bool bOn);
    static bool GetTimingOutput();

private:
    bool UpdateVertexInfo();
    bool UpdateSytemMatrix_ThinPlate();
    void UpdateSolver_ThinPlate();
    void UpdateRHS_ThinPlate();
    void ResetROI();
    void FinishROI();
    float EffectiveWeight(const Constraint& c) const;

    VFTriangleMesh* m_pMesh;
    unsigned m_nWeightType;
    unsigned m_nAreaWeighting;
    std::set<unsigned> m_ROI;
    IDMap m_IDMap;
    std::set<unsigned> m_ROIBoundary;
    uint64_t m_nVertices;
    std::vector<VertexInfo> m_vVertexInfo;
    float m_fMeanArea;
    bool m_bVertexInfoValid;
    int m_nNeighbourTotal;
    std::map<unsigned, Constraint> m_Constraints;
    float m_fDetailScale;
    float m_fInteriorWeightScale;
    struct System;  // matrices, right-hand side and solver
    std::unique_ptr<System> m_pSystem;
    bool m_bSystemMatrixValid;
    bool m_bSolverMatrixValid;
    bool m_bSolutionReady;
    unsigned m_nVertexInfoBuilds = 0;
    unsigned m_nSystemMatrixBuilds = 0;
};

}  // namespace xgm
