#include "updatehelper/fileprimitives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

class FilePrimitivesTest : public QObject {
    Q_OBJECT

private:
    // A failed check in here marks the test as failed but returns from this helper alone, so the
    // calling test still goes on to its next line.
    static void writeBytes(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    }
    // The "<missing>" text keeps a file that cannot be opened apart from an empty one, so a
    // comparison with expected contents fails with a telling value.
    static QByteArray readBytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

private slots:
    // What counts as found is a JSON object at the top level. An array, a bare number, truncated
    // text and a zero-length file give no value, while "{}" gives a value with 0 members, so
    // callers can tell "no record" from "empty record".
    void readJSON_data()
    {
        QTest::addColumn<QByteArray>("bytes");  // "<none>": no file at all
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("members");
        QTest::newRow("missing file") << QByteArray("<none>") << false << 0;
        QTest::newRow("empty file") << QByteArray() << false << 0;
        QTest::newRow("array at the top") << QByteArray("[1,2]") << false << 0;
        QTest::newRow("number at the top") << QByteArray("7") << false << 0;
        QTest::newRow("broken json") << QByteArray("{\"a\":") << false << 0;
        QTest::newRow("empty object") << QByteArray("{}") << true << 0;
        QTest::newRow("object") << QByteArray("{\"state\":\"ready\",\"build\":186}") << true << 2;
    }
    void readJSON()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, found);
        QFETCH(int, members);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("result.json"));
        if (bytes != "<none>")
            writeBytes(path, bytes);
        const std::optional<QJsonObject> object = macupdate::readJSON(path);
        // A failed comparison returns from the test at once, so the object is dereferenced below
        // only when it holds a value.
        QCOMPARE(object.has_value(), found);
        if (found)
            QCOMPARE(object->size(), members);
    }

    void writeJSONIsCompactAndReplaces()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("transaction.json"));
        // The old text is longer than the new one, so writing over it without truncating would
        // leave its tail behind and fail the byte comparison.
        writeBytes(path, "{\"state\":\"old\", \"pad\": \"a much longer old value that must disappear\"}");
        const QJsonObject object{{QStringLiteral("state"), QStringLiteral("prepared")},
                                 {QStringLiteral("list"), QJsonArray{1, 2}}};
        QVERIFY(macupdate::writeJSON(path, object));
        // QJsonObject keeps its keys sorted, which puts "list" before "state" although it was
        // inserted second. The exact bytes also rule out spaces and a final newline.
        QCOMPARE(readBytes(path), QByteArray("{\"list\":[1,2],\"state\":\"prepared\"}"));
        // Nothing but the file itself is left in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("transaction.json")});
    }

    void writeJSONIntoMissingFolderCreatesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("absent/result.json"));
        QVERIFY(!macupdate::writeJSON(path, QJsonObject{{QStringLiteral("a"), 1}}));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("absent"))));
        // Hidden entries are counted too, so a leftover temporary file with a leading dot would be
        // noticed.
        QVERIFY(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    // A move succeeds only onto a free name on the same file system. The last row has a free
    // destination and still expects a refusal, so falling back to copy and delete would fail it.
    void movePath_data()
    {
        QTest::addColumn<QString>("destinationKind"); // "none", "file" or "folder"
        QTest::addColumn<bool>("otherVolume");
        QTest::addColumn<bool>("moved");
        QTest::newRow("free destination") << QStringLiteral("none") << false << true;
        QTest::newRow("onto a file") << QStringLiteral("file") << false << false;
        QTest::newRow("onto a folder") << QStringLiteral("folder") << false << false;
        QTest::newRow("across file systems") << QStringLiteral("none") << true << false;
    }
    void movePath()
    {
        QFETCH(QString, destinationKind);
        QFETCH(bool, otherVolume);
        QFETCH(bool, moved);
        QTemporaryDir dir;
        // /dev/shm is a tmpfs, the test folder lies on the build tree's disk.
        QTemporaryDir shm(QStringLiteral("/dev/shm/orvex-move-XXXXXX"));
        // Only the row that crosses file systems needs the second folder; the others run even
        // where it could not be created.
        if (otherVolume && !shm.isValid())
            QSKIP("no /dev/shm here");
        // The source is a folder with a file two levels down, as a bundle is, so the checks cover
        // the move of a whole tree.
        const QString source = dir.filePath(QStringLiteral("Orvex.app"));
        QVERIFY(QDir().mkpath(source + QStringLiteral("/Contents")));
        writeBytes(source + QStringLiteral("/Contents/Info.plist"), "plist");
        const QString destination = (otherVolume ? shm.path() : dir.path()) + QStringLiteral("/.orvex-backup-1");
        if (destinationKind == QLatin1String("file"))
            writeBytes(destination, "keep me");
        else if (destinationKind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(destination + QStringLiteral("/inner")));

        // The leading :: is needed: inside the class the plain name means this test slot, which
        // takes no arguments.
        QCOMPARE(::movePath(source, destination), moved);
        if (moved) {
            QVERIFY(!QFileInfo::exists(source));
            QCOMPARE(readBytes(destination + QStringLiteral("/Contents/Info.plist")), QByteArray("plist"));
            return;
        }
        // After a refusal both sides must be as before: the source still complete, and the
        // destination holding its old file, its old inner folder, or nothing.
        QCOMPARE(readBytes(source + QStringLiteral("/Contents/Info.plist")), QByteArray("plist"));
        if (destinationKind == QLatin1String("file"))
            QCOMPARE(readBytes(destination), QByteArray("keep me"));
        else if (destinationKind == QLatin1String("folder"))
            QVERIFY(QFileInfo(destination + QStringLiteral("/inner")).isDir());
        else
            QVERIFY(!QFileInfo::exists(destination));
    }

    void run_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("succeeded");
        QTest::addColumn<QString>("output");
        // Both streams land in one captured text, in the order in which the tool wrote them.
        QTest::newRow("success with both streams")
            << QStringLiteral("/bin/sh") << QStringList{QStringLiteral("-c"), QStringLiteral("echo out; echo err >&2")}
            << true << QStringLiteral("out\nerr\n");
        QTest::newRow("exit 1 with output")
            << QStringLiteral("/bin/sh") << QStringList{QStringLiteral("-c"), QStringLiteral("echo rejected; exit 1")}
            << false << QStringLiteral("rejected\n");
        // A shell would expand $HOME and end the command at the semicolon. Here both arguments
        // reach echo unchanged, and the non-ASCII one survives the way there and back.
        QTest::newRow("arguments are not run by a shell")
            << QStringLiteral("/bin/echo") << QStringList{QStringLiteral("$HOME;"), QStringLiteral("ünï")} << true
            << QStringLiteral("$HOME; ünï\n");
        // The null output of this row and the next means the captured text is not compared; only
        // the verdict counts. One path does not exist, the other exists but has no execute
        // permission.
        QTest::newRow("missing tool") << QStringLiteral("/nonexistent/spctl") << QStringList() << false << QString();
        QTest::newRow("not executable") << QStringLiteral("/etc/passwd") << QStringList() << false << QString();
    }
    void run()
    {
        QFETCH(QString, tool);
        QFETCH(QStringList, arguments);
        QFETCH(bool, succeeded);
        QFETCH(QString, output);
        // The marker shows that the call replaced the text, as none of the expected outputs equals
        // it.
        QString captured = QStringLiteral("<untouched>");
        QCOMPARE(macupdate::run(tool, arguments, &captured), succeeded);
        if (!output.isNull())
            QCOMPARE(captured, output);
        // The output pointer may be left out, and that must not change the verdict.
        QCOMPARE(macupdate::run(tool, arguments), succeeded);
    }

    void runningFindsStartedBundleOnly()
    {
        QTemporaryDir dir;
        // The canonical path is used because the lookup compares paths as plain strings, and the
        // temporary folder itself may be reached through a link.
        const QString bundle = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/Orvex.app");
        QVERIFY(QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS")));
        const QString program = bundle + QStringLiteral("/Contents/MacOS/Orvex");
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), program));

        QVERIFY(macupdate::running(bundle).isEmpty());
        QProcess process;
        process.start(program, {QStringLiteral("30")});
        QVERIFY(process.waitForStarted());
        // The result and the identifier are taken first and the process is ended before any check,
        // because a failing check leaves the test immediately.
        const auto found = macupdate::running(bundle);
        const qint64 pid = process.processId();
        process.kill();
        process.waitForFinished();
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().processIdentifier, pid);
        QCOMPARE(found.first().bundlePath, bundle);
    }

    // Each query names the same bundle in another spelling, and none may match. The last one is
    // joined to the root with a slash, which gives "<root>//Orvex.app".
    void runningComparesPlainStrings_data()
    {
        QTest::addColumn<QString>("query"); // relative to the temporary folder
        QTest::newRow("trailing slash") << QStringLiteral("Orvex.app/");
        QTest::newRow("unresolved link") << QStringLiteral("Linked.app");
        QTest::newRow("redundant separator") << QStringLiteral("/Orvex.app");
    }
    void runningComparesPlainStrings()
    {
        QFETCH(QString, query);
        QTemporaryDir dir;
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        const QString bundle = root + QStringLiteral("/Orvex.app");
        QVERIFY(QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS")));
        const QString program = bundle + QStringLiteral("/Contents/MacOS/Orvex");
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), program));
        QVERIFY(QFile::link(bundle, root + QStringLiteral("/Linked.app")));
        QProcess process;
        process.start(program, {QStringLiteral("30")});
        QVERIFY(process.waitForStarted());
        // The plain lookup is the control: it proves that the process was visible, so an empty
        // answer to the other query comes from its spelling and not from a process that had not
        // started.
        const bool plainFound = !macupdate::running(bundle).isEmpty();
        const bool queryFound = !macupdate::running(root + QLatin1Char('/') + query).isEmpty();
        process.kill();
        process.waitForFinished();
        QVERIFY(plainFound);
        QVERIFY(!queryFound);
    }
};

// This main creates a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(FilePrimitivesTest)
#include "tst_fileprimitives.moc"
