#pragma once

// Shared set-up of the window tests that talk to the loopback Chat Completions service: the AI settings,
// reply bodies and a look into the requests the service received.

#include "app/secretstore.h"
#include "support/chatservice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QString>

namespace ai_test {

inline const QString &apiKey()
{
    static const QString key = QStringLiteral("sk-test-secret-4711");
    return key;
}

// Points the window's AI actions at the service; an empty value leaves that setting unset.
inline void configure(const QUrl &baseUrl, const QString &textModel, const QString &visionModel,
                      const QString &target = QStringLiteral("en-US"), const QString &key = apiKey())
{
    QSettings settings;
    settings.setValue(QStringLiteral("ai/baseUrl"), baseUrl.toString());
    settings.setValue(QStringLiteral("ai/textModel"), textModel);
    settings.setValue(QStringLiteral("ai/visionModel"), visionModel);
    settings.setValue(QStringLiteral("ai/translationTarget"), target);
    settings.sync();
    if (key.isEmpty())
        SecretStore::instance().remove(SecretStore::aiApiKeyName());
    else
        SecretStore::instance().write(SecretStore::aiApiKeyName(), key);
}

// A Chat Completions answer carrying text.
inline ChatService::Reply answer(const QString &text)
{
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), text}};
    const QJsonObject root{
        {QStringLiteral("choices"), QJsonArray{QJsonObject{{QStringLiteral("message"), message}}}}};
    return ChatService::json(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

inline ChatService::Reply delayed(ChatService::Reply reply, int delayMs)
{
    reply.delayMs = delayMs;
    return reply;
}

// The parts of one received request.
struct Sent
{
    QString model;
    QString systemPrompt;
    QString userPrompt;
    QString imageUrl; // empty when the request carried no image part
    int parts = 0;
};

inline Sent parse(const ChatService::Request &request)
{
    const QJsonObject root = QJsonDocument::fromJson(request.body).object();
    const QJsonArray messages = root.value(QStringLiteral("messages")).toArray();
    const QJsonArray content = messages.at(1).toObject().value(QStringLiteral("content")).toArray();
    Sent sent;
    sent.model = root.value(QStringLiteral("model")).toString();
    sent.systemPrompt = messages.at(0).toObject().value(QStringLiteral("content")).toString();
    sent.userPrompt = content.at(0).toObject().value(QStringLiteral("text")).toString();
    sent.parts = content.size();
    if (content.size() > 1) {
        sent.imageUrl =
            content.at(1).toObject().value(QStringLiteral("image_url")).toObject().value(QStringLiteral("url")).toString();
    }
    return sent;
}

} // namespace ai_test
