#include "app/desktopfiles.h"

#include <QDirIterator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a trash tool reads from one entry: the origin path, decoded as the freedesktop trash format says
// (URL escapes over the bytes of the name; a relative path is relative to the top of the trash's volume),
// and whether the entry is well formed.
struct TrashEntry {
    bool wellFormed = false;
    QString path;
};

TrashEntry readTrashInfo(const QString &infoFile, const QString &topDirectory = QString())
{
    TrashEntry entry;
    QFile file(infoFile);
    if (!file.open(QIODevice::ReadOnly))
        return entry;
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.value(0) != "[Trash Info]")
        return entry;
    int paths = 0;
    bool dated = false;
    for (const QByteArray &line : lines.mid(1)) {
        if (line.isEmpty())
            continue;
        if (line.startsWith("Path=")) {
            const QByteArray value = line.mid(5);
            // Only escapes and characters a URL path may hold unescaped.
            for (int i = 0; i < value.size(); ++i) {
                const auto c = static_cast<unsigned char>(value.at(i));
                if (c == '%') {
                    if (i + 2 >= value.size() || !isxdigit(value.at(i + 1)) || !isxdigit(value.at(i + 2)))
                        return entry;
                } else if (c <= 0x20 || c >= 0x7f || c == '#' || c == '?') {
                    return entry;
                }
            }
            const QByteArray decoded = QByteArray::fromPercentEncoding(value);
            if (decoded.startsWith('/'))
                entry.path = QFile::decodeName(decoded);
            else if (!topDirectory.isEmpty())
                entry.path = topDirectory + QLatin1Char('/') + QFile::decodeName(decoded);
            else
                return entry;
            ++paths;
        } else if (line.startsWith("DeletionDate=")) {
            dated = QDateTime::fromString(QString::fromLatin1(line.mid(13)), Qt::ISODate).isValid();
        } else {
            return entry;
        }
    }
    entry.wellFormed = paths == 1 && dated;
    return entry;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString repeated(const QString &piece, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

int byteLength(const QString &name)
{
    return QFile::encodeName(name).size();
}

// The entries of one trash, as a trash tool lists them: entry file and the origin it names.
QHash<QString, QString> trashEntries(const QString &trash, const QString &topDirectory = QString())
{
    QHash<QString, QString> entries;
    QDirIterator it(trash + QStringLiteral("/info"), {QStringLiteral("*.trashinfo")}, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        const QString info = it.next();
        const TrashEntry entry = readTrashInfo(info, topDirectory);
        entries.insert(info, entry.wellFormed ? entry.path : QString());
    }
    return entries;
}

// Checks one trashed file as a trash tool sees it and puts it back the way such a tool restores: the file
// beside the entry goes to the origin the entry names. Returns the restored path, empty on any fault.
QString checkAndRestore(const QString &trash, const QString &original, const QByteArray &content,
                        const QString &topDirectory = QString())
{
    const QHash<QString, QString> entries = trashEntries(trash, topDirectory);
    const QString info = entries.key(original);
    if (info.isEmpty()) {
        qWarning("No entry names %s among %s", qPrintable(original), qPrintable(QStringList(entries.values()).join(" | ")));
        return QString();
    }
    const QString entryName = QFileInfo(info).fileName();
    if (byteLength(entryName) > 255 || !entryName.endsWith(QLatin1String(".trashinfo"))) {
        qWarning("Entry name %s", qPrintable(entryName));
        return QString();
    }
    const QString trashed = trash + QStringLiteral("/files/") + entryName.chopped(10);
    if (readFile(trashed) != content) {
        qWarning("The file beside the entry %s does not hold the file", qPrintable(info));
        return QString();
    }
    if (QFileInfo::exists(original) || !QFile::rename(trashed, original) || !QFile::remove(info))
        return QString();
    return original;
}

// A read-only drive, which a test cannot mount: access(2) answers EROFS for writing anywhere under one folder.
QByteArray &readOnlyFolder()
{
    static QByteArray folder;
    return folder;
}

int readOnlyDriveAccess(const char *path, int mode)
{
    const QByteArray checked(path);
    if ((mode & W_OK) && (checked == readOnlyFolder() || checked.startsWith(readOnlyFolder() + '/'))) {
        errno = EROFS;
        return -1;
    }
    return ::access(path, mode);
}

} // namespace

class TestDesktopFiles : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QString trash() const { return m_home.path() + QStringLiteral("/data/Trash"); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // A home of the test's own: its data folder holds the trash, on the file system of the files.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path() + "/data"));
    }

    void init() { qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path() + "/data")); }

    // Each name goes to the trash and comes back under its own name, through the entry alone: the whole
    // origin in Path= even where the trash had to give the file a shorter name of its own.
    void trashEntryRoundTrips_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QStringLiteral("photo.jpg");
        QTest::newRow("space") << QStringLiteral("tickets scan.jpg");
        QTest::newRow("escape-like") << QStringLiteral("tickets%20scan.jpg");
        QTest::newRow("percent sign") << QStringLiteral("Sale 100%.jpg");
        QTest::newRow("hash and question mark") << QStringLiteral("#1 what?.jpg");
        QTest::newRow("unicode") << QStringLiteral("Ferien in Zürich 東京 ☀.jpg");
        QTest::newRow("control characters") << QStringLiteral("tab\there\x01\x1f.jpg");
        QTest::newRow("reserved punctuation") << QStringLiteral("a&b=c+d;e,f@g$h!'(x)[y].jpg");
        QTest::newRow("line break") << QStringLiteral("two\nlines.jpg");
        QTest::newRow("no suffix") << QStringLiteral("README");
        QTest::newRow("hidden") << QStringLiteral(".hidden.png");
        // Longest name whose entry name (the name and ".trashinfo") still fits a 255-byte file name.
        QTest::newRow("245 bytes") << repeated(QStringLiteral("a"), 241) + QStringLiteral(".jpg");
        QTest::newRow("246 bytes") << repeated(QStringLiteral("a"), 242) + QStringLiteral(".jpg");
        QTest::newRow("255 bytes") << repeated(QStringLiteral("b"), 251) + QStringLiteral(".jpg");
        QTest::newRow("82 CJK characters") << repeated(QStringLiteral("東"), 82) + QStringLiteral(".jpg");
        QTest::newRow("85 CJK characters, 255 bytes") << repeated(QStringLiteral("京"), 85);
        QTest::newRow("four-byte characters, 255 bytes")
            << QStringLiteral("abc") + repeated(QStringLiteral("😀"), 62) + QStringLiteral(".jpg");
        QTest::newRow("long suffix, 255 bytes") << QStringLiteral("a.") + repeated(QStringLiteral("x"), 253);
        QTest::newRow("long hidden name, 255 bytes") << QStringLiteral(".") + repeated(QStringLiteral("z"), 254);
        QTest::newRow("percent signs, 255 bytes") << repeated(QStringLiteral("%"), 251) + QStringLiteral(".png");
    }

    void trashEntryRoundTrips()
    {
        QFETCH(QString, name);
        QVERIFY(byteLength(name) <= 255);
        QTemporaryDir folder(m_home.path() + QStringLiteral("/files-XXXXXX"));
        QVERIFY(folder.isValid());
        // A folder name with a space of its own: the whole path is escaped, not only the name.
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("my photos")));
        const QString path = folder.path() + QStringLiteral("/my photos/") + name;
        const QByteArray content = name.toUtf8();
        QVERIFY(writeFile(path, content));

        const desktop_files::TrashMove moved = desktop_files::moveToTrash(path);
        QVERIFY2(moved.ok, qPrintable(moved.error));
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(readFile(moved.trashedPath), content);
        QCOMPARE(moved.infoPath, trash() + QStringLiteral("/info/") + QFileInfo(moved.trashedPath).fileName()
                                     + QStringLiteral(".trashinfo"));
        QCOMPARE(checkAndRestore(trash(), path, content), path);
        QCOMPARE(readFile(path), content);
        // Nothing but entries beside the entries.
        const QStringList infoFiles = QDir(trash() + QStringLiteral("/info")).entryList(QDir::Files | QDir::Hidden);
        for (const QString &entry : infoFiles)
            QVERIFY2(entry.endsWith(QLatin1String(".trashinfo")), qPrintable(entry));
    }

    // Names that meet in the trash get names of their own there; each entry still names its own origin.
    void sameNamesKeepTheirOwnEntries_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("short") << QStringLiteral("IMG_0001.jpg");
        QTest::newRow("254 bytes") << repeated(QStringLiteral("東"), 83) + QStringLiteral(".jpgx");
    }

    void sameNamesKeepTheirOwnEntries()
    {
        QFETCH(QString, name);
        QTemporaryDir folder(m_home.path() + QStringLiteral("/same-XXXXXX"));
        QVERIFY(folder.isValid());
        QStringList paths;
        for (int i = 0; i < 3; ++i) {
            const QString sub = folder.path() + QStringLiteral("/camera %1").arg(i);
            QVERIFY(QDir().mkpath(sub));
            paths << sub + QLatin1Char('/') + name;
            QVERIFY(writeFile(paths.last(), QByteArray::number(i)));
        }
        QSet<QString> trashedNames;
        for (const QString &path : qAsConst(paths)) {
            const desktop_files::TrashMove moved = desktop_files::moveToTrash(path);
            QVERIFY2(moved.ok, qPrintable(moved.error));
            trashedNames.insert(moved.trashedPath);
        }
        QCOMPARE(trashedNames.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(checkAndRestore(trash(), paths.at(i), QByteArray::number(i)), paths.at(i));
    }

    // A file on another volume than the home goes to that volume's own trash at its top, whose entries name
    // the origin relative to that top.
    void fileOnAnotherVolumeUsesThatVolumesTrash()
    {
        struct stat home;
        struct stat shm;
        QVERIFY(::stat(QFile::encodeName(m_home.path()).constData(), &home) == 0);
        if (::stat("/dev/shm", &shm) != 0 || shm.st_dev == home.st_dev || ::access("/dev/shm", W_OK) != 0)
            QSKIP("No writable volume other than the home's (/dev/shm) on this machine");
        const QString volumeTrash = QStringLiteral("/dev/shm/.Trash-%1").arg(::geteuid());
        const bool trashExisted = QFileInfo::exists(volumeTrash);
        QTemporaryDir folder(QStringLiteral("/dev/shm/orvex-trash-test-XXXXXX"));
        QVERIFY(folder.isValid());
        const QString path = folder.path() + QStringLiteral("/") + repeated(QStringLiteral("東"), 82)
            + QStringLiteral(" 100%.jpg");
        QVERIFY(writeFile(path, "elsewhere"));

        QCOMPARE(desktop_files::trashRefusal(path), QString());
        const desktop_files::TrashMove moved = desktop_files::moveToTrash(path);
        QVERIFY2(moved.ok, qPrintable(moved.error));
        QVERIFY(moved.trashedPath.startsWith(volumeTrash + QStringLiteral("/files/")));
        QVERIFY(!readFile(moved.infoPath).contains("Path=/"));
        QCOMPARE(checkAndRestore(volumeTrash, path, "elsewhere", QStringLiteral("/dev/shm")), path);
        if (!trashExisted)
            QDir(volumeTrash).removeRecursively();
    }

    // Whatever stands in the way ends the attempt at once: the file stays as it was, no entry is left, and
    // the reason is given.
    void failureLeavesTheFile_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("reason");
        QTest::newRow("info folder is a file") << "info is a file" << "the trash folder cannot be written";
        QTest::newRow("files folder is a file") << "files is a file" << "the trash folder cannot be written";
        QTest::newRow("every name taken") << "names taken" << "the trash already holds too many files with this name";
        QTest::newRow("file gone") << "gone" << "the file is no longer there";
        QTest::newRow("info folder read-only") << "info read-only" << "the trash folder cannot be written";
        QTest::newRow("file on a read-only drive") << "file drive read-only" << "the drive is read-only";
        QTest::newRow("trash on a read-only drive") << "trash drive read-only" << "the drive is read-only";
    }

    void failureLeavesTheFile()
    {
        QFETCH(QString, obstacle);
        QFETCH(QString, reason);
        if (obstacle == QLatin1String("info read-only") && ::geteuid() == 0)
            QSKIP("Folder permissions do not bind the superuser");
        QTemporaryDir data(m_home.path() + QStringLiteral("/data-XXXXXX"));
        QVERIFY(data.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        const QString trashFolder = data.path() + QStringLiteral("/Trash");
        QVERIFY(QDir().mkpath(trashFolder));
        const QString name = repeated(QStringLiteral("東"), 82) + QStringLiteral(".jpg");
        QTemporaryDir folder(m_home.path() + QStringLiteral("/failing-XXXXXX"));
        QVERIFY(folder.isValid());
        const QString path = folder.path() + QLatin1Char('/') + name;
        if (obstacle != QLatin1String("gone"))
            QVERIFY(writeFile(path, "stays"));

        if (obstacle == QLatin1String("info is a file")) {
            QVERIFY(writeFile(trashFolder + QStringLiteral("/info"), ""));
        } else if (obstacle == QLatin1String("files is a file")) {
            QVERIFY(QDir().mkpath(trashFolder + QStringLiteral("/info")));
            QVERIFY(writeFile(trashFolder + QStringLiteral("/files"), ""));
        } else if (obstacle == QLatin1String("names taken")) {
            // The trash's names for this file: its own, shortened to fit, and a bounded number of numbered
            // ones, each shortened further to make room for its number.
            QVERIFY(QDir().mkpath(trashFolder + QStringLiteral("/info")));
            const QString stem = QFileInfo(name).completeBaseName();
            for (int i = 0; i < 1000; ++i) {
                const QString counter = i ? QStringLiteral(".%1").arg(i) : QString();
                QString kept = stem;
                while (byteLength(kept) > 245 - byteLength(counter) - 4)
                    kept.chop(1);
                const QString taken = kept + counter + QStringLiteral(".jpg.trashinfo");
                QVERIFY(writeFile(trashFolder + QStringLiteral("/info/") + taken, ""));
            }
        } else if (obstacle == QLatin1String("info read-only")) {
            QVERIFY(QDir().mkpath(trashFolder + QStringLiteral("/info")));
            QVERIFY(QFile::setPermissions(trashFolder + QStringLiteral("/info"),
                                          QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
        const auto writable = qScopeGuard([] { desktop_files::setTrashAccessForTesting(nullptr); });
        if (obstacle.endsWith(QLatin1String("drive read-only"))) {
            QVERIFY(QDir().mkpath(trashFolder + QStringLiteral("/info")));
            readOnlyFolder() = QFile::encodeName(
                QFileInfo(obstacle.startsWith(QLatin1String("file")) ? folder.path() : trashFolder).canonicalFilePath());
            desktop_files::setTrashAccessForTesting(readOnlyDriveAccess);
        }
        const QStringList entriesBefore = QDir(trashFolder + QStringLiteral("/info")).entryList(QDir::Files);

        const desktop_files::TrashMove moved = desktop_files::moveToTrash(path);
        QVERIFY(!moved.ok);
        QCOMPARE(moved.error, reason);
        if (obstacle != QLatin1String("gone"))
            QCOMPARE(readFile(path), QByteArray("stays"));
        QCOMPARE(QDir(trashFolder + QStringLiteral("/info")).entryList(QDir::Files), entriesBefore);
        if (obstacle == QLatin1String("info read-only"))
            QFile::setPermissions(trashFolder + QStringLiteral("/info"), QFileDevice::ReadOwner
                                      | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        else if (obstacle.endsWith(QLatin1String("drive read-only")))
            QCOMPARE(desktop_files::trashRefusal(path), reason);
        else if (obstacle != QLatin1String("gone"))
            QCOMPARE(desktop_files::trashRefusal(path).isEmpty(), obstacle == QLatin1String("names taken"));
    }

    // A move taken back: the file is where it was and its entry is gone.
    void restorePutsTheFileBack()
    {
        QTemporaryDir folder(m_home.path() + QStringLiteral("/restore-XXXXXX"));
        QVERIFY(folder.isValid());
        const QString path = folder.path() + QStringLiteral("/IMG_0002.MOV");
        QVERIFY(writeFile(path, "video"));
        const desktop_files::TrashMove moved = desktop_files::moveToTrash(path);
        QVERIFY2(moved.ok, qPrintable(moved.error));
        QString error;
        QVERIFY2(desktop_files::restoreFromTrash(moved, path, &error), qPrintable(error));
        QCOMPARE(readFile(path), QByteArray("video"));
        QVERIFY(!QFileInfo::exists(moved.infoPath));
        QVERIFY(!QFileInfo::exists(moved.trashedPath));

        // Never over a file that took the place meanwhile.
        const desktop_files::TrashMove again = desktop_files::moveToTrash(path);
        QVERIFY2(again.ok, qPrintable(again.error));
        QVERIFY(writeFile(path, "newcomer"));
        QVERIFY(!desktop_files::restoreFromTrash(again, path, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(readFile(path), QByteArray("newcomer"));
        QCOMPARE(readFile(again.trashedPath), QByteArray("video"));
        QVERIFY(QFileInfo::exists(again.infoPath));
    }
};

QTEST_GUILESS_MAIN(TestDesktopFiles)
#include "tst_desktopfiles.moc"
