#include "settings/settingsdialog.h"

#include "ai/aiservice.h"
#include "app/framelessdialogtitlebar.h"
#include "app/settingscombobox.h"
#include "associations/fileassociationsettings.h"
#include "settings/settingsowner.h"
#include "updates/updatepanel.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QDialogButtonBox>
#include <QLabel>
#include <QScrollArea>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

void SettingsDialog::applyLanguageChange()
{
    m_owner->applyThemeMode();
    const QString code = m_languageCombo->currentData().toString();
    m_settings.beginGroup(QStringLiteral("app"));
    m_settings.setValue(QStringLiteral("language"), code);
    m_settings.endGroup();
    settings_store::sync(m_settings);

    // Every open window takes the language; a translation made for the old language goes when the target
    // follows the interface.
    const QString target = m_targetCombo->currentData().toString();
    const QList<SettingsOwner *> windows = m_owner->liveWindows();
    for (SettingsOwner *window : windows) {
        const QString old = window->language();
        window->setLanguage(code);
        if (translationTargetLanguage(target, old) != translationTargetLanguage(target, code))
            window->resetImageTranslation();
        window->applyLanguage();
        window->updateUiState();
    }
    retranslate();
}

void SettingsDialog::retranslate()
{
    m_tabs->setTabText(AboutTab, tr("About"));
    retranslateAboutPage();
    m_tabs->setTabText(GeneralTab, tr("General / AI"));
    m_tabs->setTabText(AppearanceTab, tr("Appearance"));
    m_tabs->setTabText(AssociationsTab, tr("File associations"));
    m_associations->setLanguage(m_owner->language());
    retranslateAppearancePage();
    const QString title = m_welcome ? tr("Welcome to Orvex") : tr("Orvex Settings");
    setWindowTitle(title);
    if (m_titleBar) {
        if (auto *label = m_titleBar->findChild<QLabel *>(QStringLiteral("settingsWindowTitle")))
            label->setText(title);
    }
    retranslateGeneralPage();
    m_testStatus->setText(m_owner->uiText(QStringLiteral("testReady")));
    m_testButton->setText(m_owner->uiText(QStringLiteral("testConnection")));
    if (QPushButton *done = m_buttons->button(QDialogButtonBox::Save)) {
        done->setText(tr("Done"));
        if (QPushButton *later = m_buttons->button(QDialogButtonBox::Cancel))
            later->setText(tr("Set up later"));
    }
    fitWidthToPages();
}

// The designed width, wider when a page's texts need it in this language (a long check box or button text):
// a page narrower than its texts would cut them or scroll sideways.
void SettingsDialog::fitWidthToPages()
{
    // The update panel measures its buttons again now that the dialog's style is in force.
    m_updatePanel->refresh();
    int needed = 0;
    for (int i = 0; i < m_tabs->count(); ++i) {
        auto *scroll = qobject_cast<QScrollArea *>(m_tabs->widget(i));
        QWidget *page = scroll ? scroll->widget() : m_tabs->widget(i);
        if (page)
            needed = qMax(needed, page->minimumSizeHint().width());
    }
    // The content's margins (22 on each side) and the pages' 8 px vertical scroll bar; never wider than the
    // screen, where a page scrolls sideways rather than the dialog leaving the screen.
    int width = qMax(640, needed + 2 * 22 + 8);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        width = qMin(width, screen->availableGeometry().width());
    setMinimumWidth(width);
    if (this->width() < width)
        resize(width, height());
}

void SettingsDialog::retranslateAppearancePage()
{
    m_appearanceTitle->setText(tr("Appearance"));
    m_appearanceText->setText(
        tr("Customize the accent for selected tools, thumbnails and primary buttons. Changes apply immediately."));
    m_customColor->setText(tr("Custom color…"));
    m_preview->setText(tr("Primary button preview"));
    m_modeCombo->setItemText(0, tr("Dark"));
    m_modeCombo->setItemText(1, tr("Light"));
    m_modeCombo->setItemText(2, tr("Follow system"));
}

void SettingsDialog::retranslateGeneralPage()
{
    m_viewerLabel->setText(tr("Viewer"));
    m_newWindows->setText(tr("Open files in new windows"));
    m_newWindows->setToolTip(tr("Keep existing viewers open when opening another file or folder."));
    m_generalTitle->setText(m_owner->uiText(QStringLiteral("settingsTitle")));
    m_languageHint->setText(m_owner->uiText(QStringLiteral("languageHint")));
    m_languageLabel->setText(m_owner->uiText(QStringLiteral("uiLanguage")));
    m_livePhotosLabel->setText(m_owner->uiText(QStringLiteral("livePhotos")));
    m_pairing->setText(m_owner->uiText(QStringLiteral("pairSameNameMedia")));
    m_statisticsLabel->setText(tr("Statistics"));
    m_statistics->setText(tr("Send startup statistics (system and version)"));
    m_statistics->setToolTip(tr("Reports system version, architecture and app version once per launch. You can "
                                "turn it off at any time."));
    m_aiTitle->setText(m_owner->uiText(QStringLiteral("aiService")));
    m_aiSubtitle->setText(m_owner->uiText(QStringLiteral("aiSubtitle")));
    m_textModelLabel->setText(m_owner->uiText(QStringLiteral("textModel")));
    m_visionModelLabel->setText(m_owner->uiText(QStringLiteral("visionModel")));
    m_targetLabel->setText(m_owner->uiText(QStringLiteral("translationTarget")));
    {
        // Re-filling keeps the choice; it is not a change the user made.
        const QSignalBlocker block(m_targetCombo);
        fillTranslationTargetCombo(m_owner, m_targetCombo);
    }
    m_baseUrlField->setPlaceholderText(baseUrlPlaceholder());
    m_textModelField->setPlaceholderText(m_owner->uiText(QStringLiteral("textModelPlaceholder")));
    m_visionModelField->setPlaceholderText(m_owner->uiText(QStringLiteral("visionModelPlaceholder")));
    m_privacy->setText(m_owner->uiText(QStringLiteral("aiPrivacy")));
    showKeyProblem();
}
