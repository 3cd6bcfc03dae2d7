#include "settings/settingsdialog.h"

#include "app/secretstore.h"
#include "app/settingscombobox.h"
#include "app/viewertheme.h"
#include "media/samenamepairing.h"
#include "settings/settingsowner.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QSettings>
#include <QTimer>

namespace {

SettingsDialog::KeyWriter &keyWriter()
{
    static SettingsDialog::KeyWriter writer;
    return writer;
}

void writeKey(const QString &value, SettingsDialog::KeyWritten done)
{
    if (keyWriter())
        keyWriter()(SecretStore::aiApiKeyName(), value, std::move(done));
    else
        SecretStore::instance().writeLater(SecretStore::aiApiKeyName(), value, std::move(done));
}

SettingsDialog::KeyReader &keyReader()
{
    static SettingsDialog::KeyReader reader;
    return reader;
}

void readKey(SettingsDialog::KeyRead done)
{
    if (keyReader())
        keyReader()(SecretStore::aiApiKeyName(), std::move(done));
    else
        SecretStore::instance().readLater(SecretStore::aiApiKeyName(), std::move(done));
}

// The usual form of a service key, never a real one.
QString keyPlaceholder()
{
    return QStringLiteral("sk-…");
}

} // namespace

void SettingsDialog::setKeyWriterForTest(KeyWriter writer)
{
    keyWriter() = std::move(writer);
}

void SettingsDialog::setKeyReaderForTest(KeyReader reader)
{
    keyReader() = std::move(reader);
}

void SettingsDialog::startKeyRead()
{
    m_keyState = KeyState::Reading;
    m_keyField->setPlaceholderText(tr("Reading the system keyring…"));
    // The answer may come after the dialog has closed (a keyring waiting for its unlock): it is then dropped.
    QPointer<SettingsDialog> dialog(this);
    readKey([dialog](bool found, const QString &value, SecretStore::Problem problem) {
        if (dialog)
            dialog->keyReadFinished(found, value, problem);
    });
}

void SettingsDialog::keyReadFinished(bool found, const QString &value, SecretStore::Problem problem)
{
    m_keyField->setPlaceholderText(keyPlaceholder());
    // A key written meanwhile (typed, then the field left) is newer than what was read.
    if (m_keyState != KeyState::Reading)
        return;
    if (found || problem == SecretStore::Problem::None) {
        m_keyState = KeyState::Known;
        m_storedKey = found ? value.trimmed() : QString();
        QString shown = found ? value : QString();
        if (!found) {
            // A plain key an earlier version left in the settings file: shown, and moved into the store when
            // the key is next written.
            const QVariant legacy = m_settings.value(SecretStore::aiApiKeyName());
            if (legacy.isValid()) {
                shown = legacy.toString();
                m_legacyKeyPending = true;
            }
        }
        // What the user typed before the answer came stays.
        if (!m_keyTyped)
            m_keyField->setText(shown);
        return;
    }
    // Not read (an unlock cancelled, no keyring): the field stays empty and says why; a key is written only
    // when the user types one, so the stored one is never replaced by an empty field.
    m_keyState = KeyState::Unreadable;
    m_keyProblem = problem;
    m_keyProblemOnWrite = false;
    showKeyProblem();
}

void SettingsDialog::showKeyProblem()
{
    if (m_keyState == KeyState::Reading)
        m_keyField->setPlaceholderText(tr("Reading the system keyring…"));
    const QString text = m_keyProblemOnWrite ? SecretStore::writeProblemText(m_keyProblem)
                                             : SecretStore::readProblemText(m_keyProblem);
    m_keyStatus->setText(text);
    m_keyStatus->setVisible(!text.isEmpty());
}

bool SettingsDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_keyField && event->type() == QEvent::FocusOut) {
        // Left for another control (not just another window in front, nor a menu of the field itself).
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            saveKey(false);
    }
    return QDialog::eventFilter(watched, event);
}

void SettingsDialog::save()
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

    // 9. The AI service. The key is not written here but when its field is left or the dialog closes: a
    // keystroke never waits for the keyring, and no unlock prompt opens while the key is being typed.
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

void SettingsDialog::saveKey(bool closing)
{
    const QString key = m_keyField->text().trimmed();
    // A stored key that could not be read (or not yet) is replaced only by one the user typed.
    if (m_keyState != KeyState::Known && !m_keyTyped)
        return;
    // The keyring is asked only when the key itself changed (or a plain key of an earlier version still waits
    // to move into the store).
    if (m_keyState == KeyState::Known && key == m_storedKey && !m_legacyKeyPending)
        return;
    m_keyState = KeyState::Known;
    m_storedKey = key;
    const bool legacy = m_legacyKeyPending;
    m_legacyKeyPending = false;
    // The answer may come after the dialog has closed: the settings file is then cleaned up all the same.
    QPointer<SettingsDialog> dialog(closing ? nullptr : this);
    writeKey(key, [dialog, legacy](bool saved, SecretStore::Problem problem) {
        if (saved) {
            if (legacy) {
                QSettings settings;
                settings.remove(SecretStore::aiApiKeyName());
                settings.sync();
            }
            // The key is in the store now: whatever the line said about it no longer holds.
            if (dialog) {
                dialog->m_keyProblem = SecretStore::Problem::None;
                dialog->showKeyProblem();
            }
            return;
        }
        // Refused: the store keeps the key for this run only. Nothing goes to the settings file in the clear;
        // the plain key stays where it was until a write succeeds. The user is told at the key's field, with
        // the reason.
        if (!dialog)
            return;
        dialog->m_legacyKeyPending = dialog->m_legacyKeyPending || legacy;
        dialog->m_keyProblem = problem == SecretStore::Problem::None ? SecretStore::Problem::Failed : problem;
        dialog->m_keyProblemOnWrite = true;
        dialog->showKeyProblem();
        if (dialog->m_generalScroll)
            dialog->m_generalScroll->ensureWidgetVisible(dialog->m_keyStatus);
    });
}
