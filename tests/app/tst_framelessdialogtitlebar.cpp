/*
 * Shows a frameless dialog carrying its own title bar and checks the bar's layout, its close
 * button and how dragging it moves the dialog. Each test builds its own TitledDialog, so no state
 * passes between tests. Mouse input is sent straight to the bar in global coordinates, and the
 * outcome is read from the dialog's position, size or signals. Tests that depend on a position or
 * size first wait until the window is exposed.
 */
#include "app/framelessdialogtitlebar.h"

#include "widgettesthelpers.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace widget_test;

namespace {

// The dialog is held by value and owns the layout, the bar and the label through Qt parenting, so
// `bar` is a plain pointer that must not be deleted and dies with the dialog.
struct TitledDialog
{
    QDialog dialog;
    FramelessDialogTitleBar *bar;

    explicit TitledDialog(const QString &title)
    {
        auto *layout = new QVBoxLayout(&dialog);
        // Without margins the bar spans the full dialog width, which is what lets structure()
        // expect exactly (0, 0, 400, 40).
        layout->setContentsMargins(0, 0, 0, 0);
        bar = new FramelessDialogTitleBar(&dialog, title);
        layout->addWidget(bar);
        layout->addWidget(new QLabel(QStringLiteral("Body"), &dialog));
        dialog.resize(400, 200);
    }
};

} // namespace

class TestFramelessDialogTitleBar : public QObject
{
    Q_OBJECT
private slots:
    void structure();
    void closeButtonRejects();
    void dragMovesTheDialog();
    void pressOnFrameCornerDoesNotDrag();
    void dialogStillGetsItsEvents();
};

void TestFramelessDialogTitleBar::structure()
{
    TitledDialog t(QStringLiteral("Settings"));
    FramelessDialogTitleBar *bar = t.bar;
    // The object names stay the same whatever the title is: closeButtonRejects() uses the title
    // "Closing" and still finds "settingsTitleCloseButton".
    QCOMPARE(bar->objectName(), QStringLiteral("settingsTitleBar"));
    QCOMPARE(bar->parentWidget(), &t.dialog);
    QCOMPARE(bar->minimumHeight(), 40);
    QCOMPARE(bar->maximumHeight(), 40);

    auto *layout = qobject_cast<QHBoxLayout *>(bar->layout());
    QVERIFY(layout);
    QCOMPARE(layout->contentsMargins(), QMargins(12, 0, 0, 0));
    QCOMPARE(layout->spacing(), 8);
    // The five items are a 90 px spacer, a stretch, the title, a stretch and another 90 px spacer.
    // The equal ends keep the title centred, while the icon and the close button stay outside the
    // layout.
    QCOMPARE(layout->count(), 5);
    QCOMPARE(layout->itemAt(0)->spacerItem()->sizeHint().width(), 90);
    QVERIFY(layout->itemAt(1)->spacerItem());
    QVERIFY(layout->itemAt(3)->spacerItem());
    QCOMPARE(layout->itemAt(4)->spacerItem()->sizeHint().width(), 90);

    auto *title = bar->findChild<QLabel *>(QStringLiteral("settingsWindowTitle"));
    QCOMPARE(layout->itemAt(2)->widget(), title);
    QCOMPARE(title->text(), QStringLiteral("Settings"));
    QCOMPARE(title->styleSheet(), QStringLiteral("background: transparent; border: none;"));

    auto *icon = bar->findChild<QLabel *>(QStringLiteral("settingsTitleIcon"));
    QVERIFY(icon);
    QVERIFY(icon->isHidden());
    QCOMPARE(icon->size(), QSize(18, 18));
    QCOMPARE(layout->indexOf(icon), -1);
    QVERIFY2(!icon->pixmap(Qt::ReturnByValue).isNull(), "the application icon resource is loaded");

    auto *close = bar->findChild<QPushButton *>(QStringLiteral("settingsTitleCloseButton"));
    QVERIFY(close);
    QVERIFY(close->isHidden());
    QCOMPARE(close->text(), QStringLiteral("×"));
    QCOMPARE(close->size(), QSize(46, 40));
    QCOMPARE(close->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(layout->indexOf(close), -1);

    t.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.dialog));
    QCOMPARE(bar->geometry(), QRect(0, 0, 400, 40));
    // No window manager draws a frame here: the bar's own close button shows at its right end.
    QTRY_VERIFY(close->isVisible());
    QCOMPARE(close->geometry(), QRect(400 - 46, 0, 46, 40));
    // Centred between the two stretches, inside the 12 px left margin.
    QVERIFY(qAbs(title->geometry().center().x() - (12 + 400) / 2) <= 1);
}

void TestFramelessDialogTitleBar::closeButtonRejects()
{
    TitledDialog t(QStringLiteral("Closing"));
    QSignalSpy rejected(&t.dialog, &QDialog::rejected);
    t.dialog.show();
    // click() emits synchronously, so the rejection can be counted at once without waiting for the
    // window.
    t.bar->findChild<QPushButton *>(QStringLiteral("settingsTitleCloseButton"))->click();
    QCOMPARE(rejected.count(), 1);
}

void TestFramelessDialogTitleBar::dragMovesTheDialog()
{
    TitledDialog t(QStringLiteral("Drag me"));
    t.dialog.move(200, 150);
    t.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.dialog));
    // Read after exposure, because the window system may place the window elsewhere than move()
    // asked.
    const QPoint start = t.dialog.pos();
    const QPoint pressAt = t.bar->mapToGlobal(QPoint(150, 20));

    sendMouse(t.bar, QEvent::MouseButtonPress, pressAt, Qt::LeftButton, Qt::LeftButton);
    sendMouse(t.bar, QEvent::MouseMove, pressAt + QPoint(-40, 25), Qt::NoButton, Qt::LeftButton);
    QTRY_COMPARE(t.dialog.pos(), start + QPoint(-40, 25));
    // Offsets count from the press, not from the previous move: after (-40, 25) this step ends at
    // start + (10, 5), not at start + (-30, 30).
    sendMouse(t.bar, QEvent::MouseMove, pressAt + QPoint(10, 5), Qt::NoButton, Qt::LeftButton);
    QTRY_COMPARE(t.dialog.pos(), start + QPoint(10, 5));

    sendMouse(t.bar, QEvent::MouseButtonRelease, pressAt + QPoint(10, 5), Qt::LeftButton, Qt::NoButton);
    // This move still reports the left button as held, so the dialog stays put only if the release
    // itself ended the drag.
    sendMouse(t.bar, QEvent::MouseMove, pressAt + QPoint(90, 90), Qt::NoButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(t.dialog.pos(), start + QPoint(10, 5));
}

void TestFramelessDialogTitleBar::pressOnFrameCornerDoesNotDrag()
{
    TitledDialog t(QStringLiteral("Corner"));
    t.dialog.move(200, 150);
    t.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.dialog));
    const QPoint start = t.dialog.pos();
    // A press exactly on the frame's top-left pixel stores the offset (0, 0), which means "no drag".
    const QPoint corner = t.dialog.frameGeometry().topLeft();
    sendMouse(t.bar, QEvent::MouseButtonPress, corner, Qt::LeftButton, Qt::LeftButton);
    sendMouse(t.bar, QEvent::MouseMove, corner + QPoint(30, 30), Qt::NoButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(t.dialog.pos(), start);
}

void TestFramelessDialogTitleBar::dialogStillGetsItsEvents()
{
    // The bar watches its dialog but never consumes the dialog's events.
    TitledDialog t(QStringLiteral("Events"));
    t.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.dialog));
    t.dialog.resize(520, 260);
    QTRY_COMPARE(t.dialog.size(), QSize(520, 260));
    // The width follows through the layout, which shows that the dialog handled its own resize
    // event.
    QCOMPARE(t.bar->width(), 520);
    t.dialog.showMaximized();
    QTRY_VERIFY(t.dialog.windowState() & Qt::WindowMaximized);
    QTest::qWait(1);   // the deferred re-configuration runs one turn later without trouble
}

QTEST_MAIN(TestFramelessDialogTitleBar)
#include "tst_framelessdialogtitlebar.moc"
