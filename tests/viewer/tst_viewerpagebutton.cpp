/*
 * Tests a fixed 52 px icon button both as a child of a page and as a floating window of its own.
 * Geometry and window flags are read back from the built widget, while colours are read from
 * pixels of a grab, which runs the paint code without showing the button. Each test builds its own
 * button, so they share none.
 */
#include "viewer/viewerpagebutton.h"

#include "app/widgettesthelpers.h"

#include <QtTest>

using namespace widget_test;

class TestViewerPageButton : public QObject
{
    Q_OBJECT
private slots:
    void construction();
    void floatingWindow();
    void backgrounds_data();
    void backgrounds();
    void iconIsDrawnUnchanged();
};

void TestViewerPageButton::construction()
{
    QWidget page;
    ViewerPageButton button(QStringLiteral(":/icons/arrow_left.svg"), &page);
    QCOMPARE(button.size(), QSize(52, 52));
    QCOMPARE(button.minimumSize(), QSize(52, 52));
    QCOMPARE(button.maximumSize(), QSize(52, 52));
    QCOMPARE(button.iconSize(), QSize(28, 28));
    QCOMPARE(button.focusPolicy(), Qt::NoFocus);
    QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(button.autoRaise());
    QVERIFY(!button.isWindow());
}

void TestViewerPageButton::floatingWindow()
{
    QWidget owner;
    ViewerPageButton button(QStringLiteral(":/icons/arrow_right.svg"), &owner, true);
    QVERIFY(button.isWindow());
    const Qt::WindowFlags flags = button.windowFlags();
    // Qt::Tool is made of several bits, one of them shared with Qt::Window, so the type bits are
    // compared whole; a plain & would also pass for an ordinary window.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(flags & Qt::FramelessWindowHint);
    QVERIFY(flags & Qt::WindowDoesNotAcceptFocus);
    QVERIFY(flags & Qt::NoDropShadowWindowHint);
    QVERIFY(button.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(button.testAttribute(Qt::WA_ShowWithoutActivating));
}

void TestViewerPageButton::backgrounds_data()
{
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<bool>("down");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("resting") << false << false << QColor(30, 30, 30, 150);
    QTest::newRow("hovered") << true << false << QColor(60, 60, 60, 190);
    QTest::newRow("pressed") << true << true << QColor(80, 80, 80, 220);
}

void TestViewerPageButton::backgrounds()
{
    QFETCH(bool, hovered);
    QFETCH(bool, down);
    QFETCH(QColor, expected);
    ViewerPageButton button(QStringLiteral(":/icons/arrow_left.svg"), nullptr, true);
    // Stands in for a real pointer: QWidget::underMouse() reads this attribute.
    button.setAttribute(Qt::WA_UnderMouse, hovered);
    button.setDown(down);
    const QImage image = button.grab().toImage();
    // The 28 px icon, centred in 52 px, starts at x = (52 - 28) / 2 = 12, so x = 8 at mid-height
    // shows background alone.
    const QColor inside = image.pixelColor(8, 26);
    QVERIFY2(near(inside, expected, 2) && qAbs(inside.alpha() - expected.alpha()) <= 2, describe(inside, expected));
    // The corners lie outside the 22 px rounding.
    QCOMPARE(image.pixelColor(1, 1).alpha(), 0);
    if (!hovered)
        QVERIFY(saveScreen(QPixmap::fromImage(image), QStringLiteral("viewer_page_button")));
}

void TestViewerPageButton::iconIsDrawnUnchanged()
{
    // The left chevron's tip lies at (8, 12) of its 24-unit drawing: (12 + 8 x 28/24, 12 + 12 x 28/24).
    ViewerPageButton button(QStringLiteral(":/icons/arrow_left.svg"), nullptr, true);
    const QImage image = button.grab().toImage();
    const QColor tip = image.pixelColor(22, 26);
    // The resting background is a neutral grey too, at about 30, so the threshold of 150 is what
    // tells the icon from it; equal channels rule out a tint.
    QVERIFY2(tip.red() > 150 && tip.red() == tip.green() && tip.green() == tip.blue(), describe(tip, QColor("#f0f0f0")));
}

QTEST_MAIN(TestViewerPageButton)
#include "tst_viewerpagebutton.moc"
