#include "triform/JobPackage.h"
#include "triform/PrintService.h"
#include "triform/TicketProvider.h"

namespace triform {

PrintService::~PrintService() = default;
TicketProvider::~TicketProvider() = default;
JobPackage::~JobPackage() = default;

}  // namespace triform
