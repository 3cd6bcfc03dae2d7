#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

// A minimal Chat Completions service on 127.0.0.1 for the bundle self-test. It answers the first complete
// request of every connection with one fixed translation, whatever the request says, counts the requests it
// answered and notes whether the last one it could judge was the translation request it expects. Judging is
// left to the caller, which reads the count and the note. Runs on the thread that owns it.
class FixtureAiService : public QObject
{
    Q_OBJECT

public:
    // The model name the self-test configures and the request must carry.
    static QString modelName() { return QStringLiteral("local-fixture"); }
    // The translated text of the one region in every answer.
    static QString translatedText();

    explicit FixtureAiService(QObject *parent = nullptr);

    // Listens on 127.0.0.1 on a port the system picks. False when it cannot listen.
    bool start();
    quint16 port() const { return m_server.serverPort(); }

    int answeredCount() const { return m_answered; }
    bool requestWellFormed() const { return m_wellFormed; }

    // The body of every answer: {"choices":[{"message":{"content":<translation reply>}}]}.
    static QByteArray answerBody();

private:
    void acceptConnections();
    void handleBytes(QTcpSocket *socket, QByteArray &buffer);
    void judgeRequest(const QByteArray &body);

    QTcpServer m_server;
    int m_answered = 0;
    bool m_wellFormed = false;
};
