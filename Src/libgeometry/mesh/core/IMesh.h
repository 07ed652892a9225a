#pragma once
// The mesh interface that generators, renderers, spatial structures and mesh
// utilities accept, and the per-vertex UV and scalar sets every mesh carries.
//
// Elements are addressed by 32-bit ids; IMesh::InvalidID marks a missing
// element everywhere (a boundary edge's absent triangle, a failed search, an
// unset map entry). Live ids need not be dense: walk them with IVtxIterator and
// ITriIterator, or test them with IsVertex() / IsTriangle().

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/spvector.h"
#include "mesh/core/IPointSet.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class IMesh : public IPointSet
{
public:
    static constexpr unsigned InvalidID = 0xFFFFFFFFu;

    // Sparse per-vertex UV coordinates: only the vertices given a value have an
    // entry. Kept apart from the vertex records and never updated by vertex
    // removal: an entry of a removed vertex stays until overwritten or cleared.
    class UVSet
    {
    public:
        UVSet() = default;
        virtual ~UVSet() {}

        // False when the vertex has no entry (uv is then left alone).
        bool GetUV(unsigned vID, Wm4::Vector2f& uv) const;
        // The UVs of three vertices in order; false at the first one without an
        // entry (the earlier outputs are already written).
        bool GetTriUVs(const unsigned nVertices[3], Wm4::Vector2f uv[3]) const;
        // Needs the bucket of vID to exist already (Initialize).
        void SetUV(unsigned vID, const Wm4::Vector2f& uv);
        // Grows the bucket table when vID lies beyond it, then sets the entry.
        void SetUVAndGrow(unsigned vID, const Wm4::Vector2f& uv);
        // Empties the set and sizes its bucket table for the vertex ids of mesh.
        void Initialize(const IPointSet& mesh);
        // Removes every entry; the buckets stay.
        void Clear();

        size_t GetEntryCount() const { return m_vUVs.size(); }
        size_t GetBucketCount() const { return m_vUVs.GetBucketCount(); }

    private:
        spvector<Wm4::Vector2f> m_vUVs;
    };

    // Sparse per-vertex float values, with the same rules as UVSet.
    class ScalarSet
    {
    public:
        ScalarSet() = default;
        virtual ~ScalarSet() {}

        bool GetScalar(unsigned vID, float& fValue) const;
        bool GetTriScalars(const unsigned nVertices[3], float fValues[3]) const;
        // Needs the bucket of vID to exist already (Initialize).
        void SetScalar(unsigned vID, float fValue);
        // Empties the set and sizes its bucket table for the vertex ids of mesh.
        void Initialize(const IPointSet& mesh);
        void Clear();

        size_t GetEntryCount() const { return m_vValues.size(); }
        size_t GetBucketCount() const { return m_vValues.GetBucketCount(); }

    private:
        spvector<float> m_vValues;
    };

    // Visitor of ForEachVertexTriangle and ForEachVertexEdge.
    class NeighborTriCallback
    {
    public:
        virtual ~NeighborTriCallback() {}
        virtual void OnBegin() {}
        virtual void OnItem(unsigned nID) = 0;
        virtual void OnEnd() {}
    };

    // Caller-held state of a walk over one vertex's triangles, edges or
    // neighbours (BeginVtxTriangles / GetNextVtxTriangle and the edge forms).
    // Zero it, store the vertex id, then call the Begin operation.
    struct VtxNbrIterator
    {
        unsigned vID = 0;
        const void* pData = nullptr;  // the vertex's adjacency record; null when its list is empty
        // 0: the walk is over; 1..7: the next entry is inline entry nPosition - 1;
        // 8: the next entry is the head of the overflow chain; 9: pNode is next.
        unsigned nPosition = 0;
        const void* pNode = nullptr;  // next overflow entry while nPosition is 9
    };

    // Walks the live vertex ids of a mesh in ascending order. Holds the mesh and
    // an iteration state that the mesh allocates and interprets; copying an
    // iterator clones the state.
    class IVtxIterator
    {
    public:
        IVtxIterator(const IMesh* pMesh, bool bBegin)
            : m_pMesh(pMesh), m_pState(pMesh->MakeVtxIteratorState(bBegin))
        {
        }
        IVtxIterator(const IVtxIterator& other)
            : m_pMesh(other.m_pMesh),
              m_pState(other.m_pState ? other.m_pMesh->CloneVtxIteratorState(other.m_pState) : nullptr)
        {
        }
        IVtxIterator& operator=(const IVtxIterator& other)
        {
            if (this != &other) {
                if (m_pMesh == other.m_pMesh && m_pState != nullptr && other.m_pState != nullptr) {
                    m_pMesh->CopyVtxIteratorState(m_pState, other.m_pState);
                } else {
                    Release();
                    m_pMesh = other.m_pMesh;
                    m_pState = other.m_pState ? m_pMesh->CloneVtxIteratorState(other.m_pState) : nullptr;
                }
            }
            return *this;
        }
        virtual ~IVtxIterator() { Release(); }

        unsigned operator*() const { return m_pMesh->GetVtxIteratorValue(m_pState); }
        IVtxIterator& operator++()
        {
            m_pMesh->AdvanceVtxIterator(m_pState);
            return *this;
        }
        bool operator==(const IVtxIterator& other) const
        {
            return m_pMesh == other.m_pMesh && m_pMesh->VtxIteratorsEqual(m_pState, other.m_pState);
        }
        bool operator!=(const IVtxIterator& other) const { return !(*this == other); }

    private:
        void Release()
        {
            if (m_pState != nullptr) {
                m_pMesh->FreeVtxIteratorState(m_pState);
                m_pState = nullptr;
            }
        }

        const IMesh* m_pMesh;
        void* m_pState;
    };

    // Walks the live triangle ids of a mesh in ascending order (as IVtxIterator).
    class ITriIterator
    {
    public:
        ITriIterator(const IMesh* pMesh, bool bBegin)
            : m_pMesh(pMesh), m_pState(pMesh->MakeTriIteratorState(bBegin))
        {
        }
        ITriIterator(const ITriIterator& other)
            : m_pMesh(other.m_pMesh),
              m_pState(other.m_pState ? other.m_pMesh->CloneTriIteratorState(other.m_pState) : nullptr)
        {
        }
        ITriIterator& operator=(const ITriIterator& other)
        {
            if (this != &other) {
                if (m_pMesh == other.m_pMesh && m_pState != nullptr && other.m_pState != nullptr) {
                    m_pMesh->CopyTriIteratorState(m_pState, other.m_pState);
                } else {
                    Release();
                    m_pMesh = other.m_pMesh;
                    m_pState = other.m_pState ? m_pMesh->CloneTriIteratorState(other.m_pState) : nullptr;
                }
            }
            return *this;
        }
        virtual ~ITriIterator() { Release(); }

        unsigned operator*() const { return m_pMesh->GetTriIteratorValue(m_pState); }
        ITriIterator& operator++()
        {
            m_pMesh->AdvanceTriIterator(m_pState);
            return *this;
        }
        bool operator==(const ITriIterator& other) const
        {
            return m_pMesh == other.m_pMesh && m_pMesh->TriIteratorsEqual(m_pState, other.m_pState);
        }
        bool operator!=(const ITriIterator& other) const { return !(*this == other); }

    private:
        void Release()
        {
            if (m_pState != nullptr) {
                m_pMesh->FreeTriIteratorState(m_pState);
                m_pState = nullptr;
            }
        }

        const IMesh* m_pMesh;
        void* m_pState;
    };

    IMesh() = default;
    // A mesh owns its sets; copies are made by the concrete mesh classes.
    IMesh(const IMesh&) = delete;
    IMesh& operator=(const IMesh&) = delete;
    // Deletes every UV set and every scalar set.
    ~IMesh() override;

    // The order of the virtual operations below is part of the interface.

    virtual void GetNormal(unsigned vID, Wm4::Vector3f& vNormal) const = 0;
    // The three vertex ids of a triangle, in winding order (no check).
    virtual const unsigned* GetTriangle(unsigned tID) const = 0;
    virtual void GetTriVertices(unsigned tID, Wm4::Vector3d vTri[3], Wm4::Vector3d* pNormals = nullptr) const = 0;
    virtual void GetTriVertices(unsigned tID, Wm4::Vector3f vTri[3], Wm4::Vector3f* pNormals = nullptr) const = 0;
    virtual void GetTriangle(unsigned tID, unsigned nVertices[3]) const = 0;
    virtual unsigned GetTriangleCount() const = 0;
    virtual unsigned GetMaxTriangleID() const = 0;
    virtual bool IsTriangle(unsigned tID) const = 0;
    // Appends the triangles across the edges of tID (the vector is not cleared).
    virtual void GetTriNeighbourTris(unsigned tID, std::vector<unsigned>& vTris) const = 0;

    // Element creation; the defaults refuse.
    virtual unsigned AppendVertex(const Wm4::Vector3f& vPosition, const Wm4::Vector3f* pNormal = nullptr);
    virtual unsigned AppendTriangle(unsigned v1, unsigned v2, unsigned v3);
    virtual bool SetTriangle(unsigned tID, unsigned v1, unsigned v2, unsigned v3);

    // The default empties every UV set.
    virtual void Clear(bool bKeepMemory);

    // Walk over a vertex's triangles; the defaults yield nothing.
    virtual void BeginVtxTriangles(VtxNbrIterator& v) const;
    virtual unsigned GetNextVtxTriangle(VtxNbrIterator& v) const;
    // The default walks the triangle fan around the vertex: true when it is
    // open (or empty), false when it closes.
    virtual bool IsBoundaryVertex(unsigned vID) const;
    virtual void ForEachVertexTriangle(unsigned vID, NeighborTriCallback& callback) const;

    // UV sets, indexed 0, 1, ... in creation order. The set index is not checked.
    virtual bool HasUVSet(unsigned nSet) const;
    virtual unsigned AppendUVSet();
    virtual void InitializeUVSet(unsigned nSet);
    virtual bool GetUV(unsigned vID, unsigned nSet, Wm4::Vector2f& uv) const;
    virtual bool GetTriUVs(unsigned tID, unsigned nSet, Wm4::Vector2f uv[3]) const;
    virtual void SetUV(unsigned vID, unsigned nSet, const Wm4::Vector2f& uv);
    virtual void SetUVAndGrow(unsigned vID, unsigned nSet, const Wm4::Vector2f& uv);
    virtual void ClearUVSet(unsigned nSet);

    // Iteration states of IVtxIterator and ITriIterator.
    virtual void* CloneVtxIteratorState(const void* pState) const = 0;
    virtual void* MakeVtxIteratorState(bool bBegin) const = 0;
    virtual void CopyVtxIteratorState(void* pTo, const void* pFrom) const = 0;
    virtual void FreeVtxIteratorState(void* pState) const = 0;
    virtual void AdvanceVtxIterator(void* pState) const = 0;
    virtual bool VtxIteratorsEqual(const void* pA, const void* pB) const = 0;
    virtual unsigned GetVtxIteratorValue(const void* pState) const = 0;
    virtual void* CloneTriIteratorState(const void* pState) const = 0;
    virtual void* MakeTriIteratorState(bool bBegin) const = 0;
    virtual void CopyTriIteratorState(void* pTo, const void* pFrom) const = 0;
    virtual void FreeTriIteratorState(void* pState) const = 0;
    virtual void AdvanceTriIterator(void* pState) const = 0;
    virtual bool TriIteratorsEqual(const void* pA, const void* pB) const = 0;
    virtual unsigned GetTriIteratorValue(const void* pState) const = 0;

    // Scalar sets, indexed as the UV sets.
    virtual bool HasScalarSet(unsigned nSet) const;
    virtual unsigned AppendScalarSet();
    virtual void InitializeScalarSet(unsigned nSet);
    virtual bool GetScalar(unsigned vID, unsigned nSet, float& fValue) const;
    virtual bool GetTriScalars(unsigned tID, unsigned nSet, float fValues[3]) const;
    virtual void SetScalar(unsigned vID, unsigned nSet, float fValue);
    virtual void ClearScalarSet(unsigned nSet);

    // Direct access to a set (no range check).
    UVSet* GetUVSetPointer(unsigned nSet) { return m_vUVSets[nSet]; }
    const UVSet* GetUVSetPointer(unsigned nSet) const { return m_vUVSets[nSet]; }
    unsigned GetUVSetCount() const { return static_cast<unsigned>(m_vUVSets.size()); }
    unsigned GetScalarSetCount() const { return static_cast<unsigned>(m_vScalarSets.size()); }

    static bool IsValidID(unsigned nID) { return nID != InvalidID; }

protected:
    std::vector<UVSet*> m_vUVSets;
    std::vector<ScalarSet*> m_vScalarSets;
};

}  // namespace xgm
