/*
 * Exercises the ONNX OCR engine with real models: how it finds its files, how set-up fails, what
 * it reads from rendered pictures and how it stops on cancel. initTestCase sets up one engine with
 * a detector, and most recognition tests share it; tests that need another folder, no detector or
 * a hook build their own. Typically a picture is rendered to a file in one temporary folder,
 * loaded back and given to recognize(), and the OcrResult is compared with the drawn text. Lookup
 * is steered by environment variables and an application-folder override, which init() clears
 * before each test, so a test sets them before its engine is set up. Two subclasses override the
 * engine's "about to run" hooks to record, fail or signal model runs.
 */
#include "ocr/ocrmodelpaths.h"
#include "ocr/ocrpipeline.h"
#include "ocr/onnxocrengine.h"

#include "support/textimage.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QtConcurrent>
#include <QtTest>

#include <cmath>

using text_image::Line;

// Lets a data table carry a list of lines as a column; the macro has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(QVector<Line>)

namespace {

// The build has to define ORVEX_MODELS_DIR as a string literal, because QStringLiteral builds its
// string at compile time.
const QString kModels = QStringLiteral(ORVEX_MODELS_DIR);

// Takes its own copy, so the caller's text keeps its spaces. Line breaks go too, which lets a text
// split over several lines be compared as one.
QString withoutSpaces(QString text)
{
    // Without the Unicode-properties option \s covers ASCII white space only, so a full-width
    // space would stay in the text.
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

// Levenshtein distance of two texts, in UTF-16 units.
int editDistance(const QString &a, const QString &b)
{
    // Two rows stand in for the full table: previous holds the distances for the first i - 1
    // characters of a, current those for the first i.
    QVector<int> previous(b.size() + 1), current(b.size() + 1);
    // Building the first j characters of b from an empty text takes j insertions.
    for (int j = 0; j <= b.size(); ++j)
        previous[j] = j;
    for (int i = 1; i <= a.size(); ++i) {
        current[0] = i;
        // The three candidates are a deletion, an insertion and a replacement, the last free when
        // the characters match. For "ab" and "b" the rows go from {0, 1} to {1, 1} to {2, 1}, so
        // the distance is 1.
        for (int j = 1; j <= b.size(); ++j)
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (a[i - 1] != b[j - 1])});
        // After the swap the finished row is in previous, which is why the result is read from
        // there; current then holds old values that the next pass overwrites.
        std::swap(previous, current);
    }
    // For an empty a the loop does not run and this is still the first row, giving b.size().
    return previous[b.size()];
}

// A photo-like picture (colour gradients and grain) under fine diagonal stripes of the given period in
// pixels, angle in degrees and amplitude in 8-bit levels, with no text.
QImage stripedPhoto(const QSize &size, double period, double angle, int contrast)
{
    // 32 bits per pixel, so that a scan line can be written as an array of QRgb.
    QImage image(size, QImage::Format_RGB32);
    // The fixed seed gives the same grain on each run, so a failure can be repeated.
    QRandomGenerator grain(7);
    const double radians = angle * M_PI / 180;
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    for (int y = 0; y < size.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // The wave runs along the direction given by the angle, so the stripes lie across it:
            // at 0 degrees they are vertical. A period of 8 at 45 degrees repeats every 8 / cos
            // 45, about 11.3 pixels, along a row.
            const double stripe = contrast * std::sin(2 * M_PI * (x * cosine + y * sine) / period);
            // Grain from -8 to 7, drawn once per pixel and added to all three channels, so it
            // changes brightness and not hue.
            const double noise = int(grain.bounded(16)) - 8;
            const double red = 120 + 60.0 * x / size.width();
            const double green = 110 + 50.0 * y / size.height();
            const double blue = 100 + 40 * std::sin(x / 90.0 + y / 130.0);
            // The clamp is needed at strong contrast: red can reach about 180 + 90 + 7 = 277, and
            // qRgb keeps only the low 8 bits, which would turn that bright pixel into 21. Blue can
            // fall below 0 in the same way.
            line[x] = qRgb(qBound(0, int(red + stripe + noise), 255), qBound(0, int(green + stripe + noise), 255),
                           qBound(0, int(blue + stripe + noise), 255));
        }
    }
    return image;
}

// Creates the missing parent folders and replaces an existing file. False means the file could not
// be opened or was written short; a failed mkpath shows up as a failed open. The file is closed on
// return, so the engine can read it at once.
bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QImage whiteImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A QImage made from a size has undefined pixels until it is filled.
    image.fill(Qt::white);
    return image;
}

// The engine with the recogniser's input widths recorded; the first failingRuns runs raise an error, as the
// runtime does when a run fails.
class WatchedEngine : public OnnxOcrEngine
{
public:
    WatchedEngine(const QString &folder, int failingRuns = 0)
        : OnnxOcrEngine(folder, QString()), m_failingRuns(failingRuns)
    {
    }
    // Returns a copy taken under the lock. Failed runs are in it too, and with several line tasks
    // the order is that in which they reached the hook.
    QVector<int> widths() const
    {
        QMutexLocker lock(&m_mutex);
        return m_widths;
    }

protected:
    // Called before each recogniser run, possibly from several line tasks at once, hence the lock
    // around both the record and the count.
    void aboutToRunRecognizer(int inputWidth) const override
    {
        QMutexLocker lock(&m_mutex);
        m_widths.append(inputWidth);
        // The width is appended first, so the size is the number of the current run. With
        // failingRuns 1 the first run sees 1 <= 1 and throws, the second sees 2 and goes on; with
        // 0 no run fails.
        if (m_widths.size() <= m_failingRuns)
            throw std::runtime_error("the recogniser run failed");
    }

private:
    const int m_failingRuns;
    // Mutable because the hook that locks and appends is const.
    mutable QMutex m_mutex;
    mutable QVector<int> m_widths;
};

// Where a recognition is cancelled: before it starts, once its detector runs, once its first line is read.
enum class CancelPoint { BeforeStart, Detection, LineRecognition };

// The engine that counts its model runs and tells the test, once, when the chosen point is reached; the
// run then goes ahead, so the test's cancel arrives while it is under way.
class CancelWatchedEngine : public OnnxOcrEngine
{
public:
    CancelWatchedEngine(const QString &folder, CancelPoint point) : OnnxOcrEngine(folder, QString()), m_point(point) {}
    // Starts with no permits, so the test's tryAcquire blocks until a hook releases one.
    QSemaphore reached;
    mutable QAtomicInt detectorRuns{0};
    mutable QAtomicInt recognizerRuns{0};

protected:
    void aboutToRunDetector() const override
    {
        // fetchAndAddOrdered returns the old value, so only the first run sees 0. It stands left
        // of the && so that runs are counted whatever the chosen point is. The const_cast is
        // needed because the hook is const and the semaphore is not mutable.
        if (detectorRuns.fetchAndAddOrdered(1) == 0 && m_point == CancelPoint::Detection)
            const_cast<QSemaphore &>(reached).release();
    }
    void aboutToRunRecognizer(int) const override
    {
        // Two line tasks may arrive together; the atomic add lets just one of them see 0, so a
        // single permit is released.
        if (recognizerRuns.fetchAndAddOrdered(1) == 0 && m_point == CancelPoint::LineRecognition)
            const_cast<QSemaphore &>(reached).release();
    }

private:
    const CancelPoint m_point;
};

} // namespace

Q_DECLARE_METATYPE(CancelPoint)

// The ONNX engine: model lookup, set-up and its failures, the runtime-error path, and recognition with the
// shipped detector and Chinese/English recogniser on images rendered for each case.
class TestOnnxOcrEngine : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests and removed with its contents at the end, so file and folder names must
    // differ between tests that should not see each other's files.
    QTemporaryDir m_dir;
    // Filled in initTestCase and not at construction, since the detector variable must be set
    // before it is initialised.
    std::unique_ptr<OnnxOcrEngine> m_engine; // real models, with the detector

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Loads the picture back from the PNG it was drawn to. A failure is only logged, as QVERIFY
    // cannot be used in a function that returns a value; the caller then works on a null or
    // unexpected image and its own checks fail.
    QImage render(const QString &name, const QSize &size, const QVector<Line> &lines)
    {
        QString error;
        const QString file = path(name + ".png");
        if (!text_image::render(file, size, lines, &error))
            qWarning("%s", qPrintable(error));
        return QImage(file);
    }

    // A recogniser folder made of the shipped files, one of them optionally swapped.
    QString recogniserFolder(const QString &name, const QString &modelSource)
    {
        const QString folder = path(name);
        QDir().mkpath(folder);
        // The model is linked, so modelSource must stay in place while the engine uses it. Neither
        // link nor copy replaces an existing file, so each use needs a folder name of its own.
        QFile::link(modelSource, folder + "/model.onnx");
        QFile::copy(kModels + "/ctc_rec_zh/charset.txt", folder + "/charset.txt");
        return folder;
    }

    // The rules any successful result keeps, with or without lines. A failed check leaves only
    // this helper: the test is marked as failed, but the caller carries on, so it must not assume
    // that the checks held.
    static void checkShape(const OcrResult &result, const QImage &image)
    {
        QVERIFY2(result.success, qPrintable(result.error));
        QVERIFY(result.error.isEmpty());
        QStringList texts;
        for (const OcrLine &line : result.lines) {
            // Pins the confidence at 0, so an engine that began to report one would fail here.
            QCOMPARE(line.confidence, 0.0f);
            QVERIFY(!line.text.isEmpty());
            // Boxes are in the coordinates of the image passed in. contains() is false for a null
            // box as well as for one that crosses the edge.
            QVERIFY2(image.rect().contains(line.box), qPrintable(line.text));
            texts << line.text;
        }
        // The lines are joined by single line breaks with none at the end; without lines the text
        // is empty.
        QCOMPARE(result.text, texts.join('\n'));
    }

private slots:
    // A failure here keeps the test functions from running, so they can use m_engine without a
    // null check.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(QFileInfo::exists(kModels + "/ctc_rec_zh/model.onnx"), "the OCR models are not provisioned");
        QVERIFY(QFileInfo::exists(kModels + "/det_db/model.onnx"));
        qputenv("QUORVELIND_DET_MODEL_DIR", QFile::encodeName(kModels + "/det_db"));
        m_engine = std::make_unique<OnnxOcrEngine>(kModels + "/ctc_rec_zh", QStringLiteral("中文/English"));
        QString error;
        // Set-up has to finish here, while the variable still names the detector folder: init()
        // unsets it before the first test.
        QVERIFY2(m_engine->ensureInitialized(&error), qPrintable(error));
        QVERIFY(m_engine->hasDetector());
    }
    // Runs before each test function and again for each data row. Clearing beforehand also covers
    // a test that stopped at a failed check and left its variables set.
    void init()
    {
        qunsetenv("QUORVELIND_MODEL_DIR");
        qunsetenv("QUORVELIND_DET_MODEL_DIR");
        qunsetenv("QUORVELIND_REC_THREADS");
        ocr_models::setApplicationDirectoryForTesting(QString());
    }
    // No init() follows the last test, so the override is undone here.
    void cleanupTestCase()
    {
        ocr_models::setApplicationDirectoryForTesting(QString());
    }

    void displayName_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("name");
        QTest::newRow("no label") << QString() << "ONNX Runtime";
        QTest::newRow("English") << "English" << "ONNX Runtime (English)";
        QTest::newRow("Chinese and English") << QStringLiteral("中文/English") << QStringLiteral("ONNX Runtime (中文/English)");
    }
    void displayName()
    {
        QFETCH(QString, label);
        QFETCH(QString, name);
        // The engine has no folder and is not initialised, so the name has to come from the label
        // alone.
        QCOMPARE(OnnxOcrEngine(QString(), label).displayName(), name);
    }

    // Pins the order of the recogniser folders: the variable, then the bundle's Resources, then
    // the folder beside the executable. None of them is created here, so candidates are listed
    // whether or not they exist.
    void candidateFolders()
    {
        const QString app = path("app/Contents/MacOS");
        ocr_models::setApplicationDirectoryForTesting(app);
        const QString resources = path("app/Contents/Resources/models/ctc_rec");
        const QString beside = app + "/models/ctc_rec";

        // A given folder is the only candidate: neither the variable nor the application's folders count.
        qputenv("QUORVELIND_MODEL_DIR", "/somewhere/else");
        // The trailing slash of "given/" is gone from the candidate.
        QCOMPARE(OnnxOcrEngine(path("given/"), QString()).candidateRecModelDirectories(), QStringList{path("given")});

        // The variable, trimmed and cleaned, comes first.
        qputenv("QUORVELIND_MODEL_DIR", QFile::encodeName("  " + path("x/../env") + "/ "));
        // The value is "  <dir>/x/../env/ "; trimming takes the outer spaces, and cleaning
        // resolves "x/.." and drops the last slash, leaving <dir>/env.
        QCOMPARE(OnnxOcrEngine(QString(), QString()).candidateRecModelDirectories(),
                 (QStringList{path("env"), resources, beside}));

        // Naming the application's own folder in other letter case adds no second candidate.
        qputenv("QUORVELIND_MODEL_DIR", QFile::encodeName(resources.toUpper()));
        // The first spelling wins: the upper-case path stays as given and the equal Resources
        // folder behind it is dropped.
        QCOMPARE(OnnxOcrEngine(QString(), QString()).candidateRecModelDirectories(),
                 (QStringList{resources.toUpper(), beside}));

        qunsetenv("QUORVELIND_MODEL_DIR");
        QCOMPARE(OnnxOcrEngine(QString(), QString()).candidateRecModelDirectories(), (QStringList{resources, beside}));
    }

    // One engine is asked again after each change on disk, so the test also shows that the choice
    // follows the files and is not kept from the first call.
    void resolvingTakesTheFirstFolderWithEitherFile()
    {
        const QString app = path("resolve/Contents/MacOS");
        ocr_models::setApplicationDirectoryForTesting(app);
        const QString env = path("resolve/env");
        const QString beside = app + "/models/ctc_rec";
        qputenv("QUORVELIND_MODEL_DIR", QFile::encodeName(env));
        OnnxOcrEngine engine{QString(), QString()};
        QCOMPARE(engine.resolveRecModelDirectory(), env); // none holds anything: the first
        // A charset alone in the last candidate is enough for it to beat the two empty ones before
        // it.
        QVERIFY(writeFile(beside + "/charset.txt", "a\n"));
        QCOMPARE(engine.resolveRecModelDirectory(), beside);
        QCOMPARE(engine.recModelFilePath(), beside + "/model.onnx");
        QCOMPARE(engine.charsetFilePath(), beside + "/charset.txt");
        // Now both folders hold one file each and the earlier one wins, though it has no charset.
        // Only the file's presence counts, so its content can be anything.
        QVERIFY(writeFile(env + "/model.onnx", "x"));
        QCOMPARE(engine.resolveRecModelDirectory(), env);
        // The folder chosen for its charset alone fails on the missing model.
        QDir(env).removeRecursively();
        // With the first folder gone the choice falls back to the one beside the executable, which
        // has a charset but no model.
        const OcrResult result = engine.recognize(whiteImage(10, 10), {});
        QCOMPARE(result.error, QStringLiteral("未找到 ONNX 模型：%1").arg(beside + "/model.onnx"));
    }

    // The detector is looked up in the bundle's Resources before the folder beside the executable,
    // and the variable overrides both.
    void detectorLookup()
    {
        const QString app = path("det/Contents/MacOS");
        ocr_models::setApplicationDirectoryForTesting(app);
        OnnxOcrEngine engine{QString(), QString()};
        QCOMPARE(engine.detModelFilePath(), app + "/models/det_db/model.onnx"); // nothing: names no file
        QVERIFY(writeFile(app + "/models/det_db/model.onnx", "x"));
        QCOMPARE(engine.detModelFilePath(), app + "/models/det_db/model.onnx");
        // The write above also created Contents/MacOS, which must exist on Unix for the expected
        // "MacOS/../Resources" path to resolve.
        QVERIFY(writeFile(path("det/Contents/Resources/models/det_db/model.onnx"), "x"));
        // Compared as a plain string: this path keeps its "/../", unlike the recogniser's
        // candidates, which come out cleaned.
        QCOMPARE(engine.detModelFilePath(), app + "/../Resources/models/det_db/model.onnx");
        // The variable wins, untrimmed, whether or not its folder holds a model.
        qputenv("QUORVELIND_DET_MODEL_DIR", QFile::encodeName(path("nodet")));
        // The variable was set after the engine was built and still counts, so the path is worked
        // out when asked for.
        QCOMPARE(engine.detModelFilePath(), path("nodet") + "/model.onnx");
    }

    // The rows follow the order of the set-up checks: charset present, model present, charset with
    // content, model loadable. Each row passes the checks before the one it fails.
    void setUpFailures_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QByteArray>("charset"); // null: no charset.txt
        QTest::addColumn<QByteArray>("model");   // null: no model.onnx
        QTest::addColumn<QString>("error");      // %1: the folder
        // Both files are missing and the charset is the one reported, so it is looked for first.
        QTest::newRow("empty folder") << "f1" << QByteArray() << QByteArray() << QStringLiteral("未找到 charset：%1/charset.txt");
        QTest::newRow("charset without model") << "f2" << QByteArray("a\nb\n") << QByteArray()
                                               << QStringLiteral("未找到 ONNX 模型：%1/model.onnx");
        // QByteArray("") is empty but not null, so a zero-byte file is written. The model is
        // unusable as well, yet the charset is named: it is read before the model is loaded.
        QTest::newRow("empty charset") << "f3" << QByteArray("") << QByteArray("x")
                                       << QStringLiteral("charset.txt 为空，无法进行 CTC 解码");
        // A line holding only a carriage return counts as empty too.
        QTest::newRow("charset of empty lines") << "f4" << QByteArray("\n\r\n\n") << QByteArray("x")
                                                << QStringLiteral("charset.txt 为空，无法进行 CTC 解码");
        // A file the runtime cannot even parse is a damaged model, named with its path, not the runtime's text.
        QTest::newRow("model the runtime refuses") << "f5" << QByteArray("a\n") << QByteArray("not a model")
                                                   << QStringLiteral("ONNX 模型文件已损坏：%1/model.onnx");
    }
    void setUpFailures()
    {
        QFETCH(QString, folder);
        QFETCH(QByteArray, charset);
        QFETCH(QByteArray, model);
        QFETCH(QString, error);
        const QString dir = path(folder);
        QDir().mkpath(dir);
        // isNull and not isEmpty, since the empty charset row needs its file to exist.
        if (!charset.isNull())
            QVERIFY(writeFile(dir + "/charset.txt", charset));
        if (!model.isNull())
            QVERIFY(writeFile(dir + "/model.onnx", model));
        OnnxOcrEngine engine(dir, QStringLiteral("English"));
        const OcrResult result = engine.recognize(whiteImage(40, 20), {"en-US"});
        QVERIFY(!result.success);
        QCOMPARE(result.engine, QStringLiteral("ONNX Runtime (English)"));
        QVERIFY(result.lines.isEmpty());
        QVERIFY(result.text.isEmpty());
        // Calling arg() on a text without %1 would log a warning, and the messages about an empty
        // charset name no folder.
        const QString expected = error.contains("%1") ? error.arg(dir) : error;
        // Only the start is compared, so details may follow the message, but they have to stay on
        // the same line.
        QVERIFY2(result.error.startsWith(expected), qPrintable(result.error));
        QVERIFY(!result.error.contains('\n'));
    }

    // The folder does not exist, so set-up would fail with the missing charset message. Getting
    // the image message instead shows that the image is checked first.
    void nullImageIsRefusedBeforeSetUp()
    {
        OnnxOcrEngine engine(path("never-made"), QString());
        const OcrResult result = engine.recognize(QImage(), {});
        QVERIFY(!result.success);
        QCOMPARE(result.error, QStringLiteral("没有可识别的图片"));
        QCOMPARE(result.engine, QStringLiteral("ONNX Runtime"));
    }

    // The same engine is used throughout while its files arrive one by one, so an engine that
    // remembered its first failure would not pass.
    void failedSetUpIsRetriedOnceTheFilesAreThere()
    {
        const QString dir = path("late");
        QDir().mkpath(dir);
        // Names a folder that does not exist, so that no detector is found and the picture is read
        // as one line.
        qputenv("QUORVELIND_DET_MODEL_DIR", QFile::encodeName(path("no-detector")));
        OnnxOcrEngine engine(dir, QString());
        const QImage image = render("late", QSize(640, 100), {{"HELLO ORVEX 12345", {20, 65}, 40}});
        QCOMPARE(engine.recognize(image, {}).error, QStringLiteral("未找到 charset：%1/charset.txt").arg(dir));
        QVERIFY(QFile::copy(kModels + "/ctc_rec_zh/charset.txt", dir + "/charset.txt"));
        QCOMPARE(engine.recognize(image, {}).error, QStringLiteral("未找到 ONNX 模型：%1/model.onnx").arg(dir));
        QVERIFY(QFile::link(kModels + "/ctc_rec_zh/model.onnx", dir + "/model.onnx"));
        const OcrResult result = engine.recognize(image, {});
        QVERIFY2(result.success, qPrintable(result.error));
        QCOMPARE(result.text, QStringLiteral("HELLO ORVEX 12345"));
    }

    void withoutDetectorTheWholeImageIsOneLine()
    {
        qputenv("QUORVELIND_DET_MODEL_DIR", QFile::encodeName(path("no-detector")));
        OnnxOcrEngine engine(kModels + "/ctc_rec_zh", QString());
        // The text leaves wide margins, so a box cut down to the text would differ clearly from
        // the image's rectangle.
        const QImage image = render("whole", QSize(700, 160), {{"Offline text 2024", {200, 100}, 36}});
        const OcrResult result = engine.recognize(image, {});
        // Asked only after recognize(), which does the set-up that looks for a detector.
        QVERIFY(!engine.hasDetector());
        checkShape(result, image);
        QCOMPARE(result.lines.size(), 1);
        QCOMPARE(result.lines.first().box, image.rect()); // the whole image, not the trimmed part
        QCOMPARE(result.text, QStringLiteral("Offline text 2024"));
        // A blank image trims to nothing, is read whole and holds no text.
        const OcrResult blank = engine.recognize(whiteImage(300, 80), {});
        QVERIFY2(blank.success, qPrintable(blank.error));
        QVERIFY(blank.lines.isEmpty());
        QVERIFY(blank.text.isEmpty());
    }

    void runtimeErrorsBecomeTheResultError_data()
    {
        QTest::addColumn<bool>("detector");
        QTest::newRow("whole-image path") << false;
        QTest::newRow("detection path, in the line tasks") << true;
    }
    void runtimeErrorsBecomeTheResultError()
    {
        // The detector network as a "recogniser": it loads, but running it on a 48 px high line fails
        // inside the runtime.
        QFETCH(bool, detector);
        // Each row gets its own folder, because recogniserFolder does not replace the files of an
        // earlier row.
        const QString folder = recogniserFolder(detector ? "broken-det" : "broken", kModels + "/det_db/model.onnx");
        qputenv("QUORVELIND_DET_MODEL_DIR", QFile::encodeName(detector ? kModels + "/det_db" : path("no-detector")));
        OnnxOcrEngine engine(folder, QString());
        const QImage image = render("broken", QSize(640, 240), {{"first line", {20, 60}, 36}, {"second line", {20, 160}, 36}});
        const OcrResult result = engine.recognize(image, {});
        // With a detector, a failed line leads to a second try on the whole image. That runs the
        // same unsuitable network and fails as well, so the error still reaches the result.
        QCOMPARE(engine.hasDetector(), detector);
        QVERIFY(!result.success);
        QVERIFY2(result.error.startsWith(QStringLiteral("ONNX OCR 推理失败：")), qPrintable(result.error));
        QVERIFY(result.lines.isEmpty());
        QCOMPARE(result.engine, QStringLiteral("ONNX Runtime"));
    }

    // Thin pictures grow very wide when scaled to the recogniser's 48 px line height with their
    // proportions kept: 400 x 2 would become 9600 columns and 2000 x 2 would become 48000. The
    // rows check that no such width reaches the model.
    void thinImagesStayWithinTheRecognizersWidth_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("background");
        QTest::addColumn<QStringList>("drawing");
        QTest::addColumn<bool>("read"); // the recogniser runs at all
        QTest::newRow("grey strip 400x2") << QSize(400, 2) << "xc:#808080" << QStringList() << false;
        QTest::newRow("grey strip 2000x2") << QSize(2000, 2) << "xc:#808080" << QStringList() << false;
        QTest::newRow("grey column 2x2000") << QSize(2, 2000) << "xc:#808080" << QStringList() << true;
        QTest::newRow("white 1920x1080 with one grey line")
            << QSize(1920, 1080) << "xc:white" << QStringList{"-fill", "#999999", "-draw", "rectangle 0,540 1919,540"}
            << true;
    }
    void thinImagesStayWithinTheRecognizersWidth()
    {
        QFETCH(QSize, size);
        QFETCH(QString, background);
        QFETCH(QStringList, drawing);
        QFETCH(bool, read);
        // The row's name becomes the file name, with hyphens for its spaces.
        const QString file = path(QString(QTest::currentDataTag()).replace(' ', '-') + ".png");
        QString error;
        QVERIFY2(text_image::render(file, size, {}, &error, background, drawing), qPrintable(error));
        const QImage image(file);
        QCOMPARE(image.size(), size);
        qputenv("QUORVELIND_DET_MODEL_DIR", QFile::encodeName(kModels + "/det_db"));
        WatchedEngine engine(kModels + "/ctc_rec_zh");
        const OcrResult result = engine.recognize(image, {});
        QVERIFY2(result.success, qPrintable(result.error));
        const QVector<int> widths = engine.widths();
        // Also guards the loop below, which would pass without checking anything if the recogniser
        // had unexpectedly not run.
        QCOMPARE(!widths.isEmpty(), read);
        for (int width : widths)
            QVERIFY2(width <= ocr_pipeline::kMaxRecognizerWidth, qPrintable(QString::number(width)));
    }

    void longLineIsReadInChunks()
    {
        // Without a detector the whole line is one recogniser input of about 4000 columns at full length.
        qputenv("QUORVELIND_DET_MODEL_DIR", QFile::encodeName(path("no-detector")));
        const QString text = QStringLiteral(
            "The viewer opens every image of the folder and reads the text of the shown picture offline, "
            "so that it can be selected, copied and translated 2024");
        const QImage image = render("long-line", QSize(3400, 60), {{text, {20, 40}, 28}});
        WatchedEngine engine(kModels + "/ctc_rec_zh");
        const OcrResult result = engine.recognize(image, {});
        QVERIFY2(result.success, qPrintable(result.error));
        // An exact match shows that no character is lost or read twice where two chunks meet.
        QCOMPARE(result.text, text);
        const QVector<int> widths = engine.widths();
        // At least two runs show that the line was really split and not squeezed into one input.
        QVERIFY2(widths.size() >= 2, qPrintable(QString::number(widths.size())));
        for (int width : widths)
            QVERIFY(width <= ocr_pipeline::kMaxRecognizerWidth);
    }

    // The hook makes the first recogniser run fail, as a runtime error would; recognition has to
    // recover by reading the picture without its detected boxes.
    void failedLineRetriesTheWholeImage()
    {
        qputenv("QUORVELIND_DET_MODEL_DIR", QFile::encodeName(kModels + "/det_db"));
        const QImage image = render("retry", QSize(900, 220),
                                    {{"HELLO ORVEX 12345", {0, 0}, 54, text_image::sansFont(), "black", true}});
        WatchedEngine engine(kModels + "/ctc_rec_zh", 1);
        const OcrResult result = engine.recognize(image, {});
        QVERIFY(engine.hasDetector());
        QVERIFY2(result.success, qPrintable(result.error));
        QCOMPARE(result.text, QStringLiteral("HELLO ORVEX 12345"));
        QCOMPARE(result.lines.size(), 1);
        QCOMPARE(result.lines.first().box, image.rect()); // read as the whole image
        // The failed run counts, because WatchedEngine records the width before it throws.
        QCOMPARE(engine.widths().size(), 2);               // the detected line, then the whole image
    }

    // Each row gives the picture, the lines to draw and the texts expected back, in reading order.
    void recognition_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QVector<Line>>("lines");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("exact"); // else compared without white space
        const QString cjk = text_image::cjkFont();
        // The bundle self-test's fixture: 54 px, centred in 900 x 220.
        QTest::newRow("self-test string") << QSize(900, 220)
                                          << QVector<Line>{{"HELLO ORVEX 12345", {0, 0}, 54, text_image::sansFont(), "black", true}}
                                          << QStringList{"HELLO ORVEX 12345"} << true;
        QTest::newRow("English lines")
            << QSize(900, 200)
            << QVector<Line>{{"The quick brown fox jumps over the lazy dog", {30, 70}, 30},
                             {"Pack my box with five dozen liquor jugs", {30, 150}, 30}}
            << QStringList{"The quick brown fox jumps over the lazy dog", "Pack my box with five dozen liquor jugs"}
            << true;
        QTest::newRow("Chinese lines")
            << QSize(800, 220)
            << QVector<Line>{{QStringLiteral("光学字符识别测试"), {40, 80}, 40, cjk},
                             {QStringLiteral("离线识别中文与英文"), {40, 170}, 40, cjk}}
            << QStringList{QStringLiteral("光学字符识别测试"), QStringLiteral("离线识别中文与英文")} << true;
        // The expected text is written without spaces because exact is false; the gaps between
        // Chinese and Latin words are checked in mixedLinesKeepTheirSpaces.
        QTest::newRow("mixed Chinese and English")
            << QSize(900, 120) << QVector<Line>{{QStringLiteral("版本 0.1.24 已发布，支持 HEIC 图片"), {30, 75}, 36, cjk}}
            << QStringList{QStringLiteral("版本0.1.24已发布，支持HEIC图片")} << false;
        // The lines are drawn in shuffled order and must come back top to bottom, left to right.
        // "Orvex" at y 272 and "0.1.24" at y 270 belong to one row, so sorting by height alone
        // would swap them.
        QTest::newRow("several lines in reading order")
            << QSize(900, 420)
            << QVector<Line>{{"Thank you", {40, 380}, 28},
                             {"Version", {560, 180}, 28},
                             {"Release Notes", {320, 70}, 44},
                             {"Name", {40, 180}, 28},
                             {"0.1.24", {560, 270}, 28},
                             {"Orvex", {40, 272}, 28}}
            << QStringList{"Release Notes", "Name", "Version", "Orvex", "0.1.24", "Thank you"} << true;
        QVector<Line> dense;
        QStringList denseText;
        for (int i = 0; i < 8; ++i) {
            const QString text = QStringLiteral("Line %1: settings saved to the folder of version 2.%1").arg(i + 1);
            dense.append({text, {12, 20 + 21 * i}, 16});
            denseText << text;
        }
        QTest::newRow("small dense lines") << QSize(560, 190) << dense << denseText << true;
        QTest::newRow("no text") << QSize(500, 300) << QVector<Line>{} << QStringList{} << true;
    }
    // Comparing lists and not the joined text checks the number of lines and their order along
    // with the words.
    void recognition()
    {
        QFETCH(QSize, size);
        QFETCH(QVector<Line>, lines);
        QFETCH(QStringList, expected);
        QFETCH(bool, exact);
        const QImage image = render(QTest::currentDataTag(), size, lines);
        QVERIFY(!image.isNull());
        const OcrResult result = m_engine->recognize(image, {"zh-Hans", "en-US"});
        checkShape(result, image);
        QCOMPARE(result.engine, QStringLiteral("ONNX Runtime (中文/English)"));
        QStringList texts;
        for (const OcrLine &line : result.lines)
            texts << (exact ? line.text : withoutSpaces(line.text));
        QCOMPARE(texts, expected);
    }

    void smallTextInAWideBanner()
    {
        // Read whole at 960 px, this banner's 10 px line would come out 5 px high; the tiles keep it legible.
        const QString text = QStringLiteral("Free shipping on all orders over 50 dollars until Sunday see the terms");
        const QImage image = render("banner", QSize(1920, 60), {{text, {20, 34}, 10}});
        const OcrResult result = m_engine->recognize(image, {});
        checkShape(result, image);
        // Read whole at 960 px only fragments came back; one slip in 58 characters is allowed.
        const int distance = editDistance(withoutSpaces(result.text), withoutSpaces(text));
        // The text is compared without white space, so a banner found as several boxes, joined by
        // line breaks, counts the same as one found whole.
        QVERIFY2(distance <= 1, qPrintable(result.text));
    }

    void lightTextOnDark_data()
    {
        QTest::addColumn<QString>("background");
        QTest::addColumn<QVector<Line>>("lines");
        const QString cjk = text_image::cjkFont();
        QTest::newRow("white on near-black, mixed")
            << "xc:#1e1e1e"
            << QVector<Line>{{QStringLiteral("设置已保存 Settings saved"), {24, 40}, 20, cjk, "#f0f0f0"},
                             {QStringLiteral("下一张 Next image 第 3 页"), {24, 76}, 20, cjk, "#d4d4d4"},
                             {QStringLiteral("温度 25 度 Humidity 60"), {24, 112}, 20, cjk, "#9cdcfe"}};
        QTest::newRow("small grey on dark blue")
            << "xc:#0d1117"
            << QVector<Line>{{QStringLiteral("文件已移到废纸篓 Moved to trash"), {16, 30}, 15, cjk, "#c9d1d9"},
                             {QStringLiteral("打开文件夹 Open folder"), {16, 56}, 15, cjk, "#8b949e"},
                             {QStringLiteral("版本 0.1.24 Release notes"), {16, 82}, 15, cjk, "#c9d1d9"}};
    }
    void lightTextOnDark()
    {
        QFETCH(QString, background);
        QFETCH(QVector<Line>, lines);
        const QString file = path(QString(QTest::currentDataTag()).replace(' ', '-') + ".png");
        QString error;
        QVERIFY2(text_image::render(file, QSize(520, 130), lines, &error, background), qPrintable(error));
        const QImage image(file);
        const OcrResult result = m_engine->recognize(image, {});
        checkShape(result, image);
        // Spaces are removed on both sides, so only the characters and the division into lines are
        // compared here.
        QStringList expected;
        QStringList texts;
        for (const Line &line : lines)
            expected << withoutSpaces(line.text);
        for (const OcrLine &line : result.lines)
            texts << withoutSpaces(line.text);
        QCOMPARE(texts, expected);
    }

    // A user copies the recognised text, word gaps included: in lines that mix Chinese and Latin text the
    // words keep their spaces, whatever the size and colours. Compared exactly.
    void mixedLinesKeepTheirSpaces_data()
    {
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<QString>("background");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("text");
        const QString open = QStringLiteral("打开文件 Open the file now");
        QTest::newRow("16 px") << 16 << "xc:white" << "#111111" << open;
        QTest::newRow("24 px") << 24 << "xc:white" << "#111111" << open;
        QTest::newRow("40 px") << 40 << "xc:white" << "#111111" << open;
        QTest::newRow("light on dark") << 18 << "xc:#0d1117" << "#c9d1d9" << QStringLiteral("文件已移到废纸篓 Moved to trash");
        QTest::newRow("alternating") << 28 << "xc:#fafafa" << "#333333"
                                     << QStringLiteral("点击这里 Click here 了解更多 Learn more");
        QTest::newRow("Latin between Chinese") << 22 << "xc:white" << "#1a237e"
                                               << QStringLiteral("新消息 New message from Alice 李明");
    }
    void mixedLinesKeepTheirSpaces()
    {
        QFETCH(int, pixelSize);
        QFETCH(QString, background);
        QFETCH(QString, colour);
        QFETCH(QString, text);
        const QString file = path(QStringLiteral("spaces-%1.png").arg(QTest::currentDataTag()).replace(' ', '-'));
        QString error;
        // Canvas and position grow with the font: at 16 px the picture is 48 high with the text at
        // y 32, at 40 px it is 120 high with the text at y 80.
        QVERIFY2(text_image::render(file, QSize(900, 3 * pixelSize),
                                    {{text, {20, 2 * pixelSize}, pixelSize, text_image::cjkFont(), colour}}, &error,
                                    background),
                 qPrintable(error));
        const QImage image(file);
        const OcrResult result = m_engine->recognize(image, {});
        checkShape(result, image);
        QCOMPARE(result.text, text);
    }

    // A photo of a finely striped fabric or grille holds no text: the recogniser's guesses at the texture
    // (a lone "N" or "m" over the whole picture, which turned a drag at 1:1 into a text selection) are
    // dropped, while a sign on the same texture is still read.
    void texturedPhotoWithoutText_data()
    {
        // The last three columns go straight to stripedPhoto; contrast is the swing to either
        // side, so 50 means up to 50 levels brighter or darker.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("period");
        QTest::addColumn<double>("angle");
        QTest::addColumn<int>("contrast");
        QTest::newRow("8 px stripes at 45 degrees") << QSize(1200, 900) << 8.0 << 45.0 << 50;
        QTest::newRow("8 px stripes at 135 degrees, strong") << QSize(1200, 900) << 8.0 << 135.0 << 90;
        QTest::newRow("12 px stripes at 30 degrees, faint") << QSize(1200, 900) << 12.0 << 30.0 << 20;
        QTest::newRow("3 px stripes, large photo") << QSize(4000, 3000) << 3.0 << 45.0 << 90;
    }
    void texturedPhotoWithoutText()
    {
        QFETCH(QSize, size);
        QFETCH(double, period);
        QFETCH(double, angle);
        QFETCH(int, contrast);
        const QImage photo = stripedPhoto(size, period, angle, contrast);
        const OcrResult result = m_engine->recognize(photo, {});
        QVERIFY2(result.success, qPrintable(result.error));
        // Success with no lines is wanted: a picture without text is not an error.
        QVERIFY2(result.lines.isEmpty(), qPrintable(result.text));
        QVERIFY(result.text.isEmpty());

        // The same texture with a sign on it: the sign is read.
        const QString background = path(QStringLiteral("stripes-%1.png").arg(QTest::currentDataTag()).replace(' ', '-'));
        // render() takes its background as a file, so the texture is saved first; PNG is lossless
        // and keeps the stripes as they are.
        QVERIFY(photo.save(background));
        // The plate is centred across the picture but not down it: it starts at a third of the
        // height and is a quarter high, so its middle lies at 11/24. For 1200 x 900 it runs from
        // (200, 300) to (999, 524).
        const QRect plate(size.width() / 6, size.height() / 3, size.width() * 2 / 3, size.height() / 4);
        const QString file = path(QStringLiteral("sign-%1.png").arg(QTest::currentDataTag()).replace(' ', '-'));
        QString error;
        // The text is placed relative to the picture's centre, so moving it up by 1/24 of the
        // height puts it in the middle of the plate. For 900 px that is -37, with a font of 90 px.
        QVERIFY2(text_image::render(file, size,
                                    {{QStringLiteral("OPEN DAILY"), {0, -size.height() / 24},
                                      size.height() / 10, text_image::sansFont(), QStringLiteral("#141e46"), true}},
                                    &error, background,
                                    {QStringLiteral("-fill"), QStringLiteral("#f4f0e6"), QStringLiteral("-draw"),
                                     QStringLiteral("rectangle %1,%2 %3,%4")
                                         .arg(plate.left())
                                         .arg(plate.top())
                                         .arg(plate.right())
                                         .arg(plate.bottom())}),
                 qPrintable(error));
        const QImage sign(file);
        const OcrResult read = m_engine->recognize(sign, {});
        checkShape(read, sign);
        // simplified() turns the line break between two boxes into a space, so "OPEN" and "DAILY"
        // found apart still match.
        QCOMPARE(read.text.simplified(), QStringLiteral("OPEN DAILY")); // the two words may be two boxes
    }

    // One row per stage, as each has its own limit on the model runs that may still happen.
    void cancelledRecognitionStopsAndSaysSo_data()
    {
        QTest::addColumn<CancelPoint>("point");
        QTest::newRow("before start") << CancelPoint::BeforeStart;
        QTest::newRow("during detection") << CancelPoint::Detection;
        QTest::newRow("during line recognition") << CancelPoint::LineRecognition;
    }
    void cancelledRecognitionStopsAndSaysSo()
    {
        QFETCH(CancelPoint, point);
        qputenv("QUORVELIND_DET_MODEL_DIR", QFile::encodeName(kModels + "/det_db"));
        const QStringList words{"apple", "bridge", "candle", "dragon", "engine", "forest", "garden", "harbour",
                                "island", "jacket", "kettle", "lemon", "market", "needle", "orange", "pepper"};
        const int kLines = words.size();
        QVector<Line> lines;
        QStringList expected;
        // Sixteen lines, more than the two tasks can have under way at once, so work is left over
        // for the cancel to stop.
        for (int i = 0; i < kLines; ++i) {
            const QString text = QStringLiteral("Entry %1 of the cancelled table").arg(words.at(i));
            lines.append({text, {24, 36 + 34 * i}, 22});
            expected << text;
        }
        const QImage image = render("cancel", QSize(640, 36 + 34 * kLines), lines);
        QVERIFY(!image.isNull());
        CancelWatchedEngine engine(kModels + "/ctc_rec_zh", point);
        engine.setMaxParallelTasks(2); // as the viewer runs it
        QString error;
        // Set up beforehand, so that the background call goes straight to recognition and the
        // waits below do not include loading the models.
        QVERIFY2(engine.ensureInitialized(&error), qPrintable(error));
        QVERIFY(engine.hasDetector());

        OcrCancel cancel;
        if (point == CancelPoint::BeforeStart)
            cancel.cancel();
        QFutureWatcher<OcrResult> watcher;
        // The watcher emits finished through this thread's event loop, which first turns in
        // finished.wait(). A task that ends before then is therefore not missed.
        QSignalSpy finished(&watcher, &QFutureWatcherBase::finished);
        // Runs on a pool thread, leaving this one free to cancel while the engine works.
        watcher.setFuture(QtConcurrent::run([&] { return engine.recognize(image, {}, cancel); }));
        if (point != CancelPoint::BeforeStart) {
            // Without this wait the cancel could arrive before the chosen stage and the row would
            // test an earlier one.
            QVERIFY(engine.reached.tryAcquire(1, 60000));
            cancel.cancel();
        }
        // Ends long before a whole recognition of this many lines would; the bound only keeps a fault from
        // hanging the run.
        QVERIFY(finished.wait(60000));
        const OcrResult result = watcher.result();
        // A cancel is an outcome of its own: neither a success nor an error, and lines already
        // read are not handed back.
        QVERIFY(result.cancelled);
        QVERIFY(!result.success);
        QVERIFY(result.error.isEmpty());
        QVERIFY(result.text.isEmpty());
        QVERIFY(result.lines.isEmpty());
        QCOMPARE(result.engine, engine.displayName());
        // The counters are read before the second recognition below, which adds to them.
        switch (point) {
        case CancelPoint::BeforeStart:
            QCOMPARE(engine.detectorRuns.loadAcquire(), 0);
            QCOMPARE(engine.recognizerRuns.loadAcquire(), 0);
            break;
        case CancelPoint::Detection:
            // The run that raised the signal had been counted already; the cancel must not lead to
            // another one.
            QCOMPARE(engine.detectorRuns.loadAcquire(), 1);
            QCOMPARE(engine.recognizerRuns.loadAcquire(), 0); // no line read, no whole-image fallback
            break;
        case CancelPoint::LineRecognition:
            // Each of the two tasks may have started its run before the cancel came; no further line.
            QVERIFY2(engine.recognizerRuns.loadAcquire() <= 2, qPrintable(QString::number(engine.recognizerRuns)));
            break;
        }

        // The engine is whole after a cancel: the next recognition reads every line.
        const OcrResult again = engine.recognize(image, {});
        // The second call gets no cancel object, since the one above stays cancelled. The hooks
        // signal only on the first run, so nothing interferes with it.
        checkShape(again, image);
        QVERIFY(!again.cancelled);
        QStringList texts;
        for (const OcrLine &line : again.lines)
            texts << line.text;
        QCOMPARE(texts, expected);
    }

    // Reads one picture twice with the same engine, changing only the thread variable, so any
    // difference would come from how the lines are shared out and collected.
    void taskCountDoesNotChangeTheResult()
    {
        QVector<Line> lines;
        for (int i = 0; i < 6; ++i)
            lines.append({QStringLiteral("Row %1 of the table").arg(i), {20, 40 + 40 * i}, 24});
        const QImage image = render("threads", QSize(420, 280), lines);
        qputenv("QUORVELIND_REC_THREADS", "1");
        const OcrResult one = m_engine->recognize(image, {});
        // More tasks than the six lines, so some have nothing to do.
        qputenv("QUORVELIND_REC_THREADS", "16");
        const OcrResult many = m_engine->recognize(image, {});
        QVERIFY2(one.success, qPrintable(one.error));
        // Keeps two equally empty or incomplete results from passing as equal.
        QCOMPARE(one.lines.size(), 6);
        QCOMPARE(many.text, one.text);
        // Equal texts mean the same number of lines, so indexing many by the count of one stays in
        // range.
        for (int i = 0; i < one.lines.size(); ++i)
            QCOMPARE(many.lines.at(i).box, one.lines.at(i).box);
    }
};

// Starts a QCoreApplication without a GUI: enough for QImage, and it supplies the event loop the
// cancel test waits in.
QTEST_GUILESS_MAIN(TestOnnxOcrEngine)
#include "tst_onnxocrengine.moc"
