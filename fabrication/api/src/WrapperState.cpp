/*
 * Builds, hands out and destroys the single state that the exported functions share. Each access
 * through get() first runs the fault hook, if one is set, and then creates the state if there is
 * none. Creation reads the printers file, picks an active printer and lists the names. References
 * from get() end with drop().
 */
#include "WrapperState.h"
#include "bwx/BrackwaterTesting.h"

#include "quill/Path.h"
#include "quill/model/Assembly.h"
#include "quill/printers/Printer.h"
#include "quill/printers/PrinterSet.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>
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
    // A printers file without it: the first by name, rather than no state.
    const std::vector<std::string> names = printers.all_names();
    if (names.empty()) throw std::runtime_error("no printer to print on");
    return quill::ref(printers.get(*std::min_element(names.begin(), names.end())));
}

}  // namespace

char* copy_of(const std::string& text)
{
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// active_printer is initialised from *printers, so printers must stay declared before it in the
// class.
WrapperState::WrapperState() : printers(read_printers()), active_printer(first_choice(*printers))
{
    settings.unit = Unit(0);
    list_printer_names();
}

void WrapperState::list_printer_names()
{
    printer_names.clear();
    for (const std::string& name : printers->all_names()) {
        char* kept = nullptr;
        // Reuses the string already kept for an equal name, so a pointer handed out earlier stays
        // valid when the list is rebuilt, even for a printer since deleted.
        for (const auto& n : named)
            if (name == n.get()) kept = n.get();
        if (!kept) {
            named.emplace_back(copy_of(name));
            kept = named.back().get();
        }
        printer_names.push_back(kept);
    }
}

WrapperState::~WrapperState()
{
    // Only these are raw new[] strings; the pointers in printer_names belong to named and would be
    // freed twice if deleted here.
    for (char* name : material_names) delete[] name;
}

static std::function<void()>& fault()
{
    static std::function<void()> hook;
    return hook;
}

void WrapperState::touch()
{
    if (fault()) fault()();
}

WrapperState& WrapperState::get()
{
    touch();
    std::unique_ptr<WrapperState>& state = instance();
    if (!state) state = std::make_unique<WrapperState>();
    return *state;
}

void WrapperState::drop() { instance().reset(); }

namespace testing {

void SetFault(std::function<void()> hook) { fault() = std::move(hook); }

}  // namespace testing

}  // namespace Bwx
