// libFuzzer target over the support graph's stored record
// (SupportPostGraph::Restore) and the support graph element's blob
// (SupportPostGraphElement::Restore, a presence byte and the record).
//
// The input is read both ways, each once in break mode 0 and once in break
// mode 1, where the serializer's strict assertions throw; nothing may escape
// Restore in either mode. The harness checks:
//  - both modes agree (result, cursor, what the graph or element stores);
//  - the cursor never passes the input's end;
//  - what was restored stores, restores into a new graph and stores the same
//    bytes again, and survives the graph's walks and edits.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "AnalysisTools/SupportPostGraphElement.h"
#include "FuzzCheck.h"
#include "base/BinarySerializer.h"
#include "base/DebugAssert.h"
#include "fabrication/SupportPostGraph.h"

namespace {

std::vector<unsigned char> GraphBytes(const xgm::SupportPostGraph& graph)
{
    xgm::BinarySerializer serializer;
    graph.Store(serializer);
    return serializer.GetBuffer();
}

// The round trip and the walks over a restored graph.
void CheckRestoredGraph(xgm::SupportPostGraph& graph, const std::vector<unsigned char>& vStored)
{
    xgm::SupportPostGraph copy;
    xgm::BinarySerializer serializer;
    FUZZ_CHECK(serializer.SetBuffer(vStored));
    FUZZ_CHECK(copy.Restore(serializer));
    FUZZ_CHECK(serializer.GetCursor() == serializer.GetSize());
    FUZZ_CHECK(GraphBytes(copy) == vStored);

    std::vector<xgm::SupportPostGraph::Path> vPaths;
    graph.ExtractPaths(vPaths, true);
    std::vector<xgm::SupportPostGraph::NodeChain> vChains;
    graph.ExtractNodeChains(vChains);
    graph.AssignTreeIDs();
    if (!graph.Nodes.empty()) {
        graph.FindChainEnd(graph.Nodes.begin());
        graph.IsBelow(graph.Nodes.begin(), std::prev(graph.Nodes.end()));
    }
}

FuzzRestoreOutcome RestoreGraph(const uint8_t* pData, size_t nSize, int nBreakMode, bool bFullChecks)
{
    lgSetBreakMode(nBreakMode);
    xgm::SupportPostGraph graph;
    xgm::BinarySerializer serializer;
    FUZZ_CHECK(serializer.SetBuffer(pData, nSize));
    bool bRestored = false;
    try {
        bRestored = graph.Restore(serializer);
    } catch (...) {
        FUZZ_CHECK(!"SupportPostGraph::Restore let an exception escape");
    }
    lgSetBreakMode(0);

    FUZZ_CHECK(serializer.GetCursor() <= nSize);
    FuzzRestoreOutcome outcome{bRestored, serializer.GetCursor(), GraphBytes(graph)};
    if (bRestored && bFullChecks) {
        CheckRestoredGraph(graph, outcome.stored);
    }
    return outcome;
}

FuzzRestoreOutcome RestoreElement(const uint8_t* pData, size_t nSize, int nBreakMode, bool bFullChecks)
{
    lgSetBreakMode(nBreakMode);
    fc::SupportPostGraphElement element;
    xgm::BinarySerializer serializer;
    FUZZ_CHECK(serializer.SetBuffer(pData, nSize));
    bool bRestored = false;
    try {
        bRestored = element.Restore(serializer);
    } catch (...) {
        FUZZ_CHECK(!"SupportPostGraphElement::Restore let an exception escape");
    }
    lgSetBreakMode(0);

    FUZZ_CHECK(serializer.GetCursor() <= nSize);
    xgm::BinarySerializer stored;
    element.Store(stored);
    FuzzRestoreOutcome outcome{bRestored, serializer.GetCursor(), stored.GetBuffer()};
    if (bRestored && bFullChecks) {
        FUZZ_CHECK(!outcome.stored.empty());
        if (element.GetGraph()) {
            CheckRestoredGraph(*element.GetGraph(), GraphBytes(*element.GetGraph()));
        } else {
            FUZZ_CHECK(outcome.stored == std::vector<unsigned char>{0});
        }
    }
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    FuzzCheckBothBreakModes(RestoreGraph, pData, nSize);
    FuzzCheckBothBreakModes(RestoreElement, pData, nSize);
    return 0;
}
