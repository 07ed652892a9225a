#pragma once
// Least-squares Laplacian deformation of a whole mesh. Every vertex keeps a
// differential offset (its weighted umbrella vector when the records were
// built, or zero after ClearVertexOffsets); Solve finds the positions whose
// Laplacians reproduce the offsets while the constrained vertices stay close
// to their targets:
//
//   (L D L + W) X = L O + W T,   D = diag(1 / mass), W = diag(weight^2)
//
// With zero offsets the result is a fair surface through the constraints; with
// the bound-time offsets the detail follows the moved constraints.
//
// The system and its Cholesky factor are kept while the binding, the weight
// settings and the set of constrained vertices with their weights stay the
// same: moving targets only costs a new right-hand side and one substitution
// for the three coordinates together.
//
// The bound mesh must be compact (ids 0..n-1); binding a mesh that is not
// reports "m_pMesh->IsCompact()" and breaks through lgBreakToDebugger (which
// throws xgm::BreakToDebugger in the normal break mode); the deformer then
// holds no records and Solve fails.
//
// Solve fails, leaving the mesh as it was, when some connected part of the
// mesh holds no constrained vertex (its system is singular) or the factor
// cannot be computed; the failure is written to the debug output.

#include <memory>
#include <vector>

#include "mesh_processing/IMeshDeformer.h"

namespace xgm {

class VFTriangleMesh;

class LaplacianDeformer : public IMeshDeformer
{
public:
    struct VertexInfo
    {
        std::vector<unsigned> vNeighbours;  // unordered one-ring, as the mesh lists it
        std::vector<float> vWeights;        // one per neighbour
        float fArea = 1.0f;                 // mass of the vertex
        Wm4::Vector3f vOffset = Wm4::Vector3f::ZERO;
        unsigned nReferenceNbr = 0xFFFFFFFFu;  // neighbour along the most tangential edge
    };

    // Weight type 1: cotangent weights; any other value: uniform weights.
    // Area weight mode 1: mass = mixed Voronoi area; any other value: mass 1.
    LaplacianDeformer();
    ~LaplacianDeformer() override;
    LaplacianDeformer(const LaplacianDeformer&) = delete;
    LaplacianDeformer& operator=(const LaplacianDeformer&) = delete;

    // Binds the mesh (not owned), drops every constraint and rebuilds the
    // vertex records from the mesh as it is now.
    void SetMesh(VFTriangleMesh* pMesh) override;
    // Constrains every boundary vertex, in increasing id order, to its current position.
    void FixBoundary(float fWeight) override;
    // Drops every constraint; the next Solve rebuilds the system.
    void ClearConstraints() override;
    // One record per vertex: an existing record gets the new target (and
    // weight). A new vertex or a changed weight makes the next Solve rebuild
    // and refactorise; a target change alone keeps the factor. A vertex id
    // outside the bound mesh is reported and ignored.
    void SetPositionConstraint(int nVertex, const Wm4::Vector3f& vTarget, float fWeight) override;
    // Frames are not used by this deformer.
    void SetFrameConstraint(int nVertex, const Frame3f& frame, float fWeight) override;
    // Origin at the vertex, Z along its area-weighted normal, X along the edge
    // to the reference neighbour projected into the tangent plane (a zero X
    // axis for a vertex without neighbours). The default frame for an id
    // outside the bound mesh.
    Frame3f GetVertexFrame(unsigned vID) override;
    // Writes the solved positions into the mesh (normals are not touched).
    bool Solve() override;
    void DebugRender() override;

    // Each setter rebuilds the records (bringing back the offsets of the
    // current positions) when the value changes.
    void SetWeightType(int nType);
    int GetWeightType() const { return m_nWeightType; }
    void SetAreaWeightMode(int nMode);
    int GetAreaWeightMode() const { return m_nAreaWeightMode; }
    // Stores both and rebuilds the records whatever the old values.
    void SetWeightModes(int nWeightType, int nAreaWeightMode);
    // SetPositionConstraint for every constraint of the other deformer, in its order.
    void CopyConstraints(const LaplacianDeformer& other);

    // Zero offsets (with bSkipBoundary, boundary vertices keep theirs).
    void ClearVertexOffsets(bool bSkipBoundary);
    // Puts every constrained vertex exactly on its target.
    void ApplyPositionConstraints();

    const std::vector<PositionConstraint>& GetConstraints() const { return m_vConstraints; }
    const std::vector<VertexInfo>& GetVertexInfo() const { return m_vVertexInfo; }
    // Factorisations of the system so far (each rebuild allows one).
    unsigned GetFactorizationCount() const;

private:
    void UpdateVertexInfo();
    void UpdateSystem();
    void UpdateRHS();

    VFTriangleMesh* m_pMesh;
    int m_nWeightType;
    int m_nAreaWeightMode;
    std::vector<VertexInfo> m_vVertexInfo;
    int m_nNeighbourTotal;
    std::vector<PositionConstraint> m_vConstraints;
    // Position in m_vConstraints of each vertex's record, -1 for none (grown
    // on demand): a whole selection of a 200k model constrains every vertex,
    // and finding the record by a scan made that quadratic.
    std::vector<int> m_vConstraintOfVertex;
    struct System;  // matrices, right-hand side and solver
    std::unique_ptr<System> m_pSystem;
    bool m_bUpToDate;
};

}  // namespace xgm
