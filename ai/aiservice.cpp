/*
 * Covers an AI request from stored settings to reply text: settings, endpoint URL, request body,
 * sending, collecting the reply and wording the errors. postAiRequest() checks first that the key
 * may travel to that URL, then attaches a collector to the reply. The collector drains the reply
 * as data arrives, inflates it and aborts past the limit, so the body has to be fetched with
 * aiReplyBody() and not from the reply itself. Error texts pass through aiRedactedText() so that
 * passwords and the key are not shown.
 */
#include "ai/aiservice.h"

#include "ai/aireplyreading.h"

#include "app/secretstore.h"
#include "app/uilanguage.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QSslSocket>

#include <zlib.h>

QString trimmedBaseUrl(const QString &baseUrl)
{
    QString url = baseUrl.trimmed();
    // All trailing slashes go, so "/v1//" ends in "/v1" and is recognised by chatCompletionsUrl().
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

QUrl chatCompletionsUrl(const QString &baseUrl)
{
    const QString base = trimmedBaseUrl(baseUrl);
    // A base that already ends in "/v1" gets only the rest, so the version does not appear twice
    // in the path.
    const QString path = base.endsWith(QLatin1String("/v1")) ? QStringLiteral("/chat/completions")
                                                               : QStringLiteral("/v1/chat/completions");
    return QUrl(base + path, QUrl::TolerantMode);
}

// Finds text in a value of unknown shape by calling itself on nested values. An array gives its
// non-empty parts joined by line breaks, an object the first of four keys that holds text.
// [{"text":"A"},{"content":"B"}] gives "A" and "B" on two lines. Numbers, booleans and null give
// an empty string.
QString jsonValueText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString().trimmed();
    if (value.isArray()) {
        QStringList parts;
        for (const QJsonValue &element : value.toArray()) {
            const QString text = jsonValueText(element);
            if (!text.isEmpty())
                parts.append(text);
        }
        return parts.join(QLatin1Char('\n')).trimmed();
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        // The order is a ranking: reasoning is taken only when the other three keys hold no text.
        for (const char *key : {"text", "content", "output_text", "reasoning_content"}) {
            const QString text = jsonValueText(object.value(QLatin1String(key)));
            if (!text.isEmpty())
                return text;
        }
    }
    return QString();
}

// Tries the known reply shapes in turn and returns the first text found: a top-level
// "output_text", then the "choices", then the "output" list. Missing or differently typed members
// turn into empty objects and arrays, so a step that does not apply is simply passed over.
QString chatReplyText(const QJsonDocument &reply)
{
    const QJsonObject root = reply.object(); // empty when the root is not an object
    QString text = jsonValueText(root.value(QLatin1String("output_text")));
    if (!text.isEmpty())
        return text;
    for (const QJsonValue &element : root.value(QLatin1String("choices")).toArray()) {
        const QJsonObject choice = element.toObject();
        const QJsonObject message = choice.value(QLatin1String("message")).toObject();
        // Within one choice the reasoning counts only when the content is empty, and the plain
        // "text" member comes last.
        for (const QJsonValue &candidate : {message.value(QLatin1String("content")),
                                            message.value(QLatin1String("reasoning_content")),
                                            choice.value(QLatin1String("text"))}) {
            text = jsonValueText(candidate);
            if (!text.isEmpty())
                return text;
        }
    }
    for (const QJsonValue &element : root.value(QLatin1String("output")).toArray()) {
        text = jsonValueText(element);
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

QString replyBodySnippet(const QByteArray &body)
{
    if (body.isNull())
        return QString();
    // Cuts at the first zero byte, so binary data after it does not reach the display.
    const int nul = body.indexOf('\0');
    const QByteArray head = nul >= 0 ? body.left(nul) : body;
    // White space is collapsed before the cut, so indentation and line breaks do not use up the
    // 320 units.
    return QString::fromUtf8(head).simplified().left(320);
}

QString aiErrorDetail(const QByteArray &body)
{
    // A body that repeats a key parses to a null document here, finds no message and falls back to
    // the snippet.
    const QJsonObject root = parseAiReplyJson(body).object();
    const QJsonValue message = root.value(QLatin1String("error")).toObject().value(QLatin1String("message"));
    QString detail = message.isString() ? message.toString().trimmed() : QString();
    if (detail.isEmpty())
        return replyBodySnippet(body);
    // A message is a sentence or two; one of megabytes would only stall the label or view that shows it.
    if (detail.size() > kAiErrorDetailLimit) {
        // Steps back one unit where the limit would split a surrogate pair. The ellipsis is added
        // on top of the limit.
        int cut = kAiErrorDetailLimit;
        if (detail.at(cut - 1).isHighSurrogate())
            --cut;
        detail = detail.left(cut) + QStringLiteral("…");
    }
    return detail;
}

// Narrows the stored choice to a language code, ignoring case: "EN" gives "en-US". Other values,
// among them the default "follow" from readAiSettings(), give the language of the interface.
QString translationTargetLanguage(const QString &storedTarget, const QString &uiLanguage)
{
    const auto is = [&](const char *code) {
        return storedTarget.compare(QLatin1String(code), Qt::CaseInsensitive) == 0;
    };
    if (is("zh-CN") || is("zh"))
        return QStringLiteral("zh-CN");
    if (is("en-US") || is("en"))
        return QStringLiteral("en-US");
    return ui_language::normalized(uiLanguage);
}

QString aiDisplayUrl(const QUrl &url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo);
}

QString aiRedactedText(const QString &text, const QUrl &url, const QString &apiKey)
{
    QString result = text;
    const QString shown = aiDisplayUrl(url);
    // Whole URLs are replaced before single secrets. The other way round, a replaced password
    // would stop the URL from matching, and the user name in it would remain.
    for (const QString &form : {url.toString(), url.toString(QUrl::FullyEncoded), url.toDisplayString()}) {
        // Without user info a form can equal the displayed URL, and then there is nothing to
        // replace.
        if (!form.isEmpty() && form != shown)
            result.replace(form, shown);
    }
    // Whatever is left of the user info (a URL written another way, a password echoed by the service).
    const QString ellipsis = QStringLiteral("…");
    // Both spellings are needed: a password "a@b" stands in an encoded URL as "a%40b".
    for (const QString &secret : {url.password(QUrl::FullyDecoded), url.password(QUrl::FullyEncoded),
                                  apiKey.trimmed()}) {
        if (!secret.isEmpty())
            result.replace(secret, ellipsis);
    }
    return result;
}

QString aiConnectionErrorText(QNetworkReply::NetworkError error, const QString &errorString, const QUrl &url,
                              const QByteArray &body, bool tlsAvailable, const QString &apiKey)
{
    // Where a message takes several strings, they go into one arg() call, so a "%20" in the URL is
    // not taken for a place marker.
    const QString u = aiDisplayUrl(url);
    const QString e = aiRedactedText(errorString, url, apiKey);
    // Checked before the error code, because without TLS support an https request cannot work
    // whatever code it ended with.
    if (!tlsAvailable && url.scheme() == QLatin1String("https")) {
        return QCoreApplication::translate("MainWindow", "Test failed: HTTPS requires OpenSSL next to the executable (libssl/libcrypto). "
                              "Raw error: %1")
            .arg(e);
    }
    switch (error) {
    case QNetworkReply::ConnectionRefusedError: {
        QString message = QCoreApplication::translate("MainWindow", "Test failed: could not connect to %1. Check the Base URL host and port, "
                                         "and make sure the local API service is running. Raw error: %2")
                              .arg(u, e);
        // port() is -1 when the URL names none, so the hint needs an explicit 1445.
        if (url.port() == 1445) {
            message += QCoreApplication::translate("MainWindow", " Current port is 1445; if you are using the local reverse-proxy service "
                                      "shown in the screenshot, change it to 1455.");
        }
        return message;
    }
    case QNetworkReply::HostNotFoundError:
        return QCoreApplication::translate("MainWindow", "Test failed: service host %1 was not found. Check the Base URL. Raw error: %2")
            .arg(u, e);
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return QCoreApplication::translate("MainWindow", "Test failed: request to %1 timed out or was canceled. Make sure the local API "
                              "service is available. Raw error: %2")
            .arg(u, e);
    case QNetworkReply::SslHandshakeFailedError:
        return QCoreApplication::translate("MainWindow", "Test failed: TLS handshake with %1 failed. Check the certificate chain and that "
                              "OpenSSL 1.1 is bundled. Raw error: %2")
            .arg(u, e);
    default:
        break;
    }
    // Only the error codes without a text of their own get here and use the body. The service may
    // quote parts of the request, so its message is redacted as well.
    const QString d = aiRedactedText(aiErrorDetail(body), url, apiKey);
    if (d.isEmpty())
        return QCoreApplication::translate("MainWindow", "Test failed: %1; request URL: %2").arg(e, u);
    return QCoreApplication::translate("MainWindow", "Test failed: %1; %2; request URL: %3").arg(e, d, u);
}

QString aiHttpStatusText(int status)
{
    // The macro only marks the names for the translation tools; the lookup happens in the last
    // statement, at the time of the call.
    const char *name = nullptr;
    switch (status) {
    case 400: name = QT_TRANSLATE_NOOP("MainWindow", "bad request"); break;
    case 401: name = QT_TRANSLATE_NOOP("MainWindow", "not authorized"); break;
    case 403: name = QT_TRANSLATE_NOOP("MainWindow", "access denied"); break;
    case 404: name = QT_TRANSLATE_NOOP("MainWindow", "not found"); break;
    case 408: name = QT_TRANSLATE_NOOP("MainWindow", "request timed out"); break;
    case 413: name = QT_TRANSLATE_NOOP("MainWindow", "request too large"); break;
    case 429: name = QT_TRANSLATE_NOOP("MainWindow", "too many requests"); break;
    case 500: name = QT_TRANSLATE_NOOP("MainWindow", "internal server error"); break;
    case 502: name = QT_TRANSLATE_NOOP("MainWindow", "bad gateway"); break;
    case 503: name = QT_TRANSLATE_NOOP("MainWindow", "service unavailable"); break;
    case 504: name = QT_TRANSLATE_NOOP("MainWindow", "gateway timed out"); break;
    default: break;
    }
    // A status without a name keeps its bare number: 418 gives "HTTP 418", while 429 gives "HTTP
    // 429 (too many requests)".
    if (!name)
        return QStringLiteral("HTTP %1").arg(status);
    // The third argument is a note for translators and also part of the lookup, so changing it
    // detaches existing translations.
    return QCoreApplication::translate("MainWindow", "HTTP %1 (%2)", "%1 is the status number, %2 its name")
        .arg(QString::number(status), QCoreApplication::translate("MainWindow", name));
}

QString aiReplyErrorString(QNetworkReply *reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without an HTTP answer, as when the connection is refused, there is no status and Qt's own
    // error text is used.
    if (status.isValid() && status.toInt() >= 400)
        return aiHttpStatusText(status.toInt());
    return reply->errorString();
}

QString aiConnectionErrorMessage(QNetworkReply *reply, const QUrl &url, const QByteArray &body,
                                 const QString &apiKey)
{
    // Takes the plain values out of the reply, so aiConnectionErrorText() can work without a
    // network object.
    return aiConnectionErrorText(reply->error(), aiReplyErrorString(reply), url, body, QSslSocket::supportsSsl(),
                                 apiKey);
}

// Decides whether a host is this machine, the one case in which the key may go over plain http.
// Names are accepted only if they are "localhost" or end in ".localhost"; otherwise the host must
// be a literal loopback address. No name is resolved.
bool plainHttpAllowsKey(const QString &host)
{
    QString name = host.trimmed().toLower();
    // An IPv6 literal may come in brackets, which QHostAddress does not parse.
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2);
    // A trailing dot marks a fully qualified name, so "LOCALHOST." has to count as "localhost".
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    if (name == QLatin1String("localhost") || name.endsWith(QLatin1String(".localhost")))
        return true;
    QHostAddress address;
    if (!address.setAddress(name))
        return false; // any other name may resolve anywhere
    bool mapped = false;
    const quint32 mappedV4 = address.toIPv4Address(&mapped); // also unwraps ::ffff:a.b.c.d
    // The flag is also set for an ordinary IPv4 address, which this leaves unchanged.
    if (mapped)
        address = QHostAddress(mappedV4);
    // Only this machine: on a local network anyone on the same network can read plain http.
    return address.isLoopback();
}

// An empty result means the key may be sent. Schemes other than https and http are refused, as is
// a URL without a scheme.
QString aiKeyTransportRefusal(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return QString();
    if (scheme == QLatin1String("http") && plainHttpAllowsKey(url.host()))
        return QString();
    return QCoreApplication::translate("MainWindow", "Not sent: the API key would travel unencrypted to %1. Use an https:// Base URL.")
        .arg(aiDisplayUrl(url));
}

AiSettings readAiSettings()
{
    // The key first: the keyring may spin a local event loop.
    QString key;
    QString storeError;
    // When the secret store cannot deliver the key, it is looked up in the settings under the same
    // name, outside the "ai" group opened below.
    if (!SecretStore::instance().read(SecretStore::aiApiKeyName(), &key, &storeError)) {
        QSettings legacy;
        key = legacy.value(SecretStore::aiApiKeyName()).toString();
    }
    QSettings settings;
    settings.beginGroup(QStringLiteral("ai"));
    AiSettings result;
    // Trimmed because a line break pasted along with the key would end up in the Authorization
    // header.
    result.apiKey = key.trimmed();
    result.baseUrl = settings.value(QStringLiteral("baseUrl")).toString().trimmed();
    result.textModel = settings.value(QStringLiteral("textModel")).toString().trimmed();
    result.visionModel = settings.value(QStringLiteral("visionModel")).toString().trimmed();
    result.translationTarget = settings.value(QStringLiteral("translationTarget"), QStringLiteral("follow")).toString();
    return result;
}

namespace {

// Both request builders end here, so the headers and the redirect rule are the same for a real
// request and a connection test.
AiRequest aiRequestFor(const QUrl &endpoint, const QString &apiKey, const QJsonObject &body)
{
    AiRequest result;
    result.request.setUrl(endpoint);
    result.request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    result.request.setRawHeader("Authorization", "Bearer " + apiKey.toUtf8());
    // A redirect would carry the key to a second host.
    result.request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    result.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return result;
}

} // namespace

AiRequest buildAiRequest(const QUrl &endpoint, const QString &apiKey, const QString &model,
                         const QString &systemPrompt, const QString &userPrompt, const QString &imageDataUrl)
{
    // The user message is a list of parts: the text first, then the image if there is one. An
    // empty data URL leaves a text-only request.
    QJsonArray parts{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                 {QStringLiteral("text"), userPrompt}}};
    if (!imageDataUrl.isEmpty()) {
        parts.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("image_url")},
                                 {QStringLiteral("image_url"), QJsonObject{{QStringLiteral("url"), imageDataUrl}}}});
    }
    const QJsonArray messages{
        QJsonObject{{QStringLiteral("role"), QStringLiteral("system")}, {QStringLiteral("content"), systemPrompt}},
        QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), parts}}};
    // With streaming off the answer comes as one JSON document, which is what parseAiReplyJson()
    // expects.
    const QJsonObject body{{QStringLiteral("model"), model},
                           {QStringLiteral("messages"), messages},
                           {QStringLiteral("temperature"), 0.2},
                           {QStringLiteral("stream"), false}};
    return aiRequestFor(endpoint, apiKey, body);
}

AiRequest buildConnectionTestRequest(const QUrl &endpoint, const QString &apiKey, const QString &model)
{
    const QJsonArray messages{
        QJsonObject{{QStringLiteral("role"), QStringLiteral("system")},
                    {QStringLiteral("content"), QStringLiteral("Reply with plain text only.")}},
        QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                    {QStringLiteral("content"), QStringLiteral("Reply exactly: OK")}}};
    // Eight tokens leave room for the expected "OK" and keep the test short.
    const QJsonObject body{{QStringLiteral("model"), model},
                           {QStringLiteral("messages"), messages},
                           {QStringLiteral("temperature"), 0},
                           {QStringLiteral("max_tokens"), 8},
                           {QStringLiteral("stream"), false}};
    return aiRequestFor(endpoint, apiKey, body);
}

QString aiReplyTooLargeText()
{
    // The size is part of the text and not taken from the limit passed to postAiRequest(), so the
    // two have to be changed together.
    return QCoreApplication::translate("MainWindow", "AI reply larger than 16 MiB");
}

namespace {

// Collects a reply's body as it arrives, so that a reply past the limit is stopped before it fills memory.
// Compressed bodies are asked for and inflated here rather than by Qt, which would inflate a whole read at
// once: a small gzip body can expand to gigabytes.
class AiReplyCollector : public QObject
{
public:
    // The reply is the parent, so the collector lives exactly as long as it does and needs no
    // separate deletion. The object name is how collectorOf() finds it again.
    AiReplyCollector(QNetworkReply *reply, qint64 limit) : QObject(reply), m_reply(reply), m_limit(limit)
    {
        setObjectName(QStringLiteral("aiReplyCollector"));
        // Limits what Qt buffers ahead of collect(), which would otherwise grow outside the
        // collector's own count.
        reply->setReadBufferSize(256 * 1024);
        connect(reply, &QNetworkReply::metaDataChanged, this, &AiReplyCollector::readHeaders);
        connect(reply, &QIODevice::readyRead, this, &AiReplyCollector::collect);
        // Fetches what is left at the end. Slots run in the order they were connected, so the body
        // is complete before a handler the caller connects later to the same signal.
        connect(reply, &QNetworkReply::finished, this, &AiReplyCollector::collect);
    }

    ~AiReplyCollector() override
    {
        // Only a stream that inflateInit2() has set up may be released.
        if (m_inflating)
            inflateEnd(&m_stream);
    }

    // The inflated bytes so far; emptied when the limit is passed or the compressed data is
    // unreadable.
    QByteArray body;
    // The largest size the body reached; it survives the clearing in stop().
    qint64 peak = 0;
    bool exceeded = false;

private:
    void readHeaders()
    {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        // An early exit for an honest length. For a compressed reply this is the compressed size,
        // so append() still has to check the inflated one.
        if (length.isValid() && length.toLongLong() > m_limit) {
            stop();
            return;
        }
        const QByteArray encoding = m_reply->rawHeader("Content-Encoding").trimmed().toLower();
        // The headers can be announced more than once; a second initialisation would lose the
        // state of the running stream.
        if (!m_inflating && (encoding == "gzip" || encoding == "x-gzip" || encoding == "deflate")) {
            m_stream = z_stream{};
            // 15 is the largest window, and adding 32 makes zlib detect the wrapper from the data,
            // so the exact header name does not matter.
            m_inflating = inflateInit2(&m_stream, 15 + 32) == Z_OK; // gzip or zlib wrapper
        }
    }

    void collect()
    {
        // abort() emits finished and so leads back here; the flag and the closed device end that
        // call before it reads.
        if (exceeded || !m_reply->isOpen())
            return;
        const QByteArray data = m_reply->readAll();
        if (!m_inflating) {
            append(data.constData(), data.size());
            return;
        }
        // zlib declares the input pointer as non-const but does not write through it. data has to
        // outlive the loop, which reads from its buffer.
        m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
        m_stream.avail_in = uInt(data.size());
        char chunk[64 * 1024];
        // Each pass produces at most 64 KiB before append() checks the limit, so a small read that
        // expands enormously is stopped early. Input after the end of the stream is ignored.
        while (m_stream.avail_in > 0 && !exceeded && !m_inflateDone) {
            m_stream.next_out = reinterpret_cast<Bytef *>(chunk);
            m_stream.avail_out = sizeof chunk;
            const int status = inflate(&m_stream, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END) {
                body.clear(); // not readable: the caller finds no text in it
                // Later reads are still drained from the reply but no longer inflated.
                m_inflateDone = true;
                break;
            }
            append(chunk, int(sizeof chunk - m_stream.avail_out));
            m_inflateDone = status == Z_STREAM_END;
        }
    }

    void append(const char *data, int size)
    {
        // Widened to 64 bits so that the sum cannot overflow. Reaching the limit exactly is
        // allowed: with a limit of 100 and 90 bytes held, 10 more fit and 11 stop the reply.
        if (body.size() + qint64(size) > m_limit) {
            stop();
            return;
        }
        body.append(data, size);
        peak = qMax<qint64>(peak, body.size());
    }

    void stop()
    {
        if (exceeded)
            return;
        // Has to be set before abort(), which can call collect() again before it returns.
        exceeded = true;
        body.clear();
        m_reply->abort();
    }

    QNetworkReply *m_reply;
    qint64 m_limit;
    z_stream m_stream{};
    bool m_inflating = false;
    bool m_inflateDone = false;
};

AiReplyCollector *collectorOf(const QNetworkReply *reply)
{
    // The class has no Q_OBJECT macro, so findChild() cannot tell it from any other QObject. The
    // name does the selecting and must match the one set in the constructor.
    return reply ? reply->findChild<AiReplyCollector *>(QStringLiteral("aiReplyCollector"),
                                                        Qt::FindDirectChildrenOnly)
                 : nullptr;
}

} // namespace

AiPost postAiRequest(QNetworkAccessManager *manager, const AiRequest &request, qint64 limit)
{
    AiPost post;
    // Checked before anything is sent; with a refusal no request is made and the caller gets only
    // the text.
    post.refusal = aiKeyTransportRefusal(request.request.url());
    if (!post.refusal.isEmpty())
        return post;
    QNetworkRequest networkRequest = request.request;
    // Compressed replies are inflated by the collector, within the limit.
    networkRequest.setRawHeader("Accept-Encoding", "gzip, deflate");
    post.reply = manager->post(networkRequest, request.body);
    // Created before control returns to the event loop, so no data arrives unnoticed. The reply
    // owns it.
    new AiReplyCollector(post.reply, limit);
    return post;
}

bool aiReplyBodyExceeded(const QNetworkReply *reply)
{
    const AiReplyCollector *collector = collectorOf(reply);
    return collector && collector->exceeded;
}

// With a collector this can be called repeatedly, and gives the full body once the reply has
// finished. Without one it reads from the reply, which consumes the data.
QByteArray aiReplyBody(QNetworkReply *reply)
{
    AiReplyCollector *collector = collectorOf(reply);
    if (!collector)
        return reply ? reply->readAll() : QByteArray();
    return collector->body;
}

qint64 aiReplyPeakBytes(const QNetworkReply *reply)
{
    // Without a collector there is nothing measured, and the result is 0.
    const AiReplyCollector *collector = collectorOf(reply);
    return collector ? collector->peak : 0;
}
