#include "mainwindow/mainwindow.h"
#include "mainwindowtestaccess.h"

#include "app/widgettesthelpers.h"
#include "media/directorymonitor.h"
#include "updates/updateservice.h"
#include "viewer/imageviewerwidget.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class MainWindowLifecycleTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void closeChecks_data();
    void closeChecks();
    void onlyTheLastWindowAsksTheUpdateService();
    void closedWindowIgnoresFolderChanges();
    void secondCloseIsAcceptedAtOnce();
    void toastIsCentredBelowTheMediaTop();
    void toastShowsTextAsItIs();
    void replacingToastGetsItsOwnFullTime();
    void longerToastStaysLonger_data();
    void longerToastStaysLonger();

private:
    QTemporaryDir m_settings;
};

void MainWindowLifecycleTest::initTestCase()
{
    QVERIFY(m_settings.isValid());
    widget_test::isolateSettings(m_settings.path());
}

void MainWindowLifecycleTest::closeChecks_data()
{
    QTest::addColumn<bool>("lastWindow");
    QTest::addColumn<bool>("hasService");
    QTest::addColumn<bool>("prepare");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QString>("calls");   // p = prepareForClose, c = confirmDiscardEdits, a = abortPreparedInstall

    QTest::newRow("last window, install being prepared") << true << true << false << true << false << "p";
    QTest::newRow("one of two windows, install being prepared") << false << true << false << true << true << "c";
    QTest::newRow("last window, service agrees") << true << true << true << true << true << "pc";
    QTest::newRow("edits kept abort the prepared install") << true << true << true << false << false << "pca";
    QTest::newRow("edits kept without a service") << true << false << true << false << false << "c";
    QTest::newRow("no service, nothing to keep") << true << false << true << true << true << "c";
}

void MainWindowLifecycleTest::closeChecks()
{
    QFETCH(bool, lastWindow);
    QFETCH(bool, hasService);
    QFETCH(bool, prepare);
    QFETCH(bool, confirm);
    QFETCH(bool, allowed);
    QFETCH(QString, calls);

    QString made;
    CloseChecks checks;
    checks.lastWindow = lastWindow;
    checks.confirmDiscardEdits = [&] {
        made += QLatin1Char('c');
        return confirm;
    };
    if (hasService) {
        checks.prepareForClose = [&] {
            made += QLatin1Char('p');
            return prepare;
        };
        checks.abortPreparedInstall = [&] { made += QLatin1Char('a'); };
    }
    QCOMPARE(MainWindow::closeAllowed(checks), allowed);
    QCOMPARE(made, calls);
}

void MainWindowLifecycleTest::onlyTheLastWindowAsksTheUpdateService()
{
    updates::UpdateService service;
    MainWindow first;
    MainWindow second;
    first.show();
    second.show();
    QVERIFY(first.close());
    QVERIFY(first.isClosed());
    QVERIFY(second.close());   // the service of this build agrees
    QVERIFY(second.isClosed());
}

void MainWindowLifecycleTest::closedWindowIgnoresFolderChanges()
{
    MainWindow window;
    window.show();
    const quint64 generation = window.openGeneration();
    QVERIFY(window.close());
    QVERIFY(window.openGeneration() > generation);   // results under way are stale now
    QMetaObject::invokeMethod(MainWindowTestAccess::directoryMonitor(window), "changed");
    QVERIFY(!MainWindowTestAccess::directoryRefreshTimer(window)->isActive());
}

void MainWindowLifecycleTest::secondCloseIsAcceptedAtOnce()
{
    MainWindow window;
    window.show();
    QVERIFY(window.close());
    const quint64 generation = window.openGeneration();
    window.show();
    QVERIFY(window.close());
    QCOMPARE(window.openGeneration(), generation);   // the protocol did not run again
}

void MainWindowLifecycleTest::toastIsCentredBelowTheMediaTop()
{
    MainWindow window;
    window.resize(900, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.showToast(QStringLiteral("Saved"));
    QLabel *toast = window.toastLabel();
    QVERIFY(toast->isVisible());
    QCOMPARE(toast->x(), (window.width() - toast->width()) / 2);
    QCOMPARE(toast->y(), window.mediaStack()->mapTo(&window, QPoint(0, 0)).y() + 14);
    const QPoint placed = toast->pos();
    window.resize(1000, 650);
    QApplication::processEvents();
    QCOMPARE(toast->pos(), placed);   // not re-centred while it shows
}

void MainWindowLifecycleTest::toastShowsTextAsItIs()
{
    MainWindow window;
    window.show();
    const QString name = QStringLiteral("Cannot open <b>photo</b>.jpg");
    window.showToast(name);
    QCOMPARE(window.toastLabel()->text(), name);
    QCOMPARE(window.toastLabel()->textFormat(), Qt::PlainText);
}

namespace {

// The time from start() to the toast's next hide, in milliseconds; -1 until it hid.
// A short toast stays 1.6 s. Its timer may fire up to 5 % early, and the event loop keeps time in whole
// milliseconds, so the hide can be seen up to one more millisecond early.
constexpr int kShortToastEarliestMs = 1600 * 95 / 100 - 1;

class ToastHideClock : public QObject
{
public:
    explicit ToastHideClock(QLabel *toast)
        : m_toast(toast)
    {
        toast->installEventFilter(this);
    }
    void start()
    {
        hiddenAfterMs = -1;
        m_clock.start();
    }
    qint64 hiddenAfterMs = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_toast && event->type() == QEvent::Hide && m_clock.isValid() && hiddenAfterMs < 0)
            hiddenAfterMs = m_clock.elapsed();
        return false;
    }

private:
    QLabel *m_toast;
    QElapsedTimer m_clock;
};

} // namespace

// A toast that replaces another one shows for its own full time: the earlier toast's time does not end it.
void MainWindowLifecycleTest::replacingToastGetsItsOwnFullTime()
{
    MainWindow window;
    window.show();
    QLabel *toast = window.toastLabel();
    ToastHideClock clock(toast);
    window.showToast(QStringLiteral("first"));
    bool replaced = false;
    QTimer::singleShot(1000, &window, [&] {
        // On a busy machine the first toast may be gone already; the second one is timed all the same.
        window.showToast(QStringLiteral("second"));
        clock.start();
        replaced = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(replaced && clock.hiddenAfterMs >= 0, 20000);
    QCOMPARE(toast->text(), QStringLiteral("second"));
    QVERIFY2(clock.hiddenAfterMs >= kShortToastEarliestMs, qPrintable(QString::number(clock.hiddenAfterMs)));
}

void MainWindowLifecycleTest::longerToastStaysLonger_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("atLeastMs");
    QTest::newRow("a few words") << 12 << kShortToastEarliestMs;
    // Notices of what a save left out run to about ninety characters: several seconds to read them.
    QTest::newRow("ninety characters") << 90 << 5000;
}

void MainWindowLifecycleTest::longerToastStaysLonger()
{
    QFETCH(int, length);
    QFETCH(int, atLeastMs);
    MainWindow window;
    window.show();
    ToastHideClock clock(window.toastLabel());
    QString text;
    while (text.size() < length)
        text += QStringLiteral("word ");
    text.truncate(length);
    clock.start();
    window.showToast(text);
    QTRY_VERIFY_WITH_TIMEOUT(clock.hiddenAfterMs >= 0, 30000);
    QVERIFY2(clock.hiddenAfterMs >= atLeastMs, qPrintable(QString::number(clock.hiddenAfterMs)));
}

QTEST_MAIN(MainWindowLifecycleTest)
#include "tst_mainwindowlifecycle.moc"
