// The first-run prompt on a short screen: a 1024 x 600 X screen at QT_SCALE_FACTOR=1.5 (683 x 400 logical
// pixels), and at the scale the test's environment sets otherwise. Both pages fit the screen without
// squeezing anything, and every button can be reached.

#include "app/uilanguage.h"
#include "app/viewertheme.h"
#include "app/widgettesthelpers.h"
#include "associations/firstrunassociationdialog.h"
#include "associations/launchservices.h"
#include "support/xvfbmain.h"
#include "xdgsandbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QtTest>

#include <optional>

using namespace widget_test;

// Opens the dialog over a small window once per combination of language, colour mode and page,
// then measures it: the whole frame against the screen, the page against its minimum, wrapped
// labels against their text, and each visible button after scrolling. The sandbox supplies
// throw-away desktop folders, so the page behind the primary button can be made to show failures
// without touching the user's own associations.
class FirstRunAssociationDialogSmallScreenTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_settings;
    // Stays empty until initTestCase() has redirected the settings, then lives for the whole run;
    // init() only resets its contents.
    std::optional<XdgSandbox> m_sandbox;

private slots:
    void initTestCase()
    {
        QVERIFY(m_settings.isValid());
        isolateSettings(m_settings.path());
        m_sandbox.emplace();
        // A limit of 600 admits a run at scale 1 as well as one at 1.5, where 600 device pixels
        // become 400 logical ones. On a taller screen the fit checks below would say nothing about
        // short ones.
        QVERIFY2(QGuiApplication::primaryScreen()->availableGeometry().height() <= 600,
                 "the test needs a screen no more than 600 px high");
    }

    void init()
    {
        m_sandbox->reset();
        const QString folder = m_sandbox->bundles() + QStringLiteral("/bin");
        XdgSandbox::addBundle(folder + QStringLiteral("/Orvex.app"));
        // With Orvex.app beside the pretended executable the program finds its own bundle, which
        // it needs for setting defaults; the "no program folder" row takes this away again.
        launch_services::setExecutableFolderForTesting(folder);
        QSettings().clear();
    }

    void cleanup()
    {
        // The environment, the language and the colour mode are process-wide, so whatever a row
        // changed has to be undone before the next one runs.
        qunsetenv("XDG_CURRENT_DESKTOP");
        ui_language::install(QStringLiteral("en-US"));
        viewer_theme::setMode(QStringLiteral("dark"));
    }

    void fitsTheScreen_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("page"); // "choice"; "mkv kept" (success box and one format not applied);
                                           // "no program folder" (every format not applied)
        for (const char *language : {"de-DE", "en-US"}) {
            for (const char *mode : {"dark", "light"}) {
                for (const char *page : {"choice", "mkv kept", "no program folder"})
                    QTest::addRow("%s %s %s", language, mode, page) << language << mode << page;
            }
        }
    }

    void fitsTheScreen()
    {
        QFETCH(QString, language);
        QFETCH(QString, mode);
        QFETCH(QString, page);
        ui_language::install(language);
        viewer_theme::setMode(mode);
        if (page == QLatin1String("mkv kept")) {
            // The desktop name Foo brings foo-mimeapps.list into play, which outranks the
            // mimeapps.list the dialog writes. The write for video/x-matroska goes through, but
            // reading it back still gives player.desktop, so mkv is reported as not applied.
            qputenv("XDG_CURRENT_DESKTOP", "Foo");
            XdgSandbox::addApplication(m_sandbox->systemApplications(), QStringLiteral("player"), QStringLiteral("Player"),
                                       {"video/x-matroska"});
            XdgSandbox::write(m_sandbox->configHome() + QStringLiteral("/foo-mimeapps.list"),
                              "[Default Applications]\nvideo/x-matroska=player.desktop;\n");
        } else if (page == QLatin1String("no program folder")) {
            launch_services::setExecutableFolderForTesting(m_sandbox->path() + QStringLiteral("/nowhere"));
        }

        QWidget window; // the viewer window the prompt opens over
        window.resize(600, 360);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        FirstRunAssociationDialog dialog(&window);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *pages = dialog.findChild<QStackedWidget *>();
        QVERIFY(pages);
        if (page != QLatin1String("choice")) {
            // "Set as default", the choice page's one primary button.
            auto *confirm = pages->currentWidget()->findChild<QPushButton *>(QStringLiteral("assocPromptPrimary"));
            QVERIFY(confirm);
            confirm->click();
            // The current page is looked up again after the click, because the result may be a
            // different widget of the stack.
            QVERIFY(pages->currentWidget()->findChild<QLabel *>(QStringLiteral("assocFailedTitle"))->isVisible());
        }
        // Pending layout and resize events have to run first, or the sizes read below could be
        // those from before the result was shown.
        QCoreApplication::processEvents();

        const QRect available = dialog.screen()->availableGeometry();
        const QString where = QStringLiteral("%1 x %2 at %3,%4 on %5 x %6")
                                  .arg(dialog.width())
                                  .arg(dialog.height())
                                  .arg(dialog.x())
                                  .arg(dialog.y())
                                  .arg(available.width())
                                  .arg(available.height());
        QVERIFY2(available.contains(dialog.frameGeometry()), qPrintable(where));
        // Nothing squeezed below the size it needs: the page has room for its minimum.
        QWidget *current = pages->currentWidget();
        QVERIFY2(current->minimumSizeHint().height() <= current->height(),
                 qPrintable(QStringLiteral("the page needs %1 px, has %2")
                                .arg(current->minimumSizeHint().height())
                                .arg(current->height())));

        // And no text cut: a wrapped text has the height its lines need, at the width it was given.
        for (QLabel *label : current->findChildren<QLabel *>()) {
            // Labels hidden within the page are passed over, and so are those without wrapping,
            // whose lines do not depend on the width.
            if (label->isVisibleTo(current) && label->wordWrap())
                QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                         qPrintable(QStringLiteral("\"%1\" is %2 px high, needs %3")
                                        .arg(label->text())
                                        .arg(label->height())
                                        .arg(label->heightForWidth(label->width()))));
        }

        // The scale becomes part of the picture's name, so runs at different scales do not
        // overwrite each other's pictures.
        const qreal scale = QGuiApplication::primaryScreen()->devicePixelRatio();
        QVERIFY(saveScreen(dialog.grab(), QStringLiteral("association_prompt_small_%1_%2_%3_x%4")
                                              .arg(QString(page).replace(QLatin1Char(' '), QLatin1Char('_')),
                                                   language, mode)
                                              .arg(scale)));

        // Every button of the page can be brought into view, inside the dialog and on the screen.
        const auto buttons = current->findChildren<QAbstractButton *>();
        for (QAbstractButton *button : buttons) {
            if (!button->isVisibleTo(current))
                continue;
            // Climbs from the button to the page and scrolls each scroll area on the way, nested
            // ones included. Events run after each scroll so that the position mapped afterwards
            // is the new one.
            for (QWidget *up = button->parentWidget(); up && up != current; up = up->parentWidget()) {
                if (auto *area = qobject_cast<QScrollArea *>(up)) {
                    area->ensureWidgetVisible(button, 0, 0);
                    QCoreApplication::processEvents();
                }
            }
            // The first rectangle is in the page's coordinates, the second in those of the screen.
            // Both are needed, as a button may lie within the page while the page itself reaches
            // past the edge of the screen.
            const QRect shown(button->mapTo(current, QPoint()), button->size());
            const QRect global(button->mapToGlobal(QPoint()), button->size());
            QVERIFY2(current->rect().contains(shown) && available.contains(global),
                     qPrintable(QStringLiteral("\"%1\" at %2,%3 %4x%5 outside the page (%6x%7) or the screen")
                                    .arg(button->text())
                                    .arg(global.x())
                                    .arg(global.y())
                                    .arg(global.width())
                                    .arg(global.height())
                                    .arg(current->width())
                                    .arg(current->height())));
        }
    }
};

// The scale and the high-DPI attributes have to be in place before the application object exists,
// since Qt reads them while it starts.
int main(int argc, char **argv)
{
    // 1.5 unless the test's environment names a scale of its own.
    if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "1.5");
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    return x_session::runTestsOnXvfb<FirstRunAssociationDialogSmallScreenTest>(argc, argv, "1024x600x24");
}

#include "tst_firstrunassociationdialogsmallscreen.moc"
