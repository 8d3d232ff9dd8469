/*
 * Runs the authorisation requests of an OAuth client over one QNetworkAccessManager and blocks
 * each caller in a nested event loop until its reply is handled. fetchRequestToken and
 * exchangeAuthorizationCode build their URL or form and send it through issueRequest, which
 * numbers the request and records it in m_requests; they then wait in startWaiting. Every finished
 * reply comes back through networkReplyFinished to requestFinished. That method maps HTTP errors
 * to error codes and signals, follows 302 redirects as new requests chained to the old one, and
 * otherwise dispatches on the kind of the chain's first request. Each handled chain ends with
 * operationFinished carrying its first number.
 */
#include "sync/QDropbox.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QUrlQuery>
#include <QtDebug>

namespace {

// A code verifier of 64 characters of the unreserved set.
QString makeCodeVerifier()
{
    // 66 characters; sizeof also counts the terminating zero, hence the minus one, so each draw is
    // an index from 0 to 65.
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    QString verifier;
    for (int i = 0; i < 64; ++i)
        verifier += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet - 1))]);
    return verifier;
}

// SHA-256 of the verifier, base64url without padding: the 32-byte hash gives 43 characters.
QString codeChallenge(const QString& verifier)
{
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The authority is set as a whole, so "host:8443" ends up as host and port.
QUrl httpsUrl(const QString& authority, const QString& path)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setAuthority(authority);
    url.setPath(path);
    return url;
}

} // namespace

// The authorisation and token hosts start as the API host until the setters change them. The
// verifier is made once per object, so the page URL and the later exchange must come from the same
// instance.
QDropbox::QDropbox(const QString& appKey, const QString& appSecret, int signMethod, const QString& apiHost,
                   QObject* parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)), m_appKey(appKey), m_appSecret(appSecret),
      m_authorizationHost(apiHost), m_tokenHost(apiHost), m_signMethod(signMethod),
      m_apiVersion(QStringLiteral("2.0")), m_codeVerifier(makeCodeVerifier())
{
    // Registered so Error can travel through queued signal connections.
    qRegisterMetaType<QDropbox::Error>("QDropbox::Error");
    m_apiUrl = httpsUrl(apiHost, QString());
    // Every reply of the manager arrives here, whichever method sent it.
    connect(m_network, &QNetworkAccessManager::finished, this, &QDropbox::networkReplyFinished);
}

QDropbox::~QDropbox() = default;

void QDropbox::setError(Error code, const QString& text)
{
    m_errorCode = code;
    m_errorText = text;
}

QUrl QDropbox::authorizationPageUrl() const
{
    QUrl url = httpsUrl(m_authorizationHost, QStringLiteral("/oauth2/authorize"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("client_id"), QString::fromLatin1(QUrl::toPercentEncoding(m_appKey)));
    query.addQueryItem(QStringLiteral("code_challenge"), codeChallenge(m_codeVerifier));
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    url.setQuery(query);
    return url;
}

// An unknown method sets and emits UnknownAuthMethod and gives an empty name, which
// fetchRequestToken still puts into the query.
QString QDropbox::signatureMethodName()
{
    switch (m_signMethod) {
    case 0:
        return QStringLiteral("PLAINTEXT");
    case 1:
        return QStringLiteral("HMAC-SHA1");
    default:
        setError(UnknownAuthMethod, QStringLiteral("Authentication method %1 is unknown").arg(m_signMethod));
        emit errorOccured(UnknownAuthMethod);
        return QString();
    }
}

// Any method other than 0 sets and emits UnknownAuthMethod and gives an empty signature.
QString QDropbox::signature()
{
    if (m_signMethod == 0)
        return m_appSecret + QLatin1Char('&') + m_tokenSecret;
    setError(UnknownAuthMethod, QStringLiteral("Authentication method %1 is unknown").arg(m_signMethod));
    emit errorOccured(UnknownAuthMethod);
    return QString();
}

// Clears the last error, builds the query with a timestamp in seconds and a fresh nonce, sends it
// as GET and blocks until the reply is handled. A negative number from issueRequest is returned
// without waiting.
int QDropbox::fetchRequestToken()
{
    setError(NoError, QString());
    const QString method = signatureMethodName();
    m_timestamp = QDateTime::currentMSecsSinceEpoch() / 1000;
    m_nonce.clear();
    for (int i = 0; i < 128; ++i)
        m_nonce += QString::number(QRandomGenerator::global()->bounded(17), 16).toUpper();

    // Copied from m_apiUrl, so the host stays the API host and only the path and query are set
    // here.
    QUrl url = m_apiUrl;
    url.setPath(QStringLiteral("/oauth2/request_token"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("oauth_consumer_key"),
                       QString::fromLatin1(QUrl::toPercentEncoding(m_appKey)));
    query.addQueryItem(QStringLiteral("oauth_nonce"), m_nonce);
    query.addQueryItem(QStringLiteral("oauth_signature_method"), method);
    query.addQueryItem(QStringLiteral("oauth_timestamp"), QString::number(m_timestamp));
    query.addQueryItem(QStringLiteral("oauth_version"), m_apiVersion);
    query.addQueryItem(QStringLiteral("oauth_signature"),
                       QString::fromLatin1(QUrl::toPercentEncoding(signature())));
    url.setQuery(query);

    const int nr = issueRequest(url, QStringLiteral("GET"), QByteArray());
    if (nr < 0)
        return nr;
    // Set before the loop runs, and the reply is handled from the event loop, so requestFinished
    // finds the kind in place.
    m_requests[nr].kind = RequestToken;
    startWaiting(nr);
    return nr;
}

// Posts the code, the app key and the plain verifier as a form to the token host and blocks until
// the reply is handled.
int QDropbox::exchangeAuthorizationCode(const QString& code)
{
    setError(NoError, QString());
    const QUrl url = httpsUrl(m_tokenHost, QStringLiteral("/oauth2/token"));
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("authorization_code"));
    form.addQueryItem(QStringLiteral("code"), QString::fromLatin1(QUrl::toPercentEncoding(code)));
    form.addQueryItem(QStringLiteral("client_id"), QString::fromLatin1(QUrl::toPercentEncoding(m_appKey)));
    form.addQueryItem(QStringLiteral("code_verifier"), m_codeVerifier);

    const int nr = issueRequest(url, QStringLiteral("POST"), form.query(QUrl::FullyEncoded).toUtf8());
    if (nr < 0)
        return nr;
    m_requests[nr].kind = AccessToken;
    startWaiting(nr);
    return nr;
}

// Numbers start at 1 and rise by one per request. The reply-to-number entry is what
// networkReplyFinished takes back out. Another method records nothing.
int QDropbox::issueRequest(const QUrl& url, const QString& method, const QByteArray& body)
{
    QNetworkRequest request(url);
    // Peer verification stays on; only TLS 1.2 or later is accepted.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    request.setSslConfiguration(tls);
    // Redirects are answered here, under the number of the first request.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    QNetworkReply* reply = nullptr;
    if (method == QLatin1String("GET")) {
        reply = m_network->get(request);
    } else if (method == QLatin1String("POST")) {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/x-www-form-urlencoded"));
        reply = m_network->post(request, body);
    } else {
        setError(UnknownQueryMethod, QStringLiteral("The provided query method is unknown."));
        emit errorOccured(UnknownQueryMethod);
        return -1;
    }
    const int nr = ++m_lastRequestNumber;
    m_replyNumbers.insert(reply, nr);
    Request record;
    record.method = method;
    m_requests.insert(nr, record);
    return nr;
}

// One loop object, made on first use and owned by this object, serves every wait.
void QDropbox::startWaiting(int requestNumber)
{
    // The reply may have been handled already (a failure before sending).
    if (!m_requests.contains(requestNumber))
        return;
    if (!m_waitLoop)
        m_waitLoop = new QEventLoop(this);
    // Processes events, the reply among them, until stopWaiting calls exit.
    m_waitLoop->exec();
}

// Only token requests leave the loop. The kind is read from the record, so this must run before
// finish removes it.
void QDropbox::stopWaiting(int requestNumber)
{
    const int kind = m_requests.value(requestNumber).kind;
    if ((kind == RequestToken || kind == AccessToken) && m_waitLoop)
        m_waitLoop->exit();
}

// Request 3 redirected to 4, then to 5, leaves records 4 (continues 3) and 5 (continues 4), so 5
// leads back to 3, whose kind is not Redirected.
int QDropbox::firstOfChain(int requestNumber) const
{
    int nr = requestNumber;
    while (m_requests.contains(nr) && m_requests.value(nr).kind == Redirected &&
           m_requests.value(nr).continues > 0)
        nr = m_requests.value(nr).continues;
    return nr;
}

void QDropbox::networkReplyFinished(QNetworkReply* rply)
{
    // take removes the entry, so a reply is handled once; a reply without an entry gives number 0.
    const int nr = m_replyNumbers.take(rply);
    requestFinished(nr, rply);
    // Deleted later, since the emitting manager still uses the reply.
    rply->deleteLater();
}

void QDropbox::requestFinished(int nr, QNetworkReply* rply)
{
    const QString body = QString::fromUtf8(rply->readAll());
    const int status = rply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();

    // A follow-up of a redirect stands for the request it continues: the
    // chain's records go, and the reply counts as the first request's.
    const int first = firstOfChain(nr);
    // Removes the redirect records from nr back to the first request but keeps the first one,
    // whose kind the dispatch below still reads.
    auto dropFollowUps = [this, nr, first]() {
        for (int walk = nr; walk != first && m_requests.contains(walk);) {
            const int previous = m_requests.value(walk).continues;
            m_requests.remove(walk);
            walk = previous;
        }
    };
    auto finish = [this, first]() {
        m_requests.remove(first);
        emit operationFinished(first);
    };

    static const QMap<int, Error> statusErrors = {{400, BadInput},
                                                  {403, BadOAuthRequest},
                                                  {405, WrongHttpMethod},
                                                  {503, MaxRequestsExceeded},
                                                  {507, UserOverQuota}};
    // Mapped statuses, 401 and 404 end the chain as failures. Any other transport error does too,
    // except with status 302, which is handled as a redirect below.
    if (statusErrors.contains(status) || status == 401 || status == 404 ||
        (status != 302 && rply->error() != QNetworkReply::NoError)) {
        if (statusErrors.contains(status)) {
            setError(statusErrors.value(status), QString());
            emit errorOccured(statusErrors.value(status));
        } else if (status == 401) {
            setError(TokenExpired, QString());
            emit tokenExpired();
        } else if (status == 404) {
            // The last error stays as it was.
            emit fileNotFound();
        } else {
            setError(CommunicationError,
                     QStringLiteral("%1 - %2").arg(int(rply->error())).arg(rply->errorString()));
            emit errorOccured(CommunicationError);
        }
        dropFollowUps();
        // Comes before finish, since stopWaiting reads the record that finish removes.
        stopWaiting(first);
        finish();
        return;
    }
    if (status == 302) {
        const QUrl location(QString::fromUtf8(rply->rawHeader("Location")), QUrl::StrictMode);
        const QUrl target = rply->url().resolved(location);
        // A redirect never leads away from HTTPS.
        const bool usable = location.isValid() && target.scheme() == QLatin1String("https");
        // The follow-up keeps the method and sends an empty body.
        const int follow = usable ? issueRequest(target, m_requests.value(nr).method, QByteArray()) : -1;
        // issueRequest fails only for an unknown method, which it has already reported, so here
        // only an unusable target sets the error.
        if (follow < 0) {
            if (!usable) {
                setError(CommunicationError,
                         QStringLiteral("302 - %1").arg(tr("Weiterleitung an eine ungültige Adresse")));
                emit errorOccured(CommunicationError);
            }
            dropFollowUps();
            stopWaiting(first);
            finish();
            return;
        }
        // The caller stays in its loop; the follow-up's reply comes back here and ends the chain.
        m_requests[follow].kind = Redirected;
        m_requests[follow].continues = nr;
        return;
    }

    dropFollowUps();
    switch (m_requests.value(first).kind) {
    case RequestToken:
        setError(NoError, QString());
        parseRequestToken(body);
        stopWaiting(first);
        break;
    case AccessToken:
        setError(NoError, QString());
        emit accessTokenFinished(m_token, m_tokenSecret);
        stopWaiting(first);
        break;
    // Reached with number 0 from an unmapped reply too: firstOfChain gives 0 and the default kind.
    // The loop is not left.
    default:
        setError(ResponseToUnknownRequest, QStringLiteral("Received a response to an unknown request"));
        emit errorOccured(ResponseToUnknownRequest);
        break;
    }
    finish();
}

// Needs at least two &-separated fields, the secret first and the token second.
// "oauth_token_secret=s&oauth_token=t" gives secret s and token t: each value is the text between
// the first and the second "=".
void QDropbox::parseRequestToken(const QString& body)
{
    const QStringList parts = body.split(QLatin1Char('&'));
    if (parts.size() < 2 || !parts.at(0).startsWith(QLatin1String("oauth_token_secret")) ||
        !parts.at(1).startsWith(QLatin1String("oauth_token"))) {
        setError(APIError, QStringLiteral("The Dropbox API did not respond as expected."));
        emit errorOccured(APIError);
        return;
    }
    m_tokenSecret = parts.at(0).section(QLatin1Char('='), 1, 1);
    m_token = parts.at(1).section(QLatin1Char('='), 1, 1);
    emit tokenChanged(m_token, m_tokenSecret);
    emit requestTokenFinished(m_token, m_tokenSecret);
}
