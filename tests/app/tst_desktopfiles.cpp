#include "app/desktopfiles.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What a trash tool reads from one entry: the origin path, decoded as the freedesktop trash format says
// (URL escapes over the bytes of the name), and whether the entry is well formed.
struct TrashEntry {
    bool wellFormed = false;
    QString path;
};

TrashEntry readTrashInfo(const QString &infoFile)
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
            entry.path = QFile::decodeName(QByteArray::fromPercentEncoding(value));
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

} // namespace

class TestDesktopFiles : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // A home of the test's own: its data folder holds the trash, on the file system of the files.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path() + "/data"));
    }

    void trashEntryNamesTheFile_data()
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
    }

    void trashEntryNamesTheFile()
    {
        QFETCH(QString, name);
        QTemporaryDir folder(m_home.path() + QStringLiteral("/files-XXXXXX"));
        QVERIFY(folder.isValid());
        // A folder name with a space of its own: the whole path is escaped, not only the name.
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("my photos")));
        const QString path = folder.path() + QStringLiteral("/my photos/") + name;
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8());
        file.close();

        QVERIFY(desktop_files::moveToTrash(path));
        QVERIFY(!QFileInfo::exists(path));

        const QString trash = m_home.path() + QStringLiteral("/data/Trash");
        QStringList origins;
        QString entryFor;
        QDirIterator it(trash + QStringLiteral("/info"), {QStringLiteral("*.trashinfo")}, QDir::Files);
        while (it.hasNext()) {
            const QString info = it.next();
            const TrashEntry entry = readTrashInfo(info);
            QVERIFY2(entry.wellFormed, qPrintable(info));
            origins << entry.path;
            if (entry.path == path)
                entryFor = info;
        }
        QVERIFY2(!entryFor.isEmpty(), qPrintable(origins.join(QLatin1String(" | "))));
        // The entry's trashed file holds what the file held.
        const QString trashed = trash + QStringLiteral("/files/") + QFileInfo(entryFor).completeBaseName();
        QFile moved(trashed);
        QVERIFY(moved.open(QIODevice::ReadOnly));
        QCOMPARE(moved.readAll(), name.toUtf8());
        // Nothing but entries beside the entries.
        const QStringList infoFiles = QDir(trash + QStringLiteral("/info")).entryList(QDir::Files | QDir::Hidden);
        for (const QString &entry : infoFiles)
            QVERIFY2(entry.endsWith(QLatin1String(".trashinfo")), qPrintable(entry));
    }
};

QTEST_GUILESS_MAIN(TestDesktopFiles)
#include "tst_desktopfiles.moc"
