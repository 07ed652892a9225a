// The registry of network access managers under ThreadSanitizer: managers
// made, listed, asking for proxy credentials and destroyed on four threads
// at once leave the list as it was.

#include <gtest/gtest.h>

#include <QAuthenticator>
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxy>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "sys/NetworkAccessRegistry.h"

namespace {

TEST(NetworkAccessRegistryThreads, AThousandManagersOnFourThreadsLeaveAnEmptyList)
{
    static int s_nArgc = 1;
    static char s_sName[] = "fennic_network_tsan_tests";
    static char* s_vArgv[] = {s_sName, nullptr};
    static QCoreApplication s_App(s_nArgc, s_vArgv);

    // The program's first access manager starts Qt's network configuration
    // thread; the program makes it on its main thread long before workers.
    QNetworkAccessManager first;

    std::atomic<int> nAsked{0};
    fc::NetworkAccessRegistry registry([&nAsked] { ++nAsked; });
    std::atomic<int> nMostListed{0};
    std::vector<std::thread> vThreads;
    for (int t = 0; t < 4; ++t) {
        vThreads.emplace_back([&registry, &nMostListed] {
            std::vector<std::unique_ptr<QNetworkAccessManager>> vAlive;
            for (int i = 0; i < 250; ++i) {
                vAlive.push_back(std::make_unique<QNetworkAccessManager>());
                registry.Add(vAlive.back().get());
                if (i % 10 == 0) {
                    QAuthenticator authenticator;
                    emit vAlive.back()->proxyAuthenticationRequired(QNetworkProxy(), &authenticator);
                }
                if (vAlive.size() > 5) {
                    vAlive.erase(vAlive.begin());  // destroyed while the others are still listed
                }
                nMostListed = std::max(nMostListed.load(), registry.Count());
            }
        });
    }
    for (std::thread& thread : vThreads) {
        thread.join();
    }
    EXPECT_EQ(registry.Count(), 0);
    EXPECT_EQ(nAsked.load(), 100);
    EXPECT_GT(nMostListed.load(), 0);
}

}  // namespace
