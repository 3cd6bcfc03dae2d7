#include "mainwindow/mainwindow.h"
#include "mainwindowtestaccess.h"

#include "app/widgettesthelpers.h"
#include "ocr/ocrmodelpaths.h"
#include "support/textimage.h"
#include "viewer/imagepreviewlabel.h"
#include "viewer/imageviewerwidget.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Access = MainWindowTestAccess;

// The window with the real engine: an opened image of text shows its lines on the canvas and its text in the
// assistant panel; opening it again is answered from the window's cache.
class MainWindowRecognitionEndToEndTest : public QObject
{
    Q_OBJECT

private slots:
    void openedTextImageIsRecognised();
};

void MainWindowRecognitionEndToEndTest::openedTextImageIsRecognised()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    widget_test::isolateProgramSettings(dir.filePath(QStringLiteral("settings")));
    const QString models = QStringLiteral(ORVEX_MODELS_DIR);
    QVERIFY2(QFile::exists(models + QStringLiteral("/det_db/model.onnx")), "the OCR models are not provisioned");
    // The engine looks for its models beside the executable, as in a development layout.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("app"))));
    QVERIFY(QFile::link(models, dir.filePath(QStringLiteral("app/models"))));
    ocr_models::setApplicationDirectoryForTesting(dir.filePath(QStringLiteral("app")));

    const QString image = dir.filePath(QStringLiteral("hello.png"));
    QString error;
    QVERIFY2(text_image::render(image, QSize(640, 160), {{QStringLiteral("HELLO WORLD"), QPoint(40, 100), 48}},
                                &error),
             qPrintable(error));

    MainWindow window;
    QVERIFY(window.openPath(image));
    QTRY_VERIFY_WITH_TIMEOUT(!Access::ocrText(window)->toPlainText().isEmpty()
                                 || Access::ocrText(window)->property("ocrErrorMessage").isValid(),
                             240000);
    QCOMPARE(Access::ocrText(window)->property("ocrErrorMessage").toString(), QString());
    QVERIFY2(Access::ocrText(window)->toPlainText().contains(QLatin1String("HELLO")),
             qPrintable(Access::ocrText(window)->toPlainText()));
    QVERIFY(!window.imageViewer()->preview()->ocrLines().isEmpty());
    QCOMPARE(Access::ocrCache(window).size(), 1);

    Access::recognize(window);   // the same file and frame again
    QVERIFY(!Access::ocrRunning(window));
    QCOMPARE(Access::ocrCache(window).size(), 1);
    ocr_models::setApplicationDirectoryForTesting(QString());
}

QTEST_MAIN(MainWindowRecognitionEndToEndTest)
#include "tst_mainwindowrecognitione2e.moc"
