// Capability documents from printer drivers are outside data: any bytes must
// read without a fault, and give sizes that are never negative.

#include "triform/CapabilitiesReader.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const triform::Capabilities read = triform::ReadCapabilities(std::string(reinterpret_cast<const char*>(data), size));
    if (read.width < 0 || read.depth < 0 || read.height < 0) {
        std::abort();
    }
    return 0;
}
