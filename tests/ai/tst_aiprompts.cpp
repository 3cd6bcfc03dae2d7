#include "ai/aiprompts.h"
#include "ai/aiservice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// The texts the AI actions send and the choice of model, prompt and image part per action.
class AiPromptsTest : public QObject
{
    Q_OBJECT

private slots:
    void lengths_data();
    void lengths();
    void plans_data();
    void plans();
    void percentInTheLocalTextStays();
    void linesJsonIsCompactUtf8();
    void builtRequestBytes();
};

void AiPromptsTest::lengths_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<int>("length");
    QTest::newRow("scene") << ai_prompts::scene() << 354;
    QTest::newRow("polish") << ai_prompts::polish() << 568;
    QTest::newRow("recognition") << ai_prompts::recognition() << 436;
    QTest::newRow("refinement system") << ai_prompts::refinementSystem() << 206;
    QTest::newRow("translation system") << ai_prompts::translationSystem() << 90;
    QTest::newRow("translation") << ai_prompts::translation() << 289;
    QTest::newRow("box mode") << ai_prompts::boxMode() << 270;
    QTest::newRow("OCR-id mode") << ai_prompts::ocrIdMode() << 190;
}

void AiPromptsTest::lengths()
{
    QFETCH(QString, prompt);
    QFETCH(int, length);
    QCOMPARE(prompt.size(), length);
}

void AiPromptsTest::plans_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("textModel");
    QTest::addColumn<QString>("visionModel");
    QTest::addColumn<bool>("lines");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("imagePart");
    QTest::addColumn<QString>("userStart");
    QTest::addColumn<QString>("userEnd");

    const int polish = int(ai_prompts::Action::Polish);
    const int recognition = int(ai_prompts::Action::Recognition);
    const int translation = int(ai_prompts::Action::Translation);
    const QString scene = ai_prompts::scene().left(30);
    QTest::newRow("polish: vision first") << polish << "t" << "v" << true << "en-US" << "v" << true << scene
                                          << "Local OCR result to polish:\nlocal";
    QTest::newRow("polish: text when no vision") << polish << "t" << "" << false << "en-US" << "t" << true << scene
                                                 << "Local OCR result to polish:\nlocal";
    QTest::newRow("recognition: vision first") << recognition << "t" << "v" << false << "en-US" << "v" << true
                                               << scene << "Local OCR reference:\nlocal";
    QTest::newRow("no model at all") << recognition << "" << "" << false << "en-US" << "" << true << scene
                                     << "Local OCR reference:\nlocal";
    QTest::newRow("lines, English: text first, no image")
        << translation << "t" << "v" << true << "en-US" << "t" << false
        << "Translate visible natural-language text into English, "
        << "{\"id\":OCR_ID,\"text\":\"translation\"}. Use only the supplied IDs, each at most once; no boxes. "
           "OCR lines: [{\"id\":0,\"source\":\"local\"}]";
    QTest::newRow("lines, Chinese: vision when no text model")
        << translation << "" << "v" << true << "zh-CN" << "v" << false
        << "Translate visible natural-language text into Simplified Chinese, "
        << "{\"id\":OCR_ID,\"text\":\"译文\"}. Use only the supplied IDs, each at most once; no boxes. OCR lines: "
           "[{\"id\":0,\"source\":\"local\"}]";
    QTest::newRow("boxes, Chinese: vision first, with the image")
        << translation << "t" << "v" << false << "zh-CN" << "v" << true
        << "Translate visible natural-language text into Simplified Chinese, "
        << "Keep translations concise to fit their original region. Locate each text block tightly. Each region is "
           "{\"box\":[x,y,width,height],\"text\":\"译文\"}. Coordinates use a normalized 0..1000 grid of the ENTIRE "
           "uploaded image; no boxes outside it. Group adjacent lines in paragraphs. Do not include illustration "
           "areas or borders in boxes.";
    QTest::newRow("boxes, English: text when no vision model")
        << translation << "t" << "" << false << "en-US" << "t" << true
        << "Translate visible natural-language text into English, " << "\"text\":\"translation\"}. Coordinates "
           "use a normalized 0..1000 grid of the ENTIRE uploaded image; no boxes outside it. Group adjacent lines "
           "in paragraphs. Do not include illustration areas or borders in boxes.";
}

void AiPromptsTest::plans()
{
    QFETCH(int, action);
    QFETCH(QString, textModel);
    QFETCH(QString, visionModel);
    QFETCH(bool, lines);
    QFETCH(QString, target);
    QFETCH(QString, model);
    QFETCH(bool, imagePart);
    QFETCH(QString, userStart);
    QFETCH(QString, userEnd);

    ai_prompts::TaskInputs inputs;
    inputs.action = ai_prompts::Action(action);
    inputs.textModel = textModel;
    inputs.visionModel = visionModel;
    inputs.target = target;
    inputs.recognized = QStringLiteral("local");
    if (lines)
        inputs.lines = {OcrLine{QRect(0, 0, 10, 10), QStringLiteral("local"), 0.0f}};
    const ai_prompts::TaskPlan plan = ai_prompts::plan(inputs);
    QCOMPARE(plan.model, model);
    QCOMPARE(plan.imagePart, imagePart);
    QCOMPARE(plan.ocrIdMode, !imagePart);
    QCOMPARE(plan.systemPrompt, inputs.action == ai_prompts::Action::Translation ? ai_prompts::translationSystem()
                                                                                  : ai_prompts::refinementSystem());
    QVERIFY2(plan.userPrompt.startsWith(userStart), qPrintable(plan.userPrompt));
    QVERIFY2(plan.userPrompt.endsWith(userEnd), qPrintable(plan.userPrompt));
}

void AiPromptsTest::percentInTheLocalTextStays()
{
    ai_prompts::TaskInputs inputs;
    inputs.action = ai_prompts::Action::Polish;
    inputs.visionModel = QStringLiteral("v");
    inputs.recognized = QStringLiteral("50%2 off, %1 left, 100%");
    const ai_prompts::TaskPlan plan = ai_prompts::plan(inputs);
    QVERIFY(plan.userPrompt.startsWith(ai_prompts::scene() + QStringLiteral("\n\nTask: polish")));
    QVERIFY(plan.userPrompt.endsWith(QStringLiteral("polish:\n50%2 off, %1 left, 100%")));
}

void AiPromptsTest::linesJsonIsCompactUtf8()
{
    const QVector<OcrLine> lines{OcrLine{QRect(), QStringLiteral("你好"), 0.0f},
                                 OcrLine{QRect(), QStringLiteral("say \"hi\" 100%1"), 0.0f}};
    QCOMPARE(ai_prompts::linesJson(lines),
             QByteArray("[{\"id\":0,\"source\":\"\xe4\xbd\xa0\xe5\xa5\xbd\"},{\"id\":1,\"source\":\"say \\\"hi\\\" "
                        "100%1\"}]"));
    QCOMPARE(ai_prompts::linesJson({}), QByteArray("[]"));
}

void AiPromptsTest::builtRequestBytes()
{
    ai_prompts::TaskInputs inputs;
    inputs.action = ai_prompts::Action::Translation;
    inputs.textModel = QStringLiteral("text-model");
    inputs.target = QStringLiteral("en-US");
    inputs.lines = {OcrLine{QRect(), QStringLiteral("你好"), 0.0f}};
    const ai_prompts::TaskPlan plan = ai_prompts::plan(inputs);
    const AiRequest request = buildAiRequest(chatCompletionsUrl(QStringLiteral("http://127.0.0.1:9/v1")),
                                             QStringLiteral("key"), plan.model, plan.systemPrompt, plan.userPrompt);
    const QByteArray expected =
        "{\"messages\":[{\"content\":\"" + ai_prompts::translationSystem().toUtf8()
        + "\",\"role\":\"system\"},{\"content\":[{\"text\":\""
        + ai_prompts::translation().arg(QStringLiteral("English")).toUtf8().replace("\"", "\\\"")
        + ai_prompts::ocrIdMode().arg(QStringLiteral("translation")).toUtf8().replace("\"", "\\\"")
        + "[{\\\"id\\\":0,\\\"source\\\":\\\"\xe4\xbd\xa0\xe5\xa5\xbd\\\"}]\",\"type\":\"text\"}],\"role\":\"user\"}],"
          "\"model\":\"text-model\",\"stream\":false,\"temperature\":0.2}";
    QCOMPARE(request.body, expected);
}

QTEST_MAIN(AiPromptsTest)
#include "tst_aiprompts.moc"
