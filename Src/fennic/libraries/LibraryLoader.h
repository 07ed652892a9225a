#pragma once
// The background loader every asset library uses: a thread of its own that
// takes queued requests in order, builds an item from each with the library's
// load function (image decoding with QImage only, no widgets), keeps the
// finished items and posts one job per item to the UI thread's queue
// (MainThreadQueue). The job hands the finished items to the library there.
//
// The thread starts at low priority after a 250 ms pause, then waits for
// requests with a timeout that grows by one second per pass up to 30 s; every
// pass drains all pending requests, pausing 1 ms after each. A wake-up is
// given whenever a request is queued.
//
// Stop ends the thread in order: it sets the stop flag, wakes the thread and
// waits for it. The flag is checked before every wait and between requests,
// so a stop mid-scan leaves the remaining requests unloaded. The destructor
// stops the thread. Jobs posted before the stop and run after the owner is
// gone do nothing: each holds a weak reference to the loader's live token.
//
// The locks are the standard library's, which ThreadSanitizer sees; the end
// of the thread is published through an atomic flag as well, because Qt's
// own hand-over inside QThread::wait is invisible to it.

#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "sys/MainThreadQueue.h"
#include "sys/fcLog.h"

namespace fc {

template <class Request, class Item>
class LibraryLoader : public QThread
{
public:
    /// Builds the item of one request; null when the request gives none.
    /// Runs on the loader thread.
    using LoadFunction = std::function<std::shared_ptr<Item>(const Request&)>;
    /// Runs on the UI thread, as the job posted for each finished item.
    using MergeFunction = std::function<void()>;

    /// sName is the loader's name in the start line of the log.
    LibraryLoader(std::string sName, LoadFunction load, MergeFunction merge)
        : m_sName(std::move(sName)), m_Load(std::move(load)), m_Merge(std::move(merge)),
          m_pLiveToken(std::make_shared<int>(0))
    {
    }

    ~LibraryLoader() override { Stop(); }

    LibraryLoader(const LibraryLoader&) = delete;
    LibraryLoader& operator=(const LibraryLoader&) = delete;

    /// Appends the request and wakes the thread. Any thread.
    void AddRequest(const Request& request)
    {
        std::lock_guard<std::mutex> lock(m_RequestMutex);
        m_Requests.push_back(request);
        m_WakeUp.notify_all();
    }

    /// Moves the oldest request into request; false when none is pending.
    bool TakeRequest(Request& request)
    {
        std::lock_guard<std::mutex> lock(m_RequestMutex);
        if (m_Requests.empty()) {
            return false;
        }
        request = std::move(m_Requests.front());
        m_Requests.pop_front();
        return true;
    }

    /// One step: loads the oldest request and, when it gives an item, keeps
    /// it and posts the merge job. False when nothing was pending.
    bool LoadNext()
    {
        Request request;
        if (!TakeRequest(request)) {
            return false;
        }
        std::shared_ptr<Item> pItem;
        try {
            pItem = m_Load(request);
        } catch (const std::exception& e) {
            fcLog::Printf("  [%s] load failed: %s", m_sName.c_str(), e.what());
        }
        if (pItem != nullptr) {
            std::lock_guard<std::mutex> lock(m_LoadedMutex);
            m_vLoaded.push_back(std::move(pItem));
            std::weak_ptr<int> pToken = m_pLiveToken;
            MergeFunction merge = m_Merge;
            MainThreadQueue* pQueue = MainThreadQueue::GetInstance();
            pQueue->Post(pQueue->GetMainQueueID(), [pToken, merge]() {
                if (pToken.lock() != nullptr) {
                    merge();
                }
            });
        }
        return true;
    }

    /// Moves out every finished item, oldest first. UI thread.
    std::vector<std::shared_ptr<Item>> TakeLoaded()
    {
        std::lock_guard<std::mutex> lock(m_LoadedMutex);
        std::vector<std::shared_ptr<Item>> vLoaded;
        vLoaded.swap(m_vLoaded);
        return vLoaded;
    }

    /// Number of requests not yet taken by the thread.
    size_t PendingCount()
    {
        std::lock_guard<std::mutex> lock(m_RequestMutex);
        return m_Requests.size();
    }

    /// Sets the stop flag, wakes the thread and waits until it has ended;
    /// later posted jobs of this loader do nothing. Idempotent. UI thread.
    void Stop()
    {
        m_bStop.store(true);
        {
            // Taken while the thread is inside its wait (or before its next
            // flag check), so the wake-up cannot fall between check and wait.
            std::lock_guard<std::mutex> lock(m_WaitMutex);
            m_WakeUp.notify_all();
        }
        if (isRunning()) {
            wait();
        }
        m_bFinished.load(std::memory_order_acquire);
        m_pLiveToken.reset();
    }

    bool IsStopping() const { return m_bStop.load(); }

protected:
    void run() override
    {
        setPriority(QThread::LowPriority);
        {
            std::unique_lock<std::mutex> lock(m_WaitMutex);
            if (!m_bStop.load()) {
                m_WakeUp.wait_for(lock, std::chrono::milliseconds(250));
            }
        }
        fcLog::Printf("  [%s] Thread Starting...", m_sName.c_str());
        int nWait = 1000;
        while (true) {
            std::unique_lock<std::mutex> lock(m_WaitMutex);
            if (m_bStop.load()) {
                break;
            }
            m_WakeUp.wait_for(lock, std::chrono::milliseconds(nWait));
            if (nWait < 30000) {
                nWait += 1000;
            }
            while (!m_bStop.load() && LoadNext()) {
                QThread::msleep(1);
            }
        }
        m_bFinished.store(true, std::memory_order_release);
    }

private:
    std::string m_sName;
    LoadFunction m_Load;
    MergeFunction m_Merge;

    std::deque<Request> m_Requests;
    std::mutex m_RequestMutex;
    std::condition_variable m_WakeUp;
    std::mutex m_WaitMutex;
    std::vector<std::shared_ptr<Item>> m_vLoaded;
    std::mutex m_LoadedMutex;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bFinished{false};
    std::shared_ptr<int> m_pLiveToken;
};

}  // namespace fc
