#pragma once
// The print service of a system without the 3D printing pipeline (every
// platform but Windows): no version that has it, no 3D printers, no provider
// and no jobs.

#include "triform/PrintService.h"

namespace triform {

class NoPipelineService : public PrintService
{
public:
    bool ReadVersion(OsVersion& version) override;
    bool ListPrinters3D(std::vector<std::string>& names) override;
    std::unique_ptr<TicketProvider> OpenTicketProvider(const std::string& printer) override;
    std::unique_ptr<JobPackage> CreateJobPackage(const std::string& printer, const std::string& jobName,
                                                 const std::string& jobTicket) override;
};

}  // namespace triform
