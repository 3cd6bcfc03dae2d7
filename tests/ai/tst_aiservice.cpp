#include "app/programentry.h"
#include "app/secretstore.h"
#include "app/uilanguage.h"
#include "ai/aiimagepart.h"
#include "ai/aiservice.h"
#include "support/chatservice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QPainter>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kKey = QStringLiteral("sk-test-0123456789");

// Waits for the reply to finish; returns its body as the collector kept it.
QByteArray finish(QNetworkReply *reply)
{
    if (!reply->isFinished()) {
        QSignalSpy finished(reply, &QNetworkReply::finished);
        finished.wait(30000);
    }
    return aiReplyBody(reply);
}

QImage decodedDataUrl(const QString &dataUrl)
{
    const QString prefix = QStringLiteral("data:image/jpeg;base64,");
    if (!dataUrl.startsWith(prefix))
        return QImage();
    return QImage::fromData(QByteArray::fromBase64(dataUrl.mid(prefix.size()).toLatin1()), "JPEG");
}

} // namespace

class AiServiceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_settingsDir.isValid());
        qputenv("ORVEX_TEST_SETTINGS_DIR", m_settingsDir.path().toUtf8());
        QCoreApplication::setOrganizationName(QStringLiteral("OrvexTest"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_aiservice"));
        QVERIFY(program_entry::selectSettingsStore());
    }

    void endpoint_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bare host") << "https://api.example.com" << "https://api.example.com/v1/chat/completions";
        QTest::newRow("spaces and slashes") << "  https://api.example.com/// " << "https://api.example.com/v1/chat/completions";
        QTest::newRow("ends in /v1") << "https://api.example.com/v1" << "https://api.example.com/v1/chat/completions";
        QTest::newRow("/v1 with slash") << "https://api.example.com/v1/" << "https://api.example.com/v1/chat/completions";
        QTest::newRow("/V1 other case") << "https://api.example.com/V1" << "https://api.example.com/V1/v1/chat/completions";
        QTest::newRow("sub path") << "http://127.0.0.1:8080/openai" << "http://127.0.0.1:8080/openai/v1/chat/completions";
    }
    void endpoint()
    {
        QFETCH(QString, base);
        QFETCH(QString, expected);
        QCOMPARE(chatCompletionsUrl(base).toString(), expected);
    }

    void replyText_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("chat content") << QByteArray(R"({"choices":[{"message":{"content":"  hello "}}]})") << "hello";
        QTest::newRow("reasoning when content empty")
            << QByteArray(R"({"choices":[{"message":{"content":"","reasoning_content":"thought"}}]})") << "thought";
        QTest::newRow("second choice")
            << QByteArray(R"({"choices":[{"message":{"content":"","reasoning_content":""}},{"message":{"content":"two"}}]})")
            << "two";
        QTest::newRow("legacy text") << QByteArray(R"({"choices":[{"text":"legacy"}]})") << "legacy";
        QTest::newRow("content parts")
            << QByteArray(R"({"choices":[{"message":{"content":[{"type":"text","text":"a"},{"type":"text","text":" "},{"type":"text","text":"b"}]}}]})")
            << "a\nb";
        QTest::newRow("output_text wins")
            << QByteArray(R"({"output_text":"top","choices":[{"message":{"content":"chat"}}]})") << "top";
        QTest::newRow("response output items")
            << QByteArray(R"({"output":[{"type":"reasoning","summary":[]},{"type":"message","content":[{"type":"output_text","text":"one"},{"type":"output_text","text":"two"}]}]})")
            << "one\ntwo";
        QTest::newRow("nested objects")
            << QByteArray(R"({"choices":[{"message":{"content":{"content":{"text":"deep"}}}}]})") << "deep";
        QTest::newRow("numbers give nothing") << QByteArray(R"({"choices":[{"message":{"content":42}}]})") << "";
        QTest::newRow("root array") << QByteArray(R"([{"output_text":"x"}])") << "";
        QTest::newRow("not json") << QByteArray("<html>oops</html>") << "";
        QTest::newRow("empty") << QByteArray() << "";
    }
    void replyText()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QCOMPARE(chatReplyText(QJsonDocument::fromJson(body)), expected);
    }

    void snippet_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("null") << QByteArray() << "";
        QTest::newRow("blank") << QByteArray(" \n\t ") << "";
        QTest::newRow("white space collapsed") << QByteArray("  a \n\n b\tc  ") << "a b c";
        QTest::newRow("cut at NUL") << QByteArray("before\0after", 12) << "before";
        QTest::newRow("320 units after collapsing")
            << QByteArray("  " + QByteArray(200, 'x') + "   \n  " + QByteArray(200, 'y'))
            << QString(QString(200, QLatin1Char('x')) + QLatin1Char(' ') + QString(119, QLatin1Char('y')));
        QTest::newRow("utf-8") << QByteArray("\xe4\xbd\xa0\xe5\xa5\xbd") << QString::fromUtf8("你好");
    }
    void snippet()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QCOMPARE(replyBodySnippet(body), expected);
    }

    void errorDetail_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("error message") << QByteArray(R"({"error":{"message":" bad key "}})") << "bad key";
        QTest::newRow("empty message") << QByteArray(R"({"error":{"message":""}})") << R"({"error":{"message":""}})";
        QTest::newRow("message not a string") << QByteArray(R"({"error":{"message":5}})") << R"({"error":{"message":5}})";
        QTest::newRow("html") << QByteArray("<h1>502\n Bad Gateway</h1>") << "<h1>502 Bad Gateway</h1>";
        const QByteArray longMessage(3 * kAiErrorDetailLimit, 'x');
        QTest::newRow("a message of megabytes is cut")
            << QByteArray(R"({"error":{"message":")" + longMessage + R"("}})")
            << QString(kAiErrorDetailLimit, QLatin1Char('x')) + QStringLiteral("…");
        QTest::newRow("a repeated key: not parsed, the snippet")
            << QByteArray(R"({"error":{"message":"a"},"error":[0]})") << R"({"error":{"message":"a"},"error":[0]})";
    }
    void errorDetail()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QCOMPARE(aiErrorDetail(body), expected);
    }

    void targetLanguage_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("ui");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ZH") << "ZH" << "de-DE" << "zh-CN";
        QTest::newRow("zh-cn") << "zh-cn" << "de-DE" << "zh-CN";
        QTest::newRow("EN") << "EN" << "ja-JP" << "en-US";
        QTest::newRow("en-US") << "en-US" << "ja-JP" << "en-US";
        QTest::newRow("follow German") << "follow" << "de-DE" << "de-DE";
        QTest::newRow("follow unsupported") << "follow" << "xx-YY" << "zh-CN";
        QTest::newRow("other value") << "fr" << "fr-FR" << "fr-FR";
    }
    void targetLanguage()
    {
        QFETCH(QString, stored);
        QFETCH(QString, ui);
        QFETCH(QString, expected);
        QCOMPARE(translationTargetLanguage(stored, ui), expected);
    }

    void connectionError_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("errorString");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("expected");
        const QString u = QStringLiteral("http://127.0.0.1:8080/v1/chat/completions");
        QTest::newRow("refused")
            << int(QNetworkReply::ConnectionRefusedError) << "Connection refused" << u << QByteArray() << true
            << "Test failed: could not connect to " + u + ". Check the Base URL host and port, and make sure the "
                   "local API service is running. Raw error: Connection refused";
        QTest::newRow("refused on 1445")
            << int(QNetworkReply::ConnectionRefusedError) << "Connection refused"
            << "http://127.0.0.1:1445/v1/chat/completions" << QByteArray() << true
            << "Test failed: could not connect to http://127.0.0.1:1445/v1/chat/completions. Check the Base URL "
               "host and port, and make sure the local API service is running. Raw error: Connection refused "
               "Current port is 1445; if you are using the local reverse-proxy service shown in the screenshot, "
               "change it to 1455.";
        QTest::newRow("host not found")
            << int(QNetworkReply::HostNotFoundError) << "Host x not found" << u << QByteArray() << true
            << "Test failed: service host " + u + " was not found. Check the Base URL. Raw error: Host x not found";
        QTest::newRow("timeout")
            << int(QNetworkReply::TimeoutError) << "Timed out" << u << QByteArray() << true
            << "Test failed: request to " + u + " timed out or was canceled. Make sure the local API service is "
                   "available. Raw error: Timed out";
        QTest::newRow("canceled")
            << int(QNetworkReply::OperationCanceledError) << "Operation canceled" << u << QByteArray() << true
            << "Test failed: request to " + u + " timed out or was canceled. Make sure the local API service is "
                   "available. Raw error: Operation canceled";
        QTest::newRow("tls handshake")
            << int(QNetworkReply::SslHandshakeFailedError) << "SSL handshake failed"
            << "https://127.0.0.1:8443/v1/chat/completions" << QByteArray() << true
            << "Test failed: TLS handshake with https://127.0.0.1:8443/v1/chat/completions failed. Check the "
               "certificate chain and that OpenSSL 1.1 is bundled. Raw error: SSL handshake failed";
        QTest::newRow("tls missing")
            << int(QNetworkReply::ConnectionRefusedError) << "no ssl" << "https://127.0.0.1/v1/chat/completions"
            << QByteArray() << false
            << "Test failed: HTTPS requires OpenSSL next to the executable (libssl/libcrypto). Raw error: no ssl";
        QTest::newRow("tls missing, plain http")
            << int(QNetworkReply::TimeoutError) << "t" << u << QByteArray() << false
            << "Test failed: request to " + u + " timed out or was canceled. Make sure the local API service is "
                   "available. Raw error: t";
        QTest::newRow("other, no detail")
            << int(QNetworkReply::RemoteHostClosedError) << "closed" << u << QByteArray() << true
            << "Test failed: closed; request URL: " + u;
        QTest::newRow("other, json detail")
            << int(QNetworkReply::AuthenticationRequiredError) << "denied" << u
            << QByteArray(R"({"error":{"message":"invalid key"}})") << true
            << "Test failed: denied; invalid key; request URL: " + u;
        QTest::newRow("user info and key never shown")
            << int(QNetworkReply::ContentNotFoundError)
            << "Error transferring http://alice:s3cret@127.0.0.1:8080/v1/chat/completions - server replied: Not Found"
            << "http://alice:s3cret@127.0.0.1:8080/v1/chat/completions"
            << QByteArray(R"({"error":{"message":"key sk-test-0123456789 or s3cret refused"}})") << true
            << "Test failed: Error transferring " + u + " - server replied: Not Found; key … or … refused; "
                   "request URL: " + u;
    }
    void connectionError()
    {
        QFETCH(int, error);
        QFETCH(QString, errorString);
        QFETCH(QString, url);
        QFETCH(QByteArray, body);
        QFETCH(bool, tls);
        QFETCH(QString, expected);
        QCOMPARE(aiConnectionErrorText(QNetworkReply::NetworkError(error), errorString, QUrl(url), body, tls, kKey),
                 expected);
    }

    void plainHttpHost_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("localhost") << "http://localhost:1455/v1" << true;
        QTest::newRow("127.0.0.1") << "http://127.0.0.1/v1" << true;
        QTest::newRow("127.8.9.10") << "http://127.8.9.10/v1" << true;
        QTest::newRow("::1") << "http://[::1]:8080/v1" << true;
        QTest::newRow("10/8 refused") << "http://10.1.2.3/v1" << false;
        QTest::newRow("172.16 refused") << "http://172.16.0.1/v1" << false;
        QTest::newRow("172.31 refused") << "http://172.31.255.254/v1" << false;
        QTest::newRow("172.32 refused") << "http://172.32.0.1/v1" << false;
        QTest::newRow("192.168 refused") << "http://192.168.1.20/v1" << false;
        QTest::newRow("169.254 refused") << "http://169.254.3.4/v1" << false;
        QTest::newRow("fc00::/7 refused") << "http://[fd12:3456::1]/v1" << false;
        QTest::newRow("fe80::/10 refused") << "http://[fe80::1]/v1" << false;
        QTest::newRow(".local name refused") << "http://nas.local:8080/v1" << false;
        QTest::newRow("public name") << "http://api.example.com/v1" << false;
        QTest::newRow("name ending in local") << "http://notlocal/v1" << false;
        QTest::newRow("public address") << "http://8.8.8.8/v1" << false;
        QTest::newRow("public v6") << "http://[2001:db8::1]/v1" << false;
        QTest::newRow("https anywhere") << "https://api.example.com/v1" << true;
        QTest::newRow("other scheme") << "ftp://127.0.0.1/v1" << false;
    }
    void plainHttpHost()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        const QString refusal = aiKeyTransportRefusal(QUrl(url));
        QCOMPARE(refusal.isEmpty(), allowed);
        if (!allowed)
            QVERIFY(refusal.startsWith(QStringLiteral("Not sent: the API key would travel unencrypted to ")));
    }

    void refusalHidesUserInfo()
    {
        const QString refusal = aiKeyTransportRefusal(QUrl(QStringLiteral("http://bob:pw@api.example.com/v1")));
        QCOMPARE(refusal, QStringLiteral("Not sent: the API key would travel unencrypted to "
                                         "http://api.example.com/v1. Use an https:// Base URL."));
    }

    // A public http URL is refused before anything is sent. The manager's proxy points at the loopback
    // service, so a request that did leave would be recorded there instead of reaching any other host.
    void publicHttpSendsNothing()
    {
        ChatService service;
        QVERIFY(service.start());
        QNetworkAccessManager manager;
        manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), service.serverPort()));
        const AiRequest request = buildAiRequest(chatCompletionsUrl(QStringLiteral("http://api.example.com")), kKey,
                                                 QStringLiteral("m"), QStringLiteral("s"), QStringLiteral("u"));
        const AiPost post = postAiRequest(&manager, request);
        QVERIFY(!post.reply);
        QVERIFY(!post.refusal.isEmpty());
        QTest::qWait(200);
        QCOMPARE(service.connectionCount(), 0);
        QVERIFY(service.requests().isEmpty());
    }

    void exactRequest_data()
    {
        QTest::addColumn<bool>("fromKeychain");
        QTest::newRow("key from the secret store") << true;
        QTest::newRow("legacy plain value") << false;
    }
    void exactRequest()
    {
        QFETCH(bool, fromKeychain);
        ChatService service;
        QVERIFY(service.start());
        service.enqueue(ChatService::json(R"({"choices":[{"message":{"content":"done"}}]})"));

        QSettings settings;
        settings.clear();
        settings.setValue(QStringLiteral("ai/baseUrl"), QStringLiteral(" %1/ ").arg(service.baseUrl().toString()));
        settings.setValue(QStringLiteral("ai/textModel"), QStringLiteral(" gpt-test "));
        QVERIFY(SecretStore::instance().remove(SecretStore::aiApiKeyName()));
        if (fromKeychain) {
            QVERIFY(SecretStore::instance().write(SecretStore::aiApiKeyName(), QStringLiteral(" key-store ")));
            settings.setValue(QStringLiteral("ai/apiKey"), QStringLiteral("stale-plain"));
        } else {
            settings.setValue(QStringLiteral("ai/apiKey"), QStringLiteral("key-plain"));
        }
        settings.sync();

        const AiSettings ai = readAiSettings();
        QCOMPARE(ai.apiKey, fromKeychain ? QStringLiteral("key-store") : QStringLiteral("key-plain"));
        QCOMPARE(ai.textModel, QStringLiteral("gpt-test"));
        QCOMPARE(ai.translationTarget, QStringLiteral("follow"));
        QCOMPARE(QSettings().value(QStringLiteral("ai/apiKey")).toString(),
                 fromKeychain ? QStringLiteral("stale-plain") : QStringLiteral("key-plain"));

        QNetworkAccessManager manager;
        const AiRequest request = buildAiRequest(chatCompletionsUrl(ai.baseUrl), ai.apiKey, ai.textModel,
                                                 QStringLiteral("sys"), QStringLiteral("Translate \"this\""));
        const AiPost post = postAiRequest(&manager, request);
        QVERIFY(post.reply);
        const QByteArray body = finish(post.reply);
        QCOMPARE(post.reply->error(), QNetworkReply::NoError);
        QCOMPARE(chatReplyText(QJsonDocument::fromJson(body)), QStringLiteral("done"));
        delete post.reply;

        QCOMPARE(service.requests().size(), 1);
        const ChatService::Request &sent = service.requests().first();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.path, QByteArray("/v1/chat/completions"));
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(sent.header("Authorization"), "Bearer " + ai.apiKey.toUtf8());
        const QByteArray expected = "{\"messages\":[{\"content\":\"sys\",\"role\":\"system\"},{\"content\":[{\"text\":"
                                    "\"Translate \\\"this\\\"\",\"type\":\"text\"}],\"role\":\"user\"}],\"model\":\"gpt-test\","
                                    "\"stream\":false,\"temperature\":0.2}";
        QCOMPARE(sent.body, expected);
    }

    // A transparent 3000 × 1000 image with dark text: sent fitted to 1536 × 512 and laid on white, so the
    // text stays visible to the model.
    void imagePart()
    {
        QImage image(3000, 1000, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.fillRect(QRect(100, 100, 800, 400), QColor(20, 20, 20));
        }
        const AiImagePart part = prepareAiImagePart(image);
        QVERIFY(part.ok);

        ChatService service;
        QVERIFY(service.start());
        QNetworkAccessManager manager;
        const AiRequest request = buildAiRequest(chatCompletionsUrl(service.baseUrl().toString()), kKey,
                                                 QStringLiteral("vision"), QStringLiteral("s"), QStringLiteral("u"),
                                                 part.dataUrl);
        const AiPost post = postAiRequest(&manager, request);
        QVERIFY(post.reply);
        finish(post.reply);
        delete post.reply;
        QCOMPARE(service.requests().size(), 1);

        const QJsonObject body = QJsonDocument::fromJson(service.requests().first().body).object();
        const QJsonArray parts = body.value("messages").toArray().at(1).toObject().value("content").toArray();
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts.at(1).toObject().value("type").toString(), QStringLiteral("image_url"));
        const QJsonObject imageUrl = parts.at(1).toObject().value("image_url").toObject();
        QCOMPARE(imageUrl.keys(), QStringList{QStringLiteral("url")});
        const QString url = imageUrl.value("url").toString();
        QVERIFY(!url.contains(QLatin1Char('\n')));
        const QImage sent = decodedDataUrl(url);
        QCOMPARE(sent.size(), QSize(1536, 512));
        QVERIFY(qGray(sent.pixel(1200, 400)) > 240); // transparent became white
        QVERIFY(qGray(sent.pixel(250, 120)) < 40);   // the dark shape kept

        const AiImagePart small = prepareAiImagePart(QImage(640, 480, QImage::Format_RGB32));
        QCOMPARE(decodedDataUrl(small.dataUrl).size(), QSize(640, 480));
        QVERIFY(!prepareAiImagePart(QImage()).ok);
    }

    void served_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");    // chatReplyText on success
        QTest::addColumn<QString>("message"); // start of the failure text otherwise
        QTest::newRow("chat") << "chat" << int(QNetworkReply::NoError) << "hi" << "";
        QTest::newRow("output_text") << "output_text" << int(QNetworkReply::NoError) << "top" << "";
        QTest::newRow("chunked") << "chunked" << int(QNetworkReply::NoError) << "a chunked answer" << "";
        QTest::newRow("gzip") << "gzip" << int(QNetworkReply::NoError) << "packed" << "";
        QTest::newRow("delayed") << "delayed" << int(QNetworkReply::NoError) << "late" << "";
        QTest::newRow("401 json") << "401" << int(QNetworkReply::AuthenticationRequiredError) << ""
                                  << "Test failed: HTTP 401 (not authorized); Invalid API key; request URL: ";
        QTest::newRow("502 html") << "502" << int(QNetworkReply::UnknownServerError) << ""
                                  << "Test failed: HTTP 502 (bad gateway); ";
        QTest::newRow("closed mid-body") << "closed" << int(QNetworkReply::RemoteHostClosedError) << ""
                                         << "Test failed: ";
    }
    void served()
    {
        QFETCH(QString, shape);
        QFETCH(int, error);
        QFETCH(QString, text);
        QFETCH(QString, message);
        ChatService service;
        QVERIFY(service.start());
        ChatService::Reply reply = ChatService::json(R"({"choices":[{"message":{"content":"hi"}}]})");
        if (shape == "output_text")
            reply.body = R"({"output_text":"top","choices":[{"message":{"content":"chat"}}]})";
        if (shape == "chunked") {
            reply.chunked = true;
            reply.body = R"({"choices":[{"message":{"content":"a chunked answer"}}]})";
        }
        if (shape == "gzip") {
            reply.gzip = true;
            reply.body = R"({"choices":[{"message":{"content":"packed"}}]})";
        }
        if (shape == "delayed") {
            reply.delayMs = 300;
            reply.body = R"({"choices":[{"text":"late"}]})";
        }
        if (shape == "401")
            reply = ChatService::json(R"({"error":{"message":"Invalid API key","type":"auth"}})", 401);
        if (shape == "502")
            reply = ChatService::html("<html><body><h1>502 Bad Gateway</h1></body></html>", 502);
        if (shape == "closed") {
            reply.closeMidBody = true;
            reply.body = QByteArray(R"({"choices":[{"message":{"content":")") + QByteArray(4000, 'x') + "\"}}]}";
        }
        service.enqueue(reply);

        QNetworkAccessManager manager;
        const QUrl url = chatCompletionsUrl(service.baseUrl().toString());
        const AiPost post = postAiRequest(&manager, buildAiRequest(url, kKey, "m", "s", "u"));
        QVERIFY(post.reply);
        const QByteArray body = finish(post.reply);
        QCOMPARE(int(post.reply->error()), error);
        if (error == QNetworkReply::NoError) {
            QCOMPARE(chatReplyText(QJsonDocument::fromJson(body)), text);
        } else {
            const QString shown = aiConnectionErrorMessage(post.reply, url, body, kKey);
            QVERIFY2(shown.startsWith(message), qPrintable(shown));
            QVERIFY(shown.endsWith(url.toString()) || shape == "closed");
        }
        delete post.reply;
    }

    // An HTTP error status is worded in the interface language, not with the service's English reason phrase.
    void httpStatusInInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        QTest::newRow("en 500") << "en-US" << 500 << "HTTP 500 (internal server error)";
        QTest::newRow("de 500") << "de-DE" << 500 << "HTTP 500 (interner Serverfehler)";
        QTest::newRow("fr 503") << "fr-FR" << 503 << "HTTP 503 (service indisponible)";
        QTest::newRow("de 418, no name of its own") << "de-DE" << 418 << "HTTP 418";
    }
    void httpStatusInInterfaceLanguage()
    {
        QFETCH(QString, language);
        QFETCH(int, status);
        QFETCH(QString, shown);
        struct Restore
        {
            ~Restore() { ui_language::install(QStringLiteral("en-US")); }
        } restore;
        QVERIFY(ui_language::install(language));
        ChatService service;
        QVERIFY(service.start());
        service.enqueue(ChatService::json(QByteArray(), status));
        QNetworkAccessManager manager;
        const QUrl url = chatCompletionsUrl(service.baseUrl().toString());
        const AiPost post = postAiRequest(&manager, buildAiRequest(url, kKey, "m", "s", "u"));
        QVERIFY(post.reply);
        const QByteArray body = finish(post.reply);
        QCOMPARE(aiReplyErrorString(post.reply), shown);
        const QString message = aiConnectionErrorMessage(post.reply, url, body, kKey);
        QVERIFY2(message.contains(shown), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("server replied")), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("Server Error")), qPrintable(message));
        delete post.reply;
    }

    // Replies past 16 MiB are stopped at the cap, whether announced, chunked or inflated from gzip.
    void oversizedReply_data()
    {
        QTest::addColumn<bool>("gzip");
        QTest::addColumn<bool>("chunked");
        QTest::newRow("20 MiB with length") << false << false;
        QTest::newRow("20 MiB chunked") << false << true;
        QTest::newRow("gzip inflating to 64 MiB") << true << false;
    }
    void oversizedReply()
    {
        QFETCH(bool, gzip);
        QFETCH(bool, chunked);
        ChatService service;
        QVERIFY(service.start());
        ChatService::Reply reply;
        reply.gzip = gzip;
        reply.fillBytes = gzip ? 64 * 1024 * 1024 : 20 * 1024 * 1024;
        reply.chunked = chunked;
        service.enqueue(reply);

        QNetworkAccessManager manager;
        const AiPost post = postAiRequest(&manager, buildAiRequest(chatCompletionsUrl(service.baseUrl().toString()),
                                                                   kKey, "m", "s", "u"));
        QVERIFY(post.reply);
        const QByteArray body = finish(post.reply);
        QVERIFY(post.reply->isFinished());
        QVERIFY(aiReplyBodyExceeded(post.reply));
        QVERIFY(body.isEmpty());
        QCOMPARE(post.reply->error(), QNetworkReply::OperationCanceledError);
        QVERIFY2(aiReplyPeakBytes(post.reply) <= kAiReplyBodyLimit,
                 qPrintable(QString::number(aiReplyPeakBytes(post.reply))));
        QCOMPARE(aiReplyTooLargeText(), QStringLiteral("AI reply larger than 16 MiB"));
        delete post.reply;
    }

    void closedPort()
    {
        quint16 port = 0;
        {
            ChatService probe;
            QVERIFY(probe.start());
            port = probe.serverPort();
        }
        const QUrl url = chatCompletionsUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
        QNetworkAccessManager manager;
        const AiPost post = postAiRequest(&manager, buildAiRequest(url, kKey, "m", "s", "u"));
        QVERIFY(post.reply);
        const QByteArray body = finish(post.reply);
        QCOMPARE(post.reply->error(), QNetworkReply::ConnectionRefusedError);
        QVERIFY(aiConnectionErrorMessage(post.reply, url, body)
                    .startsWith("Test failed: could not connect to " + url.toString() + "."));
        delete post.reply;
    }

    void abortedRequest()
    {
        ChatService service;
        QVERIFY(service.start());
        ChatService::Reply slow = ChatService::json("{}");
        slow.delayMs = 5000;
        service.enqueue(slow);
        const QUrl url = chatCompletionsUrl(service.baseUrl().toString());
        QNetworkAccessManager manager;
        const AiPost post = postAiRequest(&manager, buildAiRequest(url, kKey, "m", "s", "u"));
        QSignalSpy received(&service, &ChatService::requestReceived);
        QVERIFY(received.wait(10000));
        post.reply->abort();
        const QByteArray body = finish(post.reply);
        QCOMPARE(post.reply->error(), QNetworkReply::OperationCanceledError);
        QVERIFY(aiConnectionErrorMessage(post.reply, url, body).startsWith("Test failed: request to " + url.toString()
                                                                            + " timed out or was canceled."));
        delete post.reply;
    }

    void untrustedTls()
    {
        QTemporaryDir dir;
        QSslCertificate certificate;
        QSslKey key;
        QString error;
        if (!ChatService::makeCertificate(dir.path(), &certificate, &key, &error))
            QFAIL(qPrintable("openssl: " + error));
        ChatService service;
        QVERIFY(service.startTls(certificate, key));
        const QUrl url = chatCompletionsUrl(service.baseUrl().toString());
        QNetworkAccessManager manager;
        const AiPost post = postAiRequest(&manager, buildAiRequest(url, kKey, "m", "s", "u"));
        QVERIFY(post.reply);
        const QByteArray body = finish(post.reply);
        QCOMPARE(post.reply->error(), QNetworkReply::SslHandshakeFailedError);
        QVERIFY(service.requests().isEmpty()); // the key never left
        QVERIFY(aiConnectionErrorMessage(post.reply, url, body)
                    .startsWith("Test failed: TLS handshake with " + url.toString() + " failed."));
        delete post.reply;
    }

private:
    QTemporaryDir m_settingsDir;
};

QTEST_MAIN(AiServiceTest)
#include "tst_aiservice.moc"
