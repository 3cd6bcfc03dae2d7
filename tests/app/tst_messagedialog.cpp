/*
 * Checks the message dialog's layout, result codes, dragging, placement and colours. Most tests
 * build a dialog on the stack and call show(), which returns at once; the static information()
 * call blocks in its own modal loop and is answered by a hook armed beforehand. Theme mode and
 * accent are shared by the whole process, so they are put back to dark and green after each test.
 * Drags are sent as single mouse events with explicit global positions and button states, because
 * the tests vary both.
 */
#include "app/messagedialog.h"

#include "app/framelessdialogtitlebar.h"
#include "app/viewertheme.h"
#include "widgettesthelpers.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

using namespace widget_test;

// A slot ending in _data supplies the rows for the test of the same name, which then runs once per
// row.
class TestMessageDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void structure();
    void emptyTextShowsHeadingOnly();
    void actionsEndWithTheirResult();
    void textParagraphsArePlain();
    void informationEndsEveryWay_data();
    void informationEndsEveryWay();
    void dragging_data();
    void dragging();
    void releasedButtonEndsDrag();
    void showCentresOnParent();
    void showWithoutParentKeepsPosition();
    void widthCanBeOverridden();
    void paintsThemeAndAccent();

private:
    // A member, so that the directory lasts until the test object is destroyed.
    QTemporaryDir m_settingsDir;
};

// The storage functions return references, so these assignments set mode and accent directly,
// without going through setMode or saveAccent.
void TestMessageDialog::initTestCase()
{
    isolateSettings(m_settingsDir.path());
    viewer_theme::modeStorage() = QStringLiteral("dark");
    viewer_theme::accentStorage() = QColor(QStringLiteral("#47b571"));
}

// Runs after each test function and row, failed ones included. paintsThemeAndAccent ends with a
// blue accent, which would otherwise carry over.
void TestMessageDialog::cleanup()
{
    viewer_theme::modeStorage() = QStringLiteral("dark");
    viewer_theme::accentStorage() = QColor(QStringLiteral("#47b571"));
}

// Pins down the widget tree and its measurements: title bar, content and footer stacked without
// gaps. The object names matter as much as the sizes, since other tests find the widgets by them.
void TestMessageDialog::structure()
{
    MessageDialog dialog(nullptr, QStringLiteral("Delete file?"), QStringLiteral("It goes to the trash."));
    QCOMPARE(dialog.objectName(), QStringLiteral("messageDialog"));
    QCOMPARE(dialog.property("messageSurface").toBool(), true);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Delete file?"));
    QVERIFY(!dialog.windowIcon().isNull());
    QVERIFY(dialog.isModal());
    const Qt::WindowFlags flags = dialog.windowFlags();
    for (Qt::WindowType hint : {Qt::WindowTitleHint, Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                                Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint})
        QVERIFY(flags.testFlag(hint));
    // windowType() strips the hints and leaves the bare type, which must be Window and not Dialog.
    // The frameless flag must be absent even though the dialog brings a title bar of its own.
    QCOMPARE(dialog.windowType(), Qt::Window);
    QVERIFY(!flags.testFlag(Qt::FramelessWindowHint));
    // Equal minimum and maximum amount to a fixed width; 480 is the default that
    // widthCanBeOverridden replaces.
    QCOMPARE(dialog.minimumWidth(), 480);
    QCOMPARE(dialog.maximumWidth(), 480);
    QVERIFY(!dialog.property("orvexDarkStyle").toString().isEmpty());

    // The cast doubles as a type check: another kind of layout gives null and fails on the next
    // line.
    auto *root = qobject_cast<QVBoxLayout *>(dialog.layout());
    QVERIFY(root);
    QCOMPARE(root->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(root->spacing(), 0);
    QCOMPARE(root->count(), 3);
    auto *bar = dynamic_cast<FramelessDialogTitleBar *>(root->itemAt(0)->widget());
    QVERIFY(bar);
    QCOMPARE(bar->objectName(), QStringLiteral("settingsTitleBar"));
    QCOMPARE(bar->height(), 40);
    // isHidden() reports an explicit hide and so means something before the dialog is shown, when
    // isVisible() would be false for each child anyway.
    QVERIFY(bar->findChild<QLabel *>(QStringLiteral("settingsTitleIcon"))->isHidden());
    QVERIFY(bar->findChild<QLabel *>(QStringLiteral("settingsWindowTitle"))->isHidden());
    QVERIFY(bar->findChild<QLabel *>(QStringLiteral("settingsWindowTitle"))->text().isEmpty());

    QWidget *content = root->itemAt(1)->widget();
    QCOMPARE(content->objectName(), QStringLiteral("messageContent"));
    QCOMPARE(dialog.contentLayout()->contentsMargins(), QMargins(24, 12, 24, 22));
    QCOMPARE(dialog.contentLayout()->spacing(), 10);
    QCOMPARE(dialog.contentLayout()->count(), 2);
    auto *heading = qobject_cast<QLabel *>(dialog.contentLayout()->itemAt(0)->widget());
    QCOMPARE(heading->objectName(), QStringLiteral("messageHeading"));
    QCOMPARE(heading->text(), QStringLiteral("Delete file?"));
    auto *body = qobject_cast<QLabel *>(dialog.contentLayout()->itemAt(1)->widget());
    QCOMPARE(body->text(), QStringLiteral("It goes to the trash."));

    QWidget *footer = root->itemAt(2)->widget();
    QCOMPARE(footer->objectName(), QStringLiteral("messageFooter"));
    QCOMPARE(dialog.footerLayout()->contentsMargins(), QMargins(24, 2, 24, 22));
    QCOMPARE(dialog.footerLayout()->spacing(), 8);
    // With no action added, the footer holds just the leading stretch that keeps later buttons to
    // the right.
    QCOMPARE(dialog.footerLayout()->count(), 1);
    QVERIFY(dialog.footerLayout()->itemAt(0)->spacerItem());
}

// An empty text must add no label at all; an empty label would still take up room and spacing.
void TestMessageDialog::emptyTextShowsHeadingOnly()
{
    MessageDialog dialog(nullptr, QStringLiteral("Saved"), QString());
    QCOMPARE(dialog.contentLayout()->count(), 1);
    QCOMPARE(dialog.findChildren<QLabel *>(QStringLiteral("messageHeading")).size(), 1);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("messageHeading"))->text(), QStringLiteral("Saved"));
}

// Ties a button to its result code: a click on the action added with 7 must emit finished(7) and
// hide the dialog. The value 7 differs from Rejected (0) and Accepted (1), so a plain accept() or
// reject() could not pass.
void TestMessageDialog::actionsEndWithTheirResult()
{
    MessageDialog dialog(nullptr, QStringLiteral("Discard edits?"), QString());
    QPushButton *cancel = dialog.addAction(QStringLiteral("Cancel"), QStringLiteral("cancelButton"), 0, false);
    cancel->setProperty("messageQuiet", true);
    QPushButton *discard = dialog.addAction(QStringLiteral("Discard"), QStringLiteral("discardButton"), 7, true);

    QCOMPARE(discard->objectName(), QStringLiteral("discardButton"));
    QCOMPARE(discard->property("messagePrimary").toBool(), true);
    QCOMPARE(cancel->property("messagePrimary").toBool(), false);
    // Makes the layout use the widget's full rectangle and not the one the platform style
    // suggests, so gaps do not vary with the style.
    QVERIFY(discard->testAttribute(Qt::WA_LayoutUsesWidgetRect));
    // Primary does not imply default here, whereas the OK button of information() must be both.
    QVERIFY(!discard->autoDefault());
    QVERIFY(!discard->isDefault());
    QCOMPARE(discard->minimumHeight(), 34);
    QCOMPARE(discard->cursor().shape(), Qt::PointingHandCursor);
    // Buttons sit after the leading stretch in the order they were added.
    QCOMPARE(dialog.footerLayout()->indexOf(cancel), 1);
    QCOMPARE(dialog.footerLayout()->indexOf(discard), 2);

    // Created before the click, or the signal would go unrecorded.
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Button positions are meaningful only after the layout has run, hence the wait before this
    // check.
    QVERIFY(discard->x() > cancel->x());
    QTest::mouseClick(discard, Qt::LeftButton);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), 7);
    QVERIFY(!dialog.isVisible());
}

// Markup in a message must appear literally. A QLabel left at its default format would detect the
// tags and render them.
void TestMessageDialog::textParagraphsArePlain()
{
    MessageDialog dialog(nullptr, QStringLiteral("Title"), QString());
    QLabel *paragraph = dialog.addText(QStringLiteral("<b>not bold</b>"));
    QCOMPARE(paragraph->parentWidget()->objectName(), QStringLiteral("messageContent"));
    QCOMPARE(paragraph->textFormat(), Qt::PlainText);
    QVERIFY(paragraph->wordWrap());
    // The dialog was built without a body, so the paragraph comes straight after the heading at
    // index 0.
    QCOMPARE(dialog.contentLayout()->indexOf(paragraph), 1);
}

void TestMessageDialog::informationEndsEveryWay_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("OK button") << "ok";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("window closed") << "close";
}

// information() returns only when its dialog has ended, so the checks and the answer are both
// armed before the call.
void TestMessageDialog::informationEndsEveryWay()
{
    QFETCH(QString, how);
    // Guards against an empty pass: had the hook not run, none of its checks would have been made.
    bool checked = false;
    // A failing check returns from this lambda only, not from the test function.
    widget_test::whenModalDialogShows(this, [](QDialog *dialog) {
        QVERIFY(dynamic_cast<MessageDialog *>(dialog));
        auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("messageOk"));
        QVERIFY(ok);
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QVERIFY(ok->isDefault());
        QCOMPARE(ok->property("messagePrimary").toBool(), true);
        auto *heading = dialog->findChild<QLabel *>(QStringLiteral("messageHeading"));
        QVERIFY(heading);
        QCOMPARE(heading->text(), QStringLiteral("Note"));
    }, &checked, [&how](QDialog *dialog) {
        auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("messageOk"));
        // If the OK button is missing, the chain falls through to close(), so the modal call still
        // returns and the test does not hang.
        if (how == QLatin1String("ok") && ok)
            ok->click();
        else if (how == QLatin1String("escape"))
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->close();
    });
    MessageDialog::information(nullptr, QStringLiteral("Note"), QStringLiteral("Something happened."));
    QVERIFY(checked);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestMessageDialog::dragging_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("button");
    // Tells whether the window must follow the mouse. Buttons have to stay clickable, and the
    // right mouse button must not drag.
    QTest::addColumn<bool>("moves");
    QTest::newRow("heading") << "messageHeading" << int(Qt::LeftButton) << true;
    QTest::newRow("paragraph") << "paragraph" << int(Qt::LeftButton) << true;
    QTest::newRow("content background") << "messageContent" << int(Qt::LeftButton) << true;
    QTest::newRow("footer background") << "messageFooter" << int(Qt::LeftButton) << true;
    QTest::newRow("footer button") << "okButton" << int(Qt::LeftButton) << false;
    QTest::newRow("right button on the heading") << "messageHeading" << int(Qt::RightButton) << false;
}

// Presses, moves with the button held, releases, then moves once more. From (100, 100) with a
// delta of (37, 23), a draggable target takes the window to (137, 123); any other leaves it in
// place.
void TestMessageDialog::dragging()
{
    QFETCH(QString, target);
    QFETCH(int, button);
    QFETCH(bool, moves);

    MessageDialog dialog(nullptr, QStringLiteral("Heading"), QStringLiteral("Body"));
    dialog.addText(QStringLiteral("Another paragraph"))->setObjectName(QStringLiteral("paragraph"));
    dialog.addAction(QStringLiteral("OK"), QStringLiteral("okButton"), 1, true);
    dialog.move(100, 100);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    auto *widget = dialog.findChild<QWidget *>(target);
    QVERIFY(widget);
    // Read back because the platform may have placed the window elsewhere than requested.
    const QPoint start = dialog.pos();
    // The footer's own background: its left margin, clear of the buttons.
    const QPoint local = target == QLatin1String("messageFooter") ? QPoint(5, 5) : widget->rect().center();
    // Kept as a global point: the window moves during the drag, so mapping from the widget again
    // would give a different position.
    const QPoint pressAt = widget->mapToGlobal(local);
    const QPoint delta(37, 23);
    const auto pressed = Qt::MouseButton(button);

    if (target == QLatin1String("okButton")) {
        QTest::mousePress(widget, pressed, Qt::NoModifier, local);
    } else {
        sendMouse(widget, QEvent::MouseButtonPress, pressAt, pressed, pressed);
    }
    // A move event names no button of its own; the held one is passed in the last argument.
    sendMouse(widget, QEvent::MouseMove, pressAt + delta, Qt::NoButton, pressed);
    QCoreApplication::processEvents();
    // The platform may apply a window move with a delay, hence the retry.
    QTRY_COMPARE(dialog.pos(), moves ? start + delta : start);
    sendMouse(widget, QEvent::MouseButtonRelease, pressAt + delta, pressed, Qt::NoButton);

    // After the release, further moves with the button held do not drag.
    sendMouse(widget, QEvent::MouseMove, pressAt + delta * 2, Qt::NoButton, pressed);
    QCoreApplication::processEvents();
    QCOMPARE(dialog.pos(), moves ? start + delta : start);
}

// A drag must also end when its release never reaches the dialog. The first move without a button
// held has to cancel it and leave the window where it was.
void TestMessageDialog::releasedButtonEndsDrag()
{
    MessageDialog dialog(nullptr, QStringLiteral("Heading"), QStringLiteral("Body"));
    dialog.move(120, 80);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *heading = dialog.findChild<QLabel *>(QStringLiteral("messageHeading"));
    // Moves without a button reach a widget only while it tracks the mouse.
    heading->setMouseTracking(true);
    const QPoint start = dialog.pos();
    const QPoint pressAt = heading->mapToGlobal(heading->rect().center());

    sendMouse(heading, QEvent::MouseButtonPress, pressAt, Qt::LeftButton, Qt::LeftButton);
    // The release happened elsewhere: the next move arrives with no button held.
    sendMouse(heading, QEvent::MouseMove, pressAt + QPoint(30, 30), Qt::NoButton, Qt::NoButton);
    QCoreApplication::processEvents();
    QCOMPARE(dialog.pos(), start);
    // The button is reported as held again but without a new press. A drag that had merely paused
    // would shift the window here.
    sendMouse(heading, QEvent::MouseMove, pressAt + QPoint(50, 50), Qt::NoButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(dialog.pos(), start);
}

// The dialog is given a child widget as its parent but must centre on that child's top-level
// window. The child keeps its small default geometry in the corner, so centring on it would give
// another position.
void TestMessageDialog::showCentresOnParent()
{
    QWidget parent;
    parent.setGeometry(60, 40, 700, 500);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    auto *child = new QWidget(&parent);

    MessageDialog dialog(child, QStringLiteral("Centred"), QStringLiteral("On the parent's window."));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Without a window frame, x works out as (60 + 759) / 2 = 409 for the parent, less (0 + 479) /
    // 2 = 239 for the 480-wide dialog, which gives 170. Both halves round down, as QRect::center()
    // does.
    QCOMPARE(dialog.pos(), parent.frameGeometry().center() - dialog.rect().center());
}

// With nothing to centre on, the position set by the caller must survive show().
void TestMessageDialog::showWithoutParentKeepsPosition()
{
    MessageDialog dialog(nullptr, QStringLiteral("Alone"), QString());
    dialog.move(123, 77);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.pos(), QPoint(123, 77));
}

// The default width is fixed, so a plain resize() would be clamped to 480; a caller has to fix a
// new width. The title bar must follow, as the root layout has no margins.
void TestMessageDialog::widthCanBeOverridden()
{
    MessageDialog dialog(nullptr, QStringLiteral("Wider"), QString());
    dialog.setFixedWidth(560);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.width(), 560);
    QCOMPARE(dialog.findChild<QWidget *>(QStringLiteral("settingsTitleBar"))->width(), 560);
}

// Samples three pixels in dark mode, in light mode and with another accent, at spots where no text
// is drawn.
void TestMessageDialog::paintsThemeAndAccent()
{
    MessageDialog dialog(nullptr, QStringLiteral("Replace the file?"),
                         QStringLiteral("A file with this name already exists in the folder. Replacing it "
                                        "overwrites its contents."));
    dialog.addAction(QStringLiteral("Cancel"), QStringLiteral("cancelButton"), 0, false)
        ->setProperty("messageQuiet", true);
    QPushButton *primary = dialog.addAction(QStringLiteral("Replace"), QStringLiteral("replaceButton"), 1, true);
    dialog.move(50, 50);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    auto *footer = dialog.findChild<QWidget *>(QStringLiteral("messageFooter"));
    // Four pixels in from the left and bottom edges lies within the footer's margins of 24 and 22,
    // so no button covers it.
    const QPoint background = footer->mapTo(&dialog, QPoint(4, footer->height() - 4));
    // Ten pixels down falls inside the 40-pixel title bar, whose icon and text are hidden.
    const QPoint title = QPoint(dialog.width() / 2, 10);
    // Five pixels in at half height shows the button's fill ahead of its centred label.
    const QPoint onPrimary = primary->mapTo(&dialog, QPoint(5, primary->height() / 2));

    // Grabs the dialog afresh on each call, because the theme changes in between while the sample
    // points stay the same.
    const auto check = [&](const QString &name, const QColor &surface, const QColor &accent) {
        const QPixmap shot = dialog.grab();
        QVERIFY(saveScreen(shot, name));
        const QImage image = shot.toImage();
        QVERIFY2(near(pixel(image, background), surface), describe(pixel(image, background), surface));
        QVERIFY2(near(pixel(image, title), surface), describe(pixel(image, title), surface));
        QVERIFY2(near(pixel(image, onPrimary), accent), describe(pixel(image, onPrimary), accent));
    };

    check(QStringLiteral("messagedialog_dark"), QColor("#242424"), QColor("#47b571"));

    // The dialog already on screen is grabbed again, so the light surface must reach open dialogs
    // too, with the accent unchanged.
    viewer_theme::setMode(QStringLiteral("light"));
    viewer_theme::reapplyAll();
    check(QStringLiteral("messagedialog_light"), QColor("#f5f5f5"), QColor("#47b571"));

    // A new accent reaches the dialogs built afterwards.
    viewer_theme::setMode(QStringLiteral("dark"));
    viewer_theme::saveAccent(QColor("#1a5fb4"));
    MessageDialog blue(nullptr, QStringLiteral("Blue accent"), QString());
    QPushButton *bluePrimary = blue.addAction(QStringLiteral("OK"), QStringLiteral("okButton"), 1, true);
    blue.show();
    QVERIFY(QTest::qWaitForWindowExposed(&blue));
    const QImage image = blue.grab().toImage();
    // Mapped only after the window is exposed, when the layout has given the button its final
    // place.
    const QPoint onBlue = bluePrimary->mapTo(&blue, QPoint(5, bluePrimary->height() / 2));
    QVERIFY2(near(pixel(image, onBlue), QColor("#1a5fb4")), describe(pixel(image, onBlue), QColor("#1a5fb4")));
    QVERIFY(saveScreen(blue.grab(), QStringLiteral("messagedialog_dark_blue_accent")));
}

// Widgets need the QApplication that this main function creates. The moc file follows because the
// test class is declared in this source file.
QTEST_MAIN(TestMessageDialog)
#include "tst_messagedialog.moc"
