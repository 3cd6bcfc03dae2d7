/*
 * Follows a translated image from the finished rendering to the saved PNG: what the canvas shows,
 * when a late or failed result is turned away, and which paths a save accepts. Apart from the last
 * two, the window tests put their state into the window through Access and need no service answer
 * and no recognition. The last two use ChatService as the service and FixedEngine as the
 * recognition. The engine factory and the worker pool are shared by the whole process, so both
 * tests wait for the pool and clear the factory before they end.
 */
#include "app/uilanguage.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/ocrworkerpool.h"
#include "mainwindow/translatedimagesave.h"
#include "ocr/imagetranslation.h"
#include "aitesthelpers.h"
#include "mainwindowtestaccess.h"

#include "app/settingscombobox.h"
#include "app/svgtoolbutton.h"
#include "app/widgettesthelpers.h"
#include "settings/settingsdialog.h"
#include "viewer/imagepreviewlabel.h"
#include "viewer/imageviewerwidget.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using Access = MainWindowTestAccess;

namespace {

// One flat colour is enough to tell original and translation apart when whole images are compared.
// The format matters too, as the saved file is converted to ARGB32 for its comparison.
QImage filled(const QColor &colour, const QSize &size = QSize(400, 240))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// A successful result made without rendering anything. `unchanged` is only the reported number;
// the two lines stay the same whatever it is.
image_translation::Result rendered(const QImage &image, int unchanged)
{
    image_translation::Result result;
    result.image = image;
    result.lines = {OcrLine{QRect(20, 20, 200, 30), QStringLiteral("Hallo"), 0.0f},
                    OcrLine{QRect(20, 80, 200, 30), QStringLiteral("Welt"), 0.0f}};
    result.unchangedRegions = unchanged;
    return result;
}

// The same 400 x 240 as filled() gives by default, so vector original and translated pixels have
// one size.
const char kSvg[] = "<svg xmlns='http://www.w3.org/2000/svg' width='400' height='240'>"
                    "<rect width='400' height='240' fill='#3060c0'/></svg>";

// A missing file and an empty one look the same here: both give an empty array.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces what the file held. The destructor closes and flushes it on return, so callers can read
// it back at once.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An engine that finds the same lines in every image.
class FixedEngine : public OcrEngine
{
public:
    explicit FixedEngine(QVector<OcrLine> lines) : m_lines(std::move(lines)) {}
    QString displayName() const override { return QStringLiteral("Fixed"); }
    // Neither the image nor the languages are looked at, so the boxes given must match what a test
    // has drawn if it renders over them.
    OcrResult recognize(const QImage &, const QStringList &) override
    {
        OcrResult result;
        result.success = true;
        result.engine = displayName();
        result.lines = m_lines;
        QStringList texts;
        for (const OcrLine &line : m_lines)
            texts.append(line.text);
        // One line of text for each recognised line, the form in which
        // languageSwitchKeepsTheRecognition() reads the recognised text back.
        result.text = texts.join(QLatin1Char('\n'));
        return result;
    }

private:
    QVector<OcrLine> m_lines;
};

// Found by object name, so the name here and the one given to the toolbar's button have to stay
// the same.
QAbstractButton *toolbarTranslate(MainWindow &window)
{
    return window.findChild<SvgToolButton *>(QStringLiteral("translateImageButton"));
}

// A mouse event sent straight to the canvas, at a position in its own pixels.
void mouseAt(QWidget *widget, QEvent::Type type, const QPointF &pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // `button` is the one that changed and `buttons` those held down afterwards: a move during a
    // drag passes NoButton and LeftButton, the release LeftButton and NoButton.
    QMouseEvent event(type, pos, widget->mapToGlobal(pos.toPoint()), button, buttons, Qt::NoModifier);
    // sendEvent() delivers before it returns, so the effect can be checked on the next line
    // without an event loop.
    QCoreApplication::sendEvent(widget, &event);
}

// The columns of `rect` holding dark ink on a light ground, grouped into words: a gap of `gap` columns or more
// without ink starts a new word.
QVector<QPair<int, int>> inkWords(const QImage &image, const QRect &rect, int gap)
{
    QVector<QPair<int, int>> words;
    // Starts at a full gap, so that the first ink found opens a word.
    int blank = gap;
    for (int x = rect.left(); x <= rect.right(); ++x) {
        bool ink = false;
        // One dark pixel makes the whole column ink, and the loop stops there.
        for (int y = rect.top(); y <= rect.bottom() && !ink; ++y)
            ink = qGray(image.pixel(x, y)) < 100;
        if (!ink) {
            ++blank;
            continue;
        }
        // With a gap of 12, ink in columns 5 to 9 and again from 14 to 20 is one word {5, 20}, as
        // only 4 columns lie between. Ink at 33 comes after 12 blank columns and starts the next
        // word.
        if (blank >= gap || words.isEmpty())
            words.append({x, x});
        // Both ends of a word are inclusive, and a word of one column has them equal.
        words.last().second = x;
        blank = 0;
    }
    return words;
}

} // namespace

// The translated image: the rendering's result in the window, switching between it and the original,
// the reset, saving as PNG, and a whole translation against the loopback service.
class MainWindowTranslationTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void timingText_data();
    void timingText();
    void timingTextDecimalSeparator_data();
    void timingTextDecimalSeparator();
    void resultIsShownWithAToast_data();
    void resultIsShownWithAToast();
    void staleResultIsDropped_data();
    void staleResultIsDropped();
    void failedRenderingKeepsTheOldImage();
    void showAndHide_data();
    void showAndHide();
    void toggleRefusals_data();
    void toggleRefusals();
    void resetPutsTheOriginalBack();
    void suggestedPath_data();
    void suggestedPath();
    void saveRefusesTheShownFile_data();
    void saveRefusesTheShownFile();
    void saveKeepsThePngSuffix_data();
    void saveKeepsThePngSuffix();
    void failedWriteLeavesTheTargetIntact();
    void selectionFollowsThePaintedTranslation();
    void loopbackTranslationShowsAndSavesTheImage();
    void languageSwitchKeepsTheRecognition();

private:
    QString shownFile(const QString &name = QStringLiteral("photo.png"));
    void show(MainWindow &window, const QImage &image, const QString &path);
    QTemporaryDir m_settings;
    // One folder for the whole run: what a test writes is still there for the next, so tests that
    // depend on a file's content use names of their own.
    QTemporaryDir m_dir;
};

// Runs before any window is made, so that no test reads or changes the user's own settings.
void MainWindowTranslationTest::initTestCase()
{
    QVERIFY(m_settings.isValid());
    QVERIFY(m_dir.isValid());
    widget_test::isolateProgramSettings(m_settings.path());
}

// Writes a white PNG the first time a name is asked for and reuses it later. The data is PNG
// whatever the suffix, "drawing.svg" included, because show() hands the window its picture and
// does not read the file.
QString MainWindowTranslationTest::shownFile(const QString &name)
{
    const QString path = m_dir.filePath(name);
    if (!QFile::exists(path))
        filled(Qt::white).save(path, "PNG");
    return path;
}

// Two steps: the window records the file and its still image, then the viewer gets the same
// picture, which the tests read back through canvas()->image().
void MainWindowTranslationTest::show(MainWindow &window, const QImage &image, const QString &path)
{
    Access::showStill(window, path, image);
    window.imageViewer()->setImage(image);
}

void MainWindowTranslationTest::timingText_data()
{
    QTest::addColumn<qint64>("service");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("text");
    // The rendering share is the total minus the service time: 12800 - 12340 = 460 ms, written as
    // 0.5 s, and 12340 ms becomes 12.3 s.
    QTest::newRow("one decimal each") << qint64(12340) << qint64(12800)
                                      << QStringLiteral("Service: 12.3 s · Image rendering: 0.5 s");
    QTest::newRow("zero") << qint64(0) << qint64(0) << QStringLiteral("Service: 0.0 s · Image rendering: 0.0 s");
}

void MainWindowTranslationTest::timingText()
{
    QFETCH(qint64, service);
    QFETCH(qint64, total);
    QFETCH(QString, text);
    QCOMPARE(Access::translationTimingText(service, total), text);
}

// The seconds are written with the decimal separator of the interface language.
void MainWindowTranslationTest::timingTextDecimalSeparator_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("rendering");
    QTest::newRow("fr") << "fr-FR" << "12,3" << "0,5";
    QTest::newRow("de") << "de-DE" << "12,3" << "0,5";
    QTest::newRow("en") << "en-US" << "12.3" << "0.5";
}

void MainWindowTranslationTest::timingTextDecimalSeparator()
{
    QFETCH(QString, language);
    QFETCH(QString, service);
    QFETCH(QString, rendering);
    // A destructor does this because a failing QVERIFY returns early. The language is shared by
    // the process, and the tests that follow compare English texts.
    struct Restore
    {
        ~Restore() { ui_language::install(QStringLiteral("en-US")); }
    } restore;
    QVERIFY(ui_language::install(language));
    // The same times as in the first row of timingText_data(), so only the separator can differ.
    const QString text = Access::translationTimingText(12340, 12800);
    QVERIFY2(text.contains(service + QStringLiteral(" s")) && text.contains(rendering + QStringLiteral(" s")),
             qPrintable(text));
}

void MainWindowTranslationTest::resultIsShownWithAToast_data()
{
    QTest::addColumn<int>("unchanged");
    QTest::addColumn<QString>("toast");
    QTest::newRow("all regions painted") << 0 << QStringLiteral("Translated image ready");
    QTest::newRow("two regions kept") << 2
                                      << QStringLiteral("2 regions kept unchanged: text layout or background repair "
                                                        "unavailable.");
}

void MainWindowTranslationTest::resultIsShownWithAToast()
{
    QFETCH(int, unchanged);
    QFETCH(QString, toast);
    MainWindow window;
    const QImage original = filled(Qt::white);
    show(window, original, shownFile());
    // Acts as if the request had begun 12.8 seconds ago. With 12340 ms for the service, about 460
    // ms are left as the rendering share.
    Access::setAiStartedMs(window, QDateTime::currentMSecsSinceEpoch() - 12800);
    const QImage translated = filled(Qt::yellow);
    // The current generation marks this result as the one being waited for; staleResultIsDropped()
    // passes an older one.
    Access::applyTranslationResult(window, rendered(translated, unchanged), Access::aiGeneration(window), 12340);

    QCOMPARE(Access::translatedImage(window), translated);
    QVERIFY(Access::translationShown(window));
    QCOMPARE(window.canvas()->image(), translated);
    // The canvas has to carry the lines of the translation now, since selection works on what is
    // painted.
    QCOMPARE(window.canvas()->ocrLines().size(), 2);
    QCOMPARE(Access::translationTextView(window)->toPlainText(), QStringLiteral("Hallo\nWelt"));
    QCOMPARE(window.toastLabel()->text(), toast);
    // The rendering share is measured up to now; the exact figures are the timing text's own test.
    QVERIFY(Access::translationToggleButton(window)->toolTip().startsWith(
        QStringLiteral("Service: 12.3 s · Image rendering: ")));
    QVERIFY(toolbarTranslate(window)->isChecked());
    QVERIFY(Access::saveTranslationButton(window)->isEnabled());
}

void MainWindowTranslationTest::staleResultIsDropped_data()
{
    QTest::addColumn<QString>("what");
    // Three things that can happen between the start of a request and its result, each of which
    // makes the result out of date.
    QTest::newRow("a newer request") << "newer";
    QTest::newRow("a reset (another file, the settings dialog)") << "reset";
    QTest::newRow("editor entry") << "editor";
}

void MainWindowTranslationTest::staleResultIsDropped()
{
    QFETCH(QString, what);
    MainWindow window;
    const QImage original = filled(Qt::white);
    show(window, original, shownFile());
    // Read before the action, as a request started earlier would have kept it.
    const quint64 generation = Access::aiGeneration(window);
    if (what == QLatin1String("reset")) {
        Access::resetImageTranslation(window);
    } else if (what == QLatin1String("editor")) {
        Access::enterImageEditing(window, original);
    } else {
        // Without a service the new action ends at the settings hint, after it has superseded the old one.
        ai_test::configure(QUrl(), QString(), QString());
        Access::runAiTask(window, false, true);
    }
    // Read after the action, which may show a toast of its own. The late result must not replace
    // it.
    const QString toast = window.toastLabel()->text();
    // The rendering is a good one, so only its old generation can be the reason for dropping it.
    Access::applyTranslationResult(window, rendered(filled(Qt::yellow), 0), generation, 100);
    QVERIFY(Access::translatedImage(window).isNull());
    QVERIFY(!Access::translationShown(window));
    QCOMPARE(window.canvas()->image(), original);
    QVERIFY(Access::translationTextView(window)->toPlainText().isEmpty());
    QCOMPARE(window.toastLabel()->text(), toast);
}

void MainWindowTranslationTest::failedRenderingKeepsTheOldImage()
{
    MainWindow window;
    show(window, filled(Qt::white), shownFile());
    // An earlier translation that is kept but not on the canvas.
    const QImage earlier = filled(Qt::green);
    Access::setTranslation(window, earlier, {}, false);
    image_translation::Result failed;
    // The error goes into the middle of the sentence shown in the text view, so it is written
    // without a capital or a full stop.
    failed.error = QStringLiteral("no regions");
    Access::applyTranslationResult(window, failed, Access::aiGeneration(window), 1000);
    QCOMPARE(Access::translationTextView(window)->toPlainText(),
             QStringLiteral("Unable to build the translated image: no regions. Try again or check the vision model."));
    QCOMPARE(Access::translatedImage(window), earlier);
    QVERIFY(!Access::translationShown(window));
    // The service did answer, so the timing is reported even though no new image came of it.
    QVERIFY(!Access::translationToggleButton(window)->toolTip().isEmpty());
}

void MainWindowTranslationTest::showAndHide_data()
{
    QTest::addColumn<bool>("haveTranslation");
    QTest::addColumn<bool>("svg");
    QTest::addColumn<QString>("step"); // "show", "hide", "toggle" (toolbar), "button" (the view toggle)
    QTest::addColumn<bool>("shown");

    QTest::newRow("show") << true << false << "show" << true;
    // Asking for a translation that does not exist must leave the original, its buttons and its
    // lines as they are.
    QTest::newRow("show without a translation changes nothing") << false << false << "show" << false;
    QTest::newRow("hide after show") << true << false << "hide" << false;
    QTest::newRow("toolbar toggle shows it") << true << false << "toggle" << true;
    QTest::newRow("toolbar toggle twice shows the original") << true << false << "toggle,toggle" << false;
    QTest::newRow("view button twice") << true << false << "button,button" << false;
    // Steps run from left to right. Showing puts pixels in place of the vector drawing, and hiding
    // has to bring the drawing back.
    QTest::newRow("SVG: the original is vector data again") << true << true << "show,hide" << false;
    QTest::newRow("SVG: the translation is pixels only") << true << true << "show" << true;
}

void MainWindowTranslationTest::showAndHide()
{
    QFETCH(bool, haveTranslation);
    QFETCH(bool, svg);
    QFETCH(QString, step);
    QFETCH(bool, shown);

    MainWindow window;
    const QImage original = filled(Qt::white);
    const QImage translated = filled(Qt::yellow);
    show(window, original, shownFile(svg ? QStringLiteral("drawing.svg") : QStringLiteral("photo.png")));
    // Both lines have the same box, so the text alone tells which set the canvas holds.
    const QVector<OcrLine> source{OcrLine{QRect(5, 5, 50, 10), QStringLiteral("source"), 0.0f}};
    const QVector<OcrLine> target{OcrLine{QRect(5, 5, 50, 10), QStringLiteral("target"), 0.0f}};
    Access::setOcrLines(window, source);
    // The canvas needs the SVG data to draw the original now, and the window needs it to restore
    // that original after a translation was shown.
    if (svg) {
        Access::setSvgData(window, QByteArray(kSvg));
        window.canvas()->setSvgData(QByteArray(kSvg));
    }
    if (haveTranslation)
        Access::setTranslation(window, translated, target, false);
    // The state above was set without the user's actions that normally refresh the buttons. This
    // has to come before the steps, as click() on a disabled button does nothing.
    Access::updateAssistantActions(window);

    for (const QString &part : step.split(QLatin1Char(','))) {
        if (part == QLatin1String("show"))
            Access::showImageTranslation(window, true);
        else if (part == QLatin1String("hide"))
            Access::showImageTranslation(window, false);
        else if (part == QLatin1String("toggle"))
            Access::toggleImageTranslation(window);
        else
            Access::translationToggleButton(window)->click();
    }

    QCOMPARE(Access::translationShown(window), shown);
    QCOMPARE(window.canvas()->image(), shown ? translated : original);
    // setOcrLines() reaches the window only. Hiding a translation puts the source lines on the
    // canvas; without a translation the canvas still has none, and value(0) then yields a line
    // with empty text.
    QCOMPARE(window.canvas()->ocrLines().value(0).text, shown ? QStringLiteral("target") : QString(haveTranslation ? "source" : ""));
    // Only an SVG whose original is on view has a renderer.
    QCOMPARE(window.canvas()->hasSvgRenderer(), svg && !shown);
    QCOMPARE(toolbarTranslate(window)->isChecked(), shown);
    QCOMPARE(Access::translationToggleButton(window)->text(),
             shown ? QStringLiteral("View original") : QStringLiteral("View translation"));
}

void MainWindowTranslationTest::toggleRefusals_data()
{
    QTest::addColumn<QString>("kind");
    // Tells whether the toolbar button, with no translation at hand, starts one. A refused kind
    // leaves the text empty and the assistant panel hidden.
    QTest::addColumn<bool>("starts");
    QTest::newRow("animated") << "animated" << false;
    QTest::newRow("downscaled") << "downscaled" << false;
    QTest::newRow("partial") << "partial" << false;
    QTest::newRow("motion photo") << "motion" << false;
    QTest::newRow("SVG starts a translation") << "svg" << true;
    QTest::newRow("plain image starts a translation") << "plain" << true;
}

void MainWindowTranslationTest::toggleRefusals()
{
    QFETCH(QString, kind);
    QFETCH(bool, starts);
    // No service configured: a started translation shows the settings hint at once.
    ai_test::configure(QUrl(), QString(), QString());
    MainWindow window;
    show(window, filled(Qt::white), shownFile());
    MainWindowTestAccess::ShownImage flags;
    flags.sourceSize = QSize(400, 240);
    flags.animated = kind == QLatin1String("animated");
    flags.downscaled = kind == QLatin1String("downscaled");
    flags.partial = kind == QLatin1String("partial");
    flags.svg = kind == QLatin1String("svg");
    Access::setShownImage(window, flags);
    // A motion photo is not one of the flags above; the window learns of it through its own info
    // record.
    if (kind == QLatin1String("motion")) {
        MotionPhotoInfo info;
        info.videoOffset = 100;
        info.videoSize = 100;
        Access::setMotionPhoto(window, info);
    }
    Access::toggleImageTranslation(window);
    QCOMPARE(Access::translationTextView(window)->toPlainText(),
             starts ? QStringLiteral("Please configure API Key, Base URL, and Vision Model in Settings first.")
                    : QString());
    QCOMPARE(!window.assistantPanel()->isHidden(), starts);
}

void MainWindowTranslationTest::resetPutsTheOriginalBack()
{
    MainWindow window;
    const QImage original = filled(Qt::white);
    show(window, original, shownFile());
    Access::setTranslation(window, filled(Qt::yellow), {}, false);
    Access::showImageTranslation(window, true);
    // Text is put in by hand, so that the empty view after the reset shows that the reset cleared
    // it.
    Access::translationTextView(window)->setPlainText(QStringLiteral("Hallo"));
    Access::resetImageTranslation(window);
    QVERIFY(Access::translatedImage(window).isNull());
    QVERIFY(!Access::translationShown(window));
    QCOMPARE(window.canvas()->image(), original);
    QVERIFY(!toolbarTranslate(window)->isChecked());
    QVERIFY(Access::translationTextView(window)->toPlainText().isEmpty());
    QVERIFY(Access::translationToggleButton(window)->toolTip().isEmpty());
    QVERIFY(!Access::saveTranslationButton(window)->isEnabled());
    QVERIFY(Access::ocrLines(window).isEmpty());
}

void MainWindowTranslationTest::suggestedPath_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("suggested");
    // Only the last suffix is cut, so "photo.2024.jpg" keeps its "2024". The new ending is .png
    // whatever the original's type.
    QTest::newRow("dots in the name") << "/pics/photo.2024.jpg" << "/pics/photo.2024-translated.png";
    QTest::newRow("plain") << "/pics/a.png" << "/pics/a-translated.png";
    QTest::newRow("no suffix") << "/pics/scan" << "/pics/scan-translated.png";
}

void MainWindowTranslationTest::suggestedPath()
{
    QFETCH(QString, shown);
    QFETCH(QString, suggested);
    QCOMPARE(translated_image::suggestedPath(shown), suggested);

    // The window asks with that suggestion; a cancelled question writes nothing.
    MainWindow window;
    const QString path = shownFile(QStringLiteral("photo.2024.png"));
    show(window, filled(Qt::white), path);
    Access::setTranslation(window, filled(Qt::yellow), {}, true);
    QString asked;
    // Takes the place of the file dialog: it notes the suggestion and answers with an empty path,
    // which means cancelled.
    Access::setSavePathQuestion(window, [&asked](const QString &suggestion) {
        asked = suggestion;
        return QString();
    });
    Access::saveTranslatedImage(window);
    QCOMPARE(asked, m_dir.filePath(QStringLiteral("photo.2024-translated.png")));
    // Writing happens in the background, so a file made by mistake needs a moment to appear.
    QTest::qWait(100);
    QVERIFY(!QFile::exists(asked));
}

void MainWindowTranslationTest::saveRefusesTheShownFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("the same path") << "same";
    // The last three rows reach the same file under another name, so comparing path strings is not
    // enough. A hard link does not even point to the other path; only the file's identity on disk
    // shows that they are one.
    QTest::newRow("a symbolic link to it") << "symlink";
    QTest::newRow("a hard link to it") << "hardlink";
    QTest::newRow("the path written another way") << "dotted";
}

void MainWindowTranslationTest::saveRefusesTheShownFile()
{
    QFETCH(QString, kind);
    // A file for each row, because the folder is shared.
    const QString path = m_dir.filePath(QStringLiteral("own-%1.png").arg(kind));
    QVERIFY(filled(Qt::white).save(path, "PNG"));
    const QByteArray before = readAll(path);
    QString answer = path;
    if (kind == QLatin1String("symlink")) {
        answer = m_dir.filePath(QStringLiteral("link-to-own.png"));
        // Neither kind of link replaces a file that is already there, so a leftover has to go
        // first.
        QFile::remove(answer);
        QVERIFY(QFile::link(path, answer));
    } else if (kind == QLatin1String("hardlink")) {
        answer = m_dir.filePath(QStringLiteral("hard-to-own.png"));
        QFile::remove(answer);
        // QFile::link() makes symbolic links, hence the system call for a hard one.
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(answer).constData()), 0);
    } else if (kind == QLatin1String("dotted")) {
        // "/./" stays in the same folder, so this is the file made above for the kind "dotted".
        answer = m_dir.path() + QStringLiteral("/./own-dotted.png");
    }

    MainWindow window;
    show(window, filled(Qt::white), path);
    Access::setTranslation(window, filled(Qt::yellow), {}, true);
    Access::setSavePathQuestion(window, [answer](const QString &) { return answer; });
    Access::saveTranslatedImage(window);
    QCOMPARE(window.toastLabel()->text(), QStringLiteral("Choose another path to keep the original"));
    // Time for a background write to do its damage, if one had been started, before the bytes are
    // compared.
    QTest::qWait(200);
    QCOMPARE(readAll(path), before);
}

void MainWindowTranslationTest::saveKeepsThePngSuffix_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("existing"); // a file already in the folder before the save, or none
    QTest::addColumn<QString>("written");  // the file the PNG data goes to, or none when refused
    // A name given in full may replace an existing file.
    QTest::newRow("png") << "chosen.png" << "chosen.png" << "chosen.png";
    QTest::newRow("png in capitals") << "CHOSEN.PNG" << "" << "CHOSEN.PNG";
    QTest::newRow("no suffix") << "sign-noext" << "" << "sign-noext.png";
    // The dot is not doubled: the result is "sign-dot.png" and not "sign-dot..png".
    QTest::newRow("a trailing dot") << "sign-dot." << "" << "sign-dot.png";
    QTest::newRow("jpg") << "sign-tr.jpg" << "sign-tr.jpg" << "";
    // "2024" counts as a suffix that is not png, so the name is refused and not completed to
    // "photo.2024.png".
    QTest::newRow("another suffix") << "photo.2024" << "" << "";
    // Completing "taken" would give "taken.png", a file that exists and that the answer did not
    // name. The save is refused, so it is not overwritten.
    QTest::newRow("no suffix, the png name taken") << "taken" << "taken.png" << "";
}

void MainWindowTranslationTest::saveKeepsThePngSuffix()
{
    QFETCH(QString, answer);
    QFETCH(QString, existing);
    QFETCH(QString, written);
    // A new folder for each row, so that its whole listing can be compared.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    if (!existing.isEmpty())
        QVERIFY(writeAll(folder.filePath(existing), "an older file"));
    // Hidden files are listed as well, so that a temporary file left behind by a save would be
    // noticed.
    const QStringList before = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);

    MainWindow window;
    show(window, filled(Qt::white), shownFile());
    const QImage translated = filled(Qt::yellow, QSize(400, 240));
    Access::setTranslation(window, translated, {}, true);
    Access::setSavePathQuestion(window, [&folder, answer](const QString &) { return folder.filePath(answer); });
    Access::saveTranslatedImage(window);
    if (written.isEmpty()) {
        QCOMPARE(window.toastLabel()->text(),
                 QStringLiteral("Translated images are saved as PNG: choose a name ending in .png"));
        QTest::qWait(200);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), before);
        if (!existing.isEmpty())
            QCOMPARE(readAll(folder.filePath(existing)), QByteArray("an older file"));
        return;
    }
    // The file is written in the background, and this toast tells that it is complete.
    QTRY_COMPARE_WITH_TIMEOUT(window.toastLabel()->text(), QStringLiteral("Translated image saved"), 30000);
    const QString target = folder.filePath(written);
    // The eight bytes with which every PNG file begins, so the data is PNG whatever the name says.
    QVERIFY(readAll(target).startsWith("\x89PNG\r\n\x1a\n"));
    QImage back(target, "PNG");
    // The reader may choose another pixel format, so both sides are compared as ARGB32.
    QCOMPARE(back.convertToFormat(QImage::Format_ARGB32), translated);
    // Replacing a file leaves the listing as it was; a new file adds exactly one name.
    QStringList expected = before;
    if (!expected.contains(written))
        expected.append(written);
    expected.sort();
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
}

void MainWindowTranslationTest::failedWriteLeavesTheTargetIntact()
{
    MainWindow window;
    show(window, filled(Qt::white), shownFile());
    Access::setTranslation(window, filled(Qt::yellow), {}, true);
    const QString target = m_dir.filePath(QStringLiteral("keep-me.png"));
    QVERIFY(writeAll(target, "the user's earlier file"));
    Access::setSavePathQuestion(window, [target](const QString &) { return target; });
    // A writer that gets half-way and fails, as a full disk would make it.
    Access::setTranslatedImageEncoder(window, [](QIODevice *device, const QImage &) {
        // Some bytes are written before the failure is reported, so writing straight into the
        // target would already have destroyed the earlier file.
        device->write("\x89PNG half");
        return false;
    });
    Access::saveTranslatedImage(window);
    QTRY_COMPARE_WITH_TIMEOUT(window.toastLabel()->text(), QStringLiteral("Unable to save translated image"), 30000);
    QCOMPARE(readAll(target), QByteArray("the user's earlier file"));
    // The pattern also matches a temporary file named after the target. One entry means that just
    // the target is left.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("keep-me.png*")}, QDir::Files | QDir::Hidden).size(), 1);
}

// A translation shorter than the sign's own text is painted narrower than the recognised line: dragging over
// painted words selects, highlights and copies exactly those words.
void MainWindowTranslationTest::selectionFollowsThePaintedTranslation()
{
    const QColor paper(250, 246, 236);
    QImage source(1240, 110, QImage::Format_ARGB32);
    source.fill(paper);
    QFont font;
    font.setPixelSize(36);
    const QString sign = QStringLiteral("Geöffnet täglich von neun Uhr morgens bis fünf Uhr abends");
    // Measured with the font in use, since the default font differs between systems. The box is
    // then exactly as wide as the sign's text.
    const QRect box(20, 25, QFontMetrics(font).horizontalAdvance(sign), 56);
    // With a very wide font the text would run out of the image, and the test would prove nothing.
    QVERIFY(box.right() < source.width());
    {
        QPainter painter(&source);
        painter.setFont(font);
        painter.setPen(QColor(20, 20, 20));
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, sign);
    }
    // A real rendering with the service's answer written by hand: region 0 is the one recognised
    // line, and its German text is replaced by a shorter English one.
    const image_translation::Result result = image_translation::render(
        source, QStringLiteral("{\"regions\":[{\"id\":0,\"text\":\"Open daily from nine to five\"}]}"),
        {OcrLine{box, sign, 0.0f}}, CancelFlag());
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    QCOMPARE(result.unchangedRegions, 0);

    // The painted words, found in the pixels: "Open", "daily", "from", "nine", "to", "five".
    // Letters stand a few pixels apart at this size, words three times as far.
    const QVector<QPair<int, int>> words = inkWords(result.image, box, 12);
    // The word numbers used below, 2 to 5, hold only if exactly six words were found.
    QCOMPARE(words.size(), 6);
    // At least a fifth of the box must stay free. If the translation filled the box, a selection
    // worked out from the box would hit the same words, and the test could not tell the two apart.
    QVERIFY2(words.last().second < box.right() - box.width() / 5, "the translation is painted narrower than the box");

    MainWindow window;
    window.resize(1000, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    show(window, source, shownFile(QStringLiteral("sign.png")));
    Access::applyTranslationResult(window, result, Access::aiGeneration(window), 1000);
    QVERIFY(Access::translationShown(window));
    ImagePreviewLabel *canvas = window.canvas();
    QCOMPARE(canvas->image(), result.image);
    // The picture at its own size, so that a pointer lands where the test means it to.
    window.mediaStack()->setCurrentWidget(window.imageViewer());
    // A page that has just come to the front may not have its final size yet, and the positions
    // below depend on it.
    QTRY_VERIFY_WITH_TIMEOUT(canvas->isVisible() && canvas->width() > 400, 30000);
    canvas->actualSize();
    // At scale 1 the 6 pixels by which the drag starts and ends inside its letters are 6 pixels on
    // screen too.
    QVERIFY(qAbs(canvas->currentScale() - 1.0) < 1e-6);

    // Taken after actualSize(), because a change of scale moves every position.
    const QTransform toCanvas = canvas->imageToDisplayTransform();
    const double middle = box.center().y();
    // From inside the first letter of "nine" to inside the last one of "five".
    const QPointF from = toCanvas.map(QPointF(words.at(3).first + 6, middle));
    const QPointF to = toCanvas.map(QPointF(words.at(5).second - 6, middle));
    // The picture is 1240 wide and the window only 1000, so both ends of the drag have to be
    // checked to lie on the canvas.
    QVERIFY(canvas->rect().contains(from.toPoint()) && canvas->rect().contains(to.toPoint()));
    mouseAt(canvas, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // A point on the way, so that the canvas sees a drag and not just a press and a release.
    mouseAt(canvas, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    mouseAt(canvas, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    mouseAt(canvas, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(canvas->selectedText(), QStringLiteral("nine to five"));

    // The highlight lies over the same words: the gap between "to" and "five" is tinted, the one between
    // "from" and "nine" is not.
    const QImage grab = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(widget_test::saveScreen(canvas->grab(), QStringLiteral("translation_selection")));
    // Samples the middle of a gap, where there is only paper. The paper's blue, 236, is 14 below
    // its red, 250, so blue more than 15 above red must come from the highlight.
    const auto tinted = [&](int left, int right) {
        const QPoint at = toCanvas.map(QPointF((left + right) / 2.0, middle)).toPoint();
        const QRgb pixel = grab.pixel(at);
        return qBlue(pixel) > qRed(pixel) + 15;
    };
    QVERIFY(tinted(words.at(4).second, words.at(5).first));
    QVERIFY(!tinted(words.at(2).second, words.at(3).first));
    // Just past "five" but still inside the recognised box: a highlight drawn from the box's width
    // would reach here.
    QVERIFY(!tinted(words.at(5).second + 20, words.at(5).second + 40));
}

void MainWindowTranslationTest::loopbackTranslationShowsAndSavesTheImage()
{
    ChatService service;
    QVERIFY(service.start());
    ai_test::configure(service.baseUrl(), QStringLiteral("text-model"), QStringLiteral("vision-model"));
    // The delay keeps the request open long enough for the progress picture to be taken before the
    // answer arrives.
    service.enqueue(ai_test::delayed(ai_test::answer(QStringLiteral("{\"regions\":[{\"id\":0,\"text\":\"Hello world\"},"
                                                                   "{\"id\":1,\"text\":\"Second line\"}]}")),
                                     1200));

    QImage image(720, 420, QImage::Format_ARGB32);
    image.fill(QColor(250, 246, 236));
    QPainter painter(&image);
    painter.setPen(QColor(30, 30, 30));
    QFont font = painter.font();
    font.setPixelSize(34);
    painter.setFont(font);
    painter.drawText(QRect(60, 80, 600, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("你好世界"));
    painter.drawText(QRect(60, 200, 600, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("第二行文字"));
    // Painting has to end before the image is saved.
    painter.end();
    const QString path = m_dir.filePath(QStringLiteral("poster.png"));
    QVERIFY(image.save(path, "PNG"));

    // The recognition finds the two lines where they were drawn.
    OcrWorkerPool::setEngineFactoryForTest([](const QString &) -> std::unique_ptr<OcrEngine> {
        // The boxes start where the text was drawn and are wide enough for it: four characters of
        // 34 pixels take 136 of 160, five take 170 of 190.
        return std::make_unique<FixedEngine>(QVector<OcrLine>{
            OcrLine{QRect(60, 80, 160, 50), QStringLiteral("你好世界"), 0.0f},
            OcrLine{QRect(60, 200, 190, 50), QStringLiteral("第二行文字"), 0.0f}});
    });
    MainWindow window;
    window.resize(1100, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.openImageFile(path, false));
    // Recognition starts by itself when the file is opened. Its lines have to be there before the
    // click below, so that they can be sent in place of the image.
    QTRY_COMPARE_WITH_TIMEOUT(Access::ocrLines(window).size(), 2, 60000);
    QCOMPARE(window.canvas()->image().size(), image.size());
    // Taken from the canvas and not from `image`, as the picture has been through a file and its
    // format may differ.
    const QImage original = window.canvas()->image();

    // The assistant's primary button on the translate page.
    Access::showAssistantPanel(window, true);
    Access::aiRecognizeButton(window)->click();
    QTRY_COMPARE_WITH_TIMEOUT(service.requests().size(), 1, 30000);
    QCOMPARE(ai_test::parse(service.requests().first()).parts, 1); // the recognised lines, no image
    // Moves the start back by one second and ticks by hand, so that the progress shows elapsed
    // time without waiting for it.
    Access::setAiStartedMs(window, QDateTime::currentMSecsSinceEpoch() - 1000);
    Access::tickAiProgress(window);
    QVERIFY(widget_test::saveScreen(window.grab(), QStringLiteral("translation_progress")));

    QTRY_VERIFY_WITH_TIMEOUT(Access::translationShown(window), 60000);
    QCOMPARE(Access::translationTextView(window)->toPlainText(), QStringLiteral("Hello world\nSecond line"));
    QVERIFY(window.canvas()->image() != original);
    QCOMPARE(window.canvas()->image().size(), image.size());
    QTest::qWait(50);
    QVERIFY(widget_test::saveScreen(window.grab(), QStringLiteral("translation_canvas")));

    // Goes back to the original while the translated image is kept; the save below still needs it.
    Access::toggleImageTranslation(window);
    QVERIFY(!Access::translationShown(window));
    QCOMPARE(window.canvas()->image(), original);
    QTest::qWait(50);
    QVERIFY(widget_test::saveScreen(window.grab(), QStringLiteral("translation_original")));

    const QString target = m_dir.filePath(QStringLiteral("poster-translated.png"));
    Access::setSavePathQuestion(window, [](const QString &suggested) { return suggested; });
    // The original is on the canvas at this point, yet the translation is what gets written.
    Access::saveTranslationButton(window)->click();
    QTRY_COMPARE_WITH_TIMEOUT(window.toastLabel()->text(), QStringLiteral("Translated image saved"), 30000);
    // No worker may be busy when the factory is taken away, since all windows and tests share
    // both.
    OcrWorkerPool::instance()->waitForDone();
    OcrWorkerPool::setEngineFactoryForTest({});
    QImage saved(target, "PNG");
    QCOMPARE(saved.convertToFormat(QImage::Format_ARGB32), Access::translatedImage(window).convertToFormat(QImage::Format_ARGB32));
}

// A language switch in the settings dialog drops a translation made for the old target language, and only
// that: the recognised lines stay on the canvas, selectable, and the next translation sends them.
void MainWindowTranslationTest::languageSwitchKeepsTheRecognition()
{
    ChatService service;
    QVERIFY(service.start());
    // With "follow" the target language is that of the interface, so the switch made below changes
    // the target too.
    ai_test::configure(service.baseUrl(), QStringLiteral("text-model"), QStringLiteral("vision-model"),
                       QStringLiteral("follow"));
    // A long delay: the test only looks at the request and is done with it before the answer
    // comes.
    service.enqueue(ai_test::delayed(ai_test::answer(QStringLiteral("{\"regions\":[]}")), 3000));
    OcrWorkerPool::instance()->waitForDone();
    // The pool keeps its engine from one recognition to the next. Dropping it, once the pool is
    // idle, makes the next recognition ask the factory set below.
    OcrWorkerPool::instance()->engine.reset();
    OcrWorkerPool::setEngineFactoryForTest([](const QString &) -> std::unique_ptr<OcrEngine> {
        return std::make_unique<FixedEngine>(QVector<OcrLine>{
            OcrLine{QRect(20, 20, 200, 30), QStringLiteral("Hello"), 0.0f},
            OcrLine{QRect(20, 80, 200, 30), QStringLiteral("World"), 0.0f}});
    });

    MainWindow window;
    window.resize(900, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.openImageFile(shownFile(QStringLiteral("words.png")), false));
    QTRY_COMPARE_WITH_TIMEOUT(Access::ocrLines(window).size(), 2, 60000);
    // Set by hand and not requested, so that the first request the service sees is the one checked
    // at the end.
    Access::setTranslation(window, filled(Qt::yellow), {OcrLine{QRect(20, 20, 200, 30), QStringLiteral("Hallo"), 0.0f}},
                           false);
    Access::showImageTranslation(window, true);

    SettingsDialog dialog(&window, false, false);
    auto *languages = dialog.findChild<SettingsComboBox *>(QStringLiteral("settingsLanguageCombo"));
    QVERIFY(languages);
    const QString before = window.language();
    // Has to differ from the current language, because choosing the entry that is already selected
    // signals no change.
    const QString other = before == QLatin1String("de-DE") ? QStringLiteral("fr-FR") : QStringLiteral("de-DE");
    // The dialog applies the choice at once, without a confirming button, as the next comparison
    // shows.
    languages->setCurrentIndex(languages->findData(other));
    QCOMPARE(window.language(), other);

    QVERIFY(Access::translatedImage(window).isNull());
    QVERIFY(!Access::translationShown(window));
    // The dropped translation had one line and the recognition two, so the count shows which set
    // is left.
    QCOMPARE(Access::ocrLines(window).size(), 2);
    QCOMPARE(window.canvas()->ocrLines().size(), 2);
    window.canvas()->selectAllText();
    // "World" occurs only in the recognised lines, so finding it shows that the text selected on
    // the canvas is the recognised one.
    QVERIFY(window.canvas()->selectedText().contains(QStringLiteral("World")));
    QCOMPARE(Access::currentRecognizedText(window), QStringLiteral("Hello\nWorld"));

    Access::runAiTask(window, true, false);
    QTRY_COMPARE_WITH_TIMEOUT(service.requests().size(), 1, 30000);
    QCOMPARE(ai_test::parse(service.requests().first()).parts, 1); // the recognised lines, no image

    // Gives up the request whose answer is still on its way, before the language changes back and
    // the window goes.
    Access::resetImageTranslation(window);
    languages->setCurrentIndex(languages->findData(before));
    OcrWorkerPool::instance()->waitForDone();
    OcrWorkerPool::setEngineFactoryForTest({});
    // Otherwise the pool would keep the engine with this test's two lines.
    OcrWorkerPool::instance()->engine.reset();
}

QTEST_MAIN(MainWindowTranslationTest)
#include "tst_mainwindowtranslation.moc"
