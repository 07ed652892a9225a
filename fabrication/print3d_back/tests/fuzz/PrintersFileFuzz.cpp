// Any bytes as a printers file: reading either fills the set or throws one of
// the reader's errors, and a set that was read writes and reads back whole.

#include "quill/printers/PrinterSet.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    quill::Ref<quill::PrinterSet> set = quill::make_ref<quill::PrinterSet>();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        set->read(in);
    } catch (const std::runtime_error&) {
        return 0;
    }
    std::ostringstream out;
    set->write(out, false);
    quill::Ref<quill::PrinterSet> again = quill::make_ref<quill::PrinterSet>();
    std::istringstream back(out.str());
    again->read(back);
    if (again->printers.size() != set->printers.size()) __builtin_trap();
    return 0;
}
