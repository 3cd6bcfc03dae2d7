/*
 * Builds zip archives from lists of entries, has macupdate::auditZip judge each one and compares
 * the verdict. Small helpers make single entries, bundle() gives a baseline that passes, and many
 * rows add to it with plus() so that the addition decides the result. The private audit() helper
 * writes the list to one fixed path, audits it and deletes it before the next row. Further tests
 * cover a damaged entry, the limit on the number of entries, and macupdate::entryKey, which turns
 * a path into the form used for comparing.
 */
#include "updatehelper/archiveaudit.h"

#include "support/updatefixtures.h"
#include "support/zipwriter.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using Entries = QList<zipwriter::Entry>;
// Lets a list of entries be a column of a QTest table. It must stand at global scope, so outside
// the namespace below.
Q_DECLARE_METATYPE(Entries)

namespace {

zipwriter::Entry withMode(zipwriter::Entry entry, quint32 mode)
{
    // The type bits of the mode travel here, and they are what makes an entry a link, a device or
    // a FIFO.
    entry.externalAttributes = updatefixtures::unixAttributes(mode);
    return entry;
}
zipwriter::Entry folder(const QByteArray &name)
{
    return withMode(zipwriter::storedEntry(name, QByteArray()), S_IFDIR | 0755);
}
zipwriter::Entry file(const QByteArray &name, const QByteArray &data = "x")
{
    return withMode(zipwriter::storedEntry(name, data), S_IFREG | 0644);
}
zipwriter::Entry link(const QByteArray &name, const QByteArray &target)
{
    // A zip archive stores a link's target as the entry's content.
    return withMode(zipwriter::storedEntry(name, target), S_IFLNK | 0777);
}
// An entry that declares a size without carrying the bytes: the audit reads headers only.
zipwriter::Entry declared(const QByteArray &name, quint64 size)
{
    zipwriter::Entry entry = file(name, QByteArray());
    entry.uncompressedSize = size;
    // Sizes such as 8 GiB do not fit the classic 32-bit field, which ends just under 4 GiB, so the
    // entry is marked for ZIP64.
    entry.localZip64 = true;
    entry.zip64Fields = zipwriter::Zip64Uncompressed;
    return entry;
}

// A small well-formed bundle (11 bytes of content): the rows add one entry or change one thing.
Entries bundle()
{
    // The 11 bytes are 8 for the property list and 3 for the executable. The 16 GiB rows subtract
    // them, so changing either content shifts those rows.
    return {folder("Orvex.app/"), folder("Orvex.app/Contents/"), file("Orvex.app/Contents/Info.plist", "<plist/>"),
            folder("Orvex.app/Contents/MacOS/"), withMode(file("Orvex.app/Contents/MacOS/Orvex", "ELF"), S_IFREG | 0755)};
}

Entries plus(Entries entries, const QList<zipwriter::Entry> &more)
{
    entries << more;
    return entries;
}

// Links l0 -> l1 -> ... ending in Contents/MacOS; each target may first wander "x/../" detours times.
Entries linkChain(int links, int detours = 0)
{
    Entries entries = bundle();
    for (int i = 0; i < links; ++i) {
        // With links = 3, l0 leads to l1, l1 to l2 and l2 to Contents/MacOS. A detour adds 5 bytes
        // and returns to the same folder, so 2,000 of them make targets of over 10,000 bytes that
        // lead to the same place.
        const QByteArray target = i + 1 < links ? "l" + QByteArray::number(i + 1) : QByteArray("Contents/MacOS");
        entries << link("Orvex.app/l" + QByteArray::number(i), QByteArray("x/../").repeated(detours) + target);
    }
    return entries;
}

constexpr quint64 kPadding = 16 << 20;
zipwriter::Entry padding()
{
    zipwriter::Entry entry = file("Orvex.app/padding", QByteArray());
    entry.zeroFill = qint64(kPadding);
    return entry;
}

} // namespace

class ArchiveAuditTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // A failed write returns false just as a refusal does; the warning in the log tells the two
    // apart.
    bool audit(const Entries &entries, bool zip64 = false, const std::function<void(zipwriter::Archive &)> &edit = {})
    {
        zipwriter::Archive archive;
        archive.entries = entries;
        // The classic end record counts entries in 16 bits, at most 65,535, so long lists switch
        // to ZIP64 here.
        archive.zip64 = zip64 || entries.size() > 65000;
        if (edit)
            edit(archive);
        const QString path = m_dir.filePath(QStringLiteral("update.zip"));
        if (!zipwriter::writeFile(path, archive)) {
            qWarning("could not write the archive");
            return false;
        }
        const bool result = macupdate::auditZip(path);
        QFile::remove(path);
        return result;
    }

private slots:
    void audit_data()
    {
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<bool>("accepted");
        const zipwriter::Entry fifo = withMode(file("Orvex.app/Contents/pipe", QByteArray()), S_IFIFO | 0644);
        const zipwriter::Entry device = withMode(file("Orvex.app/Contents/tty", QByteArray()), S_IFCHR | 0644);

        QTest::newRow("well-formed bundle") << bundle() << true;
        QTest::newRow("empty archive") << Entries() << false;
        // On a file system that ignores case, info.plist would land on the bundle's Info.plist.
        QTest::newRow("Info.plist twice, in two cases")
            << plus(bundle(), {file("Orvex.app/Contents/info.plist")}) << false;
        // The bytes c3 a9 are an accented e as one code point; e with cc 81 is the letter plus a
        // combining accent. Both normalise to the same name.
        QTest::newRow("one name in two Unicode compositions")
            << plus(bundle(), {file("Orvex.app/Contents/caf\xc3\xa9.txt"), file("Orvex.app/Contents/cafe\xcc\x81.txt")})
            << false;
        // "X/" and "X" unpack to one path.
        QTest::newRow("folder beside a file of one name")
            << plus(bundle(), {file("Orvex.app/Contents/Resources"), folder("Orvex.app/Contents/Resources/")}) << false;
        QTest::newRow("folder beside a link of one name")
            << plus(bundle(), {link("Orvex.app/Contents/Res", "MacOS"), folder("Orvex.app/Contents/Res/")}) << false;
        QTest::newRow("folder in another case beside a link")
            << plus(bundle(), {folder("Orvex.app/Contents/RES/"), link("Orvex.app/Contents/Res", "MacOS")}) << false;
        QTest::newRow("repeated separators collide")
            << plus(bundle(), {file("Orvex.app//Contents/Info.plist")}) << false;
        QTest::newRow("bare bundle name") << Entries{file("Orvex.app")} << false;
        QTest::newRow("another top folder") << plus(bundle(), {file("Other.app/Contents/Info.plist")}) << false;
        QTest::newRow("bundle name in another case") << plus(bundle(), {file("orvex.app/x")}) << false;
        QTest::newRow("leading slash") << plus(bundle(), {file("/Orvex.app/Contents/x")}) << false;
        QTest::newRow("dot-dot component") << plus(bundle(), {file("Orvex.app/Contents/../../x")}) << false;
        QTest::newRow("dot component") << plus(bundle(), {file("Orvex.app/./Contents/y")}) << false;
        QTest::newRow("backslash") << plus(bundle(), {file("Orvex.app/Contents\\x")}) << false;
        // "Orvex.app/" is 10 characters, so 4,087 more make 4,097. The next row has 4,086 and
        // reaches 4,096, the longest name accepted.
        QTest::newRow("name over 4,096 characters")
            << plus(bundle(), {file("Orvex.app/" + QByteArray(4087, 'n'))}) << false;
        QTest::newRow("name of 4,096 characters")
            << plus(bundle(), {file("Orvex.app/" + QByteArray(4086, 'n'))}) << true;
        QTest::newRow("name not UTF-8") << plus(bundle(), {file("Orvex.app/\xff\xfe")}) << false;
        QTest::newRow("AppleDouble file under __MACOSX")
            << plus(bundle(), {folder("__MACOSX/"), file("__MACOSX/Orvex.app/._Info.plist", "AD")}) << true;
        QTest::newRow("character device") << plus(bundle(), {device}) << false;
        // libarchive's zip reader hands a FIFO over as a regular file, and unpacking then writes a plain file.
        QTest::newRow("FIFO, read as a regular file") << plus(bundle(), {fifo}) << true;
        // Kit leads through Current to Versions/A/Kit, which is not in the archive: a link may
        // point at nothing as long as it stays inside.
        QTest::newRow("framework version link")
            << plus(bundle(), {folder("Orvex.app/Contents/Frameworks/Kit.framework/Versions/A/"),
                               link("Orvex.app/Contents/Frameworks/Kit.framework/Versions/Current", "A"),
                               link("Orvex.app/Contents/Frameworks/Kit.framework/Kit", "Versions/Current/Kit")})
            << true;
        QTest::newRow("link climbing out") << plus(bundle(), {link("Orvex.app/Contents/x", "../../../etc")}) << false;
        // The target climbs to the archive root and comes back by name. It ends inside the bundle
        // and is still refused, so the way there counts too.
        QTest::newRow("link to the bundle's own folder name")
            << plus(bundle(), {link("Orvex.app/Contents/x", "../../Orvex.app")}) << false;
        QTest::newRow("absolute link") << plus(bundle(), {link("Orvex.app/Contents/x", "/etc/passwd")}) << false;
        QTest::newRow("link to home") << plus(bundle(), {link("Orvex.app/Contents/x", "~/Library")}) << false;
        QTest::newRow("link with backslash") << plus(bundle(), {link("Orvex.app/Contents/x", "MacOS\\Orvex")}) << false;
        QTest::newRow("link under __MACOSX") << plus(bundle(), {link("__MACOSX/x", "y")}) << false;
        QTest::newRow("link with an empty target") << plus(bundle(), {link("Orvex.app/Contents/x", "")}) << false;
        // Unpacking would write this file through the link into MacOS. The next row swaps the
        // order, since a check made entry by entry could miss a file that precedes its link.
        QTest::newRow("file beneath a link, link first")
            << plus(bundle(), {link("Orvex.app/Contents/Res", "MacOS"), file("Orvex.app/Contents/Res/evil")}) << false;
        QTest::newRow("file beneath a link, file first")
            << plus(bundle(), {file("Orvex.app/Contents/Res/evil"), link("Orvex.app/Contents/Res", "MacOS")}) << false;
        QTest::newRow("file beneath a link in another case")
            << plus(bundle(), {link("Orvex.app/Contents/Res", "MacOS"), file("Orvex.app/Contents/RES/evil")}) << false;
        QTest::newRow("two links pointing at each other")
            << plus(bundle(), {link("Orvex.app/Contents/a", "b"), link("Orvex.app/Contents/b", "a")}) << false;
        // The first link's own target is not an expansion: n links make n - 1.
        QTest::newRow("chain of 64 expansions ending inside") << linkChain(65) << true;
        QTest::newRow("chain of 65 expansions") << linkChain(66) << false;
        // Each link is resolved once: long targets chained 64 times cost their length, not length times depth.
        QTest::newRow("chain of 64 links with long detours") << linkChain(64, 2000) << true;
        QTest::newRow("chain of 66 links with long detours") << linkChain(66, 2000) << false;
        // Each added link passes through all 60 links of the chain, which is 60 expansions and
        // under the limit of 64. The chain's targets are over 2,500 bytes each, so walking them
        // anew for 2,000 links would be slow.
        QTest::newRow("many links into one long chain")
            << plus(linkChain(60, 500), [] {
                   QList<zipwriter::Entry> more;
                   for (int i = 0; i < 2000; ++i)
                       more << link("Orvex.app/m" + QByteArray::number(i), "l0");
                   return more;
               }())
            << true;
        // Read as plain text, up/../x stays in Contents. But up leads to Orvex.app, so the ".."
        // after it leaves the bundle: links must be followed before ".." is applied.
        QTest::newRow("link leaving only through another link")
            << plus(bundle(), {link("Orvex.app/Contents/up", ".."), link("Orvex.app/Contents/out", "up/../x")}) << false;
        QTest::newRow("link through another link staying inside")
            << plus(bundle(), {link("Orvex.app/Contents/up", ".."), link("Orvex.app/Contents/in", "up/Contents/MacOS")})
            << true;
        // 16 MiB of real content (a hole in the file) makes 16 GiB a size deflate could have packed.
        QTest::newRow("declared sizes of exactly 16 GiB")
            << plus(bundle(), {padding(), declared("Orvex.app/a", 8589934592ULL),
                               declared("Orvex.app/b", 8589934592ULL - 11 - kPadding)})
            << true;
        // Subtracting 10 where the row above subtracts 11 brings the total, bundle and padding
        // included, to 17,179,869,185 bytes.
        QTest::newRow("declared sizes of 16 GiB and one byte")
            << plus(bundle(), {padding(), declared("Orvex.app/a", 8589934592ULL),
                               declared("Orvex.app/b", 8589934592ULL - 10 - kPadding)})
            << false;
        // With the bundle's 11 bytes the total is exactly 16 GiB, so the limit on the sum is kept.
        // The refusal comes from the small file, which has no padding to account for such a size.
        QTest::newRow("ZIP64 entry declaring more than the archive could hold")
            << plus(bundle(), {declared("Orvex.app/a", 17179869184ULL - 11)}) << false;
    }
    void audit()
    {
        QFETCH(Entries, entries);
        QFETCH(bool, accepted);
        QCOMPARE(this->audit(entries), accepted);
    }

    void readErrorAfterGoodEntries()
    {
        QVERIFY(audit(bundle()));
        Entries entries = bundle();
        // Only the last header is damaged, so four good entries come before the error; they must
        // not be enough for the archive to pass.
        entries.last().localSignature = 0x12345678;
        QVERIFY(!audit(entries));
    }

    void entryLimit_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("200,000 entries") << 200000 << true;
        QTest::newRow("200,001 entries") << 200001 << false;
    }
    void entryLimit()
    {
        QFETCH(int, count);
        QFETCH(bool, accepted);
        Entries entries;
        entries.reserve(count);
        entries << folder("Orvex.app/");
        // Starts at 1 because the folder counts as an entry. The files are empty, so 200,000 of
        // them cost only headers.
        for (int i = 1; i < count; ++i)
            entries << file("Orvex.app/f" + QByteArray::number(i), QByteArray());
        QCOMPARE(audit(entries, true), accepted);
    }

    void entryKey_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key");
        // The one slash at the end becomes two in the key, so a folder's key differs from that of
        // a file with the same name. Doubled separators inside a path shrink to one, as the next
        // row shows.
        QTest::newRow("folder keeps a trailing separator") << QStringLiteral("Orvex.app/Contents/") << QStringLiteral("orvex.app/contents//");
        QTest::newRow("repeated separators") << QStringLiteral("Orvex.app//A") << QStringLiteral("orvex.app/a");
        // Five characters become four: the C is lowered, and e with its combining accent becomes
        // one letter.
        QTest::newRow("composition") << QStringLiteral("Cafe\u0301") << QStringLiteral("caf\u00e9");
    }
    void entryKey()
    {
        QFETCH(QString, path);
        QFETCH(QString, key);
        QCOMPARE(macupdate::entryKey(path), key);
    }
};

QTEST_GUILESS_MAIN(ArchiveAuditTest)
#include "tst_archiveaudit.moc"
