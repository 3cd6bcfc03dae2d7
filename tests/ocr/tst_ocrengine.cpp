/*
 * Checks which recognition engine each name yields and which model folders that engine looks in,
 * against a fake application bundle built in a temporary directory. initTestCase points the folder
 * lookup at the bundle once, and init clears two environment variables before each test row. Tests
 * that depend on files call layOut first, because files stay on disk from one row to the next.
 * They then create an engine and compare its display name, concrete type and candidate folders,
 * while the last tests call the path helpers directly.
 */
#include "ocr/ocrmodelpaths.h"
#include "ocr/ocrtypes.h"
#include "ocr/onnxocrengine.h"

#include <QtTest>

namespace {

void touch(const QString &path)
{
    // QFile creates the file but not its parent folders, so these have to exist first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // On failure the macro records it and returns from this helper only; the calling test goes on.
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
}

} // namespace

// The engine factory and the lookup of model folders inside the application. Creating an engine reads no
// model, so empty files stand in for the models here.
class TestOcrEngine : public QObject
{
    Q_OBJECT

private:
    // Deleted from disk together with the test object, and with it the bundle that layOut builds
    // inside.
    QTemporaryDir m_root;
    QString m_contents; // <root>/Orvex.app/Contents
    QString m_executableDir;

    // Lays out <Contents>/Resources/models/<name>/<files> and <MacOS>/models/<name>/<files>.
    void layOut(const QStringList &resourceFiles, const QStringList &besideFiles = {})
    {
        // Files of an earlier row must go first: the charset left by "complete in resources" would
        // otherwise complete the folder in "model without charset gives English".
        QDir(m_contents).removeRecursively();
        // The lookup joins paths as MacOS/../Resources, and a POSIX file system resolves such a
        // path only while MacOS itself exists.
        QDir().mkpath(m_executableDir);
        for (const QString &file : resourceFiles)
            touch(m_contents + "/Resources/models/" + file);
        for (const QString &file : besideFiles)
            touch(m_executableDir + "/models/" + file);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_contents = m_root.path() + "/Orvex.app/Contents";
        m_executableDir = m_contents + "/MacOS";
        // This setting is shared by all tests here and lasts until cleanupTestCase, so it is made
        // once and not per row.
        ocr_models::setApplicationDirectoryForTesting(m_executableDir);
    }
    void init()
    {
        // A variable set by one row stays in the process environment, and the shell may have set
        // one too; either would change the default engine of the next row.
        qunsetenv("QUORVELIND_MODEL_DIR");
        qunsetenv("QUORVELIND_DET_MODEL_DIR");
    }
    void cleanupTestCase()
    {
        // Replaces the override before m_root goes, so that it does not keep naming a deleted
        // folder.
        ocr_models::setApplicationDirectoryForTesting(QString());
    }

    void availableNames()
    {
        // The comparison covers the order as well. "system" is accepted by createByName but is not
        // among the listed names.
        QCOMPARE(OcrEngine::availableEngineNames(), (QStringList{"auto", "onnx", "onnx-zh", "onnx-en"}));
    }

    void createByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("displayName"); // empty: no engine
        const QString both = QStringLiteral("ONNX Runtime (中文/English)");
        QTest::newRow("auto") << "auto" << both;
        QTest::newRow("onnx") << "onnx" << both;
        QTest::newRow("system is the ONNX engine") << "system" << both;
        QTest::newRow("onnx-zh") << "onnx-zh" << both;
        // English is chosen by name here, although the test lays out a complete Chinese folder.
        QTest::newRow("onnx-en") << "onnx-en" << QStringLiteral("ONNX Runtime (English)");
        QTest::newRow("case matters") << "Auto" << QString();
        QTest::newRow("no trimming") << " auto" << QString();
        QTest::newRow("empty") << "" << QString();
        QTest::newRow("unknown") << "tesseract" << QString();
    }
    void createByName()
    {
        QFETCH(QString, name);
        QFETCH(QString, displayName);
        // With model and charset both present the default gets the two-language label that the
        // "auto", "onnx" and "system" rows expect.
        layOut({"ctc_rec_zh/model.onnx", "ctc_rec_zh/charset.txt", "det_db/model.onnx"});
        const std::unique_ptr<OcrEngine> engine = OcrEngine::createByName(name);
        // A missing engine is turned into an empty name, so one column describes both outcomes.
        QCOMPARE(engine ? engine->displayName() : QString(), displayName);
        if (engine)
            QVERIFY(dynamic_cast<OnnxOcrEngine *>(engine.get()));
    }

    void modelDirectoryVariableMakesAnUnlabelledDefault_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("displayName");
        QTest::newRow("auto") << "auto" << "ONNX Runtime";
        QTest::newRow("onnx") << "onnx" << "ONNX Runtime";
        QTest::newRow("system") << "system" << "ONNX Runtime";
        QTest::newRow("onnx-zh keeps its label") << "onnx-zh" << QStringLiteral("ONNX Runtime (中文/English)");
        QTest::newRow("onnx-en keeps its label") << "onnx-en" << "ONNX Runtime (English)";
    }
    void modelDirectoryVariableMakesAnUnlabelledDefault()
    {
        QFETCH(QString, name);
        QFETCH(QString, displayName);
        layOut({"ctc_rec_zh/model.onnx", "ctc_rec_zh/charset.txt"});
        // The folder "elsewhere" is never created: the default engine lists the variable's folder
        // without needing it to exist.
        qputenv("QUORVELIND_MODEL_DIR", QFile::encodeName(m_root.path() + "/elsewhere"));
        const std::unique_ptr<OcrEngine> engine = OcrEngine::createByName(name);
        QVERIFY(engine);
        QCOMPARE(engine->displayName(), displayName);
        auto *onnx = dynamic_cast<OnnxOcrEngine *>(engine.get());
        QVERIFY(onnx);
        // Only the default engine looks at the variable; the named variants use the application's folders.
        const QString first = onnx->candidateRecModelDirectories().value(0);
        // value(0) gives an empty string for an empty list, so that case fails the comparison
        // instead of asserting. The prefix ctc_rec also matches ctc_rec_zh, which lets one check
        // serve onnx-zh and onnx-en.
        if (displayName == QLatin1String("ONNX Runtime"))
            QCOMPARE(first, m_root.path() + "/elsewhere");
        else
            QVERIFY2(first.startsWith(m_contents + "/Resources/models/ctc_rec"), qPrintable(first));
    }

    void defaultEngineNeedsACompleteChineseFolder_data()
    {
        QTest::addColumn<QStringList>("resources");
        QTest::addColumn<QStringList>("beside");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("folder");
        const QString both = QStringLiteral("ONNX Runtime (中文/English)");
        const QString english = QStringLiteral("ONNX Runtime (English)");
        QTest::newRow("complete in resources")
            << QStringList{"ctc_rec_zh/model.onnx", "ctc_rec_zh/charset.txt"} << QStringList{} << both
            << "Resources/models/ctc_rec_zh";
        QTest::newRow("model without charset gives English")
            << QStringList{"ctc_rec_zh/model.onnx"} << QStringList{} << english << "Resources/models/ctc_rec";
        QTest::newRow("charset without model gives English")
            << QStringList{"ctc_rec_zh/charset.txt"} << QStringList{} << english << "Resources/models/ctc_rec";
        // The folder in resources lacks its model, so it is passed over for the complete one
        // beside the executable.
        QTest::newRow("found beside the executable")
            << QStringList{"ctc_rec_zh/charset.txt"} << QStringList{"ctc_rec_zh/model.onnx", "ctc_rec_zh/charset.txt"}
            << both << "MacOS/models/ctc_rec_zh";
        // For the English folder the model alone is enough to be found.
        QTest::newRow("English beside the executable")
            << QStringList{} << QStringList{"ctc_rec/model.onnx"} << english << "MacOS/models/ctc_rec";
        QTest::newRow("nothing anywhere: English, in resources") << QStringList{} << QStringList{} << english
                                                                 << "Resources/models/ctc_rec";
    }
    void defaultEngineNeedsACompleteChineseFolder()
    {
        QFETCH(QStringList, resources);
        QFETCH(QStringList, beside);
        QFETCH(QString, displayName);
        QFETCH(QString, folder);
        layOut(resources, beside);
        const std::unique_ptr<OcrEngine> engine = OcrEngine::createDefault();
        QVERIFY(engine);
        QCOMPARE(engine->displayName(), displayName);
        auto *onnx = dynamic_cast<OnnxOcrEngine *>(engine.get());
        QVERIFY(onnx);
        // The whole list is compared, so there must be exactly one candidate, and its path is free
        // of the "MacOS/.." that findAppModelDirectory leaves in.
        QCOMPARE(onnx->candidateRecModelDirectories(), QStringList{m_contents + "/" + folder});
    }

    void findAppModelDirectoryKeepsTheJoinAsWritten()
    {
        layOut({"det_db/model.onnx"});
        QCOMPARE(ocr_models::findAppModelDirectory("det_db"), m_executableDir + "/../Resources/models/det_db");
        // ctc_rec exists nowhere at this point; the path in resources is the answer when nothing
        // is found.
        QCOMPARE(ocr_models::findAppModelDirectory("ctc_rec"), m_executableDir + "/../Resources/models/ctc_rec");
        // This second layout also removes det_db and the whole Resources folder, leaving only the
        // place beside the executable.
        layOut({}, {"ctc_rec/model.onnx"});
        QCOMPARE(ocr_models::findAppModelDirectory("ctc_rec"), m_executableDir + "/models/ctc_rec");
    }

    void appendUniqueDirectory_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("list");
        QTest::newRow("trimmed and cleaned") << QStringList{"  /opt/m/../models/ctc_rec/  "}
                                             << QStringList{"/opt/models/ctc_rec"};
        QTest::newRow("doubled separators and dots") << QStringList{"/opt//models/./x"} << QStringList{"/opt/models/x"};
        QTest::newRow("empty and blank skipped") << QStringList{"", "   "} << QStringList{};
        // The first spelling stays in the list and the later one is dropped.
        QTest::newRow("letter case does not make a second entry")
            << QStringList{"/Opt/Models/ctc_rec", "/opt/models/CTC_REC/"} << QStringList{"/Opt/Models/ctc_rec"};
        QTest::newRow("order kept") << QStringList{"/b", "/a", "/b"} << QStringList{"/b", "/a"};
        QTest::newRow("relative stays relative") << QStringList{"models/x/.."} << QStringList{"models"};
    }
    void appendUniqueDirectory()
    {
        QFETCH(QStringList, paths);
        QFETCH(QStringList, list);
        QStringList result;
        // The paths go into one growing list, so each is checked against those accepted before it.
        for (const QString &path : paths)
            ocr_models::appendUniqueDirectory(&result, path);
        QCOMPARE(result, list);
    }
};

// Runs under a QCoreApplication, so no display is needed. The .moc include below brings in the
// meta-object code, which a Q_OBJECT class declared in a .cpp file needs.
QTEST_GUILESS_MAIN(TestOcrEngine)
#include "tst_ocrengine.moc"
