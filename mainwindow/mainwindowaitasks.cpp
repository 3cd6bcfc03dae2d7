#include "mainwindow/mainwindow.h"
#include "mainwindow/assistanttextview.h"

#include "ai/aiimagepart.h"
#include "ai/aireplyreading.h"
#include "ai/aiprompts.h"
#include "ai/aiservice.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QtConcurrent>

// The window's one AI request: AI polish, AI recognition and the translation request, their busy display
// and ticker, the time-out, and the reading of the reply. The rendering of a translation and the translated
// view live in mainwindowtranslation.cpp.

// What a request needs once its image part is ready.
struct MainWindow::AiPendingRequest
{
    quint64 generation = 0;
    bool translate = false;
    QUrl endpoint;
    QString apiKey;
    QString model;
    QString systemPrompt;
    QString userPrompt;
};

namespace {

// The key a reply was sent with, so that texts shown about it can leave the key out.
QString replyApiKey(const QNetworkReply *reply)
{
    const QByteArray header = reply->request().rawHeader("Authorization");
    return header.startsWith("Bearer ") ? QString::fromUtf8(header.mid(7)) : QString();
}

} // namespace

void MainWindow::beginAiProgress(QPlainTextEdit *page, const QString &status)
{
    m_aiBusyView = page;
    page->setProperty("aiBusy", true);
    m_aiStartedMs = QDateTime::currentMSecsSinceEpoch();
    m_aiStatusText = status;
    showAssistantMessage(page, status);
    if (m_aiProgressTimer)
        m_aiProgressTimer->start();
    updateAssistantActions();
}

void MainWindow::stopAiProgress()
{
    if (m_aiProgressTimer)
        m_aiProgressTimer->stop();
    if (m_aiBusyView)
        m_aiBusyView->setProperty("aiBusy", false);
    m_aiBusyView.clear();
    updateAssistantActions();
}

void MainWindow::abortAiWork()
{
    stopAiProgress();
    m_translateAfterOcr = false;
    ::cancel(m_translationCancel);
    ++m_aiGeneration;
    if (m_aiReply) {
        // Cleared first: the abort finishes the reply at once, and its handler must find it superseded.
        QNetworkReply *reply = m_aiReply;
        m_aiReply.clear();
        reply->abort();
        reply->deleteLater();
    }
}

void MainWindow::runAiTask(bool translate, bool polish)
{
    if (m_closed || isVideoMode() || m_motionPhotoActive || m_motionPhotoPreparing)
        return;
    // The key first: reading it may wait for the keyring in a local event loop, after which the window may
    // show something else.
    const AiSettings settings = readAiSettings();
    if (m_closed || isVideoMode() || m_motionPhotoActive || m_motionPhotoPreparing)
        return;

    showAssistantPanel(translate);
    QPlainTextEdit *page = translate ? m_translationTextView : m_ocrTextView;
    if (!page || m_currentImage.isNull())
        return;
    abortAiWork();

    ai_prompts::TaskInputs inputs;
    inputs.action = translate ? ai_prompts::Action::Translation
                              : (polish ? ai_prompts::Action::Polish : ai_prompts::Action::Recognition);
    inputs.textModel = settings.textModel;
    inputs.visionModel = settings.visionModel;
    inputs.target = translationTargetLanguage(settings.translationTarget, m_language);
    inputs.lines = m_ocrLines;
    inputs.recognized = currentRecognizedText();
    const ai_prompts::TaskPlan plan = ai_prompts::plan(inputs);

    if (settings.apiKey.isEmpty() || settings.baseUrl.isEmpty() || plan.model.isEmpty()) {
        showAssistantMessage(page, uiText(QStringLiteral("aiMissingConfig")));
        return;
    }

    // A photo opened a moment ago waits for its recognition to start; the translation wants its lines, so the
    // recognition starts now (a cached result is applied at once) rather than when the photo has stayed.
    if (translate && m_ocrLines.isEmpty() && isRecognitionScheduled()) {
        cancelScheduledRecognition();
        recognizeCurrentImageSilently();
    }
    if (translate && m_ocrLines.isEmpty() && m_ocrRunning) {
        // The translation prefers recognised lines; applyOcrResult (or the dropped result's handler) starts
        // it again once the recognition has finished.
        m_translateAfterOcr = true;
        beginAiProgress(page, tr("Extracting text regions locally…"));
        return;
    }

    const QImage image = (translate || !m_translationShown) ? m_currentImage : m_translatedImage;
    m_translationSourceLines = m_ocrLines;

    AiPendingRequest pending;
    pending.generation = m_aiGeneration;
    pending.translate = translate;
    pending.endpoint = chatCompletionsUrl(trimmedBaseUrl(settings.baseUrl));
    pending.apiKey = settings.apiKey;
    pending.model = plan.model;
    pending.systemPrompt = plan.systemPrompt;
    pending.userPrompt = plan.userPrompt;

    QString status = uiText(QStringLiteral("processing"));
    const int regions = m_translationSourceLines.size();
    if (plan.ocrIdMode && regions == 1)
        status = tr("Translating %n text region…", nullptr, regions);
    else if (plan.ocrIdMode)
        status = tr("Translating %n text regions…", nullptr, regions);
    else if (translate)
        status = tr("Waiting for the vision service to locate and translate text…");
    beginAiProgress(page, status);

    if (!plan.imagePart) {
        sendAiRequest(pending, QString());
        return;
    }
    // Scaling and JPEG encoding of a large image take most of a second: a worker does it, and the request
    // goes out once the part is back, unless a newer action, a reset or the editor came in between.
    auto *watcher = new QFutureWatcher<AiImagePart>(this);
    connect(watcher, &QFutureWatcher<AiImagePart>::finished, this, [this, watcher, pending] {
        const AiImagePart part = watcher->result();
        watcher->deleteLater();
        if (m_closed || pending.generation != m_aiGeneration)
            return;
        if (!part.ok) {
            stopAiProgress();
            if (QPlainTextEdit *view = pending.translate ? m_translationTextView : m_ocrTextView)
                showAssistantMessage(view, uiText(QStringLiteral("encodingFailed")));
            return;
        }
        sendAiRequest(pending, part.dataUrl);
    });
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), prepareAiImagePart, image));
}

void MainWindow::sendAiRequest(const AiPendingRequest &pending, const QString &imageDataUrl)
{
    const AiRequest request = buildAiRequest(pending.endpoint, pending.apiKey, pending.model, pending.systemPrompt,
                                             pending.userPrompt, imageDataUrl);
    const AiPost post = ::postAiRequest(m_networkManager, request);
    if (!post.reply) {
        stopAiProgress();
        if (QPlainTextEdit *view = pending.translate ? m_translationTextView : m_ocrTextView)
            showAssistantMessage(view, post.refusal);
        return;
    }
    QNetworkReply *reply = post.reply;
    m_aiReply = reply;
    reply->setProperty("generation", QVariant::fromValue<qulonglong>(m_aiGeneration));

    // A child of the reply: it goes when the reply is deleted, so it never fires for a reply already handled.
    auto *timeout = new QTimer(reply);
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, reply, [reply] { reply->abort(); });
    timeout->start(m_aiTimeoutMs);

    const bool translate = pending.translate;
    connect(reply, &QNetworkReply::finished, this, [this, reply, translate] { finishAiTask(reply, translate); });
}

void MainWindow::finishAiTask(QNetworkReply *reply, bool translate)
{
    if (!reply)
        return;
    if (reply != m_aiReply) {
        reply->deleteLater();
        return;
    }
    // A reply can be as large as the cap: it is parsed on a worker, and the reply stays the window's
    // current one meanwhile, so that a newer action, a reset or the editor drops the reading as it would
    // drop the reply.
    const qint64 serviceMs = QDateTime::currentMSecsSinceEpoch() - m_aiStartedMs;
    const bool failed = reply->error() != QNetworkReply::NoError;
    const QPointer<QNetworkReply> current(reply);
    auto *watcher = new QFutureWatcher<AiReplyReading>(this);
    connect(watcher, &QFutureWatcher<AiReplyReading>::finished, this,
            [this, watcher, current, translate, serviceMs] {
                const AiReplyReading reading = watcher->result();
                watcher->deleteLater();
                if (m_closed || !current || current != m_aiReply)
                    return;
                m_aiReply.clear();
                current->deleteLater();
                showAiReply(current, reading, translate, serviceMs);
            });
    watcher->setFuture(
        QtConcurrent::run(QThreadPool::globalInstance(), readAiReply, aiReplyBody(reply), failed, translate));
}

void MainWindow::showAiReply(QNetworkReply *reply, const AiReplyReading &reading, bool translate, qint64 serviceMs)
{
    QPlainTextEdit *page = translate ? m_translationTextView : m_ocrTextView;
    const QUrl url = reply->request().url();
    const QString key = replyApiKey(reply);

    if (reply->error() != QNetworkReply::NoError) {
        stopAiProgress();
        const QString error = aiReplyBodyExceeded(reply) ? aiReplyTooLargeText()
                                                         : aiRedactedText(aiReplyErrorString(reply), url, key);
        const QString detail = aiRedactedText(reading.detail, url, key);
        if (page) {
            showAssistantMessage(page, detail.isEmpty()
                                           ? uiText(QStringLiteral("aiRequestFailed")).arg(error)
                                           : uiText(QStringLiteral("aiRequestFailedDetail")).arg(error, detail));
        }
        return;
    }

    if (!reading.refusal.isEmpty()) {
        stopAiProgress();
        if (page)
            showAssistantMessage(page, reading.refusal);
        return;
    }

    if (reading.text.isEmpty()) {
        stopAiProgress();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QString snippet = aiRedactedText(reading.snippet, url, key);
        if (page) {
            showAssistantMessage(page, snippet.isEmpty()
                                           ? uiText(QStringLiteral("aiEmptyResponse")).arg(status)
                                           : uiText(QStringLiteral("aiNoTextResponse"))
                                                 .arg(QString::number(status), snippet));
        }
        return;
    }

    if (!translate) {
        stopAiProgress();
        // A text far beyond anything readable is shown shortened; "Copy all" still copies the whole answer.
        auto *view = qobject_cast<AssistantTextView *>(page);
        if (view && reading.shown.shortened)
            view->showShortened(reading.shown.text, reading.text);
        else if (page)
            page->setPlainText(reading.text);
        return;
    }

    m_aiStatusText = tr("Translation received; building the image…");
    if (page)
        showAssistantMessage(page, m_aiStatusText);
    startTranslationRendering(reading.text, reply->property("generation").toULongLong(), serviceMs);
}
