// A stand-in for the program on the other side of the live-mesh ports, for
// the tests across processes. It opens a port's mutex by the port's name, as
// a peer does, and answers on standard output:
//
//   write NAME FILE SOURCE   under the mutex, replaces FILE's bytes in place
//                            with SOURCE's; "written"
//   hold NAME                takes the mutex, says "locked", and lets go once
//                            standard input ends or brings a line; "released"
//   probe NAME               "busy" when someone holds the mutex, else "free"
//   instance FOLDER COUNT    plays a second running instance of the program:
//                            opens COUNT input ports in FOLDER and prints each
//                            name, then waits for standard input to end
//
// Exit status 0 on success, 2 on a usage error, 3 when the mutex stayed held.

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/interprocess/sync/named_recursive_mutex.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>

#include "sg/LiveMeshManager.h"
#include "sg/LiveMeshPort.h"

namespace bip = boost::interprocess;

namespace {

bool LockWithin(bip::named_recursive_mutex& mutex, int nSeconds)
{
    return mutex.timed_lock(boost::posix_time::microsec_clock::universal_time() + boost::posix_time::seconds(nSeconds));
}

void WaitForInput()
{
    std::string sLine;
    std::getline(std::cin, sLine);
}

int Write(const std::string& sName, const std::string& sFile, const std::string& sSource)
{
    std::ifstream source(sSource, std::ios::binary);
    const std::string sBytes((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    bip::named_recursive_mutex mutex(bip::open_only, sName.c_str());
    if (!LockWithin(mutex, 10)) {
        return 3;
    }
    {
        std::ofstream out(sFile, std::ios::binary | std::ios::trunc);
        out.write(sBytes.data(), static_cast<std::streamsize>(sBytes.size()));
    }
    mutex.unlock();
    std::cout << "written" << std::endl;
    return 0;
}

int Hold(const std::string& sName)
{
    bip::named_recursive_mutex mutex(bip::open_only, sName.c_str());
    if (!LockWithin(mutex, 10)) {
        return 3;
    }
    std::cout << "locked" << std::endl;
    WaitForInput();
    mutex.unlock();
    std::cout << "released" << std::endl;
    return 0;
}

int Probe(const std::string& sName)
{
    bip::named_recursive_mutex mutex(bip::open_only, sName.c_str());
    if (mutex.try_lock()) {
        mutex.unlock();
        std::cout << "free" << std::endl;
    } else {
        std::cout << "busy" << std::endl;
    }
    return 0;
}

int Instance(const std::string& sFolder, int nCount)
{
    auto pManager = std::make_shared<fc::LiveMeshManager>(nullptr);
    pManager->SetPortFolder(sFolder);
    for (int k = 0; k < nCount; ++k) {
        const std::string sPath = sFolder + "/instance_" + std::to_string(k) + ".bin";
        const std::shared_ptr<fc::LiveMeshPort> pPort = pManager->RequestNewInputPort(sPath);
        std::cout << (pPort ? pPort->GetName() : std::string("refused")) << std::endl;
    }
    WaitForInput();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string sCommand = argc > 1 ? argv[1] : "";
    try {
        if (sCommand == "write" && argc == 5) {
            return Write(argv[2], argv[3], argv[4]);
        }
        if (sCommand == "hold" && argc == 3) {
            return Hold(argv[2]);
        }
        if (sCommand == "probe" && argc == 3) {
            return Probe(argv[2]);
        }
        if (sCommand == "instance" && argc == 4) {
            return Instance(argv[2], std::atoi(argv[3]));
        }
    } catch (const std::exception& e) {
        std::cerr << "peer: " << e.what() << std::endl;
        return 4;
    }
    std::cerr << "usage: write NAME FILE SOURCE | hold NAME | probe NAME | instance FOLDER COUNT" << std::endl;
    return 2;
}
