// The file attributes a replacing file takes over from the file it replaces: every user attribute (the
// desktop's tags and rating) and the group, and what could not be set is named.

#include "media/platformfiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

QByteArray attribute(const QString &path, const char *name)
{
    const QByteArray native = QFile::encodeName(path);
    char value[256];
    const ssize_t size = ::getxattr(native.constData(), name, value, sizeof value);
    return size < 0 ? QByteArray() : QByteArray(value, int(size));
}

bool setAttribute(const QString &path, const char *name, const QByteArray &value)
{
    return ::setxattr(QFile::encodeName(path).constData(), name, value.constData(), size_t(value.size()), 0) == 0;
}

bool writeEmpty(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

} // namespace

class TestPlatformFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void copiesUserAttributesAndGroup();
    void namesWhatCouldNotBeSet();
    void nothingToCopyFromAMissingFile();

private:
    QTemporaryDir *m_dir = nullptr;
};

void TestPlatformFiles::init()
{
    // In the build folder, whose file system is the one a user's photos are on, rather than a temporary one
    // that may take no user attributes.
    m_dir = new QTemporaryDir(QCoreApplication::applicationDirPath() + QStringLiteral("/attributes-XXXXXX"));
    QVERIFY(m_dir->isValid());
}

void TestPlatformFiles::cleanup()
{
    delete m_dir;
    m_dir = nullptr;
}

void TestPlatformFiles::copiesUserAttributesAndGroup()
{
    const QString from = m_dir->filePath(QStringLiteral("old.png"));
    const QString to = m_dir->filePath(QStringLiteral("new.png"));
    QVERIFY(writeEmpty(from));
    QVERIFY(writeEmpty(to));
    if (!setAttribute(from, "user.xdg.tags", "harbour,dusk"))
        QSKIP(qPrintable(QStringLiteral("this file system takes no user attributes: ") + QString::fromLocal8Bit(strerror(errno))));
    QVERIFY(setAttribute(from, "user.baloo.rating", "8"));
    // A value with a zero byte in it, as binary attributes have.
    QVERIFY(setAttribute(from, "user.binary", QByteArray("a\0b", 3)));
    const struct group *other = ::getgrnam("nogroup");
    const bool root = ::geteuid() == 0 && other;
    if (root)
        QCOMPARE(::chown(QFile::encodeName(from).constData(), uid_t(-1), other->gr_gid), 0);

    const int fd = ::open(QFile::encodeName(to).constData(), O_RDWR);
    QVERIFY(fd >= 0);
    const platform_files::AttributeLosses losses = platform_files::copyAttributes(from, fd);
    ::close(fd);
    QVERIFY2(losses.isEmpty(), qPrintable(losses.attributes.join(QLatin1Char(' ')) + losses.group));
    QCOMPARE(attribute(to, "user.xdg.tags"), QByteArray("harbour,dusk"));
    QCOMPARE(attribute(to, "user.baloo.rating"), QByteArray("8"));
    QCOMPARE(attribute(to, "user.binary"), QByteArray("a\0b", 3));
    struct stat old;
    struct stat now;
    QCOMPARE(::stat(QFile::encodeName(from).constData(), &old), 0);
    QCOMPARE(::stat(QFile::encodeName(to).constData(), &now), 0);
    QCOMPARE(now.st_gid, old.st_gid);
    if (root)
        QCOMPARE(now.st_gid, other->gr_gid);
}

// A handle that takes no attributes (one opened only as a path): each user attribute is named, with the
// system's words for the log.
void TestPlatformFiles::namesWhatCouldNotBeSet()
{
    const QString from = m_dir->filePath(QStringLiteral("old.png"));
    const QString to = m_dir->filePath(QStringLiteral("new.png"));
    QVERIFY(writeEmpty(from));
    QVERIFY(writeEmpty(to));
    if (!setAttribute(from, "user.xdg.tags", "harbour"))
        QSKIP("this file system takes no user attributes");
    QVERIFY(setAttribute(from, "user.baloo.rating", "8"));
    const int fd = ::open(QFile::encodeName(to).constData(), O_PATH);
    QVERIFY(fd >= 0);
    const platform_files::AttributeLosses losses = platform_files::copyAttributes(from, fd);
    ::close(fd);
    QStringList names = losses.attributes;
    names.sort();
    QCOMPARE(names, QStringList({QStringLiteral("user.baloo.rating"), QStringLiteral("user.xdg.tags")}));
    QVERIFY(!losses.error.isEmpty());
    QVERIFY(losses.group.isEmpty());
}

void TestPlatformFiles::nothingToCopyFromAMissingFile()
{
    const QString to = m_dir->filePath(QStringLiteral("new.png"));
    QVERIFY(writeEmpty(to));
    const int fd = ::open(QFile::encodeName(to).constData(), O_RDWR);
    QVERIFY(fd >= 0);
    const platform_files::AttributeLosses losses = platform_files::copyAttributes(m_dir->filePath(QStringLiteral("gone.png")), fd);
    ::close(fd);
    QVERIFY(losses.isEmpty());
    QVERIFY(losses.error.isEmpty());
}

QTEST_MAIN(TestPlatformFiles)
#include "tst_platformfiles.moc"
