// The exiftool the save's tests read back through (support/exiftoolsession.h): one process kept open for the
// program, whose every command gives what the same command gives from an exiftool of its own - standard output
// byte for byte, error output and exit status - whatever its arguments hold.

#include "support/exiftoolsession.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

struct Alone
{
    int status = -1;
    QByteArray output;
    QByteArray errors;
};

// The command in an exiftool of its own, as the tests ran each one before.
Alone alone(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("exiftool"), arguments);
    process.closeWriteChannel();
    Alone result;
    if (!process.waitForStarted(-1) || !process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.status = process.exitCode();
    result.output = process.readAllStandardOutput();
    result.errors = process.readAllStandardError();
    return result;
}

// The exiftool processes this program started and that still run.
QList<qint64> exiftoolChildren()
{
    QList<qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces, so the fields are counted after its ')'.
        const QByteArray line = stat.readAll();
        const int close = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        const bool named = line.mid(line.indexOf('(') + 1).startsWith("exiftool)");
        if (named && fields.size() > 1 && fields[1].toLongLong() == ::getpid())
            children << pid;
    }
    return children;
}

} // namespace

class TestExiftoolSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QImage picture(64, 48, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) & 0xff));
        }
        m_photo = m_dir.filePath(QStringLiteral("photo.jpg"));
        QVERIFY(picture.save(m_photo, "JPEG", 90));
        // A preview and a thumbnail to extract, and texts to read.
        m_preview = m_dir.filePath(QStringLiteral("preview.jpg"));
        QVERIFY(picture.scaled(32, 24).save(m_preview, "JPEG", 80));
        const QStringList writes = {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                    QStringLiteral("-ThumbnailImage<=") + m_preview,
                                    QStringLiteral("-XMP-dc:Title=Harbour at dusk"), QStringLiteral("-EXIF:Artist=Jo")};
        QCOMPARE(alone(writes + QStringList{m_photo}).status, 0);
        m_unicode = m_dir.filePath(QStringLiteral("Hafen bei Dämmerung – 港.jpg"));
        QVERIFY(QFile::copy(m_photo, m_unicode));
    }

    // Each command's output, error output and exit status are those of the command run on its own, also with
    // commands before it that failed, warned or set options.
    void sameAsAlone_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("copy"); // a fresh copy of the photo under this name replaces "%copy"

        QTest::newRow("a text") << QStringList{"-s3", "-XMP-dc:Title", "%photo"} << QString();
        QTest::newRow("numbers") << QStringList{"-a", "-G1", "-s", "-n", "-EXIF:all", "%photo"} << QString();
        QTest::newRow("names after a command that asked for numbers")
            << QStringList{"-a", "-G1", "-s", "-EXIF:all", "%photo"} << QString();
        QTest::newRow("a binary block, byte for byte") << QStringList{"-b", "-ThumbnailImage", "%photo"}
                                                       << QString();
        QTest::newRow("binary blocks of two tags") << QStringList{"-a", "-b", "-ThumbnailImage", "-Artist", "%photo"}
                                                   << QString();
        QTest::newRow("no such tag") << QStringList{"-s3", "-XMP-hdrgm:all", "%photo"} << QString();
        QTest::newRow("a file that is not there, failing")
            << QStringList{"-s3", "-Title", "%dir/missing.jpg"} << QString();
        QTest::newRow("a path beyond ASCII") << QStringList{"-s3", "-FileName", "-Title", "%unicode"} << QString();
        QTest::newRow("a write, written") << QStringList{"-overwrite_original", "-XMP-dc:Title=Pier", "%copy"}
                                          << QStringLiteral("write.jpg");
        QTest::newRow("a write with a warning on the error output")
            << QStringList{"-overwrite_original", "-XMP-dc:Title=Pier", "-NoSuchTag=1", "%copy"}
            << QStringLiteral("warning.jpg");
        QTest::newRow("a write with nothing to do, failing")
            << QStringList{"-overwrite_original", "-NoSuchTag=1", "%copy"} << QStringLiteral("nothing.jpg");
        // exiftool's argument file would change these if they went as they are.
        QTest::newRow("a value with white space around it")
            << QStringList{"-overwrite_original", "-XMP-dc:Title=  two  spaces  ", "-s3", "%copy"}
            << QStringLiteral("spaces.jpg");
        QTest::newRow("a value of two lines") << QStringList{"-overwrite_original", "-XMP-dc:Description=one\ntwo\\n",
                                                             "%copy"}
                                              << QStringLiteral("lines.jpg");
        QTest::newRow("an empty file name, failing") << QStringList{"-s3", "-Title", ""} << QString();
        QTest::newRow("a file from the standard input, failing") << QStringList{"-s3", "-FileType", "-"} << QString();
        QTest::newRow("a value with a dollar sign and white space")
            << QStringList{"-overwrite_original", "-XMP-dc:Title= $5 @ 2 ", "%copy"} << QStringLiteral("dollar.jpg");
    }

    void sameAsAlone()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, copy);
        QString copyPath;
        if (!copy.isEmpty()) {
            copyPath = m_dir.filePath(copy);
            QVERIFY(QFile::copy(m_photo, copyPath));
        }
        QString aloneCopyPath;
        if (!copy.isEmpty()) {
            aloneCopyPath = m_dir.filePath(QStringLiteral("alone-") + copy);
            QVERIFY(QFile::copy(m_photo, aloneCopyPath));
        }
        const auto fill = [&](QString path) {
            QStringList filled;
            for (QString argument : arguments) {
                argument.replace(QStringLiteral("%photo"), m_photo).replace(QStringLiteral("%unicode"), m_unicode);
                argument.replace(QStringLiteral("%dir"), m_dir.path()).replace(QStringLiteral("%copy"), path);
                filled << argument;
            }
            return filled;
        };
        const Alone expected = alone(fill(aloneCopyPath));
        QVERIFY(expected.status >= 0);
        const exiftool_session::Result result = exiftool_session::run(fill(copyPath));
        QCOMPARE(result.status, expected.status);
        QCOMPARE(result.ok, expected.status == 0);
        QCOMPARE(result.output, expected.output);
        QCOMPARE(QByteArray(result.errors).replace(copyPath.toUtf8(), aloneCopyPath.toUtf8()), expected.errors);
        if (!copy.isEmpty()) {
            // What it wrote, read back on its own.
            const QStringList read = {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-XMP:all")};
            QCOMPARE(alone(read + QStringList{copyPath}).output, alone(read + QStringList{aloneCopyPath}).output);
        }
        if (!result.ok) {
            QVERIFY(result.failure.contains(QStringLiteral("exit status %1").arg(expected.status)));
            QVERIFY(result.failure.contains(QString::fromLocal8Bit(expected.errors).trimmed()));
        }
    }

    // A failed command gives a null array, as metadata_fixtures::exiftool does, with a warning that names it.
    void failedIsNull()
    {
        const QString missing = m_dir.filePath(QStringLiteral("missing.jpg"));
        const QString warning = QStringLiteral("^exiftool -s3 -Title %1: exit status 1\nError: File not found - %1$");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning.arg(QRegularExpression::escape(missing))));
        QVERIFY(exiftool_session::exiftool({QStringLiteral("-s3"), QStringLiteral("-Title"), missing}).isNull());
        const QByteArray none =
            exiftool_session::exiftool({QStringLiteral("-s3"), QStringLiteral("-XMP-hdrgm:all"), m_photo});
        QVERIFY(!none.isNull());
        QVERIFY(none.isEmpty());
    }

    // One exiftool answers every command of the program.
    void keptOpen()
    {
        QVERIFY(exiftool_session::run({QStringLiteral("-ver")}).ok);
        const QList<qint64> first = exiftoolChildren();
        QCOMPARE(first.size(), 1);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(exiftool_session::exiftool({QStringLiteral("-s3"), QStringLiteral("-Artist"), m_photo}),
                     QByteArray("Jo\n"));
        QCOMPARE(exiftoolChildren(), first);
    }

private:
    QTemporaryDir m_dir;
    QString m_photo;
    QString m_preview;
    QString m_unicode;
};

QTEST_MAIN(TestExiftoolSession)
#include "tst_exiftoolsession.moc"
