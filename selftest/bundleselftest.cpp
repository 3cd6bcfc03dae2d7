/*
 * Takes a packaged program through one fixed sequence and stops at the first failure, with the
 * files and libraries checked first and the window after them. Settings and secrets are redirected
 * into a temporary folder at the start, and the fixture service's address and key are stored there
 * before the window is created. The window is then driven through its own buttons, found by object
 * name, while waitUntil keeps the event loop turning so that decoding, recognition and the
 * loopback service can proceed. The helpers that return a message leave it empty on success; the
 * runner turns any other into the failure line and exit code 1.
 */
#include "selftest/bundleselftest.h"

#include "app/secretstore.h"
#include "mainwindow/mainwindow.h"
#include "ocr/onnxocrengine.h"
#include "selftest/animationfixtures.h"
#include "selftest/fixtureaiservice.h"
#include "updatehelper/buildinfo.h"
#include "updates/updateservice.h"
#include "viewer/imagepreviewlabel.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QMovie>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSslSocket>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <libheif/heif.h>

#include <memory>

namespace {

const int kWindowWaitMs = 30000;
// Real recognition with the shipped models; on a busy machine it takes far longer than the window's other steps.
const int kRecognitionWaitMs = 90000;
// At 150 ms a frame this spans twenty frame changes, and one is enough.
const int kAnimationWaitMs = 3000;
const int kUpdateProgramWaitMs = 10000;
// Also tells the test that its own image is on show: the wait after opening compares the shown
// size with this one.
const QSize kTextFixtureSize(900, 220);

// The text recognition files the bundle ships, under Contents/Resources/models.
const char *const kShippedModelFiles[] = {"det_db/model.onnx", "ctc_rec_zh/model.onnx", "ctc_rec_zh/charset.txt"};

// The secret store of this run reads and writes the file in the test's folder while the test runs, so the
// fixture key never reaches the user's keyring and the user's key never reaches the fixture service.
class SecretStoreRedirect
{
public:
    // What useFolder returns is kept and handed back to it by the destructor, so the redirection
    // ends on every return from the test, early failures included.
    explicit SecretStoreRedirect(const QString &folder)
        : m_previous(SecretStore::instance().useFolder(folder))
    {
    }
    ~SecretStoreRedirect() { SecretStore::instance().useFolder(m_previous); }
    // A copy would end the redirection as soon as the first of the two was destroyed, while the
    // other still relied on it.
    SecretStoreRedirect(const SecretStoreRedirect &) = delete;
    SecretStoreRedirect &operator=(const SecretStoreRedirect &) = delete;

private:
    QString m_previous;
};

// Words the outcome for two streams that it neither opens nor closes. Each method flushes, so a
// line is out before the next step runs.
class Checks
{
public:
    Checks(std::FILE *out, std::FILE *err)
        : m_out(out)
        , m_err(err)
    {
    }

    // Returns the exit code 1, so a failing step can report and leave in one statement.
    int fail(const char *message) const
    {
        std::fprintf(m_err, "Bundle functional check failed: %s\n", message);
        std::fflush(m_err);
        return 1;
    }
    int fail(const QString &message) const { return fail(qUtf8Printable(message)); }
    void note(const QString &line) const
    {
        std::fputs(qUtf8Printable(line + QLatin1Char('\n')), m_err);
        std::fflush(m_err);
    }
    void pass(int recognisedCharacters) const
    {
        std::fprintf(m_out,
                     "Bundle functional check passed: packaged buttons, real OCR (%d characters), local HTTP "
                     "translation, rendered pixels, GIF/WebP animation and HTTPS backend\n",
                     recognisedCharacters);
        std::fflush(m_out);
    }

private:
    std::FILE *m_out;
    std::FILE *m_err;
};

// Writes exitCode only on failure; on success the caller's value stays untouched.
bool heifDecodersPresent(const Checks &checks, int *exitCode)
{
    const heif_error initialised = heif_init(nullptr);
    if (initialised.code != heif_error_Ok) {
        *exitCode = checks.fail("libheif initialization");
        return false;
    }
    // HEIC needs the HEVC decoder and AVIF the AV1 one, so both must be there. The answer is kept
    // in a variable so that heif_deinit balances heif_init whichever way it turns out.
    const bool present = heif_have_decoder_for_format(heif_compression_HEVC)
        && heif_have_decoder_for_format(heif_compression_AV1);
    heif_deinit();
    if (!present) {
        *exitCode = checks.fail("HEIC/AVIF decoders missing from bundle");
        return false;
    }
    return true;
}

// The update program must be a program of this build: it runs and answers "--version" with this build's
// version and build number. Empty when it does; else the failure message.
QString updateProgramProblem(const QString &path)
{
    QProcess process;
    process.setProgram(path);
    process.setArguments({QStringLiteral("--version")});
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QIODevice::ReadOnly);
    // Waiting through the event loop keeps the GUI thread serving events. A program that cannot be
    // started is in the state NotRunning too, so it ends the wait early and is told apart below by
    // its error.
    const bool ended = waitUntil([&] { return process.state() == QProcess::NotRunning; }, kUpdateProgramWaitMs);
    if (!ended) {
        process.kill();
        // Gives the killed program up to a second to end before process is destroyed.
        process.waitForFinished(1000);
        return QStringLiteral("standalone updater helper does not answer");
    }
    if (process.error() == QProcess::FailedToStart)
        return QStringLiteral("standalone updater helper does not run: %1").arg(process.errorString());
    const QString answer = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    // The exit status is asked first because an exit code means nothing after a crash.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || answer.isEmpty())
        return QStringLiteral("standalone updater helper does not run: no version answer");
    // Only the first 80 characters of a foreign answer are quoted, which keeps the failure line
    // short whatever the program prints.
    if (answer != macupdate::versionText())
        return QStringLiteral("standalone updater helper is of another build: %1, this build %2")
            .arg(answer.left(80), macupdate::versionText());
    return QString();
}

// Every shipped model file is there and not empty, and the engine the window uses loads them, detector
// included (the engine would otherwise go on without it, reading every image as one line). Empty when they
// do; else the failure message, naming the piece.
QString modelProblem(const QString &programFolder)
{
    // Found relative to the executable: a program folder of Contents/MacOS leads to
    // Contents/Resources/models.
    const QDir models(programFolder + QStringLiteral("/../Resources/models"));
    for (const char *file : kShippedModelFiles) {
        const QFileInfo info(models.filePath(QLatin1String(file)));
        if (!info.isFile() || info.size() == 0)
            return QStringLiteral("OCR model file missing from bundle: models/%1").arg(QLatin1String(file));
    }
    OnnxOcrEngine engine(models.filePath(QStringLiteral("ctc_rec_zh")), QString());
    QString error;
    if (!engine.ensureInitialized(&error))
        return QStringLiteral("OCR recogniser does not load: %1").arg(error.simplified());
    if (!engine.hasDetector())
        return QStringLiteral("OCR text detector does not load: %1").arg(engine.detModelFilePath());
    return QString();
}

bool drawTextFixture(const QString &path)
{
    QImage image(kTextFixtureSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(54);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("HELLO ORVEX 12345"));
    // Painting must be over before the image is saved, so the painter is ended here and not by its
    // destructor after the return statement.
    painter.end();
    return image.save(path);
}

// A default QSize is -1 × -1 and thus invalid, which leads to the current image's own size. A
// recorded 0 × 0 counts as valid and is returned as it is.
QSize shownSourceSize(const MainWindow &window)
{
    const QSize recorded = window.imageSourceSize();
    return recorded.isValid() ? recorded : window.currentImage().size();
}

// The copy shares no pixels with the label, so a picture taken before a step stays as it was for
// the comparison afterwards. Null when the window has no such label.
QImage shownImage(const MainWindow &window)
{
    const ImagePreviewLabel *label = window.findChild<ImagePreviewLabel *>();
    return label ? label->image().copy() : QImage();
}

// A short write counts as failure. The file closes as the function returns, which flushes its
// bytes before the caller opens the path for playing.
bool writeFixture(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Plays the file without a format hint and without frame caching: two frames, and the shown frame changes.
bool animationPlays(const QString &path)
{
    QMovie movie(path, QByteArray());
    movie.setCacheMode(QMovie::CacheNone);
    movie.start();
    // Starting the movie loads its first frame at once, so an image that is still null here means
    // the file could not be decoded, and the wait below is skipped.
    const QImage first = movie.currentImage();
    bool plays = !first.isNull() && movie.frameCount() == 2;
    // QMovie moves on by a timer, so the second frame can only appear while waitUntil turns the
    // event loop.
    if (plays)
        plays = waitUntil([&] { return movie.currentImage() != first; }, kAnimationWaitMs);
    movie.stop();
    return plays;
}

} // namespace

// Tests the condition, then alternates turns of about 10 ms in the event loop with further tests;
// a condition that holds at the start returns without any event being handled. Those turns can run
// any handler, deletion of widgets included, which is why the test watches the text pages through
// QPointer.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        // The limit is looked at only between turns, so it can be overrun by one: with 25 ms the
        // tests come near 0, 10, 20 and 30 ms. With 0 no event is handled at all.
        if (clock.elapsed() >= timeoutMs)
            return condition();
        QEventLoop loop;
        QTimer::singleShot(10, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

int runBundleSelfTest()
{
    return runBundleSelfTest(QCoreApplication::applicationDirPath(), stdout, stderr);
}

int runBundleSelfTest(const QString &programFolder, std::FILE *out, std::FILE *err)
{
    const Checks checks(out, err);
    // Declared before the objects that use it, so it is destroyed after them: the folder is
    // removed only once the window and the settings are gone and the secret store has been
    // switched back.
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    // These calls must precede the first QSettings object, since they do not affect existing ones.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    // Stores opened by organisation and name use the native format, which must not reach the user's either.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    const SecretStoreRedirect secrets(folder.path());

    if (updates::UpdateService::instance())
        return checks.fail("self-test unexpectedly created a network updater");
    const QFileInfo helper(programFolder + QStringLiteral("/../Helpers/OrvexUpdateHelper"));
    if (!helper.isFile() || !helper.isExecutable())
        return checks.fail("standalone updater helper missing");
    const QString updateProgram = updateProgramProblem(helper.absoluteFilePath());
    if (!updateProgram.isEmpty())
        return checks.fail(updateProgram);
    const QString models = modelProblem(programFolder);
    if (!models.isEmpty())
        return checks.fail(models);
    if (!QSslSocket::supportsSsl())
        return checks.fail("HTTPS backend unavailable");
    int exitCode = 1;
    if (!heifDecodersPresent(checks, &exitCode))
        return exitCode;

    // Declared before the window, so it outlives it. It must be started before the settings are
    // written, because the port in the base address is known only then.
    FixtureAiService service;
    if (!service.start())
        return checks.fail("local translation fixture server");
    auto settings = std::make_unique<QSettings>();
    settings->setValue(QStringLiteral("ai/baseUrl"), QStringLiteral("http://127.0.0.1:%1/v1").arg(service.port()));
    settings->setValue(QStringLiteral("ai/textModel"), FixtureAiService::modelName());
    settings->setValue(QStringLiteral("ai/visionModel"), FixtureAiService::modelName());
    // Writes the values out now instead of leaving it to a later turn of the event loop, so they
    // are in the file before the window is created.
    settings->sync();
    // The key goes where the window reads it, the secret store, which now files it in the test's folder.
    if (!SecretStore::instance().write(SecretStore::aiApiKeyName(), QStringLiteral("fixture-key-xyz")))
        return checks.fail("fixture creation");

    const QString textFixture = QDir(folder.path()).filePath(QStringLiteral("ocr-fixture.png"));
    if (!drawTextFixture(textFixture))
        return checks.fail("fixture creation");

    auto window = std::make_unique<MainWindow>();
    window->resize(1100, 760);
    window->show();
    if (!window->openPath(textFixture))
        return checks.fail("open image");
    // A successful openPath is not taken as the end of opening: the size shows that the fixture
    // has arrived, the flag that no decoding is still under way.
    if (!waitUntil([&] { return shownSourceSize(*window) == kTextFixtureSize && !window->isImageDecodeRunning(); },
                   kWindowWaitMs))
        return checks.fail("open image");

    auto *extractButton = window->findChild<QAbstractButton *>(QStringLiteral("extractTextButton"));
    auto *translateButton = window->findChild<QAbstractButton *>(QStringLiteral("translateImageButton"));
    if (!extractButton || !translateButton || !extractButton->isEnabled() || !translateButton->isEnabled())
        return checks.fail("OCR/translation buttons disabled in isolated test settings");

    extractButton->click();
    QWidget *panel = window->findChild<QWidget *>(QStringLiteral("assistantPanel"));
    QStackedWidget *stack = panel ? panel->findChild<QStackedWidget *>() : nullptr;
    // Page 0 is read as the recognised text and page 1 as the translation; a page of another
    // widget type gives null and fails below. The pointers also turn null if a page is deleted
    // during a wait.
    QPointer<QPlainTextEdit> textPage = stack ? qobject_cast<QPlainTextEdit *>(stack->widget(0)) : nullptr;
    QPointer<QPlainTextEdit> translationPage = stack ? qobject_cast<QPlainTextEdit *>(stack->widget(1)) : nullptr;
    if (!textPage || !translationPage || !panel->isVisible())
        return checks.fail("extract button did not open text panel");

    // The recognition has ended once the page holds text, or its placeholder tells of a failure or of no
    // text: a wrong result is reported then, not after the whole wait.
    const QString waitingPlaceholder = window->uiText(QStringLiteral("ocrPlaceholder"));
    const auto recognitionEnded = [&] {
        return !textPage || !textPage->toPlainText().isEmpty() || textPage->placeholderText() != waitingPlaceholder;
    };
    // The result is ignored on purpose: whether text, a changed placeholder, a deleted page or the
    // limit ended the wait, the check below judges the page itself.
    waitUntil(recognitionEnded, kRecognitionWaitMs);
    // One word in any letter case is enough, so a misread such as "Hello 0RVEX 12345" still
    // passes.
    if (!textPage || !textPage->toPlainText().contains(QStringLiteral("HELLO"), Qt::CaseInsensitive)) {
        const QString text = textPage ? textPage->toPlainText() : QString();
        // The placeholder is quoted only when recognition ended without text. After a timeout it
        // is still the waiting one, so the note stays empty behind its colon.
        const QString shown = !text.isEmpty() || !textPage || !recognitionEnded()
            ? text
            : QStringLiteral("(none: %1)").arg(textPage->placeholderText());
        checks.note(QStringLiteral("OCR output: ") + shown);
        return checks.fail("real OCR produced no fixture text");
    }

    const QString recognised = textPage->toPlainText();
    // Must be taken before the click, as the translated picture replaces this one.
    const QImage beforeTranslation = shownImage(*window);
    translateButton->click();
    const QPointer<QPushButton> secondaryButton =
        window->findChild<QPushButton *>(QStringLiteral("assistantSecondaryButton"));
    // All the signs must hold at the same moment. The count must be exactly 1: a second request
    // would make it 2, and the wait would then run to its limit and fail.
    if (!waitUntil(
            [&] {
                return service.answeredCount() == 1 && secondaryButton && secondaryButton->isEnabled() && translationPage
                    && translationPage->toPlainText().contains(FixtureAiService::translatedText());
            },
            kWindowWaitMs))
        return checks.fail("translation request/rendering/text panel");
    // QImage compares contents, so showing the same picture anew does not count as a change.
    if (!service.requestWellFormed() || shownImage(*window) == beforeTranslation)
        return checks.fail("translation did not replace pixels");

    const struct
    {
        const char *suffix;
        QByteArray bytes;
    } animations[] = {{"gif", animation_fixtures::gif()}, {"webp", animation_fixtures::webp()}};
    for (const auto &animation : animations) {
        const QString path = QDir(folder.path()).filePath(QStringLiteral("animation.") + QLatin1String(animation.suffix));
        if (!writeFixture(path, animation.bytes))
            return checks.fail("animation fixture creation");
        if (!animationPlays(path))
            return checks.fail("bundled GIF/WebP animation decoder");
    }

    window->close();
    // The count is the length of the page's text, spaces and line breaks included.
    checks.pass(recognised.size());
    return 0;
}
