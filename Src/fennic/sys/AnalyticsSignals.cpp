#include "sys/AnalyticsSignals.h"

namespace kelGA {

xgm::Signal<std::string>& AppOpenedSignal()
{
    static xgm::Signal<std::string> s_Signal;
    return s_Signal;
}

xgm::Signal<std::string>& AppClosedSignal()
{
    static xgm::Signal<std::string> s_Signal;
    return s_Signal;
}

xgm::Signal<std::string>& AppCrashedSignal()
{
    static xgm::Signal<std::string> s_Signal;
    return s_Signal;
}

xgm::Signal<std::string>& CommandSignal()
{
    static xgm::Signal<std::string> s_Signal;
    return s_Signal;
}

xgm::Signal<std::string, std::string>& InfoSignal()
{
    static xgm::Signal<std::string, std::string> s_Signal;
    return s_Signal;
}

xgm::Signal<std::string, CMD_PARAMS>& CommandWithParamsSignal()
{
    static xgm::Signal<std::string, CMD_PARAMS> s_Signal;
    return s_Signal;
}

xgm::Signal<std::string, CMD_PARAMS>& CommandWithParams2Signal()
{
    static xgm::Signal<std::string, CMD_PARAMS> s_Signal;
    return s_Signal;
}

}  // namespace kelGA
