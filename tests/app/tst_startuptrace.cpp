/*
 * Writes launch traces and reads them back, checking the exact form of each record. The in-process
 * tests set the trace variable where they need one, call begin, then mark, in that order, and
 * parse the resulting file line by line. Trace state belongs to the whole process, so those tests
 * call begin again for their own settings. The last test starts the program as a child process
 * with the variables in its environment and checks the stages it leaves behind.
 */
#include "app/startuptrace.h"
#include "support/orvexprocess.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file that cannot be opened gives an empty list, just as an empty file does, so callers that
// expect records compare counts or stages.
QList<QByteArray> traceLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    // A file ending in a newline splits into one piece too many: "a\nb\n" gives "a", "b" and "".
    // Dropping the empty piece makes the list size equal the number of records.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A line that is not a JSON object yields an empty string instead of being skipped, so a damaged
// record still makes the comparison with the expected stages fail.
QStringList stages(const QList<QByteArray> &lines)
{
    QStringList result;
    for (const QByteArray &line : lines)
        result << QJsonDocument::fromJson(line).object().value(QStringLiteral("stage")).toString();
    return result;
}

} // namespace

class StartupTraceTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and data row, so variables set by one test do
    // not reach the next.
    void init()
    {
        qunsetenv("ORVEX_STARTUP_TRACE");
        qunsetenv("ORVEX_STARTUP_TOKEN");
    }

    void recordHasKeysInOrder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("trace.jsonl"));
        qputenv("ORVEX_STARTUP_TRACE", path.toUtf8());
        qputenv("ORVEX_STARTUP_TOKEN", "run-7");
        startup_trace::begin();
        startup_trace::mark(QStringLiteral("process_entry"));
        // Set between the two marks: the first record must have an empty path and the second this
        // one. The umlaut and the space check that the name survives the round trip through the
        // file.
        startup_trace::state().currentMediaPath = QStringLiteral("/photos/ä b.jpg");
        // Gives the second record a known lower bound for its elapsed time, checked at the end.
        QTest::qWait(5);
        startup_trace::mark(QStringLiteral("open_requested"));

        const QList<QByteArray> lines = traceLines(path);
        QCOMPARE(lines.size(), 2);
        // Matched against the raw text because a parsed QJsonObject no longer shows the order of
        // the keys. The digits-only patterns also rule out fractions and negative numbers.
        const QRegularExpression shape(QStringLiteral(
            "^\\{\"elapsed_ms\":\\d+,\"path\":\"[^\"]*\",\"pid\":\\d+,\"stage\":\"[a-z_]+\",\"timestamp_ms\":\\d+,\"token\":\"[^\"]*\"\\}$"));
        // Starts below zero so that a first record with 0 ms elapsed passes.
        double lastElapsed = -1;
        for (const QByteArray &line : lines) {
            QVERIFY2(shape.match(QString::fromUtf8(line)).hasMatch(), line.constData());
            const QJsonObject record = QJsonDocument::fromJson(line).object();
            QCOMPARE(record.value(QStringLiteral("pid")).toDouble(), double(QCoreApplication::applicationPid()));
            QCOMPARE(record.value(QStringLiteral("token")).toString(), QStringLiteral("run-7"));
            const qint64 timestamp = qint64(record.value(QStringLiteral("timestamp_ms")).toDouble());
            QVERIFY(qAbs(QDateTime::currentMSecsSinceEpoch() - timestamp) < 60000);
            const double elapsed = record.value(QStringLiteral("elapsed_ms")).toDouble();
            QVERIFY(elapsed >= lastElapsed);
            lastElapsed = elapsed;
        }
        QCOMPARE(stages(lines), (QStringList{QStringLiteral("process_entry"), QStringLiteral("open_requested")}));
        QCOMPARE(QJsonDocument::fromJson(lines.at(0)).object().value(QStringLiteral("path")).toString(), QString());
        QCOMPARE(QJsonDocument::fromJson(lines.at(1)).object().value(QStringLiteral("path")).toString(),
                 QStringLiteral("/photos/ä b.jpg"));
        QVERIFY(QJsonDocument::fromJson(lines.at(1)).object().value(QStringLiteral("elapsed_ms")).toDouble() >= 5);
    }

    void unsetTokenIsEmptyString()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("trace.jsonl"));
        qputenv("ORVEX_STARTUP_TRACE", path.toUtf8());
        startup_trace::begin();
        startup_trace::mark(QStringLiteral("application_ready"));
        const QList<QByteArray> lines = traceLines(path);
        QCOMPARE(lines.size(), 1);
        // Looks at the raw bytes, since a null or a missing token would also read as an empty
        // string after parsing.
        QVERIFY(lines.at(0).endsWith(",\"token\":\"\"}"));
    }

    void appendsToExistingFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("trace.jsonl"));
        {
            // The inner scope closes the file, which flushes the line to disk before the trace
            // appends to it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("{\"stage\":\"earlier\"}\n");
        }
        qputenv("ORVEX_STARTUP_TRACE", path.toUtf8());
        startup_trace::begin();
        startup_trace::mark(QStringLiteral("process_entry"));
        startup_trace::mark(QStringLiteral("application_ready"));
        QCOMPARE(stages(traceLines(path)),
                 (QStringList{QStringLiteral("earlier"), QStringLiteral("process_entry"), QStringLiteral("application_ready")}));
    }

    void silentWithoutTraceFile_data()
    {
        QTest::addColumn<bool>("setEmpty");
        QTest::newRow("unset") << false;
        QTest::newRow("empty") << true;
    }

    void silentWithoutTraceFile()
    {
        QFETCH(bool, setEmpty);
        QTemporaryDir dir;
        // Moves into the empty folder so that a file created under a relative name would show up
        // in the listing below.
        QVERIFY(QDir::setCurrent(dir.path()));
        if (setEmpty)
            qputenv("ORVEX_STARTUP_TRACE", "");
        startup_trace::begin();
        QVERIFY(!startup_trace::enabled());
        startup_trace::mark(QStringLiteral("process_entry"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    void missingFolderIsSkipped()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("absent/trace.jsonl"));
        qputenv("ORVEX_STARTUP_TRACE", path.toUtf8());
        startup_trace::begin();
        startup_trace::mark(QStringLiteral("process_entry"));
        QVERIFY(!QFile::exists(path));
        // The next mark tries again.
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("absent"))));
        startup_trace::mark(QStringLiteral("application_ready"));
        // The stage marked while the folder was absent is lost, not kept for later: only the
        // second one is in the file.
        QCOMPARE(stages(traceLines(path)), QStringList{QStringLiteral("application_ready")});
    }

    // The program itself traces its launch up to the choice of run mode, and a trace file that cannot be
    // written never changes what the program does.
    void programTracesItsLaunch_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::newRow("trace file") << true;
        QTest::newRow("unwritable trace file") << false;
    }

    void programTracesItsLaunch()
    {
        QFETCH(bool, writable);
        QTemporaryDir dir;
        QProcessEnvironment environment = orvexprocess::sandbox(dir.path(), dir.filePath(QStringLiteral("settings")));
        // The unwritable row names a folder that does not exist, so the child cannot create its
        // trace file.
        const QString path = dir.filePath(writable ? QStringLiteral("trace.jsonl") : QStringLiteral("absent/trace.jsonl"));
        environment.insert(QStringLiteral("ORVEX_STARTUP_TRACE"), path);
        environment.insert(QStringLiteral("ORVEX_STARTUP_TOKEN"), QStringLiteral("launch-1"));
        const orvexprocess::Result result = orvexprocess::run({QStringLiteral("--help")}, environment);
        // Exit code and help text are checked for both rows, before the trace itself.
        QCOMPARE(result.exitCode, 0);
        QVERIFY(result.standardOutput.contains(QStringLiteral("Orvex - Image and Video Viewer")));
        if (!writable) {
            QVERIFY(!QFile::exists(path));
            return;
        }
        const QList<QByteArray> lines = traceLines(path);
        // An exact comparison: a launch with --help must record these two stages and nothing after
        // them.
        QCOMPARE(stages(lines), (QStringList{QStringLiteral("process_entry"), QStringLiteral("application_ready")}));
        for (const QByteArray &line : lines)
            QCOMPARE(QJsonDocument::fromJson(line).object().value(QStringLiteral("token")).toString(),
                     QStringLiteral("launch-1"));
    }
};

QTEST_GUILESS_MAIN(StartupTraceTest)
#include "tst_startuptrace.moc"
