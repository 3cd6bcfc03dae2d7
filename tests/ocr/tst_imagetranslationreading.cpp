#include "ocr/imagetranslation.h"
#include "ocr/onnxocrengine.h"

#include "support/textimage.h"

#include <QtConcurrent>
#include <QtTest>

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

    // The plasma canvas is random unless seeded, so it is made here and handed to the fixture as a file.
    QString plasma(const QSize &size)
    {
        const QString file = m_dir.filePath(QStringLiteral("plasma.png"));
        if (QFileInfo::exists(file))
            return file;
        QProcess convert;
        convert.start(QStringLiteral("/usr/bin/convert"),
                      {QStringLiteral("-seed"), QStringLiteral("7"), QStringLiteral("-size"),
                       QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
                       QStringLiteral("plasma:#c8b8a0-#98a8b8"), file});
        return convert.waitForFinished(60000) && convert.exitCode() == 0 ? file : QString();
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
            background = plasma(size);
            QVERIFY2(!background.isEmpty(), "convert could not make the plasma canvas");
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
        source.save(QStringLiteral(ORVEX_SCREENS_DIR "/translation-%1-before.png").arg(name));
        result.image.save(QStringLiteral(ORVEX_SCREENS_DIR "/translation-%1-after.png").arg(name));

        // The detector's boxes can end inside the outer strokes of the glyphs, and the paint rectangle grows
        // only so far past them: a stray stroke may read as a mark, never as the old words.
        const OcrResult after = m_engine->recognize(result.image, {});
        QVERIFY2(after.success, qPrintable(after.error));
        const QString read = normalised(after.text);
        QVERIFY2(read.contains(normalised(translation)), qPrintable(after.text));
        QVERIFY2(!read.contains(QLatin1String("welcome")) && !read.contains(QLatin1String("home")),
                 qPrintable(after.text));
    }
};

QTEST_MAIN(ImageTranslationReadingTest)
#include "tst_imagetranslationreading.moc"
