#include "triform/NoPipelineService.h"

#include "triform/JobPackage.h"
#include "triform/TicketProvider.h"

namespace triform {

bool NoPipelineService::ReadVersion(OsVersion&)
{
    return false;
}

bool NoPipelineService::ListPrinters3D(std::vector<std::string>& names)
{
    names.clear();
    return true;
}

std::unique_ptr<TicketProvider> NoPipelineService::OpenTicketProvider(const std::string&)
{
    return nullptr;
}

std::unique_ptr<JobPackage> NoPipelineService::CreateJobPackage(const std::string&, const std::string&,
                                                                const std::string&)
{
    return nullptr;
}

}  // namespace triform
