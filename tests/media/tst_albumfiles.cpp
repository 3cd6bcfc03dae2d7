#include "media/albumfiles.h"
#include "media/samenamepairing.h"

#include "support/motionfixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace motionfixtures;

namespace {

QString ms(const QString &path)
{
    return QString::number(QFileInfo(path).lastModified().toMSecsSinceEpoch());
}

} // namespace

class TestAlbumFiles : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void init()
    {
        setSameNamePairingEnabled(true);
        QDir dir(m_dir.path());
        dir.removeRecursively();
        QVERIFY(dir.mkpath(m_dir.path()));
    }

    void versionOfOtherTypes()
    {
        QVERIFY(writeFile(path("a.png"), "12345"));
        QVERIFY(writeFile(path("a.mov"), "video"));
        QCOMPARE(album_files::mediaFileVersion(path("a.png")), "5|" + ms(path("a.png")));
        QCOMPARE(album_files::mediaFileVersion(path("a.mov")), "5|" + ms(path("a.mov")));
    }

    void versionOfPhotos()
    {
        QVERIFY(writeFile(path("IMG.jpg"), "photo"));
        const QString folderTime = ms(m_dir.path());
        QCOMPARE(album_files::mediaFileVersion(path("IMG.jpg")), "5|" + ms(path("IMG.jpg")) + "|" + folderTime);

        // Same-name videos enter in the order mov, MOV, Mov, mp4, MP4, Mp4, each under the spelling tried.
        QVERIFY(writeFile(path("IMG.Mp4"), "1"));
        QVERIFY(writeFile(path("IMG.Mov"), "22"));
        QVERIFY(writeFile(path("IMG.mov"), "333"));
        QCOMPARE(album_files::mediaFileVersion(path("IMG.jpg")),
                 "5|" + ms(path("IMG.jpg")) + "|" + ms(m_dir.path()) + "|IMG.mov|3|" + ms(path("IMG.mov"))
                     + "|IMG.Mov|2|" + ms(path("IMG.Mov")) + "|IMG.Mp4|1|" + ms(path("IMG.Mp4")));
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
        QVERIFY(setModified(path("IMG.MOV"), QDateTime::currentDateTime().addSecs(-50)));
        const QString touched = album_files::mediaFileVersion(path("IMG.HEIC"));
        QVERIFY(touched != paired);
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
        const QStringList numbers{"IMG_10.jpg", "IMG_2.jpg", "img_3.jpg"};
        const QStringList expected{"IMG_2.jpg", "img_3.jpg", "IMG_10.jpg"};
        QTest::newRow("C locale") << QLocale::c() << numbers << expected;
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << numbers << expected;
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << numbers << expected;
        QTest::newRow("case only") << QLocale::c() << QStringList{"b.jpg", "A.jpg", "a.png"}
                                   << QStringList{"A.jpg", "a.png", "b.jpg"};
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
        album_files::sortMediaFiles(paths, QCollator(locale));
        QStringList expected;
        for (const QString &name : sorted)
            expected << "/photos/" + name;
        QCOMPARE(paths, expected);
    }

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

    void cancelledListingIsUnchanged()
    {
        QString error;
        const QByteArray video = movie(MovieSpec(), &error);
        QVERIFY2(!video.isEmpty(), qPrintable(error));
        QVERIFY(writeFile(path("IMG.jpg"), jpeg()));
        QVERIFY(writeFile(path("IMG.mov"), video));
        const QStringList paths{path("IMG.jpg"), path("IMG.mov")};
        const CancelFlag flag = makeCancelFlag();
        QCOMPARE(album_files::withoutPairedVideos(paths, flag), QStringList{path("IMG.jpg")});
        cancel(flag);
        QCOMPARE(album_files::withoutPairedVideos(paths, flag), paths);
    }
};

QTEST_MAIN(TestAlbumFiles)
#include "tst_albumfiles.moc"
