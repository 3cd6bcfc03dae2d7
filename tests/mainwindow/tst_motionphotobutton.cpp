/*
 * Builds the button alone or in a plain parent widget and checks its starting properties, its
 * angle, its timer and its painted pixels. The looks are table-driven: states_data() lists six
 * states in two themes, twelve rows, and states() paints one row, saves the picture and searches
 * it for the expected colours. The theme mode is shared, so each row sets it before building its
 * button. Spinner steps are made by hand, which keeps the angle independent of real time.
 */
#include "mainwindow/motionphotobutton.h"

#include "app/viewertheme.h"
#include "app/widgettesthelpers.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The Live button on its own: its arc clock, what stops it, and how each state looks in both themes.
class MotionPhotoButtonTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void builtHiddenWithItsPlaceInTheTitleBar();
    void spinnerTurnsTwelveDegreesPerTick();
    void hidingStopsTheSpinner();
    void states_data();
    void states();

private:
    QTemporaryDir m_settings;
};

void MotionPhotoButtonTest::initTestCase()
{
    QVERIFY(m_settings.isValid());
    widget_test::isolateSettings(m_settings.path());
}

void MotionPhotoButtonTest::builtHiddenWithItsPlaceInTheTitleBar()
{
    // Declared before the button, so the button is destroyed first and leaves its parent; the
    // other way round the parent would delete an object on the stack.
    QWidget bar;
    MotionPhotoButton button(&bar);
    QCOMPARE(button.objectName(), QStringLiteral("motionPhotoLiveButton"));
    QVERIFY(button.isHidden());
    QCOMPARE(button.size(), QSize(76, 36));
    // Equal limits fix the size, so a layout can neither stretch nor squeeze the button.
    QCOMPARE(button.minimumSize(), button.maximumSize());
    QVERIFY(button.isCheckable());
    QVERIFY(button.testAttribute(Qt::WA_LayoutUsesWidgetRect));
    QCOMPARE(button.focusPolicy(), Qt::StrongFocus);
    QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
    // At 12 degrees per tick a full turn takes 30 ticks of 40 ms, or 1.2 s.
    QCOMPARE(button.spinTimer()->interval(), 40);
    QVERIFY(!button.spinTimer()->isActive());
}

void MotionPhotoButtonTest::spinnerTurnsTwelveDegreesPerTick()
{
    MotionPhotoButton button;
    QCOMPARE(button.angle(), 0);
    button.advanceSpinner();
    QCOMPARE(button.angle(), 12);
    // Starts at 1 because one step is already made: 29 more give 30 x 12 = 360, which must wrap to
    // 0.
    for (int i = 1; i < 30; ++i)
        button.advanceSpinner();
    QCOMPARE(button.angle(), 0);
}

void MotionPhotoButtonTest::hidingStopsTheSpinner()
{
    QWidget bar;
    MotionPhotoButton button(&bar);
    button.show();
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    button.setBusy(true);
    // Started directly, so the check does not depend on whether setBusy() starts the timer.
    button.spinTimer()->start();
    button.hide();
    QVERIFY(!button.spinTimer()->isActive());

    button.show();
    button.spinTimer()->start();
    // Only the parent is hidden here; the button gets a hide event without a hide() call of its
    // own, and that must stop the timer too.
    bar.hide();
    QVERIFY(!button.spinTimer()->isActive());
}

void MotionPhotoButtonTest::states_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("dark");
    for (const char *state : {"idle", "hovered", "pressed", "checked", "busy", "playing"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1 dark").arg(QLatin1String(state)))) << QString::fromLatin1(state)
                                                                                      << true;
        QTest::newRow(qPrintable(QStringLiteral("%1 light").arg(QLatin1String(state)))) << QString::fromLatin1(state)
                                                                                       << false;
    }
}

void MotionPhotoButtonTest::states()
{
    QFETCH(QString, state);
    QFETCH(bool, dark);
    viewer_theme::setMode(dark ? QStringLiteral("dark") : QStringLiteral("light"));
    QWidget bar;
    // The same size as the button, which sits at its corner, so picture coordinates are the
    // button's own.
    bar.setFixedSize(76, 36);
    QPalette palette = bar.palette();
    palette.setColor(QPalette::Window, QColor(dark ? QStringLiteral("#3b3b3d") : QStringLiteral("#f2f2f2")));
    bar.setPalette(palette);
    bar.setAutoFillBackground(true);
    MotionPhotoButton button(&bar);
    button.setText(QStringLiteral("Live"));
    button.show();
    // Set by hand, as no pointer rests on the button during the test.
    if (state == QLatin1String("hovered"))
        button.setAttribute(Qt::WA_UnderMouse, true);
    if (state == QLatin1String("pressed"))
        button.setDown(true);
    // "checked", "busy" and "playing" are all checked states; the last two add to it.
    if (state != QLatin1String("idle") && state != QLatin1String("hovered") && state != QLatin1String("pressed"))
        button.setChecked(true);
    if (state == QLatin1String("busy")) {
        button.setBusy(true);
        // Five steps put the arc at 60 degrees, the same in each run.
        for (int i = 0; i < 5; ++i)
            button.advanceSpinner();
    }
    button.setPlaying(state == QLatin1String("playing"));

    const QImage image = bar.grab().toImage();
    const QString name = QStringLiteral("motionphotobutton_%1_%2").arg(state, QLatin1String(dark ? "dark" : "light"));
    QVERIFY(widget_test::saveScreen(QPixmap::fromImage(image), name));

    // Checked states draw in the accent; the others in the theme's grey ink, and the pressed and hovered
    // backgrounds fill the inset rectangle.
    const QColor accent = viewer_theme::accentStorage();
    const QColor ink(dark ? QStringLiteral("#dddddd") : QStringLiteral("#555555"));
    bool hasAccent = false;
    bool hasInk = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            // One pixel close to the colour is enough, since smoothed edges mix it with the
            // background.
            hasAccent = hasAccent || widget_test::near(colour, accent, 6);
            hasInk = hasInk || widget_test::near(colour, ink, 6);
        }
    }
    // Each colour is tested both ways: "busy" must show the accent and no ink, "idle" the ink and
    // no accent.
    QCOMPARE(hasAccent, button.isChecked());
    QCOMPARE(hasInk, !button.isChecked());
    if (state == QLatin1String("hovered") || state == QLatin1String("pressed")) {
        const char *fill = dark ? (state == QLatin1String("pressed") ? "#505052" : "#48484a")
                                : (state == QLatin1String("pressed") ? "#d0d0d0" : "#e2e2e2");
        // The narrow tolerance keeps the two fills apart: in the dark theme #48484a and #505052
        // differ by only 8 in each channel.
        QVERIFY(widget_test::near(image.pixelColor(8, 8), QColor(QLatin1String(fill)), 2));
    }
}

QTEST_MAIN(MotionPhotoButtonTest)
#include "tst_motionphotobutton.moc"
