#include "ocr/onnxocrengine.h"
#include "ocr/onnxruntimeloader.h"

#include <QDir>
#include <QImage>
#include <QtTest>

// ONNX Runtime is loaded at the first recognition: a machine without it gets a clear error value from the
// engine, like a missing model, and the runtime still loads once it can be found.
class TestOnnxRuntimeLoader : public QObject
{
    Q_OBJECT

private slots:
    void missingLibraryIsAnErrorValue()
    {
#ifndef ORVEX_MODELS_DIR
        QSKIP("The OCR models were not provisioned");
#else
        const QString models = QDir(QStringLiteral(ORVEX_MODELS_DIR)).filePath(QStringLiteral("ctc_rec_zh"));
        if (!QFileInfo::exists(QDir(models).filePath(QStringLiteral("model.onnx"))))
            QSKIP("The OCR models were not provisioned");
        qputenv("QUORVELIND_MODEL_DIR", QFile::encodeName(models));
        qputenv("QUORVELIND_DET_MODEL_DIR", QByteArray("/nonexistent"));

        onnx_runtime::setLibraryCandidatesForTest(
            {QStringLiteral("/nonexistent/libonnxruntime.so.1"), QStringLiteral("libonnxruntime-absent.so.1")});
        QString error;
        QVERIFY(!onnx_runtime::load(&error));
        QVERIFY2(error.startsWith(QStringLiteral("无法加载 ONNX Runtime：")), qPrintable(error));

        QImage image(96, 32, QImage::Format_RGB32);
        image.fill(Qt::white);
        OnnxOcrEngine engine{QString(), QString()};
        OcrResult result = engine.recognize(image, {});
        QVERIFY(!result.success);
        QCOMPARE(result.error, error);

        // Found again, the runtime loads at the next recognition; nothing of the failure sticks.
        onnx_runtime::setLibraryCandidatesForTest({});
        result = engine.recognize(image, {});
        QVERIFY2(result.success, qPrintable(result.error));
        QVERIFY(onnx_runtime::load(&error));
#endif
    }
};

QTEST_MAIN(TestOnnxRuntimeLoader)
#include "tst_onnxruntimeloader.moc"
