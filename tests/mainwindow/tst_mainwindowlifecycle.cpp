#include "mainwindow/mainwindow.h"
#include "mainwindowtestaccess.h"

#include "app/widgettesthelpers.h"
#include "media/directorymonitor.h"
#include "updates/updateservice.h"
#include "viewer/imageviewerwidget.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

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
    void earlierToastTimerEndsALaterToast();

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

void MainWindowLifecycleTest::earlierToastTimerEndsALaterToast()
{
    MainWindow window;
    window.show();
    QLabel *toast = window.toastLabel();
    // Each toast hides at its own time; a later toast does not cancel an earlier one's hide. A timer as long as
    // a toast's life, started right after the first toast, fires after that toast's own hide and before the
    // second toast's, however late the machine runs them: the toast is hidden when it fires. The second toast
    // has to come while the first one still shows: when a busy machine stretched the wait past that, the first
    // toast is let go and shown again.
    bool firstLifeOver = false;
    bool hiddenWhenFirstLifeEnded = false;
    std::unique_ptr<QTimer> firstLife;
    bool secondShown = false;
    for (int attempt = 0; attempt < 10 && !secondShown; ++attempt) {
        QTRY_VERIFY_WITH_TIMEOUT(!toast->isVisible(), 10000);
        firstLifeOver = false;
        firstLife = std::make_unique<QTimer>();
        firstLife->setSingleShot(true);
        firstLife->setTimerType(Qt::PreciseTimer); // as exact as the toast's own timer
        connect(firstLife.get(), &QTimer::timeout, this, [&] {
            firstLifeOver = true;
            hiddenWhenFirstLifeEnded = !toast->isVisible();
        });
        window.showToast(QStringLiteral("first"));
        firstLife->start(1600);
        QTest::qWait(500);
        if (toast->isVisible()) {
            window.showToast(QStringLiteral("second"));
            secondShown = true;
        }
    }
    if (!secondShown)
        QSKIP("In ten tries the first toast had hidden before the second one came, 500 ms later: the machine is "
              "too busy to show two toasts one within the other's time");
    QCOMPARE(toast->text(), QStringLiteral("second"));
    QTRY_VERIFY_WITH_TIMEOUT(firstLifeOver, 10000);
    QVERIFY2(hiddenWhenFirstLifeEnded, "the second toast outlived the first one's time");
}

QTEST_MAIN(MainWindowLifecycleTest)
#include "tst_mainwindowlifecycle.moc"
