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
} // namespace

// What a start of the program leaves the desktop to open each type with, read back through xdg-mime and GIO
// in a throw-away home whose "system" folders hold fixture applications and lists.
class LaunchServicesStartTest : public QObject
{
    Q_OBJECT

private:
    std::optional<XdgSandbox> m_sandbox;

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
    void initTestCase() { m_sandbox.emplace(); }

    void init()
    {
        m_sandbox->reset();
        qunsetenv("XDG_CURRENT_DESKTOP");
        const QString folder = m_sandbox->bundles() + QStringLiteral("/bin");
        XdgSandbox::addBundle(folder + QStringLiteral("/Orvex.app"));
        launch_services::setExecutableFolderForTesting(folder);
    }

    void cleanup() { qunsetenv("XDG_CURRENT_DESKTOP"); }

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
};

QTEST_MAIN(LaunchServicesStartTest)
#include "tst_launchservicesstart.moc"
