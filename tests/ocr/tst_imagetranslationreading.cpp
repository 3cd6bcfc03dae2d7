#include "ocr/imagetranslation.h"
#include "ocr/onnxocrengine.h"

#include "support/fixtureprogram.h"
#include "support/textimage.h"

#include <QtConcurrent>
#include <QtTest>

Q_DECLARE_METATYPE(QVector<text_image::Line>)

// End to end: a translation rendered over text fixtures on flat, gradient and plasma backgrounds, in both
// region modes, read back by the ONNX engine: the source text is gone and the new text reads as written.
namespace {

const QString kModels = QStringLiteral(ORVEX_MODELS_DIR);

QString normalised(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text.toLower();
}

QString regionsJson(const QJsonArray &regions)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"regions", regions}}).toJson(QJsonDocument::Compact));
}

} // namespace

class ImageTranslationReadingTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<OnnxOcrEngine> m_engine;

    // The plasma canvas is random unless seeded, so it is made here and handed to the fixture as a file; empty
    // with convert's complaint in error when it fails.
    QString plasma(const QSize &size, QString *error)
    {
        const QString file = m_dir.filePath(QStringLiteral("plasma.png"));
        if (QFileInfo::exists(file))
            return file;
        return fixture_program::run(QStringLiteral("/usr/bin/convert"),
                                    {QStringLiteral("-seed"), QStringLiteral("7"), QStringLiteral("-size"),
                                     QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
                                     QStringLiteral("plasma:#c8b8a0-#98a8b8"), file},
                                    error)
            ? file
            : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(QFileInfo::exists(kModels + "/ctc_rec_zh/model.onnx"), "the OCR models are not provisioned");
        qputenv("QUORVELIND_DET_MODEL_DIR", QFile::encodeName(kModels + "/det_db"));
        m_engine = std::make_unique<OnnxOcrEngine>(kModels + "/ctc_rec_zh", QStringLiteral("中文/English"));
        QString error;
        QVERIFY2(m_engine->ensureInitialized(&error), qPrintable(error));
        QVERIFY(m_engine->hasDetector());
    }

    void newTextReadable_data()
    {
        QTest::addColumn<QString>("background");
        QTest::addColumn<bool>("idMode");
        for (const bool idMode : {true, false}) {
            const char *mode = idMode ? "id" : "box";
            QTest::newRow(qPrintable(QStringLiteral("flat, %1").arg(mode))) << QStringLiteral("xc:#f2f2f2") << idMode;
            QTest::newRow(qPrintable(QStringLiteral("gradient, %1").arg(mode)))
                << QStringLiteral("gradient:#fafafa-#c4ccd8") << idMode;
            QTest::newRow(qPrintable(QStringLiteral("plasma, %1").arg(mode))) << QStringLiteral("plasma") << idMode;
        }
    }
    void newTextReadable()
    {
        QFETCH(QString, background);
        QFETCH(bool, idMode);
        const QSize size(520, 140);
        if (background == QLatin1String("plasma")) {
            QString error;
            background = plasma(size, &error);
            QVERIFY2(!background.isEmpty(), qPrintable(error));
        }
        const QString path = m_dir.filePath(QStringLiteral("source.png"));
        QString error;
        QVERIFY2(text_image::render(path, size, {{QStringLiteral("Welcome home"), QPoint(30, 84), 40,
                                                          text_image::sansFont(), QStringLiteral("#000000")}}, &error,
                                    background),
                 qPrintable(error));
        const QImage source(path);
        QVERIFY(!source.isNull());

        const OcrResult before = m_engine->recognize(source, {});
        QVERIFY2(before.success, qPrintable(before.error));
        QCOMPARE(normalised(before.text), QStringLiteral("welcomehome"));

        const QString translation = QStringLiteral("Good day");
        QVector<OcrLine> lines;
        QString reply;
        if (idMode) {
            lines = before.lines;
            QJsonArray regions;
            for (int i = 0; i < lines.size(); ++i)
                regions.append(QJsonObject{{"id", i}, {"text", i == 0 ? translation : QStringLiteral("-")}});
            reply = regionsJson(regions);
        } else {
            // The text's box on the 0–1000 grid: x 20..330 px of 520, y 40..100 px of 140.
            reply = regionsJson({QJsonObject{{"box", QJsonArray{38, 286, 597, 428}}, {"text", translation}}});
        }
        // On a pool thread, as the viewer renders.
        const image_translation::Result result =
            QtConcurrent::run([&] { return image_translation::render(source, reply, lines, CancelFlag()); }).result();
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.unchangedRegions, 0);
        QCOMPARE(normalised(result.lines.value(0).text), normalised(translation));

        const QString name = QStringLiteral("e2e-%1").arg(QString::fromLatin1(QTest::currentDataTag()))
                                 .replace(QRegularExpression(QStringLiteral("[^a-z0-9-]+")), QStringLiteral("-"));
        QDir().mkpath(QStringLiteral(ORVEX_SCREENS_DIR));
        QVERIFY(source.save(QStringLiteral(ORVEX_SCREENS_DIR "/translation-%1-before.png").arg(name)));
        QVERIFY(result.image.save(QStringLiteral(ORVEX_SCREENS_DIR "/translation-%1-after.png").arg(name)));

        // The detector's boxes can end inside the outer strokes of the glyphs, and the paint rectangle grows
        // only so far past them: a stray stroke may read as a mark, never as the old words.
        const OcrResult after = m_engine->recognize(result.image, {});
        QVERIFY2(after.success, qPrintable(after.error));
        const QString read = normalised(after.text);
        QVERIFY2(read.contains(normalised(translation)), qPrintable(after.text));
        QVERIFY2(!read.contains(QLatin1String("welcome")) && !read.contains(QLatin1String("home")),
                 qPrintable(after.text));
    }

    // Every line the engine finds is translated: nothing of the source lettering may be left, whatever part of
    // the glyphs the detector's boxes miss (the tail of a "Q", the dots of "i" and "j", the top strokes of
    // Chinese characters).
    void noSourceInkLeft_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QVector<text_image::Line>>("lines");
        const QString sans = text_image::sansFont();
        const QString cjk = text_image::cjkFont();
        const QString ink = QStringLiteral("#1a237e"); // not grey, unlike the painted translation
        QTest::newRow("Latin, 40 px")
            << QSize(720, 220)
            << QVector<text_image::Line>{{QStringLiteral("Quiet jinxed quays"), {30, 80}, 40, sans, ink},
                                         {QStringLiteral("Joyful pixie gift"), {30, 170}, 40, sans, ink}};
        QTest::newRow("Chinese, 40 px")
            << QSize(720, 220)
            << QVector<text_image::Line>{{QStringLiteral("三六文字识别测试"), {30, 80}, 40, cjk, ink},
                                         {QStringLiteral("言语下雨心情平"), {30, 170}, 40, cjk, ink}};
        QTest::newRow("mixed, small and dense")
            << QSize(560, 150)
            << QVector<text_image::Line>{{QStringLiteral("打开文件 Open the file"), {16, 30}, 18, cjk, ink},
                                         {QStringLiteral("六月 Quit jig 设置"), {16, 58}, 18, cjk, ink},
                                         {QStringLiteral("Equip quiz 文字"), {16, 86}, 18, cjk, ink},
                                         {QStringLiteral("言语 Jiffy pique"), {16, 114}, 18, cjk, ink}};
        QTest::newRow("large sign")
            << QSize(900, 300)
            << QVector<text_image::Line>{{QStringLiteral("Quijote 六"), {40, 190}, 120, sans, ink}};
    }
    void noSourceInkLeft()
    {
        QFETCH(QSize, size);
        QFETCH(QVector<text_image::Line>, lines);
        const QString path = m_dir.filePath(QStringLiteral("ink.png"));
        QString error;
        QVERIFY2(text_image::render(path, size, lines, &error), qPrintable(error));
        const QImage source = QImage(path).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!source.isNull());
        const OcrResult read = m_engine->recognize(source, {});
        QVERIFY2(read.success, qPrintable(read.error));
        QCOMPARE(read.lines.size(), lines.size());
        QJsonArray regions;
        for (int i = 0; i < read.lines.size(); ++i)
            regions.append(QJsonObject{{"id", i}, {"text", QStringLiteral("ok")}});
        const image_translation::Result result =
            image_translation::render(source, regionsJson(regions), read.lines, CancelFlag());
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.unchangedRegions, 0);

        const QString name = QString::fromLatin1(QTest::currentDataTag())
                                 .toLower()
                                 .replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
        QDir().mkpath(QStringLiteral(ORVEX_SCREENS_DIR));
        QVERIFY(result.image.save(QStringLiteral(ORVEX_SCREENS_DIR "/translation-ink-%1.png").arg(name)));
        // Source ink is any pixel visibly darker than the white page; painted over, it changes. A pixel of
        // source ink that is still there is a piece of the old letters.
        int left = 0;
        QPoint first;
        for (int y = 0; y < source.height(); ++y) {
            for (int x = 0; x < source.width(); ++x) {
                const QRgb before = source.pixel(x, y);
                const int distance = 3 * 255 - qRed(before) - qGreen(before) - qBlue(before);
                if (distance > 60 && result.image.pixel(x, y) == before) {
                    if (left++ == 0)
                        first = QPoint(x, y);
                }
            }
        }
        QVERIFY2(left == 0, qPrintable(QStringLiteral("%1 source ink pixels left, the first at (%2, %3)")
                                           .arg(left)
                                           .arg(first.x())
                                           .arg(first.y())));
    }
};

QTEST_MAIN(ImageTranslationReadingTest)
#include "tst_imagetranslationreading.moc"
