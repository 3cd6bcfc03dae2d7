#include "associations/launchservices.h"
#include "associations/xdgmimeapps.h"
#include "xdgsandbox.h"

#include <QProcess>
#include <QTest>

#include <optional>

namespace {
const QString OrvexDesktop = QStringLiteral("local.quorvelind.viewer.desktop");
const QString Png = QStringLiteral("image/png");
const QString Gif = QStringLiteral("image/gif");
const QString Svg = QStringLiteral("image/svg+xml");
const QString Jpeg = QStringLiteral("image/jpeg");
const QString Zip = QStringLiteral("application/zip");
} // namespace

// What a start of the program leaves the desktop to open each type with, read back through xdg-mime and GIO
// in a throw-away home whose "system" folders hold fixture applications and lists.
class LaunchServicesStartTest : public QObject
{
    Q_OBJECT

private:
    std::optional<XdgSandbox> m_sandbox;
    QByteArray m_dataDirs; // the sandbox's own, for a test that changes them

    void start()
    {
        macRegisterApplicationBundle();
        QTRY_VERIFY_WITH_TIMEOUT(!launch_services::refreshingApplicationsCache(), 30000);
    }

    QByteArray userList() const { return XdgSandbox::read(m_sandbox->configHome() + QStringLiteral("/mimeapps.list")); }

    QByteArray entry() const
    {
        return XdgSandbox::read(m_sandbox->userApplications() + QLatin1Char('/') + OrvexDesktop);
    }

    static void rebuildCache(const QString &folder)
    {
        QCOMPARE(QProcess::execute(QStringLiteral("update-desktop-database"), {folder}), 0);
    }

private slots:
    void initTestCase()
    {
        m_sandbox.emplace();
        m_dataDirs = qgetenv("XDG_DATA_DIRS");
    }

    void init()
    {
        m_sandbox->reset();
        qunsetenv("XDG_CURRENT_DESKTOP");
        const QString folder = m_sandbox->bundles() + QStringLiteral("/bin");
        XdgSandbox::addBundle(folder + QStringLiteral("/Orvex.app"));
        launch_services::setExecutableFolderForTesting(folder);
    }

    void cleanup()
    {
        qunsetenv("XDG_CURRENT_DESKTOP");
        qputenv("XDG_DATA_DIRS", m_dataDirs);
    }

    // A distribution's legacy defaults.list names "Chosen Viewer" while "Another Viewer" comes first in the
    // cache: GIO and xdg-mime open the types with Chosen Viewer, read where they read it (in every data
    // folder, below every mimeapps.list, none in a configuration folder), and so do they after two starts.
    // The page names the same application.
    void startKeepsTheDefaultsOfADefaultsList_data()
    {
        QTest::addColumn<QString>("defaultsList"); // relative to the sandbox
        QTest::addColumn<QString>("otherList");    // a mimeapps.list naming "Third" for png; "-" = none
        QTest::addColumn<QString>("desktop");      // XDG_CURRENT_DESKTOP
        QTest::addColumn<QString>("png");          // what opens png before and after
        QTest::addColumn<QString>("gif");
        const QString system = QStringLiteral("usr/share/applications/defaults.list");
        QTest::newRow("system data folder") << system << "-" << "" << "chosen" << "chosen";
        QTest::newRow("user data folder") << "home/.local/share/applications/defaults.list" << "-" << ""
                                          << "chosen" << "chosen";
        QTest::newRow("a configuration folder's is not read") << "etc/xdg/defaults.list" << "-" << ""
                                                              << "another" << "another";
        QTest::newRow("below the system's mimeapps.list")
            << system << "etc/xdg/mimeapps.list" << "" << "third" << "chosen";
        QTest::newRow("below the same folder's mimeapps.list")
            << system << "usr/share/applications/mimeapps.list" << "" << "third" << "chosen";
        QTest::newRow("below a desktop-specific mimeapps.list")
            << system << "usr/share/applications/gnome-mimeapps.list" << "GNOME" << "third" << "chosen";
        QTest::newRow("below the user's data folder's mimeapps.list")
            << system << "home/.local/share/applications/mimeapps.list" << "" << "third" << "chosen";
    }

    void startKeepsTheDefaultsOfADefaultsList()
    {
        QFETCH(QString, defaultsList);
        QFETCH(QString, otherList);
        QFETCH(QString, desktop);
        QFETCH(QString, png);
        QFETCH(QString, gif);
        if (!desktop.isEmpty())
            qputenv("XDG_CURRENT_DESKTOP", desktop.toUtf8());
        const QString system = m_sandbox->systemApplications();
        XdgSandbox::addApplication(system, QStringLiteral("another"), QStringLiteral("Another Viewer"), {Png, Gif});
        XdgSandbox::addApplication(system, QStringLiteral("chosen"), QStringLiteral("Chosen Viewer"), {Png, Gif});
        XdgSandbox::addApplication(system, QStringLiteral("third"), QStringLiteral("Third"), {Png});
        rebuildCache(system);
        QCOMPARE(m_sandbox->gioDefault(Png), QStringLiteral("another.desktop"));
        QCOMPARE(m_sandbox->xdgMimeDefault(Gif), QStringLiteral("another.desktop"));
        XdgSandbox::write(m_sandbox->path() + QLatin1Char('/') + defaultsList,
                          "[Default Applications]\nimage/png=chosen.desktop;\nimage/gif=chosen.desktop;\n");
        if (otherList != QLatin1String("-"))
            XdgSandbox::write(m_sandbox->path() + QLatin1Char('/') + otherList,
                              "[Default Applications]\nimage/png=third.desktop;\n");

        const QHash<QString, QString> expected{{Png, png + QStringLiteral(".desktop")},
                                               {Gif, gif + QStringLiteral(".desktop")}};
        const QHash<QString, QString> names{{QStringLiteral("another"), QStringLiteral("Another Viewer")},
                                            {QStringLiteral("chosen"), QStringLiteral("Chosen Viewer")},
                                            {QStringLiteral("third"), QStringLiteral("Third")}};
        const auto check = [&](const char *when) {
            for (const QString &type : {Png, Gif}) {
                const QString row = type + QLatin1Char(' ') + QLatin1String(when);
                QVERIFY2(m_sandbox->gioDefault(type) == expected.value(type), qPrintable(row));
                QVERIFY2(m_sandbox->xdgMimeDefault(type) == expected.value(type), qPrintable(row));
            }
            QCOMPARE(macDefaultApplicationForExtension(QStringLiteral("png")), names.value(png));
            QCOMPARE(macDefaultApplicationForExtension(QStringLiteral("gif")), names.value(gif));
        };
        check("before the first start");
        start();
        check("after the first start");
        if (gif != QLatin1String("another"))
            QVERIFY2(!userList().contains("another.desktop"), userList().constData());
        // The types are declared: this program is offered for them in "Open with".
        QVERIFY2(entry().contains("image/png;image/gif;"), entry().constData());
        QVERIFY(m_sandbox->gioListing(Png).contains(OrvexDesktop));
        start();
        check("after the second start");
    }

    // No application declares SVG, but a text editor declares one of its parent types: xdg-mime names nothing
    // for SVG, GIO the editor through the parent. A start writes no default for SVG and declares it nowhere, so
    // both answer as before, and an SVG viewer installed afterwards opens SVG. The same where the parent's
    // application is the written default of the parent type, in a system mimeapps.list or a defaults.list.
    void startWritesNoDefaultThroughAParentType_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("list"); // where the parent type's default is written; "-" = nowhere
        QTest::newRow("text editor") << "text/plain" << "-";
        QTest::newRow("XML editor") << "application/xml" << "-";
        QTest::newRow("written default of the parent") << "text/plain" << "etc/xdg/mimeapps.list";
        QTest::newRow("parent in a defaults.list") << "text/plain" << "usr/share/applications/defaults.list";
    }

    void startWritesNoDefaultThroughAParentType()
    {
        QFETCH(QString, parent);
        QFETCH(QString, list);
        const QString system = m_sandbox->systemApplications();
        XdgSandbox::addApplication(system, QStringLiteral("editor"), QStringLiteral("Editor"), {parent});
        rebuildCache(system);
        if (list != QLatin1String("-"))
            XdgSandbox::write(m_sandbox->path() + QLatin1Char('/') + list,
                              "[Default Applications]\n" + parent.toUtf8() + "=editor.desktop;\n");
        QCOMPARE(m_sandbox->xdgMimeDefault(Svg), QString());
        QCOMPARE(m_sandbox->gioDefault(Svg), QStringLiteral("editor.desktop"));

        start();
        QVERIFY2(!userList().contains(Svg.toUtf8()), userList().constData());
        QVERIFY2(!entry().contains(Svg.toUtf8()), entry().constData());
        QCOMPARE(m_sandbox->xdgMimeDefault(Svg), QString());
        QCOMPARE(m_sandbox->gioDefault(Svg), QStringLiteral("editor.desktop"));

        XdgSandbox::addApplication(system, QStringLiteral("svgviewer"), QStringLiteral("SVG Viewer"), {Svg});
        rebuildCache(system);
        start();
        QCOMPARE(m_sandbox->xdgMimeDefault(Svg), QStringLiteral("svgviewer.desktop"));
        QCOMPARE(m_sandbox->gioDefault(Svg), QStringLiteral("svgviewer.desktop"));
        QCOMPARE(macDefaultApplicationForExtension(QStringLiteral("svg")), QStringLiteral("SVG Viewer"));
        // Declared now that its own application is written down.
        QVERIFY2(userList().contains(Svg.toUtf8() + "=svgviewer.desktop;"), userList().constData());
        QVERIFY2(entry().contains(Svg.toUtf8() + ';'), entry().constData());
    }

    // The user's own list names a viewer this start cannot see: the folder of its entry is not among the data
    // folders now (a Flatpak export folder missing from XDG_DATA_DIRS), or its program lies on a drive not
    // mounted yet. The line is still the user's choice: the start leaves it as it is, adds no line for the type
    // to any list (nor one for Live Photos, which take the user's ZIP application), and the desktop opens the
    // type as before the start. Once the viewer is back, GIO and xdg-mime open the type with it, before the next
    // start and after it. A type the user's lists say nothing about (JPEG) is still written down, without
    // touching the user's other lines.
    void startKeepsTheUsersDefaultForAnApplicationItCannotSee_data()
    {
        QTest::addColumn<QString>("list");    // the user's list holding the lines, relative to the sandbox
        QTest::addColumn<QString>("desktop"); // XDG_CURRENT_DESKTOP
        QTest::addColumn<bool>("folderGone"); // true: the entry's folder is missing; false: its program
        QTest::addColumn<QString>("type");    // of the user's line
        const QString config = QStringLiteral("home/.config/mimeapps.list");
        QTest::newRow("entry's folder missing") << config << "" << true << Png;
        QTest::newRow("program missing") << config << "" << false << Png;
        QTest::newRow("entry's folder missing, the user's data folder's list")
            << "home/.local/share/applications/mimeapps.list" << "" << true << Png;
        QTest::newRow("program missing, a desktop-specific list")
            << "home/.config/gnome-mimeapps.list" << "GNOME" << false << Png;
        QTest::newRow("ZIP application's program missing") << config << "" << false << Zip;
    }

    void startKeepsTheUsersDefaultForAnApplicationItCannotSee()
    {
        QFETCH(QString, list);
        QFETCH(QString, desktop);
        QFETCH(bool, folderGone);
        QFETCH(QString, type);
        if (!desktop.isEmpty())
            qputenv("XDG_CURRENT_DESKTOP", desktop.toUtf8());
        const QString exports = m_sandbox->path() + QStringLiteral("/flatpak/exports/share");
        const QString drive = m_sandbox->path() + QStringLiteral("/media/drive");
        for (const QString &folder : {exports, drive})
            QVERIFY(QDir(folder).removeRecursively());

        const QString system = m_sandbox->systemApplications();
        XdgSandbox::addApplication(system, QStringLiteral("another"), QStringLiteral("Another Viewer"), {type, Gif, Jpeg});
        const QString viewerFolder = folderGone ? exports + QStringLiteral("/applications") : system;
        const QString program = folderGone ? QStringLiteral("/bin/true") : drive + QStringLiteral("/viewer");
        XdgSandbox::write(viewerFolder + QStringLiteral("/viewer.desktop"),
                          "[Desktop Entry]\nType=Application\nName=User's Viewer\nExec=" + program.toUtf8()
                              + " %F\nMimeType=" + type.toUtf8() + ";\n");
        rebuildCache(system);
        rebuildCache(viewerFolder);
        const QString listPath = m_sandbox->path() + QLatin1Char('/') + list;
        const QByteArray chosen = "# chosen by hand\n[Default Applications]\n" + type.toUtf8()
                                  + "=viewer.desktop;\nimage/gif=another.desktop;\n\n[Added Associations]\n"
                                  + type.toUtf8() + "=viewer.desktop;\n";
        XdgSandbox::write(listPath, chosen);
        const QString before = m_sandbox->gioDefault(type);
        QCOMPARE(before, QStringLiteral("another.desktop")); // the viewer cannot be seen
        QCOMPARE(m_sandbox->xdgMimeDefault(type), before);

        // The type a start would write down on the strength of the user's line.
        const QByteArray pinned = (type == Zip ? launch_services::livePhotoMimeType() : type).toUtf8() + '=';
        QVector<QByteArray> written{"image/jpeg=another.desktop;\n"};
        const auto checkLists = [&](const char *when) {
            // The user's lines as they were; beside them only the lines the start writes down, in the list it
            // writes.
            QByteArray held = XdgSandbox::read(listPath);
            QByteArray others = userList();
            for (const QByteArray &line : qAsConst(written)) {
                QVERIFY2(others.contains(line), when);
                held.replace(line, QByteArray());
                others.replace(line, QByteArray());
            }
            QVERIFY2(held == chosen, held.constData());
            if (listPath != m_sandbox->configHome() + QStringLiteral("/mimeapps.list"))
                QVERIFY2(!others.contains(pinned), others.constData());
        };
        start();
        checkLists("after a start without the viewer");
        QCOMPARE(m_sandbox->gioDefault(type), before);
        QCOMPARE(m_sandbox->xdgMimeDefault(type), before);

        // The folder or the drive is back.
        if (folderGone) {
            qputenv("XDG_DATA_DIRS", m_dataDirs + ':' + exports.toUtf8());
        } else {
            XdgSandbox::write(program, "#!/bin/sh\n");
            QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner));
        }
        const auto checkViewer = [&](const char *when) {
            QVERIFY2(m_sandbox->gioDefault(type) == QStringLiteral("viewer.desktop"), when);
            QVERIFY2(m_sandbox->xdgMimeDefault(type) == QStringLiteral("viewer.desktop"), when);
        };
        checkViewer("once the viewer is back");
        start();
        if (type == Zip)
            written.append(pinned + "viewer.desktop;\n"); // now that the user's ZIP application can be seen
        checkLists("after a start with the viewer");
        checkViewer("after a start with the viewer");
        if (type == Png)
            QCOMPARE(macDefaultApplicationForExtension(QStringLiteral("png")), QStringLiteral("User's Viewer"));
        QCOMPARE(m_sandbox->xdgMimeDefault(Jpeg), QStringLiteral("another.desktop"));
    }
};

QTEST_MAIN(LaunchServicesStartTest)
#include "tst_launchservicesstart.moc"
