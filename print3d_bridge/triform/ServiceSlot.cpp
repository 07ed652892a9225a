#include "triform/ServiceSlot.h"

#include "triform/NoPipelineService.h"

namespace triform {

namespace {

std::unique_ptr<PrintService> PlatformService()
{
    // The Windows service (version record, printer enumeration, print-ticket
    // provider, XPS 3D package target) is not built on this platform.
    return std::make_unique<NoPipelineService>();
}

std::unique_ptr<PrintService>& Slot()
{
    static std::unique_ptr<PrintService> service = PlatformService();
    return service;
}

}  // namespace

PrintService& CurrentPrintService()
{
    return *Slot();
}

std::unique_ptr<PrintService> ReplacePrintService(std::unique_ptr<PrintService> service)
{
    std::unique_ptr<PrintService> previous = std::move(Slot());
    Slot() = service ? std::move(service) : PlatformService();
    return previous;
}

}  // namespace triform
