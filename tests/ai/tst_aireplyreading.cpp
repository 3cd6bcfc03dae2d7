#include "ai/aireplyreading.h"
#include "ai/aiservice.h"
#include "ai/jsonkeyscan.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace {

QByteArray chatAnswer(const QString &content)
{
    const QJsonObject message{{QStringLiteral("content"), content}};
    const QJsonObject root{{QStringLiteral("choices"), QJsonArray{QJsonObject{{QStringLiteral("message"), message}}}}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// One object holding count keys "k0", "k1", ...; with the last key repeated when repeatLast is set.
QByteArray manyKeys(int count, bool repeatLast)
{
    QByteArray json = "{";
    for (int i = 0; i < count; ++i)
        json += "\"k" + QByteArray::number(i) + "\":[0],";
    json += repeatLast ? "\"k" + QByteArray::number(count - 1) + "\":[0]}" : QByteArray("\"end\":0}");
    return json;
}

} // namespace

// Reading a finished AI reply: the scan for repeated keys that keeps Qt's reader from keeping memory, the
// shortened text the assistant shows, and the reading as the window does it off the GUI thread.
class AiReplyReadingTest : public QObject
{
    Q_OBJECT

private slots:
    void repeatedKeys_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("repeats");
        QTest::newRow("distinct keys") << QByteArray(R"({"a":1,"b":[0],"c":{"d":2}})") << false;
        QTest::newRow("top level, array values") << QByteArray(R"({"a":[0],"a":[0]})") << true;
        QTest::newRow("top level, numbers") << QByteArray(R"({"a":1,"a":2})") << true;
        QTest::newRow("top level, with white space") << QByteArray("{ \"a\" : 1 ,\n \"a\" : 2 }") << true;
        QTest::newRow("nested in choices")
            << QByteArray(R"({"choices":[{"message":{"content":"x","content":"y"}}]})") << true;
        QTest::newRow("deep inside a choice")
            << QByteArray(R"({"choices":[{"message":{"content":"x"},"x":{"a":[0],"a":[0]}}]})") << true;
        QTest::newRow("second choice repeats itself")
            << QByteArray(R"({"choices":[{"text":"a"},{"text":"b","text":"c"}]})") << true;
        QTest::newRow("same key in sibling objects") << QByteArray(R"([{"a":1},{"a":2}])") << false;
        QTest::newRow("same key at two depths") << QByteArray(R"({"a":{"a":{"a":1}}})") << false;
        QTest::newRow("key after a nested object") << QByteArray(R"({"a":{"b":1},"b":2,"a":3})") << true;
        QTest::newRow("inside a string value not counted")
            << QByteArray("{\"content\":\"{\\\"a\\\":1,\\\"a\\\":2}\"}") << false;
        QTest::newRow("values that look like keys") << QByteArray(R"({"a":"b","b":"a","c":["a","a"]})") << false;
        QTest::newRow("escaped key equals plain key") << QByteArray(R"({"a":1,"\u0061":2})") << true;
        QTest::newRow("escaped keys in other cases") << QByteArray(R"({"\u00e9":1,"\u00E9":2})") << true;
        QTest::newRow("escaped key equals UTF-8 key") << QByteArray("{\"\xc3\xa9\":1,\"\\u00e9\":2}") << true;
        QTest::newRow("surrogate pair equals UTF-8 key")
            << QByteArray("{\"\xf0\x9f\x98\x80\":1,\"\\ud83d\\ude00\":2}") << true;
        QTest::newRow("escaped quote in a key") << QByteArray("{\"a\\\"b\":1,\"a\\\"b\":2}") << true;
        QTest::newRow("quote and backslash keys differ") << QByteArray("{\"a\\\"b\":1,\"a\\\\b\":2}") << false;
        QTest::newRow("escape letters decoded") << QByteArray(R"({"\n":1,"\u000a":2})") << true;
        QTest::newRow("different escapes") << QByteArray(R"({"\u0061":1,"\u0062":2})") << false;
        QTest::newRow("empty keys") << QByteArray(R"({"":1,"":2})") << true;
        QTest::newRow("object closed, then garbage") << QByteArray(R"({"a":[0],"a":[0]} x)") << true;
        QTest::newRow("object left open") << QByteArray(R"({"a":[0],"a":[0],)") << true;
        QTest::newRow("not JSON") << QByteArray("}{\"a\":1,\"a\":1") << false;
        QTest::newRow("text ends inside a string") << QByteArray("{\"a\":1,\"a") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("many distinct keys") << manyKeys(100000, false) << false;
        QTest::newRow("many keys, the last repeated") << manyKeys(100000, true) << true;
    }
    void repeatedKeys()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, repeats);
        QCOMPARE(jsonRepeatsKey(json), repeats);
    }

    // The scan's idea of one key is the reader's: escaped and plain forms of a key fold into one member.
    void readerFoldsEscapedKeys()
    {
        QCOMPARE(QJsonDocument::fromJson(R"({"a":1,"\u0061":2})").object().size(), 1);
        QCOMPARE(QJsonDocument::fromJson("{\"\xf0\x9f\x98\x80\":1,\"\\ud83d\\ude00\":2}").object().size(), 1);
    }

    void parseRefusesOnlyRepeatedKeys()
    {
        bool refused = true;
        QVERIFY(parseAiReplyJson(R"({"a":1})", &refused).isObject());
        QVERIFY(!refused);
        QVERIFY(parseAiReplyJson(R"({"a":1,"a":1})", &refused).isNull());
        QVERIFY(refused);
    }

    void shownText_data()
    {
        QTest::addColumn<QString>("whole");
        QTest::addColumn<int>("shownLength"); // -1: shown whole
        const QString paragraph(2 * kAiShownParagraphLimit, QLatin1Char('x'));
        QTest::newRow("short") << QStringLiteral("Hello\nworld") << -1;
        QTest::newRow("a paragraph at the limit") << QString(kAiShownParagraphLimit, QLatin1Char('x')) << -1;
        QTest::newRow("one paragraph past the limit") << paragraph << kAiShownParagraphLimit;
        QTest::newRow("a long paragraph after short ones")
            << QStringLiteral("one\ntwo\n") + paragraph << 8 + kAiShownParagraphLimit;
        QString lines;
        while (lines.size() < 2 * kAiShownTextLimit)
            lines += QString(79, QLatin1Char('y')) + QLatin1Char('\n');
        QTest::newRow("many short paragraphs") << lines << kAiShownTextLimit;
        // A character outside the basic plane that the cut would split is left out whole.
        QString emoji = QString(kAiShownParagraphLimit - 1, QLatin1Char('z'));
        emoji += QString::fromUcs4(U"\U0001F600") + QString(100, QLatin1Char('z'));
        QTest::newRow("no split character") << emoji << kAiShownParagraphLimit - 1;
    }
    void shownText()
    {
        QFETCH(QString, whole);
        QFETCH(int, shownLength);
        const AiShownText shown = aiShownText(whole);
        if (shownLength < 0) {
            QVERIFY(!shown.shortened);
            QCOMPARE(shown.text, whole);
            return;
        }
        QVERIFY(shown.shortened);
        QVERIFY(shown.text.startsWith(whole.left(shownLength) + QStringLiteral("\n\n[Shortened for display: the first ")));
        const QString note = QStringLiteral("the first %1 of %2 characters are shown. “Copy all” copies the whole text.]")
                                 .arg(aiCharacterCount(whole.left(shownLength)))
                                 .arg(aiCharacterCount(whole));
        QVERIFY2(shown.text.endsWith(note), qPrintable(shown.text.right(200)));
    }

    void characterCount()
    {
        QCOMPARE(aiCharacterCount(QString()), 0);
        QCOMPARE(aiCharacterCount(QStringLiteral("abc")), 3);
        QCOMPARE(aiCharacterCount(QString::fromUcs4(U"a\U0001F600b")), 3);
        QCOMPARE(aiCharacterCount(QString(QChar(0xd83d))), 1); // a lone surrogate counts once
    }

    void read_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("translation");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("snippet");
        QTest::newRow("answer") << chatAnswer(QStringLiteral(" Hello ")) << false << false << false << "Hello" << "" << "";
        QTest::newRow("repeated key") << QByteArray(R"({"choices":[],"choices":[{"text":"a"}]})") << false << false
                                      << true << "" << "" << "";
        QTest::newRow("no text") << QByteArray(R"({"id":"x"})") << false << false << false << "" << ""
                                 << R"({"id":"x"})";
        QTest::newRow("failure detail") << QByteArray(R"({"error":{"message":"quota"}})") << true << false << false
                                        << "" << "quota" << "";
        const QString regions = QStringLiteral(R"({"regions":[{"id":0,"text":"Hallo"}]})");
        QTest::newRow("translation") << chatAnswer(regions) << false << true << false << regions << "" << "";
        QTest::newRow("translation repeating a key in its regions")
            << chatAnswer(QStringLiteral("```json\n{\"regions\":[0],\"regions\":[{\"id\":0,\"text\":\"a\"}]}\n```"))
            << false << true << true << "" << "" << "";
        // The same text is no translation: an answer may quote JSON as it likes.
        QTest::newRow("answer quoting repeated keys") << chatAnswer(QStringLiteral(R"({"a":1,"a":2})")) << false
                                                      << false << false << R"({"a":1,"a":2})" << "" << "";
    }
    void read()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, failed);
        QFETCH(bool, translation);
        QFETCH(bool, refused);
        QFETCH(QString, text);
        QFETCH(QString, detail);
        QFETCH(QString, snippet);
        const AiReplyReading reading = readAiReply(body, failed, translation);
        QCOMPARE(reading.refusal, refused ? aiReplyRepeatedKeysText() : QString());
        QCOMPARE(reading.text, text);
        QCOMPARE(reading.detail, detail);
        QCOMPARE(reading.snippet, snippet);
        if (!translation && !text.isEmpty())
            QCOMPARE(reading.shown.text, text);
    }
};

QTEST_GUILESS_MAIN(AiReplyReadingTest)
#include "tst_aireplyreading.moc"
