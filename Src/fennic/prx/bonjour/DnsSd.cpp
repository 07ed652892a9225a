/*
 * Opens the dns_sd library with dlopen and forwards five calls to it through one table of function
 * pointers. Each forwarding function asks s_Binding for the table, and the first request after an
 * Open looks up all five names together. UseLibrary and UseFunctions change where the table comes
 * from. The shared binding has no lock, so its users have to stay on one thread.
 */
#include "prx/bonjour/DnsSd.h"

#include <dlfcn.h>

#include <string>

namespace dnssd {
namespace {

// The dns_sd library of the system (Avahi's compatibility library here).
constexpr const char* kLibraryName = "libdns_sd.so.1";

// The library, opened by the static initialiser of this file and closed at
// exit, and the addresses found in it so far.
class Binding
{
public:
    Binding() { Open(kLibraryName); }
    ~Binding() { Close(); }

    void Open(const char* pName)
    {
        Close();
        m_pHandle = dlopen(pName, RTLD_NOW | RTLD_LOCAL);
        // The old pointers lead into the library just closed, so they are dropped together with
        // any table set by Use, and the next call to Table looks the names up again.
        m_Table = Functions();
        m_bTable = false;
        m_bLookedUp = false;
    }

    void Use(const Functions& table)
    {
        m_Table = table;
        // The library stays open, but Table no longer consults it until Open clears this flag.
        m_bTable = true;
    }

    bool IsOpen() const { return m_pHandle != nullptr; }

    // The table to call through: the given one, or the library's functions,
    // looked up on first use.
    const Functions& Table()
    {
        if (!m_bTable && !m_bLookedUp) {
            // Set before the handle is tested, so a missing library or function is looked for only
            // once per Open; a name that is not found leaves its entry null.
            m_bLookedUp = true;
            if (m_pHandle != nullptr) {
                m_Table.browse = reinterpret_cast<decltype(m_Table.browse)>(dlsym(m_pHandle, "DNSServiceBrowse"));
                m_Table.resolve = reinterpret_cast<decltype(m_Table.resolve)>(dlsym(m_pHandle, "DNSServiceResolve"));
                m_Table.refSockFD =
                    reinterpret_cast<decltype(m_Table.refSockFD)>(dlsym(m_pHandle, "DNSServiceRefSockFD"));
                m_Table.processResult =
                    reinterpret_cast<decltype(m_Table.processResult)>(dlsym(m_pHandle, "DNSServiceProcessResult"));
                m_Table.refDeallocate =
                    reinterpret_cast<decltype(m_Table.refDeallocate)>(dlsym(m_pHandle, "DNSServiceRefDeallocate"));
            }
        }
        return m_Table;
    }

private:
    void Close()
    {
        if (m_pHandle != nullptr) {
            dlclose(m_pHandle);
            m_pHandle = nullptr;
        }
    }

    void* m_pHandle = nullptr;
    Functions m_Table;
    bool m_bTable = false;
    bool m_bLookedUp = false;
};

// Constructed during static initialisation, so the forwarding functions must not be called from
// static initialisers that may run earlier.
Binding s_Binding;

}  // namespace

DNSServiceErrorType DNSServiceBrowse(DNSServiceRef* sdRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                     const char* regtype, const char* domain, DNSServiceBrowseReply callBack,
                                     void* context)
{
    const auto pFunction = s_Binding.Table().browse;
    // Null covers both cases, no library and a library without this function, and the caller sees
    // an ordinary error code.
    if (pFunction == nullptr) {
        return kDNSServiceErr_ServiceNotRunning;
    }
    return pFunction(sdRef, flags, interfaceIndex, regtype, domain, callBack, context);
}

DNSServiceErrorType DNSServiceResolve(DNSServiceRef* sdRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                      const char* name, const char* regtype, const char* domain,
                                      DNSServiceResolveReply callBack, void* context)
{
    const auto pFunction = s_Binding.Table().resolve;
    if (pFunction == nullptr) {
        return kDNSServiceErr_ServiceNotRunning;
    }
    return pFunction(sdRef, flags, interfaceIndex, name, regtype, domain, callBack, context);
}

int DNSServiceRefSockFD(DNSServiceRef sdRef)
{
    const auto pFunction = s_Binding.Table().refSockFD;
    // The browser and the resolver test for -1 and report it as kDNSServiceErr_Invalid.
    return pFunction == nullptr ? -1 : pFunction(sdRef);
}

DNSServiceErrorType DNSServiceProcessResult(DNSServiceRef sdRef)
{
    const auto pFunction = s_Binding.Table().processResult;
    return pFunction == nullptr ? kDNSServiceErr_ServiceNotRunning : pFunction(sdRef);
}

void DNSServiceRefDeallocate(DNSServiceRef sdRef)
{
    if (const auto pFunction = s_Binding.Table().refDeallocate) {
        pFunction(sdRef);
    }
}

const char* LibraryName()
{
    return kLibraryName;
}

void UseLibrary(const char* pName)
{
    // References obtained from the previous library have to be released before this call, since
    // later calls would hand them to the new one.
    s_Binding.Open(pName == nullptr ? kLibraryName : pName);
}

void UseFunctions(const Functions& table)
{
    s_Binding.Use(table);
}

bool IsLibraryLoaded()
{
    return s_Binding.IsOpen();
}

}  // namespace dnssd
