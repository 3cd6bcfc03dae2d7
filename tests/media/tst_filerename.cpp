/*
 * Tests the renaming of a media file together with the video that shares its base name, on real
 * files in a temporary folder. A file test creates its files with touch, calls file_rename or
 * platform_files, then compares the returned paths and error text with the folder listing from
 * entries, so a lost, extra or half-renamed file shows up. Failures that a real disk rarely gives
 * are produced by swapping the rename function through setRenameFunctionForTesting. The
 * replacements work on the shared variables failMarker and renameCalls, which a test must set
 * before it calls renameFile.
 */
#include "media/filerename.h"
#include "media/platformfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// WriteOnly truncates, so touching an existing name replaces its content. A failed QVERIFY returns
// from this helper only; the calling test runs on, although it is already recorded as failed.
void touch(const QString &path, const QByteArray &content = "x")
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QStringList entries(const QString &folder)
{
    // QDir::System makes broken symbolic links appear as well, and Hidden would reveal a leftover
    // dot file. The name order is case-sensitive: "A.MOV" comes before "A.jpg" because 'M' sorts
    // before 'j', and the expected lists follow that order.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Rename seams: fail every rename whose source or target path contains the marker text.
QString failMarker;
bool failMatchingRenames(const QString &from, const QString &to)
{
    // The marker is looked for in the whole path, so a leading slash, as in "/B.jpg", ties it to
    // the start of a file name. Testing both paths also blocks a rename away from a marked name.
    if (from.contains(failMarker) || to.contains(failMarker))
        return false;
    return QFile::rename(from, to);
}
// Counts the calls of failAfterFirstRename and is never reset there, so a test has to zero it
// first.
int renameCalls = 0;
bool failAfterFirstRename(const QString &from, const QString &to)
{
    // The increment comes first and happens on every call, while the real rename is reached on the
    // first call alone. Later calls return false without touching the disk.
    return ++renameCalls == 1 && QFile::rename(from, to);
}

// A case-insensitive volume on a case-sensitive one: the other spellings of a name are hard links to the same
// file, a name is taken while any spelling of it exists, and a rename takes every spelling of the source away.
QStringList spellings(const QString &path)
{
    const QFileInfo info(path);
    QStringList found;
    for (const QString &name : entries(info.absolutePath())) {
        // Only the file name is compared without case; the folder part is used as given. The
        // result includes the path itself if it exists.
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            found.append(info.absolutePath() + QLatin1Char('/') + name);
    }
    return found;
}
bool caseInsensitiveRename(const QString &from, const QString &to)
{
    // A direct rename from a.jpg to A.jpg is refused here, since a.jpg is itself a spelling of the
    // target. Going through a third name works: the first step removes both spellings, and the
    // second then finds the target free.
    if (!spellings(to).isEmpty() || !platform_files::renameNoReplace(from, to))
        return false;
    // The source name is already gone at this point, so what is found are its remaining hard
    // links. Removing them loses no data, because the renamed file still holds the content.
    for (const QString &twin : spellings(from))
        QFile::remove(twin);
    return true;
}

// A second name for the same file.
bool hardLink(const QString &existing, const QString &name)
{
    return ::link(QFile::encodeName(existing).constData(), QFile::encodeName(name).constData()) == 0;
}

} // namespace

class TestFileRename : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and each data row, also after a failure, so a
    // replaced rename function cannot leak into the next test.
    void cleanup() { file_rename::setRenameFunctionForTesting(nullptr); }

    void validation_data()
    {
        QTest::addColumn<QString>("name");
        // An empty error means that the name is accepted.
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << "" << "File name cannot be empty";
        QTest::newRow("blank") << " \t " << "File name cannot be empty";
        QTest::newRow("leading space") << " a.jpg" << "File name cannot start or end with a space";
        QTest::newRow("trailing tab") << "a.jpg\t" << "File name cannot start or end with a space";
        // Only the ends of the name are restricted, and a no-break space counts as a space there
        // even though it is not ASCII. The row "inner space" shows that spaces elsewhere are fine.
        QTest::newRow("trailing no-break space") << QString("a.jpg") + QChar(0x00A0)
                                                 << "File name cannot start or end with a space";
        QTest::newRow("dot") << "." << "Invalid file name";
        QTest::newRow("dot dot") << ".." << "Invalid file name";
        QTest::newRow("colon") << "a:b.jpg" << "File name contains invalid characters";
        QTest::newRow("slash") << "a/b.jpg" << "File name contains invalid characters";
        QTest::newRow("backslash") << "a\\b.jpg" << "File name contains invalid characters";
        QTest::newRow("quote") << "a\"b.jpg" << "File name contains invalid characters";
        QTest::newRow("pipe") << "a|b.jpg" << "File name contains invalid characters";
        // The literal is split because a hex escape takes every hex digit that follows: unsplit,
        // "\x01b" would be read as one character, 0x1B, and the b would be lost.
        QTest::newRow("inner control") << "a\x01" "b.jpg" << "File name contains invalid characters";
        // Just "." and ".." are reserved as directory entries; three dots make an ordinary file
        // name.
        QTest::newRow("three dots") << "..." << "";
        QTest::newRow("inner space") << "holiday 2024.jpg" << "";
        QTest::newRow("unicode") << QString::fromUtf8("照片 é.jpg") << "";
        // A Linux file name holds at most 255 bytes; a CJK character takes three of them.
        QTest::newRow("255 bytes") << QString(251, QLatin1Char('n')) + ".jpg" << "";
        // 252 letters plus the 4 bytes of ".jpg" make 256, one more than fits; the row above has
        // 251 + 4 = 255.
        QTest::newRow("256 bytes") << QString(252, QLatin1Char('n')) + ".jpg" << "File name is too long";
        // The limit counts UTF-8 bytes, not characters: 85 x 3 = 255 just fits, while 86 x 3 = 258
        // does not, although 86 characters look harmless.
        QTest::newRow("85 CJK characters") << QString(85, QChar(0x6771)) << "";
        QTest::newRow("86 CJK characters") << QString(86, QChar(0x6771)) << "File name is too long";
    }

    void validation()
    {
        QFETCH(QString, name);
        QFETCH(QString, error);
        // A sentinel: finding it unchanged after a valid name proves that success does not write
        // to the error text, not even to clear it.
        QString text = QStringLiteral("untouched");
        QCOMPARE(file_rename::validateFileName(name, &text), error.isEmpty());
        QCOMPARE(text, error.isEmpty() ? QStringLiteral("untouched") : error);
        // The error pointer is optional, and the verdict must be the same without it.
        QCOMPARE(file_rename::validateFileName(name, nullptr), error.isEmpty());
    }

    void pairedVideoLookup_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("photo");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lower mov") << QStringList{"A.jpg", "A.mov"} << "A.jpg" << "A.mov";
        QTest::newRow("upper MOV") << QStringList{"A.jpg", "A.MOV"} << "A.jpg" << "A.MOV";
        QTest::newRow("mixed Mov") << QStringList{"A.jpg", "A.Mov"} << "A.jpg" << "A.Mov";
        QTest::newRow("mixed Mp4") << QStringList{"A.jpg", "A.Mp4"} << "A.jpg" << "A.Mp4";
        // The kind of video decides before the case of its suffix: a mixed-case Mov still wins
        // over a lower-case mp4.
        QTest::newRow("mov before mp4") << QStringList{"A.jpg", "A.mp4", "A.Mov"} << "A.jpg" << "A.Mov";
        // Within one kind the all-capitals spelling is preferred to a mixed one, so the choice
        // does not depend on the order of the directory listing.
        QTest::newRow("MP4 before Mp4") << QStringList{"A.jpg", "A.Mp4", "A.MP4"} << "A.jpg" << "A.MP4";
        QTest::newRow("any photo suffix") << QStringList{"A.png", "A.mov"} << "A.png" << "A.mov";
        QTest::newRow("video has none") << QStringList{"A.mov", "A.mp4"} << "A.mov" << "";
        // Suffixes match in any case, but base names must match exactly: "a" is not "A".
        QTest::newRow("other base name") << QStringList{"A.jpg", "a.mov"} << "A.jpg" << "";
        QTest::newRow("no video") << QStringList{"A.jpg", "A.mkv"} << "A.jpg" << "";
        // Only the last suffix is cut off, so the base is "A.b" and not "A".
        QTest::newRow("dotted base") << QStringList{"A.b.jpg", "A.b.mov"} << "A.b.jpg" << "A.b.mov";
    }

    void pairedVideoLookup()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, photo);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        for (const QString &name : files)
            touch(dir.filePath(name));
        QCOMPARE(file_rename::pairedVideoPath(dir.filePath(photo)),
                 expected.isEmpty() ? QString() : QFileInfo(dir.filePath(expected)).absoluteFilePath());
        QVERIFY(file_rename::pairedVideoPath(dir.filePath("missing.jpg")).isNull());
        // A folder with a photo-like name gets no partner even with a matching video beside it,
        // because the lookup starts from regular files only.
        QDir(dir.path()).mkdir("folder.jpg");
        touch(dir.filePath("folder.mov"));
        QVERIFY(file_rename::pairedVideoPath(dir.filePath("folder.jpg")).isNull());
    }

    void renamesPhotoWithItsVideo_data()
    {
        QTest::addColumn<QString>("video");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("newVideo");
        QTest::newRow("MOV keeps its case") << "IMG_1.MOV" << "Beach.jpg" << "Beach.MOV";
        QTest::newRow("Mov partner") << "IMG_1.Mov" << "Beach.jpg" << "Beach.Mov";
        // The photo takes the whole new name including its suffix, whereas the video takes over
        // just the base and keeps its own suffix, letter case included: Beach.jpeg goes with
        // Beach.Mp4.
        QTest::newRow("Mp4 partner") << "IMG_1.Mp4" << "Beach.jpeg" << "Beach.Mp4";
        QTest::newRow("new suffix, new base") << "IMG_1.mov" << "Beach.JPG" << "Beach.mov";
    }

    void renamesPhotoWithItsVideo()
    {
        QFETCH(QString, video);
        QFETCH(QString, newName);
        QFETCH(QString, newVideo);
        QTemporaryDir dir;
        touch(dir.filePath("IMG_1.jpg"), "photo");
        touch(dir.filePath(video), "video");
        const auto result = file_rename::renameFile(dir.filePath("IMG_1.jpg"), newName);
        QVERIFY2(result.ok, qPrintable(result.error));
        QVERIFY(result.error.isNull());
        QCOMPARE(result.newPath, QFileInfo(dir.filePath(newName)).absoluteFilePath());
        QCOMPARE(result.pairedOldPath, QFileInfo(dir.filePath(video)).absoluteFilePath());
        QCOMPARE(result.pairedNewPath, QFileInfo(dir.filePath(newVideo)).absoluteFilePath());
        // Sorted because capitals come first in the listing: Beach.MOV precedes Beach.jpg.
        // Comparing the full listing also proves that the old names are gone and no intermediate
        // file stays behind.
        QStringList expected{newName, newVideo};
        expected.sort();
        QCOMPARE(entries(dir.path()), expected);
    }

    // With only the photo's suffix changing, the video's new name would equal its present one. The
    // video is still reported in pairedOldPath, and a null pairedNewPath says that it did not
    // move.
    void sameBaseNameLeavesVideoAlone()
    {
        QTemporaryDir dir;
        touch(dir.filePath("IMG_1.jpg"));
        touch(dir.filePath("IMG_1.MOV"));
        const auto result = file_rename::renameFile(dir.filePath("IMG_1.jpg"), "IMG_1.JPG");
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.pairedOldPath, QFileInfo(dir.filePath("IMG_1.MOV")).absoluteFilePath());
        QVERIFY(result.pairedNewPath.isNull());
        QCOMPARE(entries(dir.path()), (QStringList{"IMG_1.JPG", "IMG_1.MOV"}));
    }

    // The pairing works in one direction: renaming a photo takes its video along, but renaming the
    // video leaves the photo where it is and reports no partner.
    void videoIsRenamedAlone()
    {
        QTemporaryDir dir;
        touch(dir.filePath("IMG_1.jpg"));
        touch(dir.filePath("IMG_1.mov"));
        const auto result = file_rename::renameFile(dir.filePath("IMG_1.mov"), "Clip.mov");
        QVERIFY2(result.ok, qPrintable(result.error));
        QVERIFY(result.pairedOldPath.isNull());
        QVERIFY(result.pairedNewPath.isNull());
        QCOMPARE(entries(dir.path()), (QStringList{"Clip.mov", "IMG_1.jpg"}));
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing source") << QStringList{"B.jpg"} << "A.jpg" << "C.jpg" << "Source file does not exist";
        QTest::newRow("invalid name") << QStringList{"A.jpg"} << "A.jpg" << "x:y.jpg"
                                      << "File name contains invalid characters";
        QTest::newRow("trailing tab") << QStringList{"A.jpg"} << "A.jpg" << "B.jpg\t"
                                      << "File name cannot start or end with a space";
        QTest::newRow("dot dot") << QStringList{"A.jpg"} << "A.jpg" << ".." << "Invalid file name";
        QTest::newRow("empty") << QStringList{"A.jpg"} << "A.jpg" << "" << "File name cannot be empty";
        QTest::newRow("unchanged") << QStringList{"A.jpg"} << "A.jpg" << "A.jpg" << "The name is unchanged";
        QTest::newRow("target taken") << QStringList{"A.jpg", "B.jpg"} << "A.jpg" << "B.jpg"
                                      << "A file with that name already exists";
        // The wanted name belongs to the photo's own partner. It counts as taken like any other
        // file, otherwise the photo would overwrite its video.
        QTest::newRow("target is the video") << QStringList{"A.jpg", "A.mov"} << "A.jpg" << "A.mov"
                                             << "A file with that name already exists";
        // B.jpg itself is free, but the partner would need B.MOV. The whole rename is refused, so
        // the pair is never split.
        QTest::newRow("video name taken") << QStringList{"A.jpg", "A.MOV", "B.MOV"} << "A.jpg" << "B.jpg"
                                          << "The paired video name already exists";
    }

    void refusals()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, source);
        QFETCH(QString, newName);
        QFETCH(QString, error);
        QTemporaryDir dir;
        // Each file holds its own name as content, so the loop at the end detects an overwritten
        // or exchanged file even when the listing looks right.
        for (const QString &name : files)
            touch(dir.filePath(name), name.toUtf8());
        const auto result = file_rename::renameFile(dir.filePath(source), newName);
        QVERIFY(!result.ok);
        QCOMPARE(result.error, error);
        // A null newPath tells the caller that the photo is still at its old path.
        QVERIFY(result.newPath.isNull());
        files.sort();
        QCOMPARE(entries(dir.path()), files);
        for (const QString &name : files) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), name.toUtf8());
        }
    }

    void danglingLinkOccupiesTarget()
    {
        QTemporaryDir dir;
        touch(dir.filePath("A.jpg"));
        // B.jpg becomes a link to a path that does not exist. A plain exists() follows the link
        // and answers false, so the check for a free name has to look at the link itself.
        QVERIFY(QFile::link(dir.filePath("nowhere"), dir.filePath("B.jpg")));
        const auto result = file_rename::renameFile(dir.filePath("A.jpg"), "B.jpg");
        QCOMPARE(result.error, QStringLiteral("A file with that name already exists"));
        QVERIFY(QFileInfo::exists(dir.filePath("A.jpg")));
    }

    void fileRenameFailureChangesNothing()
    {
        QTemporaryDir dir;
        touch(dir.filePath("A.jpg"));
        touch(dir.filePath("A.mov"));
        // Matches the photo's target but not B.mov, so the very first step fails.
        failMarker = QStringLiteral("/B.jpg");
        file_rename::setRenameFunctionForTesting(failMatchingRenames);
        const auto result = file_rename::renameFile(dir.filePath("A.jpg"), "B.jpg");
        QVERIFY(!result.ok);
        QCOMPARE(result.error,
                 QStringLiteral("Could not rename the file. Check permissions and whether it is in use."));
        QVERIFY(result.newPath.isNull());
        // The planned video path is filled in although nothing was moved, so a set pairedNewPath
        // is no sign of success; ok is.
        QCOMPARE(result.pairedNewPath, QFileInfo(dir.filePath("B.mov")).absoluteFilePath());
        QCOMPARE(entries(dir.path()), (QStringList{"A.jpg", "A.mov"}));
    }

    void videoFailureRollsBackThePhoto()
    {
        QTemporaryDir dir;
        touch(dir.filePath("A.jpg"));
        touch(dir.filePath("A.MOV"));
        // Matches the video alone. The photo's rename to B.jpg and the way back to A.jpg both
        // pass, which leaves the roll-back as the thing under test.
        failMarker = QStringLiteral(".MOV");
        file_rename::setRenameFunctionForTesting(failMatchingRenames);
        const auto result = file_rename::renameFile(dir.filePath("A.jpg"), "B.jpg");
        QVERIFY(!result.ok);
        QCOMPARE(result.error,
                 QStringLiteral("Could not rename the paired video. Check permissions and whether it is in use."));
        QVERIFY(result.newPath.isNull());
        QCOMPARE(result.pairedOldPath, QFileInfo(dir.filePath("A.MOV")).absoluteFilePath());
        QCOMPARE(result.pairedNewPath, QFileInfo(dir.filePath("B.MOV")).absoluteFilePath());
        QCOMPARE(entries(dir.path()), (QStringList{"A.MOV", "A.jpg"}));
    }

    void failedRollBackTellsWhereThePhotoIs()
    {
        QTemporaryDir dir;
        touch(dir.filePath("A.jpg"));
        touch(dir.filePath("A.mov"));
        renameCalls = 0;
        file_rename::setRenameFunctionForTesting(failAfterFirstRename);
        const auto result = file_rename::renameFile(dir.filePath("A.jpg"), "B.jpg");
        // The three calls are the photo to its new name, the video, and the photo back. The first
        // succeeds and the other two fail, so the photo stays at B.jpg.
        QCOMPARE(renameCalls, 3);
        QVERIFY(!result.ok);
        QVERIFY(result.error.contains(QStringLiteral("keeps its new name")));
        // The one failure here that still sets newPath: with ok false, it tells the caller where
        // the photo now is.
        QCOMPARE(result.newPath, QFileInfo(dir.filePath("B.jpg")).absoluteFilePath());
        QVERIFY(QFileInfo(result.newPath).isFile());
        QCOMPARE(entries(dir.path()), (QStringList{"A.mov", "B.jpg"}));
    }

    void caseOnlyRenameOnCaseInsensitiveVolume()
    {
        QTemporaryDir dir;
        touch(dir.filePath("a.jpg"), "photo");
        // The hard link plays the second spelling under which a case-insensitive volume would also
        // find the file, so the target seems to exist and is the same file as the source.
        QVERIFY(hardLink(dir.filePath("a.jpg"), dir.filePath("A.jpg")));
        file_rename::setRenameFunctionForTesting(caseInsensitiveRename);
        const auto result = file_rename::renameFile(dir.filePath("a.jpg"), "A.jpg");
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.newPath, QFileInfo(dir.filePath("A.jpg")).absoluteFilePath());
        QCOMPARE(entries(dir.path()), QStringList{"A.jpg"});
        QFile renamed(result.newPath);
        QVERIFY(renamed.open(QIODevice::ReadOnly));
        QCOMPARE(renamed.readAll(), QByteArray("photo"));
    }

    void otherLinkToTheFileOccupiesTarget()
    {
        QTemporaryDir dir;
        touch(dir.filePath("a.jpg"), "photo");
        // Same file again, but under a name that differs in more than case, so it must count as
        // taken. POSIX rename() between two links to one file reports success and does nothing,
        // which would leave both names in place.
        QVERIFY(hardLink(dir.filePath("a.jpg"), dir.filePath("b.jpg")));
        const auto result = file_rename::renameFile(dir.filePath("a.jpg"), "b.jpg");
        QVERIFY(!result.ok);
        QCOMPARE(result.error, QStringLiteral("A file with that name already exists"));
        QVERIFY(result.newPath.isNull());
        QCOMPARE(entries(dir.path()), (QStringList{"a.jpg", "b.jpg"}));
    }

    void noReplacePrimitive()
    {
        QTemporaryDir dir;
        touch(dir.filePath("a"), "a");
        touch(dir.filePath("b"), "b");
        // Shared by the three calls below, so each must set it anew: TargetExists, then Other for
        // a missing source, then back to None on success.
        platform_files::RenameFailure failure = platform_files::RenameFailure::None;
        QString error;
        QVERIFY(!platform_files::renameNoReplace(dir.filePath("a"), dir.filePath("b"), &failure, &error));
        QCOMPARE(int(failure), int(platform_files::RenameFailure::TargetExists));
        QVERIFY(!error.isEmpty());
        QVERIFY(!platform_files::renameNoReplace(dir.filePath("missing"), dir.filePath("c"), &failure));
        QCOMPARE(int(failure), int(platform_files::RenameFailure::Other));
        QVERIFY(platform_files::renameNoReplace(dir.filePath("a"), dir.filePath("c"), &failure));
        QCOMPARE(int(failure), int(platform_files::RenameFailure::None));
        QCOMPARE(entries(dir.path()), (QStringList{"b", "c"}));
        // The refused rename must not have altered the existing target either.
        QFile b(dir.filePath("b"));
        QVERIFY(b.open(QIODevice::ReadOnly));
        QCOMPARE(b.readAll(), QByteArray("b"));
    }

    void videoAppearingAtItsNewNameIsNotReplaced()
    {
        QTemporaryDir dir;
        touch(dir.filePath("A.jpg"), "photo");
        touch(dir.filePath("A.mov"), "video");
        failMarker = dir.filePath("B.mov"); // here: the path where another file appears after the checks
        file_rename::setRenameFunctionForTesting([](const QString &from, const QString &to) {
            // The other file is created just before the video's rename, when the checks for free
            // names are already over. Only a rename that refuses to replace can still protect it.
            // The roll-back of the photo has another target and passes through unhindered.
            if (to == failMarker)
                touch(to, "intruder");
            return platform_files::renameNoReplace(from, to);
        });
        const auto result = file_rename::renameFile(dir.filePath("A.jpg"), "B.jpg");
        QVERIFY(!result.ok);
        QCOMPARE(result.error,
                 QStringLiteral("Could not rename the paired video. Check permissions and whether it is in use."));
        QCOMPARE(entries(dir.path()), (QStringList{"A.jpg", "A.mov", "B.mov"}));
        QFile intruder(dir.filePath("B.mov"));
        QVERIFY(intruder.open(QIODevice::ReadOnly));
        QCOMPARE(intruder.readAll(), QByteArray("intruder"));
    }

    void unicodeNamesStayBytes()
    {
        QTemporaryDir dir;
        // The same visible letter in two encodings: here é is one code point (C3 A9), in the new
        // name it is an e followed by a combining accent (CC 81). Neither the photo's name nor the
        // one derived for the video may be normalised, or the lookups below would miss on a volume
        // that compares bytes.
        const QString composed = QString::fromUtf8("Caf\xC3\xA9.jpg");
        touch(dir.filePath(composed));
        touch(dir.filePath(QString::fromUtf8("Caf\xC3\xA9.mov")));
        const QString decomposed = QString::fromUtf8("Cafe\xCC\x81-2.jpg");
        const auto result = file_rename::renameFile(dir.filePath(composed), decomposed);
        QVERIFY2(result.ok, qPrintable(result.error));
        QVERIFY(QFileInfo::exists(dir.filePath(decomposed)));
        QVERIFY(QFileInfo::exists(dir.filePath(QString::fromUtf8("Cafe\xCC\x81-2.mov"))));
    }
};

QTEST_GUILESS_MAIN(TestFileRename)
#include "tst_filerename.moc"
