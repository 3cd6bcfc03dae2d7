/*
 * Starts a separate driver program with recognition arguments and compares its exit code, standard
 * output and standard error with expected values. One temporary folder is shared by the tests:
 * initTestCase fills it with pictures and damaged files, and run() starts the driver inside it.
 * Tests with a _data partner run once per row of that table. The output-file tests also check that
 * a target kept its identity, by inode number or by file type, because a file renamed over it
 * could hold the same text. hello.png is input to most runs, so commandLine checks that its bytes
 * stay as they were.
 */
#include "ocr/ocrcommandline.h"

#include "support/heiffixture.h"
#include "support/pngfixture.h"
#include "support/textimage.h"

#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What one driver run left behind. exitCode stays -1 when the driver did not end normally, which
// matches none of the codes 0, 1 and 2 that the tests expect.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

} // namespace

// The command-line recognition mode, run end to end through a driver that parses the program's options and
// calls runOcrCommandLine, from an application folder laid out like the bundle (real models).
class TestOcrCommandLine : public QObject
{
    Q_OBJECT

private:
    // Removed with its contents when the test object is destroyed. Files stay from one test row to
    // the next, so tests that reuse a fixed name delete the old file first.
    QTemporaryDir m_dir;
    QString m_driver;
    QString m_helloImage;

    // The name is joined on as it is, without folding "." parts; the row with "@./hello.png"
    // relies on this to get a second spelling of the same file.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Arguments may name files of the test folder as "@name". With stdoutFile the standard output goes to
    // that file, opened the way the shell's ">>" (append) or ">" does.
    Run run(QStringList args, const QString &stdoutFile = QString(), bool append = true) const
    {
        // The list was passed by value, so rewriting it here leaves the caller's copy alone.
        // "@hello.png" becomes the folder's path plus "/hello.png"; an argument without the
        // leading "@" passes through unchanged.
        for (QString &arg : args)
            if (arg.startsWith('@'))
                arg = path(arg.mid(1));
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The driver inherits the environment of the test, so these are taken out; a value set in
        // the shell that starts the tests would otherwise reach the driver.
        for (const char *name : {"QUORVELIND_MODEL_DIR", "QUORVELIND_DET_MODEL_DIR", "QUORVELIND_REC_THREADS"})
            env.remove(QString::fromLatin1(name));
        process.setProcessEnvironment(env);
        // Relative arguments such as "hello.png" resolve against the test folder because of this,
        // wherever the test itself was started.
        process.setWorkingDirectory(m_dir.path());
        // With a redirect the driver writes straight into the file, so result.out stays empty and
        // the caller has to read the file instead.
        if (!stdoutFile.isEmpty())
            process.setStandardOutputFile(stdoutFile, append ? QIODevice::Append : QIODevice::Truncate);
        process.start(m_driver, args);
        Run result;
        // Failing to start, running past two minutes and crashing all end here with the default
        // result. A driver that is still running is killed when process goes out of scope.
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
            return result;
        result.exitCode = process.exitCode();
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }

    // Gives 0 when the file can't be examined. lstat does not follow a symbolic link, so a link
    // put in the place of a file would show its own number. An equal number before and after a run
    // means the file was written in place.
    static ino_t inode(const QString &file)
    {
        struct stat info {};
        return ::lstat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_ino : 0;
    }

    // The marker text keeps a file that can't be opened apart from one that is empty.
    static QByteArray fileBytes(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private slots:
    // Qt Test runs this once before the other tests and skips them if it fails. hello.png has to
    // be rendered before the HEIC and AVIF copies, which are encoded from it. The QFile objects
    // close when the function returns, so their bytes are on disk before a driver starts.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_driver = QStringLiteral(ORVEX_OCR_DRIVER);
        QVERIFY(QFileInfo(m_driver).isExecutable());
        m_helloImage = path("hello.png");
        QString error;
        QVERIFY2(text_image::render(m_helloImage, QSize(900, 220),
                                    {{"HELLO ORVEX 12345", {0, 0}, 54, text_image::sansFont(), "black", true}}, &error),
                 qPrintable(error));
        QVERIFY2(text_image::render(path("mixed.png"), QSize(800, 200),
                                    {{QStringLiteral("离线文字识别"), {30, 80}, 40, text_image::cjkFont()},
                                     {QStringLiteral("Offline OCR"), {30, 160}, 40}},
                                    &error),
                 qPrintable(error));
        QVERIFY2(text_image::render(path("blank.png"), QSize(300, 200), {}, &error), qPrintable(error));
        // The same text as photos the window opens through its own decoders.
        for (const char *name : {"hello.heic", "hello.avif"}) {
            QVERIFY2(heif_fixture::encodeFile(m_helloImage, path(name), {QStringLiteral("-q"), QStringLiteral("95")},
                                              &error),
                     qPrintable(error));
        }
        QFile notImage(path("notes.png"));
        QVERIFY(notImage.open(QIODevice::WriteOnly));
        notImage.write("this is text, not a picture\n");
        // A readable picture with a text chunk behind its image data that declares 1 GiB the file lacks.
        QFile hugeText(path("huge-text.png"));
        QVERIFY(hugeText.open(QIODevice::WriteOnly));
        hugeText.write(png_fixture::overdeclaredChunkPng("tEXt", 0x40000000, true));
        QFile hugeProfile(path("huge-profile.png"));
        QVERIFY(hugeProfile.open(QIODevice::WriteOnly));
        hugeProfile.write(png_fixture::overdeclaredChunkPng("iCCP", 0x40000000, false));
    }

    void options()
    {
        // The checks go by position, so the order of the options is pinned along with their names,
        // defaults and help texts.
        const QList<QCommandLineOption> options = ocrCommandLineOptions();
        QCOMPARE(options.size(), 4);
        QCOMPARE(options.at(0).names(), QStringList{"ocr"});
        QCOMPARE(options.at(0).valueName(), QStringLiteral("image"));
        QCOMPARE(options.at(0).description(), QStringLiteral("Run OCR in CLI mode for the given image."));
        QCOMPARE(options.at(1).names(), QStringList{"engine"});
        QCOMPARE(options.at(1).defaultValues(), QStringList{"auto"});
        QCOMPARE(options.at(1).description(),
                 QStringLiteral("OCR engine for CLI mode: auto, onnx, onnx-zh, onnx-en, system."));
        QCOMPARE(options.at(2).names(), QStringList{"lang"});
        QCOMPARE(options.at(2).valueName(), QStringLiteral("languages"));
        QCOMPARE(options.at(2).defaultValues(), QStringList{"zh-Hans,en-US"});
        QCOMPARE(options.at(2).description(), QStringLiteral("Comma-separated languages for system OCR."));
        // The outer parentheses stop the preprocessor from taking the comma inside the braces as a
        // separator between macro arguments.
        QCOMPARE(options.at(3).names(), (QStringList{"o", "output"}));
        QCOMPARE(options.at(3).valueName(), QStringLiteral("file"));
        QCOMPARE(options.at(3).description(), QStringLiteral("Write OCR text to a UTF-8 .txt file."));
    }

    void languageList_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("languages");
        QTest::newRow("default") << "zh-Hans,en-US" << QStringList{"zh-Hans", "en-US"};
        QTest::newRow("empty parts dropped") << ",en-US,," << QStringList{"en-US"};
        // Only the comma separates: " en-US , ja" gives " en-US " and " ja" with their spaces
        // kept.
        QTest::newRow("no trimming") << " en-US , ja" << QStringList{" en-US ", " ja"};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void languageList()
    {
        QFETCH(QString, value);
        QFETCH(QStringList, languages);
        QCOMPARE(ocrLanguageList(value), languages);
    }

    void commandLine_data()
    {
        // In these rows 0 means the text was delivered, 1 that the engine could not be started,
        // and 2 that the image, the engine name or the output path was rejected. Each failing row
        // expects nothing on standard output.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err"); // "@name" is replaced by the file's path
        QTest::newRow("defaults print the text") << QStringList{"--ocr", "@hello.png"} << 0
                                                 << QByteArray("HELLO ORVEX 12345\n") << QByteArray();
        QTest::newRow("HEIC photo") << QStringList{"--ocr", "@hello.heic"} << 0 << QByteArray("HELLO ORVEX 12345\n")
                                    << QByteArray();
        QTest::newRow("AVIF photo") << QStringList{"--ocr", "@hello.avif"} << 0 << QByteArray("HELLO ORVEX 12345\n")
                                    << QByteArray();
        QTest::newRow("relative path") << QStringList{"--ocr", "hello.png"} << 0 << QByteArray("HELLO ORVEX 12345\n")
                                       << QByteArray();
        QTest::newRow("Chinese and English in UTF-8")
            << QStringList{"--ocr", "@mixed.png", "--engine", "onnx-zh"} << 0
            << QStringLiteral("离线文字识别\nOffline OCR\n").toUtf8() << QByteArray();
        QTest::newRow("no text prints an empty line") << QStringList{"--ocr", "@blank.png"} << 0 << QByteArray("\n")
                                                      << QByteArray();
        QTest::newRow("lang list of commas") << QStringList{"--ocr", "@hello.png", "--lang", ",en-US,,"} << 0
                                             << QByteArray("HELLO ORVEX 12345\n") << QByteArray();
        QTest::newRow("system is the ONNX engine") << QStringList{"--ocr", "@hello.png", "--engine", "system"} << 0
                                                   << QByteArray("HELLO ORVEX 12345\n") << QByteArray();
        QTest::newRow("missing image") << QStringList{"--ocr", "@absent.png"} << 2 << QByteArray()
                                       << QByteArray("image not found: @absent.png\n");
        QTest::newRow("missing relative image, as given") << QStringList{"--ocr", "sub/absent.png"} << 2
                                                          << QByteArray() << QByteArray("image not found: sub/absent.png\n");
        // "@." stands for the test folder itself. Argument and expected message both expand to the
        // folder's path plus "/.", so the row also shows that the path is reported as given, not
        // tidied.
        QTest::newRow("a folder is no image") << QStringList{"--ocr", "@."} << 2 << QByteArray()
                                              << QByteArray("image not found: @.\n");
        QTest::newRow("not an image") << QStringList{"--ocr", "@notes.png"} << 2 << QByteArray()
                                      << QByteArray("failed to load image: @notes.png\n");
        QTest::newRow("PNG text chunk longer than the file")
            << QStringList{"--ocr", "@huge-text.png"} << 2 << QByteArray()
            << QByteArray("failed to load image: @huge-text.png (PNG ancillary chunk runs past the end of the file)\n");
        QTest::newRow("PNG profile chunk longer than the file")
            << QStringList{"--ocr", "@huge-profile.png"} << 2 << QByteArray()
            << QByteArray("failed to load image: @huge-profile.png (PNG ancillary chunk runs past the end of the file)\n");
        // Engine names are case-sensitive: "auto" is the default, "Auto" is unknown.
        QTest::newRow("unknown engine") << QStringList{"--ocr", "@hello.png", "--engine", "Auto"} << 2 << QByteArray()
                                        << QByteArray("unknown engine: Auto\n");
        // Both arguments are wrong here, and only the image may be reported.
        QTest::newRow("the image is checked before the engine")
            << QStringList{"--ocr", "@absent.png", "--engine", "nope"} << 2 << QByteArray()
            << QByteArray("image not found: @absent.png\n");
        // The real message holds a path known only at run time, so the row carries a marker that
        // commandLine() replaces.
        QTest::newRow("English model not shipped") << QStringList{"--ocr", "@hello.png", "--engine", "onnx-en"} << 1
                                                   << QByteArray() << QByteArray("<English charset>");
        QTest::newRow("empty output prints") << QStringList{"--ocr", "@hello.png", "-o", ""} << 0
                                             << QByteArray("HELLO ORVEX 12345\n") << QByteArray();
        QTest::newRow("output into a missing folder") << QStringList{"--ocr", "@hello.png", "-o", "@no/such/out.txt"}
                                                      << 2 << QByteArray()
                                                      << QByteArray("failed to write output: @no/such/out.txt\n");
        QTest::newRow("output onto the image is refused")
            << QStringList{"--ocr", "@hello.png", "--output", "@hello.png"} << 2 << QByteArray()
            << QByteArray("failed to write output: @hello.png (it is the input image)\n");
        // The two arguments differ as text, one relative and one absolute with "./" in it, so
        // comparing strings would not show that they are one file.
        QTest::newRow("output onto the image by another path")
            << QStringList{"--ocr", "hello.png", "-o", "@./hello.png"} << 2 << QByteArray()
            << QByteArray("failed to write output: @./hello.png (it is the input image)\n");
        // A hard link has its own name but the same inode as hello.png. Even resolved paths differ
        // here, so only the file's identity gives it away.
        QTest::newRow("output onto a hard link of the image")
            << QStringList{"--ocr", "@hello.png", "-o", "@hello-link.png"} << 2 << QByteArray()
            << QByteArray("failed to write output: @hello-link.png (it is the input image)\n");
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        ::unlink(QFile::encodeName(path("hello-link.png")).constData());
        // link() fails if the new name exists, and the link made for the previous row is still
        // there; hence the unlink just before.
        QVERIFY(::link(QFile::encodeName(m_helloImage).constData(), QFile::encodeName(path("hello-link.png")).constData()) == 0);
        const QByteArray imageBefore = fileBytes(m_helloImage);

        if (err == "<English charset>") {
            // The models lie beside the driver's folder. For a driver in /b/bin the path starts as
            // /b/bin/../Resources and cleanPath folds it to
            // /b/Resources/models/ctc_rec/charset.txt.
            const QString contents = QFileInfo(m_driver).canonicalPath() + "/..";
            // The engine's own text, worded as the window words it (no translation installed: English).
            err = "Character list not found: " + QFile::encodeName(QDir::cleanPath(contents + "/Resources/models/ctc_rec/charset.txt")) + "\n";
        }
        // Expands "@" to the same prefix that path() puts before a name, so the message matches
        // the argument run() passed.
        err.replace('@', QFile::encodeName(m_dir.path() + "/"));
        const Run result = run(args);
        // QCOMPARE leaves the function at the first mismatch. With standard error compared first,
        // a failing row shows the driver's own message and not just a wrong exit code.
        QCOMPARE(QString::fromUtf8(result.err), QString::fromUtf8(err));
        QCOMPARE(QString::fromUtf8(result.out), QString::fromUtf8(out));
        QCOMPARE(result.exitCode, exitCode);
        QCOMPARE(fileBytes(m_helloImage), imageBefore);
    }

    void outputFile_data()
    {
        QTest::addColumn<QByteArray>("before"); // null: no file yet
        QTest::newRow("new file") << QByteArray();
        // The new text is 31 bytes in UTF-8, so if the old 4096 bytes were overwritten without
        // being cut off, a tail of "x" would remain.
        QTest::newRow("replaces a longer file") << QByteArray(4096, 'x');
    }
    void outputFile()
    {
        QFETCH(QByteArray, before);
        const QString out = path("out.txt");
        QFile::remove(out);
        if (!before.isNull()) {
            // The block closes the file, and so flushes it, before the driver runs.
            QFile file(out);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
        }
        const Run result = run({"--ocr", "@mixed.png", "-o", out});
        QCOMPARE(result.exitCode, 0);
        QVERIFY(result.out.isEmpty());
        QVERIFY(result.err.isEmpty());
        // UTF-8, exactly one final line feed.
        QCOMPARE(QString::fromUtf8(fileBytes(out)), QStringLiteral("离线文字识别\nOffline OCR\n"));
        // The pattern also matches longer names that begin with out.txt, so a temporary file left
        // beside the result would fail the test.
        QCOMPARE(QDir(m_dir.path()).entryList({"out.txt*"}, QDir::Files | QDir::Hidden), QStringList{"out.txt"});
    }

    void outputNamingStandardOutputIsWrittenInPlace_data()
    {
        QTest::addColumn<QString>("output"); // "@name": a file of the test folder
        QTest::addColumn<bool>("append");    // standard output opened like ">>", else like ">"
        QTest::addColumn<QByteArray>("expected"); // the standard-output file afterwards
        const QByteArray text("HELLO ORVEX 12345\n");
        QTest::newRow("/dev/stdout after >>") << "/dev/stdout" << true << "earlier line\n" + text;
        // Opening the file like ">" has already emptied it before the driver writes, so the
        // earlier line is gone; in the ">>" rows it must survive.
        QTest::newRow("/dev/stdout after >") << "/dev/stdout" << false << text;
        QTest::newRow("/proc/self/fd/1") << "/proc/self/fd/1" << true << "earlier line\n" + text;
        QTest::newRow("/dev/fd/1") << "/dev/fd/1" << true << "earlier line\n" + text;
        QTest::newRow("a link to /dev/stdout") << "@stdout-link" << true << "earlier line\n" + text;
        // Here the output is named by its ordinary path. Handled as a plain output file it would
        // lose the earlier line, so the expected text requires the driver to notice that it is its
        // own standard output.
        QTest::newRow("the file standard output goes to") << "@all.txt" << true << "earlier line\n" + text;
        // The text is discarded, so the standard-output file keeps just its earlier line.
        QTest::newRow("/dev/null") << "/dev/null" << true << QByteArray("earlier line\n");
    }
    void outputNamingStandardOutputIsWrittenInPlace()
    {
        QFETCH(QString, output);
        QFETCH(bool, append);
        QFETCH(QByteArray, expected);
        const QString all = path("all.txt");
        QFile::remove(all);
        {
            QFile file(all);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("earlier line\n");
        }
        const ino_t before = inode(all);
        // Creating a link fails if the name is taken, so the previous row's link goes first.
        // Removing it does not touch /dev/stdout.
        QFile::remove(path("stdout-link"));
        QVERIFY(QFile::link(QStringLiteral("/dev/stdout"), path("stdout-link")));

        const Run result = run({"--ocr", "@hello.png", "-o", output}, all, append);
        QCOMPARE(QString::fromUtf8(result.err), QString());
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(fileBytes(all), expected);
        QCOMPARE(inode(all), before); // the shell's file, not a new one renamed over it
        QCOMPARE(QDir(m_dir.path()).entryList({"all.txt*", ".all.txt*"}, QDir::Files | QDir::Hidden),
                 QStringList{"all.txt"});
        // After each row /dev/null must still be a character device and not a regular file put in
        // its place.
        struct stat null {};
        QCOMPARE(::stat("/dev/null", &null), 0);
        QVERIFY(S_ISCHR(null.st_mode));
    }

    void outputThroughAnotherProcesssDescriptorKeepsTheFile()
    {
        // This test process holds the file open; the driver reaches it through /proc/<our pid>/fd/N.
        const QString target = path("held.txt");
        QFile held(target);
        QVERIFY(held.open(QIODevice::WriteOnly));
        held.write(QByteArray(4096, 'x'));
        // Moves the 4096 bytes out of QFile's buffer, so the driver finds a long file to replace
        // and nothing is left to be written over its text later.
        held.flush();
        const ino_t before = inode(target);
        // Such a path, for example /proc/4242/fd/9, exists only while the descriptor is open, so
        // held must stay open until the driver has ended.
        const QString viaProc = QStringLiteral("/proc/%1/fd/%2").arg(::getpid()).arg(held.handle());
        const Run result = run({"--ocr", "@hello.png", "-o", viaProc});
        QCOMPARE(result.exitCode, 0);
        // Unlike the standard-output case the old content must go: exactly 18 bytes remain, in the
        // same file.
        QCOMPARE(fileBytes(target), QByteArray("HELLO ORVEX 12345\n"));
        QCOMPARE(inode(target), before);
    }

    void outputToAPipeIsWrittenNotReplaced()
    {
        const QByteArray fifo = QFile::encodeName(path("pipe"));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        // The reading end is opened before the driver starts, because opening a pipe for writing
        // normally waits for a reader. O_NONBLOCK lets this open return although there is no
        // writer yet.
        const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
        const Run result = run({"--ocr", "@hello.png", "-o", "@pipe"});
        char buffer[256] = {};
        // The driver has already ended, but its 18 bytes fit in the pipe's buffer and wait there
        // while the reader is open.
        const ssize_t got = ::read(reader, buffer, sizeof buffer - 1);
        ::close(reader);
        QCOMPARE(result.exitCode, 0);
        // A failed read gives -1; raised to 0, it compares as empty text and fails the check.
        QCOMPARE(QByteArray(buffer, int(std::max<ssize_t>(got, 0))), QByteArray("HELLO ORVEX 12345\n"));
        struct stat info {};
        QCOMPARE(::stat(fifo.constData(), &info), 0);
        // A file renamed over the pipe would be a regular file and fail here.
        QVERIFY(S_ISFIFO(info.st_mode));
    }
};

// The test process needs no window system, since recognition runs in the driver.
QTEST_GUILESS_MAIN(TestOcrCommandLine)
#include "tst_ocrcommandline.moc"
