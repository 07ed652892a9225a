#pragma once
// quill::AMFMetadata: one metadata entry of an AMF document, object, volume,
// vertex or material. Lists keep file order and may hold several entries of
// one type; lookups take the first entry of a type.

#include <string>

namespace quill {

struct AMFMetadata
{
    std::string type;
    std::string data;
};

}  // namespace quill
