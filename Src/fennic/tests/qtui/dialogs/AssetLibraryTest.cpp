// The asset-library operations against fake library, upload and download
// servers on 127.0.0.1 (each in a thread of its own, so that they also
// answer the thumbnail workers): search pages and their thumbnails, the
// record's lock, the non-blocking query, the member's information,
// publishing with its multipart bodies, downloading into the owner-only
// folder, and the strict reading of replies.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "LazyTestApplication.h"
#include "ThreadedHttpServer.h"
#include "qtui/dialogs/QMarketplaceManager.h"
#include "qtui/dialogs/QMarketplaceReplies.h"
#include "qtui/dialogs/QMarketplaceSearch.h"
#include "qtui/fcUserData.h"
#include "sys/SettingsLock.h"

namespace {

using fc::test::ThreadedHttpServer;
using kelGA::AssetInformation;
using kelGA::AssetInformationPtr;
using kelGA::QMarketplaceManager;
using kelGA::QMarketplaceReplies;
using Request = ThreadedHttpServer::Request;
using Answer = std::pair<int, QByteArray>;

// A server whose answers the running test chooses (by the request's path
// without its query); unknown paths get 404.
class FakeServer
{
public:
    using Route = std::function<Answer(const Request&)>;

    // The handler holds this, so a FakeServer must not move once it is built.
    FakeServer() : m_Server([this](const Request& request) { return Handle(request); }) {}

    // Forgets the routes, but leaves the server's log as it is and notes its length. With 7
    // requests logged so far, the next test's requests start at index 7.
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Routes.clear();
        m_nFirst = m_Server.Requests().size();
    }
    // A second call for the same path replaces the first route, which is how a test overrides an
    // answer from SetUp. The path must come without a query, since Handle looks it up that way.
    void On(const QByteArray& sPath, Route route)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Routes[sPath] = std::move(route);
    }
    void On(const QByteArray& sPath, int nStatus, const QByteArray& sBody)
    {
        // Captures status and body by value, because the route outlives this call and runs later
        // on the server's thread.
        On(sPath, [=](const Request&) { return Answer(nStatus, sBody); });
    }
    // The requests of the running test.
    std::vector<Request> Requests() const
    {
        std::vector<Request> vAll = m_Server.Requests();
        std::lock_guard<std::mutex> lock(m_Mutex);
        // The log is copied before the lock is taken, so m_nFirst may by then be larger than the
        // copy. The minimum turns that into an empty result instead of an iterator past the end.
        return std::vector<Request>(vAll.begin() + static_cast<std::ptrdiff_t>(std::min(m_nFirst, vAll.size())),
                                    vAll.end());
    }
    // Keeps the order of arrival, which several tests compare. Queries are ignored, so requests
    // for different pages of one path count together.
    std::vector<Request> RequestsTo(const QByteArray& sPath) const
    {
        std::vector<Request> vFound;
        for (const Request& request : Requests()) {
            if (Path(request) == sPath) {
                vFound.push_back(request);
            }
        }
        return vFound;
    }
    // Counts from the last Clear: with 12 requests logged at that time, waiting for 2 means
    // waiting for 14 in the server's log.
    bool WaitForRequests(size_t n) { return m_Server.WaitForRequests(m_nFirst + n); }
    QString Url(const char* pPath = "") const { return m_Server.Url(pPath); }
    // host:port, as the library names its upload and download servers.
    QByteArray HostAndPort() const { return QUrl(m_Server.Url()).authority().toUtf8(); }

    // Cuts at the first question mark: "/a?b=1" gives "/a", and a target without a query comes
    // back whole.
    static QByteArray Path(const Request& request)
    {
        const int nQuery = request.sPath.indexOf('?');
        return nQuery < 0 ? request.sPath : request.sPath.left(nQuery);
    }

private:
    Answer Handle(const Request& request)
    {
        // The route is copied under the lock and called after it is released. A route may thus
        // take its time or use this server's own methods without blocking on the mutex, which
        // isn't recursive.
        Route route;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            const auto it = m_Routes.find(Path(request));
            if (it != m_Routes.end()) {
                route = it->second;
            }
        }
        return route ? route(request) : Answer(404, "{}");
    }

    mutable std::mutex m_Mutex;
    std::map<QByteArray, Route> m_Routes;
    size_t m_nFirst = 0;
    // Declared last, so it is built after the mutex and the routes that its thread uses, and
    // destroyed before them.
    ThreadedHttpServer m_Server;
};

// Made once, on the first call, and not deleted, so it answers until the process ends. It writes
// its address into the settings, and must therefore be called before the manager is first asked
// for.
FakeServer& Library()
{
    static FakeServer* s_pServer = [] {
        fc::test::LazyTestApplication("fennic_asset_library_tests");
        auto* pServer = new FakeServer;
        // Needed when the manager is made, as it then asks for a session. A later Clear drops this
        // route, but the tests go on expecting "s-42" as the session.
        pServer->On("/API/v1/Session", 200, R"({"SESSION":"s-42"})");
        // The settings object goes at the end of this lambda, and QSettings writes out pending
        // changes when it is destroyed.
        const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
        pSettings->setValue(QStringLiteral("OnlineServices/MemberApiUrl"), pServer->Url());
        pSettings->setValue(QStringLiteral("OnlineServices/MemberApiUrlHttp"), pServer->Url());
        pSettings->setValue(QStringLiteral("OnlineServices/LibraryServiceUrl"), pServer->Url());
        return pServer;
    }();
    return *s_pServer;
}

// Separate from the library's server, so that uploads have a log of their own. The library hands
// out its address in the reply to a request.
FakeServer& UploadServer()
{
    static FakeServer* s_pServer = new FakeServer;
    return *s_pServer;
}

FakeServer& DownloadServer()
{
    static FakeServer* s_pServer = new FakeServer;
    return *s_pServer;
}

// The query's values by key, decoded.
std::map<QString, QString> QueryOf(const QByteArray& sTarget)
{
    const int nQuery = sTarget.indexOf('?');
    std::map<QString, QString> values;
    if (nQuery < 0) {
        return values;
    }
    // Splitting comes before decoding, so an encoded ampersand inside a value doesn't end it. An
    // empty piece, as between "?" and a leading "&", has no equals sign and is skipped.
    for (const QByteArray& sPair : sTarget.mid(nQuery + 1).split('&')) {
        // The first equals sign divides the pair, so a value may hold more of them. A pair without
        // a key is dropped, and a repeated key keeps its last value. A plus sign stays a plus
        // sign.
        const int nEquals = sPair.indexOf('=');
        if (nEquals > 0) {
            values[QString::fromUtf8(QByteArray::fromPercentEncoding(sPair.left(nEquals)))] =
                QString::fromUtf8(QByteArray::fromPercentEncoding(sPair.mid(nEquals + 1)));
        }
    }
    return values;
}

// A form body has the syntax of a query without its question mark, so adding one lets QueryOf read
// it.
std::map<QString, QString> FormOf(const QByteArray& sBody)
{
    return QueryOf("?" + sBody);
}

// A folder only its owner may enter, read or write, and not a link.
bool IsOwnerOnly(const QString& sFolder)
{
    struct stat status {};
    // lstat describes a link itself and not its target, so a link to a folder fails S_ISDIR. The
    // mask leaves the nine permission bits, which must be exactly 0700: 0750 fails, while a sticky
    // bit makes no difference.
    return lstat(QFile::encodeName(sFolder).constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
           (status.st_mode & 0777) == 0700 && status.st_uid == geteuid();
}

// Processes events until the condition holds, for at most ten seconds.
template <typename Condition>
bool WaitUntil(Condition condition)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds returns at once without
    // processing events.
    while (!condition()) {
        if (timer.elapsed() > 10000) {
            return false;
        }
        // Runs the event loop while waiting. A plain sleep would hold up replies and deleteLater
        // calls that need this thread.
        QTest::qWait(5);
    }
    return true;
}

// Base of the tests that talk to the servers. The manager is one object for the whole process, so
// what a test changes in it, such as the hook, the timeout or running jobs, has to be undone in
// TearDown.
class AssetLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before GetInstance, because the manager must find the fake servers' addresses in
        // the settings.
        Library();
        m_pManager = QMarketplaceManager::GetInstance();
        // The anonymous session asked for when the manager was made.
        ASSERT_TRUE(WaitUntil([this] { return !m_pManager->IsSessionRequestPending(); }));
        // Done after the wait, so that the session request is not counted among the requests of
        // the test.
        Library().Clear();
        UploadServer().Clear();
        DownloadServer().Clear();
        // The hook writes into this fixture, which the manager outlives. TearDown must therefore
        // take it away.
        m_pManager->SetProgressHook([this](int nValue, const QString& sText) { m_vStages.emplace_back(nValue, sText); });
        // Kept for TearDown, since some tests raise the timeout for requests that get no answer.
        m_nTimeout = m_pManager->GetRequestTimeout();
    }
    void TearDown() override
    {
        // First of the steps, so that no job of this test still asks the servers when the next one
        // has cleared their logs.
        m_pManager->CancelThumbnailDownloads();
        m_pManager->SetProgressHook(nullptr);
        m_pManager->SetRequestTimeout(m_nTimeout);
    }

    QStringList StageTexts() const
    {
        QStringList vTexts;
        for (const auto& stage : m_vStages) {
            vTexts.append(stage.second);
        }
        return vTexts;
    }

    QMarketplaceManager* m_pManager = nullptr;
    // The progress reports in the order they came, each with its value and its text.
    std::vector<std::pair<int, QString>> m_vStages;
    int m_nTimeout = 0;
};

// Builds one complete search record. The id also serves as the favourite count and in the artist's
// name and avatar address, so record 7 has "artist 7" and "/avatar/7". COMMENT_COUNT is a number
// while the others are strings, so both forms get read. The name goes in unescaped and before the
// third argument, so it must hold no quotes and no "%3".
QByteArray SearchElement(int nId, const char* pName)
{
    return QStringLiteral(R"({"ASSET_ID":"%1","ASSET_NAME":"%2","ARTIST_NAME":"artist %1","FAVORITE_COUNT":"%1",)"
                          R"("COMMENT_COUNT":2,"DOWNLOAD_COUNT":"30","ARTIST_AVATAR":"%3"})")
        .arg(nId)
        .arg(QLatin1String(pName))
        .arg(Library().Url("/avatar/") + QString::number(nId))
        .toUtf8();
}

// ---------------------------------------------------------------- search

TEST_F(AssetLibrary, SearchAsksForThePageWhateverTheCategoryAndReadsEachRecord)
{
    Library().On("/API/v1/Search", 200,
                 "{\"ASSETS\":{\"ASSET\":[" + SearchElement(7, "Cup") + "," + SearchElement(8, "Vase") + "]}}");
    std::vector<AssetInformationPtr> vResults;
    // The category 5 appears nowhere in the address expected below, while the last argument
    // becomes page_num=3.
    EXPECT_TRUE(m_pManager->SearchAssets(5, vResults, 3));
    // The search has started jobs for the images. This test gives them no routes, so they are
    // stopped before the log is looked at.
    m_pManager->CancelThumbnailDownloads();

    // Narrowed to the search path, because an image job may already have sent a request of its
    // own.
    const std::vector<Request> vSearches = Library().RequestsTo("/API/v1/Search");
    ASSERT_EQ(vSearches.size(), 1u);
    EXPECT_EQ(vSearches[0].sPath, "/API/v1/Search?file_type_list=stl,obj&display_filter=f&page_size=20&page_num=3");
    EXPECT_EQ(vSearches[0].Header("X-Session"), "s-42");
    ASSERT_EQ(vResults.size(), 2u);
    EXPECT_EQ(vResults[0]->GetAssetId(), 7);
    EXPECT_EQ(vResults[0]->GetName(), QStringLiteral("Cup"));
    EXPECT_EQ(vResults[0]->GetArtistName(), QStringLiteral("artist 7"));
    EXPECT_EQ(vResults[0]->GetFavoriteCount(), QStringLiteral("7"));
    // The counts are kept as text, so the JSON number 2 reads as "2".
    EXPECT_EQ(vResults[0]->GetCommentCount(), QStringLiteral("2"));
    EXPECT_EQ(vResults[0]->GetDownloadCount(), QStringLiteral("30"));
    EXPECT_EQ(vResults[1]->GetName(), QStringLiteral("Vase"));
}

// A result of false does not mean an empty list: the caller may still find the records that came
// before the one that failed.
TEST_F(AssetLibrary, SearchRepliesThatCannotBeReadEndWithFalseKeepingTheRecordsReadBefore)
{
    struct Case
    {
        int nStatus;
        QByteArray sBody;
        size_t nRecords;
    };
    // In the fourth case record 1 is complete and the next lacks the artist and the counts, so one
    // record stays. The last case has all the members, but its id "x2" is not a number, so nothing
    // is kept.
    const std::vector<Case> vCases = {
        {500, "{}", 0},
        {200, "<html>busy</html>", 0},
        {200, R"({"ASSETS":{}})", 0},
        {200, "{\"ASSETS\":{\"ASSET\":[" + SearchElement(1, "a") + R"(,{"ASSET_ID":"2","ASSET_NAME":"b"}]}})", 1},
        {200, R"({"ASSETS":{"ASSET":[{"ASSET_ID":"x2","ASSET_NAME":"b","ARTIST_NAME":"","FAVORITE_COUNT":"",)"
              R"("COMMENT_COUNT":"","DOWNLOAD_COUNT":"","ARTIST_AVATAR":""}]}})",
         0},
    };
    for (const Case& c : vCases) {
        Library().On("/API/v1/Search", c.nStatus, c.sBody);
        std::vector<AssetInformationPtr> vResults;
        EXPECT_FALSE(m_pManager->SearchAssets(0, vResults, 1)) << c.sBody.constData();
        EXPECT_EQ(vResults.size(), c.nRecords) << c.sBody.constData();
        // The record kept in the fourth case may have a job under way, which must not run on into
        // the next case.
        m_pManager->CancelThumbnailDownloads();
    }
}

TEST_F(AssetLibrary, ThumbnailsAndAvatarsGoToTheOwnerOnlyFolderWithTheirExtension)
{
    struct Case
    {
        int nId;
        const char* pThumbnail;  // nullptr: no thumbnail in the record
        const char* pExtension;
    };
    // The extension is normalised: "/img/a.PNG" is stored as 11.png and "/img/b.jpeg" as 12.jpg.
    // Record 15 has no thumbnail but still has an avatar.
    const std::vector<Case> vCases = {
        {11, "/img/a.PNG", ".png"}, {12, "/img/b.jpeg", ".jpg"}, {13, "/img/c.png", ".png"},
        {14, "/img/d.jpg", ".jpg"}, {15, nullptr, nullptr},
    };
    QByteArray sPage = "{\"ASSETS\":{\"ASSET\":[";
    for (const Case& c : vCases) {
        // The comma is left out before the first record, which is recognised by its id, so the ids
        // must differ.
        sPage += (c.nId != vCases.front().nId ? "," : "") + SearchElement(c.nId, "thing");
        // The second entry's "x" is no usable address, so the test passes only if the first entry
        // is the one fetched.
        const QByteArray sThumbnails =
            c.pThumbnail == nullptr ? QByteArray("[]")
                                    : "[{\"LARGE\":\"" + Library().Url(c.pThumbnail).toUtf8() + "\"},{\"LARGE\":\"x\"}]";
        Library().On("/API/v1/Asset/" + QByteArray::number(c.nId), 200,
                     "{\"ASSET\":{\"THUMBNAILS\":{\"THUMBNAIL\":" + sThumbnails + "}}}");
        if (c.pThumbnail != nullptr) {
            // The body names its own path, so an image stored under the wrong record would show in
            // the comparison below.
            Library().On(c.pThumbnail, 200, QByteArray("image of ") + c.pThumbnail);
        }
        Library().On("/avatar/" + QByteArray::number(c.nId), 200, "face " + QByteArray::number(c.nId));
    }
    sPage += "]}}";
    Library().On("/API/v1/Search", 200, sPage);
    // Atomic because the direct connection runs the lambda in whichever thread emits the signal,
    // and the thumbnail workers are threads of their own.
    std::atomic<int> nSignals{0};
    const QMetaObject::Connection connection =
        QObject::connect(m_pManager, &QMarketplaceManager::signalThumbnailDownloaded, m_pManager,
                         [&nSignals] { ++nSignals; }, Qt::DirectConnection);

    std::vector<AssetInformationPtr> vResults;
    ASSERT_TRUE(m_pManager->SearchAssets(0, vResults, 1));
    // Nine is one signal per stored image: four thumbnails and five avatars.
    ASSERT_TRUE(WaitUntil([&] { return nSignals.load() == 9; })) << nSignals.load();
    // The lambda refers to a local variable, so the connection must not outlive this function.
    QObject::disconnect(connection);

    const QString sFolder = m_pManager->GetThumbnailFolder();
    ASSERT_FALSE(sFolder.isEmpty());
    // Both the folder and its parent must be closed to others. The parent must also be a folder of
    // the application's own and not the temporary folder itself.
    EXPECT_TRUE(IsOwnerOnly(sFolder));
    EXPECT_TRUE(IsOwnerOnly(QFileInfo(sFolder).absolutePath()));
    EXPECT_NE(QFileInfo(sFolder).absolutePath(), QDir::tempPath());
    ASSERT_EQ(vResults.size(), vCases.size());
    for (size_t i = 0; i < vCases.size(); ++i) {
        const Case& c = vCases[i];
        const QString sId = QString::number(c.nId);
        if (c.pThumbnail != nullptr) {
            const QString sPath = sFolder + QLatin1Char('/') + sId + QLatin1String(c.pExtension);
            EXPECT_EQ(vResults[i]->GetThumbnailPath(), sPath);
            QFile file(sPath);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << sPath.toStdString();
            EXPECT_EQ(file.readAll(), QByteArray("image of ") + c.pThumbnail);
        } else {
            EXPECT_EQ(vResults[i]->GetThumbnailPath(), QStringLiteral(":/default_model.png"));
        }
        // Avatars are stored without an extension, as in "11_avatar", and record 15 gets one as
        // well.
        EXPECT_EQ(vResults[i]->GetArtistAvatarPath(), sFolder + QLatin1Char('/') + sId + QStringLiteral("_avatar"));
    }
}

TEST_F(AssetLibrary, AnAssetRecordThatIsNotJsonKeepsTheDefaultImages)
{
    Library().On("/API/v1/Search", 200, "{\"ASSETS\":{\"ASSET\":[" + SearchElement(21, "x") + "]}}");
    Library().On("/API/v1/Asset/21", 200, "not json");
    Library().On("/avatar/21", 200, "face");
    std::vector<AssetInformationPtr> vResults;
    ASSERT_TRUE(m_pManager->SearchAssets(0, vResults, 1));
    // Waits for the search and the asset record. Cancelling earlier could stop the job before it
    // had read the bad record, and the default images would then prove nothing.
    ASSERT_TRUE(Library().WaitForRequests(2));
    m_pManager->CancelThumbnailDownloads();  // joins the job
    ASSERT_EQ(vResults.size(), 1u);
    EXPECT_EQ(vResults[0]->GetThumbnailPath(), QStringLiteral(":/default_model.png"));
    EXPECT_EQ(vResults[0]->GetArtistAvatarPath(), QStringLiteral(":/default_avatar.png"));
    // The unreadable record ends the job before it asks for the avatar, although the search had
    // already given the avatar's address.
    EXPECT_TRUE(Library().RequestsTo("/avatar/21").empty());
}

TEST_F(AssetLibrary, ThumbnailJobsRunOnABoundedPoolAndAreCancelledAndJoined)
{
    // Twenty records whose asset records never come: only the pool's
    // threads ask, and cancelling ends the requests under way.
    m_pManager->SetRequestTimeout(600000);
    QByteArray sPage = "{\"ASSETS\":{\"ASSET\":[";
    for (int i = 0; i < 20; ++i) {
        sPage += (i > 0 ? "," : "") + SearchElement(100 + i, "slow");
        // These routes, with status -1, are the ones that leave a request without an answer, so a
        // pool thread that asks stays busy until it is cancelled.
        Library().On("/API/v1/Asset/" + QByteArray::number(100 + i), -1, QByteArray());
    }
    Library().On("/API/v1/Search", 200, sPage + "]}}");
    std::vector<AssetInformationPtr> vResults;
    ASSERT_TRUE(m_pManager->SearchAssets(0, vResults, 1));
    const int nLimit = m_pManager->GetThumbnailThreadLimit();
    // The limit must lie between 1 and 19. With 20 or more threads all the jobs could run at once
    // and no bound would be seen.
    ASSERT_GT(nLimit, 0);
    ASSERT_LT(nLimit, 20);
    // One search plus one request per pool thread. With a limit of 4 that is 5 requests, and the
    // other 16 jobs are still queued.
    ASSERT_TRUE(Library().WaitForRequests(1 + static_cast<size_t>(nLimit)));
    m_pManager->CancelThumbnailDownloads();
    size_t nAsked = 0;
    // Counted after the cancelling, so a queued job that started while the others ended would push
    // the number over the limit.
    for (const Request& request : Library().Requests()) {
        nAsked += request.sPath.startsWith("/API/v1/Asset/") ? 1 : 0;
    }
    EXPECT_EQ(nAsked, static_cast<size_t>(nLimit));
    EXPECT_EQ(vResults.size(), 20u);
    for (const AssetInformationPtr& pAsset : vResults) {
        EXPECT_EQ(pAsset.use_count(), 1);  // no job holds a record any more
    }
}

TEST_F(AssetLibrary, TheApplicationsEndCancelsAndJoinsTheThumbnailJobs)
{
    // The timeout is set this high so that the requests don't end by themselves: it must be the
    // application's end that stops them.
    m_pManager->SetRequestTimeout(600000);
    QByteArray sPage = "{\"ASSETS\":{\"ASSET\":[";
    for (int i = 0; i < 6; ++i) {
        sPage += (i > 0 ? "," : "") + SearchElement(200 + i, "never");
        Library().On("/API/v1/Asset/" + QByteArray::number(200 + i), -1, QByteArray());
    }
    Library().On("/API/v1/Search", 200, sPage + "]}}");
    std::vector<AssetInformationPtr> vResults;
    ASSERT_TRUE(m_pManager->SearchAssets(0, vResults, 1));
    // The second request shows that at least one job is waiting for its answer when the
    // application ends.
    ASSERT_TRUE(Library().WaitForRequests(2));
    // The event loop ends as when the user quits: the jobs are over once it
    // has returned.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    // The exit call is queued, since calling it before the loop runs would have no effect. Nothing
    // here cancels the jobs explicitly, so the manager has to do it on its own as the loop ends.
    QCoreApplication::exec();
    for (const AssetInformationPtr& pAsset : vResults) {
        // A count of 1 means that vResults is the sole owner, so no job still holds the record.
        EXPECT_EQ(pAsset.use_count(), 1);
    }
}

TEST(AssetRecord, PathGettersAnswerWithTheDefaultAtOnceWhileTheLockIsHeld)
{
    // Both paths are set before the lock is taken, so a default answer can't come from an empty
    // record.
    AssetInformation asset(4);
    asset.SetThumbnailPath(QStringLiteral("/private/4.png"));
    asset.SetArtistAvatarPath(QStringLiteral("/private/4_avatar"));
    std::promise<void> held;
    std::promise<void> release;
    // The lock is held by a second thread, which also releases it, as a mutex must be unlocked by
    // the thread that locked it. One promise reports that the lock is taken, the other tells the
    // thread to let go.
    std::thread worker([&] {
        asset.GetLock().lock();
        held.set_value();
        release.get_future().wait();
        asset.GetLock().unlock();
    });
    held.get_future().wait();
    // Each getter runs in a thread of its own, so one that blocks on the lock shows up as a
    // timeout instead of hanging the test.
    auto thumbnail = std::async(std::launch::async, [&] { return asset.GetThumbnailPath(); });
    auto avatar = std::async(std::launch::async, [&] { return asset.GetArtistAvatarPath(); });
    const bool bThumbnail = thumbnail.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    const bool bAvatar = avatar.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // The outcomes are noted first and asserted after the join. A failing ASSERT returns from the
    // test, and leaving while the worker is still joinable would end the process.
    release.set_value();
    worker.join();
    ASSERT_TRUE(bThumbnail && bAvatar);
    EXPECT_EQ(thumbnail.get(), QStringLiteral(":/default_model.png"));
    EXPECT_EQ(avatar.get(), QStringLiteral(":/default_avatar.png"));
    // With the lock free again the same getters give the stored paths, so the default was a
    // stand-by answer and did not overwrite anything.
    EXPECT_EQ(asset.GetThumbnailPath(), QStringLiteral("/private/4.png"));
    EXPECT_EQ(asset.GetArtistAvatarPath(), QStringLiteral("/private/4_avatar"));
}

// ------------------------------------------------------ non-blocking query

struct QueryOutcome
{
    // Counted and not just flagged, so that a second answer to one query is noticed.
    int nEmitted = 0;
    std::vector<AssetInformationPtr> vAssets;
    // Starts at -1 to tell a query that gave no answer from one that failed and reported 0.
    int nTotal = -1;
};

// Runs one query and returns what it emitted. It waits until the search object is gone, because
// the connected lambda writes into a local variable and must not be called after the return.
QueryOutcome RunQuery(int nKind, const QStringList& vParameters)
{
    QueryOutcome outcome;
    // The object deletes itself, so it is watched through a QPointer, which turns null at that
    // moment.
    QPointer<kelGA::QMarketplaceSearch> pSearch = new kelGA::QMarketplaceSearch;
    QObject::connect(pSearch, &kelGA::QMarketplaceSearch::searchResults,
                     [&outcome](std::vector<AssetInformationPtr>& vAssets, int nTotal) {
                         ++outcome.nEmitted;
                         // Copies the list, which the signal passes by reference and which belongs
                         // to the sender.
                         outcome.vAssets = vAssets;
                         outcome.nTotal = nTotal;
                     });
    pSearch->RunQuery(nKind, vParameters);
    // It deletes itself once it has answered.
    EXPECT_TRUE(WaitUntil([&] { return pSearch.isNull(); }));
    return outcome;
}

// Row 5 has no ASSET_NAME and so yields no record, which leaves four. Row 3 has the artist id "x",
// which is no number. Rows 2 and 3 vary the flags, so that swapped columns would be seen.
const char* const kFiveIdsFourNames =
    R"({"TOTAL_RESULT_COUNT":"57","ASSETS":{"ASSET":[)"
    R"({"ASSET_ID":"1","ASSET_NAME":"a","THUMBNAIL_FILE":"t1","IS_GALLERY_ASSET":"true","IS_FEATURED":"true","premium":"true","ARTIST_ID":"9"},)"
    R"({"ASSET_ID":"2","ASSET_NAME":"b","THUMBNAIL_FILE":"t2","IS_GALLERY_ASSET":"false","IS_FEATURED":"false","premium":"true","ARTIST_ID":"8"},)"
    R"({"ASSET_ID":"3","ASSET_NAME":"c","THUMBNAIL_FILE":"t3","IS_GALLERY_ASSET":"true","IS_FEATURED":"true","premium":"false","ARTIST_ID":"x"},)"
    R"({"ASSET_ID":"4","ASSET_NAME":"d","THUMBNAIL_FILE":"t4","IS_GALLERY_ASSET":"true","IS_FEATURED":"true","premium":"true","ARTIST_ID":"6"},)"
    R"({"ASSET_ID":"5","THUMBNAIL_FILE":"t5","IS_GALLERY_ASSET":"true","IS_FEATURED":"true","premium":"true","ARTIST_ID":"5"}]}})";

TEST(AssetLibraryCode, TheApplicationCodeIsASettingWithTheBuiltInDefault)
{
    // A fresh file in a temporary folder, so the first read finds no value and has to fall back to
    // the default.
    QTemporaryDir folder;
    QSettings settings(folder.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
    // ReadApplicationCode reads relative to the current group, so the caller must have entered it
    // first.
    settings.beginGroup(QStringLiteral("OnlineServices"));
    EXPECT_EQ(QMarketplaceManager::ReadApplicationCode(settings), QStringLiteral("QX7TR4"));
    settings.setValue(QStringLiteral("ApplicationCode"), QStringLiteral("TST042"));
    EXPECT_EQ(QMarketplaceManager::ReadApplicationCode(settings), QStringLiteral("TST042"));
}

TEST_F(AssetLibrary, QueryOfThePublicSearchMakesARecordPerCompleteRow)
{
    Library().On("/API/v1/Search", 200, kFiveIdsFourNames);
    // Kind 0 goes to the public search. The parameters are joined with ampersands in the order
    // given.
    const QueryOutcome outcome = RunQuery(0, {QStringLiteral("search_term=cup"), QStringLiteral("page_num=2")});
    const std::vector<Request> vRequests = Library().RequestsTo("/API/v1/Search");
    ASSERT_EQ(vRequests.size(), 1u);
    EXPECT_EQ(vRequests[0].sPath, "/API/v1/Search?search_term=cup&page_num=2");
    EXPECT_EQ(vRequests[0].Header("X-Session"), "s-42");
    EXPECT_EQ(vRequests[0].Header("X-AFC"), "QX7TR4") << "the application code goes as the header";
    EXPECT_EQ(vRequests[0].sPath.indexOf("QX7TR4"), -1);
    EXPECT_EQ(outcome.nEmitted, 1);
    // The total comes from the reply's own count and has nothing to do with the four records made
    // from this page.
    EXPECT_EQ(outcome.nTotal, 57);
    ASSERT_EQ(outcome.vAssets.size(), 4u);
    // Entry i of these arrays belongs to the record with id i + 1.
    const bool vFeatured[] = {true, false, true, true};
    const bool vPremium[] = {true, true, false, true};
    // The third artist id, "x", reads as 0 and does not cost the record its place.
    const int vArtists[] = {9, 8, 0, 6};
    for (size_t i = 0; i < 4; ++i) {
        const AssetInformation& asset = *outcome.vAssets[i];
        EXPECT_EQ(asset.GetAssetId(), static_cast<int>(i + 1));
        EXPECT_EQ(asset.GetFromMemberAssets(), 0);
        // This query takes THUMBNAIL_FILE over as the path just as it stands, "t1" for record 1.
        EXPECT_EQ(asset.GetThumbnailPath(), QStringLiteral("t%1").arg(i + 1));
        EXPECT_EQ(asset.IsGalleryAsset(), i != 1);
        EXPECT_EQ(asset.IsFeatured(), vFeatured[i]) << i;
        EXPECT_EQ(asset.IsPremium(), vPremium[i]) << i;
        EXPECT_EQ(asset.GetArtistId(), vArtists[i]);
    }
}

TEST_F(AssetLibrary, QueryOfTheMembersAssetsLeavesFeaturedAndPremiumFalse)
{
    Library().On("/API/v1/Member/Assets", 200, kFiveIdsFourNames);
    // Kind 1 asks for the member's own assets. The reply is the one used for the public search,
    // with its flags set to true, so the false values below come from the kind and not from the
    // data.
    const QueryOutcome outcome = RunQuery(1, {QStringLiteral("page_size=20")});
    EXPECT_EQ(Library().RequestsTo("/API/v1/Member/Assets").size(), 1u);
    EXPECT_EQ(outcome.nEmitted, 1);
    ASSERT_EQ(outcome.vAssets.size(), 4u);
    for (const AssetInformationPtr& pAsset : outcome.vAssets) {
        EXPECT_EQ(pAsset->GetFromMemberAssets(), 1);
        EXPECT_FALSE(pAsset->IsFeatured());
        EXPECT_FALSE(pAsset->IsPremium());
    }
}

TEST_F(AssetLibrary, QueryThatFailsStillAnswersOnceWithNoRecords)
{
    struct Case
    {
        int nStatus;
        QByteArray sBody;
        int nTotal;
    };
    // The first case shows that the total is read whatever the status: a 500 with a count of 3
    // still reports 3. Bodies without a readable count give 0.
    const std::vector<Case> vCases = {
        {500, R"({"TOTAL_RESULT_COUNT":"3"})", 3}, {200, "", 0}, {200, "<html/>", 0}, {404, "", 0}};
    for (const Case& c : vCases) {
        Library().On("/API/v1/Search", c.nStatus, c.sBody);
        const QueryOutcome outcome = RunQuery(0, {});
        // A caller that waits for the signal would hang if a failed query stayed silent.
        EXPECT_EQ(outcome.nEmitted, 1) << c.nStatus;
        EXPECT_TRUE(outcome.vAssets.empty());
        EXPECT_EQ(outcome.nTotal, c.nTotal);
    }
}

// ------------------------------------------------------ member information

TEST_F(AssetLibrary, MemberInformationComesFromFiveIndependentRequests)
{
    Library().On("/API/v1/Member", 200, R"({"MEMBERID":"m7","EMAIL":"a@b.example","MEMBERNAME":"Ann"})");
    // The entry with the empty id is passed over, so "4" decides and the flag becomes true. The
    // "1" after it no longer counts.
    Library().On("/API/v1/Member/Subscription", 200, R"({"SUBSCRIPTIONS":[{"ID":""},{"ID":"4"},{"ID":"1"}]})");
    Library().On("/API/v1/Member/Assets", 200, R"({"TOTAL_RESULT_COUNT":"12"})");
    // The status makes this request fail, so its 99 must not reach the member's data.
    Library().On("/API/v1/Member/Favorites", 500, R"({"TOTAL_RESULT_COUNT":"99"})");
    Library().On("/API/v1/Member/Following", 200, R"({"TOTAL_RESULT_COUNT":3})");
    fc::fcUserData& member = *fc::fcUserData::GetInstance();
    member.Reset();
    // A value from before the call, to show that a failed request leaves it alone.
    member.SetFavouritesCount(5);
    // The result is false as soon as one of the five fails, yet what the other four brought is
    // stored, as the checks below show.
    EXPECT_FALSE(m_pManager->FetchMemberInfo(member));  // one request failed

    const std::vector<Request> vRequests = Library().Requests();
    ASSERT_EQ(vRequests.size(), 5u);
    EXPECT_EQ(vRequests[0].sPath, "/API/v1/Member");
    EXPECT_EQ(vRequests[1].sPath, "/API/v1/Member/Subscription");
    EXPECT_EQ(vRequests[2].sPath, "/API/v1/Member/Assets?page_size=1");
    EXPECT_EQ(vRequests[3].sPath, "/API/v1/Member/Favorites?page_size=1");
    // The id in this address comes from the reply to the first request, so the member's record has
    // to be asked for before the list of those followed.
    EXPECT_EQ(vRequests[4].sPath, "/API/v1/Member/Following?page_size=1&id=m7");
    EXPECT_EQ(member.GetUserId(), QStringLiteral("m7"));
    EXPECT_EQ(member.GetEmail(), QStringLiteral("a@b.example"));
    EXPECT_EQ(member.GetDisplayName(), QStringLiteral("Ann"));
    EXPECT_TRUE(member.IsPremium());
    EXPECT_EQ(member.GetAssetCount(), 12);
    EXPECT_EQ(member.GetFavouritesCount(), 5);
    EXPECT_EQ(member.GetFollowingCount(), 3);
    // The user data is one object for the whole process, so what was read here must not be left
    // for later tests.
    member.Reset();
}

TEST_F(AssetLibrary, TheFirstSubscriptionWithAnIdDecidesTheFlag)
{
    struct Case
    {
        QByteArray sReply;
        bool bBefore;
        bool bAfter;
        bool bRead;
    };
    // An id of "1", as text or as a number, turns the flag off, while "2" turns it on. A list
    // without a usable id counts as read and leaves the flag as it was. Without a SUBSCRIPTIONS
    // list the read fails, and the flag stays as well.
    const std::vector<Case> vCases = {
        {R"({"SUBSCRIPTIONS":[{"ID":"1"},{"ID":"5"}]})", true, false, true},
        {R"({"SUBSCRIPTIONS":[{"NAME":"x"},{"ID":"1"}]})", true, false, true},
        {R"({"SUBSCRIPTIONS":[{"ID":"2"}]})", false, true, true},
        {R"({"SUBSCRIPTIONS":[{"ID":1}]})", true, false, true},
        {R"({"SUBSCRIPTIONS":[]})", true, true, true},
        {R"({"SUBSCRIPTIONS":[{"ID":""}]})", false, false, true},
        {R"({"OTHER":1})", true, true, false},
        {"<html>", false, false, false},
    };
    for (const Case& c : vCases) {
        Library().Clear();
        Library().On("/API/v1/Member", 200, R"({"MEMBERID":"m","EMAIL":"e","MEMBERNAME":"n"})");
        Library().On("/API/v1/Member/Subscription", 200, c.sReply);
        // The other requests all succeed, so the result of the call depends on the subscription
        // reply alone.
        for (const char* pPath : {"/API/v1/Member/Assets", "/API/v1/Member/Favorites", "/API/v1/Member/Following"}) {
            Library().On(pPath, 200, R"({"TOTAL_RESULT_COUNT":"1"})");
        }
        fc::fcUserData& member = *fc::fcUserData::GetInstance();
        member.Reset();
        // Where the reply is meant to decide, the flag starts at the opposite value, so one that
        // was left alone would fail the check.
        member.SetPremium(c.bBefore);
        EXPECT_EQ(m_pManager->FetchMemberInfo(member), c.bRead) << c.sReply.constData();
        EXPECT_EQ(member.IsPremium(), c.bAfter) << c.sReply.constData();
        member.Reset();
    }
}

TEST_F(AssetLibrary, AnAssetExistsWhenTheAssetApiAnswers200)
{
    // Both replies have the same body, so the status alone makes the difference.
    Library().On("/API/v1/Asset/31", 200, "{}");
    Library().On("/API/v1/Asset/32", 404, "{}");
    EXPECT_TRUE(m_pManager->QueryAsset(QStringLiteral("31")));
    EXPECT_FALSE(m_pManager->QueryAsset(QStringLiteral("32")));
}

// --------------------------------------------------------------- publishing

class AssetPublishing : public AssetLibrary
{
protected:
    // Arranges a server side on which each step of an upload succeeds. A test then replaces the
    // one route it cares about.
    void SetUp() override
    {
        // Must run first, since it clears the routes of the three servers and would otherwise wipe
        // those set below.
        AssetLibrary::SetUp();
        ASSERT_TRUE(m_Folder.isValid());
        Library().On("/API/v1/Server/Upload", 200, "{\"UPLOAD\":\"" + UploadServer().HostAndPort() + "\"}");
        UploadServer().On("/v1/Upload", [this](const Request&) {
            // Numbers the uploads, so the third one answers with "fi3" and "stored3" and the tests
            // can tell which reply went where. It is atomic because the route runs on the server's
            // thread.
            const int n = ++m_nUploads;
            return Answer(200, QStringLiteral(R"({"FILEITEMIDS":"fi%1","FILES":"stored%1"})").arg(n).toUtf8());
        });
        Library().On("/Fennic/v1/CreateModelFolder", 200, R"({"modelFolderId":"mf9"})");
        Library().On("/Fennic/v1/AddModelFile", 200, "{}");
    }
    void Write(const char* pName, const QByteArray& sContent)
    {
        QFile file(m_Folder.filePath(QLatin1String(pName)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The data reaches the disk when the QFile is destroyed at the end of this function, so an
        // upload that follows sees the whole file.
        file.write(sContent);
    }
    // The file name of each upload's file part, in order.
    static QStringList UploadedNames()
    {
        QStringList vNames;
        for (const Request& request : UploadServer().RequestsTo("/v1/Upload")) {
            // The 10 is the length of the text searched for, so nStart is the first character of
            // the name, and the name runs to the next quote. Each body must contain a file part
            // for this to hold.
            const int nStart = request.sBody.indexOf("filename=\"") + 10;
            vNames.append(QString::fromUtf8(request.sBody.mid(nStart, request.sBody.indexOf('"', nStart) - nStart)));
        }
        return vNames;
    }

    QTemporaryDir m_Folder;
    // SetUp does not reset this, so the numbers run on when a test calls SetUp again.
    std::atomic<int> m_nUploads{0};
};

TEST_F(AssetPublishing, AnObjUploadsItsMaterialMeshAndImagesThenRecordsThemInAModelFolder)
{
    Write("mesh.obj", "v 0 0 0\n");
    Write("mesh.mtl", "newmtl a\n");
    Write("texture.PNG", "png");
    Write("notes.txt", "not a model file");
    ASSERT_TRUE(m_pManager->UploadAsset(QStringLiteral("a5"), m_Folder.filePath(QStringLiteral("mesh.obj"))));

    // The material goes before the mesh, although the mesh is the file that was asked for. The
    // text file in the same folder is left out.
    EXPECT_EQ(UploadedNames(), (QStringList{"mesh.mtl", "mesh.obj", "texture.PNG"}));
    // The image is reported with the same text as the material, so that text appears twice.
    EXPECT_EQ(StageTexts(), (QStringList{"Uploading material", "Uploading mesh", "Uploading material",
                                         "Saving Asset to Velto..."}));
    // The value -1 comes with the last report, once there are no more files to send.
    EXPECT_EQ(m_vStages.back().first, -1);
    const std::vector<Request> vFolders = Library().RequestsTo("/Fennic/v1/CreateModelFolder");
    ASSERT_EQ(vFolders.size(), 1u);
    EXPECT_EQ(vFolders[0].sPath, "/Fennic/v1/CreateModelFolder?afc=QX7TR4&session=s-42&assetId=a5");
    const std::vector<Request> vFiles = Library().RequestsTo("/Fennic/v1/AddModelFile");
    ASSERT_EQ(vFiles.size(), 1u);
    const std::map<QString, QString> query = QueryOf(vFiles[0].sPath);
    EXPECT_EQ(query.at("modelFolderId"), QStringLiteral("mf9"));
    // The three lists belong together by position: the second entries, "fi2", "OBJ" and "stored2",
    // describe the mesh.
    EXPECT_EQ(query.at("fileItemId"), QStringLiteral("fi1,fi2,fi3"));
    EXPECT_EQ(query.at("fileType"), QStringLiteral("MTL,OBJ,PNG"));
    EXPECT_EQ(query.at("fileName"), QStringLiteral("stored1,stored2,stored3"));
    EXPECT_EQ(query.at("ModelToCentimeters"), QStringLiteral("0.1"));
    // An OBJ sends no vertex count at all, unlike an STL, which sends -1.
    EXPECT_EQ(query.count("NumVertices"), 0u);
    // The map above has lost the order of the parameters, so the start of the address is compared
    // as text.
    EXPECT_TRUE(vFiles[0].sPath.startsWith("/Fennic/v1/AddModelFile?modelFolderId=mf9&afc=QX7TR4&session=s-42"));
    const std::map<QString, QString> form = FormOf(vFiles[0].sBody);
    EXPECT_EQ(form.at("fileType"), QStringLiteral("MTL,OBJ,PNG"));
    EXPECT_EQ(form.at("modelFolderId"), QStringLiteral("mf9"));
    EXPECT_EQ(form.at("assetId"), QStringLiteral("a5"));
    // Catches an additional field, which the lookups above would not notice.
    EXPECT_EQ(form.size(), 6u);
}

TEST_F(AssetPublishing, AnStlUploadsTheWholeFolderAndSaysItsVertexCountIsUnknown)
{
    Write("part.stl", "solid p\nendsolid p\n");
    Write("readme.txt", "x");
    ASSERT_TRUE(m_pManager->UploadAsset(QStringLiteral("a6"), m_Folder.filePath(QStringLiteral("part.stl"))));
    // Unlike an OBJ, an STL takes along a file that is not part of a model, and its type is again
    // the extension in capitals.
    EXPECT_EQ(UploadedNames(), (QStringList{"part.stl", "readme.txt"}));
    const std::vector<Request> vFiles = Library().RequestsTo("/Fennic/v1/AddModelFile");
    ASSERT_EQ(vFiles.size(), 1u);
    EXPECT_TRUE(vFiles[0].sPath.endsWith("&ModelToCentimeters=0.1&NumVertices=-1"));
    EXPECT_EQ(FormOf(vFiles[0].sBody).at("NumVertices"), QStringLiteral("-1"));
    EXPECT_EQ(QueryOf(vFiles[0].sPath).at("fileType"), QStringLiteral("STL,TXT"));
}

TEST_F(AssetPublishing, AFileGoesAsOneMultipartBodyByteForByte)
{
    // The length is given because the content has a zero byte, at which a plain string would end:
    // 7 characters, 2 for the line end, the zero and one byte above 127 make 11.
    Write("cube.stl", QByteArray("solid c\r\n\0\xff", 11));
    QByteArray reply;
    ASSERT_TRUE(m_pManager->UploadFile(m_Folder.filePath(QStringLiteral("cube.stl")),
                                       QString::fromUtf8(UploadServer().HostAndPort()), reply));
    EXPECT_EQ(reply, "{\"FILEITEMIDS\":\"fi1\",\"FILES\":\"stored1\"}");
    const std::vector<Request> vUploads = UploadServer().RequestsTo("/v1/Upload");
    ASSERT_EQ(vUploads.size(), 1u);
    // Written out in full, since a multipart body depends on each line end. In the body the
    // boundary has two hyphens more than in the header, and the closing one has another two at its
    // end.
    const QByteArray sGolden = QByteArray(
        "-----------------------------723690991551375881941828858\r\n"
        "Content-Disposition: form-data; name=\"action\"\r\n"
        "\r\n"
        "\r\n"
        "-----------------------------723690991551375881941828858\r\n"
        "Content-Disposition: form-data; name=\"file\"; filename=\"cube.stl\"\r\n"
        "Content-Type: multipart/form-data\r\n"
        "\r\n") + QByteArray("solid c\r\n\0\xff", 11) +
        QByteArray("\r\n-----------------------------723690991551375881941828858--\r\n");
    EXPECT_EQ(vUploads[0].sBody, sGolden);
    EXPECT_EQ(vUploads[0].sMethod, "POST");
    EXPECT_EQ(vUploads[0].Header("Content-Type"),
              "multipart/form-data; boundary=---------------------------723690991551375881941828858");
    // Compared with the full size, so a body cut at the zero byte would fail here too.
    EXPECT_EQ(vUploads[0].Header("Content-Length"), QByteArray::number(sGolden.size()));
    EXPECT_EQ(vUploads[0].Header("X-AFC"), "QX7TR4");
    EXPECT_EQ(vUploads[0].Header("X-Session"), "s-42");
    // Nothing to send or nowhere to send it: no request.
    EXPECT_FALSE(m_pManager->UploadFile(QString(), QString::fromUtf8(UploadServer().HostAndPort()), reply));
    EXPECT_FALSE(m_pManager->UploadFile(m_Folder.filePath(QStringLiteral("cube.stl")), QString(), reply));
    // The two calls above added no request, so the first upload is still the only one.
    EXPECT_EQ(UploadServer().RequestsTo("/v1/Upload").size(), 1u);
}

TEST_F(AssetPublishing, TheFirstFailingStepEndsTheUploadWithFalse)
{
    struct Case
    {
        const char* pWhat;
        // Runs after SetUp, so the route it sets replaces the one for success.
        std::function<void()> arrange;
        bool bFolderAsked;
    };
    // The cases follow the order of the steps: finding the upload server, sending files, making
    // the model folder, recording the files. bFolderAsked says whether the upload got as far as
    // the folder.
    const std::vector<Case> vCases = {
        {"no upload server", [] { Library().On("/API/v1/Server/Upload", 500, "{}"); }, false},
        {"upload server reply without UPLOAD", [] { Library().On("/API/v1/Server/Upload", 200, "{}"); }, false},
        {"second upload refused",
         [] {
             // The material is sent first and accepted, so refusing the mesh by its name makes the
             // second upload the one that fails.
             UploadServer().On("/v1/Upload", [](const Request& request) {
                 return request.sBody.contains("filename=\"mesh.obj\"") ? Answer(500, "{}")
                                                                        : Answer(200, R"({"FILEITEMIDS":"1","FILES":"f"})");
             });
         },
         false},
        {"upload reply empty", [] { UploadServer().On("/v1/Upload", 200, ""); }, false},
        {"upload reply not JSON", [] { UploadServer().On("/v1/Upload", 200, "ok"); }, false},
        {"upload reply without FILES", [] { UploadServer().On("/v1/Upload", 200, R"({"FILEITEMIDS":"1"})"); }, false},
        {"model folder refused", [] { Library().On("/Fennic/v1/CreateModelFolder", 500, "{}"); }, true},
        {"model folder not JSON", [] { Library().On("/Fennic/v1/CreateModelFolder", 200, "<html>"); }, true},
        {"model folder id empty", [] { Library().On("/Fennic/v1/CreateModelFolder", 200, R"({"modelFolderId":""})"); },
         true},
        {"model files refused", [] { Library().On("/Fennic/v1/AddModelFile", 403, "{}"); }, true},
    };
    // Written once for all the cases, as the folder belongs to the fixture and stays when SetUp is
    // called again.
    Write("mesh.obj", "v 0 0 0\n");
    Write("mesh.mtl", "newmtl a\n");
    for (const Case& c : vCases) {
        // Called by hand so that each case starts with the routes for success and empty logs.
        // Otherwise the failure arranged by one case would still be in force in the next.
        TearDown();
        SetUp();
        c.arrange();
        EXPECT_FALSE(m_pManager->UploadAsset(QStringLiteral("a7"), m_Folder.filePath(QStringLiteral("mesh.obj"))))
            << c.pWhat;
        EXPECT_EQ(Library().RequestsTo("/Fennic/v1/CreateModelFolder").size(), c.bFolderAsked ? 1u : 0u) << c.pWhat;
        // Recording the files is the last step, so only the case in which that step itself is
        // refused gets there.
        const bool bFilesAsked = std::string(c.pWhat) == "model files refused";
        EXPECT_EQ(Library().RequestsTo("/Fennic/v1/AddModelFile").size(), bFilesAsked ? 1u : 0u) << c.pWhat;
    }
}

TEST_F(AssetPublishing, CreateThumbnailAndPublishSendTheirQueriesAndForms)
{
    Library().On("/Fennic/v1/CreateAsset", 200, R"({"ASSETID":"a77"})");
    Library().On("/Fennic/v1/AddAssetThumbnail", 200, "{}");
    Library().On("/Fennic/v1/PublishAsset", 200, "{}");
    // Holds an ampersand, quotes and a space, so it comes back unchanged only if it was encoded
    // properly in the address.
    const QString sMetadata = QStringLiteral(R"({"title":"Cup & saucer","tags":"a b"})");
    // The metadata travels in the query, while the pairs of the last argument become the form
    // body, here "title=Cup".
    EXPECT_EQ(m_pManager->CreateAsset(QStringLiteral("desktop"), sMetadata, {{QStringLiteral("title"), "Cup"}}),
              QStringLiteral("a77"));
    const std::vector<Request> vCreate = Library().RequestsTo("/Fennic/v1/CreateAsset");
    ASSERT_EQ(vCreate.size(), 1u);
    EXPECT_EQ(QueryOf(vCreate[0].sPath).at("metadata"), sMetadata);
    EXPECT_EQ(QueryOf(vCreate[0].sPath).at("type"), QStringLiteral("desktop"));
    EXPECT_EQ(vCreate[0].sBody, "title=Cup");

    Write("thumbnail.png", "png bytes");
    EXPECT_TRUE(m_pManager->UploadThumbnail(QStringLiteral("a77"), m_Folder.filePath(QStringLiteral("thumbnail.png")),
                                            QStringLiteral("{}")));
    EXPECT_EQ(StageTexts(), QStringList{QStringLiteral("Uploading Thumbnail...")});
    const std::vector<Request> vThumbnail = Library().RequestsTo("/Fennic/v1/AddAssetThumbnail");
    ASSERT_EQ(vThumbnail.size(), 1u);
    // The image first goes to the upload server, and the id from that reply is what gets recorded.
    // It is "fi1" because creating the asset uploaded nothing.
    EXPECT_EQ(QueryOf(vThumbnail[0].sPath).at("fileItemId"), QStringLiteral("fi1"));
    EXPECT_EQ(QueryOf(vThumbnail[0].sPath).at("thumbnailData"), QStringLiteral("{}"));
    EXPECT_EQ(FormOf(vThumbnail[0].sBody).at("ModelToCentimeters"), QStringLiteral("0.1"));

    for (const bool bGallery : {false, true}) {
        // Empties the log for each value of the flag, and with it the routes, so the one needed is
        // set again.
        Library().Clear();
        Library().On("/Fennic/v1/PublishAsset", 200, "{}");
        EXPECT_TRUE(m_pManager->PublishAsset(QStringLiteral("a77"), bGallery));
        const std::vector<Request> vPublish = Library().RequestsTo("/Fennic/v1/PublishAsset");
        ASSERT_EQ(vPublish.size(), 1u);
        const QByteArray sGallery = bGallery ? "true" : "false";
        EXPECT_EQ(vPublish[0].sPath,
                  "/Fennic/v1/PublishAsset?&afc=QX7TR4&session=s-42&assetId=a77&gallery=" + sGallery + "&publish=true");
        EXPECT_EQ(vPublish[0].sBody, "assetId=a77&gallery=" + sGallery + "&publish=true");
    }
    Library().On("/Fennic/v1/PublishAsset", 500, "{}");
    EXPECT_FALSE(m_pManager->PublishAsset(QStringLiteral("a77"), true));
    Library().On("/Fennic/v1/CreateAsset", 200, "<html>");
    // An unreadable reply gives an empty id, which is how the caller sees that no asset was made.
    EXPECT_EQ(m_pManager->CreateAsset(QStringLiteral("desktop"), sMetadata, {}), QString());
}

TEST_F(AssetPublishing, EarlierFilesOfAnAssetAreTakenAwayInTheirOrder)
{
    // The record mixes two entries with the id 119, one with 197 and one with 5, and has two
    // textures. The 197 is a number and the others are strings, so both forms must be understood.
    Library().On("/API/v1/Asset/a8", 200,
                 R"({"ASSET":{"FILEFORMATS":{"FILEFORMAT":[{"ID":"119","FILEID":"o1"},{"ID":"5","FILEID":"x"},)"
                 R"({"ID":197,"FILEID":"s1"},{"ID":"119","FILEID":"o2"}]},)"
                 R"("TEXTURESFILES":{"TEXTURESFILE":[{"ID":"t1","NAME":"a.png"},{"ID":"t2","NAME":"b.png"}]}}})");
    Library().On("/Fennic/v1/DeleteModelFile", 200, "{}");
    EXPECT_TRUE(m_pManager->DeleteModelFiles(QStringLiteral("a8")));
    QStringList vDeleted;
    for (const Request& request : Library().RequestsTo("/Fennic/v1/DeleteModelFile")) {
        vDeleted.append(QueryOf(request.sPath).at("modelFileId"));
        // The id is sent in the address as well as in the form, and both must agree.
        EXPECT_EQ(FormOf(request.sBody).at("modelFileId"), vDeleted.back());
    }
    // Each entry with 119 is followed by all the textures, so t1 and t2 are asked for twice. The
    // entry with 197 goes alone, and the one with 5 is passed over.
    EXPECT_EQ(vDeleted, (QStringList{"o1", "t1", "t2", "s1", "o2", "t1", "t2"}));

    Library().On("/Fennic/v1/GetModelForAsset", 200, R"([{"id":"f1"},{"id":"f2"}])");
    // Folder f1 can be deleted and f2 cannot. The result is then false, although both were asked
    // for.
    Library().On("/Fennic/v1/DeleteModelFolder", [](const Request& request) {
        return Answer(request.sPath.endsWith("modelFolderId=f1") ? 200 : 500, "{}");
    });
    EXPECT_FALSE(m_pManager->DeleteModelFolders(QStringLiteral("a8")));
    EXPECT_EQ(Library().RequestsTo("/Fennic/v1/DeleteModelFolder").size(), 2u);
    Library().On("/Fennic/v1/GetAssetThumbnails", 200, "[]");
    // No thumbnails to delete counts as success and sends no delete request.
    EXPECT_TRUE(m_pManager->DeleteAssetThumbnails(QStringLiteral("a8")));
    EXPECT_TRUE(Library().RequestsTo("/Fennic/v1/DeleteAssetThumbnail").empty());

    // Records that cannot be read end with false before anything is deleted.
    const std::vector<QByteArray> vUnreadable = {
        "<html>", R"({"ASSET":{}})", R"({"ASSET":{"FILEFORMATS":{"FILEFORMAT":[{"ID":"119"}]}}})",
        R"({"ASSET":{"FILEFORMATS":{"FILEFORMAT":[{"ID":"119","FILEID":"o"}]}}})"};
    for (const QByteArray& sRecord : vUnreadable) {
        Library().Clear();
        Library().On("/API/v1/Asset/a9", 200, sRecord);
        EXPECT_FALSE(m_pManager->DeleteModelFiles(QStringLiteral("a9"))) << sRecord.constData();
        // The single request is the one for the record itself. The last record above has its
        // FILEID but no textures, and this too stops the work before a deletion.
        EXPECT_EQ(Library().Requests().size(), 1u);
    }
    Library().On("/Fennic/v1/GetModelForAsset", 200, "not json");
    EXPECT_FALSE(m_pManager->DeleteModelFolders(QStringLiteral("a9")));
}

// ----------------------------------------------------------------- download

class AssetDownload : public AssetLibrary
{
protected:
    void SetUp() override
    {
        // Must come first, because it clears the routes of the servers used below.
        AssetLibrary::SetUp();
        Library().On("/API/v1/Server/Download", 200, "{\"DOWNLOAD\":\"" + DownloadServer().HostAndPort() + "\"}");
        // The body repeats the id from the query, so the content of a stored file shows which
        // request filled it.
        DownloadServer().On("/Download/", [](const Request& request) {
            return Answer(200, "bytes of " + QueryOf(request.sPath).at("id").toUtf8());
        });
    }
    // The ids are made of the asset's id, an underscore and the file's id, such as "a1_10", and
    // are listed in the order they were asked for.
    static QStringList DownloadedIds()
    {
        QStringList vIds;
        for (const Request& request : DownloadServer().RequestsTo("/Download/")) {
            vIds.append(QueryOf(request.sPath).at("id"));
        }
        return vIds;
    }
};

// The name has a colon and a question mark, to be replaced in a file name but kept in the progress
// text. The texture ids are chosen so that "5" is contained in "15".
const char* const kAssetRecord =
    R"({"ASSET":{"ASSET_NAME":"Cup: v2?","MEDIA_TYPE":"3d",)"
    R"("FILEFORMATS":{"FILEFORMAT":[{"ID":"197","FILEID":"20"},{"ID":"119","FILEID":"10"}]},)"
    R"("TEXTURESFILES":{"TEXTURESFILE":[{"ID":"5","NAME":"wood.PNG"},{"ID":"15","NAME":"metal.jpg"}]}}})";

TEST_F(AssetDownload, TheAssetRecordNamesTheObjItsTexturesAndTheStl)
{
    Library().On("/API/v1/Asset/a1", 200, kAssetRecord);
    QMap<QString, QString> files;
    QString sStl;
    QString sMedia;
    // The entry with 119 goes into the map under its FILEID, named after the asset with ".obj"
    // added. The STL's id is returned apart from the map.
    ASSERT_TRUE(m_pManager->GetAssetFiles(QStringLiteral("a1"), files, sStl, sMedia));
    // Texture 5 is matched by substring and the last match wins: it gets the
    // name of texture 15.
    const QMap<QString, QString> expected{
        {"10", "Cup: v2?.obj"}, {"5", "metal.jpg"}, {"15", "metal.jpg"}};
    EXPECT_EQ(files, expected);
    EXPECT_EQ(sStl, QStringLiteral("20"));
    EXPECT_EQ(sMedia, QStringLiteral("3d"));

    Library().On("/API/v1/Asset/a2", 200,
                 R"({"ASSET":{"ASSET_NAME":"P","FILEFORMATS":{"FILEFORMAT":[{"ID":"197","FILEID":"21"}]}}})");
    // Emptied so that entries of the first asset can't be taken for results of the second.
    files.clear();
    ASSERT_TRUE(m_pManager->GetAssetFiles(QStringLiteral("a2"), files, sStl, sMedia));
    EXPECT_TRUE(files.isEmpty());
    EXPECT_EQ(sStl, QStringLiteral("21"));

    for (const QByteArray& sBad : {QByteArray("<html>"), QByteArray("[]")}) {
        Library().On("/API/v1/Asset/a3", 200, sBad);
        // A marker in the output argument, to show that a failed read leaves it untouched.
        QString sKept = QStringLiteral("kept");
        EXPECT_FALSE(m_pManager->GetAssetFiles(QStringLiteral("a3"), files, sKept, sMedia));
        EXPECT_EQ(sKept, QStringLiteral("kept"));
    }
}

TEST_F(AssetDownload, TheModelIsStoredUnderASafeNameWhileTheProgressShowsItsName)
{
    // QMap sorts its keys as text, so the order is "10", "15", "5". The downloads and the progress
    // texts below follow it.
    const QMap<QString, QString> files{{"10", "Cup: v2?.obj"}, {"5", "wood.PNG"}, {"15", "metal.jpg"}};
    QString sMain;
    ASSERT_TRUE(m_pManager->DownloadAssetFiles(QStringLiteral("a1"), files, sMain, true));
    const QString sFolder = m_pManager->GetDownloadFolder(QStringLiteral("a1"));
    // Colon and question mark each become an underscore, so "Cup: v2?.obj" is stored as "Cup_
    // v2_.obj".
    EXPECT_EQ(sMain, sFolder + QStringLiteral("/Cup_ v2_.obj"));
    EXPECT_EQ(StageTexts(), (QStringList{"Downloading Cup: v2?.obj", "Downloading metal.jpg", "Downloading wood.PNG"}));
    EXPECT_EQ(DownloadedIds(), (QStringList{"a1_10", "a1_15", "a1_5"}));
    QFile model(sMain);
    ASSERT_TRUE(model.open(QIODevice::ReadOnly));
    EXPECT_EQ(model.readAll(), "bytes of a1_10");
    EXPECT_TRUE(QFile::exists(sFolder + QStringLiteral("/wood.PNG")));
    EXPECT_TRUE(IsOwnerOnly(sFolder));
    // Two levels above the asset's folder, so the folder that holds the downloads as a whole is
    // closed to others as well.
    EXPECT_TRUE(IsOwnerOnly(QFileInfo(QFileInfo(sFolder).absolutePath()).absolutePath()));
    EXPECT_FALSE(QFileInfo(sFolder).absolutePath().startsWith(QDir::tempPath() + QStringLiteral("/a1")));

    // With the model files only, wood.PNG and an OBJ in capitals stay behind;
    // the folder is emptied first.
    DownloadServer().Clear();
    DownloadServer().On("/Download/", 200, "again");
    const QMap<QString, QString> some{{"10", "Cup.obj"}, {"5", "wood.PNG"}, {"7", "Old.OBJ"}, {"8", "part.stl"}};
    ASSERT_TRUE(m_pManager->DownloadAssetFiles(QStringLiteral("a1"), some, sMain, false));
    // The choice goes by the extension and heeds its case: ".obj" and ".stl" are taken, ".OBJ" and
    // ".PNG" are not.
    EXPECT_EQ(DownloadedIds(), (QStringList{"a1_10", "a1_8"}));
    // The files of the first download are no longer there, and the skipped ones were not written
    // either.
    EXPECT_EQ(QDir(sFolder).entryList(QDir::Files), (QStringList{"Cup.obj", "part.stl"}));
}

TEST_F(AssetDownload, NamesFromTheServerNeverLeaveTheDownloadFolder)
{
    struct Case
    {
        const char* pName;
        const char* pSafe;
    };
    // Each unwanted character becomes one underscore, so the length stays the same, except that an
    // empty name becomes "_". Dots remain among other characters, but a name of nothing but one or
    // two dots is replaced, as it would mean a folder. Characters are counted, not bytes: the
    // seven bytes of the dash and the two quotation marks give three underscores.
    const std::vector<Case> vCases = {
        {"../../escape.obj", ".._.._escape.obj"},
        {"..", "__"},
        {".", "_"},
        {"", "_"},
        {"/etc/passwd.stl", "_etc_passwd.stl"},
        {"a\\b.obj", "a_b.obj"},
        {"x\ny\x01.obj", "x_y_.obj"},
        {"`~!@#$%^&*()+=|:;<>,?{}'\"[].obj", "___________________________.obj"},
        {"\xe2\x80\x94\xc2\xab\xc2\xbb.stl", "___.stl"},
        {"plain name.obj", "plain name.obj"},
        {"..obj", "..obj"},
    };
    for (const Case& c : vCases) {
        EXPECT_EQ(QMarketplaceManager::SafeFileName(QString::fromUtf8(c.pName)), QString::fromUtf8(c.pSafe)) << c.pName;
    }
    // Both the file names and the asset's id try to climb out of the folder, so the two are tested
    // together.
    const QMap<QString, QString> files{{"1", "../../escape.obj"}, {"2", "../x/../../y.stl"}};
    QString sMain;
    ASSERT_TRUE(m_pManager->DownloadAssetFiles(QStringLiteral("../a4"), files, sMain, true));
    // The canonical path has links and ".." resolved and is empty if nothing exists there, so it
    // tells where the folder really is.
    const QString sFolder = QFileInfo(m_pManager->GetDownloadFolder(QStringLiteral("../a4"))).canonicalFilePath();
    ASSERT_FALSE(sFolder.isEmpty());
    EXPECT_EQ(QFileInfo(sFolder).fileName(), QStringLiteral(".._a4"));
    EXPECT_EQ(QFileInfo(QFileInfo(sMain).canonicalPath()).canonicalFilePath(), sFolder);
    // Hidden files are included because the safe names begin with dots, as in ".._.._escape.obj",
    // and would be missing from a plain listing.
    EXPECT_EQ(QDir(sFolder).entryList(QDir::Files | QDir::Hidden).size(), 2);
    EXPECT_FALSE(QFile::exists(QFileInfo(sFolder).absolutePath() + QStringLiteral("/../escape.obj")));
}

TEST_F(AssetDownload, TheFirstFailureEndsTheDownloadWithAnEmptyMainPath)
{
    const QMap<QString, QString> files{{"1", "a.obj"}, {"2", "b.png"}, {"3", "c.png"}};
    // Refuses just the second file, whose id is "a5_2".
    DownloadServer().On("/Download/", [](const Request& request) {
        return Answer(request.sPath.contains("_2") ? 404 : 200, "x");
    });
    // Filled beforehand, to show that a failure empties the path and doesn't leave the old one
    // standing.
    QString sMain = QStringLiteral("before");
    EXPECT_FALSE(m_pManager->DownloadAssetFiles(QStringLiteral("a5"), files, sMain, true));
    EXPECT_TRUE(sMain.isEmpty());
    // The third file is not asked for once the second has failed, although the first had
    // succeeded.
    EXPECT_EQ(DownloadedIds(), (QStringList{"a5_1", "a5_2"}));

    // No download server, or a reply without one.
    for (const QByteArray& sReply : {QByteArray("<html>"), QByteArray("{}")}) {
        Library().On("/API/v1/Server/Download", 200, sReply);
        sMain = QStringLiteral("before");
        EXPECT_FALSE(m_pManager->DownloadAssetFiles(QStringLiteral("a5"), files, sMain, true));
        EXPECT_TRUE(sMain.isEmpty());
        // Without a server's address there is no link to build, and the empty result says so.
        EXPECT_TRUE(m_pManager->GetDownloadUrl(QStringLiteral("a5"), QStringLiteral("1")).isEmpty());
    }
}

// ------------------------------------------------------------ strict reading

TEST(AssetLibraryReplies, RepliesThatAreNotJsonOrLackAMemberReadAsFalse)
{
    // Each body has to fail in all six readers. Some are not JSON, or not even text, and others
    // are valid but of the wrong type, such as null or an empty array. The last gets the thumbnail
    // reader two levels down before a member is missing.
    const std::vector<QByteArray> vBodies = {"",       "<html>",  "null", "[]",        "{\"ASSET\":null}",
                                             "{\"ASSETS\":{\"ASSET\":{}}}", "{\"a\":", "\xff\xfe", "{\"ASSET\":{\"THUMBNAILS\":{}}}"};
    for (const QByteArray& sBody : vBodies) {
        std::vector<QMarketplaceReplies::SearchEntry> vEntries;
        QString sText;
        int nCount = 0;
        bool bDecided = false;
        bool bSubscribed = false;
        QStringList vIds;
        EXPECT_FALSE(QMarketplaceReplies::ReadSearchPage(sBody, vEntries)) << sBody.constData();
        EXPECT_FALSE(QMarketplaceReplies::ReadThumbnailUrl(sBody, sText)) << sBody.constData();
        EXPECT_FALSE(QMarketplaceReplies::ReadText(sBody, QStringLiteral("UPLOAD"), sText)) << sBody.constData();
        EXPECT_FALSE(QMarketplaceReplies::ReadCount(sBody, QStringLiteral("TOTAL_RESULT_COUNT"), nCount));
        EXPECT_FALSE(QMarketplaceReplies::ReadSubscription(sBody, bDecided, bSubscribed)) << sBody.constData();
        EXPECT_FALSE(QMarketplaceReplies::ReadModelFileIds(sBody, vIds)) << sBody.constData();
    }
    QStringList vIds;
    EXPECT_FALSE(QMarketplaceReplies::ReadIdList("<html>", vIds));
    // One entry without an id makes the whole list fail, even though the first entry was fine.
    EXPECT_FALSE(QMarketplaceReplies::ReadIdList(R"([{"id":"1"},{"name":"x"}])", vIds));
    // Valid JSON that is an object and not a list reads as true with no ids, which sets it apart
    // from a reply that can't be read.
    EXPECT_TRUE(QMarketplaceReplies::ReadIdList(R"({"id":"1"})", vIds));
    EXPECT_TRUE(vIds.isEmpty());
    EXPECT_TRUE(QMarketplaceReplies::ReadIdList(R"([{"id":1},{"id":"b"}])", vIds));
    // The number 1 is taken as the text "1" beside an id that was text from the start.
    EXPECT_EQ(vIds, (QStringList{"1", "b"}));
    int nCount = -1;
    // The member is there but holds no number, which is a count of 0 and not a failure. Starting
    // from -1 shows that the 0 was really written.
    EXPECT_TRUE(QMarketplaceReplies::ReadCount(R"({"TOTAL_RESULT_COUNT":"many"})", QStringLiteral("TOTAL_RESULT_COUNT"),
                                               nCount));
    EXPECT_EQ(nCount, 0);
}

}  // namespace
