#include "triform/PrinterNames.h"

#include "triform/PrintService.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace triform {

namespace {

bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

}  // namespace

int CountPrinters3D(PrintService& service)
{
    std::vector<std::string> printers;
    if (!service.ListPrinters3D(printers)) {
        return 0;
    }
    return printers.size() > size_t(INT_MAX) ? INT_MAX : int(printers.size());
}

void WritePrinterNames(PrintService& service, char (*names)[kNameSlotBytes], int* count)
{
    if (count == nullptr) {
        return;
    }
    std::vector<std::string> printers;
    if (names == nullptr || *count <= 0 || !service.ListPrinters3D(printers)) {
        *count = 0;
        return;
    }
    if (printers.size() < size_t(*count)) {
        *count = int(printers.size());
    }
    for (int i = 0; i < *count; ++i) {
        const std::string name = NameForSlot(printers[size_t(i)]);
        std::memcpy(names[i], name.data(), name.size());
        names[i][name.size()] = '\0';
    }
}

std::string NameForSlot(const std::string& name)
{
    // An embedded NUL would end the name early in its slot anyway.
    size_t length = std::min(name.find('\0'), name.size());
    if (length < kNameSlotBytes) {
        return name.substr(0, length);
    }
    length = kNameSlotBytes - 1;
    // Back up to the lead byte of a character the cut would split.
    size_t lead = length;
    while (lead > 0 && IsContinuation(static_cast<unsigned char>(name[lead]))) {
        --lead;
    }
    return name.substr(0, lead == 0 && IsContinuation(static_cast<unsigned char>(name[0])) ? length : lead);
}

bool IsUtf8(const std::string& text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        size_t more = 0;
        unsigned least = 0;
        unsigned code = 0;
        if (c < 0x80) {
            ++p;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1, least = 0x80, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, least = 0x800, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, least = 0x10000, code = c & 0x07;
        } else {
            return false;
        }
        if (size_t(end - p) <= more) {
            return false;
        }
        for (size_t k = 1; k <= more; ++k) {
            if (!IsContinuation(p[k])) {
                return false;
            }
            code = (code << 6) | (p[k] & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        p += more + 1;
    }
    return true;
}

}  // namespace triform
