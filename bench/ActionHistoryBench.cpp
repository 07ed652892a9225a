// Speed of the undo history: pushing within a memory budget (compaction runs
// in bursts and should keep a push O(1) amortized) and one undo / redo step
// at the end of long histories.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "Core/ActionHistory.h"
#include "Core/HistoryActionTargets.h"
#include "Core/HistoryNode.h"

namespace {

// A scene change holding some memory; applying it does nothing.
class SizedNode : public fc::HistoryNode
{
public:
    explicit SizedNode(uint64_t nBytes) : m_nBytes(nBytes) {}
    int32_t GetType() const override { return fc::ApplicationState; }
    std::string Describe() const override { return "[Bench - Sized Change]"; }
    uint64_t GetSizeBytes() const override { return m_nBytes; }

private:
    uint64_t m_nBytes;
};

class NullTarget : public fc::IToolActionTarget, public fc::ISceneActionTarget
{
public:
    bool HasActiveTool() override { return false; }
    int32_t GetActiveToolType() override { return 0; }
    bool IsActiveToolTransient() override { return false; }
    void UndoToolAction(const std::shared_ptr<fc::HistoryNode>&) override {}
    void RedoToolAction(const std::shared_ptr<fc::HistoryNode>&) override {}
    void UndoSceneAction(const std::shared_ptr<fc::HistoryNode>& pNode) override { benchmark::DoNotOptimize(pNode); }
    void RedoSceneAction(const std::shared_ptr<fc::HistoryNode>& pNode) override { benchmark::DoNotOptimize(pNode); }
};

void PushInteraction(fc::ActionHistory& history, uint64_t nBytes)
{
    history.PushActionNode(std::make_shared<fc::ActionHistoryNode>(fc::SceneAction, std::make_shared<SizedNode>(nBytes)));
    history.PushInteractionGuard();
}

// N interactions of 4 kB each into a 1 MB budget: the history settles at a
// few hundred entries and crops every ~128 pushes.
void BM_PushWithinBudget(benchmark::State& state)
{
    const int64_t n = state.range(0);
    auto pTarget = std::make_shared<NullTarget>();
    for (auto _ : state) {
        fc::ActionHistory history(pTarget, pTarget);
        history.SetUndoBudget(1 << 20);
        for (int64_t i = 0; i < n; ++i) {
            PushInteraction(history, 4096);
        }
        benchmark::DoNotOptimize(history.GetTotalBytes());
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_PushWithinBudget)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

// One undo and one redo at the end of a history of N interactions that hold
// no memory (parameter changes, which the byte budget never crops). Each undo
// first writes the whole list to the debug output, so a step costs O(N).
void BM_UndoRedoStep(benchmark::State& state)
{
    const int64_t n = state.range(0);
    auto pTarget = std::make_shared<NullTarget>();
    fc::ActionHistory history(pTarget, pTarget);
    history.SetUndoBudget(fc::ActionHistory::DefaultUndoBudget);
    for (int64_t i = 0; i < n; ++i) {
        PushInteraction(history, 0);
    }
    for (auto _ : state) {
        history.Undo(false);
        history.Redo(false);
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_UndoRedoStep)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

}  // namespace
