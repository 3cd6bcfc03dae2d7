#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

class QJsonDocument;
class QJsonValue;
class QNetworkAccessManager;

// The Chat Completions protocol as the program speaks it: the endpoint of a base URL, the request, the
// reply shapes that services return, error details and the "Test failed" texts, and the translation
// target. Shared by the window's AI actions and the settings dialog's connection test, so both send the key
// under the same rule and read replies within the same cap; nothing here holds state. Texts use the
// "MainWindow" translation context.

// Surrounding white space removed, then every trailing "/".
QString trimmedBaseUrl(const QString &baseUrl);
// The trimmed base followed by "/chat/completions" when it ends with "/v1" (case-sensitive), else by
// "/v1/chat/completions"; parsed tolerantly.
QUrl chatCompletionsUrl(const QString &baseUrl);

// The answer text of a reply: "output_text", then "choices"[i] message content, reasoning content and
// legacy text, then "output"[j]; empty when none (also for a root that is not an object).
QString chatReplyText(const QJsonDocument &reply);
// The text of one value: strings trimmed, arrays joined by lines, objects by their "text", "content",
// "output_text" or "reasoning_content"; empty for anything else.
QString jsonValueText(const QJsonValue &value);
// "error"."message" of a failed reply, trimmed and cut to kAiErrorDetailLimit UTF-16 code units (then
// followed by "…"), else the body snippet. A body that repeats a key is not parsed (parseAiReplyJson).
constexpr int kAiErrorDetailLimit = 2000;
QString aiErrorDetail(const QByteArray &body);
// The body as UTF-8 up to its first NUL, white space simplified, cut to 320 UTF-16 code units.
QString replyBodySnippet(const QByteArray &body);
// "zh-CN" for a stored "zh-CN"/"zh", "en-US" for "en-US"/"en" (any case), else the normalised UI language.
QString translationTargetLanguage(const QString &storedTarget, const QString &uiLanguage);

// The URL as it may be shown: user name and password removed.
QString aiDisplayUrl(const QUrl &url);
// A text to show (a raw network error string, a reply detail) with every form of the request URL replaced
// by its shown form, the URL's user info and the API key replaced by "…".
QString aiRedactedText(const QString &text, const QUrl &url, const QString &apiKey = QString());

// The "Test failed" sentence for a failed request, decided from its parts so that it can be checked
// without a network: the error kind, Qt's error string, the request URL, the reply body and whether TLS is
// available. URLs and error strings are shown redacted.
QString aiConnectionErrorText(QNetworkReply::NetworkError error, const QString &errorString, const QUrl &url,
                              const QByteArray &body, bool tlsAvailable, const QString &apiKey = QString());
// An HTTP error status in the interface language: "HTTP 500 (internal server error)"; the number alone for a
// status without a name of its own.
QString aiHttpStatusText(int status);
// What went wrong with a finished reply, in the interface language: an HTTP error status as aiHttpStatusText
// words it (Qt's text would quote the service's English reason phrase), any other failure as Qt's text.
QString aiReplyErrorString(QNetworkReply *reply);
// The same for a finished reply (TLS availability from the running program). The window's
// aiConnectionErrorMessage forwards here.
QString aiConnectionErrorMessage(QNetworkReply *reply, const QUrl &url, const QByteArray &body,
                                 const QString &apiKey = QString());

// The bearer key may travel over plain http only to this machine (a loopback address or a "localhost" name),
// never to another host, also not on the local network.
bool plainHttpAllowsKey(const QString &host);
// Empty when a request with a key may go to the URL; else the text to show instead of sending anything.
QString aiKeyTransportRefusal(const QUrl &url);

// The AI settings of group "ai", read at every action; the key from the secret store, else a plain value
// an earlier version left in the settings file (never written back). Reading the key may wait for the
// keyring in a local event loop: read before changing any state.
struct AiSettings
{
    QString apiKey;
    QString baseUrl;
    QString textModel;
    QString visionModel;
    QString translationTarget;
};
AiSettings readAiSettings();

// One Chat Completions request, ready to post.
struct AiRequest
{
    QNetworkRequest request;
    QByteArray body;
};
// imageDataUrl empty: the user message holds only the text part (text-only translation).
AiRequest buildAiRequest(const QUrl &endpoint, const QString &apiKey, const QString &model,
                         const QString &systemPrompt, const QString &userPrompt,
                         const QString &imageDataUrl = QString());
// The smallest request that shows whether a service answers: the model asked to reply "OK", temperature 0,
// at most 8 tokens.
AiRequest buildConnectionTestRequest(const QUrl &endpoint, const QString &apiKey, const QString &model);

// Replies larger than this are stopped: a faulty service could otherwise fill memory.
constexpr qint64 kAiReplyBodyLimit = 16 * 1024 * 1024;
QString aiReplyTooLargeText();

// The request in flight: the reply is null when nothing was sent, with the reason in refusal.
struct AiPost
{
    QNetworkReply *reply = nullptr;
    QString refusal;
};
// Posts the request unless its key would travel unencrypted, and caps the reply body at limit bytes
// delivered: past it the reply is aborted and aiReplyBodyExceeded tells so. The body is collected as it
// arrives; read it with aiReplyBody once the reply finished.
AiPost postAiRequest(QNetworkAccessManager *manager, const AiRequest &request,
                     qint64 limit = kAiReplyBodyLimit);
bool aiReplyBodyExceeded(const QNetworkReply *reply);
QByteArray aiReplyBody(QNetworkReply *reply);
// The largest number of body bytes that were held at once for the reply.
qint64 aiReplyPeakBytes(const QNetworkReply *reply);
