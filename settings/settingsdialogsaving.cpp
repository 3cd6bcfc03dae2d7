#include "settings/settingsdialog.h"

#include "app/secretstore.h"
#include "app/settingscombobox.h"
#include "app/viewertheme.h"
#include "media/samenamepairing.h"
#include "settings/settingsowner.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace {

SettingsDialog::KeyWriter &keyWriter()
{
    static SettingsDialog::KeyWriter writer;
    return writer;
}

bool writeKey(const QString &value, QString *error)
{
    if (keyWriter())
        return keyWriter()(SecretStore::aiApiKeyName(), value, error);
    return SecretStore::instance().write(SecretStore::aiApiKeyName(), value, error);
}

} // namespace

void SettingsDialog::setKeyWriterForTest(KeyWriter writer)
{
    keyWriter() = std::move(writer);
}

void SettingsDialog::save()
{
    // Writing the key may wait for the keyring in a local event loop, where another edit can arrive and ask
    // to save again. That request is folded into this one: once the write is back the fields are read anew,
    // so an older value never lands after a newer one.
    if (m_saving) {
        m_saveAgain = true;
        return;
    }
    m_saving = true;
    do {
        m_saveAgain = false;
        saveOnce();
    } while (m_saveAgain);
    m_saving = false;
}

void SettingsDialog::saveOnce()
{
    // 1–5. Accent and theme mode, process-wide, and the owner window in them. Only a change of either is
    // written and restyled: a restyle re-polishes every widget of the window, and saving runs on every
    // keystroke in the AI fields, which change neither.
    const QString accent = m_accent.isValid() ? m_accent.name() : m_appliedAccent;
    const QString mode = viewer_theme::normalizedMode(m_modeCombo->currentData().toString());
    if (accent != m_appliedAccent || mode != m_appliedMode) {
        viewer_theme::saveAccent(m_accent);
        viewer_theme::saveMode(mode);
        m_appliedAccent = accent;
        m_appliedMode = mode;
        m_owner->applyAccentStyle();
        applyPlaceholderColours();
    }

    // 6. The language the combo shows, normally already switched by the language handler; the window is
    // re-labelled (step 11) only when it still had another one.
    const QString language = m_languageCombo->currentData().toString();
    const bool relabel = m_owner->language() != language;
    m_owner->setLanguage(language);

    // 7–8. Same-name pairing.
    const bool pairing = m_pairing->isChecked();
    m_settings.setValue(QStringLiteral("viewer/pairSameNameMedia"), pairing);
    if (pairing != sameNamePairingEnabled()) {
        setSameNamePairingEnabled(pairing);
        m_owner->relistAfterPairingChange();
    }

    // 9. The AI service: the key first, since its write may wait; the fields are read after it.
    saveKey();
    if (m_saveAgain)
        return; // an edit arrived during the write: the next round writes the newest values
    m_settings.beginGroup(QStringLiteral("ai"));
    const QString oldTarget =
        m_settings.value(QStringLiteral("translationTarget"), QStringLiteral("follow")).toString();
    m_settings.setValue(QStringLiteral("baseUrl"), m_baseUrlField->text().trimmed());
    m_settings.setValue(QStringLiteral("textModel"), m_textModelField->text().trimmed());
    m_settings.setValue(QStringLiteral("visionModel"), m_visionModelField->text().trimmed());
    const QString newTarget = m_targetCombo->currentData().toString();
    m_settings.setValue(QStringLiteral("translationTarget"), newTarget);
    m_settings.endGroup();

    // 10. A translated image made for another target goes.
    if (oldTarget != newTarget)
        m_owner->resetImageTranslation();

    // 11–12. Every value above is in the store at once, for every reader in the program; the file follows
    // once typing pauses (and when the dialog closes), since each write of it waits for the disk.
    if (relabel)
        m_owner->applyLanguage();
    m_owner->updateUiState();
    m_syncTimer->start();
}

void SettingsDialog::saveKey()
{
    const QString key = m_keyField->text().trimmed();
    // Every save runs on a keystroke in any field; the keyring is asked only when the key itself changed (or a
    // plain key of an earlier version still waits to move into the store).
    if (key == m_storedKey && !m_legacyKeyPending)
        return;
    QString error;
    if (writeKey(key, &error)) {
        m_storedKey = key;
        if (m_legacyKeyPending) {
            m_settings.remove(SecretStore::aiApiKeyName());
            m_legacyKeyPending = false;
        }
        return;
    }
    // Refused: the store keeps the key for this run only. Nothing goes to the settings file in the clear; the
    // user is told once.
    m_storedKey = key;
    if (!m_keyRefusalShown) {
        m_keyRefusalShown = true;
        m_testStatus->setText(error);
    }
}
