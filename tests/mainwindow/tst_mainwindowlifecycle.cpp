#include "mainwindow/mainwindow.h"
#include "mainwindow/windowlanguage.h"
#include "mainwindowtestaccess.h"
#include "toasttesthelpers.h"

#include "app/uilanguage.h"
#include "app/widgettesthelpers.h"
#include "media/directorymonitor.h"
#include "updates/updateservice.h"
#include "viewer/imageviewerwidget.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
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
    void toastStaysInsideTheWindow_data();
    void toastStaysInsideTheWindow();
    void toastFollowsAWindowMadeNarrower();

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
    QTest::addColumn<QString>("piece");
    QTest::addColumn<int>("atLeastMs");
    QTest::newRow("a few words") << 12 << "word " << kShortToastEarliestMs;
    // Notices of what a save left out run to about ninety characters: several seconds to read them.
    QTest::newRow("ninety characters") << 90 << "word " << 5000;
    // Forty characters of Chinese, Japanese or Korean say what some hundred Latin ones say, and are read at
    // a pace of their own: they stay about as long.
    QTest::newRow("forty Chinese characters") << 40 << QStringLiteral("照片已移到废纸篓，") << 5000;
    QTest::newRow("forty Japanese characters") << 40 << QStringLiteral("ゴミ箱に移動しました。") << 5000;
    QTest::newRow("forty Korean characters") << 40 << QStringLiteral("휴지통으로 이동했습니다. ") << 5000;
}

void MainWindowLifecycleTest::longerToastStaysLonger()
{
    QFETCH(int, length);
    QFETCH(QString, piece);
    QFETCH(int, atLeastMs);
    MainWindow window;
    window.show();
    ToastHideClock clock(window.toastLabel());
    QString text;
    while (text.size() < length)
        text += piece;
    text.truncate(length);
    clock.start();
    window.showToast(text);
    QTRY_VERIFY_WITH_TIMEOUT(clock.hiddenAfterMs >= 0, 30000);
    QVERIFY2(clock.hiddenAfterMs >= atLeastMs, qPrintable(QString::number(clock.hiddenAfterMs)));
}

namespace {

// A path of 180 characters in folders whose names a line may break after.
QString longPath()
{
    QString path = QStringLiteral("/home/me/Pictures");
    for (int i = 1; path.size() < 170; ++i)
        path += QStringLiteral("/holiday-album-%1").arg(i);
    path = path.left(170) + QStringLiteral("/photo.png");
    return path;
}

// A name no line can break: it is cut in its middle.
QString unbreakablePath()
{
    return QStringLiteral("/home/me/") + QString(200, QLatin1Char('x')) + QStringLiteral(".png");
}

// What a save that left much out says, in the interface language.
QString metadataNotice()
{
    const auto editor = [](const char *text) { return QCoreApplication::translate("ImageEditorWidget", text); };
    return editor("Image saved.") + QLatin1Char(' ')
        + editor("Not kept, as this file type cannot hold it: %1.").arg(QStringLiteral("EXIF, XMP, ICC, date:modify"))
        + QLatin1Char(' ') + editor("Colours are stored with 8 bits per channel; the original had 16.");
}

} // namespace

// A toast of any length stays inside the window: it wraps to the width the window has, and a name too long
// for a line is cut in its middle, its start and its suffix left.
void MainWindowLifecycleTest::toastStaysInsideTheWindow_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("kind");
    for (const char *language : {"en-US", "de-DE", "ja-JP", "fr-FR", "zh-TW"}) {
        for (const int width : {480, 810, 1024, 1280}) {
            for (const char *kind : {"missing path", "unbreakable name", "metadata notice"})
                QTest::addRow("%s %d %s", language, width, kind) << QString::fromLatin1(language) << width << QString::fromLatin1(kind);
        }
    }
}

void MainWindowLifecycleTest::toastStaysInsideTheWindow()
{
    QFETCH(QString, language);
    QFETCH(int, width);
    QFETCH(QString, kind);
    const WindowLanguage windowLanguage(language);
    MainWindow window;
    QCOMPARE(window.language(), language);
    window.resize(width, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.width(), width);

    QString text;
    if (kind == QLatin1String("missing path"))
        text = MainWindow::tr("Nothing was found at %1").arg(longPath());
    else if (kind == QLatin1String("unbreakable name"))
        text = MainWindow::tr("Nothing was found at %1").arg(unbreakablePath());
    else
        text = metadataNotice();
    window.showToast(text);
    QLabel *toast = window.toastLabel();
    QVERIFY(widget_test::saveScreen(window.grab(), QStringLiteral("mainwindow_toast_%1_%2_%3")
                                                       .arg(language).arg(width).arg(kind).replace(QLatin1Char(' '), QLatin1Char('_'))));
    const QStringList problems = toast_test::problems(window);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1String("; ")) + QStringLiteral(": ") + toast->text()));
    if (kind == QLatin1String("unbreakable name")) {
        // Cut in the middle: the sentence, the start of the name and its suffix stay.
        const QString shown = toast->text();
        QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("/home/me/xxxx")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("xxxx.png")), qPrintable(shown));
        QVERIFY2(shown.startsWith(text.left(text.indexOf(QStringLiteral("/home/me/")))), qPrintable(shown));
    } else {
        QCOMPARE(toast->text(), text);
    }
}

// A window made too narrow for the toast it shows fits the toast to its new width.
void MainWindowLifecycleTest::toastFollowsAWindowMadeNarrower()
{
    MainWindow window;
    window.resize(1280, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.showToast(MainWindow::tr("Nothing was found at %1").arg(longPath()));
    QVERIFY(toast_test::problems(window).isEmpty());
    window.resize(480, 600);
    QTRY_COMPARE(window.width(), 480);
    const QStringList problems = toast_test::problems(window);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1String("; "))));
}

QTEST_MAIN(MainWindowLifecycleTest)
#include "tst_mainwindowlifecycle.moc"
