// Speed of the undo history: pushing within a memory budget (compaction runs
// in bursts and should keep a push O(1) amortized) and stepping over long
// histories with undo and redo.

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

// Undo all, then redo all, over N interactions that hold no memory (parameter
// changes), which the byte budget never crops.
void BM_UndoRedoAll(benchmark::State& state)
{
    const int64_t n = state.range(0);
    auto pTarget = std::make_shared<NullTarget>();
    fc::ActionHistory history(pTarget, pTarget);
    history.SetUndoBudget(fc::ActionHistory::DefaultUndoBudget);
    for (int64_t i = 0; i < n; ++i) {
        PushInteraction(history, 0);
    }
    for (auto _ : state) {
        while (history.CanUndo()) {
            history.Undo(false);
        }
        while (history.CanRedo()) {
            history.Redo(false);
        }
    }
    state.SetItemsProcessed(state.iterations() * n * 2);
}
BENCHMARK(BM_UndoRedoAll)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond);

}  // namespace
