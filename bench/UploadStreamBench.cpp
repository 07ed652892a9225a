// The 3D Hubs upload stream (prx::UploadFile: head bytes, a file on disk and
// tail bytes pulled by QNetworkAccessManager as one body) beside libcurl's
// streamed POST with a read callback over the same head, file and tail, both
// posting to one loopback sink in the same run.
//
// Input: a sparse file of 500 MB (FENNIC_UPLOAD_BENCH_MB sets another size in
// megabytes): no disk blocks, it reads as zeros, so the disk does not limit
// either side. The sink is a thread with a plain socket on 127.0.0.1 that
// reads the request head, then Content-Length body bytes into one small
// buffer, and answers 200.
//
// Times are the whole process's CPU time (the sink's thread and Qt's network
// thread included, the same sink for both) and the wall time.
//
// Counters:
//   bytes_per_second  body bytes over wall time
//   peak_rss_MB       growth of the process's peak resident size during the
//                     post (reset before each post through /proc/self/clear_refs)
//   received_MB       body bytes the sink counted (the whole body on both sides)

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "BenchEnv.h"
#include "PeakResident.h"
#include "prx/services/UploadFile.h"

namespace {

const QByteArray kHead = "---------------------------acebdf13572468\r\n"
                         "Content-Disposition: form-data; name=\"file\"; filename=\"big.stl\"\r\n"
                         "Content-Type: application/octet-stream\r\n\r\n";
const QByteArray kTail = "\r\n-----------------------------acebdf13572468\r\n";

// One HTTP server on 127.0.0.1 in a thread of its own: each request's body is
// read and dropped, its byte count kept for the benchmark to check.
class LoopbackSink
{
public:
    LoopbackSink()
    {
        m_nListen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (::bind(m_nListen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_nListen, 4) != 0) {
            std::perror("sink");
            std::exit(1);
        }
        socklen_t nLength = sizeof address;
        ::getsockname(m_nListen, reinterpret_cast<sockaddr*>(&address), &nLength);
        m_nPort = ntohs(address.sin_port);
        m_Thread = std::thread([this] { Serve(); });
    }
    ~LoopbackSink()
    {
        m_bStop = true;
        ::shutdown(m_nListen, SHUT_RDWR);
        ::close(m_nListen);
        m_Thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_nPort) + "/sink"; }
    long long Received() const { return m_nReceived; }

private:
    void Serve()
    {
        while (!m_bStop) {
            const int nSocket = ::accept(m_nListen, nullptr, nullptr);
            if (nSocket < 0) {
                continue;
            }
            ServeOne(nSocket);
            ::close(nSocket);
        }
    }
    void ServeOne(int nSocket)
    {
        static char vBuffer[1 << 16];
        std::string sHead;
        long long nBody = 0;
        for (;;) {
            const ssize_t n = ::recv(nSocket, vBuffer, sizeof vBuffer, 0);
            if (n <= 0) {
                return;
            }
            sHead.append(vBuffer, static_cast<size_t>(n));
            const size_t nEnd = sHead.find("\r\n\r\n");
            if (nEnd != std::string::npos) {
                nBody = static_cast<long long>(sHead.size() - nEnd - 4);
                sHead.resize(nEnd);
                break;
            }
        }
        long long nExpected = 0;
        for (const char* pName : {"Content-Length:", "content-length:"}) {
            const size_t nAt = sHead.find(pName);
            if (nAt != std::string::npos) {
                nExpected = std::atoll(sHead.c_str() + nAt + std::strlen(pName));
            }
        }
        while (nBody < nExpected) {
            const ssize_t n = ::recv(nSocket, vBuffer, sizeof vBuffer, 0);
            if (n <= 0) {
                break;
            }
            nBody += n;
        }
        m_nReceived = nBody;
        const char kAnswer[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";
        ::send(nSocket, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL);
    }

    int m_nListen = -1;
    int m_nPort = 0;
    std::atomic<bool> m_bStop{false};
    std::atomic<long long> m_nReceived{0};
    std::thread m_Thread;
};

// The application, the sink and the sparse file, made once for the program.
struct Fixture {
    Fixture()
    {
        static int nArgc = 1;
        static char szName[] = "upload_stream_bench";
        static char* vArgv[] = {szName, nullptr};
        pApp = new QCoreApplication(nArgc, vArgv);
        nFileSize = static_cast<qint64>(benchenv::EnvSize("FENNIC_UPLOAD_BENCH_MB", 500)) << 20;
        sPath = folder.filePath(QStringLiteral("big.stl"));
        QFile file(sPath);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(nFileSize)) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(sPath));
            std::exit(1);
        }
    }
    QCoreApplication* pApp = nullptr;
    QTemporaryDir folder;
    QString sPath;
    qint64 nFileSize = 0;
    LoopbackSink sink;
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void Report(benchmark::State& state, double dPeakGrowthKb, long long nReceived, long long nBody)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * nBody);
    state.counters["peak_rss_MB"] = benchmark::Counter(dPeakGrowthKb / 1024.0, benchmark::Counter::kAvgIterations);
    state.counters["received_MB"] = static_cast<double>(nReceived) / (1 << 20);
    if (nReceived != nBody) {
        state.SkipWithError("the sink did not receive the whole body");
    }
}

void BM_UploadFileOverQt(benchmark::State& state)
{
    Fixture& fixture = Shared();
    QNetworkAccessManager network;
    const long long nBody = kHead.size() + fixture.nFileSize + kTail.size();
    double dPeakKb = 0;
    for (auto _ : state) {
        prx::UploadFile upload(fixture.sPath, kHead, kTail, nullptr);
        if (!upload.OpenForUpload()) {
            state.SkipWithError("cannot open the file");
            return;
        }
        fennic_bench::reset_peak();
        const double dBefore = fennic_bench::status_kb("VmRSS");
        QNetworkRequest request{QUrl(QString::fromStdString(fixture.sink.Url()))};
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArray("multipart/form-data; boundary=-------------------------acebdf13572468"));
        QNetworkReply* pReply = network.post(request, &upload);
        QEventLoop loop;
        QObject::connect(pReply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!pReply->isFinished()) {
            loop.exec();
        }
        dPeakKb += fennic_bench::status_kb("VmHWM") - dBefore;
        if (pReply->error() != QNetworkReply::NoError) {
            state.SkipWithError(qPrintable(pReply->errorString()));
        }
        delete pReply;
        upload.CloseUpload();
    }
    Report(state, dPeakKb, fixture.sink.Received(), nBody);
}

// Head, file and tail handed to libcurl's read callback in the order it asks.
struct CurlBody {
    const QByteArray* pHead;
    std::FILE* pFile;
    const QByteArray* pTail;
    long long nDelivered = 0;
    long long nFileSize = 0;
};

size_t ReadBody(char* pBuffer, size_t nSize, size_t nItems, void* pUser)
{
    CurlBody& body = *static_cast<CurlBody*>(pUser);
    const size_t nMax = nSize * nItems;
    size_t nDone = 0;
    const long long nHead = body.pHead->size();
    while (nDone < nMax) {
        const long long nAt = body.nDelivered;
        size_t nPart = 0;
        if (nAt < nHead) {
            nPart = std::min<size_t>(nMax - nDone, static_cast<size_t>(nHead - nAt));
            std::memcpy(pBuffer + nDone, body.pHead->constData() + nAt, nPart);
        } else if (nAt < nHead + body.nFileSize) {
            nPart = std::fread(pBuffer + nDone, 1, std::min<size_t>(nMax - nDone, static_cast<size_t>(nHead + body.nFileSize - nAt)),
                               body.pFile);
            if (nPart == 0) {
                return CURL_READFUNC_ABORT;
            }
        } else {
            const long long nTailAt = nAt - nHead - body.nFileSize;
            nPart = std::min<size_t>(nMax - nDone, static_cast<size_t>(body.pTail->size() - nTailAt));
            if (nPart == 0) {
                break;
            }
            std::memcpy(pBuffer + nDone, body.pTail->constData() + nTailAt, nPart);
        }
        nDone += nPart;
        body.nDelivered += static_cast<long long>(nPart);
    }
    return nDone;
}

size_t DropAnswer(char*, size_t nSize, size_t nItems, void*)
{
    return nSize * nItems;
}

void BM_CurlStreamedPost(benchmark::State& state)
{
    Fixture& fixture = Shared();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const long long nBody = kHead.size() + fixture.nFileSize + kTail.size();
    const std::string sUrl = fixture.sink.Url();
    const QByteArray sPath = QFile::encodeName(fixture.sPath);
    double dPeakKb = 0;
    for (auto _ : state) {
        CurlBody body{&kHead, std::fopen(sPath.constData(), "rb"), &kTail, 0, fixture.nFileSize};
        if (body.pFile == nullptr) {
            state.SkipWithError("cannot open the file");
            break;
        }
        fennic_bench::reset_peak();
        const double dBefore = fennic_bench::status_kb("VmRSS");
        CURL* pCurl = curl_easy_init();
        curl_slist* pHeaders = curl_slist_append(
            nullptr, "Content-Type: multipart/form-data; boundary=-------------------------acebdf13572468");
        // No 100-continue round trip: Qt does not wait for one either.
        pHeaders = curl_slist_append(pHeaders, "Expect:");
        curl_easy_setopt(pCurl, CURLOPT_URL, sUrl.c_str());
        curl_easy_setopt(pCurl, CURLOPT_POST, 1L);
        curl_easy_setopt(pCurl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(nBody));
        curl_easy_setopt(pCurl, CURLOPT_READFUNCTION, &ReadBody);
        curl_easy_setopt(pCurl, CURLOPT_READDATA, &body);
        curl_easy_setopt(pCurl, CURLOPT_WRITEFUNCTION, &DropAnswer);
        curl_easy_setopt(pCurl, CURLOPT_HTTPHEADER, pHeaders);
        const CURLcode code = curl_easy_perform(pCurl);
        dPeakKb += fennic_bench::status_kb("VmHWM") - dBefore;
        if (code != CURLE_OK) {
            state.SkipWithError(curl_easy_strerror(code));
        }
        curl_slist_free_all(pHeaders);
        curl_easy_cleanup(pCurl);
        std::fclose(body.pFile);
    }
    Report(state, dPeakKb, fixture.sink.Received(), nBody);
    curl_global_cleanup();
}

}  // namespace

BENCHMARK(BM_UploadFileOverQt)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_CurlStreamedPost)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
