#pragma once
// The part of the DNS Service Discovery (dns_sd) interface that the service
// browser and resolver use, bound at run time: the library is opened once when
// the program starts and closed at exit, and each function is looked up by
// name on its first call. Without the library (or a function in it) Browse,
// Resolve and ProcessResult answer kDNSServiceErr_ServiceNotRunning,
// RefSockFD answers -1 and RefDeallocate does nothing.
//
// The types and constants are those of the published interface. The
// forwarding functions live in a namespace of their own, so that the
// library's calls into its own functions can never land on ours.

#include <cstdint>

typedef struct _DNSServiceRef_t* DNSServiceRef;
typedef uint32_t DNSServiceFlags;
typedef int32_t DNSServiceErrorType;

enum {
    kDNSServiceFlagsMoreComing = 0x1,
    kDNSServiceFlagsAdd = 0x2,
};

enum {
    kDNSServiceErr_NoError = 0,
    kDNSServiceErr_Invalid = -65549,
    kDNSServiceErr_ServiceNotRunning = -65563,
};

typedef void (*DNSServiceBrowseReply)(DNSServiceRef sdRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                      DNSServiceErrorType errorCode, const char* serviceName, const char* regtype,
                                      const char* replyDomain, void* context);
typedef void (*DNSServiceResolveReply)(DNSServiceRef sdRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                       DNSServiceErrorType errorCode, const char* fullname, const char* hosttarget,
                                       uint16_t port, uint16_t txtLen, const unsigned char* txtRecord,
                                       void* context);

namespace dnssd {

DNSServiceErrorType DNSServiceBrowse(DNSServiceRef* sdRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                     const char* regtype, const char* domain, DNSServiceBrowseReply callBack,
                                     void* context);
DNSServiceErrorType DNSServiceResolve(DNSServiceRef* sdRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                      const char* name, const char* regtype, const char* domain,
                                      DNSServiceResolveReply callBack, void* context);
int DNSServiceRefSockFD(DNSServiceRef sdRef);
DNSServiceErrorType DNSServiceProcessResult(DNSServiceRef sdRef);
void DNSServiceRefDeallocate(DNSServiceRef sdRef);

/// The five functions as one table (tests put a table of their own in place
/// of the library's).
struct Functions
{
    decltype(&DNSServiceBrowse) browse = nullptr;
    decltype(&DNSServiceResolve) resolve = nullptr;
    decltype(&DNSServiceRefSockFD) refSockFD = nullptr;
    decltype(&DNSServiceProcessResult) processResult = nullptr;
    decltype(&DNSServiceRefDeallocate) refDeallocate = nullptr;
};

/// The library's file name on this platform.
const char* LibraryName();
/// Closes the library and opens the named one instead (a name that does not
/// exist leaves the functions unbound); the functions are looked up again on
/// their next call. Null opens the platform's library again.
void UseLibrary(const char* pName);
/// From now on calls go to the given table (null entries answer as a missing
/// function does); UseLibrary ends it.
void UseFunctions(const Functions& table);
/// Whether the library is open.
bool IsLibraryLoaded();

}  // namespace dnssd
