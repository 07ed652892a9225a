/*
 * Builds the Authorization header of an OAuth 1.0 request signed with HMAC-SHA1. BuildOAuthHeader
 * gathers the parameters, OAuthSign signs the text made by OAuthSignatureBaseString, and the
 * signature then joins the list that OAuthAuthorizationHeader writes out. Parameters travel
 * between these functions unencoded and are encoded where text is produced, so a caller that
 * encodes them first would get them encoded twice.
 */
#include "credentials/OAuthSignature.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cstring>

#include "credentials/CredentialStore.h"

namespace fc {

// Entry names in the credential store; after a change to one, a value saved under the old name is
// no longer found.
const char* const OAuthConsumerKeySetting = "PrintServiceOAuthConsumerKey";
const char* const OAuthConsumerSecretSetting = "PrintServiceOAuthConsumerSecret";
const char* const OAuthAccessTokenSetting = "PrintServiceOAuthAccessToken";
const char* const OAuthTokenSecretSetting = "PrintServiceOAuthTokenSecret";

namespace {

// A missing entry and a failing store look alike to the caller: both give an empty array.
QByteArray ReadCredential(const char* pKey)
{
    QString sValue;
    if (GetCredentialStore().Read(QLatin1String(pKey), sValue) != ICredentialStore::Result::Ok) {
        return QByteArray();
    }
    return sValue.toUtf8();
}

QByteArray CurrentTimestamp()
{
    return QByteArray::number(QDateTime::currentSecsSinceEpoch());
}

// Orders pairs by name, then by value, byte for byte.
bool PairLess(const OAuthParameter& a, const OAuthParameter& b)
{
    const int nName = std::strcmp(a.first.constData(), b.first.constData());
    if (nName != 0) {
        return nName < 0;
    }
    // Values compare as text, not as numbers: a=10 comes before a=2.
    return std::strcmp(a.second.constData(), b.second.constData()) < 0;
}

void SortParameters(OAuthParameterList& vList)
{
    std::stable_sort(vList.begin(), vList.end(), PairLess);
}

// The URL as the base string names it: scheme and host in lower case, no
// default port, the path as sent, no query or fragment.
QByteArray BaseStringUri(const QUrl& url)
{
    QUrl::FormattingOptions options = QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo;
    const QString sScheme = url.scheme().toLower();
    // port() is -1 when the URL names no port, so only a written default is cut: under https,
    // host:443 becomes host, while host:8443 stays.
    if ((sScheme == QLatin1String("http") && url.port() == 80) ||
        (sScheme == QLatin1String("https") && url.port() == 443)) {
        options |= QUrl::RemovePort;
    }
    return url.toEncoded(options);
}

// The query's parameters, decoded as form fields ("+" is a space), as the
// server will read them.
OAuthParameterList QueryParameters(const QUrl& url)
{
    OAuthParameterList vList;
    if (!url.hasQuery()) {
        return vList;
    }
    // Taken fully encoded, so an '&' or '=' inside a value is still %26 or %3D and cannot split a
    // field.
    const QByteArray sQuery = url.query(QUrl::FullyEncoded).toLatin1();
    for (const QByteArray& sField : sQuery.split('&')) {
        if (sField.isEmpty()) {
            continue;
        }
        // Only the first '=' separates: "a=b=c" gives the name "a" and the value "b=c", and a bare
        // "a" gets an empty value.
        const int nEquals = sField.indexOf('=');
        QByteArray sName = nEquals < 0 ? sField : sField.left(nEquals);
        QByteArray sValue = nEquals < 0 ? QByteArray() : sField.mid(nEquals + 1);
        // Must come before percent-decoding, or a decoded %2B would turn into a space too:
        // "a%2Bb+c" has to give "a+b c".
        sName.replace('+', ' ');
        sValue.replace('+', ' ');
        vList.emplace_back(QByteArray::fromPercentEncoding(sName), QByteArray::fromPercentEncoding(sValue));
    }
    return vList;
}

}  // namespace

OAuthCredentials LoadOAuthCredentials()
{
    OAuthCredentials credentials;
    credentials.sConsumerKey = ReadCredential(OAuthConsumerKeySetting);
    credentials.sConsumerSecret = ReadCredential(OAuthConsumerSecretSetting);
    credentials.sAccessToken = ReadCredential(OAuthAccessTokenSetting);
    credentials.sTokenSecret = ReadCredential(OAuthTokenSecretSetting);
    return credentials;
}

QByteArray BuildOAuthHeader(const QUrl& url, int nMethod, const OAuthCredentials& credentials)
{
    // Time and nonce are new at each call, so the same request gets a different header each time;
    // the other overload gives a repeatable one.
    return BuildOAuthHeader(url, nMethod, credentials, CurrentTimestamp(), OAuthNonce());
}

QByteArray BuildOAuthHeader(const QUrl& url, int nMethod, const OAuthCredentials& credentials,
                            const QByteArray& sTimestamp, const QByteArray& sNonce)
{
    OAuthParameterList vParameters = {
        {"oauth_signature_method", "HMAC-SHA1"},
        {"oauth_consumer_key", credentials.sConsumerKey},
        {"oauth_version", "1.0"},
        {"oauth_timestamp", sTimestamp},
        {"oauth_nonce", sNonce},
        {"oauth_token", credentials.sAccessToken},
    };
    const QByteArray sSignature = OAuthSign(vParameters, OAuthParameterList(), url, nMethod,
                                            credentials.sConsumerSecret, credentials.sTokenSecret);
    // Added only now, since the signature cannot cover itself.
    vParameters.emplace_back("oauth_signature", sSignature);
    // The realm is the full URL, query included; fully encoded, so that no
    // quote or line break of a URL can end the header's text.
    return OAuthAuthorizationHeader(vParameters, url.toEncoded());
}

QByteArray OAuthSign(const OAuthParameterList& vParameters, const OAuthParameterList& vExtra, const QUrl& url,
                     int nMethod, const QByteArray& sConsumerSecret, const QByteArray& sTokenSecret)
{
    // The '&' stays when a secret is empty: "abc" with no token secret gives the key "abc&".
    // Encoding the secrets first keeps an '&' within one from passing for the separator.
    const QByteArray sKey = OAuthPercentEncode(sConsumerSecret) + '&' + OAuthPercentEncode(sTokenSecret);
    return HmacSha1Base64(sKey, OAuthSignatureBaseString(vParameters, vExtra, url, nMethod));
}

QByteArray OAuthSignatureBaseString(const OAuthParameterList& vParameters, const OAuthParameterList& vExtra,
                                    const QUrl& url, int nMethod)
{
    // The query's parameters are signed too, so that a server checking the
    // signature as RFC 5849 says accepts the request and nobody can change the
    // query unnoticed. Pairs are sorted after encoding, as the server sorts.
    OAuthParameterList vAll = vParameters;
    // vExtra enters the signature only; the caller has to send those parameters itself.
    vAll.insert(vAll.end(), vExtra.begin(), vExtra.end());
    const OAuthParameterList vQuery = QueryParameters(url);
    vAll.insert(vAll.end(), vQuery.begin(), vQuery.end());
    for (OAuthParameter& parameter : vAll) {
        // Encoding can change the order: ':' sorts after '0', but its encoded form %3A sorts
        // before it.
        parameter = {OAuthPercentEncode(parameter.first), OAuthPercentEncode(parameter.second)};
    }
    SortParameters(vAll);
    QByteArray sNormalized;
    for (const OAuthParameter& parameter : vAll) {
        if (!sNormalized.isEmpty()) {
            sNormalized += '&';
        }
        sNormalized += parameter.first + '=' + parameter.second;
    }
    // The joined pairs are encoded a second time, so a="x y" appears as a%3Dx%2520y and the only
    // bare '&' characters are the two separators added here.
    return OAuthMethodName(nMethod) + '&' + OAuthPercentEncode(BaseStringUri(url)) + '&' +
           OAuthPercentEncode(sNormalized);
}

QByteArray HmacSha1Base64(const QByteArray& sKey, const QByteArray& sMessage)
{
    // Qt takes the message first and the key second, the reverse of this function. The 20-byte
    // digest becomes 28 Base64 characters, the last one '='.
    return QMessageAuthenticationCode::hash(sMessage, sKey, QCryptographicHash::Sha1).toBase64();
}

QByteArray OAuthNonce()
{
    // The system's cryptographic generator: nonces of one second never repeat
    // by a shared or re-seeded generator.
    return CurrentTimestamp() + QByteArray::number(QRandomGenerator::system()->generate64());
}

// Joins the pairs in the order given; unlike OAuthSignatureBaseString, it does not sort them.
QByteArray OAuthNormalizedParameters(const OAuthParameterList& vParameters)
{
    QByteArray sText;
    for (const OAuthParameter& parameter : vParameters) {
        if (!sText.isEmpty()) {
            sText += '&';
        }
        sText += OAuthPercentEncode(parameter.first) + '=' + OAuthPercentEncode(parameter.second);
    }
    return sText;
}

// sRealm goes between the quotes unchanged, so it must hold no quote or line break.
QByteArray OAuthAuthorizationHeader(const OAuthParameterList& vParameters, const QByteArray& sRealm)
{
    OAuthParameterList vSorted = vParameters;
    SortParameters(vSorted);
    QByteArray sText = "OAuth realm=\"" + sRealm + '"';
    for (const OAuthParameter& parameter : vSorted) {
        // Only values are encoded here, which turns the '=' that ends a signature into %3D; names
        // must already be plain.
        sText += ',' + parameter.first + "=\"" + OAuthPercentEncode(parameter.second) + '"';
    }
    return sText;
}

QByteArray OAuthPercentEncode(const QByteArray& sText)
{
    // Leaves letters, digits, '-', '.', '_' and '~' as they are and writes the rest in upper-case
    // hex, with a space as %20 and not '+', as OAuth requires.
    return sText.toPercentEncoding();
}

QByteArray OAuthMethodName(int nMethod)
{
    switch (nMethod) {
    case 2:
        return "GET";
    case 3:
        return "PUT";
    case 4:
        return "POST";
    case 5:
        return "DELETE";
    // An unlisted number gives an empty name, and the base string then starts with '&'.
    default:
        return QByteArray();
    }
}

}  // namespace fc
