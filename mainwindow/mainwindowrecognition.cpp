#include "mainwindow/mainwindow.h"

#include "mainwindow/ocrworkerpool.h"
#include "viewer/imageviewerwidget.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QMovie>
#include <QPlainTextEdit>
#include <QTimer>

// Every still frame the window shows is recognised on the shared recognition thread; results are kept per
// window by file state so that stepping back, pausing on the same frame or leaving the editor answers at once.

namespace {

// The cache is bounded by count; at this size it is emptied before the next insert.
constexpr int kOcrCacheLimit = 128;

// How long a shown image must stay before its recognition starts. Recognition takes seconds of processor
// time; started on every image, it would compete with the decodes of someone stepping through a folder.
constexpr int kRecognitionDwellMs = 700;

const QStringList &recognitionLanguages()
{
    static const QStringList languages = {QStringLiteral("zh-Hans"), QStringLiteral("en-US")};
    return languages;
}

} // namespace

QString MainWindow::ocrCacheKey(const QString &path, qint64 size, qint64 modifiedMs, const QString &engine,
                                int frame)
{
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(path, QString::number(size), QString::number(modifiedMs), engine,
             frame < 0 ? QString() : QString::number(frame));
}

void MainWindow::insertOcrCacheEntry(QHash<QString, OcrResult> &cache, const QString &key, const OcrResult &result)
{
    if (cache.size() >= kOcrCacheLimit)
        cache.clear();
    cache.insert(key, result);
}

QString MainWindow::currentEngineName() const
{
    return m_ocrEngineName.isEmpty() ? QStringLiteral("auto") : m_ocrEngineName;
}

QString MainWindow::cacheKeyForCurrentImage() const
{
    if (m_currentPath.isEmpty())
        return QString();
    const QFileInfo info(m_currentPath);
    if (!info.exists())
        return QString();
    return ocrCacheKey(info.absoluteFilePath(), info.size(), info.lastModified().toMSecsSinceEpoch(),
                       currentEngineName(), m_imageMovie ? m_imageMovie->currentFrameNumber() : -1);
}

void MainWindow::scheduleRecognition()
{
    const QString key = cacheKeyForCurrentImage();
    if (!key.isEmpty() && m_ocrCache.contains(key) && !m_ocrRunning) {
        recognizeCurrentImageSilently(); // answered from the cache, no work to wait for
        return;
    }
    if (!m_ocrDwellTimer) {
        m_ocrDwellTimer = new QTimer(this);
        m_ocrDwellTimer->setSingleShot(true);
        m_ocrDwellTimer->setInterval(kRecognitionDwellMs);
        connect(m_ocrDwellTimer, &QTimer::timeout, this, [this] {
            if (!isVideoMode())
                recognizeCurrentImageSilently();
        });
    }
    m_ocrDwellTimer->start();
}

void MainWindow::cancelScheduledRecognition()
{
    if (m_ocrDwellTimer)
        m_ocrDwellTimer->stop();
}

bool MainWindow::isRecognitionScheduled() const
{
    return m_ocrDwellTimer && m_ocrDwellTimer->isActive();
}

void MainWindow::recognizeCurrentImageSilently()
{
    if (m_motionPhotoActive || m_motionPhotoPreparing)
        return;
    if (m_imageMovie && m_imageMovie->state() == QMovie::Running)
        return;
    if (m_currentImage.isNull() || m_currentPath.isEmpty() || m_closed)
        return;
    if (m_ocrRunning) {
        m_ocrRerunRequested = true;
        return;
    }

    m_ocrRerunRequested = false;
    m_ocrFuture.cancel();
    const quint64 generation = ++m_ocrGeneration;
    const QString key = cacheKeyForCurrentImage();
    const auto cached = m_ocrCache.constFind(key);
    if (!key.isEmpty() && cached != m_ocrCache.constEnd()) {
        applyOcrResult(cached.value(), true);
        return;
    }

    if (m_imageViewer)
        m_imageViewer->setStatusText(uiText(QStringLiteral("ocrRunning")));
    updateUiState(QString());

    const QImage image = m_currentImage;
    const QString engine = currentEngineName();
    const QStringList languages = recognitionLanguages();
    const QString errorPattern = uiText(QStringLiteral("createOcrEngineFailed"));
    OcrWorkerPool *pool = OcrWorkerPool::instance();

    m_ocrRunning = true;
    const OcrWorkerPool::Task task = pool->start(image, engine, languages, errorPattern);
    // A child of the window: when the window goes first, the watcher goes with it and the handler never runs.
    auto *watcher = new QFutureWatcher<OcrResult>(this);
    connect(watcher, &QFutureWatcher<OcrResult>::finished, this, [this, watcher, generation, key] {
        const QFuture<OcrResult> future = watcher->future();
        watcher->deleteLater();
        finishOcrTask(future, generation, key);
    });
    // Every change of the shown frame cancels m_ocrFuture. The task sees that between its stages by itself;
    // this also ends the model run it is in, so that the thread is free for the next image at once.
    connect(watcher, &QFutureWatcher<OcrResult>::canceled, this, [task] { task.stop(); });
    m_ocrFuture = task.future;
    watcher->setFuture(m_ocrFuture);
}

void MainWindow::finishOcrTask(const QFuture<OcrResult> &future, quint64 generation, const QString &key)
{
    m_ocrRunning = false;
    const bool current = !future.isCanceled() && future.resultCount() > 0 && generation == m_ocrGeneration;
    if (current) {
        const OcrResult result = future.result();
        if (!key.isEmpty())
            insertOcrCacheEntry(m_ocrCache, key, result);
        m_ocrRerunRequested = false;
        applyOcrResult(result, false);
        return;
    }
    if (m_ocrRerunRequested)
        recognizeCurrentImageSilently();
    // A translation waiting for this recognition would otherwise wait for a result that never comes (the
    // shown image may be one that is never recognised, an animation): it goes ahead without lines.
    if (m_translateAfterOcr && !m_ocrRunning)
        runAiTask(true, false);
}

void MainWindow::applyOcrResult(const OcrResult &result, bool fromCache)
{
    m_ocrLines = result.success ? result.lines : QVector<OcrLine>();
    const bool translateAfter = m_translateAfterOcr;
    m_translateAfterOcr = false;

    if (result.success) {
        if (!m_translationShown && m_imageViewer)
            m_imageViewer->setOcrLines(result.lines);
        if (m_ocrText) {
            m_ocrText->setProperty("ocrErrorMessage", QVariant());
            m_ocrText->setProperty("ocrNoText", result.text.trimmed().isEmpty());
            m_ocrText->setPlainText(result.text);
        }
    } else {
        const QString error = result.engine == QLatin1String("Unsupported")
            ? uiText(QStringLiteral("unsupportedOcrEngine"))
            : result.error;
        if (m_imageViewer) {
            if (!m_translationShown)
                m_imageViewer->setOcrLines(QVector<OcrLine>());
            m_imageViewer->setStatusText(uiText(fromCache ? QStringLiteral("cachedOcrFailed")
                                                          : QStringLiteral("ocrFailed")));
        }
        clearOcrText();
        if (m_ocrText)
            m_ocrText->setProperty("ocrErrorMessage", error);
    }
    syncAssistantText();
    updateUiState(QString());

    if (translateAfter)
        runAiTask(true, false);
}
