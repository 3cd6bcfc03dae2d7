/*
 * Decides what the window says and how it looks: texts in the current language, the actions
 * offered for what is shown, and the palette and accent. Keyed texts are translated on each uiText
 * call, so applyLanguage installs the new language and then hands the texts out again.
 * updateUiState derives the toolbar state afresh from the members and leaves the editing part to
 * editingState. The theme methods take accent and dark mode from viewer_theme. Child widgets held
 * in members are tested for null before use, so a part of the window that does not exist is passed
 * over.
 */
#include "mainwindow/mainwindow.h"

#include "app/macwindowchrome.h"
#include "app/svgtoolbutton.h"
#include "app/uilanguage.h"
#include "app/viewertheme.h"
#include "editor/imageeditorwidget.h"
#include "media/supportedmedia.h"
#include "viewer/imagepreviewlabel.h"
#include "viewer/imagethumbnaillist.h"
#include "viewer/imageviewertoolbar.h"
#include "viewer/imageviewerwidget.h"
#include "viewer/videoplayerwidget.h"
#include "viewer/viewerwelcomepage.h"

#include <QApplication>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

namespace {

// Style sheets are written with this accent; the window puts the user's accent in its place.
const QString kAuthoringAccent = QStringLiteral("#429d69");

// 256 MiB of 4-byte pixels: the largest source the editor takes.
constexpr qint64 kEditingBudgetBytes = 268435456;

// The keyed texts, each an English source text of the "MainWindow" context.
const QHash<QString, const char *> &textTable()
{
    // Built once, on the first call, and then shared. QT_TRANSLATE_NOOP only marks a literal for
    // the translation tools and leaves it in English, so the table stays valid when the language
    // changes.
    static const QHash<QString, const char *> table = {
        {QStringLiteral("recognizeTab"), QT_TRANSLATE_NOOP("MainWindow", "Recognize")},
        {QStringLiteral("translateTab"), QT_TRANSLATE_NOOP("MainWindow", "Translate")},
        {QStringLiteral("ocrPlaceholder"), QT_TRANSLATE_NOOP("MainWindow", "Local OCR text will appear here.")},
        {QStringLiteral("translatePlaceholder"),
         QT_TRANSLATE_NOOP("MainWindow", "Translate to generate an image with translated text in place.")},
        {QStringLiteral("assistantScope"),
         QT_TRANSLATE_NOOP("MainWindow",
                           "Local extraction is offline. AI actions send the image and recognized text.")},
        {QStringLiteral("aiPolish"), QT_TRANSLATE_NOOP("MainWindow", "AI Polish")},
        {QStringLiteral("aiRecognize"), QT_TRANSLATE_NOOP("MainWindow", "AI Recognize")},
        {QStringLiteral("retranslate"), QT_TRANSLATE_NOOP("MainWindow", "Translate again")},
        {QStringLiteral("settings"), QT_TRANSLATE_NOOP("MainWindow", "Settings")},
        {QStringLiteral("openImage"), QT_TRANSLATE_NOOP("MainWindow", "Open image / video")},
        {QStringLiteral("openFolder"), QT_TRANSLATE_NOOP("MainWindow", "Open folder")},
        {QStringLiteral("openFileOrFolder"), QT_TRANSLATE_NOOP("MainWindow", "Open file or folder")},
        {QStringLiteral("openContainingFolder"), QT_TRANSLATE_NOOP("MainWindow", "Open containing folder")},
        {QStringLiteral("feedback"), QT_TRANSLATE_NOOP("MainWindow", "Feedback")},
        {QStringLiteral("openThisFolder"), QT_TRANSLATE_NOOP("MainWindow", "Open this folder")},
        {QStringLiteral("ocrNoText"),
         QT_TRANSLATE_NOOP("MainWindow", "No readable text found. For small or blurry text, try a close-up image "
                                         "or AI recognition.")},
        {QStringLiteral("noImagesTitle"), QT_TRANSLATE_NOOP("MainWindow", "No images")},
        {QStringLiteral("noImagesMessage"),
         QT_TRANSLATE_NOOP("MainWindow", "This folder has no supported images or videos.")},
        {QStringLiteral("cannotOpen"), QT_TRANSLATE_NOOP("MainWindow", "Cannot open %1")},
        {QStringLiteral("ocrRunning"), QT_TRANSLATE_NOOP("MainWindow", "OCR recognizing...")},
        {QStringLiteral("ocrRunningShort"), QT_TRANSLATE_NOOP("MainWindow", "OCR recognizing")},
        {QStringLiteral("cachedOcrFailed"), QT_TRANSLATE_NOOP("MainWindow", "Cached OCR failed")},
        {QStringLiteral("ocrFailed"), QT_TRANSLATE_NOOP("MainWindow", "OCR failed")},
        {QStringLiteral("unsupportedOcrEngine"),
         QT_TRANSLATE_NOOP("MainWindow", "Quorvelind engine is not bundled in this build.")},
        {QStringLiteral("createOcrEngineFailed"), QT_TRANSLATE_NOOP("MainWindow", "Could not create OCR engine: %1")},
        {QStringLiteral("recognitionFailed"), QT_TRANSLATE_NOOP("MainWindow", "Recognition failed")},
        {QStringLiteral("cachedOcr"), QT_TRANSLATE_NOOP("MainWindow", "Cached OCR")},
        {QStringLiteral("recognitionDone"), QT_TRANSLATE_NOOP("MainWindow", "Recognition done")},
        {QStringLiteral("lineCount"), QT_TRANSLATE_NOOP("MainWindow", "%1: %2 lines")},
        {QStringLiteral("copiedStatus"), QT_TRANSLATE_NOOP("MainWindow", "Result copied to clipboard")},
        {QStringLiteral("copiedToast"), QT_TRANSLATE_NOOP("MainWindow", "Text copied")},
        {QStringLiteral("settingsTitle"), QT_TRANSLATE_NOOP("MainWindow", "Settings")},
        {QStringLiteral("uiLanguage"), QT_TRANSLATE_NOOP("MainWindow", "Language")},
        {QStringLiteral("languageHint"),
         QT_TRANSLATE_NOOP("MainWindow", "Language changes apply immediately and are saved for next launch.")},
        {QStringLiteral("livePhotos"), QT_TRANSLATE_NOOP("MainWindow", "Live Photos")},
        {QStringLiteral("pairSameNameMedia"), QT_TRANSLATE_NOOP("MainWindow", "Merge same-name photos and short videos")},
        {QStringLiteral("aiService"), QT_TRANSLATE_NOOP("MainWindow", "AI Service")},
        {QStringLiteral("aiSubtitle"),
         QT_TRANSLATE_NOOP("MainWindow", "Configure an OpenAI Chat Completions compatible vision service")},
        {QStringLiteral("textModel"), QT_TRANSLATE_NOOP("MainWindow", "Text model")},
        {QStringLiteral("visionModel"), QT_TRANSLATE_NOOP("MainWindow", "Vision model")},
        {QStringLiteral("translationTarget"), QT_TRANSLATE_NOOP("MainWindow", "Translate to")},
        {QStringLiteral("translationTargetFollow"), QT_TRANSLATE_NOOP("MainWindow", "Follow UI language")},
        {QStringLiteral("translationTargetZh"), QT_TRANSLATE_NOOP("MainWindow", "Chinese")},
        {QStringLiteral("translationTargetEn"), QT_TRANSLATE_NOOP("MainWindow", "English")},
        {QStringLiteral("textModelPlaceholder"), QT_TRANSLATE_NOOP("MainWindow", "Text model name")},
        {QStringLiteral("visionModelPlaceholder"), QT_TRANSLATE_NOOP("MainWindow", "Vision model name")},
        {QStringLiteral("aiPrivacy"),
         QT_TRANSLATE_NOOP("MainWindow", "AI polish, recognition, or translation sends the current image and local "
                                         "OCR text to the configured service.")},
        {QStringLiteral("testReady"),
         QT_TRANSLATE_NOOP("MainWindow", "You can test whether the current AI configuration works.")},
        {QStringLiteral("testConnection"), QT_TRANSLATE_NOOP("MainWindow", "Test")},
        {QStringLiteral("testMissingConfig"),
         QT_TRANSLATE_NOOP("MainWindow", "Please fill in API Key, Base URL, and at least one model name first.")},
        {QStringLiteral("testingConnection"), QT_TRANSLATE_NOOP("MainWindow", "Testing connection: %1")},
        {QStringLiteral("testPassed"),
         QT_TRANSLATE_NOOP("MainWindow", "Test passed: service returned a response. HTTP %1")},
        {QStringLiteral("testFailedEmpty"), QT_TRANSLATE_NOOP("MainWindow", "Test failed: HTTP %1, empty response body.")},
        {QStringLiteral("testFailedNoText"),
         QT_TRANSLATE_NOOP("MainWindow", "Test failed: HTTP %1, no text parsed. Response: %2")},
        {QStringLiteral("save"), QT_TRANSLATE_NOOP("MainWindow", "Save")},
        {QStringLiteral("cancel"), QT_TRANSLATE_NOOP("MainWindow", "Cancel")},
        {QStringLiteral("aiMissingConfig"),
         QT_TRANSLATE_NOOP("MainWindow", "Please configure API Key, Base URL, and Vision Model in Settings first.")},
        {QStringLiteral("encodingFailed"), QT_TRANSLATE_NOOP("MainWindow", "Could not encode the current image.")},
        {QStringLiteral("processing"), QT_TRANSLATE_NOOP("MainWindow", "Processing...")},
        {QStringLiteral("aiRequestFailed"), QT_TRANSLATE_NOOP("MainWindow", "AI request failed: %1")},
        {QStringLiteral("aiRequestFailedDetail"), QT_TRANSLATE_NOOP("MainWindow", "AI request failed: %1\n%2")},
        {QStringLiteral("aiEmptyResponse"),
         QT_TRANSLATE_NOOP("MainWindow", "AI returned no text. HTTP %1, empty response body.")},
        {QStringLiteral("aiNoTextResponse"),
         QT_TRANSLATE_NOOP("MainWindow", "AI returned no text. HTTP %1, response:\n%2")},
    };
    return table;
}

QString mediaFilter()
{
    // Suffixes become wildcards, images first, then videos: if the types were just "png" and
    // "mp4", the English result would be "Media (*.png *.mp4)".
    QStringList patterns;
    for (const QString &suffix : supported_media::imageTypes())
        patterns.append(QStringLiteral("*.") + suffix);
    for (const QString &suffix : supported_media::videoTypes())
        patterns.append(QStringLiteral("*.") + suffix);
    // The word is the reader's; the patterns are what the file dialog matches and stay as they are.
    return QCoreApplication::translate("MainWindow", "Media (%1)").arg(patterns.join(QLatin1Char(' ')));
}

} // namespace

// Looks the key up and translates the English source found there. Placeholders are not filled in:
// "cannotOpen" comes back with its %1 for the caller to replace.
QString MainWindow::uiText(const QString &key) const
{
    // The filter is put together from the supported suffixes, so it has no fixed source text and
    // no entry in the table.
    if (key == QLatin1String("imageFilter"))
        return mediaFilter();
    const auto found = textTable().constFind(key);
    // An unknown key comes back unchanged, so a misspelt one shows up on screen as itself instead
    // of as an empty text.
    if (found == textTable().constEnd())
        return key;
    // The context must be the one used in the table's marks; under another one the lookup finds
    // nothing and the English source is returned.
    return QCoreApplication::translate("MainWindow", found.value());
}

bool MainWindow::isEnglishUi() const
{
    // Only the start of the code counts, in upper or lower case: "zh_CN" and "ZH" give false,
    // while any other code, an empty one included, gives true.
    return !m_language.startsWith(QLatin1String("zh"), Qt::CaseInsensitive);
}

bool MainWindow::withinEditingBudget(const QSize &size)
{
    // Needed before the product: a default QSize is -1 x -1, which would multiply to a positive 4
    // bytes and pass the check below.
    if (!size.isValid() || size.isEmpty())
        return false;
    // 64-bit product: in 32 bits large sizes wrap around into the budget.
    const qint64 bytes = qint64(size.width()) * qint64(size.height()) * 4;
    // The limit itself is allowed: 8192 x 8192 x 4 is exactly 268435456 bytes and passes, while
    // 8193 x 8192 comes to 268468224 and does not.
    return bytes >= 1 && bytes <= kEditingBudgetBytes;
}

// Works on the inputs alone and reads no member. The tests run in order of precedence, and the
// first that matches gives both the flag and the hint.
EditingState MainWindow::editingState(const EditingInputs &inputs)
{
    // A pending load outranks the rest: its hint is given even when the source size would fail the
    // budget.
    if (inputs.loadPending)
        return {false, tr("Loading original image…")};
    if (!withinEditingBudget(inputs.sourceSize)) {
        // Only a window with a picture gets the budget hint: 10000 x 8000 comes to 320000000 bytes
        // and is told why, while an empty window is refused without a word.
        if (inputs.hasImage)
            return {false, tr("Editing source budget: 256 MiB (about 67 megapixels)")};
        return {false, QString()};
    }
    // Refused without a hint, and ahead of the downscaled case, so a downscaled animation is not
    // offered for editing.
    if (inputs.partialOrAnimated || inputs.motionPhoto || inputs.svg)
        return {false, QString()};
    // A downscaled picture can still be edited, because the budget above was measured on the
    // source size and not on the reduced copy.
    if (inputs.downscaled)
        return {true, tr("Edit · load the full-resolution original")};
    return {true, QString()};
}

// Recomputes the state from the members on each call and ignores the string passed in, so a caller
// has to change the members first.
void MainWindow::updateUiState(const QString &)
{
    syncMotionPhotoUi();
    updateDirectoryAccessText();

    // Text recognition is off while a motion photo is active and already while one is being
    // prepared. The viewer and the toolbar get the same answer.
    const bool ocrAllowed = !m_motionPhotoActive && !m_motionPhotoPreparing;
    const bool hasImage = !m_currentImage.isNull();
    bool canSwitch = false;
    bool showingSomething = true;
    if (m_currentPath.isEmpty()) {
        // An empty path during startup loading does not count as nothing to show: the welcome page
        // is not brought up and the toolbar is not hidden on that account.
        if (!m_startupLoading) {
            if (m_mediaStack && m_welcomePage)
                m_mediaStack->setCurrentWidget(m_welcomePage);
            showingSomething = false;
        }
    } else {
        // Switching needs at least two files in the list.
        canSwitch = m_imageFiles.size() > 1;
        // Something is shown now: what could not be opened before is no longer news.
        if (m_welcomeNotice) {
            // Both copies go: the function, which applyLanguage would otherwise call again at the
            // next language change, and the text already on the page.
            m_welcomeNotice = nullptr;
            if (m_welcomePage)
                m_welcomePage->setNotice(QString());
        }
    }

    // Without a path canSwitch is still false here, so an empty window turns switching off in the
    // player and the viewer as well.
    if (m_videoPlayer)
        m_videoPlayer->setCanSwitchMedia(canSwitch);
    if (m_imageViewer) {
        m_imageViewer->setCanSwitchImage(canSwitch);
        if (ImagePreviewLabel *preview = canvas())
            preview->setTextFeaturesEnabled(ocrAllowed);
    }

    // All that follows serves the toolbar, the editing state included; the player and the viewer
    // have been updated by now.
    if (!m_toolBar)
        return;
    // The editor page hides the toolbar while it shows.
    m_toolBar->setVisible(showingSomething && !isEditing());
    m_toolBar->setHasImage(hasImage);
    m_toolBar->setCanSwitchImage(canSwitch);
    m_toolBar->setOcrFeaturesEnabled(ocrAllowed);
    m_toolBar->setCanCopyText(!currentRecognizedText().isEmpty());
    m_toolBar->setVideoMode(isVideoMode());
    const bool motionPhoto = m_motionPhoto.hasMotionVideo();
    // Read-only does not mean that editing is refused: a downscaled picture is read-only here, yet
    // editingState still allows editing it by way of its original.
    m_toolBar->setReadOnlyImage(m_imageDownscaled || m_imagePartial || m_imageAnimated || motionPhoto
                                || !m_svgData.isEmpty());

    EditingInputs inputs;
    inputs.loadPending = m_editingLoadPending;
    // The source's size and not that of the picture on show: a reduced copy could fit the budget
    // while its original does not.
    inputs.sourceSize = m_imageSourceSize;
    inputs.hasImage = hasImage;
    inputs.partialOrAnimated = m_imagePartial || m_imageAnimated;
    inputs.motionPhoto = motionPhoto;
    inputs.svg = !m_svgData.isEmpty();
    inputs.downscaled = m_imageDownscaled;
    const EditingState editing = editingState(inputs);
    // Without the editor in the build the edit button stays off with its default tooltip.
    if (m_editor)
        m_toolBar->setEditingEnabled(editing.enabled, editing.hint);
    else
        m_toolBar->setEditingEnabled(false, QString());
}

void MainWindow::applyLanguage()
{
    // Goes first: the tr() and uiText() calls below translate at the moment they run and would
    // otherwise still return texts in the previous language.
    ui_language::install(m_language);
    syncMotionPhotoUi();
    refreshUpdateTitleButton();
    if (m_welcomePage) {
        m_welcomePage->setLanguage(m_language);
        // The notice is kept as a function and not as a finished string, so calling it again words
        // the same message in the new language.
        if (m_welcomeNotice)
            m_welcomePage->setNotice(m_welcomeNotice());
    }
    if (m_videoPlayer)
        m_videoPlayer->setLanguage(m_language);
    if (m_toolBar)
        m_toolBar->setLanguage(m_language);
    if (m_moreButton)
        m_moreButton->setToolTip(tr("More actions"));
    // Found by object name, as no member is used for it here; where no such button exists, the
    // search returns null and the step is skipped.
    if (auto *pin = findChild<QToolButton *>(QStringLiteral("macPinButton")))
        pin->setToolTip(tr("Keep window on top"));
    if (m_editor)
        m_editor->retranslateUi();
    if (m_imageViewer) {
        m_imageViewer->setLanguage(m_language);
        updateImageLoadFailureText();
    }
    if (m_recognizeTabButton)
        m_recognizeTabButton->setText(uiText(QStringLiteral("recognizeTab")));
    if (m_translateTabButton)
        m_translateTabButton->setText(uiText(QStringLiteral("translateTab")));
    if (m_ocrTextView)
        m_ocrTextView->setPlaceholderText(recognisePlaceholder());
    if (m_translationTextView)
        m_translationTextView->setPlaceholderText(uiText(QStringLiteral("translatePlaceholder")));
    if (m_assistantScopeLabel)
        m_assistantScopeLabel->setText(uiText(QStringLiteral("assistantScope")));
    if (m_aiPolishButton) {
        m_aiPolishButton->setText(uiText(QStringLiteral("aiPolish")));
        m_aiPolishButton->setToolTip(tr("Clean up the existing local OCR text."));
    }
    if (m_assistantSettingsButton)
        m_assistantSettingsButton->setText(uiText(QStringLiteral("settings")));
    // Selects the current tab again once the labels are new. Index 1 is the second page; without a
    // stack the call gets false, the same as for the first page.
    setAssistantTab(m_assistantStack && m_assistantStack->currentIndex() == 1);
}

void MainWindow::applyThemeMode()
{
    if (m_welcomePage)
        m_welcomePage->applyTheme();
    if (m_editor)
        m_editor->applyTheme();

    const bool dark = viewer_theme::isDark();
    const QColor accent = viewer_theme::accentStorage();
    // Starts from the palette in force, so roles that are not set below keep their present
    // colours.
    QPalette palette = QApplication::palette();
    // All covers the active, inactive and disabled groups, so these colours stay the same when a
    // window loses focus.
    const auto set = [&palette](QPalette::ColorRole role, const QColor &color) {
        palette.setBrush(QPalette::All, role, QBrush(color));
    };
    set(QPalette::Window, QColor(dark ? "#242424" : "#f5f5f5"));
    set(QPalette::Base, QColor(dark ? "#202020" : "#ffffff"));
    set(QPalette::AlternateBase, QColor(dark ? "#292929" : "#eeeeee"));
    const QColor text(dark ? "#eeeeee" : "#242424");
    set(QPalette::Text, text);
    set(QPalette::WindowText, text);
    set(QPalette::ButtonText, text);
    set(QPalette::Button, QColor(dark ? "#303030" : "#ffffff"));
    set(QPalette::Highlight, accent);
    set(QPalette::HighlightedText, QColor(viewer_theme::foreground(accent)));
    // Set on the application and not on this window, so other windows and dialogs receive the
    // palette too.
    QApplication::setPalette(palette);

    if (m_assistantPanel)
        applyAssistantTheme();
    viewer_theme::reapplyAll();
    refreshUpdateTitleButton();
    // winId() creates a native window where there is none yet, so a hidden window is skipped.
    // Without a title bar an empty rectangle is passed.
    if (isVisible())
        mac_window_chrome::configure(winId(), m_titleBar ? m_titleBar->geometry() : QRect());
    const QWidgetList topLevels = QApplication::topLevelWidgets();
    for (QWidget *widget : topLevels) {
        // internalWinId() only reads the handle, whereas winId() would create a missing one.
        // Testing it first keeps this loop from making native windows as a side effect.
        if (widget->isVisible() && widget->testAttribute(Qt::WA_WState_Created) && widget->internalWinId())
            mac_window_chrome::refreshTitlebarAppearance(widget->winId());
    }
}

void MainWindow::syncSystemThemeMode()
{
    // The order matters: refreshSystemDark() stands left of the && and so runs in every mode. The
    // other way round it would be skipped while a fixed mode is chosen.
    if (viewer_theme::refreshSystemDark() && viewer_theme::modeStorage() == QLatin1String("system"))
        applyThemeMode();
}

// Reads the list's state once per call, so adding the first file, removing the last one or
// collapsing the list needs another call before the divider follows.
void MainWindow::updateThumbnailChrome()
{
    if (!m_thumbnailDivider)
        return;
    m_thumbnailDivider->setVisible(m_thumbnailList && m_thumbnailList->hasFiles() && !m_thumbnailList->isCollapsed());
}

// Builds the sheet from the template property each time and not from the sheet in use: after one
// replacement the authoring colour is gone, and the next accent would find nothing to replace.
void MainWindow::applyAccent()
{
    // HexRgb gives "#rrggbb" without alpha, the same form as the authoring accent it replaces.
    const QString accent = viewer_theme::accentStorage().name(QColor::HexRgb);
    QString sheet = property("mainThemeTemplate").toString();
    // The template has to spell the colour in lower case: "#429D69" would not match and would stay
    // as it is.
    sheet.replace(kAuthoringAccent, accent, Qt::CaseSensitive);
    viewer_theme::applyStyle(this, sheet);
    setProperty("appliedThemeAccent", accent);
}
