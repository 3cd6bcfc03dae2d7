/*
 * Talks to FixtureAiService over real loopback sockets and checks when it answers, what it answers
 * and what it notes about the request. The helpers build a chat request, connect, and collect
 * bytes until the service closes the connection. Socket and service are created in the same
 * thread, so the tests wait with waitUntil(), which keeps the event loop running for both. Each
 * test starts its own service, so the answer count and the note about the request begin afresh.
 */
#include "selftest/bundleselftest.h"
#include "selftest/fixtureaiservice.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace {

// The request body the main window's translation sends, reduced to what the service looks at.
QByteArray translationBody(const QString &model, const QString &userText)
{
    // The user's content is a list of typed parts, while the system message below has a plain
    // string.
    const QJsonArray parts{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), userText}}};
    const QJsonArray messages{
        QJsonObject{{QStringLiteral("role"), QStringLiteral("system")}, {QStringLiteral("content"), QStringLiteral("s")}},
        QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), parts}}};
    return QJsonDocument(QJsonObject{{QStringLiteral("model"), model}, {QStringLiteral("messages"), messages}})
        .toJson(QJsonDocument::Compact);
}

// A body the service accepts: the model is "local-fixture" and the user's text contains "OCR
// lines:". The rows of judgesTheRequest_data() change one of these at a time.
QByteArray wellFormedBody()
{
    return translationBody(QStringLiteral("local-fixture"), QStringLiteral("Translate. OCR lines: [{\"id\":0}]"));
}

// Builds the raw request with a length counted in bytes of the encoded body, not in characters.
// The header name is a parameter so that a row can send it in another case.
QByteArray post(const QByteArray &body, const QByteArray &lengthHeader = "Content-Length")
{
    return "POST /v1/chat/completions HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer k\r\n" + lengthHeader + ": "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Everything the service sends on the connection until it closes it (or the wait ends).
QByteArray readAnswer(QTcpSocket &socket, int timeoutMs = 5000)
{
    QByteArray answer;
    // Each evaluation takes what has arrived and then looks at the state, so the end of the answer
    // is the closed connection and not a length. If the service never closes, the time-out returns
    // the part received so far.
    waitUntil(
        [&] {
            answer += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        timeoutMs);
    // Picks up bytes that arrived between the last evaluation and this line.
    return answer + socket.readAll();
}

bool connectTo(QTcpSocket &socket, const FixtureAiService &service)
{
    socket.connectToHost(QHostAddress::LocalHost, service.port());
    // Returns false if the connection is not made within five seconds.
    return waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000);
}

} // namespace

class FixtureAiServiceTest : public QObject
{
    Q_OBJECT

private slots:
    void listensOnLoopbackOnly()
    {
        FixtureAiService service;
        QVERIFY(service.start());
        // A port of 0 would mean that the service is not listening.
        QVERIFY(service.port() != 0);
        QTcpSocket socket;
        QVERIFY(connectTo(socket, service));
        QCOMPARE(socket.peerAddress(), QHostAddress(QHostAddress::LocalHost));
        QCOMPARE(socket.localAddress(), QHostAddress(QHostAddress::LocalHost));
    }

    void answersWithTheTranslation()
    {
        FixtureAiService service;
        QVERIFY(service.start());
        QTcpSocket socket;
        QVERIFY(connectTo(socket, service));
        socket.write(post(wellFormedBody()));
        const QByteArray answer = readAnswer(socket);

        const int blank = answer.indexOf("\r\n\r\n");
        QVERIFY2(blank > 0, answer.constData());
        // Splitting at the line feed leaves a carriage return on each line but the last, because
        // the block is cut before its final line break. Hence the "\r" in the comparisons below,
        // and its absence for Content-Length, which must be the last header.
        const QList<QByteArray> head = answer.left(blank).split('\n');
        QCOMPARE(head.value(0), QByteArray("HTTP/1.1 200 OK\r"));
        // The 4 skips the blank-line separator, two line breaks of two bytes each.
        const QByteArray body = answer.mid(blank + 4);
        QVERIFY(head.contains("Content-Type: application/json\r"));
        QVERIFY(head.contains("Connection: close\r"));
        QVERIFY(head.contains("Content-Length: " + QByteArray::number(body.size())));
        // The reply shape the window reads: the translation is the compact JSON text of the message content.
        const QString content = QJsonDocument::fromJson(body)
                                    .object()
                                    .value(QStringLiteral("choices"))
                                    .toArray()
                                    .at(0)
                                    .toObject()
                                    .value(QStringLiteral("message"))
                                    .toObject()
                                    .value(QStringLiteral("content"))
                                    .toString();
        // The content is a string that itself holds JSON, so it is parsed a second time.
        const QJsonArray regions = QJsonDocument::fromJson(content.toUtf8()).object().value(QStringLiteral("regions")).toArray();
        QCOMPARE(regions.size(), 1);
        // The default of -1 keeps a missing id from passing as the expected 0.
        QCOMPARE(regions.at(0).toObject().value(QStringLiteral("id")).toInt(-1), 0);
        QCOMPARE(regions.at(0).toObject().value(QStringLiteral("text")).toString(), QStringLiteral("你好，Orvex"));
        QCOMPARE(service.answeredCount(), 1);
        QVERIFY(service.requestWellFormed());
    }

    void bodyInPiecesIsAnsweredOnceWhenComplete()
    {
        FixtureAiService service;
        QVERIFY(service.start());
        QTcpSocket socket;
        QVERIFY(connectTo(socket, service));
        const QByteArray request = post(wellFormedBody());
        // Position of the first body byte. The pieces are cut around it: 10 bytes ("POST /v1/c"),
        // the rest of the header block, 20 bytes of body, and the remainder.
        const int headerEnd = request.indexOf("\r\n\r\n") + 4;
        // The header block itself split, then the body in two parts.
        const QList<QByteArray> pieces{request.left(10), request.mid(10, headerEnd - 10), request.mid(headerEnd, 20),
                                       request.mid(headerEnd + 20)};
        for (int i = 0; i < pieces.size() - 1; ++i) {
            socket.write(pieces.at(i));
            // Hands each piece to the system before the next is written; otherwise the socket
            // could join them and the service would see a single block.
            QVERIFY(socket.waitForBytesWritten(5000));
            // For 200 ms after each incomplete piece nothing may be sent or counted. The last
            // piece is left out of the loop because it completes the request.
            QVERIFY(!waitUntil([&] { return socket.bytesAvailable() > 0 || service.answeredCount() > 0; }, 200));
        }
        socket.write(pieces.last());
        const QByteArray answer = readAnswer(socket);
        QVERIFY(answer.startsWith("HTTP/1.1 200 OK\r\n"));
        // A second status line would mean that the service had also answered a partial request.
        QCOMPARE(answer.count("HTTP/1.1"), 1);
        QCOMPARE(service.answeredCount(), 1);
        QVERIFY(service.requestWellFormed());
    }

    void secondRequestOnAnsweredConnectionGetsNothing()
    {
        FixtureAiService service;
        QVERIFY(service.start());
        QTcpSocket socket;
        QVERIFY(connectTo(socket, service));
        // Both requests in one write: the service has answered the first before it looks at the second.
        socket.write(post(wellFormedBody()) + post(wellFormedBody()));
        const QByteArray answer = readAnswer(socket);
        // Counting status lines in everything received until the close shows that the second
        // request was dropped, not answered late.
        QCOMPARE(answer.count("HTTP/1.1 200 OK"), 1);
        QCOMPARE(service.answeredCount(), 1);
    }

    void eachConnectionIsAnswered()
    {
        FixtureAiService service;
        QVERIFY(service.start());
        // A new socket for each pass, as the service closes the connection after its answer; the
        // count goes on across connections and ends at 2.
        for (int i = 0; i < 2; ++i) {
            QTcpSocket socket;
            QVERIFY(connectTo(socket, service));
            socket.write(post(wellFormedBody()));
            QVERIFY(readAnswer(socket).startsWith("HTTP/1.1 200 OK\r\n"));
        }
        QCOMPARE(service.answeredCount(), 2);
    }

    // Every request is answered alike; only the note about the request differs.
    void judgesTheRequest_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("wellFormed");
        const QString lines = QStringLiteral("OCR lines: [{\"id\":0}]");
        QTest::newRow("translation request") << post(wellFormedBody()) << true;
        QTest::newRow("capitalised length header") << post(wellFormedBody(), "CONTENT-LENGTH") << true;
        // The text is acceptable here, so only the model can make the verdict false.
        QTest::newRow("wrong model") << post(translationBody(QStringLiteral("gpt-x"), lines)) << false;
        QTest::newRow("no OCR lines") << post(translationBody(QStringLiteral("local-fixture"), QStringLiteral("Translate."))) << false;
        QTest::newRow("OCR lines in lower case")
            << post(translationBody(QStringLiteral("local-fixture"), QStringLiteral("ocr lines: []"))) << false;
        // The content list has no part to look into; the service must still answer and note the
        // request as not well formed.
        QTest::newRow("empty user content")
            << post(QByteArray("{\"model\":\"local-fixture\",\"messages\":[{\"content\":\"s\"},{\"content\":[]}]}")) << false;
    }

    void judgesTheRequest()
    {
        QFETCH(QByteArray, request);
        QFETCH(bool, wellFormed);
        FixtureAiService service;
        QVERIFY(service.start());
        QTcpSocket socket;
        QVERIFY(connectTo(socket, service));
        socket.write(request);
        QVERIFY(readAnswer(socket).startsWith("HTTP/1.1 200 OK\r\n"));
        QCOMPARE(service.answeredCount(), 1);
        // Read after the answer is complete, when the service has finished judging the request.
        QCOMPARE(service.requestWellFormed(), wellFormed);
    }

    // A request without a length is answered at the end of its header block, as one without a body: the
    // note from the request before stays as it was.
    void requestWithoutLengthKeepsTheNote()
    {
        FixtureAiService service;
        QVERIFY(service.start());
        QTcpSocket first;
        QVERIFY(connectTo(first, service));
        first.write(post(wellFormedBody()));
        QVERIFY(readAnswer(first).startsWith("HTTP/1.1 200 OK\r\n"));
        QVERIFY(service.requestWellFormed());

        QTcpSocket second;
        QVERIFY(connectTo(second, service));
        // The trailing body has the wrong model and no OCR lines, so reading it would turn the
        // note to false. That the note is still true below shows that the body was not judged.
        second.write("POST /v1/chat/completions HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
                     + translationBody(QStringLiteral("gpt-x"), QStringLiteral("no lines")));
        QVERIFY(readAnswer(second).startsWith("HTTP/1.1 200 OK\r\n"));
        QCOMPARE(service.answeredCount(), 2);
        QVERIFY(service.requestWellFormed());
    }

    void unreadableLengthCountsAsNoBody()
    {
        FixtureAiService service;
        QVERIFY(service.start());
        QTcpSocket socket;
        QVERIFY(connectTo(socket, service));
        // "lots" is not a number, so the request is complete at the blank line and is answered
        // without waiting for more.
        socket.write("POST / HTTP/1.1\r\nContent-Length: lots\r\n\r\n");
        QVERIFY(readAnswer(socket).startsWith("HTTP/1.1 200 OK\r\n"));
        QCOMPARE(service.answeredCount(), 1);
        // No body was judged, so the note still has the value a new service starts with.
        QVERIFY(!service.requestWellFormed());
    }
};

QTEST_MAIN(FixtureAiServiceTest)
#include "tst_fixtureaiservice.moc"
