/*
 * Turns the application's plain calls into calls on the triform functions, handing each the print
 * service current at that moment. The two that take a printer name refuse a null or non-UTF-8 one
 * before the service is asked for. Failures come back as false or a zero count, so the caller
 * cannot tell an error from a plain no.
 */
#include "triform/Exports.h"

#include "triform/CapabilitiesReader.h"
#include "triform/ModelDocument.h"
#include "triform/Pipeline.h"
#include "triform/PrintJob.h"
#include "triform/PrinterNames.h"
#include "triform/ServiceSlot.h"

#include <exception>
#include <string>

using triform::CurrentPrintService;

// Nothing thrown inside (a full heap while the model is written) crosses
// into the application: it ends the call as a failure.

bool Is3DPrinterPipelineEnabled()
{
    try {
        return triform::PipelineEnabled(CurrentPrintService());
    } catch (...) {
        return false;
    }
}

int getNum3DPrintersAvailable()
{
    try {
        return triform::CountPrinters3D(CurrentPrintService());
    } catch (...) {
        return 0;
    }
}

void get3DPrintersAvailable(char (*names)[256], int* count)
{
    try {
        triform::WritePrinterNames(CurrentPrintService(), names, count);
    } catch (...) {
        // Whatever the slots hold by now, a zero count tells the caller to read none of them.
        if (count != nullptr) {
            *count = 0;
        }
    }
}

bool IsPrinter3D(const char* printerName, int& width, int& depth, int& height, bool& abs, bool& pla)
{
    // Cleared ahead of the name check, so a refused name leaves zeros and not the caller's old
    // values.
    width = depth = height = 0;
    abs = pla = false;
    if (printerName == nullptr || !triform::IsUtf8(printerName)) {
        return false;
    }
    try {
        // Filled as a local first: the outputs change only after the read has succeeded, so a
        // false return or a throw leaves them cleared.
        triform::Capabilities capabilities;
        if (!triform::ReadPrinterCapabilities(CurrentPrintService(), printerName, capabilities)) {
            return false;
        }
        width = capabilities.width;
        depth = capabilities.depth;
        height = capabilities.height;
        abs = capabilities.abs;
        pla = capabilities.pla;
        return true;
    } catch (...) {
        return false;
    }
}

bool Print3D(const char* printerName, uint64_t, uint64_t placementCount, const double* placements,
             uint64_t vertexCount, const double* vertices, uint64_t triangleCount, const uint64_t* triangleCorners,
             double offsetX, double offsetY, bool printerMakesSupports, bool, bool)
{
    if (printerName == nullptr || !triform::IsUtf8(printerName)) {
        return false;
    }
    try {
        // Holds the caller's own array pointers, so the arrays must stay valid and unchanged until
        // SubmitPrintJob returns.
        triform::JobMesh mesh;
        mesh.placementCount = placementCount;
        mesh.placements = placements;
        mesh.vertexCount = vertexCount;
        mesh.vertices = vertices;
        mesh.triangleCount = triangleCount;
        mesh.triangleCorners = triangleCorners;
        mesh.offsetX = offsetX;
        mesh.offsetY = offsetY;
        return triform::SubmitPrintJob(CurrentPrintService(), printerName, mesh, printerMakesSupports);
    } catch (...) {
        return false;
    }
}
