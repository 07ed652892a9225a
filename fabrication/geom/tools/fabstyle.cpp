// fabstyle: runs a fabrication style on a mesh file (see style_driver.h).

#include <iostream>
#include <string>
#include <vector>

#include "fab/styles/style_driver.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::cout << quillfab::style_driver_usage();
        return args.empty() ? 2 : 0;
    }
    return quillfab::run_style_driver(args, std::cerr);
}
