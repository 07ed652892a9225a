#include "prx/model/PrintersData.h"

#include <memory>

namespace {

std::unique_ptr<PrintersData>& ThePrintersData()
{
    static std::unique_ptr<PrintersData> s_pInstance;
    return s_pInstance;
}

}  // namespace

void PrintersData::InitializeInstance()
{
    if (ThePrintersData() == nullptr) {
        ThePrintersData().reset(new PrintersData());
    }
}

PrintersData* PrintersData::Instance()
{
    InitializeInstance();
    return ThePrintersData().get();
}
