/*
 * Implements the scoped loan once for both element kinds and leaves the choice of mesh calls to
 * FlagCalls, resolved at compile time. The constructor takes the bit and remembers whether that
 * succeeded; the destructor uses this to decide on the return. In between, the marking methods go
 * straight to the mesh and do not look at the result.
 */
#include "mesh/core/BorrowedFlagBit.h"

#include "mesh/core/VFTriangleMesh.h"

namespace xgm {

namespace {

// The mesh's calls for one kind of element.
template <FlagBitElements Elements>
struct FlagCalls;

template <>
struct FlagCalls<FlagBitElements::Triangles>
{
    // The mesh's triangle calls for lending carry no element name, unlike the vertex ones below.
    static bool Acquire(VFTriangleMesh& mesh, unsigned nBit) { return mesh.AcquireFlagBit(nBit); }
    static void Release(VFTriangleMesh& mesh, unsigned nBit) { mesh.ReleaseFlagBit(nBit); }
    static bool IsSet(const VFTriangleMesh& mesh, unsigned nID, unsigned nBit)
    {
        return mesh.IsTriangleFlagSet(nID, nBit);
    }
    static void Set(VFTriangleMesh& mesh, unsigned nID, unsigned nBit) { mesh.SetTriangleFlag(nID, nBit); }
    static void Clear(VFTriangleMesh& mesh, unsigned nID, unsigned nBit) { mesh.ClearTriangleFlag(nID, nBit); }
    static void ClearAll(VFTriangleMesh& mesh, unsigned nBit) { mesh.ClearTriangleFlagBit(nBit); }
};

template <>
struct FlagCalls<FlagBitElements::Vertices>
{
    static bool Acquire(VFTriangleMesh& mesh, unsigned nBit) { return mesh.AcquireVertexFlagBit(nBit); }
    static void Release(VFTriangleMesh& mesh, unsigned nBit) { mesh.ReleaseVertexFlagBit(nBit); }
    static bool IsSet(const VFTriangleMesh& mesh, unsigned nID, unsigned nBit)
    {
        return mesh.IsVertexFlagSet(nID, nBit);
    }
    static void Set(VFTriangleMesh& mesh, unsigned nID, unsigned nBit) { mesh.SetVertexFlag(nID, nBit); }
    static void Clear(VFTriangleMesh& mesh, unsigned nID, unsigned nBit) { mesh.ClearVertexFlag(nID, nBit); }
    static void ClearAll(VFTriangleMesh& mesh, unsigned nBit) { mesh.ClearVertexFlagBit(nBit); }
};

}  // namespace

// A refused loan does not throw: the result is kept in m_bAcquired for Acquired() and for the
// destructor.
template <FlagBitElements Elements>
BorrowedFlagBit<Elements>::BorrowedFlagBit(VFTriangleMesh& mesh, unsigned nBit, HeldBitAtEnd atEnd)
    : m_mesh(mesh), m_nBit(nBit), m_bAcquired(FlagCalls<Elements>::Acquire(mesh, nBit)), m_atEnd(atEnd)
{
}

template <FlagBitElements Elements>
BorrowedFlagBit<Elements>::~BorrowedFlagBit()
{
    // Only a refused loan with LeaveHeld skips the release. With Release, the default, a bit that
    // a caller already held is given back here too, so the caller's loan ends with this guard.
    if (m_bAcquired || m_atEnd == HeldBitAtEnd::Release) {
        FlagCalls<Elements>::Release(m_mesh, m_nBit);
    }
}

template <FlagBitElements Elements>
bool BorrowedFlagBit<Elements>::IsSet(unsigned nID) const
{
    return FlagCalls<Elements>::IsSet(m_mesh, nID, m_nBit);
}

template <FlagBitElements Elements>
void BorrowedFlagBit<Elements>::Set(unsigned nID)
{
    FlagCalls<Elements>::Set(m_mesh, nID, m_nBit);
}

template <FlagBitElements Elements>
void BorrowedFlagBit<Elements>::Clear(unsigned nID)
{
    FlagCalls<Elements>::Clear(m_mesh, nID, m_nBit);
}

template <FlagBitElements Elements>
void BorrowedFlagBit<Elements>::ClearAll()
{
    // If a caller holds the same bit, its marks are wiped as well.
    FlagCalls<Elements>::ClearAll(m_mesh, m_nBit);
}

// The member definitions are visible only here, so these instantiations supply the code that the
// header declares extern. Another element kind would need its own FlagCalls specialization, an
// instantiation here and the matching extern line.
template class BorrowedFlagBit<FlagBitElements::Triangles>;
template class BorrowedFlagBit<FlagBitElements::Vertices>;

}  // namespace xgm
