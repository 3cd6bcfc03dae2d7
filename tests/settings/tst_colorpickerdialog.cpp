/*
 * Drives a ColorPickerDialog with mouse clicks, key presses and focus changes, then checks which
 * colours it hands to its callback and what its controls show afterwards. A Picker builds the
 * dialog and keeps the reported colours in order; a test looks up a control by object name,
 * accessible name or caption, acts on it, and compares the report list with the hex field, channel
 * boxes, preview and planes. The number of reports matters as much as their values: opening the
 * dialog, or one control updating another, must add none. Tests that call exec() queue their input
 * beforehand, because the call blocks. Theme mode and accent are shared state, set in
 * initTestCase() before the first dialog exists.
 */
#include "settings/colorpickerdialog.h"

#include "app/framelessdialogtitlebar.h"
#include "app/viewertheme.h"
#include "app/widgettesthelpers.h"
#include "settings/colorplane.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

using namespace widget_test;

namespace {

// A dialog together with every colour it reported.
struct Picker
{
    // Declared before the dialog on purpose of order: members are destroyed in reverse, so the
    // list the callback appends to is still there while the dialog is torn down.
    QList<QColor> reported;
    ColorPickerDialog dialog;
    // Shown so that the layout has given the planes their real sizes.
    explicit Picker(const QColor &initial, bool show = true)
        : dialog(initial, nullptr, [this](QColor c) { reported.append(c); })
    {
        // Without showing, the dialog can be inspected as its constructor left it, which
        // structure() uses for the size check.
        if (show) {
            dialog.show();
            // QVERIFY only returns from this constructor, so the test body still runs on after a
            // failure here.
            QVERIFY(QTest::qWaitForWindowExposed(&dialog)); // a failure here fails the test that made it
        }
    }

    // The lookups below give null when nothing matches. structure() checks for that; the other
    // tests dereference the result directly, so a renamed control makes them crash rather than
    // fail neatly.
    ColorPlane *plane() { return dialog.findChild<ColorPlane *>(QStringLiteral("colorPlane")); }
    ColorPlane *strip() { return dialog.findChild<ColorPlane *>(QStringLiteral("colorHue")); }
    QLineEdit *hex() { return dialog.findChild<QLineEdit *>(QStringLiteral("colorHex")); }
    // The channel boxes are told apart by accessible name, not object name; renaming them for
    // screen readers also means changing the tests.
    QSpinBox *channel(const QString &name)
    {
        const auto spins = dialog.findChildren<QSpinBox *>();
        for (QSpinBox *spin : spins)
            if (spin->accessibleName() == name)
                return spin;
        return nullptr;
    }
    // Accepts either kind of label, so callers can ask for a caption such as "Done" or for a quick
    // colour by its string, such as "#de7777".
    QPushButton *button(const QString &textOrName)
    {
        const auto buttons = dialog.findChildren<QPushButton *>();
        for (QPushButton *b : buttons)
            if (b->text() == textOrName || b->accessibleName() == textOrName)
                return b;
        return nullptr;
    }
    // The preview is recognised by its fixed size of 40 x 36 alone. Another label fixed to that
    // size could be returned instead, as the first match wins.
    QLabel *preview()
    {
        const auto labels = dialog.findChildren<QLabel *>();
        for (QLabel *label : labels)
            if (label->minimumSize() == QSize(40, 36) && label->maximumSize() == QSize(40, 36))
                return label;
        return nullptr;
    }
    // QColor::name() gives lower case #rrggbb, so the lists these are compared with must be
    // written in that form too.
    QStringList names() const
    {
        QStringList out;
        for (const QColor &c : reported)
            out << c.name();
        return out;
    }
    // Everything that shows the colour agrees with it.
    void verifyShows(const QString &name)
    {
        // The name is compared with the field as plain text, so it has to be lower case with all
        // six digits. A failed comparison leaves this helper only, not the test that called it.
        const QColor c(name);
        QCOMPARE(hex()->text(), name);
        QCOMPARE(channel(QStringLiteral("Red"))->value(), c.red());
        QCOMPARE(channel(QStringLiteral("Green"))->value(), c.green());
        QCOMPARE(channel(QStringLiteral("Blue"))->value(), c.blue());
        // Only the start of the style sheet is compared, which leaves the border and other styling
        // free to change.
        QVERIFY(preview()->styleSheet().startsWith(QStringLiteral("background: %1;").arg(name)));
    }
};

// Replaces the field's text key by key, so that each partial text passes through the field's
// length limit and the dialog's handling. The backspace matters for an empty text: with nothing
// typed afterwards, the selected old text would otherwise stay.
void typeHex(QLineEdit *hex, const QString &text)
{
    hex->setFocus();
    hex->selectAll();
    QTest::keyClick(hex, Qt::Key_Backspace);
    QTest::keyClicks(hex, text);
}

} // namespace

// Qt Test calls initTestCase() first and then the test slots in the order declared. A slot ending
// in _data is not a test itself: it fills the table whose rows the slot of the same name is run
// with, once per row.
class TestColorPickerDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void structure();
    void openingShowsColourWithoutReporting_data();
    void openingShowsColourWithoutReporting();
    void greyKeepsHueZero();
    void planeReportsPickedColour();
    void hueStripMovesPlaneHue();
    void hueOfGreyKeepsStripPosition();
    void hexTyping_data();
    void hexTyping();
    void hexResetOnLeaving_data();
    void hexResetOnLeaving();
    void channelKeysReportOnce_data();
    void channelKeysReportOnce();
    void quickColours_data();
    void quickColours();
    void originalReportsInitialColour();
    void invalidOriginalIsIgnored();
    void noCallbackIsFine();
    void results_data();
    void results();
    void escapeFromEveryControlCloses_data();
    void escapeFromEveryControlCloses();
    void closeControlShowsWithoutWindowManager();
    void destroyingWithFocusedHexFieldReportsNothing();
    void screens();

private:
    // Belongs to the test object, so the directory lasts through all the tests and is removed with
    // it.
    QTemporaryDir m_settingsDir;
};

void TestColorPickerDialog::initTestCase()
{
    isolateSettings(m_settingsDir.path());
    // screens() expects the dark surface colour, so the mode has to be fixed rather than taken
    // from the machine the test runs on.
    viewer_theme::modeStorage() = QStringLiteral("dark");
    viewer_theme::accentStorage() = QColor(QStringLiteral("#47b571"));
}

// Checks the fixed make-up of the dialog: window flags, title bar, control names and ranges. The
// other tests find their controls through these names.
void TestColorPickerDialog::structure()
{
    Picker p(QColor(QStringLiteral("#47b571")), false);
    ColorPickerDialog &d = p.dialog;
    QCOMPARE(d.objectName(), QStringLiteral("colorPickerDialog"));
    QCOMPARE(d.windowTitle(), QStringLiteral("Accent color"));
    QCOMPARE(d.size(), QSize(390, 440));
    QVERIFY(d.windowFlags() & Qt::Window);
    QVERIFY(d.windowFlags() & Qt::WindowCloseButtonHint);
    // The window keeps its native frame although the layout starts with a title bar of its own.
    QVERIFY(!(d.windowFlags() & Qt::FramelessWindowHint));
    QVERIFY(!d.property("orvexDarkStyle").toString().isEmpty());

    auto *root = qobject_cast<QVBoxLayout *>(d.layout());
    QVERIFY(root);
    // No margins, so the title bar, which must be the first item in the layout, reaches the
    // window's edges.
    QCOMPARE(root->contentsMargins(), QMargins());
    auto *bar = dynamic_cast<FramelessDialogTitleBar *>(root->itemAt(0)->widget());
    QVERIFY(bar);
    auto *title = bar->findChild<QLabel *>(QStringLiteral("settingsWindowTitle"));
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("Accent color"));

    QVERIFY(p.plane() && !p.plane()->isHueStrip());
    QVERIFY(p.strip() && p.strip()->isHueStrip());
    // Seven is the hash sign plus six digits. The "eighth character refused" row of hexTyping()
    // depends on this limit.
    QCOMPARE(p.hex()->maxLength(), 7);
    QCOMPARE(p.hex()->accessibleName(), QStringLiteral("HEX"));
    QVERIFY(p.preview());
    for (const QString &name : {QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")}) {
        QSpinBox *spin = p.channel(name);
        QVERIFY2(spin, qPrintable(name));
        QCOMPARE(spin->minimum(), 0);
        QCOMPARE(spin->maximum(), 255);
        QCOMPARE(spin->buttonSymbols(), QAbstractSpinBox::NoButtons);
    }
    // Collects the text of every label, including the window title, so the loop below proves the
    // captions exist but not where they are.
    QStringList labels;
    const auto allLabels = d.findChildren<QLabel *>();
    for (QLabel *label : allLabels)
        labels << label->text();
    for (const char *text : {"HEX", "R", "G", "B", "Quick colors", "Changes apply immediately"})
        QVERIFY2(labels.contains(QLatin1String(text)), text);
    QVERIFY(p.button(QStringLiteral("Original")));
    QVERIFY(p.button(QStringLiteral("Done")));

    for (const char *name : ColorPickerDialog::quickColors()) {
        QPushButton *b = p.button(QLatin1String(name));
        QVERIFY2(b, name);
        QCOMPARE(b->toolTip(), QLatin1String(name));
        QCOMPARE(b->size(), QSize(30, 30));
        // The whole style sheet is compared, so any change to it must be made here as well. A
        // radius of 15 on a 30 x 30 button makes it a circle.
        QCOMPARE(b->styleSheet(),
                 QStringLiteral("background: %1; border: 1px solid #888; border-radius: 15px;").arg(QLatin1String(name)));
    }
}

// The expected numbers come from QColor's own conversion, so they carry the same rounding as the
// dialog's. White is the exception: QColor gives a colour without hue a hue of -1, while the
// planes must show 0.
void TestColorPickerDialog::openingShowsColourWithoutReporting_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<double>("hue");
    QTest::addColumn<double>("saturation");
    QTest::addColumn<double>("value");
    QTest::newRow("red") << "#ff0000" << 0.0 << 1.0 << 1.0;
    QTest::newRow("dark blue") << "#000080" << QColor(0, 0, 128).hsvHueF() << 1.0 << QColor(0, 0, 128).valueF();
    QTest::newRow("green accent") << "#47b571" << QColor(0x47, 0xb5, 0x71).hsvHueF()
                                  << QColor(0x47, 0xb5, 0x71).hsvSaturationF() << QColor(0x47, 0xb5, 0x71).valueF();
    QTest::newRow("white") << "#ffffff" << 0.0 << 0.0 << 1.0;
}

void TestColorPickerDialog::openingShowsColourWithoutReporting()
{
    QFETCH(QString, initial);
    QFETCH(double, hue);
    QFETCH(double, saturation);
    QFETCH(double, value);
    // The braces are needed: with round brackets this would declare a function taking a QColor
    // named initial.
    Picker p{QColor(initial)};
    QVERIFY(p.reported.isEmpty());
    p.verifyShows(initial);
    QCOMPARE(p.plane()->hue(), hue);
    QCOMPARE(p.strip()->hue(), hue);
    QCOMPARE(p.plane()->saturation(), saturation);
    QCOMPARE(p.plane()->value(), value);
}

// Grey has no hue of its own (QColor answers -1), so the plane must start from hue 0 and still
// yield a proper colour when clicked.
void TestColorPickerDialog::greyKeepsHueZero()
{
    Picker p(QColor(128, 128, 128));
    QCOMPARE(p.plane()->hue(), 0.0);
    QCOMPARE(p.plane()->saturation(), 0.0);
    // The top right of the plane is the full hue, which for a grey start is red.
    QTest::mouseClick(p.plane(), Qt::LeftButton, Qt::NoModifier, QPoint(p.plane()->width() - 6, 6));
    // One entry proves that the release half of the click adds no second report.
    QCOMPARE(p.names(), QStringList{QStringLiteral("#ff0000")});
    p.verifyShows(QStringLiteral("#ff0000"));
}

// Picks near the middle of the plane and checks that the report, the dialog's colour and the
// controls all agree.
void TestColorPickerDialog::planeReportsPickedColour()
{
    Picker p(QColor(QStringLiteral("#0000ff")));
    ColorPlane *plane = p.plane();
    const QRect r = plane->colorRect();
    QTest::mousePress(plane, Qt::LeftButton, Qt::NoModifier, QPoint(r.left() + r.width() / 2, r.top() + r.height() / 2));
    QCOMPARE(p.reported.size(), 1);
    // Saturation and value are read back from the plane, since pixel rounding may keep the middle
    // from being exactly 0.5. QColor's comparison also looks at the colour model, so the dialog
    // must report an HSV colour; an RGB one that looks the same would not be equal.
    const QColor expected = QColor::fromHsvF(QColor(Qt::blue).hsvHueF(), plane->saturation(), plane->value());
    QCOMPARE(p.reported.first(), expected);
    QCOMPARE(p.dialog.color(), expected);
    p.verifyShows(expected.name());
}

// Moving the strip must carry the plane's hue along and report the combined colour once.
void TestColorPickerDialog::hueStripMovesPlaneHue()
{
    Picker p(QColor(QStringLiteral("#ff0000")));
    ColorPlane *strip = p.strip();
    const QRect r = strip->colorRect();
    // A third of the way along the strip is green.
    QTest::mousePress(strip, Qt::LeftButton, Qt::NoModifier, QPoint(r.left() + qRound(r.width() / 3.0), 13));
    QCOMPARE(p.reported.size(), 1);
    // The press lands on a whole pixel, so the hue is only close to 1/3.
    QVERIFY(qAbs(p.plane()->hue() - 1.0 / 3.0) < 0.01);
    QCOMPARE(p.reported.first().hsvHueF(), p.plane()->hue());
    // Saturation and value are still 1 from the red start, and green is the largest channel around
    // hue 1/3, so it stays at full 255.
    QCOMPARE(p.reported.first().green(), 255);
    // Keys on the strip report as well.
    QTest::keyClick(strip, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(p.reported.size(), 2);
    // Shift and an arrow key step by 0.1, which takes the hue from about 0.333 to 0.433.
    QVERIFY(qAbs(p.reported.last().hsvHueF() - (1.0 / 3.0 + 0.1)) < 0.01);
    QCOMPARE(p.plane()->hue(), p.strip()->hue());
}

void TestColorPickerDialog::hueOfGreyKeepsStripPosition()
{
    // Pulling the brightness to black leaves no hue in the colour; the plane and strip keep theirs.
    Picker p(QColor(QStringLiteral("#00ff00")));
    ColorPlane *plane = p.plane();
    const double hue = plane->hue();
    // Below the plane's bottom edge the position clamps to value 0, which is black whatever the
    // saturation.
    QTest::mousePress(plane, Qt::LeftButton, Qt::NoModifier, QPoint(plane->width() / 2, plane->height() + 50));
    QCOMPARE(p.names(), QStringList{QStringLiteral("#000000")});
    // Syncing again from black must not reset the hue to 0; otherwise raising the brightness
    // afterwards would give reds instead of greens.
    p.dialog.sync();
    QCOMPARE(plane->hue(), hue);
    QCOMPARE(p.strip()->hue(), hue);
}

// Only a hash sign followed by six hex digits counts as a colour. Several refused rows would pass
// a looser check: "#abc" and "skyblue" are both strings QColor accepts, and "skyblue" and
// "12ab9fa" even have the full seven characters. A refused text stays in the field as typed while
// editing goes on.
void TestColorPickerDialog::hexTyping_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("reported");
    QTest::addColumn<QString>("shown");
    QTest::newRow("lower case") << "#12ab9f" << QStringList{"#12ab9f"} << "#12ab9f";
    // An accepted text is rewritten in lower case.
    QTest::newRow("upper case") << "#ABCDEF" << QStringList{"#abcdef"} << "#abcdef";
    // The eighth key leaves the text as it was, so it causes no second report either.
    QTest::newRow("eighth character refused") << "#1234567" << QStringList{"#123456"} << "#123456";
    QTest::newRow("too short") << "#12ab9" << QStringList{} << "#12ab9";
    QTest::newRow("three digit form") << "#abc" << QStringList{} << "#abc";
    QTest::newRow("no hash") << "12ab9fa" << QStringList{} << "12ab9fa";
    QTest::newRow("not hex") << "#12ab9g" << QStringList{} << "#12ab9g";
    QTest::newRow("colour word") << "skyblue" << QStringList{} << "skyblue";
    QTest::newRow("empty") << "" << QStringList{} << "";
}

void TestColorPickerDialog::hexTyping()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, reported);
    QFETCH(QString, shown);
    Picker p(QColor(QStringLiteral("#47b571")));
    typeHex(p.hex(), typed);
    QCOMPARE(p.names(), reported);
    QCOMPARE(p.hex()->text(), shown);
    // With nothing reported, the dialog must still hold the colour it opened with.
    const QString current = reported.isEmpty() ? QStringLiteral("#47b571") : reported.last();
    QCOMPARE(p.dialog.color().name(), current);
    QCOMPARE(p.channel(QStringLiteral("Red"))->value(), QColor(current).red());
}

void TestColorPickerDialog::hexResetOnLeaving_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byReturn");
    // Return ends the editing only: no button is clicked, nothing is reported.
    QTest::newRow("three characters, return") << "#ab" << true;
    QTest::newRow("three characters, focus leaves") << "#ab" << false;
    QTest::newRow("invalid seven, focus leaves") << "#zzzzzz" << false;
}

// An unfinished or invalid text may stand while the field is edited, but ending the edit by Return
// or loss of focus puts the current colour back without a report.
void TestColorPickerDialog::hexResetOnLeaving()
{
    QFETCH(QString, typed);
    QFETCH(bool, byReturn);
    Picker p(QColor(QStringLiteral("#528bdf")));
    p.dialog.show();
    // The window has to be active, or moving the focus to another control would not send the hex
    // field a focus-out event.
    QVERIFY(QTest::qWaitForWindowActive(&p.dialog));
    typeHex(p.hex(), typed);
    QCOMPARE(p.hex()->text(), typed);
    if (byReturn)
        QTest::keyClick(p.hex(), Qt::Key_Return);
    else
        p.channel(QStringLiteral("Red"))->setFocus();
    QCOMPARE(p.hex()->text(), QStringLiteral("#528bdf"));
    QVERIFY(p.reported.isEmpty());
    // Return in a QDialog can press a default button, so this makes sure it did not close the
    // dialog.
    QVERIFY(p.dialog.isVisible());
}

// Up and Down step by 1 and Page Up by 10. Starting from #0f2030, red 0f becomes 10, green 20 (32)
// becomes 2a (42), and blue 30 becomes 2f.
void TestColorPickerDialog::channelKeysReportOnce_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("red up") << "Red" << int(Qt::Key_Up) << "#102030";
    QTest::newRow("green page up") << "Green" << int(Qt::Key_PageUp) << "#0f2a30";
    QTest::newRow("blue down") << "Blue" << int(Qt::Key_Down) << "#0f202f";
}

void TestColorPickerDialog::channelKeysReportOnce()
{
    QFETCH(QString, channel);
    QFETCH(int, key);
    QFETCH(QString, expected);
    Picker p(QColor(QStringLiteral("#0f2030")));
    QSpinBox *spin = p.channel(channel);
    QTest::keyClick(spin, Qt::Key(key));
    // Exactly one report: refreshing the other controls after the step must not set off further
    // ones.
    QCOMPARE(p.names(), QStringList{expected});
    p.verifyShows(expected);
    QCOMPARE(p.plane()->saturation(), QColor(expected).hsvSaturationF());
}

void TestColorPickerDialog::quickColours_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : ColorPickerDialog::quickColors())
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Each quick colour is both the button's name and the expected report, so the dialog's list has to
// hold lower case #rrggbb strings.
void TestColorPickerDialog::quickColours()
{
    QFETCH(QString, name);
    Picker p(QColor(QStringLiteral("#123456")));
    QTest::mouseClick(p.button(name), Qt::LeftButton);
    QCOMPARE(p.names(), QStringList{name});
    p.verifyShows(name);
}

// Changes the colour in three different ways first, one report each, so that "Original" has to
// return to the opening colour and not merely undo the last step.
void TestColorPickerDialog::originalReportsInitialColour()
{
    Picker p(QColor(QStringLiteral("#123456")));
    QTest::mouseClick(p.button(QStringLiteral("#de7777")), Qt::LeftButton);
    QTest::keyClick(p.channel(QStringLiteral("Blue")), Qt::Key_Up);
    QTest::mouseClick(p.plane(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QCOMPARE(p.reported.size(), 3);
    QTest::mouseClick(p.button(QStringLiteral("Original")), Qt::LeftButton);
    QCOMPARE(p.reported.size(), 4);
    QCOMPARE(p.reported.last().name(), QStringLiteral("#123456"));
    p.verifyShows(QStringLiteral("#123456"));
    // Again at the original colour, it is still reported: every click is a change the caller hears of.
    QTest::mouseClick(p.button(QStringLiteral("Original")), Qt::LeftButton);
    QCOMPARE(p.reported.size(), 5);
}

// Without a valid opening colour there is nothing to go back to: "Original" must neither report
// nor disturb a colour picked since.
void TestColorPickerDialog::invalidOriginalIsIgnored()
{
    // Braces again, as round brackets would declare a function here.
    Picker p{QColor()};
    QTest::mouseClick(p.button(QStringLiteral("Original")), Qt::LeftButton);
    QVERIFY(p.reported.isEmpty());
    QTest::mouseClick(p.button(QStringLiteral("#20b8aa")), Qt::LeftButton);
    QTest::mouseClick(p.button(QStringLiteral("Original")), Qt::LeftButton);
    QCOMPARE(p.names(), QStringList{QStringLiteral("#20b8aa")});
    p.verifyShows(QStringLiteral("#20b8aa"));
}

void TestColorPickerDialog::noCallbackIsFine()
{
    ColorPickerDialog dialog(QColor(QStringLiteral("#ffffff")), nullptr, {});
    auto *hex = dialog.findChild<QLineEdit *>(QStringLiteral("colorHex"));
    // From white, Shift and Down lower the value by 0.1 to 0.9. The next line lets QColor work out
    // the name, because 0.9 of 255 is 229.5 and falls between two channel values.
    QTest::keyClick(dialog.findChild<ColorPlane *>(QStringLiteral("colorPlane")), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(dialog.color().name(), QColor::fromHsvF(0, 0, 0.9).name());
    QCOMPARE(hex->text(), dialog.color().name());
}

void TestColorPickerDialog::results_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    QTest::newRow("Done accepts") << "done" << int(QDialog::Accepted);
    QTest::newRow("close button rejects") << "close" << int(QDialog::Rejected);
    QTest::newRow("Escape rejects") << "escape" << int(QDialog::Rejected);
}

// The colour is changed before each way of closing, which shows that rejecting differs from
// accepting in the result code only.
void TestColorPickerDialog::results()
{
    QFETCH(QString, how);
    QFETCH(int, result);
    Picker p(QColor(QStringLiteral("#47b571")));
    // exec() does not return until the dialog closes, so the input is queued and runs inside its
    // event loop. Capturing p by reference is fine because this function is still waiting in
    // exec() at that time.
    QTimer::singleShot(0, &p.dialog, [&p, how] {
        QTest::mouseClick(p.button(QStringLiteral("#528bdf")), Qt::LeftButton);
        if (how == QLatin1String("done"))
            QTest::mouseClick(p.button(QStringLiteral("Done")), Qt::LeftButton);
        else if (how == QLatin1String("close"))
            p.dialog.close();
        else
            QTest::keyClick(&p.dialog, Qt::Key_Escape);
    });
    QCOMPARE(p.dialog.exec(), result);
    // Closing takes nothing back: the last reported colour stands.
    QCOMPARE(p.names(), QStringList{QStringLiteral("#528bdf")});
}

// The first three rows are object names; "Red" is an accessible name, which the test looks up
// through channel().
void TestColorPickerDialog::escapeFromEveryControlCloses_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("hex field") << QStringLiteral("colorHex");
    QTest::newRow("plane") << QStringLiteral("colorPlane");
    QTest::newRow("hue strip") << QStringLiteral("colorHue");
    QTest::newRow("red") << QStringLiteral("Red");
}

// The key goes to the focused control, not to the dialog. Each control has to let Escape through
// to its parent, or exec() would go on running.
void TestColorPickerDialog::escapeFromEveryControlCloses()
{
    QFETCH(QString, focus);
    Picker p(QColor(QStringLiteral("#47b571")));
    QWidget *target = p.dialog.findChild<QWidget *>(focus);
    if (!target)
        target = p.channel(focus);
    QVERIFY(target);
    QTimer::singleShot(0, &p.dialog, [target] {
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
    });
    QCOMPARE(p.dialog.exec(), int(QDialog::Rejected));
    QVERIFY(p.reported.isEmpty());
}

void TestColorPickerDialog::closeControlShowsWithoutWindowManager()
{
    Picker p(QColor(QStringLiteral("#47b571")));
    auto *close = p.dialog.findChild<QPushButton *>(QStringLiteral("settingsTitleCloseButton"));
    QVERIFY(close);
    // The offscreen platform draws no frame: our own close control takes its place.
    QTRY_VERIFY(close->isVisible());
    // Clicked from inside exec(), so that the button's effect shows up as the result code.
    QTimer::singleShot(0, &p.dialog, [close] { QTest::mouseClick(close, Qt::LeftButton); });
    QCOMPARE(p.dialog.exec(), int(QDialog::Rejected));
}

void TestColorPickerDialog::destroyingWithFocusedHexFieldReportsNothing()
{
    // Destroying the dialog takes the focus from a hex field in mid-edit, which ends its editing. That must not
    // reach the dialog any more (the sanitizer build reports the call on a half-destroyed dialog).
    QList<QColor> reported;
    {
        // On the heap, so that the delete below picks the moment of destruction while the list is
        // still alive to catch a late report.
        auto *dialog = new ColorPickerDialog(QColor(QStringLiteral("#47b571")), nullptr,
                                             [&reported](QColor c) { reported.append(c); });
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        dialog->activateWindow();
        auto *hex = dialog->findChild<QLineEdit *>(QStringLiteral("colorHex"));
        typeHex(hex, QStringLiteral("#12"));
        // Without the focus, destroying the field would not end an edit and the test would prove
        // nothing.
        QTRY_VERIFY(hex->hasFocus());
        delete dialog;
    }
    QVERIFY(reported.isEmpty());
}

// Saves a picture of each theme; pixels are checked in the dark one only.
void TestColorPickerDialog::screens()
{
    Picker p(QColor(QStringLiteral("#ae7adb")));
    const QImage image = p.dialog.grab().toImage();
    QVERIFY(saveScreen(p.dialog.grab(), QStringLiteral("colorpickerdialog")));
    // The dark window surface around the content.
    QVERIFY2(near(pixel(image, QPoint(8, image.height() - 6)), QColor(QStringLiteral("#242424"))),
             describe(pixel(image, QPoint(8, image.height() - 6)), QColor(QStringLiteral("#242424"))));
    // The preview shows the colour.
    QLabel *preview = p.preview();
    // The label's centre is turned into dialog coordinates, because the image covers the whole
    // dialog.
    const QPoint inPreview = preview->mapTo(&p.dialog, preview->rect().center());
    QVERIFY2(near(pixel(image, inPreview), QColor(QStringLiteral("#ae7adb"))),
             describe(pixel(image, inPreview), QColor(QStringLiteral("#ae7adb"))));

    viewer_theme::modeStorage() = QStringLiteral("light");
    // Changing the stored mode is not enough for a dialog already built; the theme has to be
    // applied again before the second picture.
    viewer_theme::reapplyAll();
    QVERIFY(saveScreen(p.dialog.grab(), QStringLiteral("colorpickerdialog-light")));
    viewer_theme::modeStorage() = QStringLiteral("dark");
}

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestColorPickerDialog)
#include "tst_colorpickerdialog.moc"
