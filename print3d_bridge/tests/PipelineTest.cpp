// Whether the system has the 3D printing pipeline, by version record, and
// what this platform's own service answers.

#include "ScopedFakeService.h"

#include "triform/Exports.h"
#include "triform/PrintService.h"
#include "triform/ServiceSlot.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using triform::ProductType;
using triform_test::FailStep;
using triform_test::ScopedFakeService;

// One row of the table: the version record given to the fake service and the answer expected for
// it.
struct VersionCase
{
    const char* system;
    unsigned major, minor, build;
    ProductType type;
    // The record is still filled in with passing numbers, so only the failed read can turn the
    // answer to false.
    bool readFails;
    bool pipeline;
};

// The rows sit on both sides of each limit: 6.2 counts at build 9200 but not at 8400, and a server
// or domain controller with the same 6.2.9200 does not count, while a server at 10.0 does.
const VersionCase kVersions[] = {
    {"Windows 7", 6, 1, 7601, ProductType::Workstation, false, false},
    {"Windows 8", 6, 2, 9200, ProductType::Workstation, false, true},
    {"Windows 8 preview build", 6, 2, 8400, ProductType::Workstation, false, false},
    {"Server 2012", 6, 2, 9200, ProductType::Server, false, false},
    {"Server 2012 domain controller", 6, 2, 9200, ProductType::DomainController, false, false},
    {"Windows 8.1", 6, 3, 9600, ProductType::Workstation, false, true},
    {"Windows 10", 10, 0, 19045, ProductType::Workstation, false, true},
    {"Server 2019", 10, 0, 17763, ProductType::Server, false, true},
    {"Windows XP", 5, 1, 2600, ProductType::Workstation, false, false},
    {"unreadable version", 10, 0, 19045, ProductType::Workstation, true, false},
};

TEST(Pipeline, FollowsTheVersionRecord)
{
    for (const VersionCase& c : kVersions) {
        SCOPED_TRACE(c.system);
        // A new service for each row, so that a failure set for one row does not reach the next.
        ScopedFakeService service;
        triform::OsVersion version;
        version.major = c.major;
        version.minor = c.minor;
        version.build = c.build;
        version.productType = c.type;
        service->SetVersion(version);
        if (c.readFails) {
            service->FailAt(FailStep::ReadVersion);
        }
        EXPECT_EQ(Is3DPrinterPipelineEnabled(), c.pipeline);
    }
}

// This platform has no pipeline: no printers, no capabilities, no jobs.
TEST(Pipeline, PlatformServiceHasNone)
{
    // Null selects the platform's own service; no fake is put in for this test.
    triform::ReplacePrintService(nullptr);
    EXPECT_FALSE(Is3DPrinterPipelineEnabled());
    EXPECT_EQ(getNum3DPrintersAvailable(), 0);

    char slots[4][256];
    std::memset(slots, '#', sizeof(slots));
    int count = 4;
    get3DPrintersAvailable(slots, &count);
    EXPECT_EQ(count, 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(slots[i][0], '#');
    }

    // The outputs start nonzero and true, so the checks below show that a refused query clears
    // them: left alone, the sum would be 21.
    int width = 7, depth = 7, height = 7;
    bool abs = true, pla = true;
    EXPECT_FALSE(IsPrinter3D("Any Printer", width, depth, height, abs, pla));
    EXPECT_EQ(width + depth + height, 0);
    EXPECT_FALSE(abs || pla);

    // One complete triangle. Corners are offsets into the flat coordinate array, so 0, 3 and 6
    // name vertices 0, 1 and 2. PrinterNamesTest prints the same arrays through the fake, so the
    // mesh is not what is refused here.
    const double vertices[] = {0, 0, 0, 10, 0, 0, 0, 10, 0};
    const uint64_t corners[] = {0, 3, 6};
    EXPECT_FALSE(Print3D("Any Printer", 1, 1, nullptr, 3, vertices, 1, corners, 0, 0, false, false, false));
}

}  // namespace
