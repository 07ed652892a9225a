#pragma once
// Stand-ins for the web print services' tests: the service settings pointed
// at a local server for the length of a test, and a fake i.materialise web
// API on 127.0.0.1 (catalogue, prices, model uploads, cart-item
// registrations and the cart, which answers with a cart page) that keeps
// what it was sent.

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSettings>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "LocalHttpServer.h"
#include "sys/SettingsLock.h"

namespace fc {
namespace test {

// Processes events until the condition holds or five seconds have passed.
inline bool ProcessEventsUntil(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 5000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The requests the server was sent whose path starts with the text.
inline std::vector<HttpRequest> RequestsTo(const LocalHttpServer& server, const QByteArray& sPath)
{
    std::vector<HttpRequest> vFound;
    for (const HttpRequest& request : server.vRequests) {
        if (request.sPath.startsWith(sPath)) {
            vFound.push_back(request);
        }
    }
    return vFound;
}

// Service settings under "PrintServices/" for the test's length.
class ServiceSettings
{
public:
    ~ServiceSettings()
    {
        const std::unique_ptr<QSettings> pSettings = OpenApplicationSettings();
        pSettings->remove(QStringLiteral("PrintServices"));
    }
    void Set(const char* pKey, const QString& sValue)
    {
        const std::unique_ptr<QSettings> pSettings = OpenApplicationSettings();
        pSettings->setValue(QStringLiteral("PrintServices/") + QLatin1String(pKey), sValue);
    }
};

// The i.materialise web API under "/web-api". Registrations answer with the
// reference the record names; the cart, with kCartPage.
class IMaterialiseFake
{
public:
    static constexpr const char* kCartPage = "https://127.0.0.1/imat/cart/7f3a";
    static constexpr const char* kToolId = "0d7c52aa-91e4-4f7b-a6d3-5b8e2f10c4e9";
    static constexpr const char* kApiCode = "5E0B7A12-C3D4-4E5F-8A9B-0C1D2E3F4A5B";

    IMaterialiseFake()
    {
        settings.Set("IMaterialiseUrl", server.Url("/web-api"));
        settings.Set("IMaterialiseToolId", QLatin1String(kToolId));
        settings.Set("IMaterialiseApiCode", QLatin1String(kApiCode));
        server.rawAnswer = [this](const HttpRequest& request) { return Answer(request); };
    }

    std::vector<HttpRequest> RequestsTo(const char* pPath) const
    {
        return test::RequestsTo(server, QByteArray("/web-api") + pPath);
    }

    ServiceSettings settings;
    LocalHttpServer server;
    QByteArray sCatalogue = R"({"materials":[{"name":"Polyamide","materialID":"M-PA","finishes":[
        {"name":"Natural white","finishID":"F-W","isApiPriceAvailable":true,"maxXMm":700,"maxYMm":380,
         "maxZMm":580,"minXMm":1,"minYMm":1,"minZMm":1,"minWallThicknessMm":0.7}]}]})";
    // The answer to every price request; empty: 25.5 for the model asked.
    QByteArray sPrices;
    // A registration's answer for the record's reference; empty: the usual one.
    std::function<QByteArray(const QString&)> registrationAnswer;
    QByteArray sCartAnswer = QByteArray(R"({"iMatCartPageUrl":")") + kCartPage + "\"}";

private:
    // The asked model's price; its texts go back as they came, escapes and all.
    static QByteArray PriceOf(const QByteArray& sBody)
    {
        const auto value = [&](const char* pKey) {
            return QRegularExpression(QStringLiteral("\"%1\":\"((?:[^\"\\\\]|\\\\.)*)\"").arg(QLatin1String(pKey)))
                .match(QString::fromUtf8(sBody))
                .captured(1)
                .toUtf8();
        };
        return "{\"models\":[{\"modelReference\":\"" + value("modelReference") + "\",\"materialID\":\"" +
               value("materialID") + "\",\"finishID\":\"" + value("finishID") + "\",\"totalPrice\":25.5}]}";
    }

    QByteArray Answer(const HttpRequest& request)
    {
        const QByteArray sPath = request.sPath;
        if (sPath.startsWith("/web-api/materials")) {
            return HttpAnswer(200, sCatalogue);
        }
        if (sPath == "/web-api/pricing") {
            return HttpAnswer(200, sPrices.isEmpty() ? PriceOf(request.sBody) : sPrices);
        }
        if (sPath.endsWith("/model")) {
            const QRegularExpressionMatch file =
                QRegularExpression(QStringLiteral("filename=\"([^\"]*)\"")).match(QString::fromUtf8(request.sBody));
            return HttpAnswer(200, "{\"modelID\":\"model-" + QByteArray::number(++m_nModels) +
                                       "\",\"modelFileName\":\"" + file.captured(1).toUtf8() + "\"}");
        }
        if (sPath == "/web-api/cartitems/register") {
            const QString sReference = QRegularExpression(QStringLiteral("\"MyCartItemReference\": \"([^\"]*)\""))
                                           .match(QString::fromUtf8(request.sBody))
                                           .captured(1);
            if (registrationAnswer) {
                return HttpAnswer(200, registrationAnswer(sReference));
            }
            return HttpAnswer(200, "{\"cartItems\":[{\"myCartItemReference\":\"" + sReference.toUtf8() +
                                       "\",\"cartItemID\":\"item-" + QByteArray::number(++m_nItems) + "\"}]}");
        }
        if (sPath == "/web-api/cart/post") {
            return HttpAnswer(200, sCartAnswer);
        }
        return HttpAnswer(404, "{}");
    }

    int m_nModels = 0;
    int m_nItems = 0;
};

}  // namespace test
}  // namespace fc
