// AMF colour formulas are evaluated once per channel per point of a coloured
// mesh. The same formula over 10M points, through our compiled word programs
// and through muparser's bytecode, side by side.

#include "quill/amf_format/Expression.h"
#include "quill/amf_format/Texture.h"

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <string>
#include <vector>

namespace {

constexpr int points = 10000000;
const char* const formula = "x*0.5+0.25";

void BM_AmfExpressionEvaluate(benchmark::State& state)
{
    const quill::AMFExpression e{std::string(formula)};
    const auto textures = quill::make_ref<quill::AMFTextures>();
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < points; ++i) {
            sum += e.evaluate(i * 1e-7, 0.5, 0.25, 0, 0, 0, *textures);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(BM_AmfExpressionEvaluate)->Unit(benchmark::kMillisecond);

void BM_MuparserEvaluate(benchmark::State& state)
{
    mu::Parser parser;
    double x = 0;
    parser.DefineVar("x", &x);
    parser.SetExpr(formula);
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < points; ++i) {
            x = i * 1e-7;
            sum += parser.Eval();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(BM_MuparserEvaluate)->Unit(benchmark::kMillisecond);

// A formula with noise and a texture, as AMF colours use them.
void BM_AmfExpressionEvaluateNoiseAndTexture(benchmark::State& state)
{
    const quill::AMFExpression e{std::string("tex(1,x,y)*0.5 + rand(x,y,z)*0.5")};
    const auto textures = quill::make_ref<quill::AMFTextures>();
    auto texture = quill::make_ref<quill::AMFTexture>(1, 64, 64, 1, "grayscale", true);
    texture->data.assign(64 * 64, '\x7f');
    textures->emplace(1, texture);
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < points / 10; ++i) {
            sum += e.evaluate(i * 1e-5, 0.5, 0.25, 0, 0, 0, *textures);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * points / 10);
}
BENCHMARK(BM_AmfExpressionEvaluateNoiseAndTexture)->Unit(benchmark::kMillisecond);

}  // namespace
