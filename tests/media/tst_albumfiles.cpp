/*
 * Checks the album's file functions against real files in a temporary folder: the version string
 * of a media file, the sort order, the removal of videos that belong to a photo, and the one-pass
 * folder listing. The helpers rebuild expected version strings from the file system's own times,
 * so no time is written into a test. The listing is held against the per-file queries, which
 * therefore serve as the reference for its order and its versions. The tests share one folder and
 * the same-name pairing switch, and both are put back before each test.
 */
#include "media/albumfiles.h"
#include "media/platformfiles.h"
#include "media/samenamepairing.h"
#include "media/supportedmedia.h"

#include "support/motionfixtures.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace motionfixtures;

namespace {

// The modification time as text in milliseconds since the epoch, the form in which version strings
// hold it.
QString ms(const QString &path)
{
    return QString::number(QFileInfo(path).lastModified().toMSecsSinceEpoch());
}

// A file's own time field: its modification time in ms and its change time in ns.
QString times(const QString &path)
{
    // stat is called directly because the change time is needed to the nanosecond; encodeName
    // gives it the bytes of the name on disk.
    struct stat status {};
    // A failed stat gives an empty string, so an expected value built from it lacks its time field
    // and the comparison fails.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return QString();
    // Seconds are widened to 64 bits before the multiplication. 2 s and 5 ns, for example, give
    // 2000000005 after the dot.
    return ms(path) + QLatin1Char('.') + QString::number(qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec);
}

} // namespace

class TestAlbumFiles : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // As in the program, where the application object does it when it is made.
    void initTestCase() { platform_files::keepFileNameBytes(); }

    // Runs before each test function and each data row. The switch is set again because
    // pairedVideosLeaveTheList may have left it off.
    void init()
    {
        setSameNamePairingEnabled(true);
        QDir dir(m_dir.path());
        // Removes the folder itself as well as its contents, so it has to be made again under the
        // same path before a test can write into it.
        dir.removeRecursively();
        QVERIFY(dir.mkpath(m_dir.path()));
    }

    // Files other than photos have just two fields, the size in bytes and the time field. Both
    // files here hold five bytes, hence the leading 5.
    void versionOfOtherTypes()
    {
        QVERIFY(writeFile(path("a.png"), "12345"));
        QVERIFY(writeFile(path("a.mov"), "video"));
        QCOMPARE(album_files::mediaFileVersion(path("a.png")), "5|" + times(path("a.png")));
        QCOMPARE(album_files::mediaFileVersion(path("a.mov")), "5|" + times(path("a.mov")));
    }

    // A photo's version has the folder's modification time as a third field, then name, size and
    // modification time for each same-name video.
    void versionOfPhotos()
    {
        QVERIFY(writeFile(path("IMG.jpg"), "photo"));
        const QString folderTime = ms(m_dir.path());
        QCOMPARE(album_files::mediaFileVersion(path("IMG.jpg")), "5|" + times(path("IMG.jpg")) + "|" + folderTime);

        // Same-name videos enter in the order mov, MOV, Mov, mp4, MP4, Mp4, each under the spelling tried.
        QVERIFY(writeFile(path("IMG.Mp4"), "1"));
        // The videos are made in the reverse of the expected order and with sizes 1, 2 and 3, so
        // neither creation order nor a mixed-up file can pass.
        QVERIFY(writeFile(path("IMG.Mov"), "22"));
        QVERIFY(writeFile(path("IMG.mov"), "333"));
        // The folder's time is read afresh here, since adding the videos has moved it since
        // folderTime was taken. The videos' fields use the modification time alone, without the
        // change time that the photo's own field has.
        QCOMPARE(album_files::mediaFileVersion(path("IMG.jpg")),
                 "5|" + times(path("IMG.jpg")) + "|" + ms(m_dir.path()) + "|IMG.mov|3|" + ms(path("IMG.mov"))
                     + "|IMG.Mov|2|" + ms(path("IMG.Mov")) + "|IMG.Mp4|1|" + ms(path("IMG.Mp4")));
    }

    // A rewrite of the same size that puts the old modification time back (cp -p, rsync -t) is another
    // version: only the change time tells, and no program can set it.
    void versionFollowsARewriteWithTheOldTime()
    {
        QVERIFY(writeFile(path("a.png"), "12345"));
        const QDateTime old = QDateTime::currentDateTime().addSecs(-100);
        QVERIFY(setModified(path("a.png"), old));
        const QString before = album_files::mediaFileVersion(path("a.png"));
        const album_files::FolderListing listed = album_files::listMediaFolder(m_dir.path(), true, CancelFlag());
        QCOMPARE(listed.versions.value(path("a.png")), before);
        // The kernel's clock for change times ticks coarsely: rewritten until it has moved.
        const QString first = times(path("a.png"));
        // The macro evaluates the whole expression on each try, so each try writes the file again
        // and then puts the old time back. The order matters: a write after setModified would move
        // the modification time. The size stays at five bytes throughout, which leaves the change
        // time as the one field that can differ.
        QTRY_VERIFY_WITH_TIMEOUT(writeFile(path("a.png"), "54321") && setModified(path("a.png"), old)
                                     && times(path("a.png")) != first,
                                 5000);
        QVERIFY(album_files::mediaFileVersion(path("a.png")) != before);
        const album_files::FolderListing again = album_files::listMediaFolder(m_dir.path(), true, CancelFlag());
        // The listing must follow the rewrite too, not just the query for a single file.
        QCOMPARE(again.versions.value(path("a.png")), album_files::mediaFileVersion(path("a.png")));
    }

    void versionFollowsTheVideoAndTheFolder()
    {
        QVERIFY(writeFile(path("IMG.HEIC"), "photo"));
        QVERIFY(setModified(m_dir.path(), QDateTime::currentDateTime().addSecs(-100)));
        const QString plain = album_files::mediaFileVersion(path("IMG.HEIC"));
        QVERIFY(writeFile(path("IMG.MOV"), "video"));
        QVERIFY(setModified(m_dir.path(), QDateTime::currentDateTime().addSecs(-100))); // only the video tells
        const QString paired = album_files::mediaFileVersion(path("IMG.HEIC"));
        QVERIFY(paired != plain);
        // Setting a file's time does not touch its folder's modification time, so the difference
        // has to come from the video's own field.
        QVERIFY(setModified(path("IMG.MOV"), QDateTime::currentDateTime().addSecs(-50)));
        const QString touched = album_files::mediaFileVersion(path("IMG.HEIC"));
        QVERIFY(touched != paired);
        // The folder was dated 100 seconds back above, so the time it gets from a new entry is
        // plainly another one.
        QVERIFY(writeFile(path("other.txt"), "x")); // moves the folder's time
        QVERIFY(album_files::mediaFileVersion(path("IMG.HEIC")) != touched);
        QVERIFY(QFile::remove(path("IMG.MOV")));
        QVERIFY(!album_files::mediaFileVersion(path("IMG.HEIC")).contains("IMG.MOV"));
    }

    void sorting_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("sorted");
        // Compared character by character, IMG_10 would come before IMG_2. As numbers the order is
        // 2, 3, 10, and the lower-case img_3 takes its place among the others because case is
        // ignored.
        const QStringList numbers{"IMG_10.jpg", "IMG_2.jpg", "img_3.jpg"};
        const QStringList expected{"IMG_2.jpg", "img_3.jpg", "IMG_10.jpg"};
        QTest::newRow("C locale") << QLocale::c() << numbers << expected;
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << numbers << expected;
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << numbers << expected;
        QTest::newRow("case only") << QLocale::c() << QStringList{"b.jpg", "A.jpg", "a.png"}
                                   << QStringList{"A.jpg", "a.png", "b.jpg"};
        // The file name decides first, so m/IMG_0.jpg leads although its folder sorts after a. The
        // two equal names are then ordered by their full paths, a before z.
        QTest::newRow("same name, two folders") << QLocale::c()
                                                << QStringList{"z/IMG_1.jpg", "a/IMG_1.jpg", "m/IMG_0.jpg"}
                                                << QStringList{"m/IMG_0.jpg", "a/IMG_1.jpg", "z/IMG_1.jpg"};
        QTest::newRow("empty") << QLocale::c() << QStringList() << QStringList();
    }

    void sorting()
    {
        QFETCH(QLocale, locale);
        QFETCH(QStringList, names);
        QFETCH(QStringList, sorted);
        QStringList paths;
        for (const QString &name : names)
            paths << "/photos/" + name;
        // The collator arrives with nothing but its locale set, so the numeric order that the rows
        // expect has to come from sortMediaFiles itself.
        album_files::sortMediaFiles(paths, QCollator(locale));
        QStringList expected;
        for (const QString &name : sorted)
            expected << "/photos/" + name;
        QCOMPARE(paths, expected);
    }

    // Each row gives the files in list order, the pairing switch, and what must remain in the same
    // order. A video leaves only when the switch is on and a photo of a pairing type with the same
    // base name, case included, lies in the same folder. The case of the video's suffix does not
    // matter.
    void pairedVideosLeaveTheList_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("photo and its video") << QStringList{"IMG.jpg", "IMG.MOV", "other.mp4"} << true
                                             << QStringList{"IMG.jpg", "other.mp4"};
        QTest::newRow("heic and its video") << QStringList{"IMG.mov", "IMG.heic"} << true << QStringList{"IMG.heic"};
        QTest::newRow("heic, switch off") << QStringList{"IMG.heic", "IMG.mov"} << false
                                          << QStringList{"IMG.heic", "IMG.mov"};
        QTest::newRow("switch off") << QStringList{"IMG.jpg", "IMG.MOV"} << false << QStringList{"IMG.jpg", "IMG.MOV"};
        QTest::newRow("video without photo") << QStringList{"IMG.MOV", "x.png"} << true
                                             << QStringList{"IMG.MOV", "x.png"};
        QTest::newRow("base names differ in case") << QStringList{"img.jpg", "IMG.MOV"} << true
                                                   << QStringList{"img.jpg", "IMG.MOV"};
        QTest::newRow("photo in another folder") << QStringList{"sub/IMG.jpg", "IMG.MOV"} << true
                                                 << QStringList{"sub/IMG.jpg", "IMG.MOV"};
        QTest::newRow("not a photo the probe pairs") << QStringList{"IMG.png", "IMG.MOV"} << true
                                                     << QStringList{"IMG.png", "IMG.MOV"};
        // Only the mov leaves: the mkv stays in the list although it shares the photo's base name.
        QTest::newRow("other video types are candidates") << QStringList{"IMG.mkv", "IMG.jpg", "IMG.mov"} << true
                                                          << QStringList{"IMG.mkv", "IMG.jpg"};
        QTest::newRow("empty") << QStringList() << true << QStringList();
    }

    void pairedVideosLeaveTheList()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, switchOn);
        QFETCH(QStringList, kept);
        QString error;
        const QByteArray video = movie(MovieSpec(), &error);
        QVERIFY2(!video.isEmpty(), qPrintable(error));
        QVERIFY(QDir(m_dir.path()).mkpath("sub"));
        QStringList paths;
        for (const QString &name : files) {
            // JPEG bytes are the default for other names too, so IMG.png holds a valid photo and
            // it is its name that keeps it from pairing.
            QByteArray bytes = jpeg();
            if (name.endsWith("mov", Qt::CaseInsensitive) || name.endsWith("mp4", Qt::CaseInsensitive)) {
                bytes = video;
            } else if (name.endsWith("heic")) {
                PhotoSpec heicSpec;
                heicSpec.exifPixelSize = heicSpec.size; // a HEIF photo's shape comes from its Exif
                bytes = heic(heicSpec, &error);
                QVERIFY2(!bytes.isEmpty(), qPrintable(error));
            }
            QVERIFY(writeFile(path(name), bytes));
            paths << path(name);
        }
        QStringList expected;
        for (const QString &name : kept)
            expected << path(name);
        setSameNamePairingEnabled(switchOn);
        QCOMPARE(album_files::withoutPairedVideos(paths, {}), expected);
    }

    // The one-pass folder listing gives what per-file queries give, on a folder of ten thousand entries of
    // every kind: the same files in the same order, and the same version stamps.
    void listingMatchesPerFileQueries()
    {
        const QString folder = path("big");
        QVERIFY(QDir().mkpath(folder));
        static const char *const kPattern[] = {
            "IMG_%1.JPG", "IMG_%1.MOV", "IMG_%1.mov", "photo %1.png", "clip-%1.mp4", "x%1.heic", "x%1.Mp4",
            "notes %1.txt", ".hidden%1.jpg", "DSC%1.jpeg", "a.b.%1.jpg", "a.b.%1.mov", "live_%1.livp",
            "v%1.webm", "IMG_%1.AAE", "scan-%1.TIFF", "Screenshot %1.jpg", "img%1.gif", "no suffix %1", "%1.svg"};
        // The 20 patterns are used in turn, so 10000 files make 500 rounds.
        constexpr int kPerRound = int(sizeof(kPattern) / sizeof(kPattern[0]));
        constexpr int kFiles = 10000;
        for (int i = 0; i < kFiles; ++i) {
            // Names in one round share a number, which creates same-name groups such as IMG_2.JPG,
            // IMG_2.MOV and IMG_2.mov. For i = 21 the pattern is 21 % 20 = 1 and the number 21 /
            // 20 + 1 = 2, giving IMG_2.MOV.
            const QString name = QString::fromLatin1(kPattern[i % kPerRound]).arg(i / kPerRound + 1);
            // Sizes run from 1 to 97 bytes, so a version stamp taken from a neighbouring file
            // would normally show.
            QVERIFY(writeFile(QDir(folder).filePath(name), QByteArray(1 + i % 97, char(i))));
        }
        // Entries that are not plain files: a folder is left out, a link to a file is listed under its own
        // name (and counts as a same-name video), a broken link is not.
        QVERIFY(QDir().mkpath(QDir(folder).filePath("album.jpg")));
        QVERIFY(QFile::link(QDir(folder).filePath("IMG_1.JPG"), QDir(folder).filePath("linked.jpg")));
        QVERIFY(QFile::link(QDir(folder).filePath("gone.png"), QDir(folder).filePath("broken.png")));
        QVERIFY(QFile::link(QDir(folder).filePath("IMG_2.MOV"), QDir(folder).filePath("linked.mov")));

        // The reference: a directory iterator and one query per file, sorted by comparing names.
        QStringList expected;
        // Without QDir::Hidden the iterator passes over the .hidden names, and without
        // QDir::System it passes over the broken link, so the listing must leave out both.
        QDirIterator it(folder, QDir::Files | QDir::Readable);
        while (it.hasNext()) {
            it.next();
            const QString file = it.fileInfo().absoluteFilePath();
            if (supported_media::isImageFile(file) || supported_media::isVideoFile(file))
                expected << file;
        }
        QCollator collator(QLocale(QLocale::English));
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::sort(expected.begin(), expected.end(), [&collator](const QString &a, const QString &b) {
            const int c = collator.compare(QFileInfo(a).fileName(), QFileInfo(b).fileName());
            // IMG_1.MOV and IMG_1.mov are equal to a collator that ignores case. The full path
            // settles such ties; without it std::sort could leave them in either order and the
            // comparison below would not be stable.
            return c != 0 ? c < 0 : a < b;
        });
        QHash<QString, QString> expectedVersions;
        for (const QString &file : qAsConst(expected))
            expectedVersions.insert(file, album_files::mediaFileVersion(file));

        const album_files::FolderListing listing = album_files::listMediaFolder(folder, true, {});
        QCOMPARE(listing.error, 0);
        QCOMPARE(listing.files.size(), expected.size());
        QCOMPARE(listing.files, expected);
        for (const QString &file : qAsConst(expected))
            QCOMPARE(listing.versions.value(file), expectedVersions.value(file));
        // The loop above looks up expected files only; equal sizes also rule out stamps for files
        // that are not in the list.
        QCOMPARE(listing.versions.size(), expectedVersions.size());

        // Starting from the reversed list makes the sort do real work, including on the names that
        // differ in case alone.
        QStringList sorted = expected;
        std::reverse(sorted.begin(), sorted.end());
        album_files::sortMediaFiles(sorted, QCollator(QLocale(QLocale::English)));
        QCOMPARE(sorted, expected);

        // The trailing slash must not show up as a double slash in the listed paths, and false
        // must leave the versions out.
        const album_files::FolderListing plain = album_files::listMediaFolder(folder + "/", false, {});
        QCOMPARE(plain.files, expected);
        QVERIFY(plain.versions.isEmpty());

        // A flag cancelled before the call gives an empty list, whereas withoutPairedVideos hands
        // its input back when cancelled.
        const CancelFlag flag = makeCancelFlag();
        cancel(flag);
        QVERIFY(album_files::listMediaFolder(folder, true, flag).files.isEmpty());
        const album_files::FolderListing missing = album_files::listMediaFolder(path("missing"), true, {});
        QVERIFY(missing.files.isEmpty());
        // A folder that cannot be read is told from an empty one by the error field, which holds
        // the errno value and is 0 on success.
        QCOMPARE(missing.error, ENOENT);
    }

    // Linux names are bytes: each name is listed as a path that names the same bytes again, so that the file
    // is found, examined and listed by Qt under it; valid UTF-8 reads as itself.
    void namesKeepTheirBytes_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("text"); // how the name reads, when it is UTF-8
        QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9 \xf0\x9f\x93\xb7.png") << QString::fromUtf8("caf\xc3\xa9 \xf0\x9f\x93\xb7.png");
        QTest::newRow("bytes that are no UTF-8") << QByteArray("b\xff\xfe.jpg") << QString();
        QTest::newRow("Latin-1") << QByteArray("caf\xe9.png") << QString();
        QTest::newRow("a sequence cut short") << QByteArray("x\xe2\x82.png") << QString();
        QTest::newRow("an encoded surrogate") << QByteArray("\xed\xa0\x80.png") << QString();
        // The bytes C0 AF are a two-byte form of the slash, 2F. A lenient decoder would turn them
        // into a path separator and so name another file.
        QTest::newRow("an overlong slash") << QByteArray("\xc0\xaf.png") << QString();
    }

    void namesKeepTheirBytes()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, text);
        const QByteArray bytes = QFile::encodeName(m_dir.path()) + '/' + name;
        // The file is made with the system call so that its name reaches the disk without passing
        // through a QString. O_EXCL makes the call fail if the name already exists.
        const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "x", 1), ssize_t(1));
        QCOMPARE(::close(fd), 0);

        const album_files::FolderListing listing = album_files::listMediaFolder(m_dir.path(), true, {});
        QCOMPARE(listing.files.size(), 1);
        const QString listed = listing.files.first();
        // The round trip is the central check: encoding the listed path must give back exactly the
        // bytes used to create the file.
        QCOMPARE(QFile::encodeName(listed), bytes);
        if (!text.isEmpty())
            QCOMPARE(QFileInfo(listed).fileName(), text);
        QVERIFY(QFileInfo(listed).isFile());
        QCOMPARE(listing.versions.value(listed), album_files::mediaFileVersion(listed));
        // Qt's own directory listing must spell the name the same way, or paths from the two
        // sources would not compare equal.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QFileInfo(listed).fileName()});
        QVERIFY(QFile::remove(listed));
    }

    void cancelledListingIsUnchanged()
    {
        QString error;
        const QByteArray video = movie(MovieSpec(), &error);
        QVERIFY2(!video.isEmpty(), qPrintable(error));
        QVERIFY(writeFile(path("IMG.jpg"), jpeg()));
        QVERIFY(writeFile(path("IMG.mov"), video));
        const QStringList paths{path("IMG.jpg"), path("IMG.mov")};
        const CancelFlag flag = makeCancelFlag();
        // The same call with the flag still clear shows that these two files do pair, so the
        // unchanged list below is due to the cancelling.
        QCOMPARE(album_files::withoutPairedVideos(paths, flag), QStringList{path("IMG.jpg")});
        cancel(flag);
        QCOMPARE(album_files::withoutPairedVideos(paths, flag), paths);
    }
};

// The moc output is included below because the Q_OBJECT class is defined in a source file and not
// in a header.
QTEST_MAIN(TestAlbumFiles)
#include "tst_albumfiles.moc"
