/*
 * Tests the welcome page through its child widgets, found by object name, and through pixels of
 * grabbed images: texts in two languages, dark and light colours, and the layout of long text.
 * Theme mode, accent and language live outside the page, so a test sets them before building a
 * page or, for the language, installs it and then calls setLanguage(). main() forces a device
 * pixel ratio of 2, so a logical position is doubled to find its pixel in a grab.
 */
#include "app/uilanguage.h"
#include "app/viewertheme.h"
#include "app/widgettesthelpers.h"
#include "viewer/viewerwelcomepage.h"

#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class ViewerWelcomePageTest : public QObject
{
    Q_OBJECT

private slots:
    // QTemporaryDir reports a failed creation through isValid(), so that is checked before its
    // path is used. A failure here makes Qt Test skip the test functions.
    void initTestCase()
    {
        QVERIFY(m_settings.isValid());
        widget_test::isolateSettings(m_settings.path());
    }

    // Qt Test calls this after each test function and each data row, failed ones included, so a
    // changed accent, mode or language does not leak into the next page.
    void cleanup()
    {
        viewer_theme::accentStorage() = QColor(QStringLiteral("#47b571"));
        viewer_theme::setMode(QStringLiteral("dark"));
        ui_language::install(QStringLiteral("en-US"));
    }

    void widgetTree()
    {
        ViewerWelcomePage page;
        QCOMPARE(page.objectName(), QStringLiteral("viewerWelcomePage"));
        auto *logo = page.findChild<QLabel *>(QStringLiteral("welcomeLogo"));
        auto *title = page.findChild<QLabel *>(QStringLiteral("welcomeTitle"));
        auto *hint = page.findChild<QLabel *>(QStringLiteral("welcomeHint"));
        auto *shortcut = page.findChild<QLabel *>(QStringLiteral("welcomeShortcut"));
        auto *button = page.findChild<QPushButton *>(QStringLiteral("welcomeOpenFile"));
        // QVERIFY returns from the test on failure, so the pointers below are not dereferenced
        // when a lookup found nothing.
        QVERIFY(logo && title && hint && shortcut && button);
        QCOMPARE(title->text(), QStringLiteral("Orvex"));
        QCOMPARE(hint->text(), QStringLiteral("Drop images, videos or a folder here to start browsing"));
        QVERIFY(hint->wordWrap());
        QCOMPARE(button->text(), QStringLiteral("Open file or folder"));
        QCOMPARE(button->accessibleName(), button->text());
        const QString shortcutText = QKeySequence(Qt::CTRL | Qt::Key_O).toString(QKeySequence::NativeText);
        QCOMPARE(shortcut->text(), shortcutText);
        QCOMPARE(button->toolTip(), shortcutText); // the shortcut, not the button text
        QCOMPARE(button->minimumHeight(), 44);
        QVERIFY(!button->autoDefault());
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(button->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(button->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        // With a minimum no narrower than the size hint, a layout cannot squeeze the button until
        // its text is cut.
        QVERIFY(button->minimumWidth() >= button->sizeHint().width());

        // The logo fills 72 logical pixels at the page's device pixel ratio (the test runs at ratio 2).
        const qreal ratio = page.devicePixelRatioF();
        QCOMPARE(ratio, 2.0);
        const QPixmap pixmap = logo->pixmap(Qt::ReturnByValue);
        // 72 logical pixels x 2 = 144 device pixels. The ratio stored in the pixmap brings it back
        // to 72 when drawn; without it the logo would take 144 logical pixels.
        QCOMPARE(pixmap.size(), QSize(144, 144));
        QCOMPARE(pixmap.devicePixelRatio(), 2.0);

        // The spy must exist before the click, and a count of exactly 1 rejects a doubled signal
        // as well as a lost one.
        QSignalSpy opened(&page, &ViewerWelcomePage::openRequested);
        page.resize(900, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(opened.count(), 1);
    }

    void accentColours_data()
    {
        QTest::addColumn<QString>("accent");
        QTest::addColumn<QString>("textColour");
        // The accents take different sides of the text colour choice: near-black on the lighter
        // green, white on the darker blue.
        QTest::newRow("default green") << QStringLiteral("#47b571") << QStringLiteral("#151515");
        QTest::newRow("dark blue") << QStringLiteral("#1a5fb4") << QStringLiteral("white");
    }

    void accentColours()
    {
        QFETCH(QString, accent);
        QFETCH(QString, textColour);
        // Written before the page is built; the style is read straight after construction, so the
        // constructor must already have used the accent.
        viewer_theme::accentStorage() = QColor(accent);
        ViewerWelcomePage page;
        const QColor colour(accent);
        const QString sheet = page.property("orvexDarkStyle").toString();
        QVERIFY2(sheet.contains(QStringLiteral("QPushButton#welcomeOpenFile { background: %1; color: %2; border-color: %1; }")
                                    .arg(accent, textColour)),
                 qPrintable(sheet));
        // lighter() and darker() scale the HSV value: for #47b571, whose value is 181, hover gives
        // about 195, pressed about 168 and the focus border about 134.
        QVERIFY(sheet.contains(QStringLiteral("QPushButton#welcomeOpenFile:hover { background: %1; }")
                                   .arg(colour.lighter(108).name())));
        QVERIFY(sheet.contains(QStringLiteral("QPushButton#welcomeOpenFile:pressed { background: %1; }")
                                   .arg(colour.darker(108).name())));
        QVERIFY(sheet.contains(QStringLiteral("QPushButton#welcomeOpenFile:focus { border-color: %1; }")
                                   .arg(colour.darker(135).name())));

        page.resize(900, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QPixmap grab = page.grab();
        QVERIFY(widget_test::saveScreen(grab, QStringLiteral("viewer_welcomepage_%1").arg(accent.mid(1))));
        // The page background and the button's own fill, in the dark theme.
        const QImage image = grab.toImage();
        const QColor background = image.pixelColor(5 * 2, 5 * 2);
        QVERIFY2(widget_test::near(background, QColor(QStringLiteral("#242424"))),
                 widget_test::describe(background, QColor(QStringLiteral("#242424"))));
        auto *button = page.findChild<QPushButton *>(QStringLiteral("welcomeOpenFile"));
        // Near the left edge at mid-height, the point misses the corners and the centred label.
        // mapTo() works in logical pixels, so the doubling comes after it.
        const QPoint inButton = button->mapTo(&page, QPoint(6, button->height() / 2)) * 2;
        const QColor fill = image.pixelColor(inButton);
        QVERIFY2(widget_test::near(fill, colour), widget_test::describe(fill, colour));
    }

    void lightTheme()
    {
        viewer_theme::setMode(QStringLiteral("light"));
        ViewerWelcomePage page;
        page.resize(900, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QPixmap grab = page.grab();
        QVERIFY(widget_test::saveScreen(grab, QStringLiteral("viewer_welcomepage_light")));
        // Derived from the dark colour through the theme's own mapping, so the test checks that
        // the page follows the mapping, whatever light value it yields.
        const QColor expected(viewer_theme::lightColor(QStringLiteral("#242424")));
        const QColor background = grab.toImage().pixelColor(10, 10);
        QVERIFY2(widget_test::near(background, expected), widget_test::describe(background, expected));
    }

    void paintsItsBackgroundInsideAParent_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("dark") << "dark";
        QTest::newRow("light") << "light";
    }
    // Qt fills the background of a window, but a child that paints none lets its parent show
    // through. Only inside a parent can a missing fill be seen, here as magenta at the sampled
    // point.
    void paintsItsBackgroundInsideAParent()
    {
        QFETCH(QString, mode);
        viewer_theme::setMode(mode);
        // A host that fills itself with a colour the page never uses, as the window's media stack sits behind it.
        QWidget host;
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, QColor(255, 0, 255));
        host.setPalette(palette);
        host.setAutoFillBackground(true);
        // The host owns the page and deletes it. Created before host.show(), the page is shown
        // along with it; there is no layout, so it is sized by hand below.
        auto *page = new ViewerWelcomePage(&host);
        host.resize(900, 600);
        page->resize(host.size());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QPixmap grab = host.grab();
        QVERIFY(widget_test::saveScreen(grab, QStringLiteral("viewer_welcomepage_in_parent_%1").arg(mode)));
        const QColor expected = mode == QLatin1String("dark") ? QColor(QStringLiteral("#242424"))
                                                               : QColor(viewer_theme::lightColor(QStringLiteral("#242424")));
        const QColor background = grab.toImage().pixelColor(10, 10);
        QVERIFY2(widget_test::near(background, expected), widget_test::describe(background, expected));
    }

    void longHintWrapsInsideTheColumn()
    {
        ViewerWelcomePage page;
        auto *hint = page.findChild<QLabel *>(QStringLiteral("welcomeHint"));
        // Eight copies of 45 characters make 360; to fit two lines of 460 px, each character could
        // take only about 2.6 px, so the hint needs more lines.
        hint->setText(QString(QStringLiteral("A very long translated hint that keeps going ")).repeated(8));
        page.resize(1400, 800);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY2(hint->width() <= 460, qPrintable(QString::number(hint->width())));
        QVERIFY(hint->height() > hint->fontMetrics().height() * 2);
        QVERIFY(page.sizeHint().width() <= 460 + 48);
        // The column is tall enough for the wrapped hint: every row is shown whole.
        QWidget *column = hint->parentWidget();
        // Direct children only: a deeper widget's geometry is relative to its own parent and
        // cannot be compared with the column's height.
        for (QWidget *child : column->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            QVERIFY2(child->height() >= child->sizeHint().height() || child->height() >= child->minimumHeight(),
                     qPrintable(child->objectName()));
            // QRect::bottom() is top + height - 1, so a row that ends flush with the column has
            // bottom = height - 1 and still passes.
            QVERIFY2(child->geometry().bottom() < column->height(), qPrintable(child->objectName()));
        }
        auto *logo = page.findChild<QLabel *>(QStringLiteral("welcomeLogo"));
        QCOMPARE(logo->height(), 72);
        QVERIFY(widget_test::saveScreen(page.grab(), QStringLiteral("viewer_welcomepage_longhint")));
    }

    // What could not be opened stays on the page below the open button until the window clears it; a long path
    // is shortened in its middle to the column, and the whole text is the tooltip.
    void noticeSaysWhatCouldNotBeOpened()
    {
        ViewerWelcomePage page;
        page.resize(900, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto *notice = page.findChild<QLabel *>(QStringLiteral("welcomeNotice"));
        QVERIFY(notice);
        // isHidden() tells the label's own state, while isVisible() would also depend on its
        // ancestors being shown.
        QVERIFY(notice->isHidden());

        page.setNotice(QStringLiteral("Nothing was found at /home/me/photo.png"));
        QVERIFY(!notice->isHidden());
        QCOMPARE(notice->text(), QStringLiteral("Nothing was found at /home/me/photo.png"));
        auto *button = page.findChild<QPushButton *>(QStringLiteral("welcomeOpenFile"));
        // A layout is redone when events are processed, so the position is polled rather than read
        // once right after setNotice().
        QTRY_VERIFY(notice->geometry().top() > button->geometry().bottom());

        // The path has 317 characters and no space to wrap at, so word wrapping alone could not
        // keep it within 460 px.
        const QString longPath = QStringLiteral("/media/") + QString(300, QLatin1Char('x')) + QStringLiteral("/photo.png");
        page.setNotice(QStringLiteral("You do not have permission to list this folder.\n") + longPath);
        // Together these checks show that the message line survives whole and the ellipsis
        // (U+2026) falls in the path, leaving the file name readable.
        QVERIFY(notice->text().startsWith(QStringLiteral("You do not have permission to list this folder.\n")));
        QVERIFY(notice->text().contains(QChar(0x2026)));
        QVERIFY(notice->text().endsWith(QStringLiteral("/photo.png")));
        QCOMPARE(notice->toolTip(), QStringLiteral("You do not have permission to list this folder.\n") + longPath);
        QTRY_VERIFY(notice->width() <= 460);
        QVERIFY(page.sizeHint().width() <= 460 + 48);
        QVERIFY(widget_test::saveScreen(page.grab(), QStringLiteral("viewer_welcomepage_notice")));

        page.setNotice(QString());
        QVERIFY(notice->isHidden());
    }

    void relabelsFromTheInstalledCatalogue()
    {
        ViewerWelcomePage page;
        // The catalogue is installed first and the page told afterwards, so that relabelling finds
        // the new texts in place.
        QVERIFY(ui_language::install(QStringLiteral("de-DE")));
        page.setLanguage(QStringLiteral("de-DE"));
        auto *button = page.findChild<QPushButton *>(QStringLiteral("welcomeOpenFile"));
        QCOMPARE(button->text(), QStringLiteral("Datei oder Ordner öffnen"));
        QCOMPARE(button->accessibleName(), button->text());
        // Switching the same page back shows that its labels are looked up anew from their source
        // texts, not from the German ones.
        QVERIFY(ui_language::install(QStringLiteral("en-US")));
        page.setLanguage(QStringLiteral("en-US"));
        QCOMPARE(button->text(), QStringLiteral("Open file or folder"));
    }

    // The key names of the shortcut follow a language switch ("Strg+O" in German), in the label and the tooltip.
    void shortcutKeyNamesFollowTheLanguage()
    {
        ViewerWelcomePage page;
        // Both pointers are taken before the switch and used after it, so setLanguage() must
        // relabel the widgets in place; replacing them would leave these dangling.
        auto *shortcut = page.findChild<QLabel *>(QStringLiteral("welcomeShortcut"));
        auto *button = page.findChild<QPushButton *>(QStringLiteral("welcomeOpenFile"));
        // Literals, unlike the QKeySequence text computed in widgetTree(): if key names stayed
        // untranslated, a computed expectation would be just as untranslated and still match.
        QCOMPARE(shortcut->text(), QStringLiteral("Ctrl+O"));
        QVERIFY(ui_language::install(QStringLiteral("de-DE")));
        page.setLanguage(QStringLiteral("de-DE"));
        QCOMPARE(shortcut->text(), QStringLiteral("Strg+O"));
        QCOMPARE(button->toolTip(), QStringLiteral("Strg+O"));
        QVERIFY(ui_language::install(QStringLiteral("en-US")));
        page.setLanguage(QStringLiteral("en-US"));
        QCOMPARE(shortcut->text(), QStringLiteral("Ctrl+O"));
    }

private:
    // Removes its folder when destroyed; as a member it lasts for all the tests.
    QTemporaryDir m_settings;
};

// Written out instead of QTEST_MAIN because the scale factor and both attributes must be set
// before the QApplication is constructed, which reads them.
int main(int argc, char **argv)
{
    // The page must size its logo for the screen it is on; run on a ratio-2 screen.
    qputenv("QT_SCALE_FACTOR", "2");
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication application(argc, argv);
    ViewerWelcomePageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_viewerwelcomepage.moc"
