// The run lock beside an installed bundle: the file its owner's copies and the update program open, and how a
// copy that another user starts from a shared install holds the lock through it.
#include "updatehelper/runlock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

int modeOf(const QString &path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

// An exclusive lock of the open file, as the update program takes it over its last checks and the swap.
bool lockExclusively(int fd)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

} // namespace

class RunLockTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_home;
    QString m_bundle;
    QByteArray m_savedHome;

    QString lockPath() const { return macupdate::runLockPath(m_bundle); }
    QString other() const { return m_dir.filePath(QStringLiteral("other")); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_home = QFileInfo(m_dir.path()).canonicalFilePath() + QStringLiteral("/home");
        m_bundle = m_home + QStringLiteral("/Applications/Orvex.app");
        QVERIFY(QDir().mkpath(m_bundle + QStringLiteral("/Contents/MacOS")));
        const QString copy = m_bundle + QStringLiteral("/Contents/MacOS/shared-copy");
        QVERIFY(QFile::copy(QStringLiteral(ORVEX_SHARED_COPY), copy));
        for (QString folder = QFileInfo(copy).path(); folder.startsWith(m_dir.path()); folder = QFileInfo(folder).path())
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        QCOMPARE(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
        m_savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(m_home));
    }
    void cleanupTestCase() { qputenv("HOME", m_savedHome); }
    void init()
    {
        QFile::remove(lockPath());
        QFile::remove(other());
        ::chmod(QFile::encodeName(QFileInfo(m_bundle).path()).constData(), 0755);
    }

    // The update program and the owner's copies create the file readable by every user, also under a strict
    // umask, and open up a file an earlier version made for its owner alone. What another user planted is
    // never followed or opened for locking: a link, a FIFO, a second name of another file.
    void ownerSide_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("locked");
        QTest::newRow("missing, umask 077") << "missing" << true;
        QTest::newRow("earlier version's 0600 file") << "0600" << true;
        QTest::newRow("link to another file") << "link" << false;
        QTest::newRow("FIFO") << "fifo" << false;
        QTest::newRow("second name of another file") << "hard link" << false;
    }
    void ownerSide()
    {
        QFETCH(QString, before);
        QFETCH(bool, locked);
        const QByteArray path = QFile::encodeName(lockPath());
        const QByteArray target = QFile::encodeName(other());
        if (before == QLatin1String("0600") || before == QLatin1String("link") || before == QLatin1String("hard link")) {
            const int fd = ::open(before == QLatin1String("0600") ? path.constData() : target.constData(),
                                  O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        if (before == QLatin1String("link"))
            QCOMPARE(::symlink(target.constData(), path.constData()), 0);
        if (before == QLatin1String("hard link"))
            QCOMPARE(::link(target.constData(), path.constData()), 0);
        if (before == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(path.constData(), 0644), 0);

        const mode_t savedMask = ::umask(077);
        const int exclusive = macupdate::lockOutCopies(m_bundle);
        const int shared = exclusive < 0 ? macupdate::holdRunLock(m_bundle) : -1;
        ::umask(savedMask);
        macupdate::releaseRunLock(exclusive);
        macupdate::releaseRunLock(shared);
        QCOMPARE(exclusive >= 0, locked);
        QCOMPARE(shared, -1);
        if (locked) {
            QCOMPARE(modeOf(lockPath()), 0644);
        } else if (before != QLatin1String("fifo")) {
            QCOMPARE(modeOf(other()), 0600);
            QCOMPARE(QFileInfo(other()).size(), 0);
        }
    }

    // A copy that another user starts from a shared install (the bundle readable, its folder not writable by
    // that user) holds the lock through the owner's file: it waits while the update program holds it
    // exclusively. It takes no lock where it could be held off by someone else: a file that others may write,
    // a link, or a folder that everyone may write.
    void anotherUsersCopy_data()
    {
        QTest::addColumn<QString>("lockFile");
        QTest::addColumn<bool>("waits");
        QTest::newRow("the owner's file") << "owner" << true;
        QTest::newRow("a file others may write") << "0666" << false;
        QTest::newRow("a link to the owner's file") << "link" << false;
        QTest::newRow("a folder everyone may write") << "open folder" << false;
    }
    void anotherUsersCopy()
    {
        QFETCH(QString, lockFile);
        QFETCH(bool, waits);
        const QString held = lockFile == QLatin1String("link") ? other() : lockPath();
        const int fd = ::open(QFile::encodeName(held).constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        auto closeLock = qScopeGuard([fd] { ::close(fd); });
        if (lockFile == QLatin1String("0666"))
            QCOMPARE(::fchmod(fd, 0666), 0);
        if (lockFile == QLatin1String("link"))
            QCOMPARE(::symlink(QFile::encodeName(other()).constData(), QFile::encodeName(lockPath()).constData()), 0);
        if (lockFile == QLatin1String("open folder"))
            QCOMPARE(::chmod(QFile::encodeName(QFileInfo(m_bundle).path()).constData(), 01777), 0);
        QVERIFY(lockExclusively(fd));

        QProcess copy;
        copy.start(QStringLiteral("/usr/bin/setpriv"),
                   {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups"),
                    m_bundle + QStringLiteral("/Contents/MacOS/shared-copy")});
        QVERIFY(copy.waitForStarted());
        auto endCopy = qScopeGuard([&copy] {
            copy.kill();
            copy.waitForFinished();
        });
        if (waits) {
            // It has the file open and its request waits; it goes on once the lock is let go.
            struct stat status;
            QCOMPARE(::fstat(fd, &status), 0);
            const QByteArray inode = ':' + QByteArray::number(quint64(status.st_ino));
            const auto waiting = [&] {
                QFile locks(QStringLiteral("/proc/locks"));
                if (!locks.open(QIODevice::ReadOnly))
                    return false;
                for (const QByteArray &line : locks.readAll().split('\n')) {
                    const QList<QByteArray> fields = line.simplified().split(' ');
                    if (fields.size() > 6 && fields.at(1) == "->" && fields.at(6).endsWith(inode))
                        return true;
                }
                return false;
            };
            QVERIFY2(QTest::qWaitFor(waiting, 30000), copy.readAllStandardError().constData());
            QVERIFY(copy.readAllStandardOutput().isEmpty());
            closeLock.dismiss();
            ::close(fd);
        }
        QVERIFY2(copy.waitForReadyRead(30000), copy.readAllStandardError().constData());
        QVERIFY(copy.readAllStandardOutput().startsWith("entered"));
        QFile::remove(lockPath());
    }
};

QTEST_GUILESS_MAIN(RunLockTest)
#include "tst_runlock.moc"
