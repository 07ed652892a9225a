// Prints the value of the header the tree's precompiled header is made of.
#include <pch_probe_system.h>

#include <cstdio>

int main()
{
    std::printf("%d\n", pch_probe_value());
    return 0;
}
