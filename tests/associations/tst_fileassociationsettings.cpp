/*
 * Drives the association page by clicking its boxes and buttons, then compares its labels with the
 * written files and with what GIO and xdg-mime report. Before every test init resets the sandbox
 * and lays out the program's bundle, two applications, Viewer and Painter, and system defaults for
 * png and gif. A modal dialog holds up the click that opens it, so a test queues its dialog
 * handler before the click and evaluates the captured values after it. Theme, language,
 * environment and executable folder are shared by the whole process and have to be put back
 * between tests.
 */
#include "app/elidedlabel.h"
#include "app/uilanguage.h"
#include "app/viewertheme.h"
#include "app/widgettesthelpers.h"
#include "associations/fileassociationsettings.h"
#include "associations/launchservices.h"
#include "media/supportedmedia.h"
#include "dialogtesthelpers.h"
#include "xdgsandbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHash>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <optional>

namespace {
using dialog_test::buttonWithText;
// The desktop id under which this program is written into mimeapps.list and named by GIO; it is
// also the file name of its entry in the user's applications folder.
const QString OrvexDesktop = QStringLiteral("local.quorvelind.viewer.desktop");
} // namespace

// The association page on the real desktop layer: a throw-away home with fixture applications, this
// program's bundle beside the executable, and GIO asked what the desktop would open after each change.
class FileAssociationSettingsTest : public QObject
{
    Q_OBJECT

private:
    std::optional<XdgSandbox> m_sandbox;
    // Holds the settings store for the whole run and is deleted together with the test object.
    QTemporaryDir m_settings;
    // Full path of the Orvex.app that init creates. Its parent is the executable folder, which
    // tests restore after pointing the program elsewhere.
    QString m_bundle;

    // The section headers carry the same object name as the rows, so the text decides: "png" finds
    // the box labelled ".png". Callers use the result directly, so the extension must be one that
    // the page lists.
    QCheckBox *rowCheck(FileAssociationSettings &page, const QString &extension)
    {
        for (QCheckBox *check : page.findChildren<QCheckBox *>(QStringLiteral("associationCheck"))) {
            if (check->text() == QLatin1Char('.') + extension)
                return check;
        }
        return nullptr;
    }

    QLabel *status(FileAssociationSettings &page)
    {
        return page.findChild<QLabel *>(QStringLiteral("settingsTestStatus"));
    }

    // The box's parent is the row widget, and searching from there yields the label of the same
    // format and not the first one on the page.
    ElidedLabel *appLabel(FileAssociationSettings &page, const QString &extension)
    {
        return rowCheck(page, extension)->parentWidget()->findChild<ElidedLabel *>(QStringLiteral("associationApp"));
    }

    // Extensions are mapped to a content type first, so two spellings of one type, such as jpg and
    // jpeg, get the same answer.
    QString gio(const QString &extension) const { return m_sandbox->gioDefault(macContentTypeForExtension(extension)); }

    // The page as the settings dialog shows it: on the dialog's background, with its caption styles.
    static FileAssociationSettings *pageOnDialogBackground(QWidget &host)
    {
        // The style sheet below selects the host by this name, which keeps the background rule off
        // the widgets inside it.
        host.setObjectName(QStringLiteral("associationHost"));
        host.setAttribute(Qt::WA_StyledBackground);
        viewer_theme::applyStyle(&host, QStringLiteral(
            "QWidget#associationHost { background: #2b2b2b; }"
            "QLabel { color: #eeeeee; }"
            "QLabel#settingsTitle { color: #eeeeee; font-size: 18px; font-weight: 600; }"
            "QLabel#settingsSubtitle, QLabel#settingsTestStatus { color: #9aa3ad; }"));
        auto *layout = new QVBoxLayout(&host);
        // Without margins the page gets exactly the size a test gives the host, which matters
        // where widths are measured.
        layout->setContentsMargins(0, 0, 0, 0);
        // The host owns the page, so the returned pointer is valid only as long as the caller's
        // host.
        auto *page = new FileAssociationSettings(&host);
        layout->addWidget(page);
        return page;
    }

    // Builds a fresh page in the theme that is current at the call, so the caller sets the mode
    // first. A failed check returns from this helper only, but still marks the test as failed.
    static void grabPage(const QString &name)
    {
        QWidget host;
        pageOnDialogBackground(host);
        host.resize(720, 640);
        host.show();
        // Grabs after the window is exposed, so that the page has its final size in the picture.
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        grabBoth(host, name);
    }

    // Saves one picture per call. The theme goes into the name, for example
    // association_page_dark.png, so that the dark and the light run do not overwrite each other.
    static void grabBoth(QWidget &widget, const QString &name)
    {
        QVERIFY(widget_test::saveScreen(widget.grab(), name + (viewer_theme::isDark() ? "_dark" : "_light")));
    }

private slots:
    void initTestCase()
    {
        // Comes before the sandbox and before the first page, so that no theme or page code reads
        // a settings store from outside the test.
        widget_test::isolateSettings(m_settings.path());
        m_sandbox.emplace();
    }

    // Builds the same starting point for every test and every data row, whatever the one before it
    // changed.
    void init()
    {
        m_sandbox->reset();
        qunsetenv("XDG_CURRENT_DESKTOP");
        const QString folder = m_sandbox->bundles() + QStringLiteral("/bin");
        m_bundle = XdgSandbox::addBundle(folder + QStringLiteral("/Orvex.app"));
        launch_services::setExecutableFolderForTesting(folder);
        // Clears the chooser that chooser() installs; otherwise a later "Choose other app…" would
        // still return that test's application.
        launch_services::setApplicationChooserForTesting({});
        // Both applications declare these five types. Formats outside them, such as bmp, avif and
        // mkv, have no application at all, and some tests rely on that.
        const QStringList types{"image/png", "image/jpeg", "image/gif", "image/webp", "video/mp4"};
        XdgSandbox::addApplication(m_sandbox->systemApplications(), QStringLiteral("viewer"), QStringLiteral("Viewer"), types);
        XdgSandbox::addApplication(m_sandbox->systemApplications(), QStringLiteral("painter"), QStringLiteral("Painter"),
                                   types);
        // Written defaults exist for png and gif only. For jpeg, webp and mp4 there are
        // applications but no recorded choice.
        XdgSandbox::write(m_sandbox->systemConfig() + QStringLiteral("/mimeapps.list"),
                          "[Default Applications]\nimage/png=viewer.desktop;\nimage/gif=viewer.desktop;\n");
        // Some tests end in light mode, and the theme outlives the page, so the mode is set again
        // each time.
        viewer_theme::setMode(QStringLiteral("dark"));
    }

    // 21 rows in two sections, in the suffix lists' order, with their descriptions and current applications.
    void rowsAndSections()
    {
        FileAssociationSettings page;
        const QList<QLabel *> sections = page.findChildren<QLabel *>(QStringLiteral("associationSection"));
        QCOMPARE(sections.size(), 2);
        QCOMPARE(sections.at(0)->text(), QStringLiteral("Image formats (14)"));
        QCOMPARE(sections.at(1)->text(), QStringLiteral("Video formats (7)"));
        QStringList order;
        // Goes through the rows and not through all boxes, because the two section headers would
        // otherwise appear in the order as well.
        for (QWidget *row : page.findChildren<QWidget *>(QStringLiteral("associationRow")))
            order << row->findChild<QCheckBox *>(QStringLiteral("associationCheck"))->text();
        // The order is spelled out here and not taken from the suffix lists, so that a change in
        // those lists is noticed.
        QCOMPARE(order, QStringList({".png", ".jpg", ".jpeg", ".bmp", ".gif", ".webp", ".tif", ".tiff", ".svg", ".livp",
                                     ".heic", ".heif", ".hif", ".avif", ".mp4", ".m4v", ".mov", ".mkv", ".webm", ".avi",
                                     ".wmv"}));
        const QWidget *jpeg = rowCheck(page, "jpeg")->parentWidget();
        QCOMPARE(jpeg->findChild<QLabel *>(QStringLiteral("associationMeta"))->text(), QStringLiteral("JPEG image"));
        QCOMPARE(appLabel(page, "png")->fullText(), QStringLiteral("Viewer"));
        // No fixture application declares bmp, so there is no name to show and the page falls back
        // to this text.
        QCOMPARE(appLabel(page, "bmp")->fullText(), QStringLiteral("System managed"));
        QVERIFY(!rowCheck(page, "png")->isChecked());
        QVERIFY(status(page)->text().isEmpty());
        QVERIFY(rowCheck(page, "png")->isEnabled());

        grabPage("association_page");
    }

    void rowsAndSectionsLight()
    {
        // Only the picture differs from the dark test, so the rows are not checked a second time.
        viewer_theme::setMode(QStringLiteral("light"));
        grabPage("association_page");
    }

    // An application's name can be of any length: it is cut short with its whole name in the tooltip, and the
    // row's "Change ›" stays whole inside the list's visible part.
    void aLongApplicationNameLeavesChangeInView()
    {
        const QString name = QStringLiteral("ImageMagick (color depth=q16) with a rather long name for its display");
        XdgSandbox::addApplication(m_sandbox->systemApplications(), QStringLiteral("display-im6.q16"), name,
                                   {QStringLiteral("image/png")});
        // Replaces the system list from init, so that the long-named application becomes the
        // default for png; the default for gif is gone with it.
        XdgSandbox::write(m_sandbox->systemConfig() + QStringLiteral("/mimeapps.list"),
                          "[Default Applications]\nimage/png=display-im6.q16.desktop;\n");
        QWidget host;
        FileAssociationSettings *page = pageOnDialogBackground(host);
        // The width the settings dialog gives its pages.
        host.resize(640, 520);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Lets pending layout and paint work finish, because the label is cut to its final width
        // and is measured below.
        QApplication::processEvents();
        grabBoth(host, "association_long_name");

        ElidedLabel *label = appLabel(*page, "png");
        QCOMPARE(label->fullText(), name);
        // U+2026 is the ellipsis. The shown text must be the cut form, while fullText keeps the
        // whole name.
        QVERIFY2(label->text().endsWith(QChar(0x2026)), qPrintable(label->text()));
        QCOMPARE(label->toolTip(), name);
        // The cut text must also fit: an ellipsis alone would not prove that the label took its
        // real width into account.
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width());
        // The counter-case: a name that fits stays whole and gets no tooltip.
        QCOMPARE(appLabel(*page, "bmp")->text(), QStringLiteral("System managed"));
        QVERIFY(appLabel(*page, "bmp")->toolTip().isEmpty());

        const QWidget *viewport = page->findChild<QScrollArea *>()->viewport();
        for (QPushButton *change : page->findChildren<QPushButton *>()) {
            // Takes only visible links that sit two levels below a row, which leaves out the
            // page's other buttons.
            if (!change->isVisibleTo(page) || change->objectName() != QLatin1String("associationLink")
                || change->parentWidget()->parentWidget()->objectName() != QLatin1String("associationRow"))
                continue;
            // QRect::right() is the last pixel inside, so the strict comparison is exact: a link
            // 60 px wide at x = 560 ends at 619 and just fits a 620 px list. Heights are not
            // compared, since lower rows may be scrolled out of view.
            const QRect inViewport(change->mapTo(viewport, QPoint(0, 0)), change->size());
            QVERIFY2(inViewport.left() >= 0 && inViewport.right() < viewport->width(),
                     qPrintable(QStringLiteral("\"%1\" at %2..%3 in a %4 px list")
                                    .arg(change->text())
                                    .arg(inViewport.left())
                                    .arg(inViewport.right())
                                    .arg(viewport->width())));
        }
    }

    // One row, a section and all formats go through the real layer; the page reads back what the desktop says.
    void changes_data()
    {
        // The counts in the status texts are formats and not types: jpg and jpeg share a type but
        // count as two of the 14.
        QTest::addColumn<QString>("how"); // "row", "section", "partly ticked section" or "all"
        QTest::addColumn<QStringList>("expectedSet");
        QTest::addColumn<QString>("statusText");
        const QStringList images = supported_media::imageTypes();
        QTest::newRow("one row") << "row" << QStringList{"png"} << "Default application updated for 1 format.";
        QTest::newRow("image section") << "section" << images << "Default application updated for 14 formats.";
        QTest::newRow("partly ticked image section") << "partly ticked section" << images
                                                     << "Default application updated for 14 formats.";
        QTest::newRow("all") << "all" << images + supported_media::videoTypes()
                             << "Default application updated for 21 formats.";
    }

    void changes()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, expectedSet);
        QFETCH(QString, statusText);
        FileAssociationSettings page;
        if (how == QLatin1String("row"))
            rowCheck(page, "png")->click();
        else if (how == QLatin1String("section"))
            page.findChildren<QCheckBox *>(QStringLiteral("associationCheck")).first()->click();
        else if (how == QLatin1String("partly ticked section")) {
            // Ticking gif alone brings the header into its partial state. The click on it must
            // then lead to a full tick and not clear the section, and gif is counted again, so the
            // status names 14 formats and not 13.
            rowCheck(page, "gif")->click();
            QCheckBox *header = page.findChildren<QCheckBox *>(QStringLiteral("associationCheck")).first();
            QCOMPARE(header->checkState(), Qt::PartiallyChecked);
            header->click();
            QCOMPARE(header->checkState(), Qt::Checked);
        }
        else
            buttonWithText(&page, QStringLiteral("Set as default app"))->click();
        QCOMPARE(status(page)->text(), statusText);
        // Goes through all 21 formats, so a change that spills over to formats outside the request
        // fails too.
        for (const QString &extension : supported_media::imageTypes() + supported_media::videoTypes()) {
            const bool set = expectedSet.contains(extension);
            QVERIFY2(rowCheck(page, extension)->isChecked() == set, qPrintable(extension));
            if (set) {
                QCOMPARE(appLabel(page, extension)->fullText(), QStringLiteral("Orvex"));
                // The page's own label is not enough evidence; GIO has to name this program for
                // the type as well.
                QCOMPARE(gio(extension), OrvexDesktop);
            }
        }
        // In the single-row case gif is the control: it had Viewer as its default and must not
        // have moved along with png.
        QCOMPARE(gio("gif") == OrvexDesktop, expectedSet.contains("gif"));
    }

    // Two types that a desktop-specific list keeps for another application are named in the status line.
    void changeThatDoesNotTakeEffectNamesTheFormats()
    {
        qputenv("XDG_CURRENT_DESKTOP", "Foo");
        // This list outranks the one the page writes to, so the two types stay with Painter: 21
        // requested less 2 leaves the 19 in the status line. The extensions are named in the
        // page's order.
        XdgSandbox::write(m_sandbox->configHome() + QStringLiteral("/foo-mimeapps.list"),
                          "[Default Applications]\nimage/webp=painter.desktop;\nimage/avif=painter.desktop;\n");
        FileAssociationSettings page;
        buttonWithText(&page, QStringLiteral("Set as default app"))->click();
        QCOMPARE(status(page)->text(), QStringLiteral("Updated 19 formats. 2 did not take effect: .webp, .avif"));
        QVERIFY(!rowCheck(page, "webp")->isChecked());
        QCOMPARE(appLabel(page, "webp")->fullText(), QStringLiteral("Painter"));
        QCOMPARE(gio("webp"), QStringLiteral("painter.desktop"));
        // The formats that could be set stay set; a partial failure does not roll them back.
        QVERIFY(rowCheck(page, "png")->isChecked());
    }

    // Counts take the plural forms of the language: one format, several formats.
    void countsInTheUsersLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("one");
        QTest::addColumn<QString>("many");
        QTest::newRow("English") << "en-US" << "Default application updated for 1 format."
                                 << "Default application updated for 14 formats.";
        QTest::newRow("German") << "de-DE" << "Standardanwendung für 1 Format aktualisiert."
                                << "Standardanwendung für 14 Formate aktualisiert.";
        QTest::newRow("French") << "fr-FR" << "Application par défaut mise à jour pour 1 format."
                                << "Application par défaut mise à jour pour 14 formats.";
    }

    void countsInTheUsersLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, one);
        QFETCH(QString, many);
        // Installed before the page is built, so that its texts are made in this language from the
        // start.
        QVERIFY(ui_language::install(language));
        FileAssociationSettings page;
        rowCheck(page, "png")->click();
        const QString afterOne = status(page)->text();
        // png is already set, so the header is partly ticked here; the click still covers the
        // whole section and gives the plural count of 14.
        page.findChildren<QCheckBox *>(QStringLiteral("associationCheck")).first()->click();
        const QString afterMany = status(page)->text();
        // English returns before the comparisons, because a failing one leaves the function and
        // later tests expect English texts.
        QVERIFY(ui_language::install(QStringLiteral("en-US")));
        QCOMPARE(afterOne, one);
        QCOMPARE(afterMany, many);
    }

    // A change keeps the list where the user was: its scroll position and the focused row.
    void changeKeepsTheListWhereItWas()
    {
        FileAssociationSettings page;
        // At 420 px the 21 rows cannot all be visible, so the list has something to scroll.
        page.resize(720, 420);
        page.show();
        page.activateWindow();
        // Keyboard focus needs an active window; without it neither the key press nor the focus
        // check would mean anything.
        QVERIFY(QTest::qWaitForWindowActive(&page));
        auto *scroll = page.findChild<QScrollArea *>(QStringLiteral("fileAssociationScroll"));
        QScrollBar *bar = scroll->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCheckBox *heic = rowCheck(page, "heic");
        scroll->ensureWidgetVisible(heic);
        const int position = bar->value();
        // A position strictly between the ends is needed, since a list that jumped to its top or
        // bottom would otherwise go unnoticed.
        QVERIFY(position > 0 && position < bar->maximum());
        heic->setFocus();
        // Uses the key and not click(), so that the change starts from the focused row as it does
        // for a user.
        QTest::keyClick(heic, Qt::Key_Space);
        QVERIFY(heic->isChecked());
        QCOMPARE(bar->value(), position);
        // The pointer from before the change is used again, so the page has to update its rows in
        // place; rebuilding them would destroy the box and lose the focus.
        QCOMPARE(QApplication::focusWidget(), heic);
    }

    // A type that nothing else opens stays out of this program's entry after a start, so the desktop opens it
    // with nothing as before; ticking it writes a default that the page, xdg-mime and GIO then all report.
    void typeWithoutADefault()
    {
        macRegisterApplicationBundle(); // as every start does
        // The cache as the start's own rebuild leaves it, once that background rebuild has ended: this program
        // is not listed for the type (a cache written by the test beside that rebuild raced with it).
        QTRY_VERIFY_WITH_TIMEOUT(!launch_services::refreshingApplicationsCache(), 30000);
        const QString type = macContentTypeForExtension(QStringLiteral("bmp"));
        // Confirms the starting condition: if the cache offered this program for bmp, the type
        // would already have an application and the unticked box below would prove little.
        QVERIFY(!XdgSandbox::read(m_sandbox->userApplications() + QStringLiteral("/mimeinfo.cache"))
                     .contains(type.toUtf8() + "=" + OrvexDesktop.toUtf8()));
        FileAssociationSettings page;
        QVERIFY(!rowCheck(page, "bmp")->isChecked());
        rowCheck(page, "bmp")->click();
        QVERIFY(rowCheck(page, "bmp")->isChecked());
        QCOMPARE(appLabel(page, "bmp")->fullText(), QStringLiteral("Orvex"));
        // xdg-mime and GIO look defaults up in their own ways, so both are asked.
        QCOMPARE(m_sandbox->xdgMimeDefault(type), OrvexDesktop);
        QCOMPARE(m_sandbox->gioDefault(type), OrvexDesktop);
        // Reads the file itself, so that the default is known to be written down and not merely
        // derived from a cache.
        QVERIFY(XdgSandbox::read(m_sandbox->configHome() + QStringLiteral("/mimeapps.list"))
                    .contains(type.toUtf8() + "=local.quorvelind.viewer.desktop;"));
    }

    // A start leaves what xdg-mime and GIO name for each format as it was (the system's applications listed in
    // their folder's cache), GIO offers this program among the applications of a format something else opens,
    // and the page's tick and name agree with the desktop.
    void startKeepsWhatTheDesktopOpens_data()
    {
        // "listed" is true for the types that Viewer and Painter declare. avif and mkv have no
        // other application, so registration must leave this program out for them.
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("listed");
        QTest::newRow("jpg") << "jpg" << true;
        QTest::newRow("webp") << "webp" << true;
        QTest::newRow("mp4") << "mp4" << true;
        QTest::newRow("avif") << "avif" << false;
        QTest::newRow("mkv") << "mkv" << false;
    }

    void startKeepsWhatTheDesktopOpens()
    {
        QFETCH(QString, extension);
        QFETCH(bool, listed);
        // Builds the cache of the system's applications folder first; through it the applications
        // are found for types without a written default, such as jpeg.
        QCOMPARE(QProcess::execute(QStringLiteral("update-desktop-database"), {m_sandbox->systemApplications()}), 0);
        const QString type = macContentTypeForExtension(extension);
        // Both answers are taken before the registration, as the reference for everything after
        // it.
        const QString gioBefore = m_sandbox->gioDefault(type);
        const QString xdgBefore = m_sandbox->xdgMimeDefault(type);
        macRegisterApplicationBundle(); // as every start does
        // The cache is rebuilt in the background, so reading the file earlier could still show the
        // old state.
        QTRY_VERIFY_WITH_TIMEOUT(!launch_services::refreshingApplicationsCache(), 30000);
        const QString cache = m_sandbox->userApplications() + QStringLiteral("/mimeinfo.cache");
        QCOMPARE(XdgSandbox::read(cache).contains(type.toUtf8() + "=" + OrvexDesktop.toUtf8()), listed);
        QCOMPARE(m_sandbox->gioListing(type).contains(OrvexDesktop), listed);
        QCOMPARE(m_sandbox->gioDefault(type), gioBefore);
        QCOMPARE(m_sandbox->xdgMimeDefault(type), xdgBefore);
        FileAssociationSettings page;
        const QString shown = appLabel(page, extension)->fullText();
        // Translates the id GIO gave into the name the page should show. Which of the two
        // applications is picked for an undecided type is not assumed; no default at all maps to
        // "System managed".
        const QHash<QString, QString> names{{QString(), QStringLiteral("System managed")},
                                            {QStringLiteral("viewer.desktop"), QStringLiteral("Viewer")},
                                            {QStringLiteral("painter.desktop"), QStringLiteral("Painter")}};
        QCOMPARE(shown, names.value(gioBefore));
        QVERIFY(!rowCheck(page, extension)->isChecked());
        // Building and showing the page's states must not change the default either.
        QCOMPARE(m_sandbox->gioDefault(type), gioBefore);

        rowCheck(page, extension)->click();
        // Waits for a cache rebuild still running after the change, so that the listing below is
        // read in its final state.
        QTRY_VERIFY_WITH_TIMEOUT(!launch_services::refreshingApplicationsCache(), 30000);
        QVERIFY(rowCheck(page, extension)->isChecked());
        QCOMPARE(m_sandbox->gioDefault(type), OrvexDesktop);
        QCOMPARE(m_sandbox->xdgMimeDefault(type), OrvexDesktop);
        // After an explicit choice the program is listed even for avif and mkv, where the start
        // alone had left it out.
        QVERIFY(m_sandbox->gioListing(type).contains(OrvexDesktop));
    }

    // Copy A set .jpg and .png; copy B tells them apart as opening in A, and a tick there says first that every
    // format set to this program will then open in B.
    void secondCopyToldApart()
    {
        // Lies below HOME, which is why the page can shorten its path to "~/Apps/Orvex.app"
        // further down.
        const QString copyA = XdgSandbox::addBundle(qEnvironmentVariable("HOME") + QStringLiteral("/Apps/Orvex.app"));
        // Both copies share this one entry file, and it names the copy that opens the files.
        // Rewriting it therefore moves every format set to Orvex at once.
        const QString entry = m_sandbox->userApplications() + QStringLiteral("/local.quorvelind.viewer.desktop");
        // Here the executable folder lies inside the bundle, whereas init uses the folder beside
        // it; the program has to find its bundle from both.
        launch_services::setExecutableFolderForTesting(copyA + QStringLiteral("/Contents/MacOS"));
        {
            // The scope ends copy A's page before the executable folder moves on to copy B.
            FileAssociationSettings pageA;
            rowCheck(pageA, "jpg")->click();
            rowCheck(pageA, "png")->click();
            QCOMPARE(appLabel(pageA, "jpg")->fullText(), QStringLiteral("Orvex"));
        }
        QVERIFY(XdgSandbox::read(entry).contains(copyA.toUtf8()));

        // From here on the process acts as copy B, the bundle that init placed.
        launch_services::setExecutableFolderForTesting(QFileInfo(m_bundle).absolutePath());
        FileAssociationSettings page;
        const QString inA = QStringLiteral("Orvex (other copy: ~/Apps/Orvex.app)");
        QCOMPARE(appLabel(page, "jpg")->fullText(), inA);
        QCOMPARE(appLabel(page, "png")->fullText(), inA);
        // The format still belongs to Orvex, so the tick stays even though another copy opens it;
        // only the name tells the copies apart.
        QVERIFY(rowCheck(page, "jpg")->isChecked());
        QCOMPARE(appLabel(page, "gif")->fullText(), QStringLiteral("Viewer"));

        // Cancelled: nothing moves.
        QString said;
        // Runs from a timer while the click below waits in the dialog. Capturing by reference
        // works because that click returns only after the dialog has been answered.
        dialog_test::onNextDialog([&](QDialog *dialog) {
            for (QLabel *label : dialog->findChildren<QLabel *>())
                said += label->text() + QLatin1Char('\n');
            grabBoth(*dialog, "association_move_copy_dialog");
            buttonWithText(dialog, QStringLiteral("Cancel"))->click();
        });
        rowCheck(page, "gif")->click();
        // The texts are checked here, after the dialog has closed, so a mismatch cannot leave it
        // open.
        QVERIFY2(said.contains(QLatin1String("every format set to Orvex will open in this copy")), qPrintable(said));
        QVERIFY2(said.contains(QLatin1String("~/Apps/Orvex.app")), qPrintable(said));
        QVERIFY2(said.contains(QDir::toNativeSeparators(m_bundle)), qPrintable(said));
        QVERIFY(!rowCheck(page, "gif")->isChecked());
        QCOMPARE(status(page)->text(), QStringLiteral("No change was made."));
        // Cancelling must leave the shared entry with copy A, besides leaving gif with Viewer.
        QVERIFY(XdgSandbox::read(entry).contains(copyA.toUtf8()));
        QCOMPARE(gio("gif"), QStringLiteral("viewer.desktop"));

        // Confirmed: this copy takes every format set to Orvex.
        dialog_test::onNextDialog([&](QDialog *dialog) { buttonWithText(dialog, QStringLiteral("Use this copy"))->click(); });
        rowCheck(page, "gif")->click();
        QVERIFY(rowCheck(page, "gif")->isChecked());
        QVERIFY(XdgSandbox::read(entry).contains(m_bundle.toUtf8()));
        // Only gif was clicked, but jpg has moved along, because both go through the same entry
        // file.
        QCOMPARE(appLabel(page, "jpg")->fullText(), QStringLiteral("Orvex"));
        QCOMPARE(gio("gif"), OrvexDesktop);
    }

    // A mimeapps.list that cannot be written: the status line names the file and why.
    void unwritableListIsNamed()
    {
        const QString list = m_sandbox->configHome() + QStringLiteral("/mimeapps.list");
        // A folder in place of the file makes writing fail whoever runs the test, which removed
        // write permission would not do for root.
        QVERIFY(QDir().mkpath(list));
        FileAssociationSettings page;
        rowCheck(page, "png")->click();
        QVERIFY(!rowCheck(page, "png")->isChecked());
        QVERIFY2(status(page)->text().contains(list) && status(page)->text().contains(QLatin1String("it is a folder")),
                 qPrintable(status(page)->text()));
        // The cause is known here, so the general text about the desktop not applying the change
        // must not appear.
        QVERIFY(!status(page)->text().contains(QLatin1String("desktop did not")));
    }

    // Without a file manager on the session bus the page says so and where the program is; the folder is
    // still handed to the desktop's default application.
    void revealWithoutAFileManager()
    {
        const QString bin = m_sandbox->path() + QStringLiteral("/bin");
        const QString record = m_sandbox->path() + QStringLiteral("/opened");
        XdgSandbox::write(bin + QStringLiteral("/xdg-open"), "#!/bin/sh\necho \"$1\" > '" + record.toUtf8() + "'\n");
        // A written file is not executable by itself; the script needs both rights, since the
        // shell also has to read it.
        QFile::setPermissions(bin + QStringLiteral("/xdg-open"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        // Putting the stub's folder first makes it win over an installed xdg-open, so that no real
        // program opens during the test.
        qputenv("PATH", bin.toUtf8() + ':' + path);
        FileAssociationSettings page;
        buttonWithText(&page, QStringLiteral("Show application in file manager"))->click();
        // The answer arrives after the click has returned, so the text is waited for.
        QTRY_VERIFY_WITH_TIMEOUT(status(page)->text().startsWith(QLatin1String("No file manager answered.")), 30000);
        QVERIFY(status(page)->text().contains(QFileInfo(m_bundle).path()));
        qputenv("PATH", path);
    }

    // Unticking never changes anything: the tick comes back and the explanation opens; "Cancel" ends it,
    // "Open picker" opens the chooser for the same format.
    void uncheckDialog()
    {
        const QStringList modes{"dark", "light"};
        for (const QString &mode : modes) {
            viewer_theme::setMode(mode);
            FileAssociationSettings page;
            // png is still set in the second round. Clicking it then would untick it and open the
            // dialog before any handler is waiting.
            if (!rowCheck(page, "png")->isChecked())
                rowCheck(page, "png")->click();
            QVERIFY(rowCheck(page, "png")->isChecked());
            const QByteArray before = XdgSandbox::read(m_sandbox->configHome() + QStringLiteral("/mimeapps.list"));
            QString text;
            dialog_test::onNextDialog([&](QDialog *dialog) {
                QCOMPARE(dialog->objectName(), QStringLiteral("associationUncheckDialog"));
                // The explanation is the last label found in the dialog, and its text is copied
                // because the dialog is gone when it is checked.
                text = dialog->findChildren<QLabel *>().last()->text();
                grabBoth(*dialog, "association_uncheck_dialog");
                buttonWithText(dialog, QStringLiteral("Cancel"))->click();
            });
            rowCheck(page, "png")->click();
            QVERIFY(text.contains(QLatin1String(".png")));
            QVERIFY(!text.contains(QLatin1String("Finder")));
            QVERIFY(rowCheck(page, "png")->isChecked());
            // Compares the whole file byte for byte, so even a rewrite with the same meaning but
            // another form would be noticed.
            QCOMPARE(XdgSandbox::read(m_sandbox->configHome() + QStringLiteral("/mimeapps.list")), before);
        }

        FileAssociationSettings page;
        QVERIFY(rowCheck(page, "png")->isChecked());
        QString chooserSubtitle;
        dialog_test::onNextDialog([&](QDialog *dialog) {
            // The second handler has to be queued from within the first: the chooser follows
            // directly on "Open picker", and the outer click does not return in between.
            dialog_test::onNextDialog([&](QDialog *chooser) {
                chooserSubtitle = chooser->findChild<QLabel *>(QStringLiteral("openWithSubtitle"))->text();
                chooser->reject();
            });
            buttonWithText(dialog, QStringLiteral("Open picker"))->click();
        });
        rowCheck(page, "png")->click();
        QCOMPARE(chooserSubtitle, QStringLiteral("Choose the default application to open .png files:"));
        // Rejecting the chooser counts as no change, and the status names the format it was opened
        // for.
        QCOMPARE(status(page)->text(), QStringLiteral("No change was made for .png."));
    }

    // The explanation is shown whole in every language, on a screen 600 px high: the text gets the height it
    // needs at the dialog's width, and the buttons stay inside the dialog below it.
    void uncheckDialogShowsItsWholeText_data()
    {
        QTest::addColumn<QString>("language");
        // One row per supported language, so a newly added translation is measured without
        // touching this test.
        for (const ui_language::Language &language : ui_language::supported())
            QTest::newRow(qPrintable(language.code)) << language.code;
    }

    void uncheckDialogShowsItsWholeText()
    {
        QFETCH(QString, language);
        QVERIFY(ui_language::install(language));
        FileAssociationSettings page;
        if (!rowCheck(page, "png")->isChecked())
            rowCheck(page, "png")->click();
        QVERIFY(rowCheck(page, "png")->isChecked());
        // The sizes are only collected inside the dialog and compared after it has closed, because
        // a failing check there would return before the dialog is rejected.
        int needed = 0;
        int given = 0;
        int buttonsBottom = 0;
        int buttonsTop = 0;
        int textBottom = 0;
        int dialogHeight = 0;
        int screenHeight = 0;
        bool saved = false;
        dialog_test::onNextDialog([&](QDialog *dialog) {
            // The explanation is recognised by its word wrap; when several labels wrap, the last
            // one is taken.
            QLabel *text = nullptr;
            for (QLabel *label : dialog->findChildren<QLabel *>()) {
                if (label->wordWrap())
                    text = label;
            }
            QVERIFY(text);
            // The height the text needs at the width it really got. A translation needing 180 px
            // in a label of 160 px would be cut off and fail below.
            needed = text->heightForWidth(text->width());
            given = text->height();
            // Text and button edges are mapped into the dialog's coordinates, as their own
            // positions are relative to different parents.
            textBottom = text->mapTo(dialog, QPoint(0, text->height())).y();
            auto *picker = dialog->findChild<QPushButton *>(QStringLiteral("associationConfirm"));
            buttonsTop = picker->mapTo(dialog, QPoint(0, 0)).y();
            buttonsBottom = picker->mapTo(dialog, QPoint(0, picker->height())).y();
            dialogHeight = dialog->height();
            screenHeight = dialog->screen()->availableGeometry().height();
            saved = widget_test::saveScreen(dialog->grab(), QStringLiteral("association_uncheck_dialog_") + language);
            dialog->reject();
        });
        rowCheck(page, "png")->click();
        QVERIFY(ui_language::install(QStringLiteral("en-US")));
        QVERIFY(saved);
        // Guards the premise of the test: on a taller screen a dialog that fits would say nothing
        // about a small one.
        QVERIFY(screenHeight <= 600);
        QVERIFY2(given >= needed, qPrintable(QStringLiteral("%1 px for a text of %2 px").arg(given).arg(needed)));
        QVERIFY(textBottom <= buttonsTop);
        QVERIFY(buttonsBottom <= dialogHeight);
    }

    // The chooser marks the current default, proposes the first other application, sets on double-click,
    // and adds a picked application at the front.
    void chooser()
    {
        const QStringList modes{"dark", "light"};
        for (const QString &mode : modes) {
            viewer_theme::setMode(mode);
            FileAssociationSettings page;
            QStringList items;
            QString proposed;
            // The dialog is rejected in each round, so Viewer is still the default for png when
            // the second theme is tried.
            dialog_test::onNextDialog([&](QDialog *dialog) {
                auto *list = dialog->findChild<QListWidget *>(QStringLiteral("openWithList"));
                for (int i = 0; i < list->count(); ++i)
                    items << list->item(i)->text();
                proposed = list->currentItem()->data(Qt::UserRole).toString();
                grabBoth(*dialog, "association_chooser");
                dialog->reject();
            });
            rowCheck(page, "png")->parentWidget()->findChild<QPushButton *>(QStringLiteral("associationLink"))->click();
            QCOMPARE(items.value(0), QStringLiteral("Viewer  (Current default)"));
            QCOMPARE(items.value(1), QStringLiteral("Orvex"));
            QVERIFY(items.contains(QStringLiteral("Painter")));
            // The current default stands first, and proposing it again would change nothing; the
            // selection therefore starts at the first other application, identified by the id in
            // the item's data.
            QCOMPARE(proposed, launch_services::orvexBundleId());
        }

        FileAssociationSettings page;
        dialog_test::onNextDialog([&](QDialog *dialog) {
            auto *list = dialog->findChild<QListWidget *>(QStringLiteral("openWithList"));
            // value(0) gives null when nothing matches, so the check below reports it where
            // first() would not be allowed on an empty list.
            QListWidgetItem *painter = list->findItems(QStringLiteral("Painter"), Qt::MatchExactly).value(0);
            QVERIFY(painter);
            // A double-click: the press makes the item current, the second click accepts.
            const QRect rect = list->visualItemRect(painter);
            // Item rectangles are in the viewport's coordinates, so the mouse events go to the
            // viewport and not to the list itself.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        });
        rowCheck(page, "gif")->parentWidget()->findChild<QPushButton *>(QStringLiteral("associationLink"))->click();
        QCOMPARE(status(page)->text(), QStringLiteral("The list has been refreshed after the “Open with” choice for .gif."));
        QCOMPARE(appLabel(page, "gif")->fullText(), QStringLiteral("Painter"));
        QCOMPARE(gio("gif"), QStringLiteral("painter.desktop"));

        // "Choose other app…": an application outside every applications folder joins the list, selected;
        // cancelled then, nothing at all is written.
        const QString picked = XdgSandbox::addApplication(m_sandbox->path() + QStringLiteral("/elsewhere"),
                                                          QStringLiteral("picked"), QStringLiteral("Picked"), {});
        // Stands in for the file dialog, which the test could not operate, and stays installed for
        // both picks below. The path is captured by value.
        launch_services::setApplicationChooserForTesting([picked](const QString &) { return picked; });
        const QString list = m_sandbox->configHome() + QStringLiteral("/mimeapps.list");
        const QByteArray listBefore = XdgSandbox::read(list);
        // Picking could leave an entry in the user's applications folder as well as a line in the
        // list, so both are recorded before the cancelled attempt.
        const QStringList applicationsBefore = QDir(m_sandbox->userApplications()).entryList(QDir::Files);
        dialog_test::onNextDialog([&](QDialog *dialog) {
            buttonWithText(dialog, QStringLiteral("Choose other app…"))->click();
            // The picked application is already in the list when the click returns, so it can be
            // checked straight away.
            QCOMPARE(dialog->findChild<QListWidget *>(QStringLiteral("openWithList"))->currentItem()->text(),
                     QStringLiteral("Picked"));
            buttonWithText(dialog, QStringLiteral("Cancel"))->click();
        });
        rowCheck(page, "webp")->parentWidget()->findChild<QPushButton *>(QStringLiteral("associationLink"))->click();
        QCOMPARE(status(page)->text(), QStringLiteral("No change was made for .webp."));
        QCOMPARE(XdgSandbox::read(list), listBefore);
        QCOMPARE(QDir(m_sandbox->userApplications()).entryList(QDir::Files), applicationsBefore);

        QStringList afterPick;
        dialog_test::onNextDialog([&](QDialog *dialog) {
            auto *list = dialog->findChild<QListWidget *>(QStringLiteral("openWithList"));
            buttonWithText(dialog, QStringLiteral("Choose other app…"))->click();
            // Collected after the first pick, so the size of afterPick is the count that the
            // repeated pick must not exceed.
            for (int i = 0; i < list->count(); ++i)
                afterPick << list->item(i)->text();
            QCOMPARE(list->currentRow(), 0);
            buttonWithText(dialog, QStringLiteral("Choose other app…"))->click(); // the same again: no second row
            QCOMPARE(list->count(), afterPick.size());
            buttonWithText(dialog, QStringLiteral("Set as default app"))->click();
        });
        rowCheck(page, "webp")->parentWidget()->findChild<QPushButton *>(QStringLiteral("associationLink"))->click();
        QCOMPARE(afterPick.value(0), QStringLiteral("Picked"));
        QCOMPARE(gio("webp"), QStringLiteral("picked.desktop"));
        QCOMPARE(appLabel(page, "webp")->fullText(), QStringLiteral("Picked"));
    }

    // Without a program folder nothing can be changed: the status says so and the change controls are off,
    // while the states are still shown.
    void noProgramFolder()
    {
        // No bundle lies in this folder, so the program has nothing that it could register as a
        // default.
        launch_services::setExecutableFolderForTesting(m_sandbox->path() + QStringLiteral("/nowhere"));
        FileAssociationSettings page;
        QVERIFY(!status(page)->text().isEmpty());
        QVERIFY(!status(page)->text().contains(QLatin1String("Applications")));
        QVERIFY(!rowCheck(page, "png")->isEnabled());
        QVERIFY(!buttonWithText(&page, QStringLiteral("Set as default app"))->isEnabled());
        // Refreshing only reads the states, so it stays available while the controls that change
        // them are off.
        QVERIFY(buttonWithText(&page, QStringLiteral("Refresh"))->isEnabled());
        QCOMPARE(appLabel(page, "png")->fullText(), QStringLiteral("Viewer"));

        // The guide mode of a copy still to be moved keeps the change controls off as well.
        launch_services::setExecutableFolderForTesting(QFileInfo(m_bundle).path());
        FileAssociationSettings guided;
        guided.setInstallationGuide(false);
        guided.setLanguage(QStringLiteral("en-US"));
        QCOMPARE(guided.findChild<QLabel *>(QStringLiteral("settingsTitle"))->text(), QStringLiteral("Welcome to Orvex"));
        QVERIFY(!rowCheck(guided, "png")->isEnabled());
        // The same page switches over without being rebuilt, and its change controls come back.
        guided.setInstallationGuide(true);
        QVERIFY(rowCheck(guided, "png")->isEnabled());
    }
};

// The application object is created before the test object and its widgets, as Qt requires.
QTEST_MAIN(FileAssociationSettingsTest)
#include "tst_fileassociationsettings.moc"
