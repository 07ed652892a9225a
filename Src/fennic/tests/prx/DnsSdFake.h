#pragma once
// A dns_sd function table for tests: browse and resolve operations whose
// socket is one end of a socket pair, and replies queued by the test that
// reach the callbacks when the event loop sees the socket readable, as the
// system library's do.

#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "prx/bonjour/DnsSd.h"

namespace prx {
namespace test {

class DnsSdFake
{
public:
    struct Operation
    {
        int vSockets[2] = {-1, -1};
        DNSServiceBrowseReply browseReply = nullptr;
        DNSServiceResolveReply resolveReply = nullptr;
        void* pContext = nullptr;
        std::string sName;
        std::deque<std::function<void(DNSServiceRef)>> vPending;
        bool bDeallocated = false;
    };

    /// The installed fake (one at a time); installing puts it in place of
    /// the library, the destructor brings the library's binding back.
    DnsSdFake()
    {
        s_pFake = this;
        dnssd::Functions table;
        table.browse = &Browse;
        table.resolve = &Resolve;
        table.refSockFD = &SockFD;
        table.processResult = &ProcessResult;
        table.refDeallocate = &Deallocate;
        dnssd::UseFunctions(table);
    }
    ~DnsSdFake()
    {
        for (auto& entry : m_Operations) {
            CloseSockets(*entry.second);
        }
        s_pFake = nullptr;
        dnssd::UseLibrary(nullptr);
    }

    /// Browse replies to deliver, in order, on the browse operation.
    void QueueBrowseReply(DNSServiceFlags flags, const char* pName, const char* pType, const char* pDomain,
                          DNSServiceErrorType nError = 0)
    {
        Operation& op = *m_pBrowse;
        std::string sName = pName, sType = pType, sDomain = pDomain;
        op.vPending.push_back([&op, flags, sName, sType, sDomain, nError](DNSServiceRef ref) {
            op.browseReply(ref, flags, 0, nError, sName.c_str(), sType.c_str(), sDomain.c_str(), op.pContext);
        });
        Wake(op);
    }

    /// A resolve reply to every resolve operation that has none yet: the
    /// host and the port's two bytes as they come from the network.
    std::function<void(const std::string& sName, std::string& sHost, unsigned char port[2])> resolveAnswer;

    int nFailSockFD = 0;  // the next calls of SockFD answer -1
    int nBrowseCalls = 0;
    int nResolveCalls = 0;
    int nDeallocated = 0;
    Operation* m_pBrowse = nullptr;

private:
    static DnsSdFake* s_pFake;

    static DNSServiceRef RefOf(Operation* pOp) { return reinterpret_cast<DNSServiceRef>(pOp); }
    static Operation* OpOf(DNSServiceRef ref) { return reinterpret_cast<Operation*>(ref); }

    Operation* NewOperation()
    {
        auto pOp = std::make_unique<Operation>();
        socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pOp->vSockets);
        Operation* pRaw = pOp.get();
        m_Operations[pRaw] = std::move(pOp);
        return pRaw;
    }

    static void Wake(Operation& op)
    {
        const char c = 1;
        (void)!write(op.vSockets[1], &c, 1);
    }

    static void CloseSockets(Operation& op)
    {
        for (int& nSocket : op.vSockets) {
            if (nSocket >= 0) {
                close(nSocket);
                nSocket = -1;
            }
        }
    }

    static DNSServiceErrorType Browse(DNSServiceRef* pRef, DNSServiceFlags, uint32_t, const char*, const char*,
                                      DNSServiceBrowseReply reply, void* pContext)
    {
        ++s_pFake->nBrowseCalls;
        Operation* pOp = s_pFake->NewOperation();
        pOp->browseReply = reply;
        pOp->pContext = pContext;
        s_pFake->m_pBrowse = pOp;
        *pRef = RefOf(pOp);
        return kDNSServiceErr_NoError;
    }

    static DNSServiceErrorType Resolve(DNSServiceRef* pRef, DNSServiceFlags, uint32_t, const char* pName,
                                       const char*, const char*, DNSServiceResolveReply reply, void* pContext)
    {
        ++s_pFake->nResolveCalls;
        Operation* pOp = s_pFake->NewOperation();
        pOp->resolveReply = reply;
        pOp->pContext = pContext;
        pOp->sName = pName;
        *pRef = RefOf(pOp);
        if (s_pFake->resolveAnswer) {
            std::string sHost;
            unsigned char port[2] = {0, 0};
            s_pFake->resolveAnswer(pName, sHost, port);
            uint16_t nPort = 0;
            std::memcpy(&nPort, port, 2);
            pOp->vPending.push_back([pOp, sHost, nPort](DNSServiceRef ref) {
                pOp->resolveReply(ref, 0, 0, 0, "full.name", sHost.c_str(), nPort, 0, nullptr, pOp->pContext);
            });
            Wake(*pOp);
        }
        return kDNSServiceErr_NoError;
    }

    static int SockFD(DNSServiceRef ref)
    {
        if (s_pFake->nFailSockFD > 0) {
            --s_pFake->nFailSockFD;
            return -1;
        }
        return OpOf(ref)->vSockets[0];
    }

    static DNSServiceErrorType ProcessResult(DNSServiceRef ref)
    {
        Operation& op = *OpOf(ref);
        char buffer[64];
        (void)!read(op.vSockets[0], buffer, sizeof(buffer));
        while (!op.vPending.empty()) {
            auto reply = std::move(op.vPending.front());
            op.vPending.pop_front();
            reply(ref);
        }
        return kDNSServiceErr_NoError;
    }

    static void Deallocate(DNSServiceRef ref)
    {
        ++s_pFake->nDeallocated;
        OpOf(ref)->bDeallocated = true;
        CloseSockets(*OpOf(ref));
    }

    std::map<Operation*, std::unique_ptr<Operation>> m_Operations;
};

inline DnsSdFake* DnsSdFake::s_pFake = nullptr;

}  // namespace test
}  // namespace prx
