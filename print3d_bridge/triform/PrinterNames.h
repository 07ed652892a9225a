#pragma once
// The local 3D printers' names as the application's fixed 256-byte slots
// take them, and the UTF-8 check of the names it hands back.

#include <cstddef>
#include <string>

namespace triform {

class PrintService;

constexpr size_t kNameSlotBytes = 256;

// The number of local 3D printers; 0 when they cannot be listed.
int CountPrinters3D(PrintService& service);

// Fills up to *count slots (see get3DPrintersAvailable); a null or negative
// count, or null slots, get nothing and a count of 0.
void WritePrinterNames(PrintService& service, char (*names)[kNameSlotBytes], int* count);

// `name` cut to at most 255 bytes without splitting a UTF-8 character.
std::string NameForSlot(const std::string& name);

bool IsUtf8(const std::string& text);

}  // namespace triform
