// SetAssembly and GetAssembly: the current assembly as plain records.

#include "Guard.h"
#include "MeshRecords.h"
#include "WrapperState.h"

#include "quill/TriMesh.h"
#include "quill/model/Assembly.h"
#include "quill/model/Print3dObject.h"

#include <vector>

namespace Bwx {

API_RESULT SetAssembly(const APIAssembly& assembly)
{
    return guarded([&] {
        WrapperState& state = WrapperState::get();
        std::vector<quill::Ref<quill::Print3dObject>> objects;
        objects.reserve(assembly.meshes.size());
        for (const APIMesh& record : assembly.meshes)
            objects.push_back(
                quill::make_ref<quill::Print3dObject>(quill::Ref<const quill::TriMesh>(to_tri_mesh(record)), true));
        const auto built = quill::make_ref<quill::Assembly>("fc", *state.active_printer, objects);
        // Every material is set before the assembly becomes current: a name
        // the printer lacks fails the call and leaves the previous one.
        for (size_t i = 0; i < assembly.meshes.size(); ++i)
            if (!assembly.meshes[i].material.empty()) built->set_material(int(i), assembly.meshes[i].material);
        state.current_assembly = built;
        return API_OK;
    });
}

API_RESULT GetAssembly(APIAssembly& assembly)
{
    return guarded([&] {
        WrapperState& state = WrapperState::get();
        if (!state.current_assembly) return API_FAILED;
        assembly.meshes.clear();
        for (const auto& object : state.current_assembly->objects()) {
            object->mesh->pull();
            assembly.meshes.emplace_back();
            to_api_mesh(*object->mesh->get(), assembly.meshes.back());
        }
        return API_OK;
    });
}

}  // namespace Bwx
