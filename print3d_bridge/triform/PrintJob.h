#pragma once
// One 3D print job from start to hand-over: the job ticket merged by the
// printer's provider, the job with that ticket, the 3MF model part and the
// model's ticket part, and the close that completes the package.

#include <string>

namespace triform {

class PrintService;
struct JobMesh;

constexpr char kJobName[] = "Fennic-PRX Object";
constexpr char kModelPart[] = "/3D/3dModel.model";
constexpr char kDocumentSequencePart[] = "/FixedDocumentSequence.fdseq";
constexpr char kModelTicketPart[] = "/3D/Metadata/Model_PT.xml";

// True only when every step succeeded and the close reported plain success.
// The model document is written before the service is asked for anything,
// so that a mesh that makes no valid document leaves no job behind.
bool SubmitPrintJob(PrintService& service, const std::string& printer, const JobMesh& mesh,
                    bool printerMakesSupports);

}  // namespace triform
