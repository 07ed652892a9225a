// The graph's walks: paths (nodes and the edges between them) and node chains.
// Both consume the edges of a working set keyed by the (from, to) pair, so
// every edge is walked at most once and every walk ends.

#include <algorithm>
#include <map>
#include <utility>

#include "base/DebugAssert.h"
#include "fabrication/SupportPostGraph.h"

namespace xgm {

namespace {

typedef SupportPostGraph::Node Node;
typedef SupportPostGraph::NodeHandle NodeHandle;
typedef SupportPostGraph::Edge Edge;
typedef std::pair<const Node*, const Node*> NodePair;

// The edges not walked yet. The keys are only looked up, never iterated, so
// their address order shapes no result.
class WorkingSet
{
public:
    // The first edge of a pair is the one kept.
    void Insert(Edge& edge) { m_mEdges.emplace(Key(edge.hFrom, edge.hTo), &edge); }
    void Erase(const Edge& edge) { m_mEdges.erase(Key(edge.hFrom, edge.hTo)); }
    // The edge of the pair, taken out of the set; null when it is not there.
    Edge* Take(NodeHandle hFrom, NodeHandle hTo)
    {
        const auto it = m_mEdges.find(Key(hFrom, hTo));
        if (it == m_mEdges.end()) {
            return nullptr;
        }
        Edge* pEdge = it->second;
        m_mEdges.erase(it);
        return pEdge;
    }

private:
    static NodePair Key(NodeHandle hFrom, NodeHandle hTo) { return NodePair(&*hFrom, &*hTo); }

    std::map<NodePair, Edge*> m_mEdges;
};

}  // namespace

void SupportPostGraph::ExtractPaths(std::vector<Path>& vPaths, bool bSplitAtJunctions)
{
    // Braces are paths of their own; tips that end in nothing carry no path.
    std::vector<Edge*> vBraces;
    WorkingSet working;
    for (Edge& edge : vEdges) {
        if (edge.nKind == 1) {
            vBraces.push_back(&edge);
        } else if (!edge.hFrom->bIsTip || (ContinuesDown(*edge.hFrom) && ContinuesDown(*edge.hTo))) {
            working.Insert(edge);
        }
    }

    // The tips from the highest to the lowest; the lowest is taken first.
    std::vector<NodeHandle> vStarts;
    for (NodeHandle h = Nodes.begin(); h != Nodes.end(); ++h) {
        if (h->bIsTip) {
            vStarts.push_back(h);
        }
    }
    std::stable_sort(vStarts.begin(), vStarts.end(), TopOrder());

    // Walks down the next nodes from the path's last node while the edges are unused.
    const auto walk = [&](Path& path, bool bSplit) {
        for (;;) {
            const NodeHandle hCur = path.vNodes.back();
            const NodeHandle hNext = hCur->hNext;
            if (hNext == None()) {
                return;
            }
            Edge* pEdge = working.Take(hCur, hNext);
            if (pEdge == nullptr) {
                return;
            }
            path.vNodes.push_back(hNext);
            path.vEdges.push_back(pEdge);
            if (bSplit && hNext->vParents.size() >= 2) {
                vStarts.push_back(hNext);
                return;
            }
        }
    };

    while (!vStarts.empty()) {
        const NodeHandle hStart = vStarts.back();
        vStarts.pop_back();
        lgASSERT_AS(hStart->hNext == None() || hStart->fY != hStart->hNext->fY, "hCur->fY != hNext->fY");
        Path path;
        path.vNodes.push_back(hStart);
        walk(path, bSplitAtJunctions);
        if (path.vNodes.size() >= 2) {
            vPaths.push_back(std::move(path));
        }
    }

    for (auto itOwner = vBranchOwners.rbegin(); itOwner != vBranchOwners.rend(); ++itOwner) {
        const NodeHandle hOwner = *itOwner;
        for (const NodeHandle& hBranch : hOwner->vBranches) {
            Path path;
            path.vNodes.push_back(hOwner);
            if (Edge* pEdge = working.Take(hOwner, hBranch)) {
                path.vNodes.push_back(hBranch);
                path.vEdges.push_back(pEdge);
                walk(path, false);
            }
            vPaths.push_back(std::move(path));
        }
    }

    for (Edge* pBrace : vBraces) {
        Path path;
        path.vNodes = {pBrace->hFrom, pBrace->hTo};
        path.vEdges = {pBrace};
        vPaths.push_back(std::move(path));
    }
}

void SupportPostGraph::ExtractNodeChains(std::vector<NodeChain>& vChains)
{
    // Every edge, less the tips that hang in the air.
    WorkingSet working;
    for (Edge& edge : vEdges) {
        working.Insert(edge);
    }
    for (const Edge& edge : vEdges) {
        if (edge.hFrom->bIsTip && !edge.hTo->bIsGround && !edge.hTo->bIsObject &&
            (!ContinuesDown(*edge.hFrom) || !ContinuesDown(*edge.hTo))) {
            working.Erase(edge);
        }
    }

    std::vector<NodeHandle> vStarts;
    for (NodeHandle h = Nodes.begin(); h != Nodes.end(); ++h) {
        if (h->bIsTip) {
            vStarts.push_back(h);
        }
    }

    const auto walk = [&](NodeChain& chain, bool bSplit) {
        for (;;) {
            const NodeHandle hCur = chain.back();
            const NodeHandle hNext = hCur->hNext;
            if (hNext == None() || working.Take(hCur, hNext) == nullptr) {
                return;
            }
            chain.push_back(hNext);
            if (bSplit && hNext->vParents.size() >= 2) {
                vStarts.push_back(hNext);
                return;
            }
        }
    };

    while (!vStarts.empty()) {
        NodeChain chain{vStarts.back()};
        vStarts.pop_back();
        walk(chain, true);
        if (chain.size() >= 2) {
            vChains.push_back(std::move(chain));
        }
    }

    for (auto itOwner = vBranchOwners.rbegin(); itOwner != vBranchOwners.rend(); ++itOwner) {
        const NodeHandle hOwner = *itOwner;
        for (const NodeHandle& hBranch : hOwner->vBranches) {
            NodeChain chain{hOwner};
            if (working.Take(hOwner, hBranch) != nullptr) {
                chain.push_back(hBranch);
                walk(chain, false);
            }
            vChains.push_back(std::move(chain));
        }
    }
}

}  // namespace xgm
