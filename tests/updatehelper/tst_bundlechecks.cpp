/*
 * Builds small application bundles on disk, seals them and checks which ones
 * macupdate::signedBundle, releaseBundle and trustedTarget accept. A bundle passes through up to
 * four stages: the fixture is made from a spec, changed, sealed, and changed again, so a row can
 * choose whether its change is covered by the seal or contradicts it. The tests run with HOME
 * pointing at a temporary folder, which also holds the bundles, and the old value is put back at
 * the end. Tests that build a bundle there remove it afterwards, since the same names return in
 * later rows; the folders made for trustedTarget stay from row to row.
 */
#include "updatehelper/bundlechecks.h"
#include "updatehelper/buildinfo.h"
#include "updatehelper/bundleseal.h"

#include "support/updatefixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// QVERIFY leaves just this helper when it fails. The failure is recorded, but the caller carries
// on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Changes made to a fixture bundle, before or after it is sealed.
void mutate(const QString &bundle, const QString &change)
{
    // The change is picked by its name, and an unknown name fails the test so that a misspelt row
    // cannot pass as "no change". Paths are kept as encoded bytes where they go to POSIX calls,
    // and decoded again for the Qt ones.
    const QString contents = bundle + QStringLiteral("/Contents");
    const QByteArray notes = QFile::encodeName(contents + QStringLiteral("/Resources/notes.txt"));
    const QByteArray program = QFile::encodeName(contents + QStringLiteral("/MacOS/Orvex"));
    if (change.isEmpty())
        return;
    if (change == QLatin1String("drop seal"))
        QVERIFY(QFile::remove(bundle + QLatin1Char('/') + macupdate::sealRelativePath()));
    else if (change == QLatin1String("change file"))
        writeBytes(QFile::decodeName(notes), "release notes, edited\n");
    else if (change == QLatin1String("remove file"))
        QVERIFY(QFile::remove(QFile::decodeName(notes)));
    else if (change == QLatin1String("add file"))
        writeBytes(contents + QStringLiteral("/Resources/extra.txt"), "x");
    else if (change == QLatin1String("add folder"))
        QVERIFY(QDir().mkpath(contents + QStringLiteral("/Resources/more")));
    else if (change == QLatin1String("add file beside the seal"))
        writeBytes(contents + QStringLiteral("/_CodeSignature/CodeResources"), "x");
    else if (change == QLatin1String("make file executable"))
        QCOMPARE(::chmod(notes.constData(), 0755), 0);
    else if (change == QLatin1String("retarget link")) {
        // "A/" still leads to the folder the link pointed to before, so what the link resolves to
        // is unchanged. The seal has to notice the different link text.
        const QByteArray link = QFile::encodeName(contents + QStringLiteral("/Frameworks/Kit.framework/Versions/Current"));
        QCOMPARE(::unlink(link.constData()), 0);
        QCOMPARE(::symlink("A/", link.constData()), 0);
    } else if (change == QLatin1String("remove program"))
        QCOMPARE(::unlink(program.constData()), 0);
    else if (change == QLatin1String("program as link")) {
        // The target lies inside the bundle, so the link itself is harmless to seal; what is wrong
        // is that the program is no regular file.
        QCOMPARE(::unlink(program.constData()), 0);
        QCOMPARE(::symlink("../Frameworks/Kit.framework/Kit", program.constData()), 0);
    } else if (change == QLatin1String("program not executable"))
        QCOMPARE(::chmod(program.constData(), 0644), 0);
    else if (change == QLatin1String("program as folder")) {
        // mkdir fails on an existing name, so the program has to be removed first.
        QCOMPARE(::unlink(program.constData()), 0);
        QCOMPARE(::mkdir(program.constData(), 0755), 0);
    } else if (change == QLatin1String("program as text"))
        writeBytes(QFile::decodeName(program), "#!/bin/sh\n");
    else
        QFAIL(qPrintable(QStringLiteral("unknown change ") + change));
}

// Gives a version near that of the running system, so that rows stay valid on whatever machine
// runs them. With 14.5 installed, deltas 0, 1, 0 and two parts give "14.6". At most three parts
// can be asked for.
QString systemVersion(int majorDelta, int minorDelta, int patchDelta, int parts)
{
    const QStringList pieces = QSysInfo::productVersion().split(QLatin1Char('.'));
    QList<int> numbers;
    // Missing pieces count as 0: "14.5" becomes 14, 5, 0.
    for (int i = 0; i < 3; ++i)
        numbers << (i < pieces.size() ? pieces.at(i).toInt() : 0);
    numbers[0] += majorDelta;
    numbers[1] += minorDelta;
    numbers[2] += patchDelta;
    QStringList text;
    for (int i = 0; i < parts; ++i)
        text << QString::number(numbers.at(i));
    return text.join(QLatin1Char('.'));
}

} // namespace

class BundleChecksTest : public QObject {
    Q_OBJECT

private:
    // Serves as the home folder for the whole run.
    QTemporaryDir m_home;
    QByteArray m_savedHome;

    // Changes made here come before the seal and are therefore recorded in it. A later refusal has
    // to come from a check other than the comparison with the seal. An empty result means that
    // making or sealing the bundle failed.
    QString sealedBundle(const QString &name, const updatefixtures::BundleSpec &spec, const QString &beforeSeal)
    {
        const QString bundle = m_home.filePath(name);
        if (!updatefixtures::makeBundle(bundle, spec))
            return QString();
        mutate(bundle, beforeSeal);
        if (!macupdate::writeSeal(bundle))
            return QString();
        return bundle;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        m_savedHome = qgetenv("HOME");
        // The temporary folder may itself be reached through a link. The resolved path keeps links
        // out of HOME except where a row puts one there.
        qputenv("HOME", QFileInfo(m_home.path()).canonicalFilePath().toUtf8());
    }
    void cleanupTestCase() { qputenv("HOME", m_savedHome); }

    void signedBundle_data()
    {
        // These two XML columns are fragments for Info.plist and not plain values, so rows can
        // vary the element type or leave the element's content empty.
        QTest::addColumn<QString>("bundleVersionXml");
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("minimumSystemXml");
        QTest::addColumn<QString>("beforeSeal");
        QTest::addColumn<QString>("afterSeal");
        QTest::addColumn<QString>("team");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("architecture");
        QTest::addColumn<bool>("accepted");

        const QString build = QStringLiteral("<string>186</string>");
        const QString orvex = QStringLiteral("Orvex");
        const QString one = QStringLiteral("<string>1</string>");
        const QString v = QStringLiteral("0.1.24");
        const QString b = QStringLiteral("186");
        const QString arch = macupdate::buildArchitecture();
        // The one of the two known architecture words that does not fit this build.
        const QString other = arch == QLatin1String("arm64") ? QStringLiteral("x86_64") : QStringLiteral("arm64");
        // Turns literals and {} into QString in the order of the columns above. An empty change
        // means none, and an empty team, version, build or architecture asks for no such check.
        const auto row = [&](const char *name, const QString &versionXml, const QString &executable,
                             const QString &minimum, const QString &before, const QString &after, const QString &team,
                             const QString &version, const QString &buildText, const QString &architecture,
                             bool accepted) {
            QTest::newRow(name) << versionXml << executable << minimum << before << after << team << version << buildText
                                << architecture << accepted;
        };
        row("intact", build, orvex, one, {}, {}, {}, v, b, arch, true);
        row("every optional check skipped", build, orvex, one, {}, {}, {}, QString(), QString(), QString(), true);
        row("no seal", build, orvex, one, {}, "drop seal", {}, v, b, arch, false);
        // From here to the retargeted link the change comes after sealing, so the bundle and its
        // seal disagree.
        row("file changed after sealing", build, orvex, one, {}, "change file", {}, v, b, arch, false);
        row("file missing", build, orvex, one, {}, "remove file", {}, v, b, arch, false);
        row("file added", build, orvex, one, {}, "add file", {}, v, b, arch, false);
        row("folder added", build, orvex, one, {}, "add folder", {}, v, b, arch, false);
        // The folder that holds the seal is not exempt from the comparison.
        row("file added beside the seal", build, orvex, one, {}, "add file beside the seal", {}, v, b, arch, false);
        row("executable bit changed", build, orvex, one, {}, "make file executable", {}, v, b, arch, false);
        row("link retargeted", build, orvex, one, {}, "retarget link", {}, v, b, arch, false);
        // A team identifier cannot be confirmed here, and asking for one must lead to refusal
        // instead of being ignored.
        row("team identifier has no identity check", build, orvex, one, {}, {}, "ABCDE12345", v, b, arch, false);
        row("other version", build, orvex, one, {}, {}, {}, "0.1.25", b, arch, false);
        row("other build", build, orvex, one, {}, {}, {}, v, "187", arch, false);
        // Builds are compared as text, so 0186 is not 186 despite the equal value.
        row("build with a leading zero", build, orvex, one, {}, {}, {}, v, "0186", arch, false);
        // An integer element counts like the string with the same digits.
        row("CFBundleVersion as a number", "<integer>186</integer>", orvex, one, {}, {}, {}, v, b, arch, true);
        row("CFBundleVersion as another number", "<integer>185</integer>", orvex, one, {}, {}, {}, v, b, arch, false);
        // CFBundleExecutable has to be a bare file name.
        row("executable name with a slash", build, "MacOS/Orvex", one, {}, {}, {}, v, b, arch, false);
        row("empty executable name", build, QString(), one, {}, {}, {}, v, b, arch, false);
        // The program rows use a change before sealing, so the seal agrees with what is on disk
        // and the program itself has to be found wanting.
        row("program missing", build, orvex, one, "remove program", {}, {}, v, b, arch, false);
        // No architecture is asked for in this row and the next two, so the refusal cannot come
        // from reading the program's header.
        row("program is a link", build, orvex, one, "program as link", {}, {}, v, b, QString(), false);
        row("program not executable", build, orvex, one, "program not executable", {}, {}, v, b, QString(), false);
        row("program is a folder", build, orvex, one, "program as folder", {}, {}, v, b, QString(), false);
        // On 14.5 this asks for 14, which reads as 14.0.0 and is met.
        row("minimum: this system's major", build, orvex, "<string>" + systemVersion(0, 0, 0, 1) + "</string>", {}, {},
            {}, v, b, arch, true);
        // The minimum is inclusive: a system at exactly this version qualifies.
        row("minimum: this system in three parts", build, orvex,
            "<string>" + systemVersion(0, 0, 0, 3) + "</string>", {}, {}, {}, v, b, arch, true);
        // For 14.5 this row and the two after it ask for 15, 14.6 and 14.5.1, each just above the
        // system at its own position.
        row("minimum: next major", build, orvex, "<string>" + systemVersion(1, 0, 0, 1) + "</string>", {}, {}, {}, v,
            b, arch, false);
        row("minimum: next minor", build, orvex, "<string>" + systemVersion(0, 1, 0, 2) + "</string>", {}, {}, {}, v,
            b, arch, false);
        row("minimum: next patch", build, orvex, "<string>" + systemVersion(0, 0, 1, 3) + "</string>", {}, {}, {}, v,
            b, arch, false);
        // "14beta" is read as 14.
        row("minimum: trailing text counts as its digits", build, orvex,
            "<string>" + systemVersion(0, 0, 0, 1) + "beta</string>", {}, {}, {}, v, b, arch, true);
        // An empty minimum sets no limit, and neither does a missing one.
        row("minimum: empty", build, orvex, "<string></string>", {}, {}, {}, v, b, arch, true);
        row("minimum: absent", build, orvex, QString(), {}, {}, {}, v, b, arch, true);
        // The same intact bundle as in the first row, asked for the wrong processor.
        row("architecture of another machine", build, orvex, one, {}, {}, {}, v, b, other, false);
        row("unknown architecture word", build, orvex, one, {}, {}, {}, v, b, "i386", false);
        row("program that is no ELF file", build, orvex, one, "program as text", {}, {}, v, b, arch, false);
        // The script from the row above passes once no architecture is asked for, since its
        // contents matter for that check alone.
        row("program that is no ELF file, no architecture asked", build, orvex, one, "program as text", {}, {}, v, b,
            QString(), true);
    }
    void signedBundle()
    {
        QFETCH(QString, bundleVersionXml);
        QFETCH(QString, executable);
        QFETCH(QString, minimumSystemXml);
        QFETCH(QString, beforeSeal);
        QFETCH(QString, afterSeal);
        QFETCH(QString, team);
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(QString, architecture);
        QFETCH(bool, accepted);

        updatefixtures::BundleSpec spec;
        spec.bundleVersionXml = bundleVersionXml;
        spec.executable = executable;
        spec.minimumSystemXml = minimumSystemXml;
        // A row whose bundle cannot be sealed stops at the next line, so changes listed under
        // beforeSeal have to be ones that writeSeal accepts.
        const QString bundle = sealedBundle(QStringLiteral("Orvex.app"), spec, beforeSeal);
        QVERIFY(!bundle.isEmpty());
        // Made behind the seal's back: nothing recorded is updated.
        mutate(bundle, afterSeal);
        QCOMPARE(macupdate::signedBundle(bundle, team, version, build, architecture), accepted);
        // The next row builds its bundle at the same path and must not find files of this one.
        QVERIFY(QDir(bundle).removeRecursively());
    }

    void bundleReachedThroughLinkFails()
    {
        const QString bundle = sealedBundle(QStringLiteral("Real.app"), {}, QString());
        QVERIFY(!bundle.isEmpty());
        const QString link = m_home.filePath(QStringLiteral("Link.app"));
        QVERIFY(QFile::link(bundle, link));
        // The control: with the optional checks off, the real path passes. The link leads to the
        // same bundle, so its refusal comes from the way it was reached.
        QVERIFY(macupdate::signedBundle(bundle, QString(), QString(), QString(), QString()));
        QVERIFY(!macupdate::signedBundle(link, QString(), QString(), QString(), QString()));
        QVERIFY(QFile::remove(link));
        QVERIFY(QDir(bundle).removeRecursively());
    }

    void sealRefusesWhatCannotBeTrusted_data()
    {
        QTest::addColumn<QString>("what");
        // Links are resolved from Contents/Resources, so the first two steps up reach the bundle's
        // root and the third leaves it.
        QTest::newRow("link climbing out") << QStringLiteral("../../../elsewhere");
        QTest::newRow("absolute link") << QStringLiteral("/etc");
        // Shortened as text this is just "..", which stays inside. On disk "up" first jumps to the
        // bundle's root, and the two steps from there lead out, so links have to be followed one
        // by one.
        QTest::newRow("link out through another link") << QStringLiteral("up/../..");
        // The angle brackets mark a kind of file; the other rows are link targets.
        QTest::newRow("fifo") << QStringLiteral("<fifo>");
    }
    void sealRefusesWhatCannotBeTrusted()
    {
        QFETCH(QString, what);
        const QString bundle = m_home.filePath(QStringLiteral("Odd.app"));
        QVERIFY(updatefixtures::makeBundle(bundle));
        const QString resources = bundle + QStringLiteral("/Contents/Resources");
        if (what == QLatin1String("<fifo>")) {
            QCOMPARE(::mkfifo(QFile::encodeName(resources + QStringLiteral("/pipe")).constData(), 0644), 0);
        } else {
            // "up" points at the bundle's root, which is inside; climbing from there leaves it.
            QCOMPARE(::symlink("../..", QFile::encodeName(resources + QStringLiteral("/up")).constData()), 0);
            QCOMPARE(::symlink(QFile::encodeName(what).constData(),
                               QFile::encodeName(resources + QStringLiteral("/odd")).constData()), 0);
        }
        QString error;
        // Refusing is not enough: writeSeal also has to give a reason.
        QVERIFY(!macupdate::writeSeal(bundle, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!macupdate::signedBundle(bundle, QString(), QString(), QString(), QString()));
        QVERIFY(QDir(bundle).removeRecursively());
    }

    // releaseBundle takes no architecture from the caller. The first call asks for no team; the
    // second differs from it in the team identifier alone and must fail, as in signedBundle.
    void releaseBundleUsesThisArchitecture()
    {
        const QString bundle = sealedBundle(QStringLiteral("Orvex.app"), {}, QString());
        QVERIFY(!bundle.isEmpty());
        QVERIFY(macupdate::releaseBundle(bundle, QString(), QStringLiteral("0.1.24"), QStringLiteral("186")));
        QVERIFY(!macupdate::releaseBundle(bundle, QStringLiteral("ABCDE12345"), QStringLiteral("0.1.24"),
                                          QStringLiteral("186")));
        QVERIFY(QDir(bundle).removeRecursively());
    }

    void builtBundleIsSealed()
    {
#ifdef ORVEX_BUILT_BUNDLE_SEALED
        // Compiled in when the build also produces the application folder; the test then looks at
        // that real bundle and not at a fixture.
        const QString bundle = QStringLiteral(ORVEX_BUNDLE_DIR);
        // The build comes from buildNumber() here and is spelled out as 186 in the next check.
        // Both look at the same bundle, so raising the version or build number means changing the
        // literals in this test too.
        QVERIFY(macupdate::signedBundle(bundle, QString(), QStringLiteral("0.1.24"),
                                        QString::number(macupdate::buildNumber()), macupdate::buildArchitecture()));
        QVERIFY(macupdate::releaseBundle(bundle, macupdate::signingTeamIdentifier(), QStringLiteral("0.1.24"),
                                         QStringLiteral("186")));
#else
        QSKIP("this build makes no application folder");
#endif
    }

    void platformKeyNamesThisArchitecture()
    {
        // buildCpuArchitecture names the processor the code was compiled for, not the one it runs
        // on. An x86_64 build has to give macos-x86_64-direct.
        QCOMPARE(macupdate::platformKey(), QStringLiteral("macos-%1-direct").arg(QSysInfo::buildCpuArchitecture()));
        // A build for a further processor would fail here until these words are extended.
        QVERIFY(macupdate::buildArchitecture() == QLatin1String("x86_64")
                || macupdate::buildArchitecture() == QLatin1String("arm64"));
    }

    void trustedTarget_data()
    {
        QTest::addColumn<QString>("path");       // "~" stands for the home folder
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("trusted");
        // The plain good case, and the base for the setup rows below, which use the same path and
        // change the surroundings.
        QTest::newRow("in ~/Applications") << QStringLiteral("~/Applications/Orvex.app") << QString() << true;
        QTest::newRow("written with the home folder in full") << QStringLiteral("<home>/Applications/Orvex.app")
                                                              << QString() << true;
        // Doubled slashes and "." are harmless: the path is judged by where it leads once tidied
        // up.
        QTest::newRow("redundant separators and dots") << QStringLiteral("<home>//Applications/./Orvex.app")
                                                       << QString() << true;
        // The bundle has to lie directly in Applications, not deeper.
        QTest::newRow("subfolder of Applications") << QStringLiteral("~/Applications/Tools/Orvex.app") << QString()
                                                   << false;
        QTest::newRow("desktop") << QStringLiteral("~/Desktop/Orvex.app") << QString() << false;
        QTest::newRow("others may write Applications") << QStringLiteral("~/Applications/Orvex.app")
                                                       << QStringLiteral("others write") << false;
        QTest::newRow("read-only volume") << QStringLiteral("~/Applications/Orvex.app") << QStringLiteral("read-only")
                                          << false;
        // If the state of the volume cannot be found out, the answer is no, just as for a volume
        // known to be read-only.
        QTest::newRow("volume not readable") << QStringLiteral("~/Applications/Orvex.app")
                                             << QStringLiteral("no statfs") << false;
        QTest::newRow("user may not write") << QStringLiteral("~/Applications/Orvex.app")
                                            << QStringLiteral("not writable") << false;
        // ~/Apps leads to ~/Applications and the bundle is there, but a link on the way below the
        // home folder is enough to refuse.
        QTest::newRow("reached through a linked folder") << QStringLiteral("~/Apps/Orvex.app") << QString() << false;
        QTest::newRow("bundle is a link") << QStringLiteral("~/Applications/Link.app") << QString() << false;
        // The folder Orvex.APP does exist, so its refusal is about the letter case of the
        // extension.
        QTest::newRow("other extension") << QStringLiteral("~/Applications/Orvex.APP") << QString() << false;
        QTest::newRow("missing bundle") << QStringLiteral("~/Applications/Absent.app") << QString() << false;
        // /home -> /var/home on image-based systems: the home folder itself may be a link, nothing below it.
        QTest::newRow("home folder reached through a link") << QStringLiteral("~/Applications/Orvex.app")
                                                            << QStringLiteral("linked home") << true;
        // This row and the next keep the exception narrow: a linked home does not excuse further
        // links below it.
        QTest::newRow("linked folder below a linked home") << QStringLiteral("~/Apps/Orvex.app")
                                                           << QStringLiteral("linked home") << false;
        QTest::newRow("bundle link below a linked home") << QStringLiteral("~/Applications/Link.app")
                                                         << QStringLiteral("linked home") << false;
    }
    void trustedTarget()
    {
        QFETCH(QString, path);
        QFETCH(QString, setup);
        QFETCH(bool, trusted);
        const QString home = QDir::homePath();
        const QString applications = home + QStringLiteral("/Applications");
        // Created for every row, whether it needs them or not, so that a refusal does not come
        // from a missing bundle. Only Absent.app is left out on purpose. mkpath also succeeds on
        // folders that exist already.
        for (const QString &folder : {applications + QStringLiteral("/Orvex.app"), applications + QStringLiteral("/Orvex.APP"),
                                      applications + QStringLiteral("/Tools/Orvex.app"), home + QStringLiteral("/Desktop/Orvex.app")})
            QVERIFY(QDir().mkpath(folder));
        // Set in each row, which also undoes the 0777 of an earlier one.
        QCOMPARE(::chmod(QFile::encodeName(applications).constData(), setup == QLatin1String("others write") ? 0777 : 0755), 0);
        // From the second row on the links are already there and these calls fail, so their result
        // is not checked.
        QFile::link(applications, home + QStringLiteral("/Apps"));
        QFile::link(applications + QStringLiteral("/Orvex.app"), applications + QStringLiteral("/Link.app"));

        // Starts from the real system and replaces a single function, so conditions such as a
        // read-only volume can be shown without mounting one.
        macupdate::TargetProbe probe = macupdate::systemTargetProbe();
        // The assignment is also the return value: true says that the query worked, and readOnly
        // carries the answer. In the variant below false means the query itself failed.
        if (setup == QLatin1String("read-only"))
            probe.volumeReadOnly = [](const QString &, bool *readOnly) { return *readOnly = true; };
        if (setup == QLatin1String("no statfs"))
            probe.volumeReadOnly = [](const QString &, bool *) { return false; };
        if (setup == QLatin1String("not writable"))
            probe.writable = [](const QString &) { return false; };
        const QByteArray realHome = qgetenv("HOME");
        // Placed beside the temporary folder, not in it, so removal of m_home does not cover it
        // and it is deleted by hand below.
        const QString linked = m_home.path() + QStringLiteral("-linked");
        if (setup == QLatin1String("linked home")) {
            QFile::link(home, linked);
            qputenv("HOME", QFile::encodeName(linked));
        }
        // Uses the home path read before HOME was switched. A "~" is left in place for
        // trustedTarget to expand.
        path.replace(QStringLiteral("<home>"), home);
        // Both answers are taken while HOME may still name the link, since the expansion of "~"
        // depends on it.
        const bool answer = macupdate::trustedTarget(path, probe);
        const bool plainAnswer = macupdate::trustedTarget(path);
        // Restored before the comparisons, because a failing QCOMPARE returns at once and would
        // leave the changed HOME to later rows.
        qputenv("HOME", realHome);
        QFile::remove(linked);
        QCOMPARE(answer, trusted);
        // The call without a probe knows nothing of the replaced functions, so its answer is
        // compared just for the rows with no setup and those with a linked home.
        if (setup.isEmpty() || setup == QLatin1String("linked home"))
            QCOMPARE(plainAnswer, trusted);
    }
};

QTEST_GUILESS_MAIN(BundleChecksTest)
#include "tst_bundlechecks.moc"
