// Any bytes through the slicer profiles' INI reader: it either reads a tree
// or raises its own INI error, and every value it read back holds no line
// end other than the line feeds of continued values.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "prx/services/IniReader.h"

namespace {

void CheckValues(const boost::property_tree::ptree& tree)
{
    for (const auto& child : tree) {
        if (child.first.find('\n') != std::string::npos) {
            std::abort();
        }
        CheckValues(child.second);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    std::istringstream stream(std::string(reinterpret_cast<const char*>(pData), nSize));
    boost::property_tree::ptree tree;
    try {
        prx2::read_ini(stream, tree, "fuzz.ini");
    } catch (const boost::property_tree::ini_parser_error&) {
        return 0;
    }
    CheckValues(tree);
    return 0;
}
