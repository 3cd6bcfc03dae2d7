/*
 * Drives a real MainWindow through MainWindowTestAccess and checks what its assistant panel shows,
 * copies and looks like. Most tests build a fresh window, put it in a state with an OCR result, a
 * translation, a page or a theme, and then read the panel's widgets, the clipboard or a style
 * sheet. Slots whose names end in _data supply the rows for the slot of the same name. Clipboard,
 * accent, theme mode and interface language outlive a window, so tests that depend on the
 * clipboard set it first, and those that change theme or language put them back at the end.
 */
#include "mainwindow/mainwindow.h"
#include "mainwindowtestaccess.h"

#include "app/uilanguage.h"
#include "app/viewertheme.h"
#include "app/widgettesthelpers.h"
#include "viewer/imagepreviewlabel.h"
#include "viewer/imageviewerwidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using Access = MainWindowTestAccess;

// The assistant panel: opening width, pages, status and placeholders, copying and its style sheet.
class MainWindowAssistantTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void openingWidth_data();
    void openingWidth();
    void openingSetsTheSplitterAndKeepsAUserWidth();
    void statusText_data();
    void statusText();
    void tabs_data();
    void tabs();
    void copyPrefersTheCanvasSelection();
    void copyWhileTranslatedCopiesTheTranslatedLines();
    void nothingToCopyShowsNoToast();
    void sheetCarriesTheAccentAndFollowsTheTheme();
    void grabs_data();
    void grabs();
    void buttonTextsFitInEveryLanguage_data();
    void buttonTextsFitInEveryLanguage();
    void translateButtonGrabs_data();
    void translateButtonGrabs();

private:
    // Lives as long as the test object, so the settings of all the windows built here land in one
    // directory that is removed when the run ends.
    QTemporaryDir m_settings;
};

namespace {

// The whole text becomes a single line entry, even when it contains line breaks. Empty text gives
// a successful result without lines, which is how the "no text" grab differs from the error one.
OcrResult textResult(const QString &text)
{
    OcrResult result;
    result.success = true;
    result.engine = QStringLiteral("ONNX");
    result.text = text;
    if (!text.isEmpty())
        result.lines = {OcrLine{QRect(10, 10, 80, 16), text, 0.0f}};
    return result;
}

// A window showing the assistant's translate or recognise page at the given panel width, with a translated
// image present (not shown) so that the toggle reads "View translation".
void showPanel(MainWindow &window, const QString &language, bool translatePage, int panelWidth)
{
    window.setLanguage(language);
    window.applyLanguage();
    window.resize(1100, 700);
    window.show();
    QImage image(800, 500, QImage::Format_RGB32);
    image.fill(Qt::white);
    window.imageViewer()->setImage(image);
    Access::setTranslation(window, image, {}, false);
    Access::showAssistantPanel(window, translatePage);
    // Opening the panel gives the splitter a width of its own, so the wanted width has to be set
    // afterwards. With a 1100 px splitter and a 280 px panel the sizes asked for are 820 and 280;
    // the splitter may still adjust them to minimum widths.
    QSplitter *splitter = Access::contentSplitter(window);
    splitter->setSizes({splitter->width() - panelWidth, panelWidth});
    Access::updateAssistantActions(window);
    // Handles the pending layout events, so that callers measure the buttons at their new places
    // and not at those from before the resize.
    QApplication::processEvents();
}

// The visible buttons of the panel's footer and header, each wide enough for its text, inside the panel and
// apart from each other.
QString clippedButtons(MainWindow &window)
{
    // Returns the problems joined into one message, and an empty string when there are none, so a
    // caller can test for emptiness and print the rest as the failure text.
    QWidget *panel = window.assistantPanel();
    QStringList problems;
    QVector<QRect> taken;
    for (QAbstractButton *button : panel->findChildren<QAbstractButton *>()) {
        // The close button's glyph has a size of its own.
        if (!button->isVisibleTo(panel) || button->minimumWidth() == button->maximumWidth())
            continue;
        // Buttons can sit in different nested containers, so their positions are mapped to the
        // panel's coordinates before they are compared with its edges and with one another.
        const QRect area(button->mapTo(panel, QPoint(0, 0)), button->size());
        if (button->width() < button->sizeHint().width())
            problems << QStringLiteral("\"%1\" %2 px < %3 px").arg(button->text()).arg(button->width()).arg(button->sizeHint().width());
        if (!panel->rect().contains(area))
            problems << QStringLiteral("\"%1\" outside the panel").arg(button->text());
        // Only buttons met earlier are compared, so a pair is looked at once. Rectangles that
        // merely touch do not intersect: one covering x 0 to 9 and one starting at x 10 pass.
        for (const QRect &other : taken) {
            if (other.intersects(area))
                problems << QStringLiteral("\"%1\" overlaps another button").arg(button->text());
        }
        // Added after the comparison, as a button would otherwise be reported as overlapping
        // itself.
        taken << area;
    }
    return problems.join(QStringLiteral("; "));
}

} // namespace

void MainWindowAssistantTest::initTestCase()
{
    // Qt Test runs this slot before the others and skips them if it fails, so no window is built
    // without the isolated settings.
    QVERIFY(m_settings.isValid());
    widget_test::isolateProgramSettings(m_settings.path());
}

void MainWindowAssistantTest::openingWidth_data()
{
    QTest::addColumn<int>("splitter");
    QTest::addColumn<int>("panel");
    // The expected widths agree with two fifths of the splitter, held between 320 and 480: 1000
    // gives 400, 2000 would give 800 and is capped, 700 would give 280 and is raised, and 802
    // gives 320.8, expected as 320. The 300 px row shows that the lower bound holds even when the
    // panel comes out wider than the splitter.
    QTest::newRow("1000 px") << 1000 << 400;
    QTest::newRow("2000 px is capped") << 2000 << 480;
    QTest::newRow("700 px") << 700 << 320;
    QTest::newRow("802 px is still narrow") << 802 << 320;
    QTest::newRow("300 px") << 300 << 320;
}

void MainWindowAssistantTest::openingWidth()
{
    QFETCH(int, splitter);
    QFETCH(int, panel);
    QCOMPARE(Access::openingAssistantWidth(splitter), panel);
}

void MainWindowAssistantTest::openingSetsTheSplitterAndKeepsAUserWidth()
{
    MainWindow window;
    window.resize(1200, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSplitter *splitter = Access::contentSplitter(window);
    // Read before the panel opens, since the opening width is expected to follow from the
    // splitter's width at that moment.
    const int width = splitter->width();
    Access::showAssistantPanel(window, false);
    QCOMPARE(splitter->sizes().value(1), Access::openingAssistantWidth(width));
    splitter->setSizes({width - 300, 300});
    // The splitter may shift the requested sizes for its handle and for minimum widths, so the
    // sizes it settled on are kept for the comparison instead of assuming exactly 300.
    const QList<int> user = splitter->sizes();
    // Asks for the other page while the panel is already open: the page changes, but the opening
    // width must not be applied a second time over the user's.
    Access::showAssistantPanel(window, true);
    QCOMPARE(splitter->sizes(), user);
    QVERIFY(window.assistantPanel()->isVisible());
    Access::closeAssistantPanel(window);
    QVERIFY(window.assistantPanel()->isHidden());
}

void MainWindowAssistantTest::statusText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("status");
    QTest::newRow("empty") << QString() << false << "No text yet";
    QTest::newRow("ascii") << "abc" << false << "3 characters";
    // The four UTF-8 bytes make one code point that QString stores as two UTF-16 units. A count
    // taken from the string's size would give 2, so the row requires counting code points, and it
    // also covers the singular wording.
    QTest::newRow("one emoji counts once") << QString::fromUtf8("\xF0\x9F\x98\x80") << false << "1 character";
    QTest::newRow("busy wins") << "abc" << true << "Processing";
}

void MainWindowAssistantTest::statusText()
{
    QFETCH(QString, text);
    QFETCH(bool, busy);
    QFETCH(QString, status);
    QCOMPARE(Access::assistantStatusText(text, busy), status);
}

void MainWindowAssistantTest::tabs_data()
{
    QTest::addColumn<bool>("translate");
    QTest::addColumn<bool>("translated");
    QTest::addColumn<QString>("primary");
    QTest::addColumn<bool>("toggleEnabled");
    QTest::newRow("recognise page") << false << false << "AI Recognize" << false;
    QTest::newRow("translate page without a translation") << true << false << "Translate image" << false;
    QTest::newRow("translate page with a translation") << true << true << "Translate again" << true;
}

void MainWindowAssistantTest::tabs()
{
    QFETCH(bool, translate);
    QFETCH(bool, translated);
    QFETCH(QString, primary);
    QFETCH(bool, toggleEnabled);

    MainWindow window;
    // A null image stands for having no translation, while a small 4 x 4 one is enough to count as
    // present.
    Access::setTranslation(window, translated ? QImage(4, 4, QImage::Format_RGB32) : QImage(), {}, false);
    Access::setAssistantTab(window, translate);
    QWidget *panel = window.assistantPanel();
    // The two tabs share an object name and are told apart by their order in the panel: first
    // recognise, then translate. Changing the order in which they are created would break the
    // checks below.
    const QList<QToolButton *> tabButtons = panel->findChildren<QToolButton *>(QStringLiteral("assistantTabButton"));
    QCOMPARE(tabButtons.size(), 2);
    QCOMPARE(tabButtons.at(0)->isChecked(), !translate);
    QCOMPARE(tabButtons.at(1)->isChecked(), translate);
    QPushButton *primaryButton = panel->findChild<QPushButton *>(QStringLiteral("assistantPrimaryButton"));
    QCOMPARE(primaryButton->text(), primary);
    const QList<QPushButton *> secondary = panel->findChildren<QPushButton *>(QStringLiteral("assistantSecondaryButton"));
    int shownToggles = 0;
    for (QPushButton *b : secondary) {
        // The secondary buttons share an object name too, so the polish button is picked out by
        // its English text and the others are taken to belong to the translate page. The window is
        // never shown, hence isVisibleTo, which ignores that the window itself is hidden.
        if (b->text() == QLatin1String("AI Polish")) {
            QCOMPARE(b->isVisibleTo(panel), !translate);
        } else {
            QCOMPARE(b->isVisibleTo(panel), translate);
            QCOMPARE(b->isEnabled(), toggleEnabled);
            shownToggles += b->isVisibleTo(panel) ? 1 : 0;
        }
    }
    // Pins the number of translate page buttons at two, because the loop alone would also pass if
    // some of them were not found.
    QCOMPARE(shownToggles, translate ? 2 : 0);
}

void MainWindowAssistantTest::copyPrefersTheCanvasSelection()
{
    MainWindow window;
    window.imageViewer()->setImage(QImage(100, 40, QImage::Format_RGB32));
    Access::applyOcrResult(window, textResult(QStringLiteral("selected words")), false);
    // Emptied first, so that text left by another test cannot pass for the copied one.
    QApplication::clipboard()->clear();
    Access::copyRecognizedText(window);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("selected words"));
    QCOMPARE(window.toastLabel()->text(), QStringLiteral("Text copied"));

    window.imageViewer()->preview()->selectAllText();
    const QString selection = window.imageViewer()->selectedText();
    QVERIFY(!selection.isEmpty());
    // Makes the panel's text differ from the selection on the image. With both still reading the
    // same, the last check could not tell which of them was copied.
    Access::ocrText(window)->setPlainText(QStringLiteral("other"));
    Access::copyRecognizedText(window);
    QCOMPARE(QApplication::clipboard()->text(), selection);
}

void MainWindowAssistantTest::copyWhileTranslatedCopiesTheTranslatedLines()
{
    MainWindow window;
    Access::applyOcrResult(window, textResult(QStringLiteral("source")), false);
    // The last argument true puts the translation on show, unlike the false passed elsewhere. The
    // recognised text "source" is still there, so the clipboard shows that the translated lines
    // win, joined by a line break.
    Access::setTranslation(window, QImage(4, 4, QImage::Format_RGB32),
                           {OcrLine{QRect(), QStringLiteral("first"), 0.0f},
                            OcrLine{QRect(), QStringLiteral("second"), 0.0f}},
                           true);
    Access::copyRecognizedText(window);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("first\nsecond"));
}

void MainWindowAssistantTest::nothingToCopyShowsNoToast()
{
    MainWindow window;
    // A known value instead of an empty clipboard: it would reveal a copy that overwrites the
    // clipboard with an empty string.
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    Access::copyRecognizedText(window);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
    QVERIFY(window.toastLabel()->isHidden());
}

void MainWindowAssistantTest::sheetCarriesTheAccentAndFollowsTheTheme()
{
    MainWindow window;
    // accentStorage gives access to the stored colour itself, so the old value is copied here
    // before the next line writes over it.
    const QColor saved = viewer_theme::accentStorage();
    viewer_theme::accentStorage() = QColor(QStringLiteral("#3366cc"));
    Access::applyAssistantTheme(window);
    const QString dark = window.assistantPanel()->property("orvexDarkStyle").toString();
    QVERIFY(dark.contains(QLatin1String("background: #3366cc")));
    QVERIFY(dark.contains(QColor(QStringLiteral("#3366cc")).lighter(110).name()));
    QVERIFY(dark.contains(QLatin1String("color: ") + viewer_theme::foreground(QColor(QStringLiteral("#3366cc")))));
    // A remaining %1 would mean that a placeholder of the sheet's template was not filled in.
    QVERIFY(!dark.contains(QLatin1String("%1")));
    QVERIFY(!dark.contains(QLatin1String("#429d69")));

    const QString mode = viewer_theme::modeStorage();
    viewer_theme::setMode(QStringLiteral("light"));
    Access::applyAssistantTheme(window);
    const QString sheet = window.assistantPanel()->styleSheet();
    // In light mode the dark background must be gone and its light counterpart present, while the
    // accent stays the same in both themes.
    QVERIFY(!sheet.contains(QLatin1String("background: #242424")));
    QVERIFY(sheet.contains(QLatin1String("background: ") + viewer_theme::lightColor(QStringLiteral("#242424"))));
    QVERIFY(sheet.contains(QLatin1String("#3366cc")));
    viewer_theme::setMode(mode);
    viewer_theme::accentStorage() = saved;
}

void MainWindowAssistantTest::grabs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");   // 0 text, 1 no text, 2 error, 3 processing
    QTest::addColumn<bool>("light");
    QTest::newRow("text") << "assistant_text" << 0 << false;
    QTest::newRow("no text") << "assistant_notext" << 1 << false;
    QTest::newRow("error") << "assistant_error" << 2 << false;
    QTest::newRow("processing") << "assistant_processing" << 3 << false;
    QTest::newRow("light theme") << "assistant_light" << 0 << true;
}

void MainWindowAssistantTest::grabs()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(bool, light);

    const QString mode = viewer_theme::modeStorage();
    if (light)
        viewer_theme::setMode(QStringLiteral("light"));
    MainWindow window;
    window.applyThemeMode();
    window.resize(1100, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QImage image(800, 500, QImage::Format_RGB32);
    image.fill(Qt::white);
    window.imageViewer()->setImage(image);
    Access::showAssistantPanel(window, false);
    // Several lines with Latin and Chinese characters, so the picture also shows line breaks and
    // mixed scripts in the text view.
    OcrResult result = textResult(QStringLiteral("Quarterly report\nRevenue 12,400\n收入 12,400"));
    if (kind == 1)
        result = textResult(QString());
    if (kind == 2) {
        result = OcrResult();
        result.error = QStringLiteral("Could not create OCR engine: auto");
    }
    Access::applyOcrResult(window, result, false);
    if (kind == 3) {
        // Set after the result has been applied, so text and busy state are present together and
        // the hint must read "Processing" instead of a character count. The actions are then
        // updated explicitly so that the panel takes up the property.
        Access::ocrTextView(window)->setProperty("aiBusy", true);
        Access::updateAssistantActions(window);
        QCOMPARE(window.assistantPanel()->findChild<QLabel *>(QStringLiteral("assistantHint"))->text(),
                 QStringLiteral("Processing"));
    }
    QTest::qWait(50);
    QVERIFY(widget_test::saveScreen(window.grab(), name));
    viewer_theme::setMode(mode);
}

void MainWindowAssistantTest::buttonTextsFitInEveryLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("translatePage");
    QTest::addColumn<int>("panelWidth");
    for (const ui_language::Language &language : ui_language::supported()) {
        // Three widths on two pages make six rows for a language.
        for (const int width : {280, 320, 480}) {
            for (const bool translatePage : {true, false}) {
                QTest::addRow("%s %s %d px", qPrintable(language.code), translatePage ? "translate" : "recognise",
                              width)
                    << language.code << translatePage << width;
            }
        }
    }
}

// Every button text fits its button on both pages at the panel's narrowest, opening and a wide width, in
// every language: the toggle and save buttons stand one below the other when side by side would cut them.
void MainWindowAssistantTest::buttonTextsFitInEveryLanguage()
{
    QFETCH(QString, language);
    QFETCH(bool, translatePage);
    QFETCH(int, panelWidth);
    MainWindow window;
    showPanel(window, language, translatePage, panelWidth);
    // The panel is as narrow as asked, unless its header needs more in this language.
    QWidget *panel = window.assistantPanel();
    // If the header needs 300 px, for example, a panel asked to be 280 wide must be exactly 300.
    // The check after it keeps that need below 400, which is why the 480 px rows must get
    // precisely the width they ask for.
    QCOMPARE(panel->width(), qMax(panelWidth, panel->minimumSizeHint().width()));
    QVERIFY(panel->minimumSizeHint().width() < 400);
    if (panelWidth >= 400)
        QCOMPARE(panel->width(), panelWidth);
    // Looks the text up in the language now installed, which proves both that the window was
    // retranslated and that the toggle is in its translated image state, so the intended label is
    // the one being measured.
    QCOMPARE(Access::translationToggleButton(window)->text(),
             QCoreApplication::translate("MainWindow", "View translation"));
    const QString problems = clippedButtons(window);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    // The language applies to the whole application, as the lookup above relies on, so it goes
    // back to English for tests that compare English texts.
    window.setLanguage(QStringLiteral("en-US"));
    window.applyLanguage();
}

void MainWindowAssistantTest::translateButtonGrabs_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("panelWidth");
    QTest::addColumn<bool>("light");
    for (const bool light : {false, true}) {
        // Two themes, three languages and two widths make twelve rows, with names such as "fr-FR
        // 280 px dark".
        for (const char *language : {"en-US", "fr-FR", "de-DE"}) {
            for (const int width : {280, 480}) {
                QTest::addRow("%s %d px %s", language, width, light ? "light" : "dark")
                    << QString::fromLatin1(language) << width << light;
            }
        }
    }
}

void MainWindowAssistantTest::translateButtonGrabs()
{
    QFETCH(QString, language);
    QFETCH(int, panelWidth);
    QFETCH(bool, light);
    const QString mode = viewer_theme::modeStorage();
    viewer_theme::setMode(light ? QStringLiteral("light") : QStringLiteral("dark"));
    {
        // The inner block destroys the window before the theme mode is put back, so the restored
        // mode never meets a live window of this test.
        MainWindow window;
        window.applyThemeMode();
        showPanel(window, language, true, panelWidth);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(50);
        QVERIFY(clippedButtons(window).isEmpty());
        // The three values go in with one arg call and form names such as
        // assistant_translate_de-DE_280_dark, so no row overwrites another's picture.
        const QString name = QStringLiteral("assistant_translate_%1_%2_%3")
                                 .arg(language, QString::number(panelWidth), light ? QStringLiteral("light")
                                                                                   : QStringLiteral("dark"));
        QVERIFY(widget_test::saveScreen(window.assistantPanel()->grab(), name));
        window.setLanguage(QStringLiteral("en-US"));
        window.applyLanguage();
    }
    viewer_theme::setMode(mode);
}

// Supplies main with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(MainWindowAssistantTest)
#include "tst_mainwindowassistant.moc"
