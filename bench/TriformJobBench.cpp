// A 3D print job of a dense scan through the bridge's Print3D: the model
// document written, the ticket merged, the package handed to a service that
// keeps only the sizes. Reported per size: CPU time, the model document's
// size and the peak heap the call took above what was live before it, and
// their ratio (the document is written into one buffer sized up front).
//
//   build/release/bench/triform_job_bench [--benchmark_filter=...]

#include "HeapCounter.h"

#include "triform/Exports.h"
#include "triform/JobPackage.h"
#include "triform/PrintService.h"
#include "triform/ServiceSlot.h"
#include "triform/TicketProvider.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

size_t g_nModelBytes = 0;

class SizeProvider : public triform::TicketProvider
{
public:
    bool GetPrintCapabilities(std::string&) override { return false; }
    bool MergeAndValidateTicket(const std::string& ticket, std::string& merged) override
    {
        merged = ticket;
        return true;
    }
};

class SizePackage : public triform::JobPackage
{
public:
    bool OpenPackageWriter(const std::string&, const std::string&, const std::string& model) override
    {
        g_nModelBytes = model.size();
        return true;
    }
    bool SetModelPrintTicket(const std::string&, const std::string&) override { return true; }
    triform::CloseResult Close() override { return triform::CloseResult::Ok; }
};

class SizeService : public triform::PrintService
{
public:
    bool ReadVersion(triform::OsVersion& version) override
    {
        version.major = 10;
        return true;
    }
    bool ListPrinters3D(std::vector<std::string>& names) override
    {
        names = {"Bench Printer"};
        return true;
    }
    std::unique_ptr<triform::TicketProvider> OpenTicketProvider(const std::string&) override
    {
        return std::make_unique<SizeProvider>();
    }
    std::unique_ptr<triform::JobPackage> CreateJobPackage(const std::string&, const std::string&,
                                                          const std::string&) override
    {
        return std::make_unique<SizePackage>();
    }
};

// A bumpy sphere of radius 40 mm as a scanner gives it: 2 x segments x
// (rings - 1) triangles, every coordinate with its full decimals.
struct Scan
{
    std::vector<double> vertices;
    std::vector<uint64_t> corners;
};

Scan BumpySphere(uint64_t segments, uint64_t rings)
{
    Scan scan;
    std::mt19937 random(11);
    std::uniform_real_distribution<double> bump(-0.05, 0.05);
    scan.vertices = {0, 0, 80};
    for (uint64_t r = 1; r < rings; ++r) {
        const double polar = M_PI * double(r) / double(rings);
        for (uint64_t s = 0; s < segments; ++s) {
            const double azimuth = 2 * M_PI * double(s) / double(segments);
            const double radius = 40 + bump(random);
            scan.vertices.insert(scan.vertices.end(), {radius * std::sin(polar) * std::cos(azimuth),
                                                       radius * std::sin(polar) * std::sin(azimuth),
                                                       40 + radius * std::cos(polar)});
        }
    }
    scan.vertices.insert(scan.vertices.end(), {0, 0, 0});
    const uint64_t south = scan.vertices.size() / 3 - 1;
    auto at = [&](uint64_t r, uint64_t s) { return 3 * (1 + (r - 1) * segments + s % segments); };
    for (uint64_t s = 0; s < segments; ++s) {
        scan.corners.insert(scan.corners.end(), {0, at(1, s), at(1, s + 1)});
        scan.corners.insert(scan.corners.end(), {3 * south, at(rings - 1, s + 1), at(rings - 1, s)});
    }
    for (uint64_t r = 1; r + 1 < rings; ++r) {
        for (uint64_t s = 0; s < segments; ++s) {
            scan.corners.insert(scan.corners.end(), {at(r, s), at(r + 1, s), at(r + 1, s + 1)});
            scan.corners.insert(scan.corners.end(), {at(r, s), at(r + 1, s + 1), at(r, s + 1)});
        }
    }
    return scan;
}

// Argument: the number of triangles, in thousands (rings = segments / 2 + 1).
void BM_Print3D_Job(benchmark::State& state)
{
    const uint64_t segments = uint64_t(std::lround(std::sqrt(double(state.range(0)) * 1000)));
    const Scan scan = BumpySphere(segments, segments / 2 + 1);
    triform::ReplacePrintService(std::make_unique<SizeService>());
    const double placements[] = {0, 0, 90, 0};
    size_t peak = 0;
    for (auto _ : state) {
        const size_t before = g_nLiveBytes.load();
        g_nPeakBytes = before;
        const bool printed =
            Print3D("Bench Printer", 1, 2, placements, scan.vertices.size() / 3, scan.vertices.data(),
                    scan.corners.size() / 3, scan.corners.data(), 100, 75, false, false, false);
        peak = std::max(peak, g_nPeakBytes.load() - before);
        if (!printed) {
            state.SkipWithError("Print3D refused the job");
        }
    }
    triform::ReplacePrintService(nullptr);
    state.counters["triangles"] = double(scan.corners.size() / 3);
    state.counters["output_MB"] = double(g_nModelBytes) / 1e6;
    state.counters["peak_MB"] = double(peak) / 1e6;
    state.counters["peak_per_output"] = double(peak) / double(g_nModelBytes);
}
BENCHMARK(BM_Print3D_Job)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
