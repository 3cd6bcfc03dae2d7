/*
 * Runs the self-test of the application bundle against good, incomplete and broken bundle folders,
 * and checks its exit code and the exact text it prints. Output goes to temporary streams that the
 * tests read back. The failure cases expect exit code 1 and nothing on the normal output; the
 * passing case expects 0 and nothing on the error output. Since the self-test runs inside this
 * process, it could touch process-wide state: the secret store, the OCR worker pool and the model
 * folder. The tests therefore set that state up before a run and look at it, or put it back,
 * afterwards.
 */
#include "selftest/bundleselftest.h"

#include "app/secretstore.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/ocrworkerpool.h"
#include "ocr/ocrmodelpaths.h"
#include "updatehelper/buildinfo.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

// A stream the self-test prints into, read back as text.
class CapturedStream
{
public:
    // The temporary file is open for both writing and reading and disappears when it is closed, so
    // nothing has to be cleaned up.
    CapturedStream()
        : m_file(std::tmpfile())
    {
    }
    ~CapturedStream()
    {
        if (m_file)
            std::fclose(m_file);
    }
    // A copy would hold the same handle, and the second destructor would close it again.
    CapturedStream(const CapturedStream &) = delete;
    CapturedStream &operator=(const CapturedStream &) = delete;

    std::FILE *file() const { return m_file; }
    QString text() const
    {
        // The C library requires a flush or a repositioning between writing to a stream and
        // reading from it. The rewind also makes each call return the whole text from the start,
        // so text() can be called repeatedly.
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

// An engine that fails, or reads a fixed text that is not the fixture's.
class FixedEngine : public OcrEngine
{
public:
    explicit FixedEngine(bool fails) : m_fails(fails) {}
    QString displayName() const override { return QStringLiteral("Fixed"); }
    // The image and the list are ignored, so the outcome depends only on the constructor's flag
    // and a run gives the same answer whatever is rendered.
    OcrResult recognize(const QImage &, const QStringList &) override
    {
        OcrResult result;
        result.engine = displayName();
        result.success = !m_fails;
        if (m_fails) {
            result.error = QStringLiteral("the recogniser is gone");
            return result;
        }
        result.text = QStringLiteral("GOODBYE");
        // The one line repeats the full text, so that result.text and result.lines agree.
        result.lines = {OcrLine{QRect(10, 10, 200, 40), result.text, 0.0f}};
        return result;
    }

private:
    bool m_fails;
};

// Counts main windows among the top-level widgets, hidden ones included, so a window that was
// created but not shown is noticed too.
int mainWindowCount()
{
    int count = 0;
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets)
        count += qobject_cast<MainWindow *>(widget) ? 1 : 0;
    return count;
}

} // namespace

// One temporary folder, m_user, stands for the user's settings during the whole run. Qt Test calls
// initTestCase() first and then the tests in the order they are declared, so later tests see the
// key written there.
class BundleSelfTestTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The secret store of this process is the "user's": a file in a folder of the test, holding a key.
        QVERIFY(m_user.isValid());
        // The variable is set before the first call of SecretStore::instance() in this process;
        // keep that order, so that the store has no chance to start out with another folder.
        qputenv("ORVEX_TEST_SETTINGS_DIR", QFile::encodeName(m_user.path()));
        QVERIFY(SecretStore::instance().write(SecretStore::aiApiKeyName(), QStringLiteral("user-key")));
    }

    void waitUntilReturnsAtOnceWhenTheConditionHolds()
    {
        int evaluations = 0;
        // The time-out of 0 leaves no room for waiting, and the counter shows that a condition
        // found true is not asked a second time.
        QVERIFY(waitUntil([&] { return ++evaluations > 0; }, 0));
        QCOMPARE(evaluations, 1);
    }

    // The wait keeps the event loop running: a timer's change is seen.
    void waitUntilSeesWhatEventsChange()
    {
        bool fired = false;
        QTimer::singleShot(20, [&] { fired = true; });
        // The limit is far above the timer's 20 ms, so a slow machine does not fail the test,
        // while a normal run ends as soon as the flag changes.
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
        // The condition turns true only when the time-out is reached. This clock starts before the
        // wait's own, so at the final evaluation it has passed 50 ms and the answer must be true.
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
            // Owner read and write without the run bit: the file exists but cannot be started, and
            // must be reported just like one that is absent.
            QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        } else if (helper == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(helperPath));
        }
        CapturedStream out;
        CapturedStream err;
        // The self-test receives the MacOS folder, as it would from a program running there, and
        // finds the helper beside it under Contents.
        QCOMPARE(runBundleSelfTest(bundle.filePath(QStringLiteral("Contents/MacOS")), out.file(), err.file()), 1);
        QCOMPARE(err.text(), QStringLiteral("Bundle functional check failed: standalone updater helper missing\n"));
        QCOMPARE(out.text(), QString());
        QCOMPARE(mainWindowCount(), 0);
        // An early failure must also leave the user's key alone.
        QCOMPARE(readUserKey(), QStringLiteral("user-key"));
    }

    void incompleteBundleNamesTheMissingPiece_data()
    {
        QTest::addColumn<QString>("piece");   // relative to Contents
        QTest::addColumn<QString>("change");  // "remove", "empty", "garbage" or a shell script to put there
        QTest::addColumn<QString>("message"); // the start of the failure message
        const QString detector = QStringLiteral("Resources/models/det_db/model.onnx");
        const QString recogniser = QStringLiteral("Resources/models/ctc_rec_zh/model.onnx");
        const QString charset = QStringLiteral("Resources/models/ctc_rec_zh/charset.txt");
        const QString helper = QStringLiteral("Helpers/OrvexUpdateHelper");
        // Start of the message shared by the rows for absent and empty files; the first row
        // expects "OCR model file missing from bundle: models/det_db/model.onnx".
        const QString missing = QStringLiteral("OCR model file missing from bundle: models/");
        QTest::newRow("detector model missing") << detector << "remove" << missing + "det_db/model.onnx";
        QTest::newRow("recogniser model missing") << recogniser << "remove" << missing + "ctc_rec_zh/model.onnx";
        QTest::newRow("charset missing") << charset << "remove" << missing + "ctc_rec_zh/charset.txt";
        // A file of zero bytes counts as missing, so an interrupted copy is not taken for a model.
        QTest::newRow("detector model empty") << detector << "empty" << missing + "det_db/model.onnx";
        QTest::newRow("charset empty") << charset << "empty" << missing + "ctc_rec_zh/charset.txt";
        // The expected text stops at the colon because what follows is the reason for the failed
        // load, which this test does not fix.
        QTest::newRow("detector model that does not load") << detector << "garbage"
                                                           << "OCR text detector does not load: ";
        QTest::newRow("recogniser model that does not load") << recogniser << "garbage"
                                                             << "OCR recogniser does not load: ";
        QTest::newRow("update program of zero bytes with its run bit")
            << helper << "empty" << "standalone updater helper does not run: ";
        // The script is a working helper that answers with a fixed version. The row holds only
        // while that answer differs from macupdate::versionText() of the build under test.
        QTest::newRow("update program of another build")
            << helper << "#!/bin/sh\necho '0.1.23 (185)'\n"
            << "standalone updater helper is of another build: 0.1.23 (185), this build "
                   + macupdate::versionText();
        QTest::newRow("update program that answers nothing") << helper << "#!/bin/sh\nexit 0\n"
                                                             << "standalone updater helper does not run: no version answer";
        // Exit code 3 with no output gives the same message as exit code 0 with no output: what is
        // reported is the lack of a version.
        QTest::newRow("update program that fails") << helper << "#!/bin/sh\nexit 3\n"
                                                   << "standalone updater helper does not run: no version answer";
    }

    // A copy of the built application folder with one piece missing or broken fails at once, naming the
    // piece, before any window opens.
    void incompleteBundleNamesTheMissingPiece()
    {
        QFETCH(QString, piece);
        QFETCH(QString, change);
        QFETCH(QString, message);
        const QString built = QStringLiteral(ORVEX_BUNDLE_DIR "/Contents");
        QVERIFY2(QFile::exists(built + QStringLiteral("/Resources/models/det_db/model.onnx")),
                 "the OCR models are not provisioned");
        QTemporaryDir copy;
        const QString contents = copy.filePath(QStringLiteral("Orvex.app/Contents"));
        // The copy gets an empty MacOS folder and the four files below, which are the pieces the
        // rows break one at a time. A further file needed by the self-test before its first window
        // has to be added to the list.
        QVERIFY(QDir().mkpath(contents + QStringLiteral("/MacOS")));
        for (const QString &file : {QStringLiteral("Helpers/OrvexUpdateHelper"),
                                    QStringLiteral("Resources/models/det_db/model.onnx"),
                                    QStringLiteral("Resources/models/ctc_rec_zh/model.onnx"),
                                    QStringLiteral("Resources/models/ctc_rec_zh/charset.txt")}) {
            QVERIFY(QDir().mkpath(QFileInfo(contents + QLatin1Char('/') + file).path()));
            QVERIFY(QFile::copy(built + QLatin1Char('/') + file, contents + QLatin1Char('/') + file));
        }
        const QString target = contents + QLatin1Char('/') + piece;
        // Read before the file is removed, because a newly created file would lack the helper's
        // run bit, and the rows with a script or an empty helper need it.
        const QFileDevice::Permissions permissions = QFile::permissions(target);
        // Done for each row: "remove" is then finished, and the others write a fresh file in its
        // place.
        QVERIFY(QFile::remove(target));
        if (change != QLatin1String("remove")) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // 4096 equal bytes get past the check for an empty file, so the failure has to come
            // from loading the model.
            if (change == QLatin1String("garbage"))
                file.write(QByteArray(4096, '\x5a'));
            else if (change != QLatin1String("empty"))
                file.write(change.toUtf8());
            // Closing writes the buffered bytes out, so the helper script is complete when the
            // self-test starts it.
            file.close();
            QVERIFY(file.setPermissions(permissions));
        }

        const QString programFolder = contents + QStringLiteral("/MacOS");
        ocr_models::setApplicationDirectoryForTesting(programFolder);
        CapturedStream out;
        CapturedStream err;
        const int exitCode = runBundleSelfTest(programFolder, out.file(), err.file());
        // Called before the checks, since a failing QCOMPARE leaves the method at once and would
        // skip it.
        ocr_models::setApplicationDirectoryForTesting(QString());
        QCOMPARE(exitCode, 1);
        const QString failure = err.text();
        const QString expected = QStringLiteral("Bundle functional check failed: ") + message;
        QVERIFY2(failure.startsWith(expected), qPrintable(failure));
        // A single line break means that one message was printed and no second failure followed
        // it.
        QCOMPARE(failure.count(QLatin1Char('\n')), 1);
        QCOMPARE(out.text(), QString());
        QCOMPARE(mainWindowCount(), 0);
    }

    // A recognition that ends without the fixture's text is reported when it ends, with what it said.
    void recognitionWithoutTheTextFailsWithItsMessage_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("output");
        QTest::newRow("an engine that fails") << true << "OCR output: (none: the recogniser is gone)\n";
        QTest::newRow("an engine that reads other text") << false << "OCR output: GOODBYE\n";
    }
    void recognitionWithoutTheTextFailsWithItsMessage()
    {
        QFETCH(bool, fails);
        QFETCH(QString, output);
        const QString programFolder = QStringLiteral(ORVEX_BUNDLE_DIR "/Contents/MacOS");
        QVERIFY2(QFile::exists(programFolder + QStringLiteral("/../Resources/models/det_db/model.onnx")),
                 "the OCR models are not provisioned");
        ocr_models::setApplicationDirectoryForTesting(programFolder);
        // The factory ignores the name it is asked for, so the pool gets this engine whichever one
        // is configured. The flag is captured by value and stays valid however long the pool keeps
        // the factory.
        OcrWorkerPool::setEngineFactoryForTest([fails](const QString &) -> std::unique_ptr<OcrEngine> {
            return std::make_unique<FixedEngine>(fails);
        });
        CapturedStream out;
        CapturedStream err;
        const int exitCode = runBundleSelfTest(programFolder, out.file(), err.file());
        // The pool keeps the engine it built: the next test gets the real one again.
        OcrWorkerPool *pool = OcrWorkerPool::instance();
        // Waiting first ensures that no recognition is still using the engine when it is
        // destroyed. The whole clean-up stands before the checks, because a failing one would
        // return and leave the fixed engine to packagedApplicationPasses().
        pool->waitForDone();
        pool->engine.reset();
        pool->engineName.clear();
        OcrWorkerPool::setEngineFactoryForTest({});
        QCOMPARE(exitCode, 1);
        // Two lines are expected in this order: what the engine said, then the failure. For the
        // failing engine the first is "OCR output: (none: the recogniser is gone)".
        QCOMPARE(err.text(), output + QStringLiteral("Bundle functional check failed: real OCR produced no fixture text\n"));
        QCOMPARE(out.text(), QString());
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
        // Only the text before and after the character count is compared, as the count depends on
        // what the recogniser reads.
        QVERIFY2(passed.startsWith(QStringLiteral("Bundle functional check passed: packaged buttons, real OCR (")),
                 qPrintable(passed));
        QVERIFY(passed.endsWith(QStringLiteral(
            " characters), local HTTP translation, rendered pixels, GIF/WebP animation and HTTPS backend\n")));
        QCOMPARE(err.text(), QString());
        // The fixture key was filed in the self-test's own folder, never over the user's key.
        QCOMPARE(readUserKey(), QStringLiteral("user-key"));
    }

private:
    // Reads the key twice, through the process-wide store and through a new one opened on the
    // folder, so a change in memory only or on disk only is seen. If the two differ, the returned
    // text names both and cannot equal "user-key", which makes the caller's comparison fail with
    // both values in its message.
    QString readUserKey() const
    {
        QString key;
        SecretStore::instance().read(SecretStore::aiApiKeyName(), &key);
        SecretStore fromFile(QStringLiteral("unused"), m_user.path());
        QString onDisk;
        fromFile.read(SecretStore::aiApiKeyName(), &onDisk);
        return key == onDisk ? key : QStringLiteral("differs: %1 / %2").arg(key, onDisk);
    }

    // A member, so the folder outlives each test and is deleted with the test object.
    QTemporaryDir m_user;
};

QTEST_MAIN(BundleSelfTestTest)
#include "tst_bundleselftest.moc"
