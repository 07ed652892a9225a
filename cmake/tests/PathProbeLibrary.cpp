// A shared library of the path probe (PathProbe.cpp): the probe finds it
// through its RUNPATH, which the loader splits at every colon.
extern "C" int fennic_path_probe_library_answer()
{
    return 42;
}
