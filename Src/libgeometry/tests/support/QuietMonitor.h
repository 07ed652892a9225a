#pragma once
// A progress monitor that keeps nothing: for jobs whose progress a test does
// not look at, and for cancelling them (Cancel works as in any monitor).

#include <string>
#include <vector>

#include "base/ProgressMonitor.h"

namespace xgm {
namespace test {

class QuietMonitor : public ProgressMonitor
{
public:
    void SetStepCount(unsigned) override {}
    void SetCurrentStep(unsigned) override {}
    void SetTextArgs(const std::vector<std::string>&) override {}
    void SetTextArgs(unsigned, unsigned) override {}
    void SetText(const std::string&) override {}
};

}  // namespace test
}  // namespace xgm
