// The shared library loader under load, for ThreadSanitizer: 500 image files
// decode on the loader thread while the UI thread imports (decodes and adds
// entries itself), discards entries and runs the UI-thread queue; then a
// second loader is stopped in the middle of its scan. No race, no deadlock,
// nothing lost or delivered after the stop.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <QThread>

#include <cstdlib>
#include <list>
#include <memory>
#include <string>

#include "libraries/LibraryLoader.h"
#include "sys/MainThreadQueue.h"

namespace fc {
namespace {

// Puts the loader's thread and the UI-thread queue to work at the same time on real image files.
// Decode runs on the loader thread for requests and on the test's thread for imports, and works on
// local data. Decoded entries wait in the loader until the queue, run by ExecutePending, calls the
// merge callback; the list and the counters therefore stay on the test's thread and need no lock.
struct Entry
{
    QString sPath;
    QImage icon;
};

std::shared_ptr<Entry> Decode(const QString& sPath)
{
    QImage picture(sPath);
    if (picture.isNull()) {
        return nullptr;
    }
    auto pEntry = std::make_shared<Entry>();
    pEntry->sPath = sPath;
    // scaled() ignores the aspect ratio by default, so the icon is exactly 64 x 64 whatever the
    // picture's shape.
    pEntry->icon = picture.convertToFormat(QImage::Format_ARGB32).scaled(64, 64);
    return pEntry;
}

QString MakeImageFolder(int nFiles)
{
    const char* pTmp = std::getenv("TMPDIR");
    std::string sTemplate = std::string(pTmp != nullptr && *pTmp != '\0' ? pTmp : "/tmp") + "/fennic_loader_XXXXXX";
    // mkdtemp writes the final name over the X characters, so it needs the string's own writable
    // buffer.
    if (mkdtemp(sTemplate.data()) == nullptr) {
        return QString();
    }
    const QString sFolder = QString::fromUtf8(sTemplate.c_str());
    QImage picture(8, 8, QImage::Format_ARGB32);
    for (int i = 0; i < nFiles; ++i) {
        picture.fill(qRgba(i % 256, 0, 0, 255));
        // Padded to three digits, 7 giving img007.png; the tests build the same names for their
        // requests.
        picture.save(sFolder + QStringLiteral("/img%1.png").arg(i, 3, 10, QLatin1Char('0')));
    }
    return sFolder;
}

using Loader = LibraryLoader<QString, Entry>;

TEST(LoaderStressTest, FiveHundredFilesWhileTheUIThreadImportsAndDiscards)
{
    const int nFiles = 500;
    const QString sFolder = MakeImageFolder(nFiles);
    ASSERT_FALSE(sFolder.isEmpty());

    std::list<std::shared_ptr<Entry>> entries;
    int nMerged = 0;
    Loader* pLoader = nullptr;
    Loader loader("StressLoader", &Decode, [&]() {
        for (std::shared_ptr<Entry>& pEntry : pLoader->TakeLoaded()) {
            entries.push_back(std::move(pEntry));
            ++nMerged;
        }
    });
    // The callback reaches the loader through this pointer, so it must be set before the thread
    // starts.
    pLoader = &loader;
    loader.start();
    for (int i = 0; i < nFiles; ++i) {
        loader.AddRequest(sFolder + QStringLiteral("/img%1.png").arg(i, 3, 10, QLatin1Char('0')));
    }

    QElapsedTimer timer;
    timer.start();
    int nImported = 0;
    int nDiscarded = 0;
    // The time limit turns a lost entry into a failed count instead of an endless loop.
    while (nMerged < nFiles && timer.elapsed() < 120000) {
        // An import: decoded here, put at the front.
        if (auto pEntry = Decode(sFolder + QStringLiteral("/img%1.png").arg(nImported % nFiles, 3, 10, QLatin1Char('0')))) {
            entries.push_front(pEntry);
            ++nImported;
        }
        // A discard of the oldest entry.
        if (entries.size() > 3) {
            entries.pop_back();
            ++nDiscarded;
        }
        MainThreadQueue::GetInstance()->ExecutePending(0);
        QThread::msleep(1);
    }
    EXPECT_EQ(nMerged, nFiles);
    // Nothing lost or doubled: 500 merged, 40 imported and 38 discarded, for example, must leave
    // 502.
    EXPECT_EQ(static_cast<int>(entries.size()), nMerged + nImported - nDiscarded);
    loader.Stop();
    QDir(sFolder).removeRecursively();
}

TEST(LoaderStressTest, StopInTheMiddleOfAScanEndsTheThreadAndLaterJobsDoNothing)
{
    const int nFiles = 200;
    const QString sFolder = MakeImageFolder(nFiles);
    ASSERT_FALSE(sFolder.isEmpty());
    int nMergeCalls = 0;
    {
        Loader loader("StoppedLoader", &Decode, [&nMergeCalls]() { ++nMergeCalls; });
        loader.start();
        for (int i = 0; i < nFiles; ++i) {
            loader.AddRequest(sFolder + QStringLiteral("/img%1.png").arg(i, 3, 10, QLatin1Char('0')));
        }
        QElapsedTimer timer;
        timer.start();
        // Waits until at least 20 of the 200 requests are taken, so the stop falls within the
        // scan.
        while (loader.PendingCount() > static_cast<size_t>(nFiles - 20) && timer.elapsed() < 60000) {
            QThread::msleep(1);
        }
        loader.Stop();
        EXPECT_TRUE(loader.isFinished());
        EXPECT_GT(loader.PendingCount(), 0u) << "stopped before the scan ended";
    }
    // The loader is already destroyed here; a job it queued before the stop may still run and must
    // not call the merge callback.
    MainThreadQueue::GetInstance()->ExecutePending(0);
    EXPECT_EQ(nMergeCalls, 0);
    QDir(sFolder).removeRecursively();
}

}  // namespace
}  // namespace fc
