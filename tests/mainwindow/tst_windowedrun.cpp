#include "app/secretstore.h"
#include "app/startuptrace.h"
#include "app/viewerapplication.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/viewerwindows.h"
#include "mainwindow/windowedrun.h"
#include "support/orvexprocess.h"
#include "updates/updateservice.h"
#include "viewer/viewerwelcomepage.h"
#include "viewerwindowstesthelpers.h"

#include <QApplication>
#include <QFile>
#include <QFileOpenEvent>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QUuid>

#include <cstdio>
#include <memory>

using namespace viewer_windows_test;

namespace {

struct TraceLine
{
    QString stage;
    QString path;
    qint64 elapsedMs = 0;
};

QList<TraceLine> readTrace(const QString &path)
{
    QList<TraceLine> lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonObject record = QJsonDocument::fromJson(line).object();
        lines.append({record.value(QStringLiteral("stage")).toString(), record.value(QStringLiteral("path")).toString(),
                      qint64(record.value(QStringLiteral("elapsed_ms")).toDouble())});
    }
    return lines;
}

// The launch stages, without the paints, which come whenever the window is painted.
QStringList launchStages(const QList<TraceLine> &lines)
{
    QStringList stages;
    for (const TraceLine &line : lines) {
        if (line.stage != QLatin1String("welcome_painted") && line.stage != QLatin1String("image_painted"))
            stages << line.stage;
    }
    return stages;
}

const TraceLine *findStage(const QList<TraceLine> &lines, const QString &stage)
{
    for (const TraceLine &line : lines) {
        if (line.stage == stage)
            return &line;
    }
    return nullptr;
}

} // namespace

class WindowedRunTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_settings.isValid());
        widget_test::isolateProgramSettings(m_settings.path());
    }

    void cleanup()
    {
        QSettings().clear();
    }

    void closeEveryWindow_data()
    {
        QTest::addColumn<QString>("windows"); // one letter per window: c closes, r refuses, x closed already
        QTest::addColumn<bool>("quits");
        QTest::addColumn<QString>("closedAfter");
        QTest::newRow("no window") << QString() << true << QString();
        QTest::newRow("all close") << QStringLiteral("cc") << true << QStringLiteral("cc");
        QTest::newRow("second refuses") << QStringLiteral("crc") << false << QStringLiteral("c--");
        QTest::newRow("first refuses") << QStringLiteral("rc") << false << QStringLiteral("--");
        QTest::newRow("closed window skipped") << QStringLiteral("xc") << true << QStringLiteral("cc");
    }

    // The quit handler: every live window in adoption order is asked to close; the first refusal ends the
    // walk, vetoes the quit, and leaves the later windows open.
    void closeEveryWindow()
    {
        QFETCH(QString, windows);
        QFETCH(bool, quits);
        QFETCH(QString, closedAfter);
        // The registry deletes the windows it adopted besides the first (primary) one; the test the rest.
        QList<QPointer<MainWindow>> adopted;
        for (const QChar kind : windows) {
            MainWindow *window = kind == QLatin1Char('r') ? new RefusingWindow : new MainWindow;
            adopted.append(window);
            window->show();
            if (kind == QLatin1Char('x'))
                QVERIFY(window->close());
        }
        auto registry = std::make_unique<ViewerWindows>(adopted.isEmpty() ? nullptr : adopted.first().data());
        for (const QPointer<MainWindow> &window : qAsConst(adopted))
            registry->adopt(window);

        QCOMPARE(windowed_run::closeEveryWindow(*registry), quits);
        QString closed;
        for (const QPointer<MainWindow> &window : qAsConst(adopted))
            closed += window->isClosed() ? QLatin1Char('c') : QLatin1Char('-');
        QCOMPARE(closed, closedAfter);
        for (int i = 0; i < windows.size(); ++i) {
            if (windows.at(i) == QLatin1Char('r'))
                QCOMPARE(static_cast<RefusingWindow *>(adopted.at(i).data())->closeRequests, 1);
        }
        registry.reset();
        for (const QPointer<MainWindow> &window : qAsConst(adopted))
            delete window.data();
    }

    // May the program exit for an install: every live window is asked in order, and the first no wins.
    void mayExitHookAsksEveryWindow()
    {
        updates::UpdateService service;
        MainWindow primary;
        ViewerWindows registry(&primary);
        windowed_run::installUpdateHooks(service, registry);
        QVERIFY(service.m_prepareExit && service.m_saveSession && service.m_clearSession);
        QVERIFY(service.m_prepareExit()); // no window
        registry.adopt(&primary);
        QVERIFY(service.m_prepareExit());
        service.m_saveSession(); // the active window keeps its state; nothing to check without an update
    }

    void discardSessionHookForgetsTheKeptState()
    {
        updates::UpdateService service;
        MainWindow primary;
        ViewerWindows registry(&primary);
        windowed_run::installUpdateHooks(service, registry);
        QSettings().setValue(QStringLiteral("updates/restartSession"), QStringLiteral("{\"path\":\"/a.jpg\"}"));
        QSettings().setValue(QStringLiteral("updates/autoCheck"), true);
        service.m_clearSession();
        QSettings onDisk(QSettings().fileName(), QSettings::IniFormat);
        QVERIFY(!onDisk.contains(QStringLiteral("updates/restartSession")));
        QVERIFY(onDisk.contains(QStringLiteral("updates/autoCheck")));
    }

    void testQuitDelay_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("delay");
        QTest::newRow("unset") << QByteArray() << 0;
        QTest::newRow("milliseconds") << QByteArray("250") << 250;
        QTest::newRow("zero") << QByteArray("0") << 0;
        QTest::newRow("negative") << QByteArray("-5") << 0;
        QTest::newRow("words") << QByteArray("soon") << 0;
    }

    void testQuitDelay()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, delay);
        if (value.isNull())
            qunsetenv("ORVEX_TEST_QUIT_AFTER_MS");
        else
            qputenv("ORVEX_TEST_QUIT_AFTER_MS", value);
        QCOMPARE(windowed_run::testQuitDelay(), delay);
        qunsetenv("ORVEX_TEST_QUIT_AFTER_MS");
    }

    void launch_data()
    {
        QTest::addColumn<QStringList>("arguments"); // "<photo>" is a PNG made for the run
        QTest::addColumn<QStringList>("stages");
        QTest::addColumn<QString>("requested");     // the path of "open_requested", empty = none
        QTest::addColumn<QString>("errorLine");     // a line the standard error must hold, empty = none
        const QStringList start{QStringLiteral("process_entry"), QStringLiteral("application_ready"),
                                QStringLiteral("window_constructed")};
        QTest::newRow("no path") << QStringList() << (start + QStringList{QStringLiteral("window_shown"),
                                                                          QStringLiteral("native_launch_finished")})
                                 << QString() << QString();
        QTest::newRow("photo") << QStringList{QStringLiteral("<photo>")}
                               << (start + QStringList{QStringLiteral("open_requested"), QStringLiteral("window_shown")})
                               << QStringLiteral("<photo>") << QString();
        QTest::newRow("two paths, the first is opened")
            << QStringList{QStringLiteral("<photo>"), QStringLiteral("/nowhere/second.png")}
            << (start + QStringList{QStringLiteral("open_requested"), QStringLiteral("window_shown")})
            << QStringLiteral("<photo>") << QString();
        QTest::newRow("missing path")
            << QStringList{QStringLiteral("/nowhere/photo.png")}
            << (start + QStringList{QStringLiteral("open_requested"), QStringLiteral("window_shown")})
            << QStringLiteral("/nowhere/photo.png") << QStringLiteral("path not found: /nowhere/photo.png\n");
    }

    // The real program, started as a user would with a start-up trace, ended by a quit request through its
    // quit handler: the stages come in launch order, and a shown photo is painted with its path.
    void launch()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, stages);
        QFETCH(QString, requested);
        QFETCH(QString, errorLine);

        QTemporaryDir dir;
        const QString photo = writePhoto(dir, QStringLiteral("photo.png"));
        QVERIFY(!photo.isEmpty());
        for (QString &argument : arguments)
            argument.replace(QLatin1String("<photo>"), photo);
        requested.replace(QLatin1String("<photo>"), photo);
        const bool photoShown = requested == photo && MainWindow().openPath(photo);

        const QString trace = dir.filePath(QStringLiteral("trace.jsonl"));
        QProcessEnvironment environment = orvexprocess::sandbox(dir.path(), dir.filePath(QStringLiteral("settings")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("ORVEX_STARTUP_TRACE"), trace);
        // Long enough for the photo to be decoded and painted.
        environment.insert(QStringLiteral("ORVEX_TEST_QUIT_AFTER_MS"), photoShown ? QStringLiteral("5000") : QStringLiteral("300"));
        const orvexprocess::Result result = orvexprocess::run(arguments, environment, 60000);
        QVERIFY(result.started);
        QCOMPARE(result.exitCode, 0);
        if (!errorLine.isEmpty())
            QVERIFY2(result.standardError.contains(errorLine), qPrintable(result.standardError));

        const QList<TraceLine> lines = readTrace(trace);
        QCOMPARE(launchStages(lines), stages);
        for (int i = 1; i < lines.size(); ++i)
            QVERIFY(lines.at(i).elapsedMs >= lines.at(i - 1).elapsedMs);
        const TraceLine *openRequested = findStage(lines, QStringLiteral("open_requested"));
        QCOMPARE(openRequested != nullptr, !requested.isEmpty());
        if (openRequested)
            QCOMPARE(openRequested->path, QFileInfo(requested).absoluteFilePath());
        if (photoShown) {
            const TraceLine *painted = findStage(lines, QStringLiteral("image_painted"));
            QVERIFY2(painted, "the photo was never painted");
            QCOMPARE(painted->path, QFileInfo(photo).absoluteFilePath());
        }
    }

    // A photo whose name is not UTF-8, given on the command line: the program receives the name's bytes, finds
    // the file and paints it (Linux names are bytes).
    void launchWithANameThatIsNotUtf8()
    {
        QTemporaryDir dir;
        const QString made = writePhoto(dir, QStringLiteral("photo.png"));
        QVERIFY(!made.isEmpty());
        const QByteArray name = QFile::encodeName(dir.path()) + "/photo-\xff\xfe.png";
        QVERIFY(::rename(QFile::encodeName(made).constData(), name.constData()) == 0);

        const QString trace = dir.filePath(QStringLiteral("trace.jsonl"));
        QProcessEnvironment environment = orvexprocess::sandbox(dir.path(), dir.filePath(QStringLiteral("settings")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("ORVEX_STARTUP_TRACE"), trace);
        environment.insert(QStringLiteral("ORVEX_TEST_QUIT_AFTER_MS"), QStringLiteral("5000"));
        // The shell puts the bytes into the argument, as a terminal does.
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"), QStringLiteral("exec \"$1\" \"$2$(printf '\\377\\376').png\""),
                       QStringLiteral("sh"), orvexprocess::programPath(), dir.filePath(QStringLiteral("photo-"))});
        QVERIFY(process.waitForStarted(10000));
        QVERIFY(process.waitForFinished(60000));
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QVERIFY2(!errors.contains(QLatin1String("path not found")), qPrintable(errors));
        QVERIFY2(findStage(readTrace(trace), QStringLiteral("image_painted")), "the photo was never painted");
    }

    // A path that names nothing opens nothing, and the window says so over its empty page.
    void missingPathIsNamedInTheWindow()
    {
        // In a folder that does not exist, with a path short enough to be shown whole whatever the temporary
        // folder is (a long path is shortened in its middle).
        const QString missing = QStringLiteral("/orvex-gone-%1/photo.png").arg(QCoreApplication::applicationPid());
        QVERIFY(!QFileInfo::exists(QFileInfo(missing).path()));
        QString toast;
        QString notice;
        bool welcome = false;
        QTimer::singleShot(0, [&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *window = qobject_cast<MainWindow *>(widget);
                if (!window || !window->toastLabel())
                    continue;
                if (window->toastLabel()->isVisible())
                    toast = window->toastLabel()->text();
                welcome = window->currentFilePathForTest().isEmpty()
                    && window->mediaStack()->currentWidget() == static_cast<QWidget *>(window->welcomePage());
                // The toast goes; the welcome page keeps saying what was not found.
                if (auto *label = window->welcomePage()->findChild<QLabel *>(QStringLiteral("welcomeNotice")))
                    notice = label->isHidden() ? QString() : label->text();
            }
        });
        qputenv("ORVEX_TEST_QUIT_AFTER_MS", "300");
        const int exitCode = windowed_run::run(*static_cast<ViewerApplication *>(qApp), {missing});
        qunsetenv("ORVEX_TEST_QUIT_AFTER_MS");
        QCOMPARE(exitCode, 0);
        QVERIFY(welcome);
        QCOMPARE(toast, QStringLiteral("Nothing was found at %1").arg(missing));
        QCOMPARE(notice, QStringLiteral("Nothing was found at %1").arg(missing));
    }

    // Open-file requests that arrived before the windowed run are replayed, in order, once its handler is
    // installed (before the window is shown); each goes through the registry, and one that opens nothing
    // leaves no window behind.
    void openRequestsBeforeTheRunAreReplayed()
    {
        QTemporaryDir dir;
        const QString notes = writeNotes(dir);
        const QString missing = dir.filePath(QStringLiteral("missing.png"));
        QCoreApplication::postEvent(qApp, new QFileOpenEvent(missing));
        QCoreApplication::postEvent(qApp, new QFileOpenEvent(QUrl::fromLocalFile(notes)));
        QCoreApplication::sendPostedEvents(qApp, QEvent::FileOpen);

        startup_trace::State &trace = startup_trace::state();
        trace.tracePath = dir.filePath(QStringLiteral("trace.jsonl"));
        trace.clock.start();
        qputenv("ORVEX_TEST_QUIT_AFTER_MS", "100");
        const int exitCode = windowed_run::run(*static_cast<ViewerApplication *>(qApp), {});
        qunsetenv("ORVEX_TEST_QUIT_AFTER_MS");
        trace.tracePath.clear();

        QCOMPARE(exitCode, 0);
        const QList<TraceLine> lines = readTrace(dir.filePath(QStringLiteral("trace.jsonl")));
        QCOMPARE(launchStages(lines),
                 (QStringList{QStringLiteral("window_constructed"), QStringLiteral("file_open_received"),
                              QStringLiteral("file_open_received"), QStringLiteral("window_shown"),
                              QStringLiteral("native_launch_finished")}));
        QCOMPARE(lines.at(1).path, missing);
        QCOMPARE(lines.at(2).path, notes);
        QCOMPARE(mainWindowCount(), 0);
        QVERIFY(static_cast<ViewerApplication *>(qApp)->pendingPaths().isEmpty());
    }

    // A key still on its way to the keyring when the program quits (typed, the dialog closed, then quit at
    // once) is written before the run returns, not lost with the process.
    void quitWaitsForTheKeyringWrite()
    {
        if (qEnvironmentVariableIsEmpty("ORVEX_TEST_KEYRING"))
            QSKIP("needs the private keyring session that ./test.sh starts (ORVEX_TEST_KEYRING)");
        SecretStore &store = SecretStore::instance();
        const QString folder = store.useFolder(QString());
        const QString name = QStringLiteral("test/") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        auto restore = qScopeGuard([&] {
            store.remove(name);
            store.useFolder(folder);
        });
        bool answered = false;
        bool saved = false;
        QTimer::singleShot(0, [&] {
            store.writeLater(name, QStringLiteral("sk-QuitRightAfter"), [&](bool ok, SecretStore::Problem) {
                answered = true;
                saved = ok;
            });
            QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit));
        });
        QCOMPARE(windowed_run::run(*static_cast<ViewerApplication *>(qApp), {}), 0);
        QVERIFY(answered);
        QVERIFY(saved);
        // Read back from the keyring itself: nothing is waiting in memory any more.
        QString value;
        QString error;
        QVERIFY2(store.read(name, &value, &error), qPrintable(error));
        QCOMPARE(value, QStringLiteral("sk-QuitRightAfter"));
    }

private:
    QTemporaryDir m_settings;
};

// The windowed run needs the program's own application object.
int main(int argc, char **argv)
{
    ViewerApplication application(argc, argv);
    WindowedRunTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_windowedrun.moc"
