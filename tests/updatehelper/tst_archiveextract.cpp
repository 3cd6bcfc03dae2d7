/*
 * Builds zip archives entry by entry, writes them into a temporary folder and checks what
 * macupdate::extractZip leaves on disk. In several tests the same archive first goes to
 * macupdate::auditZip, so the expected verdicts of the two steps can be compared, while extraction
 * is still judged by its own result. The tests share one temporary folder for the whole run and
 * therefore keep to archive and target names of their own; the rows of a data-driven test reuse
 * the same names.
 */
#include "updatehelper/archiveaudit.h"
#include "updatehelper/buildinfo.h"
#include "updatehelper/bundlechecks.h"
#include "updatehelper/bundleseal.h"

#include "support/updatefixtures.h"
#include "support/zipwriter.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The mode holds the file type as well as the permission bits, so one helper makes folders, files,
// links and FIFOs. For S_IFLNK the data is the path the link points to.
zipwriter::Entry entryWithMode(const QByteArray &name, const QByteArray &data, quint32 mode)
{
    zipwriter::Entry entry = zipwriter::storedEntry(name, data);
    entry.externalAttributes = updatefixtures::unixAttributes(mode);
    return entry;
}

// lstat does not follow links, so a link reports itself and not its target. A missing path yields
// 0, which has no type bits and matches none of the modes expected below.
mode_t modeOf(const QString &path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode : 0;
}

} // namespace

class ArchiveExtractTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // An empty string means the archive could not be written.
    QString writeArchive(const QString &name, const QList<zipwriter::Entry> &entries)
    {
        zipwriter::Archive archive;
        archive.entries = entries;
        const QString path = m_dir.filePath(name);
        return zipwriter::writeFile(path, archive) ? path : QString();
    }

private slots:
    // A round trip: the bundle is sealed first and zipped afterwards, so the seal travels inside
    // the archive. The unpacked copy must still match that seal, which ties file contents, links
    // and executable bits together in the final check.
    void auditedBundleUnpacksIntact()
    {
        const QString source = m_dir.filePath(QStringLiteral("source/Orvex.app"));
        QVERIFY(updatefixtures::makeBundle(source));
        QVERIFY(macupdate::writeSeal(source));
        QList<zipwriter::Entry> entries = updatefixtures::zipEntriesOf(source, "Orvex.app/");
        // macOS archivers put such a __MACOSX tree beside the real content. The audit has to let
        // it pass, and extraction has to leave it out.
        entries << entryWithMode("__MACOSX/", QByteArray(), S_IFDIR | 0755)
                << entryWithMode("__MACOSX/Orvex.app/._Info.plist", "AppleDouble", S_IFREG | 0644);
        const QString archive = writeArchive(QStringLiteral("bundle.zip"), entries);
        QVERIFY(!archive.isEmpty());
        QVERIFY(macupdate::auditZip(archive));

        const QString target = m_dir.filePath(QStringLiteral("extract"));
        QVERIFY(macupdate::extractZip(archive, target));
        const QString bundle = target + QStringLiteral("/Orvex.app");
        QVERIFY(!QFileInfo::exists(target + QStringLiteral("/__MACOSX")));
        // Hidden names are listed too, so a stray dot file next to the bundle would fail the
        // comparison.
        QCOMPARE(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Orvex.app")});
        // The mask 07777 removes the file type but keeps setuid, setgid and sticky, so a leftover
        // special bit would show up here.
        QCOMPARE(modeOf(bundle + QStringLiteral("/Contents/MacOS/Orvex")) & 07777, mode_t(0755));
        QCOMPARE(modeOf(bundle + QStringLiteral("/Contents/Resources/notes.txt")) & 07777, mode_t(0644));
        const QString current = bundle + QStringLiteral("/Contents/Frameworks/Kit.framework/Versions/Current");
        QVERIFY(S_ISLNK(modeOf(current)));
        // symLinkTarget returns an absolute path even for a relative link, hence the absolute path
        // on the other side.
        QCOMPARE(QFile::symLinkTarget(current), QFileInfo(bundle + QStringLiteral("/Contents/Frameworks/Kit.framework/Versions/A")).absoluteFilePath());
        // Times come from the archive (the fixture writer stamps 2025-01-01).
        QCOMPARE(QFileInfo(bundle + QStringLiteral("/Contents/Info.plist")).lastModified().date(), QDate(2025, 1, 1));
        QVERIFY(macupdate::signedBundle(bundle, QString(), QStringLiteral("0.1.24"), QStringLiteral("186"),
                                        macupdate::buildArchitecture()));
    }

    // The audit accepts these modes and extraction reduces them: 06755 becomes 0755, 01777 becomes
    // 0755 and 0666 becomes 0644.
    void setuidBitDroppedAndFifoPlain()
    {
        const QString archive = writeArchive(
            QStringLiteral("setuid.zip"),
            {entryWithMode("Orvex.app/", QByteArray(), S_IFDIR | 0755),
             entryWithMode("Orvex.app/tool", "#!/bin/sh\n", S_IFREG | S_ISUID | S_ISGID | 0755),
             entryWithMode("Orvex.app/shared/", QByteArray(), S_IFDIR | S_ISVTX | 0777),
             entryWithMode("Orvex.app/open.txt", "anyone", S_IFREG | 0666),
             entryWithMode("Orvex.app/pipe", QByteArray(), S_IFIFO | 0644)});
        QVERIFY(macupdate::auditZip(archive));
        const QString target = m_dir.filePath(QStringLiteral("setuid"));
        QVERIFY(macupdate::extractZip(archive, target));
        QCOMPARE(modeOf(target + QStringLiteral("/Orvex.app/tool")) & 07777, mode_t(0755));
        // Nobody but the owner may write the installed application.
        QCOMPARE(modeOf(target + QStringLiteral("/Orvex.app/shared")) & 07777, mode_t(0755));
        QCOMPARE(modeOf(target + QStringLiteral("/Orvex.app/open.txt")) & 07777, mode_t(0644));
        // libarchive reads a FIFO entry of a zip as a regular file, and that is what lands on disk.
        QVERIFY(S_ISREG(modeOf(target + QStringLiteral("/Orvex.app/pipe"))));
    }

    // A header whose sizes lie: the file must come out exactly as declared, or not at all (libarchive's writer
    // would otherwise extend a short file to the declared size, sparse, and report success).
    void sizesThatLieFail_data()
    {
        QTest::addColumn<quint64>("declared");
        QTest::addColumn<bool>("zip64");
        // 16 GiB is 2^34 and does not fit the 32-bit size field of a plain zip header, so this row
        // needs the ZIP64 form. The other rows sit one byte to either side of the true size, 6.
        QTest::newRow("ZIP64 entry declaring 16 GiB") << quint64(17179869184ULL) << true;
        QTest::newRow("declaring a byte more") << quint64(7) << false;
        QTest::newRow("declaring a byte less") << quint64(5) << false;
    }
    void sizesThatLieFail()
    {
        QFETCH(quint64, declared);
        QFETCH(bool, zip64);
        zipwriter::Entry liar = entryWithMode("Orvex.app/data", "sixsix", S_IFREG | 0644);
        liar.uncompressedSize = declared;
        if (zip64) {
            liar.localZip64 = true;
            liar.zip64Fields = zipwriter::Zip64Uncompressed;
        }
        const QString archive = writeArchive(QStringLiteral("liar.zip"),
                                             {entryWithMode("Orvex.app/", QByteArray(), S_IFDIR | 0755), liar});
        // The audit's verdict is stated for the ZIP64 row alone; the one-byte lies are put to
        // extraction directly.
        if (zip64)
            QVERIFY(!macupdate::auditZip(archive));
        const QString target = m_dir.filePath(QStringLiteral("liar"));
        QVERIFY(!macupdate::extractZip(archive, target));
        // QFileInfo gives size 0 for a missing file, so this holds when nothing was written as
        // well as when a prefix was. A file stretched to 7 bytes would fail.
        QVERIFY(QFileInfo(target + QStringLiteral("/Orvex.app/data")).size() <= 6);
        // The next row unpacks into the same folder, and a leftover file would be measured in its
        // place.
        QDir(target).removeRecursively();
    }

    // The audit keeps such archives away from the unpacking; the unpacking still refuses them on its own.
    void unauditedEscapesRefused_data()
    {
        QTest::addColumn<QList<QByteArray>>("names");  // "name>target" makes a link
        // Order matters: the link has to exist before the file below it is unpacked, or there is
        // nothing to follow.
        QTest::newRow("file through a link") << QList<QByteArray>{"Orvex.app/out>OUTSIDE", "Orvex.app/out/evil"};
        QTest::newRow("dot-dot") << QList<QByteArray>{"Orvex.app/../evil"};
        QTest::newRow("absolute name") << QList<QByteArray>{"/evil"};
    }
    void unauditedEscapesRefused()
    {
        QFETCH(QList<QByteArray>, names);
        QTemporaryDir outside;
        QList<zipwriter::Entry> entries{entryWithMode("Orvex.app/", QByteArray(), S_IFDIR | 0755)};
        // Taken by value because the absolute name is rewritten below.
        for (QByteArray name : names) {
            const int arrow = name.indexOf('>');
            // For "Orvex.app/out>OUTSIDE" the arrow is at 13, so the link is named
            // "Orvex.app/out". The text after the arrow is a mere marker; the real target is the
            // outside folder. Without an arrow indexOf gives -1.
            if (arrow > 0) {
                entries << entryWithMode(name.left(arrow), QFile::encodeName(outside.path()), S_IFLNK | 0777);
                continue;
            }
            // "/evil" becomes a path inside the outside folder, so an escape would land where the
            // test can look for it.
            if (name.startsWith('/'))
                name = QFile::encodeName(outside.path()) + name;
            entries << entryWithMode(name, "evil", S_IFREG | 0644);
        }
        const QString archive = writeArchive(QStringLiteral("escape.zip"), entries);
        QVERIFY(!macupdate::auditZip(archive));
        const QString target = m_dir.filePath(QStringLiteral("escape/inner"));
        QVERIFY(!macupdate::extractZip(archive, target));
        QVERIFY(!QFileInfo::exists(outside.filePath(QStringLiteral("evil"))));
        // "Orvex.app/../evil" resolves to this path; the link and the absolute name would hit the
        // outside folder checked above.
        QVERIFY(!QFileInfo::exists(target + QStringLiteral("/evil")));
    }
};

QTEST_GUILESS_MAIN(ArchiveExtractTest)
#include "tst_archiveextract.moc"
