/*
 * Checks the window's texts and rules that need no file open: the text table in several languages,
 * the budget and the order of rules that decide whether an image may be edited, and the page shown
 * while the program starts. The text tests call setLanguage(), then applyLanguage(), and only then
 * read uiText(). Tests that apply another language end on en-US, so that the next one starts from
 * English. The editing tests call static functions of MainWindow and need no window.
 */
#include "mainwindow/mainwindow.h"

#include "app/uilanguage.h"
#include "app/widgettesthelpers.h"
#include "viewer/imagepreviewlabel.h"
#include "viewer/imageviewertoolbar.h"
#include "viewer/imageviewerwidget.h"
#include "viewer/viewerwelcomepage.h"

#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// Needed for the test table below: addColumn() and QFETCH handle a column's type through Qt's
// meta-type system.
Q_DECLARE_METATYPE(EditingInputs)

class MainWindowTextsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void uiText_data();
    void uiText();
    void unknownKeyComesBack();
    void settingsTitleIsTheSettingsText();
    void mediaFilterListsEverySuffix();
    void isEnglishUi_data();
    void isEnglishUi();
    void editingBudget_data();
    void editingBudget();
    void editingRules_data();
    void editingRules();
    void languageRelabelsTheAssistant();
    void startupLoadingKeepsTheToolbar();

private:
    // Lives as long as the test object, so the settings folder is there for every window and is
    // removed at the end.
    QTemporaryDir m_settings;
};

// Qt Test runs this once before the other tests, so the settings are isolated before the first
// MainWindow reads them.
void MainWindowTextsTest::initTestCase()
{
    QVERIFY(m_settings.isValid());
    widget_test::isolateSettings(m_settings.path());
}

void MainWindowTextsTest::uiText_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    // The English wording is written out in full, so that a changed text fails here. Placeholders
    // such as %1 stay as they are, because uiText() only looks up and fills nothing in.
    const QList<QPair<const char *, const char *>> rows = {
        {"recognizeTab", "Recognize"},
        {"translateTab", "Translate"},
        {"ocrPlaceholder", "Local OCR text will appear here."},
        {"assistantScope", "Local extraction is offline. AI actions send the image and recognized text."},
        {"aiPolish", "AI Polish"},
        {"retranslate", "Translate again"},
        {"openFileOrFolder", "Open file or folder"},
        {"ocrNoText", "No readable text found. For small or blurry text, try a close-up image or AI recognition."},
        {"cannotOpen", "Cannot open %1"},
        {"lineCount", "%1: %2 lines"},
        {"copiedToast", "Text copied"},
        {"pairSameNameMedia", "Merge same-name photos and short videos"},
        {"testFailedNoText", "Test failed: HTTP %1, no text parsed. Response: %2"},
        {"aiRequestFailedDetail", "AI request failed: %1\n%2"},
        {"aiNoTextResponse", "AI returned no text. HTTP %1, response:\n%2"},
    };
    for (const auto &row : rows)
        QTest::newRow(row.first) << QString::fromLatin1(row.first) << QString::fromUtf8(row.second);
}

void MainWindowTextsTest::uiText()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    MainWindow window;
    // English is set explicitly, so the result does not depend on the system's language or on what
    // an earlier test left.
    window.setLanguage(QStringLiteral("en-US"));
    window.applyLanguage();
    QCOMPARE(window.uiText(key), text);
}

void MainWindowTextsTest::unknownKeyComesBack()
{
    MainWindow window;
    // A key missing from the table comes back as itself, so a gap shows up as the key and not as
    // an empty label.
    QCOMPARE(window.uiText(QStringLiteral("noSuchKey")), QStringLiteral("noSuchKey"));
}

void MainWindowTextsTest::settingsTitleIsTheSettingsText()
{
    MainWindow window;
    // The two keys are compared with each other and not with fixed words, which leaves translators
    // free to choose the wording.
    for (const QString &language : {QStringLiteral("en-US"), QStringLiteral("zh-CN"), QStringLiteral("de-DE")}) {
        window.setLanguage(language);
        window.applyLanguage();
        QCOMPARE(window.uiText(QStringLiteral("settingsTitle")), window.uiText(QStringLiteral("settings")));
    }
    // In Chinese the table is translated.
    window.setLanguage(QStringLiteral("zh-CN"));
    window.applyLanguage();
    // Being different is enough: it shows that Chinese does not fall back to the English text.
    QVERIFY(window.uiText(QStringLiteral("recognizeTab")) != QStringLiteral("Recognize"));
    window.setLanguage(QStringLiteral("en-US"));
    window.applyLanguage();
}

void MainWindowTextsTest::mediaFilterListsEverySuffix()
{
    MainWindow window;
    // The word is translated, the patterns are the same in every language.
    const QVector<QPair<QString, QString>> languages = {{QStringLiteral("en-US"), QStringLiteral("Media")},
                                                        {QStringLiteral("ja-JP"), QStringLiteral("メディア")},
                                                        {QStringLiteral("de-DE"), QStringLiteral("Medien")}};
    for (const auto &[language, word] : languages) {
        window.setLanguage(language);
        window.applyLanguage();
        const QString filter = window.uiText(QStringLiteral("imageFilter"));
        // The filter has the form "Media (*.png ... *.wmv)". The translated word, the first
        // pattern, the last pattern and the number of patterns are checked, but not the order in
        // between.
        QVERIFY2(filter.startsWith(word + QStringLiteral(" (*.png ")), qPrintable(filter));
        QVERIFY2(filter.endsWith(QStringLiteral(" *.wmv)")), qPrintable(filter));
        // Each pattern contains "*." once, so this counts the suffixes. Adding or dropping one in
        // the program means changing the 21 here.
        QCOMPARE(filter.count(QStringLiteral("*.")), 21);
    }
    window.setLanguage(QStringLiteral("en-US"));
    window.applyLanguage();
}

void MainWindowTextsTest::isEnglishUi_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("english");
    QTest::newRow("zh-CN") << "zh-CN" << false;
    QTest::newRow("zh-TW") << "zh-TW" << false;
    // Language codes are compared without regard to case.
    QTest::newRow("ZH-cn in another case") << "ZH-cn" << false;
    QTest::newRow("en-US") << "en-US" << true;
    // Japanese answers true as well: in these rows the result tells "not Chinese" rather than "the
    // texts are English".
    QTest::newRow("ja-JP") << "ja-JP" << true;
}

void MainWindowTextsTest::isEnglishUi()
{
    QFETCH(QString, language);
    QFETCH(bool, english);
    MainWindow window;
    // No applyLanguage() is needed here, as the answer follows from the language code alone.
    window.setLanguage(language);
    QCOMPARE(window.isEnglishUi(), english);
}

void MainWindowTextsTest::editingBudget_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("within");
    // At 4 bytes a pixel, 8192 x 8192 x 4 = 268,435,456 = 256 x 1024 x 1024, and the limit itself
    // is still allowed. One more row adds 32,768 bytes and is refused.
    QTest::newRow("8192x8192 is exactly 256 MiB") << QSize(8192, 8192) << true;
    QTest::newRow("8192x8193 is one row over") << QSize(8192, 8193) << false;
    QTest::newRow("1x1") << QSize(1, 1) << true;
    // Needs a check of its own: -1 x -1 multiplies to one pixel, which would fit the budget.
    QTest::newRow("invalid") << QSize(-1, -1) << false;
    // Likewise 0 x 100 comes to 0 bytes, which is below the limit but no image.
    QTest::newRow("empty") << QSize(0, 100) << false;
    // 46341 x 46341 x 4 wraps in 32 bits to 18,532 bytes.
    QTest::newRow("a size whose 32-bit product wraps") << QSize(46341, 46341) << false;
    // 65536 x 65536 is 2^32, already 0 in 32 bits before the factor 4, so the numbers have to be
    // widened before the first multiplication.
    QTest::newRow("65536x65536 wraps to zero in 32 bits") << QSize(65536, 65536) << false;
}

void MainWindowTextsTest::editingBudget()
{
    QFETCH(QSize, size);
    QFETCH(bool, within);
    QCOMPARE(MainWindow::withinEditingBudget(size), within);
}

void MainWindowTextsTest::editingRules_data()
{
    QTest::addColumn<EditingInputs>("inputs");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("hint");

    const QString budget = QStringLiteral("Editing source budget: 256 MiB (about 67 megapixels)");
    // Rows below copy these inputs and change one field, so that a failing row points to a single
    // rule.
    EditingInputs plain;
    plain.sourceSize = QSize(8192, 8192);
    plain.hasImage = true;
    QTest::newRow("8192x8192 may be edited") << plain << true << QString();

    EditingInputs over = plain;
    over.sourceSize = QSize(8192, 8193);
    QTest::newRow("8192x8193 shows the budget") << over << false << budget;

    // A picture is shown but its size is unusable: the user gets the budget as the reason.
    EditingInputs invalid = plain;
    invalid.sourceSize = QSize(-1, -1);
    QTest::newRow("invalid size of a shown image") << invalid << false << budget;

    // With no image at all there is nothing to explain, so editing is off without a hint.
    EditingInputs nothing;
    QTest::newRow("nothing shown") << nothing << false << QString();

    // Built from `over`, which alone gives the budget hint. Getting the loading text instead shows
    // that the pending load is looked at first.
    EditingInputs pending = over;
    pending.loadPending = true;
    QTest::newRow("a pending load comes first") << pending << false << QStringLiteral("Loading original image…");

    // Animated images, motion photos and SVG are each refused without a hint, even though the size
    // fits the budget.
    EditingInputs animated = plain;
    animated.partialOrAnimated = true;
    QTest::newRow("animated") << animated << false << QString();

    EditingInputs motion = plain;
    motion.motionPhoto = true;
    QTest::newRow("motion photo") << motion << false << QString();

    EditingInputs svg = plain;
    svg.svg = true;
    QTest::newRow("svg") << svg << false << QString();

    // Downscaling does not forbid editing; the hint only announces that the original will be
    // loaded.
    EditingInputs downscaled = plain;
    downscaled.downscaled = true;
    QTest::newRow("downscaled preview") << downscaled << true
                                        << QStringLiteral("Edit · load the full-resolution original");
}

void MainWindowTextsTest::editingRules()
{
    QFETCH(EditingInputs, inputs);
    QFETCH(bool, enabled);
    QFETCH(QString, hint);
    const EditingState state = MainWindow::editingState(inputs);
    QCOMPARE(state.enabled, enabled);
    QCOMPARE(state.hint, hint);
}

void MainWindowTextsTest::languageRelabelsTheAssistant()
{
    MainWindow window;
    window.setLanguage(QStringLiteral("zh-CN"));
    window.applyLanguage();
    // The pointers are taken before the language switch and read after it, so the panel has to
    // relabel its buttons in place and not build new ones.
    const QList<QToolButton *> tabs = window.assistantPanel()->findChildren<QToolButton *>(QStringLiteral("assistantTabButton"));
    QCOMPARE(tabs.size(), 2);
    const QString chinese = tabs.first()->text();
    QCOMPARE(chinese, window.uiText(QStringLiteral("recognizeTab")));
    window.setLanguage(QStringLiteral("en-US"));
    window.applyLanguage();
    QCOMPARE(tabs.first()->text(), QStringLiteral("Recognize"));
    QVERIFY(chinese != tabs.first()->text());
}

void MainWindowTextsTest::startupLoadingKeepsTheToolbar()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.setStartupLoading(true);
    // The cast gives QCOMPARE two pointers of the same type.
    QCOMPARE(window.mediaStack()->currentWidget(), static_cast<QWidget *>(window.imageViewer()));
    QVERIFY(window.canvas()->isImageLoading());
    QVERIFY(window.toolBar()->isVisible());
    window.updateUiState();   // a refresh while the first path is pending does not force the welcome page
    QCOMPARE(window.mediaStack()->currentWidget(), static_cast<QWidget *>(window.imageViewer()));

    window.setStartupLoading(false);
    QCOMPARE(window.mediaStack()->currentWidget(), static_cast<QWidget *>(window.welcomePage()));
    QVERIFY(!window.canvas()->isImageLoading());
    QVERIFY(!window.toolBar()->isVisible());
    // Puts the wrong page up by hand, so that the refresh has something to correct.
    window.mediaStack()->setCurrentWidget(window.imageViewer());
    window.updateUiState();   // with no file every refresh brings the welcome page back
    QCOMPARE(window.mediaStack()->currentWidget(), static_cast<QWidget *>(window.welcomePage()));
}

QTEST_MAIN(MainWindowTextsTest)
#include "tst_mainwindowtexts.moc"
