#pragma once
// Bwx::WrapperState: the one process-wide state behind the exported
// functions, created by the first call that needs it.

#include "bwx/BrackwaterAPI.h"

#include "quill/Ref.h"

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

/// A zero-terminated copy made with new[].
char* copy_of(const std::string& text);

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
    /// Where an export reaches into the back end: a test's fault runs here.
    static void touch();

    /// Lists the printer set's names in printer_names, each string made once
    /// and kept for the state's life.
    void list_printer_names();

    BrackwaterState settings;
    std::vector<uint64_t> mesh_triangles;
    std::vector<double> mesh_vertices;
    std::array<double, 3> tray_offset{{0, 0, 0}};
    quill::Ref<quill::PrinterSet> printers;
    quill::Ref<quill::Printer> active_printer;
    std::string selected_material;
    /// The array GetSupportedPrinters handed out last; its strings are
    /// `named`'s, which keeps every name it ever handed out.
    std::vector<char*> printer_names;
    std::vector<std::unique_ptr<char[]>> named;
    std::vector<char*> material_names;
    quill::Ptr<quill::Assembly> current_assembly;
    std::vector<double> copy_offsets;
};

}  // namespace Bwx
