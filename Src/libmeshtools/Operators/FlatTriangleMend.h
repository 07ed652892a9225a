#pragma once
// The flat triangles a boolean's join leaves in its welded result, mended in
// place: two corners at (nearly) one point have the edge between them
// collapsed (a fin folded out beside it, a corner of three triangles, merged
// away first where it stops that); a cap, its corner on the far edge, has that edge flipped, or
// else the corner merged into the nearer end of that edge. Each edit is made
// only where no triangle turns over or comes out flat itself and the surface
// stays manifold; the edits themselves are the caller's (the boolean's
// working mesh carries UV layers and a change tracker along).

#include <functional>

#include "mesh/core/VFTriangleMesh.h"

namespace xgm {

class FlatTriangleMend
{
public:
    // Flips edge eID; false, changing nothing, where it cannot.
    using FlipEdge = std::function<bool(unsigned eID)>;
    // Merges vertex vErase into its neighbour vKeep, which stays where it
    // is; false, changing nothing, where the surface would not stay manifold.
    using MergeVertex = std::function<bool(unsigned vErase, unsigned vKeep)>;
    // Whether live triangle t is one to mend (flat, and not as an input has it).
    using IsToMend = std::function<bool(unsigned t)>;

    // dHeight: the height below which a triangle counts as flat
    // (MeshBoolean::TriangleIsFlat).
    FlatTriangleMend(const VFTriangleMesh& mesh, double dHeight, FlipEdge flip, MergeVertex merge);

    // A few passes over the mesh's triangles (a mend can leave a neighbour
    // flat in its turn: a row of corners on one line, three corners at one
    // point), mending each that isToMend names.
    void Run(const IsToMend& isToMend);
    // Mends live flat triangle t; false where no edit may be made.
    bool Mend(unsigned t);

    int GetMended() const { return m_nMended; }
    // The triangles to mend left after the last pass.
    int GetLeft() const { return m_nLeft; }

private:
    bool Merge(unsigned vErase, unsigned vKeep) const;
    // Merges one end of the edge a-b, its ends at (nearly) one point, into
    // the other, a fin beside it removed first where that stops the merge.
    bool MergeEdge(unsigned a, unsigned b);
    // Merges away a corner of three triangles across the edge a-b (ends at
    // one point); whether one went.
    bool RemoveFinBeside(unsigned a, unsigned b);
    // Whether merging vErase into vKeep leaves every triangle of vErase that
    // stays facing as before and not flat.
    bool MergeKeepsTrianglesUpright(unsigned vErase, unsigned vKeep) const;

    const VFTriangleMesh& m_Mesh;
    double m_dHeight;
    FlipEdge m_Flip;
    MergeVertex m_Merge;
    int m_nMended = 0;
    int m_nLeft = 0;
};

}  // namespace xgm
