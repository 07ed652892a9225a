#include "WrapperState.h"

#include <quill/path.h>
#include <quill/print3d/Assembly.h>
#include <quill/print3d/Printer.h>
#include <quill/print3d/PrinterSet.h>

#include <cstring>
#include <stdexcept>

namespace Bwx {

namespace {

std::unique_ptr<WrapperState>& instance()
{
    static std::unique_ptr<WrapperState> state;
    return state;
}

quill::Ref<quill::PrinterSet> read_printers()
{
    return quill::make_ref<quill::PrinterSet>(quill::resource("resources", "printers.json"));
}

quill::Ref<quill::Printer> first_choice(const quill::PrinterSet& printers)
{
    const char* const preferred = "MakerBot Replicator 2";
    if (printers.printers.count(preferred)) return quill::ref(printers.get(preferred));
    const std::vector<std::string> names = printers.all_names();
    if (names.empty()) throw std::runtime_error("no printer to print on");
    return quill::ref(printers.get(names.front()));
}

char* copy_of(const std::string& text)
{
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

}  // namespace

WrapperState::WrapperState() : printers(read_printers()), active_printer(first_choice(*printers))
{
    settings.unit = Unit(0);
    for (const std::string& name : printers->all_names()) printer_names.push_back(copy_of(name));
}

WrapperState::~WrapperState()
{
    for (char* name : printer_names) delete[] name;
    for (char* name : material_names) delete[] name;
}

WrapperState& WrapperState::get()
{
    std::unique_ptr<WrapperState>& state = instance();
    if (!state) state = std::make_unique<WrapperState>();
    return *state;
}

void WrapperState::drop() { instance().reset(); }

}  // namespace Bwx
