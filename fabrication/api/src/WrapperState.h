#pragma once
// Bwx::WrapperState: the one process-wide state behind the exported
// functions, created by the first call that needs it.

#include "bwx/BrackwaterAPI.h"

#include <quill/Ref.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace quill {
class Assembly;
class Printer;
class PrinterSet;
}  // namespace quill

namespace Bwx {

class WrapperState
{
public:
    /// Reads the printers file of the resources and makes its "MakerBot
    /// Replicator 2" the active printer; a file without that printer gives
    /// the first printer of the set instead, so that no printers file can
    /// leave every call failing.
    WrapperState();
    ~WrapperState();
    WrapperState(const WrapperState&) = delete;
    WrapperState& operator=(const WrapperState&) = delete;

    /// The state, created on first use. An exception from its creation
    /// reaches the caller, and the next call tries again.
    static WrapperState& get();
    /// Destroys the state (tests).
    static void drop();

    BrackwaterState settings;
    std::vector<uint64_t> mesh_triangles;
    std::vector<double> mesh_vertices;
    std::array<double, 3> tray_offset{{0, 0, 0}};
    quill::Ref<quill::PrinterSet> printers;
    quill::Ref<quill::Printer> active_printer;
    std::string selected_material;
    std::vector<char*> printer_names;
    std::vector<char*> material_names;
    quill::Ptr<quill::Assembly> current_assembly;
    std::vector<double> copy_offsets;
};

}  // namespace Bwx
