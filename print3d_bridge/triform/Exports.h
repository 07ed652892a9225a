#pragma once
// The bridge's five functions, as the application calls them from its UI
// thread. Printer names are NUL-terminated UTF-8 both ways. Each call asks
// the process's print service (ServiceSlot.h) and keeps nothing afterwards.

#include <cstdint>

// Whether the operating system has the 3D printing pipeline at all.
bool Is3DPrinterPipelineEnabled();

// The number of local 3D printers; 0 when they cannot be listed.
int getNum3DPrintersAvailable();

// Writes up to *count printer names, in the service's order, each cut to 255
// bytes (at a UTF-8 character boundary) and NUL-terminated in its slot.
// *count becomes the number of names written; 0 when the printers cannot be
// listed.
void get3DPrintersAvailable(char (*names)[256], int* count);

// Reads the printer's build volume (whole millimetres) and whether its
// material options include ABS and PLA. Clears all five outputs first; true
// when the capabilities mark the printer as a 3D printer.
bool IsPrinter3D(const char* printerName, int& width, int& depth, int& height, bool& abs, bool& pla);

// Sends one mesh, with a copy at each placement from the second on, to the
// printer as a 3MF job. `triangleCorners` holds three values per triangle,
// each a vertex index times 3; `offsetX`/`offsetY` are added to every vertex.
// `objectCount` and the last two flags are not used. True when the service
// took the whole job.
bool Print3D(const char* printerName, uint64_t objectCount, uint64_t placementCount, const double* placements,
             uint64_t vertexCount, const double* vertices, uint64_t triangleCount, const uint64_t* triangleCorners,
             double offsetX, double offsetY, bool printerMakesSupports, bool, bool);
