// SaveModel: the current assembly laid out on its printer's tray and written
// in the format the file name's extension selects.

#include "Guard.h"
#include "TrayLayout.h"
#include "WrapperState.h"

#include "quill/model/Assembly.h"
#include "quill/output/SaveTray.h"

#include <string>

namespace Bwx {

namespace {

// The extension from the last "." lower-cased, byte by byte; a name whose
// only "." starts it is left as it is.
std::string with_lower_extension(std::string path)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot == 0) return path;
    for (size_t i = dot; i < path.size(); ++i)
        if (path[i] >= 'A' && path[i] <= 'Z') path[i] = char(path[i] - 'A' + 'a');
    return path;
}

}  // namespace

API_RESULT SaveModel(const char* path, bool, bool merge, const char* work_folder)
{
    if (path == nullptr || *path == '\0') return API_EMPTY_PATH;
    // Anything that fails from here on, laying out or writing, is a failed
    // save; the writers keep an earlier file until the new one is complete.
    return guarded(
        [&] {
            WrapperState& state = WrapperState::get();
            if (!state.current_assembly || state.current_assembly->objects().empty()) return API_NO_ASSEMBLY;
            WrapperState::touch();
            const std::vector<quill::Tray> trays = nest_current_assembly(state);
            if (!trays.empty())
                quill::save_tray(with_lower_extension(path), trays.front(), work_folder ? work_folder : "", merge);
            return API_OK;
        },
        API_SAVE_FAILED);
}

}  // namespace Bwx
