#include "selftest/bundleselftest.h"

#include "app/secretstore.h"
#include "mainwindow/mainwindow.h"
#include "ocr/ocrmodelpaths.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

// A stream the self-test prints into, read back as text.
class CapturedStream
{
public:
    CapturedStream()
        : m_file(std::tmpfile())
    {
    }
    ~CapturedStream()
    {
        if (m_file)
            std::fclose(m_file);
    }
    CapturedStream(const CapturedStream &) = delete;
    CapturedStream &operator=(const CapturedStream &) = delete;

    std::FILE *file() const { return m_file; }
    QString text() const
    {
        std::fflush(m_file);
        std::rewind(m_file);
        QByteArray bytes;
        char chunk[4096];
        size_t read = 0;
        while ((read = std::fread(chunk, 1, sizeof chunk, m_file)) > 0)
            bytes.append(chunk, int(read));
        return QString::fromUtf8(bytes);
    }

private:
    std::FILE *m_file;
};

int mainWindowCount()
{
    int count = 0;
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets)
        count += qobject_cast<MainWindow *>(widget) ? 1 : 0;
    return count;
}

} // namespace

class BundleSelfTestTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The secret store of this process is the "user's": a file in a folder of the test, holding a key.
        QVERIFY(m_user.isValid());
        qputenv("ORVEX_TEST_SETTINGS_DIR", QFile::encodeName(m_user.path()));
        QVERIFY(SecretStore::instance().write(SecretStore::aiApiKeyName(), QStringLiteral("user-key")));
    }

    void waitUntilReturnsAtOnceWhenTheConditionHolds()
    {
        int evaluations = 0;
        QVERIFY(waitUntil([&] { return ++evaluations > 0; }, 0));
        QCOMPARE(evaluations, 1);
    }

    // The wait keeps the event loop running: a timer's change is seen.
    void waitUntilSeesWhatEventsChange()
    {
        bool fired = false;
        QTimer::singleShot(20, [&] { fired = true; });
        QVERIFY(waitUntil([&] { return fired; }, 30000));
    }

    void waitUntilGivesUpAfterTheTimeOut()
    {
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!waitUntil([] { return false; }, 50));
        QVERIFY(clock.elapsed() >= 50);
    }

    // At the time-out the condition is asked once more, and that answer is returned.
    void waitUntilReturnsTheLastEvaluation()
    {
        QElapsedTimer clock;
        clock.start();
        QVERIFY(waitUntil([&] { return clock.elapsed() >= 50; }, 50));
    }

    void missingUpdateProgramFailsBeforeAnyWindow_data()
    {
        QTest::addColumn<QString>("helper"); // what lies at Helpers/OrvexUpdateHelper
        QTest::newRow("nothing") << QString();
        QTest::newRow("a file that is not executable") << QStringLiteral("file");
        QTest::newRow("a folder") << QStringLiteral("folder");
    }

    void missingUpdateProgramFailsBeforeAnyWindow()
    {
        QFETCH(QString, helper);
        QTemporaryDir bundle;
        QVERIFY(QDir(bundle.path()).mkpath(QStringLiteral("Contents/MacOS")));
        QVERIFY(QDir(bundle.path()).mkpath(QStringLiteral("Contents/Helpers")));
        const QString helperPath = bundle.filePath(QStringLiteral("Contents/Helpers/OrvexUpdateHelper"));
        if (helper == QLatin1String("file")) {
            QFile file(helperPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        } else if (helper == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(helperPath));
        }
        CapturedStream out;
        CapturedStream err;
        QCOMPARE(runBundleSelfTest(bundle.filePath(QStringLiteral("Contents/MacOS")), out.file(), err.file()), 1);
        QCOMPARE(err.text(), QStringLiteral("Bundle functional check failed: standalone updater helper missing\n"));
        QCOMPARE(out.text(), QString());
        QCOMPARE(mainWindowCount(), 0);
        QCOMPARE(readUserKey(), QStringLiteral("user-key"));
    }

    void packagedApplicationPasses()
    {
        // This process plays the program inside the built application folder, models and update program included.
        const QString programFolder = QStringLiteral(ORVEX_BUNDLE_DIR "/Contents/MacOS");
        QVERIFY2(QFile::exists(programFolder + QStringLiteral("/../Resources/models/det_db/model.onnx")),
                 "the OCR models are not provisioned");
        ocr_models::setApplicationDirectoryForTesting(programFolder);
        CapturedStream out;
        CapturedStream err;
        const int exitCode = runBundleSelfTest(programFolder, out.file(), err.file());
        QVERIFY2(exitCode == 0, qPrintable(err.text()));
        const QString passed = out.text();
        QVERIFY2(passed.startsWith(QStringLiteral("Bundle functional check passed: packaged buttons, real OCR (")),
                 qPrintable(passed));
        QVERIFY(passed.endsWith(QStringLiteral(
            " characters), local HTTP translation, rendered pixels, GIF/WebP animation and HTTPS backend\n")));
        QCOMPARE(err.text(), QString());
        // The fixture key was filed in the self-test's own folder, never over the user's key.
        QCOMPARE(readUserKey(), QStringLiteral("user-key"));
    }

private:
    QString readUserKey() const
    {
        QString key;
        SecretStore::instance().read(SecretStore::aiApiKeyName(), &key);
        SecretStore fromFile(QStringLiteral("unused"), m_user.path());
        QString onDisk;
        fromFile.read(SecretStore::aiApiKeyName(), &onDisk);
        return key == onDisk ? key : QStringLiteral("differs: %1 / %2").arg(key, onDisk);
    }

    QTemporaryDir m_user;
};

QTEST_MAIN(BundleSelfTestTest)
#include "tst_bundleselftest.moc"
