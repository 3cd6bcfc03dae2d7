/*
 * Checks the suffix lists for images and videos and the way paths are sorted into image, video or
 * neither. The lists are compared whole, so a changed order fails as well as a missing entry. A
 * data table feeds one path at a time to a check that asks both questions of it.
 */
#include "media/supportedmedia.h"

#include <QtTest>

class TestSupportedMedia : public QObject
{
    Q_OBJECT
private slots:
    void listsInOrder();
    void classify_data();
    void classify();
};

void TestSupportedMedia::listsInOrder()
{
    QCOMPARE(supported_media::imageTypes(),
             QStringList({"png", "jpg", "jpeg", "bmp", "gif", "webp", "tif", "tiff", "svg", "livp", "heic", "heif",
                          "hif", "avif"}));
    QCOMPARE(supported_media::videoTypes(), QStringList({"mp4", "m4v", "mov", "mkv", "webm", "avi", "wmv"}));
    // The same list object on every call: callers keep references.
    QCOMPARE(&supported_media::imageTypes(), &supported_media::imageTypes());
}

void TestSupportedMedia::classify_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("image");
    QTest::addColumn<bool>("video");
    QTest::newRow("upper-case image suffix") << "/a/photo.JPEG" << true << false;
    QTest::newRow("mixed-case video suffix") << "/a/clip.Mp4" << false << true;
    QTest::newRow("no suffix") << "/a/README" << false << false;
    QTest::newRow("other suffix") << "/a/archive.tar.gz" << false << false;
    QTest::newRow("only the last suffix counts") << "/a/movie.mp4.png" << true << false;
    // The text after a leading dot counts as the suffix, so a file named just .heic is an image.
    QTest::newRow("dot file without suffix") << "/a/.heic" << true << false;
    // The dot belongs to the folder, so the file itself has no suffix.
    QTest::newRow("folder with a dot") << "/a.mov/picture" << false << false;
    QTest::newRow("hif") << "x.HIF" << true << false;
    QTest::newRow("wmv") << "x.wmv" << false << true;
}

void TestSupportedMedia::classify()
{
    QFETCH(QString, path);
    QFETCH(bool, image);
    QFETCH(bool, video);
    QCOMPARE(supported_media::isImageFile(path), image);
    QCOMPARE(supported_media::isVideoFile(path), video);
}

QTEST_GUILESS_MAIN(TestSupportedMedia)
#include "tst_supportedmedia.moc"
