/*
 * Tests the viewer_theme functions, whose mode, accent and system appearance are cached for the
 * whole process. The order of the slots matters: initTestCase() redirects QSettings to a temporary
 * directory and stores bad values, and the first two slots then watch the caches being filled,
 * which happens once per process. After that cleanup() restores a dark mode and the default accent
 * following each test or data row. The remaining slots set a mode, then pass dark style sheets or
 * colours through the conversion and compare the exact text that comes out.
 */
#include "app/viewertheme.h"

#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestViewerTheme : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void firstUseReadsSettings();
    void refreshSystemDarkReportsChanges();
    void normalizedMode_data();
    void normalizedMode();
    void isDark_data();
    void isDark();
    void saveModeStoresNormalised();
    void saveAccent();
    void darkSheetUnchanged();
    void lightSheet_data();
    void lightSheet();
    void colourTable_data();
    void colourTable();
    void contrastRatio_data();
    void contrastRatio();
    void foreground_data();
    void foreground();
    void scrollbarsFollowTheme();
    void applyAndReapply();
    // QTest calls this after every test function, and after each row of a data-driven one, but not
    // after initTestCase(), so it cannot fill the caches before firstUseReadsSettings() runs.
    void cleanup();

private:
    // The directory is deleted with the test object, so the settings file lasts through all slots.
    QTemporaryDir m_settingsDir;
};

void TestViewerTheme::initTestCase()
{
    // A failure in initTestCase() makes QTest skip the test functions, so none of them runs
    // without the temporary directory.
    QVERIFY(m_settingsDir.isValid());
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvelind"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvelind"));
    // A default-constructed QSettings takes its format from here and its location from the path
    // set next. Both must be in place before the first such object is made, as setPath() does not
    // affect existing ones; otherwise the tests would write to the user's own settings.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    // Values that the caches must reject when they are first filled.
    QSettings settings;
    settings.setValue(QStringLiteral("app/themeMode"), QStringLiteral("Light"));
    settings.setValue(QStringLiteral("app/themeAccent"), QStringLiteral("not a colour"));
    settings.sync();
}

// Writes the caches directly instead of calling the save functions, so the settings file is not
// touched. Keys stored by saveMode() and saveAccent() therefore stay on disk for later slots,
// which start from the cached values.
void TestViewerTheme::cleanup()
{
    qunsetenv("ORVEX_SYSTEM_THEME");
    viewer_theme::modeStorage() = QStringLiteral("dark");
    viewer_theme::accentStorage() = QColor(QStringLiteral("#47b571"));
}

void TestViewerTheme::firstUseReadsSettings()
{
    // A case variant of "light" reads as dark; an accent that is no colour reads as the default.
    QCOMPARE(viewer_theme::modeStorage(), QStringLiteral("dark"));
    QCOMPARE(viewer_theme::accentStorage(), QColor(QStringLiteral("#47b571")));
    QVERIFY(viewer_theme::isDark());
}

void TestViewerTheme::refreshSystemDarkReportsChanges()
{
    qputenv("ORVEX_SYSTEM_THEME", "dark");
    // With nothing cached there is no earlier value to differ from, so the result is false even
    // though the cache has just become dark.
    QVERIFY2(!viewer_theme::refreshSystemDark(), "the first call fills the cache and reports no change");
    QVERIFY(viewer_theme::systemDarkStorage());
    qputenv("ORVEX_SYSTEM_THEME", "light");
    // True means the value differs from the cached one: dark to light reports a change, and the
    // repeated call with light still set does not.
    QVERIFY(viewer_theme::refreshSystemDark());
    QVERIFY(!viewer_theme::systemDarkStorage());
    QVERIFY(!viewer_theme::refreshSystemDark());
    qputenv("ORVEX_SYSTEM_THEME", "dark");
    QVERIFY(viewer_theme::refreshSystemDark());
}

void TestViewerTheme::normalizedMode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("expected");
    QTest::newRow("light") << "light" << "light";
    QTest::newRow("system") << "system" << "system";
    QTest::newRow("dark") << "dark" << "dark";
    // Matching is exact, with no trimming and no case folding, and whatever is not a known mode
    // becomes dark. So "Light" ends up as the opposite of what it seems to ask for.
    QTest::newRow("case variant") << "Light" << "dark";
    QTest::newRow("padded") << " system" << "dark";
    QTest::newRow("empty") << "" << "dark";
    QTest::newRow("unknown") << "sepia" << "dark";
}

void TestViewerTheme::normalizedMode()
{
    QFETCH(QString, mode);
    QFETCH(QString, expected);
    QCOMPARE(viewer_theme::normalizedMode(mode), expected);
}

void TestViewerTheme::isDark_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QByteArray>("systemTheme");
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark mode, light system") << "dark" << QByteArray("light") << true;
    QTest::newRow("light mode, dark system") << "light" << QByteArray("dark") << false;
    // The cache is still dark from refreshSystemDarkReportsChanges(), so this row passes only if
    // the variable is read again after it is set to light.
    QTest::newRow("system mode, light system") << "system" << QByteArray("light") << false;
    QTest::newRow("system mode, dark system") << "system" << QByteArray("dark") << true;
    QTest::newRow("unknown mode is dark") << "Light" << QByteArray("light") << true;
}

void TestViewerTheme::isDark()
{
    QFETCH(QString, mode);
    QFETCH(QByteArray, systemTheme);
    QFETCH(bool, dark);
    qputenv("ORVEX_SYSTEM_THEME", systemTheme);
    // The variable must be set before this call, since the test makes no refresh call of its own.
    viewer_theme::setMode(mode);
    QCOMPARE(viewer_theme::isDark(), dark);
}

void TestViewerTheme::saveModeStoresNormalised()
{
    viewer_theme::saveMode(QStringLiteral("Dark"));
    QCOMPARE(viewer_theme::modeStorage(), QStringLiteral("dark"));
    // Read through a new QSettings object, which shows that the normalised text was stored and not
    // the "Dark" that was passed in.
    QCOMPARE(QSettings().value(QStringLiteral("app/themeMode")).toString(), QStringLiteral("dark"));

    // The cache is first brought to light, then the variable changes without a refresh. Only
    // saveMode() can then have turned the cache dark.
    qputenv("ORVEX_SYSTEM_THEME", "light");
    viewer_theme::refreshSystemDark();
    qputenv("ORVEX_SYSTEM_THEME", "dark");
    viewer_theme::saveMode(QStringLiteral("system"));
    QCOMPARE(QSettings().value(QStringLiteral("app/themeMode")).toString(), QStringLiteral("system"));
    QVERIFY2(viewer_theme::systemDarkStorage(), "saving the system mode refreshes the system appearance");
    QVERIFY(viewer_theme::isDark());
}

void TestViewerTheme::saveAccent()
{
    viewer_theme::saveAccent(QColor(QStringLiteral("#1A5FB4")));
    QCOMPARE(viewer_theme::accentStorage(), QColor(QStringLiteral("#1a5fb4")));
    // The colour is stored as lower-case hex text, whatever the case of the string it was built
    // from.
    QCOMPARE(QSettings().value(QStringLiteral("app/themeAccent")).toString(), QStringLiteral("#1a5fb4"));

    // An invalid colour is ignored altogether: neither the cache nor the stored key changes.
    viewer_theme::saveAccent(QColor());
    QCOMPARE(viewer_theme::accentStorage(), QColor(QStringLiteral("#1a5fb4")));
    QCOMPARE(QSettings().value(QStringLiteral("app/themeAccent")).toString(), QStringLiteral("#1a5fb4"));
}

void TestViewerTheme::darkSheetUnchanged()
{
    // The sheet holds an icon, table colours and an accent block, all of which light mode would
    // rewrite, so equality shows that dark mode returns the text as it came.
    const QString sheet = QStringLiteral(
        "QComboBox::down-arrow { image: url(:/icons/chevron_down_dark.svg); }"
        "QWidget { background: #242424; color: #ffffff; }"
        "QPushButton { background: #47b571; color: #ffffff; }");
    viewer_theme::setMode(QStringLiteral("dark"));
    QCOMPARE(viewer_theme::style(sheet), sheet);
}

void TestViewerTheme::lightSheet_data()
{
    QTest::addColumn<QString>("accent");
    QTest::addColumn<QString>("dark");
    QTest::addColumn<QString>("light");

    QTest::newRow("plain block")
        << "#47b571" << "QWidget { background: #242424; color: #ffffff; }"
        << "QWidget { background: #f5f5f5; color: #242424; }";
    // White normally turns into #242424, but in a block that names the accent it becomes the word
    // white, so that text on an accent button stays readable.
    QTest::newRow("white text on the accent survives")
        << "#47b571" << "QPushButton { background: #47b571; color: #ffffff; }"
        << "QPushButton { background: #47b571; color: white; }";
    QTest::newRow("accent named in upper case")
        << "#47b571" << "QPushButton { border: 1px solid #47B571; color: #ffffff; }"
        << "QPushButton { border: 1px solid #47B571; color: white; }";
    // The exception is decided for each brace block by itself: A and C hold the same white text as
    // B but do not mention the accent.
    QTest::newRow("only accent blocks keep white")
        << "#47b571" << "A { color: #ffffff; } B { background: #47b571; color: #ffffff; } C { color: #ffffff; }"
        << "A { color: #242424; } B { background: #47b571; color: white; } C { color: #242424; }";
    // The accent is taken from the current setting, not fixed to the default green. Other colours
    // in the same block are still converted.
    QTest::newRow("accent block with other colours")
        << "#1a5fb4" << "Q { background: #1a5fb4; color: #ffffff; border: 1px solid #2b2b2b; }"
        << "Q { background: #1a5fb4; color: white; border: 1px solid #f0f0f0; }";
    QTest::newRow("upper-case dark colour")
        << "#47b571" << "Q { background: #2B2B2B; }" << "Q { background: #f0f0f0; }";
    // Some results are themselves keys of the table. #2b2b2b becomes #f0f0f0, and a second pass
    // would turn that into #242424; likewise #f0f0f0 becomes #242424, which would go on to
    // #f5f5f5.
    QTest::newRow("colours are rewritten once, not chained")
        << "#47b571" << "Q { color: #f0f0f0; background: #ffffff; border-color: #2b2b2b; }"
        << "Q { color: #242424; background: #242424; border-color: #f0f0f0; }";
    // A colour ends where the next # starts, so no separator is needed between two of them.
    QTest::newRow("adjacent colours")
        << "#47b571" << "#1c1c1c#eeeeee" << "#ffffff#242424";
    // Only exactly six hex digits count as a colour. Without that check the first six digits of
    // #2b2b2bcc would be replaced and the trailing cc kept, giving a wrong colour.
    QTest::newRow("eight-digit colour untouched")
        << "#47b571" << "Q { background: #2b2b2bcc; }" << "Q { background: #2b2b2bcc; }";
    QTest::newRow("seven hex digits untouched")
        << "#47b571" << "Q { background: #2b2b2b1; }" << "Q { background: #2b2b2b1; }";
    QTest::newRow("three-digit colour untouched")
        << "#47b571" << "Q { color: #fff; background: #222; }" << "Q { color: #fff; background: #222; }";
    QTest::newRow("colour not in the table keeps its case")
        << "#47b571" << "Q { color: #ABCDEF; }" << "Q { color: #ABCDEF; }";
    QTest::newRow("chevron icon swapped")
        << "#47b571" << "Q { image: url(:/icons/chevron_down_dark.svg); background: #1c1c1c; }"
        << "Q { image: url(:/icons/chevron_down_light.svg); background: #ffffff; }";
    // Outside braces the accent has no effect: white becomes #242424 although the accent follows
    // it in the same text.
    QTest::newRow("text outside blocks")
        << "#47b571" << "color: #ffffff; #47b571" << "color: #242424; #47b571";
}

void TestViewerTheme::lightSheet()
{
    QFETCH(QString, accent);
    QFETCH(QString, dark);
    QFETCH(QString, light);
    // Set in the cache only, so nothing is saved; cleanup() puts the default green back after the
    // row.
    viewer_theme::accentStorage() = QColor(accent);
    viewer_theme::setMode(QStringLiteral("light"));
    QCOMPARE(viewer_theme::style(dark), light);
}

void TestViewerTheme::colourTable_data()
{
    QTest::addColumn<QString>("dark");
    QTest::addColumn<QString>("light");
    // Several dark colours share one light colour, for example #1c1c1c and #202020 both give
    // #ffffff, so the light sheet cannot be turned back into the dark one.
    const char *pairs[][2] = {
        {"#1c1c1c", "#ffffff"}, {"#202020", "#ffffff"}, {"#212121", "#ffffff"}, {"#222222", "#f6f6f6"},
        {"#242424", "#f5f5f5"}, {"#252525", "#ffffff"}, {"#292929", "#ffffff"}, {"#2a2a2a", "#e8e8e8"},
        {"#2b2b2b", "#f0f0f0"}, {"#2e2e2e", "#d8d8d8"}, {"#303030", "#ededed"}, {"#303032", "#eeeeee"},
        {"#323232", "#ebebeb"}, {"#333333", "#dadada"}, {"#343434", "#d8d8d8"}, {"#363636", "#e3e3e3"},
        {"#373737", "#d7d7d7"}, {"#383838", "#e3e3e3"}, {"#383839", "#e7e7e7"}, {"#393939", "#e8e8e8"},
        {"#3a3a3a", "#e7e7e7"}, {"#3b3b3d", "#e9e9e9"}, {"#3c3c3c", "#e7e7e7"}, {"#414141", "#cfcfcf"},
        {"#414143", "#e9e9e9"}, {"#424242", "#cdcdcd"}, {"#454545", "#c7c7c7"}, {"#464646", "#c6c6c6"},
        {"#48484a", "#dddddd"}, {"#505052", "#c2c2c2"}, {"#f3f3f3", "#242424"}, {"#f0f0f0", "#242424"},
        {"#eeeeee", "#242424"}, {"#dedede", "#444444"}, {"#dddddd", "#444444"}, {"#d8d8dc", "#333333"},
        {"#e0e0e0", "#333333"}, {"#e4e4e4", "#333333"}, {"#e8e8e8", "#333333"}, {"#c8c8c8", "#555555"},
        {"#cccccc", "#555555"}, {"#aaaaaa", "#666666"}, {"#9aa3ad", "#666666"}, {"#999999", "#777777"},
        {"#969696", "#777777"}, {"#8a8a8a", "#9a9a9a"}, {"#888888", "#666666"}, {"#6cb2f5", "#1a5fb4"},
        {"#e2cda0", "#7a5b12"}, {"#b8b8bd", "#5c5c60"}, {"#ffffff", "#242424"},
        {"#1e1e1e", "#ffffff"}, {"#3a3a3c", "#e9e9eb"}, {"#464648", "#dcdcde"}, {"#4a4a4c", "#c4c4c6"},
        {"#ff7a72", "#b3261e"},
    };
    // Pins the number of pairs listed here, so that a pair dropped or added by accident is
    // noticed; a deliberate change must update it as well.
    QCOMPARE(int(sizeof pairs / sizeof pairs[0]), 56);
    int row = 1;
    for (const auto &pair : pairs)
        QTest::addRow("%d %s", row++, pair[0]) << QString::fromLatin1(pair[0]) << QString::fromLatin1(pair[1]);
}

void TestViewerTheme::colourTable()
{
    QFETCH(QString, dark);
    QFETCH(QString, light);
    QCOMPARE(viewer_theme::lightColor(dark), light);
    // The lookup ignores case, but the result is always compared in lower case.
    QCOMPARE(viewer_theme::lightColor(dark.toUpper()), light);
    viewer_theme::setMode(QStringLiteral("light"));
    // The same pair must also hold inside a sheet. The block does not name the accent, so #ffffff
    // gives #242424 here and not the word white.
    QCOMPARE(viewer_theme::style(QStringLiteral("Q { color: %1; }").arg(dark)), QStringLiteral("Q { color: %1; }").arg(light));
}

void TestViewerTheme::contrastRatio_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");
    // The ratio is (lighter luminance + 0.05) / (darker luminance + 0.05), here 1.05 / 0.05 = 21.
    // The lighter colour goes on top whichever argument it is, so the swapped row gives 21 too,
    // and equal colours give 1.
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("white on black") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
    QTest::newRow("same colour") << QColor("#47b571") << QColor("#47b571") << 1.0;
    // Mid grey #777777: luminance 0.18447, against white (1.05 / 0.23447).
    QTest::newRow("grey on white") << QColor("#777777") << QColor(Qt::white) << 4.4781;
}

void TestViewerTheme::contrastRatio()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    // The expected grey ratio is rounded to four decimals, so the comparison allows 0.001; the
    // message shows the computed value.
    QVERIFY2(qAbs(viewer_theme::contrastRatio(a, b) - ratio) < 0.001,
             qPrintable(QString::number(viewer_theme::contrastRatio(a, b), 'f', 5)));
}

void TestViewerTheme::foreground_data()
{
    QTest::addColumn<QString>("accent");
    QTest::addColumn<QString>("text");
    // The choice follows contrast: on this green, #151515 reaches about 7.0 and white only about
    // 2.6. On the dark blue below it is the reverse, about 2.9 against 6.3.
    QTest::newRow("default green") << "#47b571" << "#151515";
    QTest::newRow("dark blue") << "#1a5fb4" << "white";
    QTest::newRow("white accent") << "#ffffff" << "#151515";
    QTest::newRow("near black accent") << "#242424" << "white";
    // Here white reaches about 4.48 and #151515 about 4.08, while pure black reaches about 4.69
    // and is the one returned.
    QTest::newRow("mid grey reaches neither") << "#777777" << "#000000";
}

void TestViewerTheme::foreground()
{
    QFETCH(QString, accent);
    QFETCH(QString, text);
    QCOMPARE(viewer_theme::foreground(QColor(accent)), text);
}

void TestViewerTheme::scrollbarsFollowTheme()
{
    viewer_theme::setMode(QStringLiteral("dark"));
    const QString dark = viewer_theme::scrollbars();
    QVERIFY(dark.startsWith(QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 2px 0; } ")));
    // The sheet styles a vertical and a horizontal bar, so each colour has to occur exactly twice.
    QCOMPARE(dark.count(QStringLiteral("background: #626262;")), 2);
    QCOMPARE(dark.count(QStringLiteral("background: #808080;")), 2);
    // A leftover percent sign would mean that a placeholder was not filled in.
    QVERIFY(!dark.contains(QLatin1Char('%')));
    viewer_theme::setMode(QStringLiteral("light"));
    const QString light = viewer_theme::scrollbars();
    QCOMPARE(light.count(QStringLiteral("background: #a7a7a7;")), 2);
    QCOMPARE(light.count(QStringLiteral("background: #777777;")), 2);
    QVERIFY(light.endsWith(
        QStringLiteral("QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: transparent; }")));
}

void TestViewerTheme::applyAndReapply()
{
    viewer_theme::setMode(QStringLiteral("dark"));
    const QString darkSheet = QStringLiteral("QLabel { background: #1c1c1c; color: #eeeeee; }");
    QLabel styled;
    QLabel other;
    viewer_theme::applyStyle(&styled, darkSheet);
    // Set directly and not through applyStyle(), so this label has no stored dark sheet and
    // reapplyAll() must leave it alone.
    other.setStyleSheet(QStringLiteral("QLabel { background: #1c1c1c; }"));
    // The property keeps the dark source that reapplyAll() converts again after a mode change.
    QCOMPARE(styled.property("orvexDarkStyle").toString(), darkSheet);
    QCOMPARE(styled.styleSheet(), darkSheet);

    viewer_theme::setMode(QStringLiteral("light"));
    viewer_theme::reapplyAll();
    // The label is never shown, so reapplyAll() has to reach hidden widgets as well.
    QCOMPARE(styled.styleSheet(), QStringLiteral("QLabel { background: #ffffff; color: #242424; }"));
    QCOMPARE(other.styleSheet(), QStringLiteral("QLabel { background: #1c1c1c; }"));
    // The property must still hold the dark text. Had the light result replaced it, the return to
    // dark below could not restore the colours.
    QCOMPARE(styled.property("orvexDarkStyle").toString(), darkSheet);

    viewer_theme::setMode(QStringLiteral("dark"));
    viewer_theme::reapplyAll();
    QCOMPARE(styled.styleSheet(), darkSheet);

    // Applying in light mode keeps the dark sheet and installs the light one.
    viewer_theme::setMode(QStringLiteral("light"));
    viewer_theme::applyStyle(&other, darkSheet);
    QCOMPARE(other.property("orvexDarkStyle").toString(), darkSheet);
    QCOMPARE(other.styleSheet(), QStringLiteral("QLabel { background: #ffffff; color: #242424; }"));
}

// The labels are widgets, so this program needs the full QApplication that QTEST_MAIN creates.
QTEST_MAIN(TestViewerTheme)
#include "tst_viewertheme.moc"
