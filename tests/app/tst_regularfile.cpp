#include "app/regularfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray name(const QString &path)
{
    return QFile::encodeName(path);
}

// The file's access and modification times as they are now.
bool fileTimes(const QString &path, timespec times[2])
{
    struct stat info;
    if (::stat(name(path).constData(), &info) != 0)
        return false;
    times[0] = info.st_atim;
    times[1] = info.st_mtim;
    return true;
}

// The file's change time as the kernel keeps it, in nanoseconds; -1 without a file.
qint64 changeTimeNs(const QString &path)
{
    struct stat info;
    if (::stat(name(path).constData(), &info) != 0)
        return -1;
    return qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
}

} // namespace

class TestRegularFile : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString &file) const { return m_dir->filePath(file); }

    // The kernel stamps change times from a clock that moves in steps of a few milliseconds: what changes a
    // file after this has returned gets a later change time than any stamp taken before.
    void waitForTheFileClock(const QString &file)
    {
        const qint64 changed = changeTimeNs(file);
        QVERIFY(changed >= 0);
        const QString probe = path(QStringLiteral("clock probe"));
        QTRY_VERIFY_WITH_TIMEOUT(writeBytes(probe, "tick") && changeTimeNs(probe) > changed, 5000);
    }

private slots:
    // A fresh folder for each test row.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // What a document's stamp tells apart: every way another program can put another version at the path, and
    // nothing at all when nothing happened. "link" rows show the document through a symbolic link.
    void documentStampSeesAnotherVersion_data()
    {
        QTest::addColumn<bool>("throughLink");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("differs");
        QTest::newRow("unchanged") << false << QString() << false;
        QTest::newRow("unchanged, through a link") << true << QString() << false;
        QTest::newRow("rewritten, same size, modification time put back") << false << QStringLiteral("restore") << true;
        QTest::newRow("a new file renamed over it") << false << QStringLiteral("rename") << true;
        QTest::newRow("replaced by a link to another file") << false << QStringLiteral("link") << true;
        QTest::newRow("the file the link names rewritten") << true << QStringLiteral("target") << true;
        QTest::newRow("the file the link names rewritten, time put back") << true << QStringLiteral("target restore")
                                                                         << true;
    }

    void documentStampSeesAnotherVersion()
    {
        QFETCH(bool, throughLink);
        QFETCH(QString, change);
        QFETCH(bool, differs);
        const QString document = path(QStringLiteral("photo.png"));
        const QString named = path(QStringLiteral("named.png"));
        const QByteArray first(4096, 'a');
        const QByteArray second(4096, 'b');
        if (throughLink) {
            QVERIFY(writeBytes(named, first));
            QCOMPARE(::symlink(name(named).constData(), name(document).constData()), 0);
        } else {
            QVERIFY(writeBytes(document, first));
        }
        const regular_file::Stamp before = regular_file::documentStamp(document);
        QCOMPARE(before.size, qint64(first.size()));
        QCOMPARE(before.linkInode != 0, throughLink);
        waitForTheFileClock(throughLink ? named : document);

        if (change == QLatin1String("restore") || change == QLatin1String("target restore")) {
            // As a copying tool that keeps times does it: same size, other bytes, the old times put back.
            const QString file = change == QLatin1String("restore") ? document : named;
            timespec times[2];
            QVERIFY(fileTimes(file, times));
            QVERIFY(writeBytes(file, second));
            QCOMPARE(::utimensat(AT_FDCWD, name(file).constData(), times, 0), 0);
            timespec after[2];
            QVERIFY(fileTimes(file, after));
            QCOMPARE(after[1].tv_sec, times[1].tv_sec);
            QCOMPARE(after[1].tv_nsec, times[1].tv_nsec);
        } else if (change == QLatin1String("rename")) {
            const QString beside = document + QStringLiteral(".sync");
            QVERIFY(writeBytes(beside, second));
            QCOMPARE(std::rename(name(beside).constData(), name(document).constData()), 0);
        } else if (change == QLatin1String("link")) {
            const QString other = path(QStringLiteral("other.png"));
            QVERIFY(writeBytes(other, second));
            QVERIFY(QFile::remove(document));
            QCOMPARE(::symlink(name(other).constData(), name(document).constData()), 0);
        } else if (change == QLatin1String("target")) {
            QVERIFY(writeBytes(named, second + second));
        }

        const regular_file::Stamp after = regular_file::documentStamp(document);
        QVERIFY(after.size >= 0);
        QCOMPARE(after != before, differs);
        QVERIFY(after == regular_file::documentStamp(document));
        if (change == QLatin1String("link"))
            QVERIFY(after.linkInode != 0);
    }

    // The plain stamp keeps following links, as configuration files want, and sees a same-size rewrite whose
    // modification time was put back. Of a plain file, both stamps are the same.
    void plainStampFollowsLinks()
    {
        const QString file = path(QStringLiteral("settings.ini"));
        const QString link = path(QStringLiteral("settings link.ini"));
        QVERIFY(writeBytes(file, QByteArray(100, 'a')));
        QCOMPARE(::symlink(name(file).constData(), name(link).constData()), 0);
        QVERIFY(regular_file::stamp(link) == regular_file::stamp(file));
        QCOMPARE(regular_file::stamp(link).linkInode, quint64(0));
        QVERIFY(regular_file::documentStamp(file) == regular_file::stamp(file));
        QVERIFY(regular_file::documentStamp(link) != regular_file::stamp(file));

        const regular_file::Stamp before = regular_file::stamp(file);
        waitForTheFileClock(file);
        timespec times[2];
        QVERIFY(fileTimes(file, times));
        QVERIFY(writeBytes(file, QByteArray(100, 'b')));
        QCOMPARE(::utimensat(AT_FDCWD, name(file).constData(), times, 0), 0);
        QVERIFY(regular_file::stamp(file) != before);
    }

    // No regular file at the path, through a link or not: no stamp.
    void nothingToStamp()
    {
        const QString missing = path(QStringLiteral("missing.png"));
        QCOMPARE(regular_file::documentStamp(missing).size, qint64(-1));
        QCOMPARE(regular_file::documentStamp(QString()).size, qint64(-1));
        const QString dangling = path(QStringLiteral("dangling.png"));
        QCOMPARE(::symlink(name(missing).constData(), name(dangling).constData()), 0);
        QCOMPARE(regular_file::documentStamp(dangling).size, qint64(-1));
        const QString toFolder = path(QStringLiteral("folder.png"));
        QCOMPARE(::symlink(name(m_dir->path()).constData(), name(toFolder).constData()), 0);
        QCOMPARE(regular_file::documentStamp(toFolder).size, qint64(-1));
        QCOMPARE(regular_file::documentStamp(m_dir->path()).size, qint64(-1));
    }
};

QTEST_GUILESS_MAIN(TestRegularFile)
#include "tst_regularfile.moc"
