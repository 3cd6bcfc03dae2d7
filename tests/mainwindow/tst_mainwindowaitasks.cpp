/*
 * Drives a real main window through its AI actions and checks both ends: the request that a local
 * chat service receives and what the window's pages then show. A test queues the service's replies
 * first, puts a picture and perhaps a recognition result into the window, starts a task with
 * runAiTask() and then waits for the request or for the busy state to end. Local recognition runs
 * on an engine held back by semaphores, so a test decides when it finishes. Those semaphores and
 * the worker pool outlive a single test, which is why cleanup() has to drain them.
 */
#include "ai/aiprompts.h"
#include "ai/aireplyreading.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/ocrworkerpool.h"
#include "aitesthelpers.h"
#include "mainwindowtestaccess.h"
#include "ocrgatetesthelpers.h"

#include "app/viewertheme.h"
#include "app/widgettesthelpers.h"
#include "viewer/imageviewerwidget.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using Access = MainWindowTestAccess;

namespace {

// An even, light picture is enough, since the recognised text comes from the tests or the gated
// engine. The default size is small; a test that wants a longer encoding passes a larger one.
QImage sample(int width = 640, int height = 400)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(240, 240, 240));
    return image;
}

// Builds a successful result by hand. Whether it has lines decides how a translation works: with a
// line the text is sent under its id, without one the image is sent and the service has to find
// the text.
OcrResult recognised(const QString &text, bool withLines)
{
    OcrResult result;
    result.success = true;
    result.engine = QStringLiteral("Gated");
    result.text = text;
    if (withLines)
        result.lines = {OcrLine{QRect(40, 40, 300, 40), text, 0.0f}};
    return result;
}

// The same answer in the two forms a translation can ask for: by the id of a line that was sent,
// or by a box that the service located itself.
const char kRegionsById[] = "{\"regions\":[{\"id\":0,\"text\":\"Hallo\"}]}";
const char kRegionsByBox[] = "{\"regions\":[{\"box\":[100,100,500,200],\"text\":\"Hallo\"}]}";

} // namespace

// The window's AI actions against a loopback service: what each action sends, the busy display, a
// translation that waits for the recognition, supersession, aborts and the failure texts.
class MainWindowAiTasksTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void actions_data();
    void actions();
    void missingConfiguration_data();
    void missingConfiguration();
    void tickerShowsElapsedSeconds();
    void waitingTranslation_data();
    void waitingTranslation();
    void translationRightAfterOpeningWaitsForTheRecognition();
    void polishDuringTranslationSupersedesIt();
    void endingAiWork_data();
    void endingAiWork();
    void timeOutAbortsTheRequest();
    void failures_data();
    void failures();
    void guardsDoNothing_data();
    void guardsDoNothing();
    void hugeOneParagraphAnswerKeepsTheWindowResponsive();

private:
    // The default picture suits most tests; only the size and the state differ between those that
    // pass their own.
    void show(MainWindow &window, const QImage &image = sample());
    QTemporaryDir m_settings;
    // Lives as long as the test object, so a picture written by one test is still there for the
    // next.
    QTemporaryDir m_dir;
    // Made anew by init() and deleted by cleanup(), so queued replies and recorded requests never
    // carry over from one data row to the next.
    ChatService *m_service = nullptr;
};

// Both steps come before the first window is made: the settings must be redirected before anything
// reads or writes them, and the pool must have its replacement engine before a recognition starts.
void MainWindowAiTasksTest::initTestCase()
{
    QVERIFY(m_settings.isValid());
    QVERIFY(m_dir.isValid());
    widget_test::isolateProgramSettings(m_settings.path());
    OcrWorkerPool::setEngineFactoryForTest(
        [](const QString &) -> std::unique_ptr<OcrEngine> { return std::make_unique<GatedEngine>(); });
}

// Runs before every data row, not just once per test function. Both models are configured here; a
// test that needs other settings calls configure() again before it makes its window.
void MainWindowAiTasksTest::init()
{
    gate().failing.storeRelease(0);
    m_service = new ChatService(this);
    QVERIFY(m_service->start());
    ai_test::configure(m_service->baseUrl(), QStringLiteral("text-model"), QStringLiteral("vision-model"));
}

void MainWindowAiTasksTest::cleanup()
{
    // An engine still held at the gate would keep waitForDone() from returning, so permits are
    // released first, more than the tests need.
    gate().gate.release(8);
    OcrWorkerPool::instance()->waitForDone();
    // The permits are taken back only after the workers have ended, when the counts no longer
    // change. A leftover permit would let the next test's recognition through before that test
    // releases it.
    gate().gate.acquire(gate().gate.available());
    gate().done.acquire(gate().done.available());
    gate().entered.acquire(gate().entered.available());
    delete m_service;
    m_service = nullptr;
}

void MainWindowAiTasksTest::show(MainWindow &window, const QImage &image)
{
    const QString path = m_dir.filePath(QStringLiteral("shown.png"));
    // Written by the first call and kept for later tests. After a call with another size the
    // file's pixels can therefore differ from the image given to the window.
    if (!QFile::exists(path))
        QVERIFY(image.save(path));
    Access::showStill(window, path, image);
    window.imageViewer()->setImage(image);
}

void MainWindowAiTasksTest::actions_data()
{
    // The first six columns set up the case, the last three are what is expected: the model in the
    // request, whether the image goes along, and the first progress text.
    QTest::addColumn<bool>("translate");
    QTest::addColumn<bool>("polish");
    QTest::addColumn<QString>("textModel");
    QTest::addColumn<QString>("visionModel");
    QTest::addColumn<bool>("lines");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("imagePart");
    QTest::addColumn<QString>("status");

    const QString processing = QStringLiteral("Processing...");
    // The count is 1 because recognised() makes a single line.
    const QString byId = QStringLiteral("Translating 1 text region…");
    const QString byBox = QStringLiteral("Waiting for the vision service to locate and translate text…");
    QTest::newRow("polish uses the vision model") << false << true << "text" << "vision" << true << "en-US"
                                                  << "vision" << true << processing;
    QTest::newRow("polish falls back to the text model") << false << true << "text" << "" << true << "en-US"
                                                         << "text" << true << processing;
    QTest::newRow("AI recognition uses the vision model") << false << false << "text" << "vision" << true
                                                          << "en-US" << "vision" << true << processing;
    QTest::newRow("AI recognition falls back to the text model") << false << false << "text" << "" << false
                                                                 << "en-US" << "text" << true << processing;
    // With lines at hand only text has to be translated, so the text model comes first and the
    // image stays out of the request, although a vision model is configured.
    QTest::newRow("translation of lines uses the text model, no image") << true << false << "text" << "vision"
                                                                        << true << "en-US" << "text" << false << byId;
    // The missing text model changes which model is asked, not what is sent: the request still has
    // no image.
    QTest::newRow("translation of lines falls back to the vision model, no image")
        << true << false << "" << "vision" << true << "zh-CN" << "vision" << false << byId;
    // Without lines the service has to see the picture, so the order of preference turns round and
    // the vision model comes first.
    QTest::newRow("box translation uses the vision model with the image") << true << false << "text" << "vision"
                                                                          << false << "zh-CN" << "vision" << true
                                                                          << byBox;
    QTest::newRow("box translation falls back to the text model") << true << false << "text" << "" << false
                                                                  << "en-US" << "text" << true << byBox;
}

// Follows one action from start to end: the busy state right after the start, the request as the
// service received it, and the page once the reply is in.
void MainWindowAiTasksTest::actions()
{
    QFETCH(bool, translate);
    QFETCH(bool, polish);
    QFETCH(QString, textModel);
    QFETCH(QString, visionModel);
    QFETCH(bool, lines);
    QFETCH(QString, target);
    QFETCH(QString, model);
    QFETCH(bool, imagePart);
    QFETCH(QString, status);

    ai_test::configure(m_service->baseUrl(), textModel, visionModel, target);
    // A "%" sequence in the local text is sent as it is.
    const QString local = QStringLiteral("Total 100%1 %2 done");
    const QString reply = translate ? QString::fromLatin1(lines ? kRegionsById : kRegionsByBox)
                                    : QStringLiteral("Polished %1 text");
    // Queued before the action starts, so that the service has its answer ready whenever the
    // request arrives.
    m_service->enqueue(ai_test::answer(reply));

    MainWindow window;
    show(window);
    // The result is applied before the task starts, so a translation finds the recognition
    // finished and goes straight to its request instead of waiting.
    Access::applyOcrResult(window, recognised(local, lines), false);
    Access::runAiTask(window, translate, polish);

    QPlainTextEdit *page = translate ? Access::translationTextView(window) : Access::ocrTextView(window);
    // The event loop has not turned since runAiTask(), so no reply can have been handled yet and
    // the busy state is certain to be visible.
    QCOMPARE(page->toPlainText(), status);
    QVERIFY(page->property("aiBusy").toBool());
    QCOMPARE(Access::aiBusyView(window), static_cast<QObject *>(page));
    QVERIFY(Access::aiTickerRunning(window));
    QVERIFY(!window.assistantPanel()->isHidden());
    // Polishing writes to the same page that is busy now, so its button stays disabled until the
    // answer is in. A translation uses the other page and is not checked for this.
    if (!translate)
        QVERIFY(!Access::aiPolishButton(window)->isEnabled());

    QTRY_COMPARE_WITH_TIMEOUT(m_service->requests().size(), 1, 30000);
    const ChatService::Request &request = m_service->requests().first();
    QCOMPARE(request.path, QByteArray("/v1/chat/completions"));
    QCOMPARE(request.header("Authorization"), "Bearer " + ai_test::apiKey().toUtf8());
    const ai_test::Sent sent = ai_test::parse(request);
    QCOMPARE(sent.model, model);
    // Two parts are the prompt and the image, one part is the prompt alone.
    QCOMPARE(sent.parts, imagePart ? 2 : 1);
    if (imagePart)
        QVERIFY(sent.imageUrl.startsWith(QLatin1String("data:image/jpeg;base64,")));
    if (translate) {
        QCOMPARE(sent.systemPrompt, ai_prompts::translationSystem());
        const QString language = target == QLatin1String("en-US") ? QStringLiteral("English")
                                                                   : QStringLiteral("Simplified Chinese");
        const QString word = target == QLatin1String("en-US") ? QStringLiteral("translation")
                                                               : QStringLiteral("译文");
        QString expected = ai_prompts::translation().arg(language);
        // The local text goes in with the last arg() call on its string. Another call after it
        // would replace the "%1" and "%2" which that text contains, and the comparison would fail
        // for the wrong reason.
        expected += lines ? ai_prompts::ocrIdMode().arg(word) + QStringLiteral("[{\"id\":0,\"source\":\"%1\"}]").arg(local)
                          : ai_prompts::boxMode().arg(word);
        QCOMPARE(sent.userPrompt, expected);
    } else {
        // Polishing and AI recognition share the system prompt and the scene. They differ in how
        // the local text is introduced, and both end with that text unchanged.
        QCOMPARE(sent.systemPrompt, ai_prompts::refinementSystem());
        QVERIFY(sent.userPrompt.startsWith(ai_prompts::scene() + QStringLiteral("\n\nTask: ")));
        QVERIFY(sent.userPrompt.endsWith(QStringLiteral(":\n") + local));
        QVERIFY(sent.userPrompt.contains(polish ? QStringLiteral("Local OCR result to polish")
                                                : QStringLiteral("Local OCR reference")));
    }

    if (translate) {
        // The translated image is the last thing to wait for; the page must by then hold the
        // translated text and no longer the progress line.
        QTRY_VERIFY_WITH_TIMEOUT(!Access::translatedImage(window).isNull(), 30000);
        QVERIFY(Access::translationShown(window));
        QCOMPARE(page->toPlainText(), QStringLiteral("Hallo"));
    } else {
        // The reply contains "%1" too, so an equal text also shows that it was not used as a
        // format string on its way to the page.
        QTRY_COMPARE_WITH_TIMEOUT(page->toPlainText(), reply, 30000);
        QVERIFY(Access::aiPolishButton(window)->isEnabled());
    }
    // Everything the start switched on must be off again: the page's busy mark, the window's
    // pointer to the busy page, the ticker and the reply.
    QVERIFY(!page->property("aiBusy").toBool());
    QVERIFY(!Access::aiBusyView(window));
    QVERIFY(!Access::aiTickerRunning(window));
    QVERIFY(!Access::aiReply(window));
}

void MainWindowAiTasksTest::missingConfiguration_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("baseUrl");
    QTest::addColumn<QString>("textModel");
    QTest::addColumn<QString>("visionModel");
    QTest::newRow("no key") << "" << true << "t" << "v";
    QTest::newRow("no base URL") << ai_test::apiKey() << false << "t" << "v";
    // Both models have to be missing here, because either one can stand in for the other.
    QTest::newRow("no model") << ai_test::apiKey() << true << "" << "";
}

void MainWindowAiTasksTest::missingConfiguration()
{
    QFETCH(QString, key);
    QFETCH(bool, baseUrl);
    QFETCH(QString, textModel);
    QFETCH(QString, visionModel);
    // Replaces the working settings from init() with ones that lack a single item, before the
    // window is made.
    ai_test::configure(baseUrl ? m_service->baseUrl() : QUrl(), textModel, visionModel, QStringLiteral("en-US"), key);

    MainWindow window;
    show(window);
    Access::runAiTask(window, false, true);
    QCOMPARE(Access::ocrTextView(window)->toPlainText(),
             QStringLiteral("Please configure API Key, Base URL, and Vision Model in Settings first."));
    QVERIFY(!Access::aiBusyView(window));
    // A request would arrive a little later, so the count is read after a pause; read at once it
    // would be 0 in any case.
    QTest::qWait(200);
    QCOMPARE(m_service->requests().size(), 0);
}

void MainWindowAiTasksTest::tickerShowsElapsedSeconds()
{
    // Five seconds keep the task running for as long as the test needs it; the answer itself is
    // never meant to be shown.
    m_service->enqueue(ai_test::delayed(ai_test::answer(QStringLiteral("late")), 5000));
    MainWindow window;
    show(window);
    Access::runAiTask(window, false, false);
    // Moving the start back avoids a real wait. 3,700 ms are shown as 3 s, as part of a second is
    // cut off and not rounded, and 300 ms remain before the figure would become 4.
    Access::setAiStartedMs(window, QDateTime::currentMSecsSinceEpoch() - 3700);
    Access::tickAiProgress(window);
    QCOMPARE(Access::ocrTextView(window)->toPlainText(), QStringLiteral("Processing...\nElapsed: 3 s"));
    // Ends the unfinished request, so that its late answer does not reach a window that is going
    // away.
    Access::resetImageTranslation(window);
}

void MainWindowAiTasksTest::waitingTranslation_data()
{
    // The status is the one expected once the recognition has ended; until then all rows show the
    // same waiting text.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("imagePart");
    QTest::newRow("lines arrive: translation of lines")
        << "lines" << QStringLiteral("Translating 1 text region…") << false;
    QTest::newRow("recognition fails: box translation with the image")
        << "failure" << QStringLiteral("Waiting for the vision service to locate and translate text…") << true;
    QTest::newRow("recognition result dropped as stale: box translation still starts")
        << "stale" << QStringLiteral("Waiting for the vision service to locate and translate text…") << true;
}

// Holds a recognition at the gate, asks for a translation meanwhile and checks that nothing is
// sent until the gate opens. The rows differ in how the recognition ends, and each of them must
// lead to exactly one request, so that a waiting translation is never forgotten.
void MainWindowAiTasksTest::waitingTranslation()
{
    QFETCH(QString, kind);
    QFETCH(QString, status);
    QFETCH(bool, imagePart);
    // Set before the recognition starts, so that the engine already finds it when it runs.
    gate().failing.storeRelease(kind == QLatin1String("failure") ? 1 : 0);
    // The delay keeps the translation busy while its progress text is checked. The answer's form
    // does not matter, as the work is reset before it arrives.
    m_service->enqueue(ai_test::delayed(ai_test::answer(QString::fromLatin1(kRegionsByBox)), 3000));

    MainWindow window;
    show(window);
    Access::recognize(window);
    // Waits until the engine is really inside the recognition. Without this the translation might
    // be asked for before there is anything running to wait for.
    QVERIFY(gate().entered.tryAcquire(1, 60000));
    if (kind == QLatin1String("stale")) {
        // Another image (one that is never recognised) is shown while the old recognition still runs.
        const QString other = m_dir.filePath(QStringLiteral("other.png"));
        QVERIFY(sample(320, 200).save(other));
        Access::switchTo(window, other, sample(320, 200));
        window.imageViewer()->setImage(sample(320, 200));
    }
    Access::runAiTask(window, true, false);
    QPlainTextEdit *page = Access::translationTextView(window);
    // The translation is only noted down at this point. The page is already busy and the ticker
    // runs, so the user sees progress while no request exists.
    QVERIFY(Access::translateAfterOcr(window));
    QCOMPARE(page->toPlainText(), QStringLiteral("Extracting text regions locally…"));
    QVERIFY(page->property("aiBusy").toBool());
    QVERIFY(Access::aiTickerRunning(window));
    QTest::qWait(100);
    QCOMPARE(m_service->requests().size(), 0);

    // One permit lets the one held recognition finish, with or without success depending on the
    // row.
    gate().gate.release();
    QTRY_COMPARE_WITH_TIMEOUT(m_service->requests().size(), 1, 30000);
    QVERIFY(!Access::translateAfterOcr(window));
    // Only the first line is compared, because the ticker may have added a line with the elapsed
    // seconds by now.
    QCOMPARE(page->toPlainText().section(QLatin1Char('\n'), 0, 0), status);
    QVERIFY(page->property("aiBusy").toBool());
    const ai_test::Sent sent = ai_test::parse(m_service->requests().first());
    QCOMPARE(sent.parts, imagePart ? 2 : 1);
    Access::resetImageTranslation(window);
}

// A translation asked for the moment a photo is shown, before its recognition would start on its own: the
// recognition starts at once and the translation waits for its lines, as it does for a running one.
void MainWindowAiTasksTest::translationRightAfterOpeningWaitsForTheRecognition()
{
    m_service->enqueue(ai_test::delayed(ai_test::answer(QString::fromLatin1(kRegionsById)), 3000));
    // Opened through openImageFile(), unlike the pictures that show() hands to the window
    // directly, so the file must exist with its real contents.
    const QString path = m_dir.filePath(QStringLiteral("just-opened.png"));
    QVERIFY(sample().save(path));
    MainWindow window;
    // Asked in the first turn of the event loop after the photo is on the canvas.
    window.setShownPictureObserverForTest([&window](const QString &, bool firstLook) {
        // The first look is skipped, so the task is asked for once the later picture is reported.
        // The zero timer runs it after the current handler has returned, not in the middle of
        // showing the photo.
        if (!firstLook)
            QTimer::singleShot(0, &window, [&window] { Access::runAiTask(window, true, false); });
    });
    QVERIFY(window.openImageFile(path, false));
    // Opening takes several turns of the event loop, so the test waits until the translation has
    // been asked for and is marked as waiting.
    QTRY_VERIFY_WITH_TIMEOUT(Access::translateAfterOcr(window), 30000);
    QPlainTextEdit *page = Access::translationTextView(window);
    QCOMPARE(page->toPlainText(), QStringLiteral("Extracting text regions locally…"));
    QVERIFY(gate().entered.tryAcquire(1, 60000));
    // The engine has been entered but is held, so the translation must not have sent anything yet.
    QCOMPARE(m_service->requests().size(), 0);

    gate().gate.release();
    QTRY_COMPARE_WITH_TIMEOUT(m_service->requests().size(), 1, 30000);
    const ai_test::Sent sent = ai_test::parse(m_service->requests().first());
    QCOMPARE(sent.parts, 1); // the recognised line as text, no image
    QVERIFY(sent.userPrompt.contains(QStringLiteral("\"source\":\"640\"")));
    Access::resetImageTranslation(window);
}

void MainWindowAiTasksTest::polishDuringTranslationSupersedesIt()
{
    // The replies are used in order: the slow one goes to the translation, the quick one to the
    // polishing that overtakes it.
    m_service->enqueue(ai_test::delayed(ai_test::answer(QString::fromLatin1(kRegionsByBox)), 2000));
    m_service->enqueue(ai_test::answer(QStringLiteral("Polished")));
    MainWindow window;
    show(window);
    Access::applyOcrResult(window, recognised(QStringLiteral("local"), false), false);
    Access::runAiTask(window, true, false);
    QTRY_COMPARE_WITH_TIMEOUT(m_service->requests().size(), 1, 30000);
    // QPointer turns null when the reply is deleted, which lets the test see the end of an object
    // it does not own.
    QPointer<QNetworkReply> translation = Access::aiReply(window);
    QVERIFY(translation);
    const QString progress = Access::translationTextView(window)->toPlainText();
    const quint64 generation = Access::aiGeneration(window);

    Access::runAiTask(window, false, true);
    // A higher generation marks the earlier work as outdated.
    QVERIFY(Access::aiGeneration(window) > generation);
    QTRY_VERIFY_WITH_TIMEOUT(!translation, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(Access::ocrTextView(window)->toPlainText(), QStringLiteral("Polished"), 30000);
    // The old page keeps its last progress text, without the busy state; no translated image comes.
    QTest::qWait(2500);
    // The pause above is longer than the 2 s delay of the first answer, so a late translation
    // would have shown up by now.
    QCOMPARE(Access::translationTextView(window)->toPlainText(), progress);
    QVERIFY(!Access::translationTextView(window)->property("aiBusy").toBool());
    QVERIFY(Access::translatedImage(window).isNull());
    QCOMPARE(m_service->requests().size(), 2);
}

// Two ways of ending the work are each tried at two moments: after the request has reached the
// service, and while the image for it is still being prepared.
void MainWindowAiTasksTest::endingAiWork_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("whileEncoding");
    QTest::newRow("reset aborts the request") << "reset" << false;
    QTest::newRow("editor entry aborts the request") << "editor" << false;
    QTest::newRow("reset while the image part is prepared: nothing is sent") << "reset" << true;
    QTest::newRow("editor entry while the image part is prepared: nothing is sent") << "editor" << true;
}

void MainWindowAiTasksTest::endingAiWork()
{
    QFETCH(QString, how);
    QFETCH(bool, whileEncoding);
    // Answers after 1.5 s, late enough to end the work first and early enough that the 2 s wait
    // below would reveal an answer that was still used.
    m_service->enqueue(ai_test::delayed(ai_test::answer(QString::fromLatin1(kRegionsByBox)), 1500));
    MainWindow window;
    // A large picture makes preparing the image part take longer, which the rows that end the work
    // during that step rely on.
    show(window, sample(3000, 2000));
    Access::runAiTask(window, true, false);
    // The encoding rows skip this wait and go on without a turn of the event loop, so the request
    // cannot have been sent.
    if (!whileEncoding)
        QTRY_COMPARE_WITH_TIMEOUT(m_service->requests().size(), 1, 30000);
    // May be null in the encoding rows, where no request has been made; the later wait for its
    // deletion then passes at once.
    QPointer<QNetworkReply> reply = Access::aiReply(window);
    const quint64 generation = Access::aiGeneration(window);

    if (how == QLatin1String("reset"))
        Access::resetImageTranslation(window);
    else
        Access::enterImageEditing(window, sample(3000, 2000));

    // The state is checked right after the call, without waiting: ending the work has to clear it
    // at once and not when the aborted reply reports back.
    QVERIFY(Access::aiGeneration(window) > generation);
    QVERIFY(!Access::aiReply(window));
    QVERIFY(!Access::aiBusyView(window));
    QVERIFY(!Access::aiTickerRunning(window));
    QVERIFY(!Access::translationTextView(window)->property("aiBusy").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(!reply, 10000);
    QTest::qWait(2000);
    QVERIFY(Access::translatedImage(window).isNull());
    // Ending the work during the encoding must prevent the request altogether; one that was
    // already sent still counts, but is not repeated.
    QCOMPARE(m_service->requests().size(), whileEncoding ? 0 : 1);
}

void MainWindowAiTasksTest::timeOutAbortsTheRequest()
{
    m_service->enqueue(ai_test::delayed(ai_test::answer(QStringLiteral("too late")), 3000));
    MainWindow window;
    show(window);
    // 300 ms against an answer that takes 3 s, so the time limit is certain to come first.
    Access::setAiTimeout(window, 300);
    Access::runAiTask(window, false, false);
    QTRY_VERIFY_WITH_TIMEOUT(!Access::aiBusyView(window), 30000);
    QCOMPARE(Access::ocrTextView(window)->toPlainText(), QStringLiteral("AI request failed: Operation canceled"));
    // Waits past the moment of the late answer; the failure text must still stand and not be
    // overwritten by it.
    QTest::qWait(3200);
    QCOMPARE(Access::ocrTextView(window)->toPlainText(), QStringLiteral("AI request failed: Operation canceled"));
    // The failure is read on the page but is no text of the image: the panel offers nothing to copy, and the
    // window's copy takes the recognised text.
    auto *copy = window.assistantPanel()->findChild<QPushButton *>(QStringLiteral("assistantCopyButton"));
    QVERIFY(!copy->isEnabled());
    Access::applyOcrResult(window, recognised(QStringLiteral("local"), true), false);
    // No reply is queued for this second request. How it fails is left open, so the check below
    // asks only for a text that starts with "AI ", which the recognised "local" does not.
    Access::runAiTask(window, false, false);
    QTRY_VERIFY_WITH_TIMEOUT(!Access::aiBusyView(window), 30000);
    QVERIFY(Access::ocrTextView(window)->toPlainText().startsWith(QStringLiteral("AI ")));
    QVERIFY(!copy->isEnabled());
    // Known contents beforehand prove that the copy below really wrote to the clipboard.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    Access::copyRecognizedText(window);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("local"));
}

void MainWindowAiTasksTest::failures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // The page's text is checked from both ends, so a row can name the fixed beginning and the
    // detail at the end separately.
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("fillMiB"); // > 0: a body of that many MiB in place of body

    QTest::newRow("HTTP error with the service's message")
        << 401 << QByteArray("{\"error\":{\"message\":\"Invalid API key\"}}") << "AI request failed: "
        << "HTTP 401 (not authorized)\nInvalid API key" << 0;
    // A service may quote the key in its error message. The expected text has an ellipsis in its
    // place, so the message stays readable without showing the key on the page.
    QTest::newRow("HTTP error with a message that repeats the key: the key is left out")
        << 401 << ("{\"error\":{\"message\":\"key " + ai_test::apiKey().toUtf8() + " revoked\"}}")
        << "AI request failed: " << "HTTP 401 (not authorized)\nkey … revoked" << 0;
    // Runs of white space in a plain body are shown as a single space.
    QTest::newRow("HTTP error with a plain body") << 502 << QByteArray("upstream   down") << "AI request failed: "
                                                  << "HTTP 502 (bad gateway)\nupstream down" << 0;
    QTest::newRow("HTTP error without a body") << 500 << QByteArray() << "AI request failed: "
                                               << "HTTP 500 (internal server error)" << 0;
    QTest::newRow("empty 200") << 200 << QByteArray() << "AI returned no text. HTTP 200, empty response body."
                               << "" << 0;
    QTest::newRow("unparsable 200") << 200 << QByteArray("<html>  oops </html>")
                                    << "AI returned no text. HTTP 200, response:\n<html> oops </html>" << "" << 0;
    QTest::newRow("200 without text") << 200 << QByteArray("{\"choices\":[]}")
                                      << "AI returned no text. HTTP 200, response:\n{\"choices\":[]}" << "" << 0;
    // 17 MiB is the next whole step above the 16 MiB limit, so the limit and not the contents ends
    // this reply.
    QTest::newRow("a reply past the size limit is stopped") << 200 << QByteArray() << "AI request failed: "
                                                           << "AI reply larger than 16 MiB" << 17;
    // Qt's reader would keep the memory of every repeated array or object value for good.
    const QString refused = aiReplyRepeatedKeysText();
    QTest::newRow("a reply repeating a top-level key is refused")
        << 200 << QByteArray(R"({"choices":[],"choices":[{"message":{"content":"x"}}]})") << refused << "" << 0;
    // Here the repeated key lies deeper, inside the message of a choice, so a check of the
    // outermost object alone would miss it.
    QTest::newRow("a reply repeating a key inside a choice is refused")
        << 200 << QByteArray(R"({"choices":[{"message":{"content":"a","content":"b"}}]})") << refused << "" << 0;
    QByteArray repeated = "{\"a\":[0]";
    // Each piece is 8 bytes, so the key is repeated about 1,625,000 times. 13 MB stay below the 16
    // MiB limit, which leaves the repeated key as the reason for the refusal.
    while (repeated.size() < 13 * 1000 * 1000)
        repeated += ",\"a\":[0]";
    repeated += "}";
    QTest::newRow("a 13 MB reply repeating one key is refused") << 200 << repeated << refused << "" << 0;
    // The repeated key is in the text of the answer and not in the reply around it, so the regions
    // have to be checked a second time when that text is read.
    const ChatService::Reply regions = ai_test::answer(
        QStringLiteral(R"({"regions":[{"id":0,"text":"a"}],"regions":[{"id":0,"text":"b"}]})"));
    QTest::newRow("regions repeating a key are refused") << 200 << regions.body << refused << "" << 0;
}

void MainWindowAiTasksTest::failures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, prefix);
    QFETCH(QString, suffix);
    QFETCH(int, fillMiB);
    ChatService::Reply reply = ChatService::json(body, status);
    // Widened before the multiplication, so that larger rows could not overflow an int. 17 gives
    // 17,825,792 bytes.
    reply.fillBytes = qint64(fillMiB) * 1024 * 1024;
    m_service->enqueue(reply);
    MainWindow window;
    show(window);
    Access::runAiTask(window, true, false);
    QPlainTextEdit *page = Access::translationTextView(window);
    // Waits for both: the request must have been recorded and the task must be over, as the page
    // holds only progress text before that.
    QTRY_VERIFY_WITH_TIMEOUT(!Access::aiBusyView(window) && m_service->requests().size() == 1, 30000);
    const QString text = page->toPlainText();
    QVERIFY2(text.startsWith(prefix), qPrintable(text));
    QVERIFY2(text.endsWith(suffix), qPrintable(text));
    // Holds for every row, not only for the one whose message repeats the key.
    QVERIFY(!text.contains(ai_test::apiKey()));
    QVERIFY(!page->property("aiBusy").toBool());
    QVERIFY(Access::translatedImage(window).isNull());
    // A failure is read on the page but is no text of the image: nothing to copy, nothing counted.
    auto *copy = window.assistantPanel()->findChild<QPushButton *>(QStringLiteral("assistantCopyButton"));
    QVERIFY(!copy->isEnabled());
    QCOMPARE(window.assistantPanel()->findChild<QLabel *>(QStringLiteral("assistantHint"))->text(),
             QStringLiteral("No text yet"));
}

void MainWindowAiTasksTest::guardsDoNothing_data()
{
    QTest::addColumn<QString>("guard");
    QTest::newRow("motion video playing") << "motionActive";
    QTest::newRow("motion video preparing") << "motionPreparing";
    QTest::newRow("no image") << "nullImage";
    QTest::newRow("closed window") << "closed";
}

// Puts the window into a state in which a task must not start, asks for one and checks that
// nothing at all has changed.
void MainWindowAiTasksTest::guardsDoNothing()
{
    QFETCH(QString, guard);
    MainWindow window;
    show(window);
    if (guard == QLatin1String("motionActive"))
        Access::setMotionState(window, true, false);
    else if (guard == QLatin1String("motionPreparing"))
        Access::setMotionState(window, false, true);
    else if (guard == QLatin1String("nullImage"))
        Access::showStill(window, m_dir.filePath(QStringLiteral("shown.png")), QImage());
    else
        Access::setClosed(window, true);
    // Read after the state is set up, as that step may itself raise the generation.
    const quint64 generation = Access::aiGeneration(window);
    Access::runAiTask(window, false, true);
    // An unchanged generation shows that the task was turned down before it began; even a start
    // given up at once could have outdated other work.
    QCOMPARE(Access::aiGeneration(window), generation);
    QVERIFY(!Access::aiBusyView(window));
    QTest::qWait(200);
    QCOMPARE(m_service->requests().size(), 0);
}

// A service that answers with megabytes in one paragraph: the reply is read on a worker and the view gets a
// shortened text, so the event loop keeps turning; "Copy all" still copies the whole answer.
void MainWindowAiTasksTest::hugeOneParagraphAnswerKeepsTheWindowResponsive()
{
    QString whole;
    // Reserved once, so that the many small appends do not keep moving megabytes of text. No piece
    // contains a line break, which makes the whole answer a single paragraph.
    whole.reserve(2 * 1024 * 1024);
    while (whole.size() < 2 * 1024 * 1024)
        whole += QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    m_service->enqueue(ai_test::answer(whole));
    MainWindow window;
    show(window);
    // A visible window is needed for the text to be laid out and painted, which is the costly part
    // this test is about.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The longest time between two turns of the event loop, seen by a timer that asks to run every 10 ms.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(10);
    // restart() gives the time since the previous turn and starts the next measurement. A gap
    // includes the timer's own 10 ms, so a figure near 10 means there was no stall.
    connect(&ticker, &QTimer::timeout, this, [&] {
        longestGap = qMax(longestGap, sinceTick.restart());
        ++ticks;
    });
    sinceTick.start();
    ticker.start();
    Access::runAiTask(window, false, false);
    QPlainTextEdit *page = Access::ocrTextView(window);
    QTRY_VERIFY_WITH_TIMEOUT(!Access::aiBusyView(window), 60000);
    QTest::qWait(100); // the layout and painting of the shown text come after the handler
    ticker.stop();

    const QString shown = page->toPlainText();
    QVERIFY2(shown.startsWith(whole.left(kAiShownParagraphLimit) + QStringLiteral("\n\n[Shortened for display")),
             qPrintable(shown.left(100)));
    // The 300 characters leave room for the note that follows the shortened text, while a view
    // that got the whole answer would be far over.
    QVERIFY(shown.size() < kAiShownParagraphLimit + 300);
    // The shortening above is what keeps the layout on the GUI thread short (minutes for the whole answer);
    // the longest stall is printed as a figure, not held to a limit that a busy machine could pass.
    qInfo("longest time without an event loop turn: %lld ms (%d ticks)", longestGap, ticks);
    QVERIFY(ticks > 0);

    auto *status = window.assistantPanel()->findChild<QLabel *>(QStringLiteral("assistantHint"));
    // The count is that of the whole answer, not of the shortened text on the page.
    QCOMPARE(status->text(), QStringLiteral("%1 characters").arg(whole.size()));
    auto *copy = window.assistantPanel()->findChild<QPushButton *>(QStringLiteral("assistantCopyButton"));
    QVERIFY(copy->isEnabled());
    // Emptied first, so the comparison below cannot pass on text from an earlier test.
    QApplication::clipboard()->clear();
    copy->click();
    QCOMPARE(QApplication::clipboard()->text(), whole);

    // The end of the shown text with its note, in both themes.
    page->moveCursor(QTextCursor::End);
    // The theme belongs to the program and not to this window, so the old mode is kept here and
    // set again after the pictures are taken.
    const QString mode = viewer_theme::modeStorage();
    for (const char *theme : {"dark", "light"}) {
        viewer_theme::setMode(QLatin1String(theme));
        window.applyThemeMode();
        // Gives the new theme time to be applied and painted before the panel is captured.
        QTest::qWait(50);
        QVERIFY(widget_test::saveScreen(window.assistantPanel()->grab(),
                                        QStringLiteral("assistant_shortened_answer_%1").arg(QLatin1String(theme))));
    }
    viewer_theme::setMode(mode);
    window.applyThemeMode();

    // The next text of the page is shown as it is, and copied as shown.
    Access::applyOcrResult(window, recognised(QStringLiteral("local text"), true), false);
    QCOMPARE(page->toPlainText(), QStringLiteral("local text"));
    // The whole answer kept for copying must go when the page gets a new text, or the button would
    // still copy the old megabytes.
    copy->click();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("local text"));
}

// Widgets and the clipboard need a full application object, which this macro sets up before it
// runs the tests.
QTEST_MAIN(MainWindowAiTasksTest)
#include "tst_mainwindowaitasks.moc"
