/*
 * Checks how the program starts: its command line, the wording of its recognition errors, and the
 * move of settings from the legacy store to the current one. Most tests run the real program in a
 * sandbox below a temporary folder, after preparing images, settings or model files there, and
 * then judge exit code, output and the files left behind. The remaining tests call the
 * program_entry functions directly in this process. Those that redirect the settings through
 * ORVEX_TEST_SETTINGS_DIR set the variable first, call selectSettingsStore(), set the organisation
 * and application names, and open a store last.
 */
#include "app/programentry.h"
#include "app/secretstore.h"
#include "support/orvexprocess.h"
#include "support/textimage.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// simplified() folds line breaks and column padding into single spaces, so the parser's wrapping
// and alignment do not matter. It runs after arg(), so the program path is folded the same way as
// in the output, which the caller must simplify too.
QString expectedHelp()
{
    return QStringLiteral(
               "Usage: %1 [options] path\n"
               "Orvex - Image and Video Viewer\n\nOptions:\n"
               "-h, --help Displays help on commandline options.\n"
               "--help-all Displays help including Qt specific options.\n"
               "--ocr <image> Run OCR in CLI mode for the given image.\n"
               "--engine <engine> OCR engine for CLI mode: auto, onnx, onnx-zh, onnx-en, system.\n"
               "--lang <languages> Comma-separated languages for system OCR.\n"
               "-o, --output <file> Write OCR text to a UTF-8 .txt file.\n"
               "--bundle-self-test Verify packaged OCR buttons, recognition and local mock translation using "
               "isolated settings.\n\n"
               "Arguments:\npath Optional image, video or folder to open.\n")
        .arg(orvexprocess::programPath())
        .simplified();
}

// Lists files by path relative to the folder. Hidden entries are included because programs
// commonly keep their settings in dot folders of the home. Folders themselves are not listed, so
// an empty or absent folder gives an empty list.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order, so sorting makes the list comparable.
    files.sort();
    return files;
}

// The QSettings object writes its file when it is destroyed at the end of this function, so the
// store is on disk before a caller starts the program.
void writeLegacyStore(const QString &settingsDir, const QVariantMap &values)
{
    QSettings legacy(QDir(settingsDir).filePath(QStringLiteral("Quorvelind/Quorvelind Viewer.ini")), QSettings::IniFormat);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        legacy.setValue(it.key(), it.value());
}

// One service key and four ordinary settings, each with its own value so that a mix-up between
// keys shows. The migration tests compare against these exact strings, so a change here has to be
// made there as well.
QVariantMap fiveLegacyKeys()
{
    return {{QStringLiteral("app/language"), QStringLiteral("de-DE")},
            {QStringLiteral("ai/apiKey"), QStringLiteral("sk-legacy-123")},
            {QStringLiteral("ai/baseUrl"), QStringLiteral("https://ai.example/v1")},
            {QStringLiteral("ai/textModel"), QStringLiteral("text-1")},
            {QStringLiteral("ai/visionModel"), QStringLiteral("vision-1")}};
}

} // namespace

class ProgramEntryTest : public QObject
{
    Q_OBJECT

private slots:
    // When initTestCase() fails, QtTest runs none of the test functions, so a program that was not
    // built shows as one clear failure.
    void initTestCase()
    {
        QVERIFY(QFile::exists(orvexprocess::programPath()));
    }

    // Each row runs the program in a sandbox: no display, an empty home, a test settings folder.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("standardOutput"); // compared with whitespace runs folded; "*" = the recognised
                                                     // text; a longer text ending in "*" = its start
        QTest::addColumn<QString>("errorStart");     // the start of the standard error, after Qt's own warnings

        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << expectedHelp() << QString();
        QTest::newRow("short help") << QStringList{QStringLiteral("-h")} << 0 << expectedHelp() << QString();
        // The path does not exist, yet the exit code is 0: help is answered without looking at the
        // path.
        QTest::newRow("help wins over a path") << QStringList{QStringLiteral("/nowhere"), QStringLiteral("--help")} << 0
                                               << expectedHelp() << QString();
        // The rows expect 1 when the parser rejects the command line and 2 when the recognition
        // mode refuses its input.
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--frobnicate")} << 1 << QString()
                                        << QStringLiteral("Quorvelind: Unknown option 'frobnicate'.");
        // The parser does not know this option, although shouldMigrateLegacySettings() still looks
        // for it; the migration tables below hold that side.
        QTest::newRow("association self-test is unknown")
            << QStringList{QStringLiteral("--association-self-test")} << 1 << QString()
            << QStringLiteral("Quorvelind: Unknown option 'association-self-test'.");
        QTest::newRow("missing option value") << QStringList{QStringLiteral("--ocr")} << 1 << QString()
                                              << QStringLiteral("Quorvelind: Missing value after '--ocr'.");
        // The packaged application checks itself against its loopback fixture and passes on this machine.
        QTest::newRow("bundle self-test") << QStringList{QStringLiteral("--bundle-self-test")} << 0
                                          << QStringLiteral("Bundle functional check passed: packaged buttons, real OCR (*")
                                          << QString();
        // Recognition: "<image>" is a small PNG, "<text>" a picture of a text line, "<notimage>" a text file.
        QTest::newRow("recognition wins over the self-test")
            << QStringList{QStringLiteral("--bundle-self-test"), QStringLiteral("--ocr"), QStringLiteral("missing.png")}
            << 2 << QString() << QStringLiteral("image not found: missing.png");
        // The expected text stops before the path, which lies in a temporary folder and differs
        // from run to run.
        QTest::newRow("recognition of a file that is no image")
            << QStringList{QStringLiteral("--ocr"), QStringLiteral("<notimage>")} << 2 << QString()
            << QStringLiteral("failed to load image: ");
        // The image is a readable one, so the engine name is the only thing wrong with this
        // command line.
        QTest::newRow("recognition with an unknown engine")
            << QStringList{QStringLiteral("--ocr"), QStringLiteral("<image>"), QStringLiteral("--engine"), QStringLiteral("nope")}
            << 2 << QString() << QStringLiteral("unknown engine: nope");
        QTest::newRow("recognition") << QStringList{QStringLiteral("--ocr"), QStringLiteral("<text>")} << 0
                                     << QStringLiteral("*") << QString();
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, standardOutput);
        QFETCH(QString, errorStart);

        QTemporaryDir dir;
        const QString settings = dir.filePath(QStringLiteral("settings"));
        // Only rows that really recognise text need the models. The self-test is compared as the
        // whole list, so the row that adds --ocr with a missing image still runs without them.
        // This has to be worked out before the loop below replaces "<text>" with a path.
        const bool needsModels = arguments.contains(QStringLiteral("<text>"))
            || (arguments == QStringList{QStringLiteral("--bundle-self-test")});
        if (needsModels && !QFileInfo::exists(QStringLiteral(ORVEX_BUNDLE_DIR "/Contents/Resources/models/det_db/model.onnx")))
            QSKIP("the application folder holds no recognition models");
        // The loop changes the fetched copy in place, so the program gets real paths while the
        // table keeps its placeholders.
        for (QString &argument : arguments) {
            if (argument == QLatin1String("<image>")) {
                argument = dir.filePath(QStringLiteral("blank.png"));
                QVERIFY(QImage(32, 32, QImage::Format_RGB32).save(argument));
            } else if (argument == QLatin1String("<notimage>")) {
                // The name ends in .png but the content is text, so loading has to fail on the
                // content. The QFile closes at the end of this branch, which puts the bytes on
                // disk before the program starts.
                argument = dir.filePath(QStringLiteral("notes.png"));
                QFile notes(argument);
                QVERIFY(notes.open(QIODevice::WriteOnly));
                notes.write("plain words, no pixels");
            } else if (argument == QLatin1String("<text>")) {
                argument = dir.filePath(QStringLiteral("line.png"));
                QString error;
                QVERIFY2(text_image::render(argument, QSize(360, 80), {{QStringLiteral("Orvex 2024"), QPoint(20, 52), 36}},
                                            &error),
                         qPrintable(error));
            }
        }
        const orvexprocess::Result result =
            orvexprocess::run(arguments, orvexprocess::sandbox(dir.path(), settings), 300000);
        QVERIFY(result.started);
        // What the program said is the only account of why it ended otherwise.
        QVERIFY2(result.exitCode == exitCode,
                 qPrintable(QStringLiteral("exit code %1, expected %2\n--- standard output:\n%3\n--- standard error:\n%4")
                                .arg(result.exitCode)
                                .arg(exitCode)
                                .arg(result.standardOutput, result.standardError)));
        // The lone "*" has to be tested first. It also ends in "*", and in the next branch it
        // would be cut to an empty start that fits whatever was printed.
        if (standardOutput == QLatin1String("*")) {
            // The recognised text and one line feed.
            QVERIFY2(result.standardOutput.endsWith(QLatin1Char('\n')) && !result.standardOutput.trimmed().isEmpty(),
                     qPrintable(result.standardOutput + result.standardError));
            // Only the digits of "Orvex 2024" are required, so a misread letter in the word does
            // not fail the row.
            QVERIFY2(result.standardOutput.contains(QStringLiteral("2024")), qPrintable(result.standardOutput));
        } else if (standardOutput.endsWith(QLatin1Char('*'))) {
            // chopped(1) drops the marker: "real OCR (*" asks for an output that begins with
            // everything up to and including "real OCR (".
            QVERIFY2(result.standardOutput.startsWith(standardOutput.chopped(1)),
                     qPrintable(result.standardOutput + result.standardError));
        } else {
            // Only the actual output is folded here, so an expected text in the table must already
            // be in folded form. Rows with an empty text demand an empty standard output.
            QCOMPARE(result.standardOutput.simplified(), standardOutput);
        }
        // Qt may warn about the runtime folder before the program speaks; the program's own text comes last.
        QStringList errorLines = result.standardError.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // remove_if moves the lines to keep to the front in their order and erase cuts off the
        // rest. Empty parts were skipped in the split, so a closing line feed does not count as a
        // line.
        errorLines.erase(std::remove_if(errorLines.begin(), errorLines.end(),
                                        [](const QString &line) { return line.startsWith(QLatin1String("QStandardPaths:")); }),
                         errorLines.end());
        // An empty expectation is a strict one: the program must have written nothing of its own
        // to standard error.
        if (errorStart.isEmpty()) {
            QCOMPARE(errorLines, QStringList());
        } else {
            // The size is checked before first(), which must not be called on an empty list. It
            // also ensures that the program reports one problem in one line.
            QCOMPARE(errorLines.size(), 1);
            QVERIFY2(errorLines.first().startsWith(errorStart), qPrintable(errorLines.first()));
        }
        // A run with a test settings folder never writes into the sandbox's home.
        QCOMPARE(filesUnder(dir.filePath(QStringLiteral("home"))), QStringList());
    }

    // A failure of the recognition engine is worded as the window words it, in the interface language the
    // window would choose (the setting, else the system's languages), never in the engine's own Chinese. The
    // English recogniser is not shipped here, so choosing it fails with the engine's missing-file text.
    void recognitionFailureInTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("systemLanguage");
        // An empty setting means that no settings file is written, which leaves the choice to the
        // system language.
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("errorStart");
        QTest::newRow("English system") << "en_US" << QString() << "Character list not found: ";
        QTest::newRow("German system") << "de_DE" << QString() << "Zeichenliste nicht gefunden: ";
        // This row and the next set the two sources against each other in both directions, so
        // neither a fixed language nor a preference for the system would pass both.
        QTest::newRow("German chosen in the settings") << "en_US" << "de-DE" << "Zeichenliste nicht gefunden: ";
        QTest::newRow("English chosen on a German system") << "de_DE" << "en-US" << "Character list not found: ";
    }

    void recognitionFailureInTheInterfaceLanguage()
    {
        QFETCH(QString, systemLanguage);
        QFETCH(QString, setting);
        QFETCH(QString, errorStart);
        const QString models = QStringLiteral(ORVEX_BUNDLE_DIR "/Contents/Resources/models");
        // The failure has to come from the missing character list, so the other models must be
        // there; without them the run could fail for a different reason.
        if (!QFileInfo::exists(models + QStringLiteral("/det_db/model.onnx")))
            QSKIP("the application folder holds no recognition models");
        // The opposite condition: with the character list present the engine may succeed, and
        // there would be no error text to compare.
        if (QFileInfo::exists(models + QStringLiteral("/ctc_rec/charset.txt")))
            QSKIP("the English recogniser is present, so choosing it does not fail");
        QTemporaryDir dir;
        const QString settings = dir.filePath(QStringLiteral("settings"));
        if (!setting.isEmpty()) {
            // The store lives only in this block. Its destructor writes the file, so the program
            // finds the setting when it starts.
            QSettings store(QDir(settings).filePath(QStringLiteral("Quorvelind/Quorvelind.ini")), QSettings::IniFormat);
            store.setValue(QStringLiteral("app/language"), setting);
        }
        const QString image = dir.filePath(QStringLiteral("blank.png"));
        QVERIFY(QImage(32, 32, QImage::Format_RGB32).save(image));
        QProcessEnvironment environment = orvexprocess::sandbox(dir.path(), settings);
        // LC_ALL and LC_MESSAGES take precedence over LANG, so a value inherited from the machine
        // would hide the language of the row.
        environment.remove(QStringLiteral("LC_ALL"));
        environment.remove(QStringLiteral("LC_MESSAGES"));
        environment.insert(QStringLiteral("LANG"), systemLanguage + QStringLiteral(".UTF-8"));
        // LANGUAGE is a list of languages and takes no encoding: the row "de_DE" gives LANG
        // "de_DE.UTF-8" but LANGUAGE "de_DE". Setting it also replaces an inherited list, which
        // would otherwise be preferred to LANG.
        environment.insert(QStringLiteral("LANGUAGE"), systemLanguage);
        const orvexprocess::Result result = orvexprocess::run(
            {QStringLiteral("--ocr"), image, QStringLiteral("--engine"), QStringLiteral("onnx-en")}, environment, 120000);
        QVERIFY(result.started);
        // A failure inside the engine ends with 1, unlike the 2 for input that the mode refuses
        // before recognising.
        QCOMPARE(result.exitCode, 1);
        QStringList errorLines = result.standardError.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        errorLines.erase(std::remove_if(errorLines.begin(), errorLines.end(),
                                        [](const QString &line) { return line.startsWith(QLatin1String("QStandardPaths:")); }),
                         errorLines.end());
        QCOMPARE(errorLines.size(), 1);
        QVERIFY2(errorLines.first().startsWith(errorStart), qPrintable(errorLines.first()));
        // Start and end are checked apart: the start proves the language of the wording, the end
        // proves that the missing file is named, wherever the application folder lies.
        QVERIFY2(errorLines.first().endsWith(QStringLiteral("/ctc_rec/charset.txt")), qPrintable(errorLines.first()));
    }

    // The mode's own messages are worded in the interface language too, and a model file the runtime cannot
    // parse is called damaged, without the runtime's English. "<dir>" is the test's folder.
    void recognitionMessagesInTheInterfaceLanguage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        // The complete line expected on standard error, not just its start. "<dir>" is replaced
        // here as well as in the arguments.
        QTest::addColumn<QString>("message");
        QTest::newRow("image not found") << QStringList{QStringLiteral("--ocr"), QStringLiteral("<dir>/missing.png")} << 2
                                         << QStringLiteral("Bild nicht gefunden: <dir>/missing.png");
        QTest::newRow("no image") << QStringList{QStringLiteral("--ocr"), QStringLiteral("<dir>/notes.png")} << 2
                                  << QStringLiteral("Bild konnte nicht geladen werden: <dir>/notes.png");
        QTest::newRow("unknown engine")
            << QStringList{QStringLiteral("--ocr"), QStringLiteral("<dir>/blank.png"), QStringLiteral("--engine"),
                           QStringLiteral("nope")}
            << 2 << QStringLiteral("Unbekannte Engine: nope");
        // The test makes no folder called "no", so the output file cannot be created there.
        QTest::newRow("output not written")
            << QStringList{QStringLiteral("--ocr"), QStringLiteral("<dir>/blank.png"), QStringLiteral("-o"),
                           QStringLiteral("<dir>/no/such/out.txt")}
            << 2 << QStringLiteral("Ausgabe konnte nicht geschrieben werden: <dir>/no/such/out.txt");
        // The arguments do not mention the damaged folder. It is the text "/damaged/" in the
        // message that makes the test point the program at that folder, so rewording the path here
        // would switch that off.
        QTest::newRow("damaged model") << QStringList{QStringLiteral("--ocr"), QStringLiteral("<dir>/blank.png")} << 1
                                       << QStringLiteral("Die Datei des Erkennungsmodells ist beschädigt: "
                                                         "<dir>/damaged/model.onnx");
    }

    void recognitionMessagesInTheInterfaceLanguage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString settings = dir.filePath(QStringLiteral("settings"));
        {
            // The block ends the life of the store, which writes the language to disk before the
            // program runs.
            QSettings store(QDir(settings).filePath(QStringLiteral("Quorvelind/Quorvelind.ini")), QSettings::IniFormat);
            store.setValue(QStringLiteral("app/language"), QStringLiteral("de-DE"));
        }
        QVERIFY(QImage(32, 32, QImage::Format_RGB32).save(dir.filePath(QStringLiteral("blank.png"))));
        QFile notes(dir.filePath(QStringLiteral("notes.png")));
        QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("plain words, no pixels") > 0);
        // This file object lives until the end of the test, so it is closed by hand; otherwise the
        // bytes could still sit in its buffer when the program reads the file. The model and the
        // character list below are closed for the same reason.
        notes.close();
        // A recogniser cut short: the start of a real model, or bytes that are none.
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("damaged"))));
        QFile model(dir.filePath(QStringLiteral("damaged/model.onnx")));
        QVERIFY(model.open(QIODevice::WriteOnly));
        QFile real(QStringLiteral(ORVEX_BUNDLE_DIR "/Contents/Resources/models/ctc_rec_zh/model.onnx"));
        // At most the first 4096 bytes of the packaged model are used. If it cannot be opened,
        // 4096 bytes of 0x7f take its place, so the row needs no packaged models and no skip.
        model.write(real.open(QIODevice::ReadOnly) ? real.read(4096) : QByteArray(4096, '\x7f'));
        model.close();
        QFile charset(dir.filePath(QStringLiteral("damaged/charset.txt")));
        // A complete character list of two entries, four bytes in all, stands beside the model, so
        // a missing list cannot be the cause of the failure.
        QVERIFY(charset.open(QIODevice::WriteOnly) && charset.write("a\nb\n") == 4);
        charset.close();
        for (QString &argument : arguments)
            argument.replace(QLatin1String("<dir>"), dir.path());
        message.replace(QLatin1String("<dir>"), dir.path());

        QProcessEnvironment environment = orvexprocess::sandbox(dir.path(), settings);
        // Only the damaged-model row gets the replaced model folder; the others run with the
        // program's usual one.
        if (message.contains(QLatin1String("/damaged/")))
            environment.insert(QStringLiteral("QUORVELIND_MODEL_DIR"), dir.filePath(QStringLiteral("damaged")));
        const orvexprocess::Result result = orvexprocess::run(arguments, environment, 120000);
        QVERIFY(result.started);
        QStringList errorLines = result.standardError.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        errorLines.erase(std::remove_if(errorLines.begin(), errorLines.end(),
                                        [](const QString &line) {
                                            // Lines starting with "OCR model " are dropped too,
                                            // since the comparison below allows nothing but the
                                            // message. The expected messages begin with other
                                            // words, so the filter cannot swallow one.
                                            return line.startsWith(QLatin1String("QStandardPaths:"))
                                                || line.startsWith(QLatin1String("OCR model "));
                                        }),
                         errorLines.end());
        // The text is compared before the exit code, so a run that ends in another way shows what
        // it said first.
        QCOMPARE(errorLines, QStringList{message});
        QCOMPARE(result.exitCode, exitCode);
    }

    void migrationInTheProgram_data()
    {
        QTest::addColumn<QString>("argument");
        // Whether the run is expected to move the settings. The exit code is not compared in this
        // test, because the rows end in different ways.
        QTest::addColumn<bool>("copied");
        // Help only prints and ends, but the migration has been done by then.
        QTest::newRow("help") << QStringLiteral("--help") << true;
        QTest::newRow("windowed run") << QStringLiteral("photo.jpg") << true;
        QTest::newRow("bundle self-test") << QStringLiteral("--bundle-self-test") << false;
        // The parser rejects this option, yet its mere presence must keep the stores untouched.
        QTest::newRow("association self-test") << QStringLiteral("--association-self-test") << false;
    }

    // The migration works on the store of the test settings folder and its secret store, never on the
    // user's own settings or keyring.
    void migrationInTheProgram()
    {
        QFETCH(QString, argument);
        QFETCH(bool, copied);
        QTemporaryDir dir;
        const QString settings = dir.filePath(QStringLiteral("settings"));
        // The legacy store has to be on disk before the program starts, as the program reads it in
        // its own process.
        writeLegacyStore(settings, fiveLegacyKeys());
        QProcessEnvironment environment = orvexprocess::sandbox(dir.path(), settings);
        environment.insert(QStringLiteral("ORVEX_TEST_QUIT_AFTER_MS"), QStringLiteral("200")); // ends a windowed run
        const orvexprocess::Result result = orvexprocess::run({argument}, environment);
        QVERIFY(result.started);

        // The stores are opened after the run has ended, so they show what the program left on
        // disk.
        QSettings current(QDir(settings).filePath(QStringLiteral("Quorvelind/Quorvelind.ini")), QSettings::IniFormat);
        QSettings legacy(QDir(settings).filePath(QStringLiteral("Quorvelind/Quorvelind Viewer.ini")), QSettings::IniFormat);
        SecretStore secrets(QStringLiteral("unused"), settings);
        QString key;
        if (copied) {
            QCOMPARE(current.value(QStringLiteral("app/language")).toString(), QStringLiteral("de-DE"));
            QCOMPARE(current.value(QStringLiteral("ai/visionModel")).toString(), QStringLiteral("vision-1"));
            // The service key must not appear in the plain settings file. It has to be readable
            // from the secret store instead, and its plain copy must be gone from the legacy
            // store.
            QVERIFY(!current.contains(QStringLiteral("ai/apiKey")));
            QVERIFY(secrets.read(QStringLiteral("ai/apiKey"), &key));
            QCOMPARE(key, QStringLiteral("sk-legacy-123"));
            QVERIFY(!legacy.contains(QStringLiteral("ai/apiKey")));
        } else {
            // Not one key may have been written, which is stricter than looking for the five; a
            // file that was not created also reads as empty.
            QVERIFY(current.allKeys().isEmpty());
            QVERIFY(!secrets.read(QStringLiteral("ai/apiKey"), &key));
            QCOMPARE(legacy.value(QStringLiteral("ai/apiKey")).toString(), QStringLiteral("sk-legacy-123"));
        }
        // True for both outcomes: the ordinary settings are copied, not moved, so the legacy store
        // keeps them.
        QCOMPARE(legacy.value(QStringLiteral("ai/baseUrl")).toString(), QStringLiteral("https://ai.example/v1"));
        QCOMPARE(filesUnder(dir.filePath(QStringLiteral("home"))), QStringList());
    }

    void migrationRawArgumentMatch_data()
    {
        // The lists are raw arguments with the program name first, as a process receives them. The
        // expected rule is that one argument, at whatever position, equals a self-test option
        // exactly.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("migrate");
        QTest::newRow("none") << QStringList{QStringLiteral("Orvex")} << true;
        QTest::newRow("self-test") << QStringList{QStringLiteral("Orvex"), QStringLiteral("--bundle-self-test")} << false;
        QTest::newRow("association self-test")
            << QStringList{QStringLiteral("Orvex"), QStringLiteral("x"), QStringLiteral("--association-self-test")} << false;
        // This row and the next two are near misses that must still migrate: other letter case, an
        // attached "=1", and a path that merely ends in the option's text. A search for part of an
        // argument would get the last two wrong.
        QTest::newRow("other case") << QStringList{QStringLiteral("Orvex"), QStringLiteral("--Bundle-Self-Test")} << true;
        QTest::newRow("with a value") << QStringList{QStringLiteral("Orvex"), QStringLiteral("--bundle-self-test=1")} << true;
        QTest::newRow("as a path") << QStringList{QStringLiteral("Orvex"), QStringLiteral("/a/--bundle-self-test")} << true;
    }

    void migrationRawArgumentMatch()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, migrate);
        QCOMPARE(program_entry::shouldMigrateLegacySettings(arguments), migrate);
    }

    // The five keys are copied where the current store lacks them; the service key goes to the secret
    // store, and its plain copy leaves the legacy store once the secret store gives it back.
    void migrationCopiesMissingKeys_data()
    {
        QTest::addColumn<QVariantMap>("legacyValues");
        QTest::addColumn<QVariantMap>("currentValues");
        QTest::addColumn<QString>("storedKey");       // in the secret store before the migration, empty = none
        QTest::addColumn<QVariantMap>("expectedCurrent");
        QTest::addColumn<QString>("expectedKey");     // in the secret store afterwards, empty = none
        // Whether the plain service key is still in the legacy store afterwards. It is false both
        // when the key was moved and when there was none.
        QTest::addColumn<bool>("legacyKeyRemains");

        // The service key belongs in the secret store, so four of the five keys are expected in
        // the current store.
        QVariantMap copiedFive = fiveLegacyKeys();
        copiedFive.remove(QStringLiteral("ai/apiKey"));
        QTest::newRow("empty current store") << fiveLegacyKeys() << QVariantMap() << QString() << copiedFive
                                             << QStringLiteral("sk-legacy-123") << false;

        QVariantMap current{{QStringLiteral("app/language"), QStringLiteral("fr-FR")},
                            {QStringLiteral("ai/textModel"), QStringLiteral("mine")}};
        QVariantMap merged = copiedFive;
        // insert() with a map overwrites equal keys. Here "fr-FR" and "mine" replace the legacy
        // language and text model, while the base URL and vision model stay as copied.
        merged.insert(current);
        QTest::newRow("current values kept") << fiveLegacyKeys() << current << QString() << merged
                                             << QStringLiteral("sk-legacy-123") << false;

        // The stored key differs from the legacy one and must win. The secret store then does not
        // give back the legacy value, so the plain copy has to stay or that value would be lost.
        QTest::newRow("secret store already holds a key")
            << fiveLegacyKeys() << QVariantMap() << QStringLiteral("sk-newer") << copiedFive
            << QStringLiteral("sk-newer") << true;
        // The secret store already gives back the same value, so the plain copy is no longer
        // needed and goes.
        QTest::newRow("secret store holds the same key")
            << fiveLegacyKeys() << QVariantMap() << QStringLiteral("sk-legacy-123") << copiedFive
            << QStringLiteral("sk-legacy-123") << false;

        // A plain key in the current store counts as present, so nothing is copied over it. The
        // secret store stays empty and the legacy copy stays where it is.
        QVariantMap plainCurrent{{QStringLiteral("ai/apiKey"), QStringLiteral("sk-plain-current")}};
        QVariantMap plainMerged = copiedFive;
        plainMerged.insert(plainCurrent);
        QTest::newRow("current store has a plain key")
            << fiveLegacyKeys() << plainCurrent << QString() << plainMerged << QString() << true;

        // Keys missing from both stores must not turn up as empty entries: one legacy value gives
        // exactly one current value.
        QTest::newRow("missing in both stores")
            << QVariantMap{{QStringLiteral("ai/baseUrl"), QStringLiteral("https://b")}} << QVariantMap() << QString()
            << QVariantMap{{QStringLiteral("ai/baseUrl"), QStringLiteral("https://b")}} << QString() << false;

        // An INI file gives these values back as text, so the test compares them through
        // toString(): 42 as "42" and true as "true".
        QTest::newRow("types kept")
            << QVariantMap{{QStringLiteral("app/language"), 42}, {QStringLiteral("ai/textModel"), true}}
            << QVariantMap() << QString()
            << QVariantMap{{QStringLiteral("app/language"), 42}, {QStringLiteral("ai/textModel"), true}} << QString()
            << false;
    }

    void migrationCopiesMissingKeys()
    {
        QFETCH(QVariantMap, legacyValues);
        QFETCH(QVariantMap, currentValues);
        QFETCH(QString, storedKey);
        QFETCH(QVariantMap, expectedCurrent);
        QFETCH(QString, expectedKey);
        QFETCH(bool, legacyKeyRemains);

        QTemporaryDir dir;
        // The variable has to be set before selectSettingsStore(), whose answer depends on it.
        qputenv("ORVEX_TEST_SETTINGS_DIR", dir.path().toUtf8());
        QVERIFY(program_entry::selectSettingsStore());
        // A QSettings made without arguments takes its file from these two names, so they are set
        // before a store is opened.
        QCoreApplication::setOrganizationName(program_entry::organizationName());
        QCoreApplication::setApplicationName(program_entry::applicationName());
        auto current = program_entry::openCurrentStore();
        auto legacy = program_entry::openLegacyStore();
        // These two checks stand before the first write. If a store lay outside the temporary
        // folder, the test would end here instead of changing real settings.
        QVERIFY(current->fileName().startsWith(dir.path()));
        QVERIFY(legacy->fileName().startsWith(dir.path()));
        for (auto it = legacyValues.cbegin(); it != legacyValues.cend(); ++it)
            legacy->setValue(it.key(), it.value());
        for (auto it = currentValues.cbegin(); it != currentValues.cend(); ++it)
            current->setValue(it.key(), it.value());
        SecretStore secrets(QStringLiteral("unused"), dir.filePath(QStringLiteral("secrets")));
        // An empty storedKey stands for a secret store that has no entry at all, not for one
        // holding an empty key.
        if (!storedKey.isEmpty())
            QVERIFY(secrets.write(SecretStore::aiApiKeyName(), storedKey));

        program_entry::migrateLegacySettings(*current, *legacy, secrets);

        // Read back from disk: the migration writes its stores out.
        QSettings currentOnDisk(current->fileName(), QSettings::IniFormat);
        // A QVariantMap keeps its keys sorted, so the order in the file does not matter. Comparing
        // the full key lists catches keys that should not be there as well as missing ones.
        QVariantMap actual;
        for (const QString &key : currentOnDisk.allKeys())
            actual.insert(key, currentOnDisk.value(key));
        QCOMPARE(actual.keys(), expectedCurrent.keys());
        for (const QString &key : expectedCurrent.keys())
            QCOMPARE(actual.value(key).toString(), expectedCurrent.value(key).toString());

        QString key;
        // read() must return false when no key is expected, and must then leave the string empty
        // for the comparison that follows.
        QCOMPARE(secrets.read(SecretStore::aiApiKeyName(), &key), !expectedKey.isEmpty());
        QCOMPARE(key, expectedKey);
        QSettings legacyOnDisk(legacy->fileName(), QSettings::IniFormat);
        // The second condition keeps the expectation false for rows whose legacy store held no
        // service key to begin with.
        QCOMPARE(legacyOnDisk.contains(SecretStore::aiApiKeyName()), legacyKeyRemains && legacyValues.contains(SecretStore::aiApiKeyName()));
        for (const QString &other : legacyValues.keys()) {
            if (other != SecretStore::aiApiKeyName())
                QVERIFY(legacyOnDisk.contains(other)); // nothing else leaves the legacy store
        }
        // The variable belongs to the whole process, so it is removed to keep it out of the tests
        // that follow.
        qunsetenv("ORVEX_TEST_SETTINGS_DIR");
    }

    // When the secret store cannot keep the key, the key stays usable for this run, the plain copy stays
    // where it was for a later run, and nothing lands in the settings file.
    void migrationWithUnavailableSecretStore()
    {
        QTemporaryDir dir;
        QSettings current(dir.filePath(QStringLiteral("current.ini")), QSettings::IniFormat);
        QSettings legacy(dir.filePath(QStringLiteral("legacy.ini")), QSettings::IniFormat);
        legacy.setValue(QStringLiteral("ai/apiKey"), QStringLiteral("sk-legacy"));
        // "blocked" is an ordinary file, so the folder "blocked/secrets" cannot be created below
        // it. Unlike taking away permissions, this also works when the tests run as root.
        QFile blocker(dir.filePath(QStringLiteral("blocked")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        SecretStore secrets(QStringLiteral("unused"), dir.filePath(QStringLiteral("blocked/secrets")));

        // Both warnings are required, not just tolerated: QtTest fails a test when an announced
        // message does not arrive. They have to be announced before the migration runs.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not saved")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be saved")));
        program_entry::migrateLegacySettings(current, legacy, secrets);

        QString key;
        // The key is read through the same SecretStore object that failed to save it, which is how
        // it stays usable for the rest of a run.
        QVERIFY(secrets.read(SecretStore::aiApiKeyName(), &key));
        QCOMPARE(key, QStringLiteral("sk-legacy"));
        QVERIFY(!current.contains(QStringLiteral("ai/apiKey")));
        // The legacy copy is the only lasting one here, so removing it would lose the key when the
        // program ends.
        QCOMPARE(legacy.value(QStringLiteral("ai/apiKey")).toString(), QStringLiteral("sk-legacy"));
    }

    void settingsStoreSelection()
    {
        QTemporaryDir dir;
        // An empty value counts as no test folder, so selectSettingsStore() has to return false,
        // just as for an unset variable.
        qputenv("ORVEX_TEST_SETTINGS_DIR", "");
        QVERIFY(!program_entry::selectSettingsStore());
        qputenv("ORVEX_TEST_SETTINGS_DIR", dir.path().toUtf8());
        QVERIFY(program_entry::selectSettingsStore());
        QCoreApplication::setOrganizationName(program_entry::organizationName());
        QCoreApplication::setApplicationName(program_entry::applicationName());
        // Made without arguments on purpose: it shows that the selection reaches code that simply
        // opens the default settings. The file expected is the test folder, then the organisation
        // name as a folder, then the application name with ".ini".
        QSettings settings;
        QCOMPARE(settings.format(), QSettings::IniFormat);
        QCOMPARE(settings.fileName(), dir.filePath(QStringLiteral("Quorvelind/Quorvelind.ini")));
        qunsetenv("ORVEX_TEST_SETTINGS_DIR");
    }
};

// An application object without a display is enough, because windows are opened only by the
// program that the tests start.
QTEST_GUILESS_MAIN(ProgramEntryTest)
#include "tst_programentry.moc"
