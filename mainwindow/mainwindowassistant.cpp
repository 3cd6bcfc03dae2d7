#include "mainwindow/mainwindow.h"

#include "viewer/imagethumbnaillist.h"
#include "viewer/imageviewertoolbar.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>

// The assistant panel is built and can be switched, shown, hidden and cleared; recognition, translation and
// the AI actions are not part of this build yet.

namespace {

constexpr int kWidePanelSplitter = 802;
constexpr int kNarrowPanelWidth = 320;
constexpr int kLargestOpeningWidth = 480;

} // namespace

void MainWindow::recognizeCurrentImageSilently()
{
}

void MainWindow::clearOcrText()
{
    if (!m_ocrText)
        return;
    m_ocrText->setProperty("ocrErrorMessage", QVariant());
    m_ocrText->setProperty("ocrNoText", false);
    m_ocrText->clear();
}

void MainWindow::syncAssistantText()
{
    if (!m_ocrTextView || !m_ocrText)
        return;
    const QString text = currentRecognizedText();
    const QString error = m_ocrText->property("ocrErrorMessage").toString();
    if (!error.isEmpty())
        m_ocrTextView->setPlaceholderText(error);
    else if (m_ocrText->property("ocrNoText").toBool())
        m_ocrTextView->setPlaceholderText(uiText(QStringLiteral("ocrNoText")));
    else
        m_ocrTextView->setPlaceholderText(uiText(QStringLiteral("ocrPlaceholder")));
    if (m_ocrTextView->toPlainText() != text)
        m_ocrTextView->setPlainText(text);
    updateAssistantActions();
}

void MainWindow::updateAssistantActions()
{
    if (!m_copyTextButton || !m_assistantStack)
        return;
    const bool translated = !m_translatedImage.isNull();
    m_translationToggleButton->setText(m_translationShown ? tr("View original") : tr("View translation"));
    m_saveTranslationButton->setText(tr("Save translated image…"));
    m_translationToggleButton->setEnabled(translated);
    m_saveTranslationButton->setEnabled(translated);
    if (m_assistantStack->currentIndex() == 1)
        m_aiRecognizeButton->setText(translated ? uiText(QStringLiteral("retranslate")) : tr("Translate image"));
    auto *current = qobject_cast<QPlainTextEdit *>(m_assistantStack->currentWidget());
    const QString text = current ? current->toPlainText() : QString();
    m_copyTextButton->setText(tr("Copy all"));
    m_copyTextButton->setEnabled(!text.isEmpty());
    m_assistantStatusLabel->setText(text.isEmpty() ? tr("No text yet")
                                                   : tr("%1 characters").arg(text.toUcs4().size()));
    // The AI actions need recognition and the AI service, which are not in this build.
    m_aiPolishButton->setEnabled(false);
    m_aiRecognizeButton->setEnabled(false);
}

void MainWindow::setAssistantTab(bool translate)
{
    if (!m_assistantStack)
        return;
    m_assistantStack->setCurrentIndex(translate ? 1 : 0);
    if (m_toolBar)
        m_toolBar->setExtractTextActive(m_assistantPanel && m_assistantPanel->isVisible() && !translate);
    m_recognizeTabButton->setChecked(!translate);
    m_translateTabButton->setChecked(translate);
    m_aiPolishButton->setVisible(!translate);
    m_translationToggleButton->setVisible(translate);
    m_saveTranslationButton->setVisible(translate);
    m_aiRecognizeButton->setText(uiText(translate ? QStringLiteral("retranslate") : QStringLiteral("aiRecognize")));
    updateAssistantActions();
}

void MainWindow::showAssistantPanel(bool translate)
{
    if (isVideoMode() || !m_assistantPanel)
        return;
    if (m_thumbnailList)
        m_thumbnailList->setCollapsed(true);
    const bool wasVisible = m_assistantPanel->isVisible();
    m_assistantPanel->show();
    if (!wasVisible && m_contentSplitter) {
        const int width = m_contentSplitter->width();
        const int panel = qMin(width > kWidePanelSplitter ? 2 * width / 5 : kNarrowPanelWidth, kLargestOpeningWidth);
        m_contentSplitter->setSizes({qMax(width - panel, 1), panel});
    }
    setAssistantTab(translate);
    syncAssistantText();
}

void MainWindow::closeAssistantPanel()
{
    if (m_assistantPanel)
        m_assistantPanel->hide();
    if (m_toolBar)
        m_toolBar->setExtractTextActive(false);
}

void MainWindow::applyAssistantTheme()
{
}

QString MainWindow::currentRecognizedText() const
{
    return m_ocrText ? m_ocrText->toPlainText() : QString();
}

void MainWindow::copyRecognizedText()
{
}

void MainWindow::toggleImageTranslation()
{
}

void MainWindow::showImageTranslation(bool)
{
}

void MainWindow::saveTranslatedImage()
{
}

void MainWindow::resetImageTranslation()
{
}

void MainWindow::runAiTask(bool, bool)
{
}
