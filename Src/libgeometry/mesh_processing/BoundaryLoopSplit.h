#pragma once
// Splitting of boundary vertex loops that pass through a vertex more than
// once (bow-tie or pinched holes) into simple loops, each oriented along the
// winding of the triangles on its edges. A loop is a vector of vertex ids
// joined by boundary edges, the last back to the first.

#include <vector>

namespace xgm {

class VFTriangleMesh;

namespace BoundaryLoopSplit {

// Takes the loop (the caller's vector is left empty) and appends one or more
// simple, oriented loops: the outer loop first, the pinched-off loops after it.
void SplitLoop(const VFTriangleMesh& mesh, std::vector<unsigned>& vLoop, std::vector<std::vector<unsigned>>& vOut);
// SplitLoop on each loop in order, then empties the input.
void SplitLoops(const VFTriangleMesh& mesh, std::vector<std::vector<unsigned>>& vLoops,
                std::vector<std::vector<unsigned>>& vOut);
// Splits at the first two occurrences of v: loop 1 is the outer part (through
// v, still holding any further occurrence of it), loop 2 the inner part
// starting at v. A loop that does not hold v twice goes whole into loop 1.
void SplitAtVertex(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop, unsigned v,
                   std::vector<unsigned>& vLoop1, std::vector<unsigned>& vLoop2);
// The first id that occurs again later, or IMesh::InvalidID.
unsigned FindRepeatedVertex(const std::vector<unsigned>& vLoop);
// Reverses the loop when its first two ids run against the winding of the
// triangle on their edge. False, loop unchanged, when the loop has fewer than
// two ids, the two are not joined by an edge, or its triangle does not hold
// them in sequence.
bool OrientLoop(const VFTriangleMesh& mesh, std::vector<unsigned>& vLoop);

}  // namespace BoundaryLoopSplit

}  // namespace xgm
