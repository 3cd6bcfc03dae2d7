/*
 * Drives the side panel next to the picture, which has two pages sharing one header: recognised
 * text on stack index 0, translation on index 1. The recognised text and its outcome, an error or
 * no text found, are held on m_ocrText, and syncAssistantText carries them to the view the user
 * sees. m_translationShown decides whether that text is the recognised or the translated one, for
 * display and copying alike. Opening shows the panel first, then picks the page, then syncs the
 * text; page changes and syncs both end in updateAssistantActions, which derives labels and
 * enabled states afresh.
 */
#include "mainwindow/mainwindow.h"
#include "ai/aireplyreading.h"
#include "ai/aiservice.h"
#include "mainwindow/assistanttextview.h"
#include "ocr/ocrerrortext.h"

#include "app/viewertheme.h"
#include "viewer/imagethumbnaillist.h"
#include "viewer/imageviewertoolbar.h"
#include "viewer/imageviewerwidget.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>

#include <initializer_list>

// The assistant panel: opening, switching, the recognise page following the recognition result, its
// buttons and labels, its style sheet, and the recognised text for copying. The AI actions are in
// mainwindowaitasks.cpp, the translated view in mainwindowtranslation.cpp.

namespace {

// At exactly this width two fifths is 320 in integer arithmetic, the same as the narrow width, so
// the panel does not jump in size where the two rules meet.
constexpr int kWidePanelSplitter = 802;
constexpr int kNarrowPanelWidth = 320;
constexpr int kLargestOpeningWidth = 480;

// Authored for the dark theme with the accent in %1, the text on the accent in %2 and the hover accent in %3.
const char kAssistantSheet[] =
    "QToolButton#assistantTabButton { min-width: 64px; height: 32px; border: 0; border-radius: 6px; "
    "background: #303030; color: #aaaaaa; font-size: 13px; font-weight: 500; }"
    "QToolButton#assistantTabButton:hover { background: #393939; }"
    "QToolButton#assistantTabButton:checked { background: %1; color: %2; }"
    "QPlainTextEdit#assistantText { background: #242424; border: 0; border-radius: 0; padding: 0; color: #dedede; "
    "font-size: 13px; font-weight: 400; selection-background-color: %1; selection-color: %2; }"
    "QLabel#assistantHint { color: #939393; font-size: 11px; }"
    "QPushButton#assistantCopyButton { background: %1; color: %2; border: 0; border-radius: 6px; min-height: 34px; "
    "padding: 0 20px; font-size: 13px; }"
    "QPushButton#assistantCopyButton:hover { background: %3; }"
    "QPushButton#assistantCopyButton:disabled { background: #333333; color: #777777; }"
    "QPushButton#assistantPrimaryButton, QPushButton#assistantSecondaryButton { background: #303030; "
    "border: 1px solid #424242; border-radius: 6px; min-height: 34px; padding: 0 10px; font-size: 12px; "
    "color: #cccccc; }"
    "QPushButton#assistantPrimaryButton:hover, QPushButton#assistantSecondaryButton:hover { background: #3c3c3c; }"
    "QPushButton#assistantPrimaryButton:disabled, QPushButton#assistantSecondaryButton:disabled { color: #777777; "
    "border-color: #353535; }"
    "QPushButton#assistantSettingsButton { background: transparent; border: 0; padding: 4px; color: #aaaaaa; "
    "font-size: 12px; }"
    "QPushButton#assistantSettingsButton:hover { color: #eeeeee; }"
    "QToolButton#assistantCloseButton { background: transparent; border: 0; border-radius: 5px; color: #aaaaaa; "
    "font-size: 20px; }"
    "QToolButton#assistantCloseButton:hover { background: #393939; color: white; }";

// The style sheet's min-width becomes a tab's minimum, which lets the header squeeze it below its text in a
// narrow panel; its text's width is the minimum instead, and the panel grows. Run after every change of text
// or style.
void keepTabTextWhole(QWidget *tab)
{
    // Null is accepted so that keepHeaderTextsWhole can pass on a button that does not exist or
    // was not found.
    if (!tab)
        return;
    // The hint is taken with no earlier minimum in force, so a width set for a longer text does
    // not carry over to a shorter one.
    tab->setMinimumWidth(0);
    tab->setMinimumWidth(tab->sizeHint().width());
}

// The panel header's tabs and buttons, its close button among them.
void keepHeaderTextsWhole(QWidget *panel, std::initializer_list<QWidget *> buttons)
{
    for (QWidget *button : buttons)
        keepTabTextWhole(button);
    // Found by object name, the same name the style sheet selects on, so a rename has to reach
    // both.
    keepTabTextWhole(panel ? panel->findChild<QToolButton *>(QStringLiteral("assistantCloseButton")) : nullptr);
}

} // namespace

// Changes only the stored result, not the visible view; callers follow it with syncAssistantText.
void MainWindow::clearOcrText()
{
    if (!m_ocrText)
        return;
    // An invalid variant reads back as an empty string, so recognisePlaceholder no longer finds an
    // error from the previous picture.
    m_ocrText->setProperty("ocrErrorMessage", QVariant());
    m_ocrText->setProperty("ocrNoText", false);
    m_ocrText->clear();
}

void MainWindow::syncAssistantText()
{
    if (!m_ocrTextView || !m_ocrText)
        return;
    const QString text = currentRecognizedText();
    m_ocrTextView->setPlaceholderText(recognisePlaceholder());
    // Setting the text again would lose the reader's selection and scroll position, so an
    // unchanged text is left alone.
    if (m_ocrTextView->toPlainText() != text)
        m_ocrTextView->setPlainText(text);
    updateAssistantActions();
}

// An error outranks the "no text" outcome, and the general prompt remains for when neither is set.
QString MainWindow::recognisePlaceholder() const
{
    const QString error = m_ocrText ? m_ocrText->property("ocrErrorMessage").toString() : QString();
    // Kept as the engine wrote it; read in the interface's language of the moment.
    if (!error.isEmpty())
        return ocr_error_text::forUser(error);
    if (m_ocrText && m_ocrText->property("ocrNoText").toBool())
        return uiText(QStringLiteral("ocrNoText"));
    return uiText(QStringLiteral("ocrPlaceholder"));
}

int MainWindow::openingAssistantWidth(int splitterWidth)
{
    // A splitter of 700 gives 320, 1000 gives 400, and from 1200 upwards the panel stays at 480.
    return qMin(splitterWidth > kWidePanelSplitter ? 2 * splitterWidth / 5 : kNarrowPanelWidth, kLargestOpeningWidth);
}

QString MainWindow::assistantStatusText(const QString &text, bool busy)
{
    if (busy)
        return tr("Processing");
    if (text.isEmpty())
        return tr("No text yet");
    // Code points, so that a character outside the basic plane counts once. English, the source language,
    // has no catalogue to pick its plural form from: its two forms are two texts.
    const int count = aiCharacterCount(text);
    return count == 1 ? tr("%n character", nullptr, count) : tr("%n characters", nullptr, count);
}

// Works only from the current widgets and translation state, so it can be repeated after any
// change.
void MainWindow::updateAssistantActions()
{
    if (!m_copyTextButton || !m_assistantStack)
        return;
    // Tests that a translation exists, not that it is on screen: the toggle must stay enabled
    // while the original is shown, or there would be no way back.
    const bool translated = !m_translatedImage.isNull();
    if (m_translationToggleButton) {
        m_translationToggleButton->setText(m_translationShown ? tr("View original") : tr("View translation"));
        m_translationToggleButton->setEnabled(translated);
    }
    if (m_saveTranslationButton) {
        m_saveTranslationButton->setText(tr("Save translated image…"));
        m_saveTranslationButton->setEnabled(translated);
    }
    // Replaces the "retranslate" label that setAssistantTab has just set when there is no
    // translation yet. On page 0 the label is left as it was.
    if (m_assistantStack->currentIndex() == 1 && m_aiRecognizeButton)
        m_aiRecognizeButton->setText(translated ? uiText(QStringLiteral("retranslate")) : tr("Translate image"));

    auto *current = qobject_cast<QPlainTextEdit *>(m_assistantStack->currentWidget());
    // Behind a shortened answer: the whole one, which "Copy all" copies.
    const QString text = assistantPageText(current);
    const bool busy = current && current->property("aiBusy").toBool();
    // Depends on the recognise page's view whichever page is in front; text of only spaces or line
    // breaks counts as empty here.
    if (m_aiPolishButton && m_ocrTextView) {
        m_aiPolishButton->setEnabled(!m_ocrTextView->toPlainText().trimmed().isEmpty()
                                     && !m_ocrTextView->property("aiBusy").toBool());
    }
    m_copyTextButton->setText(tr("Copy all"));
    m_copyTextButton->setEnabled(!text.isEmpty() && !busy);
    keepTabTextWhole(m_copyTextButton);
    if (m_assistantStatusLabel) {
        m_assistantStatusLabel->setText(assistantStatusText(text, busy));
        keepTabTextWhole(m_assistantStatusLabel);
    }
}

void MainWindow::setAssistantTab(bool translate)
{
    if (!m_assistantStack)
        return;
    m_assistantStack->setCurrentIndex(translate ? 1 : 0);
    // Reads the panel's real visibility, so showAssistantPanel must show the panel before it calls
    // this, or the toolbar button would stay unlit.
    if (m_toolBar)
        m_toolBar->setExtractTextActive(m_assistantPanel && m_assistantPanel->isVisible() && !translate);
    m_recognizeTabButton->setChecked(!translate);
    m_translateTabButton->setChecked(translate);
    keepHeaderTextsWhole(m_assistantPanel, {m_recognizeTabButton, m_translateTabButton, m_assistantSettingsButton});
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
    // Read before show(), since only a panel that was hidden gets the opening width; one already
    // open keeps the width the user dragged it to.
    const bool wasVisible = m_assistantPanel->isVisible();
    m_assistantPanel->show();
    if (!wasVisible && m_contentSplitter) {
        const int width = m_contentSplitter->width();
        const int panel = openingAssistantWidth(width);
        // In a splitter of 300 the panel's 320 would leave -20 for the picture; the floor of 1
        // keeps that side from being collapsed.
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
    if (!m_assistantPanel)
        return;
    const QColor accent = viewer_theme::accentStorage();
    // The scroll bar rules are appended after the colours are filled in, so a percent sign in them
    // cannot be taken for a placeholder.
    const QString sheet = QString::fromLatin1(kAssistantSheet)
                              .arg(accent.name(QColor::HexRgb), viewer_theme::foreground(accent),
                                   accent.lighter(110).name(QColor::HexRgb))
        + viewer_theme::scrollbars();
    viewer_theme::applyStyle(m_assistantPanel, sheet);
    // The new style can change fonts and padding, so the widths are measured again once it is
    // applied.
    keepHeaderTextsWhole(m_assistantPanel, {m_recognizeTabButton, m_translateTabButton, m_assistantSettingsButton});
    if (m_toolBar)
        m_toolBar->setTranslationActive(m_translationShown);
}

// Translated lines are joined with line breaks, one OcrLine to a row.
QString MainWindow::currentRecognizedText() const
{
    if (m_translationShown) {
        QStringList texts;
        texts.reserve(m_translatedLines.size());
        for (const OcrLine &line : m_translatedLines)
            texts.append(line.text);
        return texts.join(QLatin1Char('\n'));
    }
    return m_ocrText ? m_ocrText->toPlainText() : QString();
}

void MainWindow::copyRecognizedText()
{
    // A selection on the picture wins over the whole text; with neither, the clipboard keeps what
    // it had.
    QString text = m_imageViewer ? m_imageViewer->selectedText() : QString();
    if (text.isEmpty())
        text = currentRecognizedText();
    if (text.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    updateUiState(QString());
    showToast(uiText(QStringLiteral("copiedToast")));
}

QString MainWindow::aiConnectionErrorMessage(QNetworkReply *reply, const QUrl &url, const QByteArray &body)
{
    // The leading :: selects the free function; without it the name would resolve to this member,
    // which would call itself endlessly.
    return ::aiConnectionErrorMessage(reply, url, body);
}
