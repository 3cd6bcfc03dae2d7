/*
 * Checks how the desktop layer finds its own bundle, registers a desktop entry, reads and changes
 * the default application of a type, and lists candidates. Typically a test fills the sandbox with
 * bundles, desktop files and lists, points the layer at a pretended executable folder and calls
 * it, then compares the files on disk and the answers of xdg-mime and GIO with what the layer
 * reports. One sandbox serves the whole run; init() empties it before each test and also resets
 * the executable folder, the application chooser and the desktop name.
 */
#include "associations/launchservices.h"
#include "associations/xdgmimeapps.h"
#include "media/supportedmedia.h"
#include "support/fixtureprogram.h"
#include "xdgsandbox.h"

#include <QHash>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <cerrno>

#include <sys/stat.h>

#include <optional>

namespace {
const QString OrvexId = QStringLiteral("local.quorvelind.viewer");
// The desktop file's name is the identifier plus ".desktop". The layer's own handler names come
// without that ending, while the xdg-mime and GIO helpers give names that have it.
const QString OrvexDesktop = QStringLiteral("local.quorvelind.viewer.desktop");
} // namespace

// The desktop layer against real mimeapps.list and desktop files in a throw-away home; after every change,
// xdg-mime in the same environment must name what the layer reads back.
class LaunchServicesTest : public QObject
{
    Q_OBJECT

private:
    std::optional<XdgSandbox> m_sandbox;

    // Sets up the usual starting state: a folder in the role of the executable's, with Orvex.app
    // next to it. The bundle's path is returned for tests that compare it. No desktop entry exists
    // yet; that takes a later call that registers the program or sets it as a default.
    QString bundleBesideExecutable()
    {
        const QString folder = m_sandbox->bundles() + QStringLiteral("/bin");
        XdgSandbox::addBundle(folder + QStringLiteral("/Orvex.app"));
        launch_services::setExecutableFolderForTesting(folder);
        return folder + QStringLiteral("/Orvex.app");
    }

private slots:
    void initTestCase() { m_sandbox.emplace(); }

    void init()
    {
        m_sandbox->reset();
        // Nothing has been put into the bundles folder at this point, so a test starts without a
        // bundle to be found unless it adds one.
        launch_services::setExecutableFolderForTesting(m_sandbox->bundles());
        launch_services::setApplicationChooserForTesting({});
        // A test may set a desktop name to bring a desktop-specific list into play; left set, it
        // would change which lists the next test reads.
        qunsetenv("XDG_CURRENT_DESKTOP");
    }

    // Defaults are stored per MIME type and not per extension, so each supported extension needs a
    // type. An unknown or empty extension gives an empty type; for an unknown one there is also no
    // default application, and a change is refused.
    void contentTypes()
    {
        QStringList all = supported_media::imageTypes() + supported_media::videoTypes();
        for (const QString &extension : all)
            QVERIFY2(!macContentTypeForExtension(extension).isEmpty(), qPrintable(extension));
        // Extensions in one group share a type, so setting one of them sets the others as well.
        // The entry " JPG " shows that surrounding blanks and letter case do not matter for the
        // lookup.
        const QList<QStringList> sharing{{"jpg", "jpeg", " JPG "}, {"tif", "tiff"}, {"heic", "heif", "hif"}, {"mp4", "m4v"}};
        for (const QStringList &group : sharing) {
            for (const QString &extension : group)
                QCOMPARE(macContentTypeForExtension(extension), macContentTypeForExtension(group.first()));
        }
        QCOMPARE(macContentTypeForExtension(QStringLiteral("LIVP")), launch_services::livePhotoMimeType());
        QCOMPARE(macContentTypeForExtension(QString()), QString());
        QCOMPARE(macContentTypeForExtension(QStringLiteral("zzqx")), QString());
        QCOMPARE(macDefaultApplicationForExtension(QStringLiteral("zzqx")), QString());
        QVERIFY(!macSetDefaultApplicationForExtension(QStringLiteral("zzqx"), QStringLiteral("viewer"), QString()));
    }

    // The rows cover two ways to a bundle: the executable lies in the bundle's Contents/MacOS
    // folder, or an Orvex.app lies beside it. In both cases the identifier has to match, and the
    // first way shows that its letter case counts.
    void bundleLocation_data()
    {
        QTest::addColumn<QString>("bundle");     // relative to the sandbox's bundle folder; empty = none made
        QTest::addColumn<QString>("identifier"); // of that bundle
        QTest::addColumn<QString>("executable"); // folder of the running program, relative as well
        QTest::addColumn<bool>("found");
        const QString id = OrvexId;
        QTest::newRow("nothing") << QString() << id << "bin" << false;
        QTest::newRow("inside a bundle") << "Any.app" << id << "Any.app/Contents/MacOS" << true;
        QTest::newRow("inside a bundle of another identifier") << "Any.app" << "org.example.Other"
                                                               << "Any.app/Contents/MacOS" << false;
        QTest::newRow("identifier in other case") << "Any.app" << "Local.Quorvelind.Viewer"
                                                  << "Any.app/Contents/MacOS" << false;
        // Folder names are compared with their letter case too: here the ending .App, and in the
        // next row the folder macos, differ from the accepted layout in nothing else, and no
        // bundle is found.
        QTest::newRow("folder not named .app") << "Any.App" << id << "Any.App/Contents/MacOS" << false;
        QTest::newRow("macos in lower case") << "Any.app" << id << "Any.app/Contents/macos" << false;
        QTest::newRow("sibling Orvex.app") << "bin/Orvex.app" << id << "bin" << true;
        QTest::newRow("sibling of another identifier") << "bin/Orvex.app" << "org.example.Other" << "bin" << false;
        // Beside the executable only the name Orvex.app is accepted; Viewer.app carries the right
        // identifier and is still passed over.
        QTest::newRow("sibling under another name") << "bin/Viewer.app" << id << "bin" << false;
    }

    void bundleLocation()
    {
        QFETCH(QString, bundle);
        QFETCH(QString, identifier);
        QFETCH(QString, executable);
        QFETCH(bool, found);
        const QString root = m_sandbox->bundles() + QLatin1Char('/');
        if (!bundle.isEmpty())
            XdgSandbox::addBundle(root + bundle, identifier);
        // Some rows name an executable folder that the bundle does not bring along, such as "bin"
        // with no bundle made. mkpath() also succeeds when the folder is already there, so it can
        // run for each row.
        QDir().mkpath(root + executable);
        launch_services::setExecutableFolderForTesting(root + executable);
        QCOMPARE(macFileAssociationsAvailable(), found);
        QCOMPARE(macApplicationBundleURL().toLocalFile(), found ? root + bundle : QString());
        // Without a bundle there is no program to register, so the requested extensions all come
        // back as failed, in the order given.
        if (!found)
            QCOMPARE(macSetDefaultFileAssociations({"png", "mp4"}), QStringList({"png", "mp4"}));
    }

    // Registration writes the desktop entry and the Live Photo type once; a later run that cannot see the
    // bundle from its own folder finds it again through the entry's Exec line, odd characters included.
    void registrationIsIdempotentAndFindsTheBundleAgain()
    {
        // Quotes, a dollar sign, blanks and a percent sign each need care in an Exec line. Getting
        // exactly this path back at the end shows that writing and parsing the line undo each
        // other.
        const QString bundle = m_sandbox->bundles() + QStringLiteral("/My \"Apps\" $HOME 100%/Orvex.app");
        XdgSandbox::addBundle(bundle);
        // The entry declares the types something else opens (their defaults then written down).
        XdgSandbox::addApplication(m_sandbox->systemApplications(), QStringLiteral("viewer"), QStringLiteral("Viewer"),
                                   {"image/png", "image/jpeg", "application/zip"});
        // The system folder's cache has to be built before registration, because the layer decides
        // from it which types something else already opens. Without it png and jpeg would not
        // count as opened and would be missing from the MimeType line checked below.
        QCOMPARE(QProcess::execute(QStringLiteral("update-desktop-database"), {m_sandbox->systemApplications()}), 0);
        launch_services::setExecutableFolderForTesting(QFileInfo(bundle).absolutePath());
        macRegisterApplicationBundle();

        const QString entryPath = m_sandbox->userApplications() + QLatin1Char('/') + OrvexDesktop;
        const QByteArray entry = XdgSandbox::read(entryPath);
        QVERIFY(entry.contains("MimeType=image/png;image/jpeg;"));
        QVERIFY(entry.contains(launch_services::livePhotoMimeType().toUtf8() + ';'));
        QVERIFY(entry.contains(" %F\n"));
        const QString package = m_sandbox->dataHome() + QStringLiteral("/mime/packages/local.quorvelind.viewer.xml");
        QVERIFY(QFileInfo::exists(package));
        // The database is rebuilt by a process nobody waits for.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_sandbox->dataHome() + QStringLiteral("/mime/mime.cache")), 30000);

        const QDateTime written = QFileInfo(entryPath).lastModified();
        const QDateTime packageWritten = QFileInfo(package).lastModified();
        QTest::qWait(20); // file times must be able to differ
        macRegisterApplicationBundle();
        // The modification times show that the second call did not write at all; comparing the
        // contents would miss a rewrite with the same bytes.
        QCOMPARE(QFileInfo(entryPath).lastModified(), written);
        QCOMPARE(QFileInfo(package).lastModified(), packageWritten);

        // No bundle lies around or beside this folder, which leaves the Exec line of the written
        // entry as the lead to it.
        launch_services::setExecutableFolderForTesting(m_sandbox->bundles());
        QCOMPARE(macApplicationBundleURL().toLocalFile(), bundle);
    }

    // The entry is written when it is missing or names another program, and otherwise left as it is, also
    // when the user changed it.
    void registrationWritesTheEntryOnlyWhenNeeded()
    {
        const QString bundle = bundleBesideExecutable();
        const QString entryPath = m_sandbox->userApplications() + QLatin1Char('/') + OrvexDesktop;
        macRegisterApplicationBundle();
        QVERIFY(XdgSandbox::read(entryPath).contains(bundle.toUtf8() + "/Contents/MacOS/Orvex %F"));

        // The appended line plays a change made by the user. The entry still names this bundle's
        // program, so the next registration has to leave every byte as it is.
        const QByteArray edited = XdgSandbox::read(entryPath) + "NoDisplay=true\n";
        XdgSandbox::write(entryPath, edited);
        macRegisterApplicationBundle();
        QCOMPARE(XdgSandbox::read(entryPath), edited);

        // A copy elsewhere leaves the entry to the first while that one is there, and takes it once it is gone.
        const QString moved = m_sandbox->bundles() + QStringLiteral("/moved");
        XdgSandbox::addBundle(moved + QStringLiteral("/Orvex.app"));
        launch_services::setExecutableFolderForTesting(moved);
        macRegisterApplicationBundle();
        QCOMPARE(XdgSandbox::read(entryPath), edited);
        // With the first bundle gone the entry names a program that does not exist any more, and
        // the copy in "moved" takes over. The entry is then written anew instead of being patched,
        // which is why the NoDisplay line disappears with it.
        QVERIFY(QDir(bundle).removeRecursively());
        macRegisterApplicationBundle();
        QVERIFY(XdgSandbox::read(entryPath).contains(moved.toUtf8() + "/Orvex.app/Contents/MacOS/Orvex %F"));
        QVERIFY(!XdgSandbox::read(entryPath).contains("NoDisplay"));
    }

    // Two copies started in turn: the entry keeps naming the first while its program can be started, and only
    // the copy it names offers the first-run prompt. The other copy takes the entry over when the user sets
    // it as the default from there, or when the named program is gone.
    void twoCopiesStartedInTurn()
    {
        const QString first = XdgSandbox::addBundle(m_sandbox->bundles() + QStringLiteral("/first/Orvex.app"));
        const QString second = XdgSandbox::addBundle(m_sandbox->bundles() + QStringLiteral("/second/Orvex.app"));
        const QString entryPath = m_sandbox->userApplications() + QLatin1Char('/') + OrvexDesktop;
        // Leads from the Exec line to the bundle. For the program
        // /b/first/Orvex.app/Contents/MacOS/Orvex, path() gives /b/first/Orvex.app/Contents/MacOS,
        // and the two steps up end at /b/first/Orvex.app once names() has cleaned the path.
        // Uncleaned, the same text serves as the message of a failed check.
        const auto named = [&entryPath] {
            const QString exec = xdg::readGroup(entryPath, QStringLiteral("Desktop Entry")).value(QStringLiteral("Exec"));
            return QFileInfo(xdg::execArguments(exec).value(0)).path() + QStringLiteral("/../..");
        };
        const auto names = [&named](const QString &bundle) {
            return QDir::cleanPath(named()) == bundle;
        };
        // Plays the start of one copy by making the folder that holds its bundle the executable
        // folder; the copy is then found as the Orvex.app beside the program.
        const auto runAs = [](const QString &bundle) {
            launch_services::setExecutableFolderForTesting(QFileInfo(bundle).path());
        };

        runAs(first);
        QVERIFY(launch_services::desktopEntryNamesThisCopy()); // no entry yet
        macRegisterApplicationBundle();
        QVERIFY2(names(first), qPrintable(named()));
        QVERIFY(launch_services::desktopEntryNamesThisCopy());

        runAs(second);
        macRegisterApplicationBundle();
        // Listing candidates must leave the entry alone just as a start does. Only the explicit
        // change further down may move it to the second copy.
        macCandidateApplicationsForExtension(QStringLiteral("png"));
        QVERIFY2(names(first), qPrintable(named()));
        QVERIFY(!launch_services::desktopEntryNamesThisCopy());

        // Formats refer to this program by the name of its one desktop file. Moving the entry to
        // the second copy therefore moves every format already set to this program along with the
        // one being set.
        QCOMPARE(macSetDefaultFileAssociations({"png"}), QStringList());
        QVERIFY2(names(second), qPrintable(named()));
        QVERIFY(launch_services::desktopEntryNamesThisCopy());
        QCOMPARE(m_sandbox->gioDefault(QStringLiteral("image/png")), OrvexDesktop);

        runAs(first);
        macRegisterApplicationBundle();
        // The first copy has no privilege for having been there earlier: the entry stays with the
        // second for as long as that one can be started.
        QVERIFY2(names(second), qPrintable(named()));
        QVERIFY(!launch_services::desktopEntryNamesThisCopy());

        // The named program can no longer be started: the next start takes the entry.
        QFile::setPermissions(second + QStringLiteral("/Contents/MacOS/Orvex"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Taking away the execute permission is enough, although the file is still there. The
        // answer is true even before registration rewrites the entry, so a copy that cannot run
        // does not keep this one from offering the prompt.
        QVERIFY(launch_services::desktopEntryNamesThisCopy());
        macRegisterApplicationBundle();
        QVERIFY2(names(first), qPrintable(named()));
    }

    // The entry names the program's icon, installed into the user's icon theme in several sizes, and passes
    // the desktop's own validator; an entry of an earlier version without the icon gets it and keeps the rest.
    void entryNamesAnInstalledIcon()
    {
        bundleBesideExecutable();
        const QString entryPath = m_sandbox->userApplications() + QLatin1Char('/') + OrvexDesktop;
        macRegisterApplicationBundle();
        const QString icon = xdg::readGroup(entryPath, QStringLiteral("Desktop Entry")).value(QStringLiteral("Icon"));
        QCOMPARE(icon, OrvexId);
        const QString theme = m_sandbox->dataHome() + QStringLiteral("/icons/hicolor");
        // An image that is missing or unreadable is null and has the size 0 x 0, so this one
        // comparison covers existence, format and dimensions.
        for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
            const QImage image(theme + QStringLiteral("/%1x%1/apps/%2.png").arg(size).arg(icon));
            QCOMPARE(image.size(), QSize(size, size));
        }
        QVERIFY(QFileInfo(theme + QStringLiteral("/scalable/apps/") + icon + QStringLiteral(".svg")).size() > 0);

        // The validator's messages are collected in one text. A successful exit alone is not
        // enough, since warnings could pass with it; the text has to be empty as well.
        fixture_program::Options merged;
        merged.mergeOutput = true;
        QString error;
        QByteArray said;
        QVERIFY2(fixture_program::run(QStringLiteral("desktop-file-validate"), {entryPath}, &error, &said, merged),
                 qPrintable(error));
        QCOMPARE(said.trimmed(), QByteArray());

        // Rebuilds an entry without the icon line and appends a line at its end. That last line
        // tells a repair from a rewrite, as an entry written anew would lose it.
        QByteArray old = XdgSandbox::read(entryPath);
        old.replace("Icon=" + OrvexId.toUtf8() + '\n', "");
        old += "NoDisplay=true\n";
        XdgSandbox::write(entryPath, old);
        macRegisterApplicationBundle();
        const QByteArray updated = XdgSandbox::read(entryPath);
        QVERIFY(updated.startsWith("[Desktop Entry]\nIcon=" + OrvexId.toUtf8() + '\n'));
        // The file may grow by the icon line and nothing else: 6 bytes for "Icon=" and the line
        // break plus 23 for the identifier, 29 in all. With the start and the end checked too,
        // lost or doubled lines elsewhere would show up in the size.
        QCOMPARE(updated.size(), old.size() + QByteArray("Icon=\n").size() + OrvexId.size());
        QVERIFY(updated.endsWith("NoDisplay=true\n"));
    }

    // Starting, opening the "Open with" chooser and starting again leave what xdg-mime and GIO name for each of
    // this program's types as it was, while GIO lists this program among the applications of every type that
    // something else opens. A type nothing else opens is declared once the user sets this program for it. A
    // home where an earlier version's entry had taken every type over gets each one back for the application
    // that opened it before.
    void startingKeepsWhatOpensEachType()
    {
        bundleBesideExecutable();
        // Two types are kept apart from the rest. wmv is left without any application, so it has
        // to stay undeclared until the user sets it. The Live Photo type is registered by this
        // program itself and has to fall back to whatever opens ZIP archives.
        const QString wmv = macContentTypeForExtension(QStringLiteral("wmv"));
        const QString livp = launch_services::livePhotoMimeType();
        const QStringList all = supported_media::imageTypes() + supported_media::videoTypes();
        QStringList images;
        QStringList videos;
        for (const QString &extension : all) {
            const QString type = macContentTypeForExtension(extension);
            QStringList &list = supported_media::imageTypes().contains(extension) ? images : videos;
            // Extensions such as jpg and jpeg share a type, which is added once. Images and videos
            // get different system applications, so a type handed back to the wrong one is
            // noticed.
            if (type != wmv && type != livp && !list.contains(type))
                list.append(type);
        }
        const QString system = m_sandbox->systemApplications();
        XdgSandbox::addApplication(system, QStringLiteral("sysviewer"), QStringLiteral("System Viewer"), images);
        XdgSandbox::addApplication(system, QStringLiteral("sysplayer"), QStringLiteral("System Player"), videos);
        XdgSandbox::addApplication(system, QStringLiteral("archiver"), QStringLiteral("Archiver"), {"application/zip"});
        // As the system's packages leave it: the system folder's cache, and no default written anywhere.
        QCOMPARE(QProcess::execute(QStringLiteral("update-desktop-database"), {system}), 0);

        // Before this program registered it, a Live Photo was a ZIP archive to the desktop.
        const auto typeBefore = [&livp](const QString &extension) {
            // Asks for the Live Photo type as application/zip, because its own type is not known
            // to the desktop at this stage; other types are asked for as they are.
            const QString type = macContentTypeForExtension(extension);
            return type == livp ? QStringLiteral("application/zip") : type;
        };
        QHash<QString, QString> xdgBefore;
        QHash<QString, QString> gioBefore;
        for (const QString &extension : all) {
            // The answers are stored by extension and not by type. That way livp keeps the
            // archiver's name found under the ZIP type, and can later be compared with the answer
            // for its own type.
            xdgBefore.insert(extension, m_sandbox->xdgMimeDefault(typeBefore(extension)));
            gioBefore.insert(extension, m_sandbox->gioDefault(typeBefore(extension)));
        }
        // Makes sure that the recorded answers mean something: if the tools named nothing at all,
        // the later comparisons of empty with empty would pass. Of these four samples only wmv is
        // meant to be empty.
        QCOMPARE(gioBefore.value(QStringLiteral("png")), QStringLiteral("sysviewer.desktop"));
        QCOMPARE(xdgBefore.value(QStringLiteral("mkv")), QStringLiteral("sysplayer.desktop"));
        QCOMPARE(gioBefore.value(QStringLiteral("livp")), QStringLiteral("archiver.desktop"));
        QCOMPARE(gioBefore.value(QStringLiteral("wmv")), QString());

        const QString cache = m_sandbox->userApplications() + QStringLiteral("/mimeinfo.cache");
        // The lambda below captures this by reference, so setting it to true near the end changes
        // what the same checks expect for wmv.
        bool wmvSet = false;
        const auto checkEveryType = [&](const char *when) {
            // A background process refreshes the cache, and GIO answers from that cache. Asking
            // before it has finished could still show the old state.
            QTRY_VERIFY_WITH_TIMEOUT(!launch_services::refreshingApplicationsCache(), 30000);
            for (const QString &extension : all) {
                const QString type = macContentTypeForExtension(extension);
                const QString row = extension + QLatin1Char(' ') + QLatin1String(when);
                // Being listed and being the default are separate things. This program has to be
                // listed for each type except wmv, and for wmv too once it was set, while the
                // default stays with whatever had it before.
                const bool listed = type != wmv || wmvSet;
                QVERIFY2(XdgSandbox::read(cache).contains(type.toUtf8() + '=' + OrvexDesktop.toUtf8()) == listed,
                         qPrintable(row));
                QVERIFY2(m_sandbox->gioListing(type).contains(OrvexDesktop) == listed, qPrintable(row));
                const QString xdgNow = m_sandbox->xdgMimeDefault(type);
                const QString gioNow = m_sandbox->gioDefault(type);
                if (type == wmv && wmvSet) {
                    QCOMPARE(xdgNow, OrvexDesktop);
                    QCOMPARE(gioNow, OrvexDesktop);
                } else {
                    QVERIFY2(xdgNow == xdgBefore.value(extension), qPrintable(row + QLatin1Char(' ') + xdgNow));
                    QVERIFY2(gioNow == gioBefore.value(extension), qPrintable(row + QLatin1Char(' ') + gioNow));
                }
                // What the page reads agrees with the desktop.
                QCOMPARE(macDefaultApplicationForExtension(extension) == QLatin1String("Orvex"), gioNow == OrvexDesktop);
            }
        };
        macRegisterApplicationBundle();
        checkEveryType("after the first start");
        macCandidateApplicationsForExtension(QStringLiteral("png"));
        macRegisterApplicationBundle();
        checkEveryType("after the second start");

        // An earlier version's start: every type in the entry and its cache, and nothing written down.
        const QString entryPath = m_sandbox->userApplications() + QLatin1Char('/') + OrvexDesktop;
        // Deleting the list erases the defaults written down at the first start. With wmv added to
        // the entry and the cache rebuilt, this program counts as the default again, which the
        // comparisons for png and wmv confirm before registration has to repair it.
        QVERIFY(QFile::remove(m_sandbox->configHome() + QStringLiteral("/mimeapps.list")));
        XdgSandbox::write(entryPath, XdgSandbox::read(entryPath).replace("MimeType=", "MimeType=" + wmv.toUtf8() + ';'));
        // Runs to its end before the tools are asked, unlike the refresh that registration starts,
        // so no waiting is needed here.
        QCOMPARE(QProcess::execute(QStringLiteral("update-desktop-database"), {m_sandbox->userApplications()}), 0);
        QCOMPARE(m_sandbox->gioDefault(QStringLiteral("image/png")), OrvexDesktop);
        QCOMPARE(m_sandbox->xdgMimeDefault(wmv), OrvexDesktop);
        macRegisterApplicationBundle();
        checkEveryType("after an earlier version's start");

        // Chosen for the type nothing else opens: declared from then on.
        QCOMPARE(macSetDefaultFileAssociations({"wmv"}), QStringList());
        wmvSet = true;
        checkEveryType("after setting .wmv");
    }

    // A start that cannot write down what opens each type declares none of them, so the desktop still opens
    // every format as before; the next start that can write declares them.
    void startWithAnUnwritableListChangesNothing()
    {
        bundleBesideExecutable();
        XdgSandbox::addApplication(m_sandbox->systemApplications(), QStringLiteral("sysviewer"),
                                   QStringLiteral("System Viewer"), {"image/png", "image/gif"});
        QCOMPARE(QProcess::execute(QStringLiteral("update-desktop-database"), {m_sandbox->systemApplications()}), 0);
        const QString list = m_sandbox->configHome() + QStringLiteral("/mimeapps.list");
        const QString entryPath = m_sandbox->userApplications() + QLatin1Char('/') + OrvexDesktop;
        // A folder under the list's name makes writing the list fail for root too, where taking
        // away permissions would not.
        QVERIFY(QDir().mkpath(list));
        macRegisterApplicationBundle();
        QTRY_VERIFY_WITH_TIMEOUT(!launch_services::refreshingApplicationsCache(), 30000);
        QVERIFY(QFileInfo::exists(entryPath));
        // The entry is still created, but without the types. Declared while sysviewer is not
        // written down as their default, they would go to this program, because the user's folder
        // comes before the system's.
        QVERIFY(!XdgSandbox::read(entryPath).contains("image/png"));
        for (const QString &type : {QStringLiteral("image/png"), QStringLiteral("image/gif")}) {
            QCOMPARE(m_sandbox->gioDefault(type), QStringLiteral("sysviewer.desktop"));
            QCOMPARE(m_sandbox->xdgMimeDefault(type), QStringLiteral("sysviewer.desktop"));
        }

        QVERIFY(QDir(list).removeRecursively());
        macRegisterApplicationBundle();
        QTRY_VERIFY_WITH_TIMEOUT(!launch_services::refreshingApplicationsCache(), 30000);
        // With the obstacle gone, sysviewer can be written down as the default, and only then is
        // it possible to declare the types without taking them over. GIO now lists this program,
        // and both tools still name sysviewer.
        QVERIFY(XdgSandbox::read(entryPath).contains("MimeType=image/png;image/gif;"));
        QVERIFY(m_sandbox->gioListing(QStringLiteral("image/png")).contains(OrvexDesktop));
        for (const QString &type : {QStringLiteral("image/png"), QStringLiteral("image/gif")}) {
            QCOMPARE(m_sandbox->gioDefault(type), QStringLiteral("sysviewer.desktop"));
            QCOMPARE(m_sandbox->xdgMimeDefault(type), QStringLiteral("sysviewer.desktop"));
        }
    }

    // A mimeapps.list that cannot be written gives a text naming the file and the reason; nothing is left
    // behind. The kinds root cannot meet for real (immutable, no permission, full or read-only disk) fail
    // through the write seam with the error number the system gives.
    void unwritableMimeappsListIsNamed_data()
    {
        // An error number of 0 means that the obstacle is really put on disk. Any other value is
        // the error the write seam reports for an ordinary list with contents, which then must be
        // unchanged afterwards.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("errorNumber");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder") << "folder" << 0 << "it is a folder, not a file";
        QTest::newRow("fifo") << "fifo" << 0 << "named pipe";
        QTest::newRow("immutable") << "file" << EPERM << "locked against changes (immutable)";
        QTest::newRow("no permission") << "file" << EACCES << "no permission";
        QTest::newRow("full disk") << "file" << ENOSPC << "the disk is full";
        QTest::newRow("read-only disk") << "file" << EROFS << "read-only";
    }

    void unwritableMimeappsListIsNamed()
    {
        QFETCH(QString, kind);
        QFETCH(int, errorNumber);
        QFETCH(QString, reason);
        bundleBesideExecutable();
        const QString list = m_sandbox->configHome() + QStringLiteral("/mimeapps.list");
        const QByteArray before = "[Default Applications]\nimage/gif=other.desktop;\n";
        // Opening a FIFO normally waits for a process at the other end, so that kind also checks
        // that the call returns at all.
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(list));
        else if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(list).constData(), 0600), 0);
        else
            XdgSandbox::write(list, before);
        xdg::setWriteErrorForTesting(errorNumber);
        QString error;
        const QStringList failed = macSetDefaultFileAssociations({"png"}, &error);
        // Reset before the first comparison: QCOMPARE leaves the function when it fails, and an
        // injected error still set would then make writes in the next tests fail.
        xdg::setWriteErrorForTesting(0);
        QCOMPARE(failed, QStringList({"png"}));
        QVERIFY2(error.contains(list) && error.contains(reason), qPrintable(error));
        if (kind == QLatin1String("file"))
            QCOMPARE(XdgSandbox::read(list), before);
        // QDir::System is needed to see the FIFO, which ordinary listings omit, and QDir::Hidden
        // to see files with a leading dot. Exactly one name may remain, so a temporary file left
        // by the failed write would be noticed.
        const QStringList left = QDir(m_sandbox->configHome()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        QCOMPARE(left, QStringList({"mimeapps.list"}));

        // Written again, the same change goes through and says nothing.
        if (kind != QLatin1String("file"))
            QVERIFY(QFile::remove(list) || QDir(list).removeRecursively());
        // At this point the variable still holds the text of the failed call, so the comparison
        // after it also shows that a success clears the text.
        QCOMPARE(macSetDefaultFileAssociations({"png"}, &error), QStringList());
        QCOMPARE(error, QString());
    }

    // Copy A holds the entry; a change made in copy B that cannot be written leaves the entry naming A, so
    // every format set to this program still opens there. Written after all, the change moves them to B.
    void failedChangeKeepsTheEntry_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("errorNumber");
        QTest::addColumn<bool>("single"); // the one-format setter instead of the many-format one
        QTest::newRow("folder, all formats") << "folder" << 0 << false;
        QTest::newRow("immutable, all formats") << "file" << EPERM << false;
        QTest::newRow("folder, one format") << "folder" << 0 << true;
        QTest::newRow("immutable, one format") << "file" << EPERM << true;
    }

    // The entry may move to the second copy only together with a change that was really written.
    // Moved first and left there after a failure, it would send formats set earlier, such as jpg,
    // to the second copy although the user was told that nothing was changed.
    void failedChangeKeepsTheEntry()
    {
        QFETCH(QString, kind);
        QFETCH(int, errorNumber);
        QFETCH(bool, single);
        const QString first = XdgSandbox::addBundle(m_sandbox->bundles() + QStringLiteral("/first/Orvex.app"));
        const QString second = XdgSandbox::addBundle(m_sandbox->bundles() + QStringLiteral("/second/Orvex.app"));
        const QString entryPath = m_sandbox->userApplications() + QLatin1Char('/') + OrvexDesktop;
        launch_services::setExecutableFolderForTesting(QFileInfo(first).path());
        // Setting a format also registers the copy it is set from, so from here on the entry
        // exists and names the first one.
        QCOMPARE(macSetDefaultFileAssociations({"jpg"}), QStringList());
        const QByteArray entry = XdgSandbox::read(entryPath);
        QVERIFY(entry.contains(first.toUtf8() + "/Contents/MacOS/Orvex"));

        launch_services::setExecutableFolderForTesting(QFileInfo(second).path());
        const QString list = m_sandbox->configHome() + QStringLiteral("/mimeapps.list");
        const QByteArray listBefore = XdgSandbox::read(list);
        if (kind == QLatin1String("folder")) {
            QVERIFY(QFile::remove(list));
            QVERIFY(QDir().mkpath(list));
        }
        // Brings the two setters to one kind of result. The single one returns its success as a
        // bool; the other returns the extensions that failed, so an empty list means success.
        const auto change = [single](QString *error) {
            if (single)
                return macSetDefaultApplicationForExtension(QStringLiteral("png"), OrvexId, QString(), error);
            return macSetDefaultFileAssociations({"png"}, error).isEmpty();
        };
        xdg::setWriteErrorForTesting(errorNumber);
        QString error;
        const bool changed = change(&error);
        xdg::setWriteErrorForTesting(0);
        QVERIFY(!changed);
        QVERIFY2(error.contains(list), qPrintable(error));
        QVERIFY(XdgSandbox::read(entryPath).contains(first.toUtf8() + "/Contents/MacOS/Orvex"));
        // With the injected error the list on disk was never disturbed, so the entry has to match
        // byte for byte. In the folder rows only the program it names is compared.
        if (kind == QLatin1String("file"))
            QCOMPARE(XdgSandbox::read(entryPath), entry);
        QVERIFY(!launch_services::desktopEntryNamesThisCopy());
        if (kind == QLatin1String("file"))
            QCOMPARE(XdgSandbox::read(list), listBefore);

        // Puts the saved list back in place of the folder, so the repeated change starts from the
        // contents the first copy had written.
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir(list).removeRecursively());
            XdgSandbox::write(list, listBefore);
        }
        QVERIFY(change(&error));
        QCOMPARE(error, QString());
        QVERIFY(XdgSandbox::read(entryPath).contains(second.toUtf8() + "/Contents/MacOS/Orvex"));
        QVERIFY(launch_services::desktopEntryNamesThisCopy());
    }

    // A FIFO where the desktop entry belongs neither blocks the start nor stays: the entry replaces it.
    void registrationThroughAFifo()
    {
        const QString bundle = bundleBesideExecutable();
        const QString entryPath = m_sandbox->userApplications() + QLatin1Char('/') + OrvexDesktop;
        QDir().mkpath(m_sandbox->userApplications());
        // Opening a FIFO for reading waits for a writer, and none comes here. A registration that
        // simply opened the old entry to compare it would hang at this point.
        QCOMPARE(::mkfifo(QFile::encodeName(entryPath).constData(), 0600), 0);
        macRegisterApplicationBundle();
        QVERIFY(QFileInfo(entryPath).isFile());
        QVERIFY(XdgSandbox::read(entryPath).contains(bundle.toUtf8() + "/Contents/MacOS/Orvex %F"));
    }

    // A program folder whose path holds characters the desktop-entry rules reserve: the Exec line parses back
    // to the very program, the desktop's own library takes the entry as the format's default, and opening a
    // file through it starts that program with the file as its one argument, whatever the path holds.
    void programPathsWithReservedCharacters_data()
    {
        // Each folder name has to survive the quoting of an Exec line and possibly a shell after
        // that. The rows with "touch pwned" would leave a file of that name behind if a part of
        // the path were run as a command.
        QTest::addColumn<QString>("folder");
        QTest::newRow("blank") << "my apps";
        QTest::newRow("percent") << "50%off";
        QTest::newRow("percent before a field-code letter") << "100%F %u";
        QTest::newRow("doubled percent") << "a%%b";
        QTest::newRow("double quote") << "say \"hi\"";
        QTest::newRow("single quote") << "it's";
        QTest::newRow("backslash") << "back\\slash\\";
        QTest::newRow("dollar") << "$HOME ${PATH}";
        QTest::newRow("backtick") << "`touch pwned`";
        QTest::newRow("command substitution") << "$(touch pwned)";
        QTest::newRow("shell operators") << "a;b&c|d>e<f";
        QTest::newRow("glob and comment") << "*?[a] #x";
        QTest::newRow("tilde and equals") << "~x=y";
        QTest::newRow("everything") << "50% \"q\" 'q' \\ $HOME `id` ;&|*";
    }

    void programPathsWithReservedCharacters()
    {
        QFETCH(QString, folder);
        const QString root = m_sandbox->bundles() + QLatin1Char('/') + folder;
        const QString bundle = XdgSandbox::addBundle(root + QStringLiteral("/Orvex.app"));
        const QString program = bundle + QStringLiteral("/Contents/MacOS/Orvex");
        const QString record = m_sandbox->path() + QStringLiteral("/started");
        // A record left from before would satisfy the wait further down although the program had
        // not been started.
        QFile::remove(record);
        // The program writes down the arguments it was started with.
        XdgSandbox::write(program, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.toUtf8() + ".part' && mv '"
                                       + record.toUtf8() + ".part' '" + record.toUtf8() + "'\n");
        launch_services::setExecutableFolderForTesting(root);
        QCOMPARE(macSetDefaultFileAssociations({"png"}), QStringList());
        QVERIFY(macIsOrvexDefaultForExtension(QStringLiteral("png")));
        QCOMPARE(m_sandbox->gioDefault(QStringLiteral("image/png")), OrvexDesktop);

        // Parsed back by the desktop-entry rules: the program, then the files, either directly or as the
        // arguments of a shell that runs its first argument.
        const QString entryPath = m_sandbox->userApplications() + QLatin1Char('/') + OrvexDesktop;
        QStringList command = xdg::execArguments(xdg::readGroup(entryPath, QStringLiteral("Desktop Entry")).value(QStringLiteral("Exec")));
        // A literal percent sign is doubled in an Exec line, and execArguments() leaves the
        // doubling in place. The folder a%%b thus arrives as a%%%%b and is halved here to the real
        // name; the single %F at the end is not affected.
        for (QString &argument : command)
            argument.replace(QStringLiteral("%%"), QStringLiteral("%"));
        // With "sh -c", the first argument after the script becomes $0 and the others $@. The
        // program's path is thus passed as data and never parsed as shell code, and exec puts the
        // program in the shell's place with the files as its arguments.
        const QStringList shell = {QStringLiteral("/bin/sh"), QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$@\"")};
        QVERIFY2(command == QStringList({program, QStringLiteral("%F")}) || command == shell + QStringList({program, QStringLiteral("%F")}),
                 qPrintable(command.join(QLatin1Char('|'))));

        // The file's name has blanks, a dollar sign, backticks, quotes and a percent sign of its
        // own, because it passes through the same command as the program's path.
        const QString file = m_sandbox->path() + QStringLiteral("/a $x `y` 'z' \"w\" 5%.png");
        QImage(2, 2, QImage::Format_RGB32).save(file, "PNG");
        QString error;
        QVERIFY2(fixture_program::run(QStringLiteral("gio"), {QStringLiteral("open"), file}, &error), qPrintable(error));
        // The script writes into a .part file and renames it when done. The record therefore
        // appears complete, and can be read as soon as it exists.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(record), 30000);
        // The script prints one line per argument, so a name split at its blanks would give
        // several lines instead of this one.
        QCOMPARE(XdgSandbox::read(record), file.toUtf8() + '\n');
        QVERIFY(!QFileInfo::exists(m_sandbox->path() + QStringLiteral("/pwned")));

        // The bundle has to be found again through the stored entry as well, whichever of the two
        // command forms its Exec line uses.
        launch_services::setExecutableFolderForTesting(m_sandbox->bundles());
        QCOMPARE(macApplicationBundleURL().toLocalFile(), bundle);
    }

    // An entry written before programs with a "%" in their path were started through the shell names the
    // program in a form the desktop cannot start: registration replaces it.
    void registrationReplacesAnEntryTheDesktopCannotStart()
    {
        const QString root = m_sandbox->bundles() + QStringLiteral("/50%off");
        const QString bundle = XdgSandbox::addBundle(root + QStringLiteral("/Orvex.app"));
        const QString entryPath = m_sandbox->userApplications() + QLatin1Char('/') + OrvexDesktop;
        // Here the percent sign is doubled as the rules ask, but the program is named directly and
        // not through the shell. Parsed back, the line gives the path of this very copy, so
        // comparing the paths alone would show no reason to replace it.
        XdgSandbox::write(entryPath, "[Desktop Entry]\nType=Application\nName=Orvex\nExec=" + m_sandbox->bundles().toUtf8()
                                         + "/50%%off/Orvex.app/Contents/MacOS/Orvex %F\nMimeType=image/png;\n");
        launch_services::setExecutableFolderForTesting(root);
        macRegisterApplicationBundle(); // a start mends it too, as the entry names this very program
        QVERIFY(XdgSandbox::read(entryPath).contains("Exec=/bin/sh -c "));
        QCOMPARE(macSetDefaultFileAssociations({"png"}), QStringList());
        // Setting a default registers too, and must not fall back to the direct form that was just
        // replaced.
        QVERIFY(XdgSandbox::read(entryPath).contains("Exec=/bin/sh -c "));
        QCOMPARE(m_sandbox->gioDefault(QStringLiteral("image/png")), OrvexDesktop);
        launch_services::setExecutableFolderForTesting(m_sandbox->bundles());
        QCOMPARE(macApplicationBundleURL().toLocalFile(), bundle);
    }

    void registrationRefusesAPathWithALineBreak()
    {
        // Written out as it is, this path would end the Exec line at the break and add a second
        // Exec key after it. Such a folder gets no entry at all.
        const QString folder = m_sandbox->bundles() + QStringLiteral("/evil\nExec=/bin/false");
        XdgSandbox::addBundle(folder + QStringLiteral("/Orvex.app"));
        launch_services::setExecutableFolderForTesting(folder);
        macRegisterApplicationBundle();
        QVERIFY(!QFileInfo::exists(m_sandbox->userApplications() + QLatin1Char('/') + OrvexDesktop));
    }

    // Each format is read back in four ways: the layer's yes-or-no answer, its display name,
    // xdg-mime and GIO. The layer is asked by extension and the two tools by type, so a wrong
    // mapping between them would show as a disagreement.
    void setAllFormats()
    {
        bundleBesideExecutable();
        const QStringList all = supported_media::imageTypes() + supported_media::videoTypes();
        QCOMPARE(macSetDefaultFileAssociations(all), QStringList());
        for (const QString &extension : all) {
            QVERIFY2(macIsOrvexDefaultForExtension(extension), qPrintable(extension));
            QCOMPARE(macDefaultApplicationForExtension(extension), QStringLiteral("Orvex"));
            QCOMPARE(m_sandbox->xdgMimeDefault(macContentTypeForExtension(extension)), OrvexDesktop);
            QCOMPARE(m_sandbox->gioDefault(macContentTypeForExtension(extension)), OrvexDesktop);
        }
    }

    // Only the one entry changes: other groups, comments, blank lines and a missing final line break stay.
    void setKeepsTheRestOfMimeappsList_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        const QByteArray entry = "image/png=local.quorvelind.viewer.desktop;";
        // An empty "before" means that no list is created at all, so the file and the group both
        // have to be made.
        QTest::newRow("no file") << QByteArray() << "[Default Applications]\n" + entry + '\n';
        // The old line has a blank before its key and blanks around the equals sign, and is still
        // recognised as the entry to replace. The line for the same type under [Added
        // Associations] belongs to another group and stays.
        QTest::newRow("replaces the entry")
            << QByteArray("# mine\n[Added Associations]\nimage/png=a.desktop;\n\n[Default Applications]\n"
                          "text/plain=b.desktop;\n image/png = old.desktop;\n\n# end\n[Removed Associations]\n")
            << "# mine\n[Added Associations]\nimage/png=a.desktop;\n\n[Default Applications]\ntext/plain=b.desktop;\n"
                   + entry + "\n\n# end\n[Removed Associations]\n";
        // The new line goes after the last entry of its group and before the blank line that sets
        // off the next group, so the spacing of the file is kept.
        QTest::newRow("adds to the group")
            << QByteArray("[Default Applications]\ntext/plain=b.desktop;\n\n[Added Associations]\n")
            << "[Default Applications]\ntext/plain=b.desktop;\n" + entry + "\n\n[Added Associations]\n";
        // A line break is first added after "#x"; without it the group's header would become part
        // of that comment and the entry would belong to no default group.
        QTest::newRow("adds the group after a last line without line break")
            << QByteArray("[Added Associations]\n\n#x") << "[Added Associations]\n\n#x\n[Default Applications]\n" + entry + '\n';
        // The replaced line is the last one and had no line break, so the result ends without one
        // too.
        QTest::newRow("last line without line break replaced")
            << QByteArray("[Default Applications]\nimage/png=x.desktop;") << "[Default Applications]\n" + entry;
    }

    void setKeepsTheRestOfMimeappsList()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        bundleBesideExecutable();
        const QString list = m_sandbox->configHome() + QStringLiteral("/mimeapps.list");
        if (!before.isEmpty())
            XdgSandbox::write(list, before);
        QCOMPARE(macSetDefaultFileAssociations({"png"}), QStringList());
        QCOMPARE(XdgSandbox::read(list), after);
        QCOMPARE(m_sandbox->xdgMimeDefault(QStringLiteral("image/png")), OrvexDesktop);
    }

    void failedWriteAndOverriddenReadBackFail()
    {
        bundleBesideExecutable();
        XdgSandbox::addApplication(m_sandbox->systemApplications(), QStringLiteral("other"), QStringLiteral("Other"),
                                   {"image/png"});
        // Both types have a default that does not come from the user's list. The desktop goes on
        // naming it after the failed write, so reporting success there would be wrong.
        XdgSandbox::write(m_sandbox->systemConfig() + QStringLiteral("/mimeapps.list"),
                          "[Default Applications]\nimage/png=other.desktop;\nimage/gif=other.desktop;\n");
        // A folder where the list belongs cannot be written, so the change fails even after its retry.
        QDir().mkpath(m_sandbox->configHome() + QStringLiteral("/mimeapps.list"));
        QCOMPARE(macSetDefaultFileAssociations({"png", "gif"}), QStringList({"png", "gif"}));
        QDir(m_sandbox->configHome() + QStringLiteral("/mimeapps.list")).removeRecursively();

        // A desktop-specific list outranks the one written: the write works, the read-back disagrees.
        qputenv("XDG_CURRENT_DESKTOP", "Foo");
        XdgSandbox::write(m_sandbox->configHome() + QStringLiteral("/foo-mimeapps.list"),
                          "[Default Applications]\nimage/png=other.desktop;\n");
        // gif goes through because the overriding list names only png. png was written but reads
        // back as other.desktop, and zzqx has no type to write; the failures come back in the
        // order of the request.
        QCOMPARE(macSetDefaultFileAssociations({"png", "gif", "zzqx"}), QStringList({"png", "zzqx"}));
        QCOMPARE(macDefaultApplicationForExtension(QStringLiteral("png")), QStringLiteral("Other"));
        QVERIFY(!macSetDefaultApplicationForExtension(QStringLiteral("png"), OrvexId, QString()));
    }

    // What this program names as a type's default is what the desktop's library names, in the plain cases
    // and in the corner cases where a shell-script reader (xdg-mime) differs: repeated groups and keys (the
    // later value wins), an entry whose TryExec or Exec program is missing, [Removed Associations], list
    // values with blanks, carriage returns, a distribution's defaults.list (which xdg-mime ranks below the
    // user's cache), and a type with no application of its own (its parent type's).
    void readingFollowsTheDesktopsOrder_data()
    {
        QTest::addColumn<QString>("file"); // relative to the sandbox; "-" = none
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("handler");
        QTest::addColumn<bool>("xdgMimeAgrees");
        const QString png = QStringLiteral("image/png");
        const QString user = QStringLiteral("home/.config/mimeapps.list");
        // The applications declare image/png in their desktop files, but with neither a cache nor
        // a list pointing to them, that alone does not make them a handler.
        QTest::newRow("nothing configured, no cache") << "-" << QByteArray() << png << "" << false;
        QTest::newRow("system list") << "etc/xdg/mimeapps.list"
                                     << QByteArray("[Default Applications]\nimage/png=beta.desktop;\n") << png << "beta" << true;
        QTest::newRow("system list naming a missing entry")
            << "etc/xdg/mimeapps.list" << QByteArray("[Default Applications]\nimage/png=gone.desktop;beta.desktop;\n")
            << png << "beta" << false;
        QTest::newRow("applications folder list") << "usr/share/applications/mimeapps.list"
                                     << QByteArray("[Default Applications]\nimage/png=beta.desktop;\n") << png << "beta" << true;
        // In this row the user's cache is not written, because its first name, alpha, would come
        // before the beta of the system's cache.
        QTest::newRow("cache") << "usr/share/applications/mimeinfo.cache"
                               << QByteArray("[MIME Cache]\nimage/png=beta.desktop;alpha.desktop;\n") << png << "beta" << true;
        QTest::newRow("added association") << user << QByteArray("[Added Associations]\nimage/png=beta.desktop;\n")
                                           << png << "beta" << false;
        // The two groups of the same name are read as one, with the later value for a key
        // replacing the earlier: alpha is set first and beta is what counts. The next row shows
        // that keys of both groups are kept.
        QTest::newRow("repeated group, the later one wins")
            << user << QByteArray("[Default Applications]\nimage/png=alpha.desktop;\n[Added Associations]\n"
                                  "[Default Applications]\nimage/png=beta.desktop;\n") << png << "beta" << false;
        QTest::newRow("repeated group adds a type")
            << user << QByteArray("[Default Applications]\nimage/gif=alpha.desktop;\n[Added Associations]\n"
                                  "[Default Applications]\nimage/png=beta.desktop;\n") << png << "beta" << true;
        QTest::newRow("repeated key") << user << QByteArray("[Default Applications]\nimage/png=alpha.desktop;\n"
                                                            "image/png=beta.desktop;\n") << png << "beta" << false;
        // An application counts only if the program it needs can be found. The first name in the
        // value is therefore skipped and the second, beta, is taken; the next row does the same
        // through Exec.
        QTest::newRow("try-exec program missing")
            << user << QByteArray("[Default Applications]\nimage/png=tryexec.desktop;beta.desktop;\n") << png << "beta"
            << false;
        QTest::newRow("exec program missing")
            << user << QByteArray("[Default Applications]\nimage/png=noexec.desktop;beta.desktop;\n") << png << "beta"
            << false;
        // The user's cache reads alpha, then beta, and taking alpha away leaves beta. The row
        // after this shows that the same removal has no effect on an application set as the
        // default.
        QTest::newRow("removed association hides the cache's")
            << user << QByteArray("[Removed Associations]\nimage/png=alpha.desktop;\n") << png << "beta" << false;
        QTest::newRow("removed association keeps a default")
            << user << QByteArray("[Default Applications]\nimage/png=alpha.desktop;\n[Removed Associations]\n"
                                  "image/png=alpha.desktop;\n") << png << "alpha" << true;
        // The blank before the semicolon belongs to the value, so "beta.desktop " names no entry.
        // The search goes on to the user's cache, whose first name is alpha.
        QTest::newRow("blanks around an entry") << user << QByteArray("[Default Applications]\n  image/png = beta.desktop ;\n")
                                                << png << "alpha" << true;
        QTest::newRow("carriage returns") << user << QByteArray("[Default Applications]\r\nimage/png=beta.desktop;\r\n")
                                          << png << "beta" << true;
        QTest::newRow("distribution's defaults.list, above the caches")
            << "usr/share/applications/defaults.list" << QByteArray("[Default Applications]\nimage/png=beta.desktop;\n")
            << png << "beta" << false;
        QTest::newRow("user's defaults.list, above the user's cache")
            << "home/.local/share/applications/defaults.list" << QByteArray("[Default Applications]\nimage/png=beta.desktop;\n")
            << png << "beta" << true;
        // Nothing in the sandbox is set for image/svg+xml itself. The answer comes from
        // text/plain, which that type reaches through its parent types.
        QTest::newRow("parent type") << user << QByteArray("[Default Applications]\ntext/plain=beta.desktop;\n")
                                     << "image/svg+xml" << "beta" << false;
    }

    void readingFollowsTheDesktopsOrder()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, type);
        QFETCH(QString, handler);
        QFETCH(bool, xdgMimeAgrees);
        const QStringList png{"image/png"};
        XdgSandbox::addApplication(m_sandbox->userApplications(), QStringLiteral("alpha"), QStringLiteral("Alpha"), png);
        XdgSandbox::addApplication(m_sandbox->systemApplications(), QStringLiteral("beta"), QStringLiteral("Beta"), png);
        XdgSandbox::addApplication(m_sandbox->systemApplications(), QStringLiteral("tryexec"), QStringLiteral("T"), png,
                                   "TryExec=/nonexistent/viewer\n");
        XdgSandbox::write(m_sandbox->systemApplications() + QStringLiteral("/noexec.desktop"),
                          "[Desktop Entry]\nType=Application\nName=N\nExec=/nonexistent/viewer %F\nMimeType=image/png;\n");
        // The user's cache lists alpha; the system's lists beta.
        if (!file.endsWith(QLatin1String("mimeinfo.cache")) && file != QLatin1String("-")) {
            XdgSandbox::write(m_sandbox->userApplications() + QStringLiteral("/mimeinfo.cache"),
                              "[MIME Cache]\nimage/png=alpha.desktop;beta.desktop;\n");
        }
        if (file != QLatin1String("-"))
            XdgSandbox::write(m_sandbox->path() + QLatin1Char('/') + file, content);
        // GIO reports names with the ending and the layer without, hence the two expected values.
        // GIO is compared first, so a row that does not describe the desktop's real behaviour
        // fails before the layer is measured against it.
        const QString expected = handler.isEmpty() ? QString() : handler + QStringLiteral(".desktop");
        QCOMPARE(m_sandbox->gioDefault(type), expected);
        QCOMPARE(launch_services::defaultHandlerForMimeType(type), handler);
        if (xdgMimeAgrees)
            QCOMPARE(m_sandbox->xdgMimeDefault(type), expected);
    }

    // Sorting goes by rank first and by name within a rank: Zed, the system default, comes before
    // Added, which is merely in a system folder. The two applications named Alpha are put in order
    // by their identifiers.
    void candidateOrder()
    {
        const QString bundle = bundleBesideExecutable();
        const QString user = m_sandbox->userApplications();
        const QString system = m_sandbox->systemApplications();
        const QStringList png{"image/png"};
        XdgSandbox::addApplication(user, QStringLiteral("beta"), QStringLiteral("Beta"), png);
        XdgSandbox::addApplication(user, QStringLiteral("alpha2"), QStringLiteral("Alpha"), png);
        XdgSandbox::addApplication(user, QStringLiteral("alpha1"), QStringLiteral("Alpha"), png);
        XdgSandbox::addApplication(user, QStringLiteral("Gamma"), QStringLiteral("Gamma"), png);
        // Its identifier differs from Gamma only in letter case and counts as the same one, so
        // this second entry does not appear in the expected list.
        XdgSandbox::addApplication(user, QStringLiteral("gamma"), QStringLiteral("gamma twin"), png);
        XdgSandbox::addApplication(user, QStringLiteral("named"), QStringLiteral("Viewer.app"), png,
                                   "Name[de]=Betrachter.app\n");
        XdgSandbox::addApplication(system, QStringLiteral("sysview"), QStringLiteral("Zed"), png);
        XdgSandbox::addApplication(system, QStringLiteral("current"), QStringLiteral("Current"), {"text/plain"});
        XdgSandbox::addApplication(system, QStringLiteral("hidden"), QStringLiteral("Hidden"), png, "Hidden=true\n");
        XdgSandbox::addApplication(system, QStringLiteral("added"), QStringLiteral("Added"), {});
        XdgSandbox::write(m_sandbox->systemConfig() + QStringLiteral("/mimeapps.list"),
                          "[Default Applications]\nimage/png=sysview.desktop;\n");
        // "current" declares only text/plain and is offered because it is the default here.
        // "added" declares nothing and gets in through the added associations, while "gone" has no
        // desktop file and is left out.
        XdgSandbox::write(m_sandbox->configHome() + QStringLiteral("/mimeapps.list"),
                          "[Default Applications]\nimage/png=current.desktop;\n"
                          "[Added Associations]\nimage/png=added.desktop;gone.desktop;\n");

        QVector<MacApplicationCandidate> candidates = macCandidateApplicationsForExtension(QStringLiteral("png"));
        QStringList order;
        for (const MacApplicationCandidate &candidate : candidates)
            order << candidate.bundleId + QLatin1Char(':') + candidate.name;
        // The ending of "Viewer.app" is taken off for display. The entry with Hidden=true is
        // missing, although it declares the type.
        QCOMPARE(order, QStringList({"current:Current", "local.quorvelind.viewer:Orvex", "sysview:Zed", "added:Added",
                                     "alpha1:Alpha", "alpha2:Alpha", "beta:Beta", "Gamma:Gamma", "named:Viewer"}));
        QVERIFY(candidates.first().isCurrentDefault);
        // This program is offered with its bundle as the path, though nothing has registered it
        // yet; the candidate after it shows a desktop file instead.
        QCOMPARE(candidates.at(1).path, bundle);
        QCOMPARE(candidates.at(2).path, system + QStringLiteral("/sysview.desktop"));
        QVERIFY(std::none_of(candidates.begin() + 1, candidates.end(), [](const auto &c) { return c.isCurrentDefault; }));

        QVERIFY(macCandidateApplicationsForExtension(QStringLiteral("zzqx")).isEmpty());
    }

    // Applications under a cache folder are offered only when they already are the default.
    void cachedApplications()
    {
        const QString cached = m_sandbox->path() + QStringLiteral("/.cache/share");
        // Appending the folder makes it one more data folder, searched after those already in the
        // variable.
        qputenv("XDG_DATA_DIRS", (qEnvironmentVariable("XDG_DATA_DIRS") + QLatin1Char(':') + cached).toUtf8());
        XdgSandbox::addApplication(cached + QStringLiteral("/applications"), QStringLiteral("cached"),
                                   QStringLiteral("Cached"), {"image/gif"});
        XdgSandbox::write(cached + QStringLiteral("/applications/mimeinfo.cache"),
                          "[MIME Cache]\nimage/gif=cached.desktop;\n");
        QStringList ids;
        for (const MacApplicationCandidate &candidate : macCandidateApplicationsForExtension(QStringLiteral("gif")))
            ids << candidate.bundleId;
        QCOMPARE(m_sandbox->gioDefault(QStringLiteral("image/gif")), QStringLiteral("cached.desktop"));
        QCOMPARE(ids, QStringList({"cached"}));

        XdgSandbox::addApplication(m_sandbox->userApplications(), QStringLiteral("plain"), QStringLiteral("Plain"), {});
        // The path is empty, so the application is found by its identifier in the user's folder.
        // With the default moved to it, "cached" has lost the one reason for which it was offered.
        QVERIFY(macSetDefaultApplicationForExtension(QStringLiteral("gif"), QStringLiteral("plain"), QString()));
        ids.clear();
        for (const MacApplicationCandidate &candidate : macCandidateApplicationsForExtension(QStringLiteral("gif")))
            ids << candidate.bundleId;
        QCOMPARE(ids, QStringList({"plain"}));
        // Keeps the part before the first colon, which drops the folder appended above so that
        // later tests do not search it.
        qputenv("XDG_DATA_DIRS", qEnvironmentVariable("XDG_DATA_DIRS").section(QLatin1Char(':'), 0, 0).toUtf8());
    }

    // The lower rank comes first in the list, and the first rule that fits decides: the current
    // default gets 0 although its folder alone would give 3.
    void candidateRank_data()
    {
        QTest::addColumn<QString>("bundleId");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("isDefault");
        QTest::addColumn<int>("rank");
        QTest::newRow("current default") << "x" << "/usr/share/applications/x.desktop" << true << 0;
        QTest::newRow("this program") << "LOCAL.quorvelind.viewer" << "/opt/Orvex.app" << false << 1;
        QTest::newRow("system default") << "SysView" << "/home/u/sysview.desktop" << false << 2;
        QTest::newRow("system folder") << "x" << "/usr/share/applications/x.desktop" << false << 3;
        QTest::newRow("local system folder") << "x" << "/usr/local/share/applications/x.desktop" << false << 3;
        // Identifiers are matched without regard to letter case, as the LOCAL and SysView rows
        // show, but paths are not: /USR is not taken for a system folder.
        QTest::newRow("system folder in other case") << "x" << "/USR/share/applications/x.desktop" << false << 4;
        QTest::newRow("user folder") << "x" << "/home/u/.local/share/applications/x.desktop" << false << 4;
    }

    void candidateRank()
    {
        QFETCH(QString, bundleId);
        QFETCH(QString, path);
        QFETCH(bool, isDefault);
        QFETCH(int, rank);
        // The leading "::" selects the function being tested. Inside this class the plain name
        // means the test method itself, which takes no arguments.
        QCOMPARE(::candidateRank({bundleId, QStringLiteral("n"), path, isDefault}, QStringLiteral("sysview")), rank);
    }

    void candidateForPath_data()
    {
        QTest::addColumn<QString>("file");        // relative to the sandbox
        QTest::addColumn<QByteArray>("content");  // empty = not made
        QTest::addColumn<QString>("bundleId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("copied"); // into the user's applications folder, once set as a default
        const QByteArray app = "[Desktop Entry]\nType=Application\nExec=/bin/true %F\n";
        QTest::newRow("missing") << "elsewhere/x.desktop" << QByteArray() << "" << "" << false;
        QTest::newRow("outside the folders") << "elsewhere/pick.desktop" << app + "Name=Pick\n" << "pick" << "Pick" << true;
        // Below an applications folder the identifier is the relative path with slashes turned
        // into hyphens, so sub/sys.desktop becomes sub-sys. The entry is installed already and
        // need not be copied.
        QTest::newRow("in a system folder") << "usr/share/applications/sub/sys.desktop" << app + "Name=Sys\n"
                                            << "sub-sys" << "Sys" << false;
        QTest::newRow("name ending .app") << "elsewhere/v.desktop" << app + "Name=Viewer.app\n" << "v" << "Viewer" << true;
        // Taking the ending off would leave an empty name, so here it stays.
        QTest::newRow("name just .app") << "elsewhere/d.desktop" << app + "Name=.app\n" << "d" << ".app" << true;
        // Only the final ".desktop" is removed to form the identifier, which also serves as the
        // name when the entry gives none.
        QTest::newRow("no name") << "elsewhere/my.tool.desktop" << app << "my.tool" << "my.tool" << true;
        QTest::newRow("not an application") << "elsewhere/l.desktop"
                                            << QByteArray("[Desktop Entry]\nType=Link\nURL=x\nName=L\n") << "" << "" << false;
        QTest::newRow("not a desktop entry") << "elsewhere/n.txt" << app << "" << "" << false;
    }

    void candidateForPath()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, bundleId);
        QFETCH(QString, name);
        QFETCH(bool, copied);
        const QString path = m_sandbox->path() + QLatin1Char('/') + file;
        if (!content.isEmpty())
            XdgSandbox::write(path, content);
        const MacApplicationCandidate candidate = macApplicationCandidateForBundlePath(path);
        QCOMPARE(candidate.bundleId, bundleId);
        QCOMPARE(candidate.name, name);
        QVERIFY(!candidate.isCurrentDefault);
        // A refused file gives a candidate without a path. An accepted one gives the canonical
        // path, so links on the way to the file are resolved.
        QCOMPARE(candidate.path, bundleId.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath());
        // Looking at the choice writes nothing; confirming it brings the entry in.
        const QString copy = m_sandbox->userApplications() + QLatin1Char('/') + QFileInfo(path).fileName();
        QVERIFY(!QFileInfo::exists(copy));
        if (copied) {
            QVERIFY(macSetDefaultApplicationForExtension(QStringLiteral("png"), candidate.bundleId, candidate.path));
            // The copy keeps the file's name, from which the identifier is formed, and its exact
            // contents.
            QCOMPARE(XdgSandbox::read(copy), content);
        }
    }

    void candidateForPathNeverReplacesAnotherEntry()
    {
        // The user already has an entry with the identifier "pick". Bringing in the chosen file
        // would overwrite it, so the choice is refused through an empty identifier and the
        // existing entry stays.
        XdgSandbox::addApplication(m_sandbox->userApplications(), QStringLiteral("pick"), QStringLiteral("Mine"), {});
        const QString chosen = XdgSandbox::addApplication(m_sandbox->path() + QStringLiteral("/elsewhere"),
                                                          QStringLiteral("pick"), QStringLiteral("Theirs"), {});
        QCOMPARE(macApplicationCandidateForBundlePath(chosen).bundleId, QString());
        QVERIFY(XdgSandbox::read(m_sandbox->userApplications() + QStringLiteral("/pick.desktop")).contains("Mine"));
    }

    void candidateForOwnBundle()
    {
        // A bundle of this program is accepted as a choice by its path, and looking at it writes
        // no desktop entry. The bundle with another identifier further down is refused, since it
        // has no desktop entry to stand for it.
        const QString bundle = XdgSandbox::addBundle(m_sandbox->bundles() + QStringLiteral("/Orvex.app"));
        const MacApplicationCandidate candidate = macApplicationCandidateForBundlePath(bundle);
        QCOMPARE(candidate.bundleId, OrvexId);
        QCOMPARE(candidate.name, QStringLiteral("Orvex"));
        QVERIFY(!QFileInfo::exists(m_sandbox->userApplications() + QLatin1Char('/') + OrvexDesktop));
        const QString foreign = XdgSandbox::addBundle(m_sandbox->bundles() + QStringLiteral("/Other.app"),
                                                      QStringLiteral("org.example.Other"));
        QCOMPARE(macApplicationCandidateForBundlePath(foreign).bundleId, QString());
    }

    void chosenApplicationBecomesDefault()
    {
        QString askedTitle;
        const QString picked = XdgSandbox::addApplication(m_sandbox->path() + QStringLiteral("/elsewhere"),
                                                          QStringLiteral("picked"), QStringLiteral("Picked"), {});
        // Takes the place of the file dialog and records the title it was asked with. It refers to
        // local variables of this test and must not be called after it ends; init() clears it
        // before the next test.
        launch_services::setApplicationChooserForTesting([&](const QString &title) {
            askedTitle = title;
            return picked;
        });
        const QString path = macChooseApplicationBundlePath(QStringLiteral("Choose"));
        QCOMPARE(askedTitle, QStringLiteral("Choose"));
        const MacApplicationCandidate candidate = macApplicationCandidateForBundlePath(path);
        QVERIFY(macSetDefaultApplicationForExtension(QStringLiteral("webp"), candidate.bundleId, candidate.path));
        QCOMPARE(macDefaultApplicationForExtension(QStringLiteral("WEBP")), QStringLiteral("Picked"));
        QCOMPARE(m_sandbox->xdgMimeDefault(macContentTypeForExtension(QStringLiteral("webp"))),
                 QStringLiteral("picked.desktop"));

        // This program by identifier alone, located beside the executable and registered on the way.
        bundleBesideExecutable();
        // The identifier is given in a different letter case, and still the desktop file's usual
        // name ends up in the list, as the next comparison shows.
        QVERIFY(macSetDefaultApplicationForExtension(QStringLiteral("webp"), QStringLiteral("LOCAL.quorvelind.viewer"),
                                                     QString()));
        QCOMPARE(m_sandbox->xdgMimeDefault(macContentTypeForExtension(QStringLiteral("webp"))), OrvexDesktop);

        // An empty extension, an empty identifier and an identifier that belongs to no entry are
        // each refused. The last comparison shows that these calls left the default set just
        // before as it was.
        QVERIFY(!macSetDefaultApplicationForExtension(QString(), OrvexId, QString()));
        QVERIFY(!macSetDefaultApplicationForExtension(QStringLiteral("webp"), QString(), QString()));
        QVERIFY(!macSetDefaultApplicationForExtension(QStringLiteral("webp"), QStringLiteral("notinstalled"), QString()));
        QCOMPARE(m_sandbox->xdgMimeDefault(macContentTypeForExtension(QStringLiteral("webp"))), OrvexDesktop);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code has to be included after it, where the full class is known.
QTEST_MAIN(LaunchServicesTest)
#include "tst_launchservices.moc"
