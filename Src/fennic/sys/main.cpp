// The Fennic program.

#include "sys/Startup.h"

int main(int argc, char** argv)
{
    return fc::FennicMain(argc, argv);
}
