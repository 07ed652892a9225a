/*
 * Derives point counts for index-only meshes and chains loose segments into polygons. The chaining
 * first builds a table of the segments at each point, then walks from segment to segment through
 * points that have exactly two. One pass takes the chains that begin at ends and branch points, a
 * second takes the loops that remain. Both passes share a list of used flags, so a segment lands
 * in one polygon, and the first pass must finish before the second.
 */
#include "quill/TriangleMesh.h"

#include "quill/Debug.h"

#include <algorithm>
#include <vector>

namespace quill {

QUILL_DEFINE_TYPE(TriangleMesh, "TriangleMesh");
QUILL_DEFINE_TYPE(SegmentMesh, "SegmentMesh");

namespace {

// The count is the highest index plus one, not the number of distinct points: a single triangle
// (0, 1, 5) gives 6. An empty list gives 0.
template <int d>
int count_nodes(const Array<Vector<int, d>>& elements, const char* function)
{
    int nodes = 0;
    for (const auto& e : elements) {
        for (int i = 0; i < d; ++i) {
            if (e[i] < 0) debug::assertion_failed(function, __FILE__, __LINE__, "index>=0", nullptr);
            nodes = std::max(nodes, e[i] + 1);
        }
    }
    return nodes;
}

}  // namespace

TriangleMesh::TriangleMesh(const Array<Vector<int, 3>>& elements)
    : elements(elements), m_nodes(count_nodes(elements, "quill::TriangleMesh::TriangleMesh"))
{
}

SegmentMesh::SegmentMesh(const Array<Vector<int, 2>>& elements)
    : elements(elements), m_nodes(count_nodes(elements, "quill::SegmentMesh::SegmentMesh"))
{
}

namespace {

/// The segments at each point, both directions, in segment order.
struct SegmentIncidence
{
    explicit SegmentIncidence(const SegmentMesh& mesh)
        : start(mesh.nodes() + 1, 0)
    {
        for (const auto& s : mesh.elements) {
            // Counts are stored one place up so that the running sum turns them into start
            // offsets. Segments (0,1) and (1,2) give start = 0, 1, 3, 4 and segments = 0, 0, 1, 1.
            ++start[s[0] + 1];
            ++start[s[1] + 1];
        }
        for (size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
        segments.resize(start.back());
        // A moving write position per point; start itself has to stay intact for lookups.
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (int k = 0; k < mesh.elements.size(); ++k) {
            segments[fill[mesh.elements[k][0]]++] = k;
            segments[fill[mesh.elements[k][1]]++] = k;
        }
    }
    int degree(int p) const { return start[p + 1] - start[p]; }

    // The segments at point p are segments[start[p]] up to, but not including, segments[start[p +
    // 1]].
    std::vector<int> start;
    std::vector<int> segments;
};

/// Follows unused segments from `from` along segment `k`, as long as the
/// point reached has exactly two segments and the walk has not come back to
/// `stop`; returns the points visited, `from` first.
std::vector<int> walk_chain(const SegmentMesh& mesh, const SegmentIncidence& at, std::vector<char>& used, int k,
                            int from, int stop)
{
    std::vector<int> points{from};
    int p = from;
    for (;;) {
        used[k] = 1;
        const auto& s = mesh.elements[k];
        const int q = s[0] == p ? s[1] : s[0];
        if (q == stop || at.degree(q) != 2) {
            points.push_back(q);
            return points;
        }
        points.push_back(q);
        int next = -1;
        for (int i = at.start[q]; i < at.start[q + 1]; ++i) {
            // The segment just walked is already marked used, so at a point with two segments this
            // finds the other one.
            if (!used[at.segments[i]]) next = at.segments[i];
        }
        if (next < 0) return points;
        p = q;
        k = next;
    }
}

}  // namespace

Tuple<Nested<int>, Nested<int>> SegmentMesh::polygons() const
{
    const SegmentIncidence at(*this);
    std::vector<char> used(elements.size(), 0);
    std::vector<std::vector<int>> closed, open;

    // Chains start at the points that are not inside a simple loop: ends and
    // branch points. What is left afterwards are simple loops.
    for (int k = 0; k < elements.size(); ++k) {
        if (used[k]) continue;
        const int a = elements[k][0], b = elements[k][1];
        // A segment from a point to itself counts twice at that point and could pass for a loop.
        // Testing a == b here puts it among the open chains as [a, a].
        if (at.degree(a) != 2 || a == b) {
            open.push_back(walk_chain(*this, at, used, k, a, a));
        } else if (at.degree(b) != 2) {
            // The walk starts at the end b, so it is reversed to run in the direction of segment
            // k. With segments (1,2) and (0,1), the walk gives 2, 1, 0 and the chain becomes 0, 1,
            // 2.
            std::vector<int> chain = walk_chain(*this, at, used, k, b, b);
            std::reverse(chain.begin(), chain.end());
            open.push_back(std::move(chain));
        }
    }
    for (int k = 0; k < elements.size(); ++k) {
        if (used[k]) continue;
        // The loop starts at the first point of its lowest-numbered segment and runs in that
        // segment's direction, ending when it meets that point again.
        std::vector<int> loop = walk_chain(*this, at, used, k, elements[k][0], elements[k][0]);
        if (loop.size() > 1 && loop.back() == loop.front()) {
            loop.pop_back();
            closed.push_back(std::move(loop));
        } else {
            open.push_back(std::move(loop));
        }
    }
    return Tuple<Nested<int>, Nested<int>>(Nested<int>::from_lists(closed), Nested<int>::from_lists(open));
}

}  // namespace quill
