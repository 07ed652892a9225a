// Any failing step of a job ends it: the steps after it are not asked for,
// what was made is released, and Print3D answers false; a close that is
// not plain success is a failure too.

#include "JobMeshes.h"
#include "ScopedFakeService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using triform_test::FailStep;
using triform_test::ScopedFakeService;

const std::vector<std::string> kAllSteps = {
    "OpenTicketProvider Replicator", "MergeAndValidateTicket", "CreateJobPackage Replicator",
    "OpenPackageWriter", "SetModelPrintTicket", "Close",
};

struct FailureCase
{
    const char* what;
    FailStep fail;
    size_t stepsAsked;
    bool printed;
};

TEST(PrintJobFailure, TheFirstFailingStepEndsTheJob)
{
    const FailureCase cases[] = {
        {"every step succeeds", FailStep::None, 6, true},
        {"no provider", FailStep::OpenProvider, 1, false},
        {"ticket refused", FailStep::MergeTicket, 2, false},
        {"no job", FailStep::CreateJob, 3, false},
        {"no package writer", FailStep::OpenWriter, 4, false},
        {"model ticket refused", FailStep::SetModelTicket, 5, false},
        {"close fails", FailStep::Close, 6, false},
        {"close reports another success", FailStep::CloseOtherSuccess, 6, false},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedFakeService service;
        service->AddPrinter("Replicator", "separate_materials.xml");
        service->FailAt(c.fail);
        EXPECT_EQ(triform_test::PrintArrays("Replicator", triform_test::CadBox(0, 0, 0, 30, 20, 10)), c.printed);
        EXPECT_EQ(service->Calls(), std::vector<std::string>(kAllSteps.begin(), kAllSteps.begin() + c.stepsAsked));
        EXPECT_EQ(service->OpenObjects(), 0);
    }
}

}  // namespace
