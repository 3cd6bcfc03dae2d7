// The image canvas while it has no image: the delayed loading spinner and the error card.

#include "canvastesthelpers.h"

#include "app/viewertheme.h"
#include "viewer/imagepreviewlabel.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace canvas_test;

namespace {

using Canvas = CanvasFixture;

// Exact comparison: an antialiased edge pixel does not count, so a hit needs at least one pixel of
// the pure colour. The area is inclusive on both ends and is read as image pixels, so callers that
// pass widget rectangles rely on a device pixel ratio of 1. An empty area gives false.
bool containsColour(const QImage &image, const QRect &area, const QColor &colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

// About 200 characters, far more than one line of a 440 pixel card can hold at a 12 pixel font, so
// it drives the path into its two-line limit.
const QString kLongPath = QStringLiteral(
    "/Volumes/Archive/Photographs/2023/Summer holiday in the mountains/Day 14 - the long walk to the lake/"
    "Camera roll exported from the phone after the trip/IMG_20230814_171203_panorama_stitched_final_v2.png");

} // namespace

class TestImagePreviewLabelLoading : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void spinner();
    void quickDecodeNeverShowsTheSpinner();
    void secondLoadingCallKeepsTheDelay();
    void spinnerAnimatesOnlyWhileVisible();
    void cardLayout_data();
    void cardLayout();
    void longTextsAreBounded();
    void pathKeepsTheDescendersOfItsSecondLine();
    void errorButton();
    void errorStateTransitions();
    void resizeMovesTheButton();
    void paintedStates();
    void themeColours_data();
    void themeColours();
    void grabs();

private:
    // Held as a member because QTemporaryDir deletes its folder on destruction; the redirected
    // settings need it for the whole run.
    QTemporaryDir m_settings;
};

void TestImagePreviewLabelLoading::initTestCase()
{
    // Checked first: when initTestCase fails, Qt Test skips the test functions, so none of them
    // runs with settings that were not redirected.
    QVERIFY(m_settings.isValid());
    isolateSettings(m_settings.path());
}

// Qt Test calls this before each test function and each data row. themeColours ends on its light
// row, and paintedStates expects the dark title colour, so the mode must not carry over.
void TestImagePreviewLabelLoading::init()
{
    viewer_theme::setMode(QStringLiteral("dark"));
}

void TestImagePreviewLabelLoading::spinner()
{
    // Odd sizes pin the rounding of the centred position: (801 - 64) / 2 gives 368 and (601 - 64)
    // / 2 gives 268, both rounded down.
    Canvas canvas(QSize(801, 601));
    QWidget *spinner = canvas.label.loadingOverlay();
    QVERIFY(spinner);
    QCOMPARE(spinner->objectName(), QStringLiteral("imageLoadingOverlay"));
    QCOMPARE(spinner->size(), QSize(64, 64));
    QVERIFY(spinner->testAttribute(Qt::WA_TransparentForMouseEvents));
    // isHidden reads the overlay's own state, so it works on a canvas that was never shown;
    // isVisible would also depend on the parent.
    QVERIFY(spinner->isHidden());

    canvas.label.setImageLoading(true);
    QVERIFY(canvas.label.isImageLoading());
    QCOMPARE(spinner->pos(), QPoint((801 - 64) / 2, (601 - 64) / 2));
    QCOMPARE(spinner->accessibleName(), QStringLiteral("Loading image"));
    // Loading is already on and the overlay already placed, but it stays hidden until the delay
    // has run out.
    QVERIFY(spinner->isHidden());
    // The long limit only matters on a slow machine; the wait ends as soon as the spinner appears.
    QTRY_VERIFY_WITH_TIMEOUT(!spinner->isHidden(), 10000);

    // The image arrives: hidden at once.
    canvas.label.setImage(solid(10, 10, Qt::red));
    QVERIFY(spinner->isHidden());
    QVERIFY(!canvas.label.isImageLoading());
}

void TestImagePreviewLabelLoading::quickDecodeNeverShowsTheSpinner()
{
    Canvas canvas;
    QWidget *spinner = canvas.label.loadingOverlay();
    canvas.label.setImageLoading(true);
    // The image arrives while the delay is still running. The longer wait after it gives a delay
    // timer that was not stopped the time to fire and show the spinner.
    QTest::qWait(30);
    canvas.label.setImage(solid(10, 10, Qt::red));
    QTest::qWait(150);
    QVERIFY(spinner->isHidden());

    // A failed decode ends the loading state as well.
    canvas.label.setImageLoading(true);
    // The second way out of loading: an error must cancel the pending delay just as an image does,
    // even with an empty detail and path.
    canvas.label.setLoadError(QStringLiteral("Cannot open"), QString(), QString());
    QTest::qWait(150);
    QVERIFY(spinner->isHidden());
    QVERIFY(!canvas.label.isImageLoading());
}

void TestImagePreviewLabelLoading::secondLoadingCallKeepsTheDelay()
{
    Canvas canvas;
    QWidget *spinner = canvas.label.loadingOverlay();
    // Found by object name among the overlay's children, so renaming or reparenting the timer
    // breaks this test.
    auto *delay = spinner->findChild<QTimer *>(QStringLiteral("delayedLoadingTimer"));
    QVERIFY(delay);
    canvas.label.setImageLoading(true);
    QTest::qWait(60);
    canvas.label.setImageLoading(true);
    // A restarted timer would report nearly its full delay here. One that kept running has spent
    // at least the 60 ms wait, and if it has already fired remainingTime is -1, which passes too,
    // so a slow machine does no harm.
    QVERIFY2(delay->remainingTime() <= 45, qPrintable(QString::number(delay->remainingTime())));
    QTRY_VERIFY_WITH_TIMEOUT(!spinner->isHidden(), 10000);
}

void TestImagePreviewLabelLoading::spinnerAnimatesOnlyWhileVisible()
{
    Canvas canvas;
    // Needed because this test uses isVisible, which is true only when the parent is shown as
    // well.
    canvas.label.show();
    QWidget *spinner = canvas.label.loadingOverlay();
    auto *timer = spinner->findChild<QTimer *>(QStringLiteral("imageLoadingTimer"));
    QVERIFY(timer);
    // 40 ms a step makes 25 steps a second.
    QCOMPARE(timer->interval(), 40);
    QVERIFY(!timer->isActive());
    canvas.label.setImageLoading(true);
    QTRY_VERIFY_WITH_TIMEOUT(spinner->isVisible(), 10000);
    QVERIFY(timer->isActive());
    const QImage first = spinner->grab().toImage();
    // Grabs again until a frame differs from the first, which proves that the timer's ticks change
    // the picture and do not merely fire.
    QTRY_VERIFY_WITH_TIMEOUT(spinner->grab().toImage() != first, 10000); // the arc turned
    QVERIFY(saveScreen(spinner->grab(), QStringLiteral("canvas-loading-spinner")));
    canvas.label.setImageLoading(false);
    // No event loop runs between the two calls, so ending the loading state has to stop the timer
    // directly.
    QVERIFY(!timer->isActive());
}

// The rows expect the canvas width less 48, held between 120 and 440. Height matters only in the
// last row, where the block does not fit and the top margin takes over.
void TestImagePreviewLabelLoading::cardLayout_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("cardWidth");

    QTest::newRow("wide canvas") << QSize(1000, 700) << "The file is damaged." << "/photos/a.png" << 440;
    // 489 - 48 would be 441, so this is the narrowest canvas at which the 440 cap cuts something
    // off.
    QTest::newRow("just above the wide limit") << QSize(489, 700) << "Damaged." << "/a.png" << 440;
    QTest::newRow("at the wide limit") << QSize(488, 700) << "Damaged." << "/a.png" << 440;
    QTest::newRow("400 wide") << QSize(400, 600) << "Damaged." << "/a.png" << 352;
    // 150 - 48 is 102, below the smallest card, so the width stays at 120.
    QTest::newRow("150 wide") << QSize(150, 600) << "Damaged." << "/a.png" << 120;
    // Empty detail and path must take their gaps with them, which the conditional terms in
    // cardLayout check.
    QTest::newRow("title only") << QSize(800, 600) << "" << "" << 440;
    QTest::newRow("short canvas keeps a top margin") << QSize(800, 120) << "Damaged." << "/a.png" << 440;
}

void TestImagePreviewLabelLoading::cardLayout()
{
    QFETCH(QSize, size);
    QFETCH(QString, detail);
    QFETCH(QString, path);
    QFETCH(int, cardWidth);

    Canvas canvas(size);
    canvas.label.setLoadError(QStringLiteral("Cannot open this image"), detail, path);
    QRect icon, title, detailRect, pathRect, button;
    // The same layout call that gives the expected rectangles is compared with the real button's
    // geometry further down, so the two cannot drift apart unnoticed.
    canvas.label.layoutErrorCard(&icon, &title, &detailRect, &pathRect, &button);
    const int w = size.width();
    const int h = size.height();

    // 488 is not above the limit: that card is W - 48 = 440 wide as well.
    QCOMPARE(title.width(), cardWidth);
    QCOMPARE(title.left(), (w - cardWidth) / 2);
    QCOMPARE(icon.size(), QSize(56, 56));
    // The same as (w - 56) / 2: for a width of 489 the icon starts at 216.
    QCOMPARE(icon.left(), (w - 1 - 55) / 2);
    // 56 pixels of icon plus a gap of 16.
    QCOMPARE(title.top(), icon.top() + 72);
    // A missing text still yields a rectangle, with no height, so the one below it can be placed
    // from its top and height without a special case.
    QCOMPARE(detailRect.height() > 0, !detail.isEmpty());
    QCOMPARE(pathRect.height() > 0, !path.isEmpty());
    QCOMPARE(detailRect.top(), title.top() + title.height() + (detail.isEmpty() ? 0 : 8));
    QCOMPARE(pathRect.top(), detailRect.top() + detailRect.height() + (path.isEmpty() ? 0 : 6));
    QCOMPARE(button.top(), pathRect.top() + pathRect.height() + 20);
    QCOMPARE(button.height(), 32);
    QVERIFY(button.width() >= 128);
    // One pixel of slack for the halves lost when an odd width is divided.
    QVERIFY(qAbs((button.left() + button.width() / 2) - w / 2) <= 1);
    QCOMPARE(canvas.label.errorButton()->geometry(), button);

    // The block from the icon to the button is centred, never closer than 16 pixels to the top.
    const int block = button.bottom() + 1 - icon.top();
    // The fixed parts are 56 + 16 + 20 + 32 = 124; (h - 1) - 123 is h - 124, so this is half of
    // the space left over. With a 20 pixel title alone on a height of 600 it gives (600 - 144) / 2
    // = 228. On the 120 pixel row the result is negative and 16 wins.
    const int expectedTop = qMax(16, ((h - 1) - title.height() - 123 - (detail.isEmpty() ? 0 : detailRect.height() + 8)
                                      - (path.isEmpty() ? 0 : pathRect.height() + 6)) / 2);
    QCOMPARE(icon.top(), expectedTop);
    QCOMPARE(block, 56 + 16 + title.height() + (detail.isEmpty() ? 0 : 8 + detailRect.height())
                        + (path.isEmpty() ? 0 : 6 + pathRect.height()) + 20 + 32);
    // Skipped for the short canvas, where the block is pinned to the top margin and not centred.
    // The two pixels allow for the integer halves.
    if (h > 300)
        QVERIFY(qAbs((icon.top() + block / 2) - h / 2) <= 2);
}

void TestImagePreviewLabelLoading::longTextsAreBounded()
{
    Canvas canvas(QSize(800, 600));
    const QString detail = QStringLiteral("The decoder stopped in the middle of the file. ").repeated(8);
    canvas.label.setLoadError(QStringLiteral("Title"), detail, kLongPath);
    QRect detailRect, pathRect;
    // Any rectangle that is not wanted may be passed as null.
    canvas.label.layoutErrorCard(nullptr, nullptr, &detailRect, &pathRect, nullptr);
    QFont pathFont = canvas.label.font();
    pathFont.setPixelSize(12);
    // The path takes at most two lines; the detail wraps to as many as it needs.
    QCOMPARE(pathRect.height(), QFontMetrics(pathFont).lineSpacing() + QFontMetrics(pathFont).height());
    QFont detailFont = canvas.label.font();
    detailFont.setPixelSize(13);
    // Three lines is only a lower bound: the exact number depends on the platform's font.
    QVERIFY(detailRect.height() >= 3 * QFontMetrics(detailFont).height());
}

void TestImagePreviewLabelLoading::pathKeepsTheDescendersOfItsSecondLine()
{
    Canvas canvas(QSize(800, 600));
    // A known, flat background lets the test treat each differing pixel as ink, antialiased ones
    // included.
    const QColor background(30, 30, 30);
    QPalette palette = canvas.label.palette();
    palette.setColor(QPalette::Window, background);
    canvas.label.setPalette(palette);
    // Letters that reach below the baseline on every line, over more than two lines.
    const QString path = QStringLiteral("/Photos/gypsy jumping quickly by the quay/").repeated(8);
    canvas.label.setLoadError(QStringLiteral("Cannot open this image"), QString(), path);
    QRect pathRect;
    canvas.label.layoutErrorCard(nullptr, nullptr, nullptr, &pathRect, nullptr);
    QFont pathFont = canvas.label.font();
    pathFont.setPixelSize(12);
    const QFontMetrics metrics(pathFont);
    const QImage grab = canvas.label.grab().toImage();
    QVERIFY(saveScreen(grab, QStringLiteral("canvas-error-card-path-descenders")));

    // The second line's lowest row, one line spacing plus a full line height below the top, still shows.
    const int lowest = pathRect.top() + metrics.lineSpacing() + metrics.height() - 1;
    bool inked = false;
    for (int x = pathRect.left(); x <= pathRect.right() && !inked; ++x)
        inked = grab.pixelColor(x, lowest) != background;
    QVERIFY2(inked, qPrintable(QStringLiteral("row %1 of the path %2 is empty").arg(lowest).arg(
                        QStringLiteral("%1,%2 %3x%4").arg(pathRect.x()).arg(pathRect.y()).arg(pathRect.width()).arg(pathRect.height()))));
    // Nothing of a third line shows below it.
    for (int x = pathRect.left(); x <= pathRect.right(); ++x)
        QCOMPARE(grab.pixelColor(x, lowest + 1), background);
}

void TestImagePreviewLabelLoading::errorButton()
{
    Canvas canvas;
    // The button is created by the first error, so callers must expect null before that.
    QVERIFY(!canvas.label.errorButton());
    canvas.label.setLoadError(QStringLiteral("Cannot open"), QStringLiteral("Damaged file"), QStringLiteral("/x/y.png"));
    QPushButton *button = canvas.label.errorButton();
    QVERIFY(button);
    QCOMPARE(button->parentWidget(), &canvas.label);
    QCOMPARE(button->objectName(), QStringLiteral("imageErrorRevealButton"));
    QCOMPARE(button->text(), QStringLiteral("Show in folder"));
    // Without focus the button cannot take the keyboard away from the canvas.
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(button->testAttribute(Qt::WA_LayoutUsesWidgetRect));
    // The style sheet selects the button by its object name, so the name and the selector have to
    // change together.
    QVERIFY(button->property("orvexDarkStyle").toString().contains(QLatin1String("#imageErrorRevealButton")));
    QVERIFY(!button->isHidden());
    // The description joins the texts with line breaks and leaves out empty ones: the second error
    // below yields its title alone, with no trailing break.
    QCOMPARE(canvas.label.accessibleDescription(), QStringLiteral("Cannot open\nDamaged file\n/x/y.png"));

    QSignalSpy reveal(&canvas.label, &ImagePreviewLabel::revealFileRequested);
    button->click();
    QCOMPARE(reveal.count(), 1);

    // The same button serves the next error.
    canvas.label.setLoadError(QStringLiteral("Other"), QString(), QString());
    // Reusing the button keeps a series of errors from stacking up children on the canvas.
    QCOMPARE(canvas.label.errorButton(), button);
    QCOMPARE(canvas.label.accessibleDescription(), QStringLiteral("Other"));
}

void TestImagePreviewLabelLoading::errorStateTransitions()
{
    Canvas canvas;
    canvas.label.setLoadError(QStringLiteral("Cannot open"), QStringLiteral("Damaged"), QStringLiteral("/a.png"));
    QCOMPARE(canvas.label.loadErrorTitle(), QStringLiteral("Cannot open"));

    // Any loading call clears the card and hides the button.
    canvas.label.setImageLoading(true);
    QVERIFY(canvas.label.loadErrorTitle().isEmpty());
    // The button is hidden, not deleted, so the pointer stays valid after the first error.
    QVERIFY(canvas.label.errorButton()->isHidden());
    QVERIFY(canvas.label.accessibleDescription().isEmpty());

    canvas.label.setLoadError(QStringLiteral("Cannot open"), QString(), QString());
    canvas.label.setImage(solid(20, 20, Qt::red)); // setImage ends loading, which clears the card
    QVERIFY(canvas.label.loadErrorTitle().isEmpty());
    QVERIFY(canvas.label.errorButton()->isHidden());
}

void TestImagePreviewLabelLoading::resizeMovesTheButton()
{
    Canvas canvas(QSize(800, 600));
    canvas.label.setLoadError(QStringLiteral("Cannot open"), QStringLiteral("Damaged"), QStringLiteral("/a.png"));
    // Qt delivers resize events at once only to visible widgets; for a hidden one they wait until
    // it is shown.
    canvas.label.show();
    canvas.label.resize(500, 900);
    QRect pathRect, button;
    canvas.label.layoutErrorCard(nullptr, nullptr, nullptr, &pathRect, &button);
    QTRY_COMPARE(canvas.label.errorButton()->geometry(), button);
    // QRect::bottom is top + height - 1, hence the + 1 before the gap of 20.
    QCOMPARE(button.top(), pathRect.bottom() + 1 + 20);
    QVERIFY(qAbs(button.center().x() - 250) <= 1);
}

void TestImagePreviewLabelLoading::paintedStates()
{
    Canvas canvas(QSize(600, 400));
    QPalette palette = canvas.label.palette();
    // Two colours that the card does not use, so a hit on the text colour can only come from the
    // hint.
    palette.setColor(QPalette::Window, QColor(1, 2, 3));
    palette.setColor(QPalette::Text, QColor(250, 0, 250));
    canvas.label.setPalette(palette);

    // Empty: the hint in the Text colour.
    QImage grab = canvas.label.grab().toImage();
    // A strip 40 pixels high around the vertical middle of the 400 pixel canvas, where the hint is
    // drawn.
    QVERIFY(containsColour(grab, QRect(100, 180, 400, 40), QColor(250, 0, 250)));
    QCOMPARE(canvas.label.uiText(QStringLiteral("emptyHint")),
             QStringLiteral("Open an image or folder, or drop an image here to view"));

    // Loading: only the background (the spinner is a child).
    canvas.label.setImageLoading(true);
    grab = canvas.label.grab().toImage();
    QVERIFY(!containsColour(grab, QRect(100, 180, 400, 40), QColor(250, 0, 250)));

    // Error: the card, not the hint.
    canvas.label.setLoadError(QStringLiteral("Cannot open"), QStringLiteral("Damaged"), QStringLiteral("/a.png"));
    // Kept for the last check too, which looks for leftover title ink in the same place after the
    // card has gone.
    QRect title;
    canvas.label.layoutErrorCard(nullptr, &title, nullptr, nullptr, nullptr);
    grab = canvas.label.grab().toImage();
    QVERIFY(containsColour(grab, title, QColor("#eeeeee")));
    QVERIFY(!containsColour(grab, QRect(0, 0, 600, 400), QColor(250, 0, 250)));

    // An image hides the card even while a title would be set.
    canvas.label.setImage(solid(100, 100, Qt::red));
    grab = canvas.label.grab().toImage();
    QVERIFY(!containsColour(grab, title, QColor("#eeeeee")));
}

// The colours are the exact inks for title, detail and path in each mode, since containsColour has
// no tolerance.
void TestImagePreviewLabelLoading::themeColours_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QColor>("title");
    QTest::addColumn<QColor>("detail");
    QTest::addColumn<QColor>("path");
    QTest::newRow("dark") << "dark" << QColor("#eeeeee") << QColor("#b8b8b8") << QColor("#8a8a8a");
    QTest::newRow("light") << "light" << QColor("#242424") << QColor("#555555") << QColor("#888888");
}

void TestImagePreviewLabelLoading::themeColours()
{
    QFETCH(QString, mode);
    QFETCH(QColor, title);
    QFETCH(QColor, detail);
    QFETCH(QColor, path);
    // Set before the canvas is built, so that everything it creates already sees the mode of this
    // row.
    viewer_theme::setMode(mode);
    Canvas canvas(QSize(600, 400));
    QPalette palette = canvas.label.palette();
    palette.setColor(QPalette::Window, mode == QLatin1String("dark") ? QColor(30, 30, 30) : QColor(250, 250, 250));
    canvas.label.setPalette(palette);
    // Wide capitals with long strokes leave pixels that are fully covered, which the exact colour
    // match needs.
    canvas.label.setLoadError(QStringLiteral("Cannot open this image"), QStringLiteral("MMMM WWWW"),
                              QStringLiteral("/MMMM/WWWW.png"));
    QRect titleRect, detailRect, pathRect;
    canvas.label.layoutErrorCard(nullptr, &titleRect, &detailRect, &pathRect, nullptr);
    const QImage grab = canvas.label.grab().toImage();
    QVERIFY(containsColour(grab, titleRect, title));
    QVERIFY(containsColour(grab, detailRect, detail));
    QVERIFY(containsColour(grab, pathRect, path));
    QVERIFY(saveScreen(grab, QStringLiteral("canvas-error-card-%1").arg(mode)));
}

void TestImagePreviewLabelLoading::grabs()
{
    Canvas canvas(QSize(720, 480));
    QPalette palette = canvas.label.palette();
    palette.setColor(QPalette::Window, QColor(30, 30, 30));
    canvas.label.setPalette(palette);
    canvas.label.setLoadError(QStringLiteral("This image could not be opened because its data ends too early and "
                                             "the rest of the file is missing"),
                              QStringLiteral("The file may still be copying, or it was damaged on the way. Try "
                                             "opening it again once the copy has finished."),
                              kLongPath);
    canvas.label.show();
    // Here only the saved picture counts; there are no pixel checks, just that the window appears
    // and the file is written.
    QVERIFY(QTest::qWaitForWindowExposed(&canvas.label));
    QVERIFY(saveScreen(canvas.label.grab(), QStringLiteral("canvas-error-card")));
}

QTEST_MAIN(TestImagePreviewLabelLoading)
#include "tst_imagepreviewlabelloading.moc"
