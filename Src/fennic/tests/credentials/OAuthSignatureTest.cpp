// Signed requests of the OAuth-protected print service: HMAC-SHA1 against the
// RFC 2202 vectors and OpenSSL, the encodings of header and base string, the
// RFC 5849 base string with query and body parameters, nonces, credentials
// from the keyring, and a signed GET verified by a loopback HTTP server.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "FennicTestUtil.h"
#include "credentials/OAuthSignature.h"

namespace {

// Checks the OAuth 1.0 signer at growing scope: the bare HMAC first, then percent-encoding and
// base strings, then whole Authorization headers, and last a real request over TCP. Two helpers
// give an opinion of their own to compare with, an OpenSSL digest and a separately written
// encoder. The loopback server rebuilds the base string from what arrives on the wire and
// recomputes the signature with them. One fixed credential set is shared by the client and the
// server side, so both derive the same key. The network test needs a QCoreApplication before it
// opens any socket.
QByteArray Repeat(char c, int n)
{
    return QByteArray(n, c);
}

// HMAC() reports in nLength how much of the oversized digest buffer it filled. For SHA-1 that is
// 20 bytes, so the result is 28 Base64 characters; encoding the whole buffer would add
// uninitialised bytes.
QByteArray OpenSslHmacBase64(const QByteArray& sKey, const QByteArray& sMessage)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int nLength = 0;
    HMAC(EVP_sha1(), sKey.constData(), sKey.size(), reinterpret_cast<const unsigned char*>(sMessage.constData()),
         static_cast<size_t>(sMessage.size()), digest, &nLength);
    return QByteArray(reinterpret_cast<const char*>(digest), static_cast<int>(nLength)).toBase64();
}

TEST(OAuthHmacTest, PassesTheRfc2202Vectors)
{
    // The fourth vector's key is the 25 bytes 0x01 to 0x19 in rising order.
    QByteArray key4;
    for (char c = 1; c <= 25; ++c) {
        key4 += c;
    }
    struct Case
    {
        QByteArray sKey, sData;
        const char* pDigestHex;
    };
    // The two 80-byte keys exceed SHA-1's 64-byte block, so they reach the path that first
    // shortens a key to its 20-byte digest. The char casts keep the bit pattern of values such as
    // 0xaa where char is signed.
    const Case cases[] = {
        {Repeat(0x0b, 20), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {Repeat(char(0xaa), 20), Repeat(char(0xdd), 50), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {key4, Repeat(char(0xcd), 50), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        {Repeat(0x0c, 20), "Test With Truncation", "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
        {Repeat(char(0xaa), 80), "Test Using Larger Than Block-Size Key - Hash Key First",
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {Repeat(char(0xaa), 80), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
    };
    for (const Case& c : cases) {
        // The Base64 is undone before comparing, because the expected digests are written in hex.
        EXPECT_EQ(QByteArray::fromBase64(fc::HmacSha1Base64(c.sKey, c.sData)).toHex(), QByteArray(c.pDigestHex))
            << c.sData.constData();
    }
}

// Keys around and far beyond the 64-byte block (longer ones are hashed
// first) and messages of any length, as OpenSSL computes them.
TEST(OAuthHmacTest, MatchesOpenSslOnRandomInputs)
{
    // The fixed seed gives the same inputs on each run with a given standard library, so a
    // mismatch can be reproduced.
    std::mt19937 generator(20261217u);
    // The distribution draws int because the standard does not allow character types here; the
    // value is cast to char afterwards.
    std::uniform_int_distribution<int> byte(0, 255);
    // 64 is the longest key used as it stands and 65 the shortest that is hashed, while 0 covers
    // the empty key. Eight rounds for each of the eight lengths make 64 comparisons.
    const int keyLengths[] = {0, 1, 20, 63, 64, 65, 100, 200};
    for (int nKeyLength : keyLengths) {
        for (int nRound = 0; nRound < 8; ++nRound) {
            QByteArray sKey, sMessage;
            for (int i = 0; i < nKeyLength; ++i) {
                sKey += static_cast<char>(byte(generator));
            }
            const int nMessageLength = std::uniform_int_distribution<int>(0, 300)(generator);
            for (int i = 0; i < nMessageLength; ++i) {
                sMessage += static_cast<char>(byte(generator));
            }
            EXPECT_EQ(fc::HmacSha1Base64(sKey, sMessage), OpenSslHmacBase64(sKey, sMessage))
                << "key of " << nKeyLength << " bytes, message of " << nMessageLength;
        }
    }
}

TEST(OAuthEncodingTest, ValuesAreEncodedOnceInTheHeaderAndTwiceInTheBaseString)
{
    // The space and the ampersand show how often a value was encoded. Once gives a%20b%26c; in the
    // base string the percent signs are encoded again, giving a%2520b%2526c, and the equals sign
    // between name and value becomes %3D.
    const fc::OAuthParameterList vParameters = {{"x", "a b&c"}};
    EXPECT_EQ(fc::OAuthAuthorizationHeader(vParameters, "R"), QByteArray("OAuth realm=\"R\",x=\"a%20b%26c\""));
    EXPECT_EQ(fc::OAuthSignatureBaseString(vParameters, {}, QUrl("http://h/p"), 2),
              QByteArray("GET&http%3A%2F%2Fh%2Fp&x%3Da%2520b%2526c"));
    // The output keeps the order it was given, b before a, so this function does not sort. The
    // unreserved characters ~-._ stay as they are, and the two UTF-8 bytes of the accented letter
    // are escaped one by one.
    EXPECT_EQ(fc::OAuthNormalizedParameters({{"b", "1"}, {"a~-._", "\xc3\xa9/"}}),
              QByteArray("b=1&a~-._=%C3%A9%2F"));
}

TEST(OAuthEncodingTest, MethodNamesFollowQtsOperationCodes)
{
    // Codes 2 to 5 are the values of QNetworkAccessManager's Get, Put, Post and Delete operations.
    // 1 (Head) and 6 (Custom) stand for the codes without a name here; their base string then
    // begins with a bare ampersand.
    const std::map<int, QByteArray> names = {{1, ""}, {2, "GET"}, {3, "PUT"}, {4, "POST"}, {5, "DELETE"}, {6, ""}};
    for (const auto& entry : names) {
        EXPECT_EQ(fc::OAuthMethodName(entry.first), entry.second);
        EXPECT_TRUE(fc::OAuthSignatureBaseString({}, {}, QUrl("http://h/"), entry.first).startsWith(entry.second + '&'));
    }
}

// The example of RFC 5849 section 3.4.1.1: query parameters, a name given
// twice, body parameters passed as extras, and no realm in the base string.
TEST(OAuthBaseStringTest, SignsQueryAndExtraParametersAsRfc5849Says)
{
    const fc::OAuthParameterList vProtocol = {
        {"oauth_consumer_key", "9dagj38o78pch4q4"},  {"oauth_token", "kkg2d1bg8f75shh5"},
        {"oauth_signature_method", "HMAC-SHA1"}, {"oauth_timestamp", "137131201"},
        {"oauth_nonce", "7d8f3e4a"},
    };
    // Extra parameters are passed unencoded: "2 q" goes in with its space and appears as 2%2520q
    // in the base string.
    const fc::OAuthParameterList vBody = {{"c2", ""}, {"a3", "2 q"}};
    // fromEncoded takes the escapes as written. The value of b5 decodes to "=%3D", which is
    // %3D%253D when encoded once and %253D%25253D in the base string. The expected result also has
    // the host in lower case and neither the default port 80 nor the fragment.
    const QUrl url = QUrl::fromEncoded("http://EXAMPLE.COM:80/request?b5=%3D%253D&a3=a&c%40=&a2=r%20b#frag");
    // Equal names are ordered by value, so a3 with "2 q" comes before a3 with "a", although the
    // first is a body parameter and the second comes from the query.
    EXPECT_EQ(fc::OAuthSignatureBaseString(vProtocol, vBody, url, 4),
              QByteArray("POST&http%3A%2F%2Fexample.com%2Frequest&a2%3Dr%2520b%26a3%3D2%2520q%26a3%3Da%26b5%3D%253D%25253D"
                         "%26c%2540%3D%26c2%3D%26oauth_consumer_key%3D9dagj38o78pch4q4%26oauth_nonce%3D7d8f3e4a"
                         "%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D137131201"
                         "%26oauth_token%3Dkkg2d1bg8f75shh5"));
}

TEST(OAuthBaseStringTest, AQueryIsSignedAsItsParameters)
{
    const fc::OAuthParameterList vProtocol = {{"oauth_nonce", "1"}};
    const QByteArray sWithQuery =
        fc::OAuthSignatureBaseString(vProtocol, {}, QUrl("https://h.example:8443/api/models?page=2&q=a+b"), 2);
    // A plus in the query means a space, so q=a+b must sign like the extra parameter "a b". Both
    // calls use the same scheme, host, port and path.
    EXPECT_EQ(sWithQuery, fc::OAuthSignatureBaseString(vProtocol, {{"page", "2"}, {"q", "a b"}},
                                                       QUrl("https://h.example:8443/api/models"), 2));
    // Changing only page from 2 to 3 must change the result, which shows that the equality above
    // does not come from ignoring the query.
    EXPECT_NE(sWithQuery, fc::OAuthSignatureBaseString(vProtocol, {}, QUrl("https://h.example:8443/api/models?page=3&q=a+b"), 2));
}

// The client signs with these values and VerifyingServer checks with them. The four differ from
// each other, so mixing up two of them would show in the header, the signature or the loaded
// values.
fc::OAuthCredentials TestCredentials()
{
    fc::OAuthCredentials credentials;
    credentials.sConsumerKey = "0123456789abcdef0123456789abcdef01234567";
    credentials.sConsumerSecret = "fedcba9876543210fedcba9876543210fedcba98";
    credentials.sAccessToken = "00112233445566778899aabbccddeeff00112233";
    credentials.sTokenSecret = "ffeeddccbbaa99887766554433221100ffeeddcc";
    return credentials;
}

// "name" -> value (percent-decoded) of a header made by BuildOAuthHeader, and
// the names in header order.
struct ParsedHeader
{
    // Kept next to the map because the map sorts its keys and would lose the order in the header.
    std::vector<QByteArray> vNames;
    std::map<QByteArray, QByteArray> values;
};

// Splitting at commas works only while no value contains a raw one, and the realm holds the URL
// without further encoding, so test URLs passed through here must have no comma. Each pair is cut
// at its first equals sign, which leaves those inside the realm's query alone.
ParsedHeader ParseHeader(QByteArray sHeader)
{
    ParsedHeader parsed;
    EXPECT_TRUE(sHeader.startsWith("OAuth "));
    for (const QByteArray& sPair : sHeader.mid(6).split(',')) {
        const int nEquals = sPair.indexOf('=');
        const QByteArray sName = sPair.left(nEquals);
        QByteArray sValue = sPair.mid(nEquals + 1);
        EXPECT_TRUE(sValue.startsWith('"') && sValue.endsWith('"')) << sPair.constData();
        sValue = sValue.mid(1, sValue.size() - 2);
        parsed.vNames.push_back(sName);
        // The realm stays undecoded so that it can be compared with QUrl::toEncoded(); decoding
        // would turn a%20b into "a b".
        parsed.values[sName] = sName == "realm" ? sValue : QByteArray::fromPercentEncoding(sValue);
    }
    return parsed;
}

TEST(OAuthHeaderTest, RealmComesFirstThenTheSevenSortedParameters)
{
    const QUrl url("http://api.example.com/v1/models?fields=a%20b&page=2");
    // Passing the timestamp and nonce explicitly makes the header repeatable and lets both values
    // be checked below.
    const QByteArray sHeader = fc::BuildOAuthHeader(url, 2, TestCredentials(), "1700000000", "1700000000123");
    const ParsedHeader parsed = ParseHeader(sHeader);
    const std::vector<QByteArray> vExpected = {"realm", "oauth_consumer_key", "oauth_nonce", "oauth_signature",
                                               "oauth_signature_method", "oauth_timestamp", "oauth_token",
                                               "oauth_version"};
    EXPECT_EQ(parsed.vNames, vExpected);
    EXPECT_EQ(parsed.values.at("realm"), url.toEncoded());
    EXPECT_EQ(parsed.values.at("oauth_consumer_key"), TestCredentials().sConsumerKey);
    EXPECT_EQ(parsed.values.at("oauth_token"), TestCredentials().sAccessToken);
    EXPECT_EQ(parsed.values.at("oauth_signature_method"), "HMAC-SHA1");
    EXPECT_EQ(parsed.values.at("oauth_version"), "1.0");
    EXPECT_EQ(parsed.values.at("oauth_timestamp"), "1700000000");
    EXPECT_EQ(parsed.values.at("oauth_nonce"), "1700000000123");
    // The two secrets only enter the signing key, so neither may appear in the header that is
    // sent.
    EXPECT_FALSE(sHeader.contains(TestCredentials().sConsumerSecret));
    EXPECT_FALSE(sHeader.contains(TestCredentials().sTokenSecret));
}

TEST(OAuthHeaderTest, AQuoteInTheUrlCannotEndTheRealm)
{
    // The URL contains a quote, which would close the quoted realm, and a line break, which in
    // HTTP would end the header line and make "X: y" a header of its own.
    const QByteArray sHeader =
        fc::BuildOAuthHeader(QUrl("http://h/a\"b?c=\"\r\nX: y"), 2, TestCredentials(), "1", "2");
    EXPECT_FALSE(sHeader.contains('\r'));
    EXPECT_FALSE(sHeader.contains('\n'));
    // Eight names are the realm plus the seven OAuth parameters, so the URL has added none.
    EXPECT_EQ(ParseHeader(sHeader).vNames.size(), 8u);
}

TEST(OAuthNonceTest, NoncesOfOneSecondDifferAndSoDoTheirSignatures)
{
    const QByteArray sFirst = fc::OAuthNonce();
    const QByteArray sSecond = fc::OAuthNonce();
    EXPECT_NE(sFirst, sSecond);
    for (const QByteArray& sNonce : {sFirst, sSecond}) {
        // More than ten digits is longer than a present-day Unix time in seconds, such as
        // 1700000000, so the nonce cannot be just that.
        EXPECT_GT(sNonce.size(), 10);
        EXPECT_TRUE(std::all_of(sNonce.begin(), sNonce.end(), [](char c) { return c >= '0' && c <= '9'; }));
    }
    const QUrl url("http://h/p");
    // Without the last two arguments the builder supplies its own timestamp and nonce. Both
    // headers may carry the same second, so it is the nonce that has to make the signatures
    // differ.
    const ParsedHeader first = ParseHeader(fc::BuildOAuthHeader(url, 2, TestCredentials()));
    const ParsedHeader second = ParseHeader(fc::BuildOAuthHeader(url, 2, TestCredentials()));
    EXPECT_NE(first.values.at("oauth_nonce"), second.values.at("oauth_nonce"));
    EXPECT_NE(first.values.at("oauth_signature"), second.values.at("oauth_signature"));
}

TEST(OAuthCredentialsTest, CredentialsComeFromTheKeyring)
{
    fc::MemoryCredentialStore& keyring = fc::test::Keyring();
    // This needs a keyring without the consumer key, and it shows that a missing entry loads as an
    // empty value.
    EXPECT_TRUE(fc::LoadOAuthCredentials().sConsumerKey.isEmpty());
    const fc::OAuthCredentials stored = TestCredentials();
    keyring.Write(fc::OAuthConsumerKeySetting, stored.sConsumerKey);
    keyring.Write(fc::OAuthConsumerSecretSetting, stored.sConsumerSecret);
    keyring.Write(fc::OAuthAccessTokenSetting, stored.sAccessToken);
    keyring.Write(fc::OAuthTokenSecretSetting, stored.sTokenSecret);
    const fc::OAuthCredentials loaded = fc::LoadOAuthCredentials();
    EXPECT_EQ(loaded.sConsumerKey, stored.sConsumerKey);
    EXPECT_EQ(loaded.sConsumerSecret, stored.sConsumerSecret);
    EXPECT_EQ(loaded.sAccessToken, stored.sAccessToken);
    EXPECT_EQ(loaded.sTokenSecret, stored.sTokenSecret);
    // Removes the four entries again so that the keyring is left as the check at the start of this
    // test expects it.
    for (const char* pKey : {fc::OAuthConsumerKeySetting, fc::OAuthConsumerSecretSetting, fc::OAuthAccessTokenSetting,
                             fc::OAuthTokenSecretSetting}) {
        keyring.Remove(pKey);
    }
}

// ---- a loopback print service that checks signatures ------------------------------------

// RFC 5849 encoding, written out independently of the signer.
QByteArray RfcEncode(const QByteArray& sText)
{
    // RFC 5849 requires upper-case hex digits; lower case would give a different base string and
    // so a different signature.
    static const char* const pHex = "0123456789ABCDEF";
    QByteArray sOut;
    for (char c : sText) {
        // Where char is signed, a byte such as 0xC3 would be negative and index outside the digit
        // table. As unsigned it gives 12 and 3, hence %C3.
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '.' ||
            u == '_' || u == '~') {
            sOut += c;
        } else {
            sOut += '%';
            sOut += pHex[u >> 4];
            sOut += pHex[u & 15];
        }
    }
    return sOut;
}

// Answers 200 to a request whose signature verifies with the test
// credentials, 401 otherwise.
class VerifyingServer
{
public:
    VerifyingServer()
    {
        // Port 0 lets the system choose a free port, so parallel runs do not collide; Port() tells
        // the client which one it was.
        EXPECT_TRUE(m_Server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_Server, &QTcpServer::newConnection, [this] {
            QTcpSocket* pSocket = m_Server.nextPendingConnection();
            QObject::connect(pSocket, &QTcpSocket::readyRead, [this, pSocket] { OnData(pSocket); });
        });
    }

    quint16 Port() const { return m_Server.serverPort(); }
    int m_nVerified = 0;

private:
    void OnData(QTcpSocket* pSocket)
    {
        // TCP may deliver the head in several pieces, so data is gathered per socket until the
        // blank line arrives. A GET without a body ends there.
        QByteArray& sBuffer = m_Buffers[pSocket];
        sBuffer += pSocket->readAll();
        if (!sBuffer.contains("\r\n\r\n")) {
            return;
        }
        const bool bOk = Verify(sBuffer.left(sBuffer.indexOf("\r\n\r\n")));
        m_nVerified += bOk ? 1 : 0;
        pSocket->write(bOk ? "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
                           : "HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        // Closes only after the pending reply bytes have been written.
        pSocket->disconnectFromHost();
    }

    bool Verify(const QByteArray& sHead) const
    {
        const QList<QByteArray> vLines = sHead.split('\n');
        // Splits the request line into method, target and version; trimming removes the carriage
        // return that splitting at the line feed leaves behind.
        const QList<QByteArray> vRequest = vLines[0].trimmed().split(' ');
        QByteArray sHost, sAuthorization;
        for (const QByteArray& sLine : vLines.mid(1)) {
            const int nColon = sLine.indexOf(':');
            const QByteArray sName = sLine.left(nColon).trimmed().toLower();
            if (sName == "host") {
                sHost = sLine.mid(nColon + 1).trimmed();
            } else if (sName == "authorization") {
                sAuthorization = sLine.mid(nColon + 1).trimmed();
            }
        }
        if (vRequest.size() != 3 || !sAuthorization.startsWith("OAuth ")) {
            return false;
        }
        const QByteArray sTarget = vRequest[1];
        const int nQuestion = sTarget.indexOf('?');
        const QByteArray sPath = nQuestion < 0 ? sTarget : sTarget.left(nQuestion);
        std::vector<std::pair<QByteArray, QByteArray>> vPairs;
        if (nQuestion >= 0) {
            for (QByteArray sField : sTarget.mid(nQuestion + 1).split('&')) {
                // The plus must be replaced before percent-decoding; afterwards a real plus sent
                // as %2B would become a space too.
                sField.replace('+', ' ');
                const int nEquals = sField.indexOf('=');
                // Decoding and encoding again brings different spellings of a value to one form:
                // x%26y becomes x&y and then x%26y.
                vPairs.emplace_back(RfcEncode(QByteArray::fromPercentEncoding(sField.left(nEquals))),
                                    RfcEncode(QByteArray::fromPercentEncoding(sField.mid(nEquals + 1))));
            }
        }
        QByteArray sSignature;
        for (const QByteArray& sPair : sAuthorization.mid(6).split(',')) {
            const int nEquals = sPair.indexOf('=');
            const QByteArray sName = sPair.left(nEquals).trimmed();
            // The offset of 2 skips the equals sign and the opening quote, and chopped(1) drops
            // the closing one.
            const QByteArray sValue = QByteArray::fromPercentEncoding(sPair.mid(nEquals + 2).chopped(1));
            // The signature cannot be part of the text it signs, and RFC 5849 leaves the realm out
            // as well.
            if (sName == "oauth_signature") {
                sSignature = sValue;
            } else if (sName != "realm") {
                vPairs.emplace_back(RfcEncode(sName), RfcEncode(sValue));
            }
        }
        // Sorting has to follow encoding, since the standard orders the encoded names and then the
        // encoded values.
        std::sort(vPairs.begin(), vPairs.end());
        QByteArray sNormalized;
        for (const auto& pair : vPairs) {
            sNormalized += (sNormalized.isEmpty() ? "" : "&") + pair.first + '=' + pair.second;
        }
        const QByteArray sBase = vRequest[0] + '&' + RfcEncode("http://" + sHost + sPath) + '&' + RfcEncode(sNormalized);
        const fc::OAuthCredentials credentials = TestCredentials();
        // The key is both encoded secrets joined by an ampersand. Neither is in the request, so a
        // match shows that the sender knew them.
        const QByteArray sKey = RfcEncode(credentials.sConsumerSecret) + '&' + RfcEncode(credentials.sTokenSecret);
        return OpenSslHmacBase64(sKey, sBase) == sSignature;
    }

    QTcpServer m_Server;
    std::map<QTcpSocket*, QByteArray> m_Buffers;
};

QCoreApplication* Application()
{
    // QCoreApplication keeps a reference to the argument count and the argument array, so they
    // must live as long as the object; locals would be gone after the return.
    static int s_nArgs = 1;
    static char s_Name[] = "fennic_oauth_tests";
    static char* s_Args[] = {s_Name, nullptr};
    static QCoreApplication* s_pApplication = new QCoreApplication(s_nArgs, s_Args);
    return s_pApplication;
}

// The status of a GET of sRequestUrl carrying the header signed for sSignedUrl.
int SignedGetStatus(QNetworkAccessManager& network, const QUrl& requestUrl, const QUrl& signedUrl)
{
    QNetworkRequest request(requestUrl);
    request.setRawHeader("Authorization", fc::BuildOAuthHeader(signedUrl, QNetworkAccessManager::GetOperation,
                                                               TestCredentials()));
    QNetworkReply* pReply = network.get(request);
    QEventLoop loop;
    QObject::connect(pReply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Ends the wait after ten seconds if no answer comes; the isFinished() check then fails
    // instead of the test hanging.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(pReply->isFinished());
    // Without an HTTP answer the attribute is empty and converts to 0, which matches neither
    // expected status.
    const int nStatus = pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    pReply->deleteLater();
    return nStatus;
}

TEST(OAuthServiceTest, ALoopbackServiceAcceptsASignedGetWithAQueryAndRefusesAnAlteredQuery)
{
    Application();
    VerifyingServer server;
    QNetworkAccessManager network;
    // Bypasses any configured proxy so that the request goes straight to the loopback port.
    network.setProxy(QNetworkProxy::NoProxy);
    const QString sBase = QStringLiteral("http://127.0.0.1:%1/v1/models").arg(server.Port());
    const QUrl url(sBase + QStringLiteral("?fields=a%20b&page=2&tag=x%26y"));
    EXPECT_EQ(SignedGetStatus(network, url, url), 200);
    EXPECT_EQ(server.m_nVerified, 1);
    const QUrl altered(sBase + QStringLiteral("?fields=a%20b&page=3&tag=x%26y"));
    // Requests page=3 with a header signed for page=2. The server signs what it received, gets
    // another result and answers 401, so its count stays at 1.
    EXPECT_EQ(SignedGetStatus(network, altered, url), 401);
    EXPECT_EQ(server.m_nVerified, 1);
}

}  // namespace
