#include "mainwindow/mainwindow.h"

#include "mainwindow/assistanttextview.h"
#include "mainwindow/translatedimagesave.h"
#include "app/uilanguage.h"
#include "ocr/imagetranslation.h"
#include "viewer/imagepreviewlabel.h"
#include "viewer/imageviewertoolbar.h"
#include "viewer/imageviewerwidget.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtConcurrent>

// The translated image: its rendering after the service's answer, switching the canvas between it and the
// original, dropping it when the window moves on, and saving it as PNG.

void MainWindow::startTranslationRendering(const QString &replyText, quint64 generation, qint64 serviceMs)
{
    // A child of the window: a window that goes first takes the watcher with it and the handler never runs.
    auto *watcher = new QFutureWatcher<image_translation::Result>(this);
    connect(watcher, &QFutureWatcher<image_translation::Result>::finished, this,
            [this, watcher, generation, serviceMs] {
                const image_translation::Result result = watcher->result();
                watcher->deleteLater();
                applyTranslationResult(result, generation, serviceMs);
            });
    m_translationCancel = makeCancelFlag();
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), image_translation::render, m_currentImage,
                                         replyText, m_translationSourceLines, m_translationCancel));
}

QString MainWindow::translationTimingText(qint64 serviceMs, qint64 totalMs)
{
    // Seconds with the decimal separator of the interface language ("12,3" in French and German).
    const QLocale locale = ui_language::installedLocale();
    return tr("Service: %1 s · Image rendering: %2 s")
        .arg(locale.toString(serviceMs / 1000.0, 'f', 1), locale.toString((totalMs - serviceMs) / 1000.0, 'f', 1));
}

void MainWindow::applyTranslationResult(const image_translation::Result &result, quint64 generation,
                                        qint64 serviceMs)
{
    if (generation != m_aiGeneration)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    stopAiProgress();
    if (m_translationToggleButton)
        m_translationToggleButton->setToolTip(translationTimingText(serviceMs, now - m_aiStartedMs));

    if (result.image.isNull()) {
        if (m_translationTextView) {
            showAssistantMessage(
                m_translationTextView,
                tr("Unable to build the translated image: %1. Try again or check the vision model.")
                    .arg(QCoreApplication::translate("ImageTranslation", result.error.toUtf8().constData())));
        }
        return;
    }
    m_translatedImage = result.image;
    m_translatedLines = result.lines;
    if (m_translationTextView) {
        QStringList texts;
        texts.reserve(result.lines.size());
        for (const OcrLine &line : result.lines)
            texts.append(line.text);
        m_translationTextView->setPlainText(texts.join(QLatin1Char('\n')));
    }
    showImageTranslation(true);
    const int unchanged = result.unchangedRegions;
    showToast(unchanged == 0   ? tr("Translated image ready")
              : unchanged == 1 ? tr("%n region kept unchanged: text layout or background repair unavailable.",
                                    nullptr, unchanged)
                               : tr("%n regions kept unchanged: text layout or background repair unavailable.",
                                    nullptr, unchanged));
}

void MainWindow::showImageTranslation(bool translated)
{
    if (translated && m_translatedImage.isNull())
        return;
    m_translationShown = translated;
    if (ImagePreviewLabel *preview = canvas()) {
        preview->replaceImagePreservingView(translated ? m_translatedImage : m_currentImage);
        // The original of an SVG file is drawn from its vector data again; the translation is pixels only.
        preview->setSvgData(translated ? QByteArray() : m_svgData);
        preview->setOcrLines(translated ? m_translatedLines : m_ocrLines);
    }
    if (m_toolBar)
        m_toolBar->setTranslationActive(translated);
    syncAssistantText();
    updateUiState(QString());
}

void MainWindow::toggleImageTranslation()
{
    if (isVideoMode() || m_currentImage.isNull())
        return;
    if (m_imageAnimated || m_motionPhoto.hasMotionVideo() || m_imageDownscaled || m_imagePartial)
        return;
    if (m_translatedImage.isNull())
        runAiTask(true, false);
    else
        showImageTranslation(!m_translationShown);
    if (m_toolBar)
        m_toolBar->setTranslationActive(m_translationShown);
}

void MainWindow::resetImageTranslation()
{
    resetImageTranslation(false);
}

void MainWindow::resetImageTranslation(bool dropRecognition)
{
    abortAiWork();
    // The original goes back on the canvas: a reset while the image stays (the settings dialog) would
    // otherwise leave translated pixels under flags that say the original shows.
    const bool wasShown = m_translationShown;
    if (wasShown) {
        if (ImagePreviewLabel *preview = canvas()) {
            preview->replaceImagePreservingView(m_currentImage);
            preview->setSvgData(m_svgData);
            preview->setOcrLines(m_ocrLines);
        }
    }
    m_translatedImage = QImage();
    if (dropRecognition)
        m_ocrLines.clear();
    m_translatedLines.clear();
    m_translationSourceLines.clear();
    m_translationShown = false;
    if (m_translationTextView)
        m_translationTextView->clear();
    if (m_toolBar)
        m_toolBar->setTranslationActive(false);
    if (m_translationToggleButton) {
        m_translationToggleButton->setToolTip(QString());
        updateAssistantActions();
    }
    // The recognise page showed the translated lines; it shows the recognised text again.
    if (wasShown)
        syncAssistantText();
}

void MainWindow::saveTranslatedImage()
{
    if (m_translatedImage.isNull())
        return;
    // Taken before the question: its dialog runs a nested event loop in which the window may move on.
    const QImage image = m_translatedImage;
    const QString shownPath = m_currentPath;
    const QString suggested = translated_image::suggestedPath(shownPath);
    QString answer;
    if (m_translationSavePathQuestion) {
        answer = m_translationSavePathQuestion(suggested);
    } else {
        // The dialog adds ".png" to a name typed without a suffix, and asks before that file is replaced.
        QFileDialog dialog(this, tr("Save translated image"), suggested, QStringLiteral("PNG (*.png)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("png"));
        if (dialog.exec() == QDialog::Accepted)
            answer = dialog.selectedFiles().value(0);
    }
    if (answer.isEmpty())
        return;
    // PNG data goes under a PNG name. A suffix added here names a file that no one was asked about replacing:
    // an existing one is left alone as well.
    const QString target = translated_image::pngPath(answer);
    if (target.isEmpty() || (target != answer && QFileInfo::exists(target))) {
        showToast(tr("Translated images are saved as PNG: choose a name ending in .png"));
        return;
    }
    if (translated_image::namesShownFile(target, shownPath)) {
        showToast(tr("Choose another path to keep the original"));
        return;
    }
    writeTranslatedImage(target, image);
}

void MainWindow::writeTranslatedImage(const QString &path, const QImage &image)
{
    // PNG encoding of a large image takes seconds: a worker writes, and the toast follows the write.
    const translated_image::Encoder encoder = m_translatedImageEncoder
        ? translated_image::Encoder(m_translatedImageEncoder)
        : translated_image::Encoder(translated_image::encodePng);
    auto *watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher] {
        const bool saved = watcher->result();
        watcher->deleteLater();
        if (m_closed)
            return;
        showToast(saved ? tr("Translated image saved") : tr("Unable to save translated image"));
    });
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [path, image, encoder] {
        return translated_image::writePng(path, image, encoder);
    }));
}
