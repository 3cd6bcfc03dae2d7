// The suite's guard against modal dialogs that nobody answers (support/modalguard.h). Its rows that must fail
// run in a child process (fixtures/modalguardchild.cpp) with a short limit; this program reads what the child
// reported and how it ended.

#include "support/modalguard.h"

#include <QApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QtTest>

// Each data row of childRows() starts one child process and judges it from outside, by its log and
// its exit code. A guard failure is a failed test, so if it happened in this program it would fail
// the suite itself.
class TestModalGuard : public QObject
{
    Q_OBJECT

private slots:
    // Every test program with a QApplication has the guard without asking for it; this one too.
    void installedWithoutOptingIn() { QVERIFY(modal_guard::installed()); }

    void childRows_data()
    {
        // These names become the child's command-line arguments, so QtTest runs just those
        // functions there, in that order.
        QTest::addColumn<QStringList>("functions");
        // A QtTest program returns its number of failed tests, so this count is also the exit code
        // expected from the child.
        QTest::addColumn<int>("failures");
        // Each entry: the start of a line of the child's log, then (tab-separated) texts that line must hold.
        QTest::addColumn<QStringList>("lines");

        // QtTest logs a result as class, function and data tag, so this prefix has to match the
        // class name in the child.
        const QString child = QStringLiteral("ModalGuardChild::");
        QTest::newRow("installed in a program built like the tests")
            << QStringList{"guardIsInstalled"} << 0 << QStringList{"PASS   : " + child + "guardIsInstalled()"};
        // The four failures are the four data rows of unawaitedModal; nextRow must still pass. The
        // lines with "returned 0" show that the code after a closed dialog went on running.
        QTest::newRow("an unawaited modal fails its row, named, and the next row runs")
            << QStringList{"unawaitedModal", "nextRow"} << 4
            << QStringList{
                   "FAIL!  : " + child + "unawaitedModal(message dialog) A modal dialog that no ModalWatch awaited "
                       "kept the test waiting\tsaveFailedMessage (QDialog) titled \"Save failed\", saying "
                       "\"Save failed\" \"The disk is full.\"",
                   "QINFO  : " + child + "unawaitedModal(message dialog) the message dialog returned 0",
                   "FAIL!  : " + child + "unawaitedModal(message box) A modal dialog that no ModalWatch awaited\t"
                       "(QMessageBox) titled \"Overwrite?\"\tThe file exists.",
                   "FAIL!  : " + child + "unawaitedModal(file dialog) A modal dialog that no ModalWatch awaited\t"
                       "exportDialog (QFileDialog) titled \"Export frame\"",
                   "FAIL!  : " + child + "unawaitedModal(modal widget) A modal dialog that no ModalWatch awaited\t"
                       "modalPanel (QWidget) titled \"Pick a colour\", saying \"Choose one\"",
                   "QINFO  : " + child + "nextRow() the next row ran",
                   "PASS   : " + child + "nextRow()"};
        QTest::newRow("a modal answered by a ModalWatch is left to it, nested watches too")
            << QStringList{"awaitedByWatch", "nestedWatches"} << 0
            << QStringList{"PASS   : " + child + "awaitedByWatch()", "PASS   : " + child + "nestedWatches()"};
        QTest::newRow("a modal the row shows and checks itself is not hurried")
            << QStringList{"shownAndCheckedByTheRow"} << 0 << QStringList{"PASS   : " + child + "shownAndCheckedByTheRow()"};
        // The failure is charged to laterRow, where the dialog appears, while the row that
        // scheduled it passes. lastRow shows that the run carries on normally afterwards.
        QTest::newRow("a modal showing after its row's watch ended fails the row it shows in")
            << QStringList{"watchRowSchedulesLateDialog", "laterRow", "lastRow"} << 1
            << QStringList{"PASS   : " + child + "watchRowSchedulesLateDialog()",
                           "FAIL!  : " + child + "laterRow() A modal dialog that no ModalWatch awaited kept the test "
                               "waiting\tlateMessage (QDialog) titled \"Save failed\"",
                           "QINFO  : " + child + "laterRow() the late dialog returned 0",
                           "PASS   : " + child + "lastRow()"};
        // Here too the later row fails, so its message has to name leftOpen() as the place where
        // the dialog came from.
        QTest::newRow("a modal left open by its row is closed in the next")
            << QStringList{"leftOpen", "rowAfterLeftOpen", "lastRow"} << 1
            << QStringList{"PASS   : " + child + "leftOpen()",
                           "FAIL!  : " + child + "rowAfterLeftOpen() A modal dialog that no ModalWatch awaited, shown "
                               "in leftOpen(), was still open here and was closed unanswered: leftOpenMessage "
                               "(QDialog)",
                           "PASS   : " + child + "lastRow()"};
    }

    void childRows()
    {
        QFETCH(QStringList, functions);
        QFETCH(int, failures);
        QFETCH(QStringList, lines);

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // insert() replaces any value inherited from the caller, so the child gets this limit of
        // 1000 ms whatever the suite itself runs with.
        environment.insert(QStringLiteral("ORVEX_MODAL_GUARD_MS"), QStringLiteral("1000"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        // Merging puts warnings from standard error into the same text as the test log, so one
        // readAll() gives the full account for a failure message.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral(ORVEX_MODAL_GUARD_CHILD), functions);
        QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
        // Bounded: without the guard the child would wait on its first dialog until it is killed here.
        if (!child.waitForFinished(180000)) {
            // After kill() the second wait lets the process really end, so readAll() holds what it
            // wrote and no running process is left to the QProcess destructor.
            child.kill();
            child.waitForFinished();
            QFAIL(qPrintable("The child still ran after three minutes:\n" + QString::fromUtf8(child.readAll())));
        }
        const QString log = QString::fromUtf8(child.readAll());
        const QStringList logLines = log.split(QLatin1Char('\n'));
        for (const QString &expected : lines) {
            const QStringList parts = expected.split(QLatin1Char('\t'));
            // The order of the lines is not checked: an expected entry passes if some line of the
            // log fits it.
            const bool found = std::any_of(logLines.cbegin(), logLines.cend(), [&parts](const QString &line) {
                if (!line.startsWith(parts.first()))
                    return false;
                // The first part was already matched as the line's start. An entry without a tab
                // leaves an empty range here, for which all_of is true, so its start alone
                // decides.
                return std::all_of(parts.cbegin() + 1, parts.cend(),
                                   [&line](const QString &part) { return line.contains(part); });
            });
            QVERIFY2(found, qPrintable("No line like \"" + parts.join(QStringLiteral(" … ")) + "\" in:\n" + log));
        }
        // This comes before the exit code, which means nothing after a crash.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == failures, qPrintable(QStringLiteral("exit code %1, not %2:\n%3")
                                                              .arg(child.exitCode()).arg(failures).arg(log)));
    }
};

QTEST_MAIN(TestModalGuard)
#include "tst_modalguard.moc"
