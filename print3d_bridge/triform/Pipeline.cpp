#include "triform/Pipeline.h"

#include "triform/PrintService.h"

namespace triform {

bool VersionHasPipeline(const OsVersion& version)
{
    if (version.major > 6) {
        return true;
    }
    return version.major == 6 && version.minor >= 2 && version.productType == ProductType::Workstation &&
           version.build >= 9200;
}

bool PipelineEnabled(PrintService& service)
{
    OsVersion version;
    return service.ReadVersion(version) && VersionHasPipeline(version);
}

}  // namespace triform
