#pragma once
// BorrowedFlagBit: a scoped loan of one triangle or vertex flag bit of a mesh
// to one marking pass, and the marks the pass reads and writes through it.
//
// The mesh lends each bit to one pass at a time. A pass that finds its bit
// already lent out (a caller holding it across the call) gets the mesh's own
// assertion; the guard then reports false from Acquired() and the pass uses
// the bit all the same, reporting that with its own assertion text. The bit
// goes back when the guard ends, on every path out of the pass, exceptions
// included. Neither taking nor giving back clears the bit on the elements:
// a pass clears what it reads.

namespace xgm {

class VFTriangleMesh;

// The elements whose flag words a guard borrows from.
enum class FlagBitElements { Triangles, Vertices };

// What a guard does at its end with a bit that was already lent out when it
// began: give it back as well (the pass ends the loan in any case), or leave
// it with whoever holds it.
enum class HeldBitAtEnd { Release, LeaveHeld };

template <FlagBitElements Elements>
class BorrowedFlagBit
{
public:
    BorrowedFlagBit(VFTriangleMesh& mesh, unsigned nBit, HeldBitAtEnd atEnd = HeldBitAtEnd::Release);
    ~BorrowedFlagBit();
    BorrowedFlagBit(const BorrowedFlagBit&) = delete;
    BorrowedFlagBit& operator=(const BorrowedFlagBit&) = delete;

    // False when the bit was already lent out.
    bool Acquired() const { return m_bAcquired; }
    VFTriangleMesh& GetMesh() const { return m_mesh; }
    unsigned GetBit() const { return m_nBit; }

    // The bit on one live element.
    bool IsSet(unsigned nID) const;
    void Set(unsigned nID);
    void Clear(unsigned nID);
    // Clears the bit on every live element.
    void ClearAll();

private:
    VFTriangleMesh& m_mesh;
    unsigned m_nBit;
    bool m_bAcquired;
    HeldBitAtEnd m_atEnd;
};

using BorrowedTriangleBit = BorrowedFlagBit<FlagBitElements::Triangles>;
using BorrowedVertexBit = BorrowedFlagBit<FlagBitElements::Vertices>;

extern template class BorrowedFlagBit<FlagBitElements::Triangles>;
extern template class BorrowedFlagBit<FlagBitElements::Vertices>;

}  // namespace xgm
