#pragma once
// Whether a system has the 3D printing pipeline: version 6.2 (build 9200 on)
// as a workstation, or any later major version.

namespace triform {

class PrintService;
struct OsVersion;

bool VersionHasPipeline(const OsVersion& version);

// False when the service cannot read its version.
bool PipelineEnabled(PrintService& service);

}  // namespace triform
