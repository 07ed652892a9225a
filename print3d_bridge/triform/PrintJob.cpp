#include "triform/PrintJob.h"

#include "triform/JobPackage.h"
#include "triform/JobTicket.h"
#include "triform/ModelDocument.h"
#include "triform/PrintService.h"
#include "triform/TicketProvider.h"

#include <memory>

namespace triform {

bool SubmitPrintJob(PrintService& service, const std::string& printer, const JobMesh& mesh,
                    bool printerMakesSupports)
{
    std::string model;
    if (!WriteModelDocument(mesh, model)) {
        return false;
    }
    std::string ticket;
    {
        std::unique_ptr<TicketProvider> provider = service.OpenTicketProvider(printer);
        if (!provider || !provider->MergeAndValidateTicket(JobTicket(printerMakesSupports), ticket)) {
            return false;
        }
    }
    std::unique_ptr<JobPackage> package = service.CreateJobPackage(printer, kJobName, ticket);
    if (!package || !package->OpenPackageWriter(kDocumentSequencePart, kModelPart, model) ||
        !package->SetModelPrintTicket(kModelTicketPart, ticket)) {
        return false;
    }
    return package->Close() == CloseResult::Ok;
}

}  // namespace triform
