// The settings dialog on a small screen with a scale factor: a 1024 x 600 X screen at QT_SCALE_FACTOR=1.5
// (683 x 400 logical pixels). The dialog fits the screen and every page's contents can be scrolled into view.

#include "settings/settingsdialog.h"

#include "app/uilanguage.h"
#include "app/widgettesthelpers.h"
#include "mainwindow/mainwindow.h"
#include "support/xvfbmain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace widget_test;

// Each data row builds its own main window and settings dialog, so no row depends on the page or
// size another one left behind. The scale factor is fixed for the whole process, because Qt reads
// it while the application object is being created.
class TestSettingsDialogSmallScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void fitsTheScreen_data();
    void fitsTheScreen();

private:
    // Lives as long as the test object, so the directory is there for all rows and is removed at
    // the end.
    QTemporaryDir m_settings;
};

void TestSettingsDialogSmallScreen::initTestCase()
{
    // Without a valid directory the next call would get an unusable path, so the test stops here
    // first.
    QVERIFY(m_settings.isValid());
    isolateProgramSettings(m_settings.path());
    SettingsDialog::setInstallationProbeForTest([] { return true; });
    // Guards the premise of the test: at a ratio of 1.0 the logical screen would be larger and the
    // size checks could pass without proving anything.
    QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), 1.5);
}

void TestSettingsDialogSmallScreen::fitsTheScreen_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("welcome");
    // Four languages times two modes give eight rows, named for example "de-DE" and "de-DE
    // welcome".
    for (const char *language : {"en-US", "de-DE", "fr-FR", "ja-JP"}) {
        QTest::addRow("%s", language) << QString::fromLatin1(language) << false;
        QTest::addRow("%s welcome", language) << QString::fromLatin1(language) << true;
    }
}

void TestSettingsDialogSmallScreen::fitsTheScreen()
{
    QFETCH(QString, language);
    QFETCH(bool, welcome);
    // A failing QVERIFY returns from the function early, so the language is put back in a
    // destructor. Declared before the window and the dialog, it runs after both are destroyed.
    struct Restore
    {
        ~Restore() { ui_language::install(QStringLiteral("en-US")); }
    } restore;
    MainWindow window;
    window.setLanguage(language);
    window.applyLanguage();
    window.show();
    // The window is the dialog's parent. Declared later, the dialog is deleted first and leaves
    // the parent's child list; otherwise it would be deleted twice.
    auto dialog = std::make_unique<SettingsDialog>(&window, welcome, false);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    const QRect available = dialog->screen()->availableGeometry();
    QVERIFY2(dialog->height() <= available.height() && dialog->width() <= available.width(),
             qPrintable(QStringLiteral("%1 x %2 on %3 x %4")
                            .arg(dialog->width())
                            .arg(dialog->height())
                            .arg(available.width())
                            .arg(available.height())));
    // The current height alone is not enough: a layout may ask for more than it was given.
    QVERIFY(dialog->minimumSizeHint().height() <= available.height());

    auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("settingsTabs"));
    QVERIFY(tabs);
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        // Lets the newly selected page get its layout before it is grabbed and measured.
        QCoreApplication::processEvents();
        QWidget *page = tabs->currentWidget();
        QVERIFY(saveScreen(dialog->grab(), QStringLiteral("settingsdialog-small-%1-%2-%3")
                                               .arg(language, welcome ? QStringLiteral("welcome") : QStringLiteral("normal"))
                                               .arg(i)));
        // Every button of the page can be brought into view inside the page: by the page's scroll area, and by
        // the one of the page's own list.
        const auto buttons = page->findChildren<QAbstractButton *>();
        for (QAbstractButton *button : buttons) {
            // Skips buttons hidden within the page. One merely scrolled out of sight still counts
            // as visible here, and that is the case to test.
            if (!button->isVisibleTo(page))
                continue;
            // The innermost scroll area first (a list inside a page), then the ones around it.
            for (QWidget *up = button->parentWidget(); up && up != tabs; up = up->parentWidget()) {
                if (auto *area = qobject_cast<QScrollArea *>(up)) {
                    // Going outwards matters: scrolling an inner list moves the button, and the
                    // outer area must work from the new position. The page itself is included if
                    // it is a scroll area, as the walk stops at the tab widget.
                    area->ensureWidgetVisible(button, 0, 0);
                    QCoreApplication::processEvents();
                }
            }
            // The whole rectangle has to fit, so a button wider than the page fails however far it
            // is scrolled.
            const QRect shown(button->mapTo(page, QPoint()), button->size());
            QVERIFY2(page->rect().contains(shown),
                     qPrintable(QStringLiteral("page %1: %2 \"%3\" at %4,%5 %6x%7 outside %8x%9")
                                    .arg(i)
                                    .arg(button->objectName(), button->text())
                                    .arg(shown.x())
                                    .arg(shown.y())
                                    .arg(shown.width())
                                    .arg(shown.height())
                                    .arg(page->width())
                                    .arg(page->height())));
        }
    }
}

int main(int argc, char **argv)
{
    // The variable and both attributes must be set before the application object exists; later
    // they would have no effect on scaling.
    qputenv("QT_SCALE_FACTOR", "1.5");
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    return x_session::runTestsOnXvfb<TestSettingsDialogSmallScreen>(argc, argv, "1024x600x24");
}

#include "tst_settingsdialogsmallscreen.moc"
