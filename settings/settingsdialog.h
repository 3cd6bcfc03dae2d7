#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QSettings>
#include <QUrl>
#include <QVector>

#include "app/secretstore.h"
#include "app/settingsstore.h"

#include <functional>

class FileAssociationSettings;
class FramelessDialogTitleBar;
class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTimer;
class SettingsComboBox;
class SettingsOwner;
class UpdatePanel;

// The one place where the user edits the program's preferences: language, same-name pairing, statistics,
// new windows and the AI service ("General / AI"), default applications ("File associations"), theme and
// accent ("Appearance") and product information with updates and feedback ("About"). Every change is saved
// and applied as it happens; there is no settings model and no Save step. In welcome mode the same dialog
// is the first-run setup of the file associations.
//
// Built, run and destroyed by run() on the caller's stack. Its texts are the main window's
// (translation context "MainWindow"). Sources by concern:
//   settingsdialog.cpp            frame, modes and the four pages
//   settingsdialogtheme.cpp       restyling for the theme mode and accent, the accent controls
//   settingsdialoglanguage.cpp    the live language switch and re-labelling
//   settingsdialogsaving.cpp      immediate saving, the key in the secret store
//   settingsdialogconnection.cpp  the AI connection test
class SettingsDialog : public QDialog
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    enum Tab { GeneralTab = 0, AssociationsTab = 1, AppearanceTab = 2, AboutTab = 3 };

    SettingsDialog(SettingsOwner *owner, bool welcome, bool about);
    ~SettingsDialog() override;

    // Builds the dialog, runs it modally and, once it has ended, records the welcome setup as done.
    static void run(SettingsOwner *owner, bool welcome, bool about);
    // After the dialog ended: in welcome mode on an installed bundle, "onboarding/macFileAssociationsV1".
    void finish();

    // The dialog's height for a primary screen with this much available height (0: no screen).
    static int dialogHeight(int availableHeight);

    // Whether the running bundle counts as installed (welcome mode only). Replaced by tests; an empty function
    // restores the real test of the application folder.
    static void setInstallationProbeForTest(std::function<bool()> probe);
    // Replaces the secret store's write of the key (SecretStore::writeLater); an empty function restores it.
    // The writer answers through done, at once or later from the event loop. Tests play a keyring that
    // answers late or refuses.
    using KeyWritten = std::function<void(bool saved, SecretStore::Problem problem)>;
    using KeyWriter = std::function<void(const QString &name, const QString &value, KeyWritten done)>;
    static void setKeyWriterForTest(KeyWriter writer);
    // Replaces the secret store's read of the key (SecretStore::readLater) the same way: the reader answers
    // through done, at once or later, as a keyring waiting for its unlock would.
    using KeyRead = std::function<void(bool found, const QString &value, SecretStore::Problem problem)>;
    using KeyReader = std::function<void(const QString &name, KeyRead done)>;
    static void setKeyReaderForTest(KeyReader reader);
    // The connection test's time-out (15 s).
    void setConnectionTestTimeoutForTest(int ms) { m_testTimeoutMs = ms; }

    bool isWelcome() const { return m_welcome; }
    QColor dialogAccent() const { return m_accent; }

    // Shared helpers of the pages.
    static QLabel *makeSettingsLabel(const QString &text, QWidget *parent);
    static void fillTranslationTargetCombo(SettingsOwner *owner, SettingsComboBox *combo);

private:
    // Building (settingsdialog.cpp).
    void buildGeneralPage();
    void buildAppearancePage();
    void buildAboutPage();
    void buildButtons();
    void connectHandlers();
    void retranslateAboutPage();
    void fitWidthToPages();
    void openFeedback();
    // Brings the connection test's result into view after it changed.
    void revealTestStatus();
    QString baseUrlPlaceholder() const;

    // Theme and accent (settingsdialogtheme.cpp).
    void buildSwatches();
    void applyDialogTheme();
    // Keeps every field's placeholder in the dim placeholder colour of the current theme.
    void applyPlaceholderColours();
    void applyThemeModeChange();
    void pickAccent(const QColor &color);
    void accentTextChanged(const QString &text);
    void openColorPicker();
    static bool isSavableAccentText(const QString &text);

    // Language (settingsdialoglanguage.cpp).
    void applyLanguageChange();
    void retranslate();
    void retranslateAppearancePage();
    void retranslateGeneralPage();

    // Saving (settingsdialogsaving.cpp).
    void save();
    // The key goes to the store when the key field is left and when the dialog closes: a keyring that asks
    // to be unlocked must never take the keyboard while the key is being typed.
    void saveKey(bool closing);
    // Asks the store for the key without waiting; the field is filled when the answer comes.
    void startKeyRead();
    void keyReadFinished(bool found, const QString &value, SecretStore::Problem problem);
    // Words the key's line under its field in the current language: why the key could not be read or saved,
    // hidden when nothing went wrong.
    void showKeyProblem();
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Connection test (settingsdialogconnection.cpp).
    void startConnectionTest();
    void finishConnectionTest(QNetworkReply *reply, QTimer *timer, const QUrl &url);

    SettingsOwner *m_owner = nullptr;
    // Changes reach the file once typing pauses and when the dialog closes, not with every keystroke.
    settings_store::BatchedSettings m_settings;
    bool m_welcome = false;
    bool m_about = false;
    bool m_installed = false;
    QColor m_accent;
    QString m_darkSheet;
    QString m_language;
    // The accent ("#rrggbb") and theme mode that were last saved and applied to the owner window.
    QString m_appliedAccent;
    QString m_appliedMode;

    // Key bookkeeping: what the store holds (or was last asked to hold) as far as this dialog knows, and
    // whether a plain key of an earlier version still waits in the settings file.
    // Until the store has answered, or when it could not be read, the dialog does not know the stored key and
    // writes one only when the user typed in the field.
    enum class KeyState { Reading, Known, Unreadable };
    KeyState m_keyState = KeyState::Reading;
    bool m_keyTyped = false;
    QString m_storedKey;
    bool m_legacyKeyPending = false;
    // Why the key could not be read or, after a refused write, saved; kept as a value so that the line is
    // worded again when the language changes.
    SecretStore::Problem m_keyProblem = SecretStore::Problem::None;
    bool m_keyProblemOnWrite = false;
    // Writes the settings file a moment after the last save.
    QTimer *m_syncTimer = nullptr;

    FramelessDialogTitleBar *m_titleBar = nullptr;
    QTabWidget *m_tabs = nullptr;
    QScrollArea *m_generalScroll = nullptr;

    // General / AI.
    QLabel *m_generalTitle = nullptr;
    QLabel *m_languageHint = nullptr;
    QLabel *m_languageLabel = nullptr;
    SettingsComboBox *m_languageCombo = nullptr;
    QLabel *m_livePhotosLabel = nullptr;
    QCheckBox *m_pairing = nullptr;
    QLabel *m_statisticsLabel = nullptr;
    QCheckBox *m_statistics = nullptr;
    QLabel *m_viewerLabel = nullptr;
    QCheckBox *m_newWindows = nullptr;
    QLabel *m_aiTitle = nullptr;
    QLabel *m_aiSubtitle = nullptr;
    QLineEdit *m_keyField = nullptr;
    QLabel *m_keyStatus = nullptr;
    QLineEdit *m_baseUrlField = nullptr;
    QLabel *m_textModelLabel = nullptr;
    QLineEdit *m_textModelField = nullptr;
    QLabel *m_visionModelLabel = nullptr;
    QLineEdit *m_visionModelField = nullptr;
    QLabel *m_targetLabel = nullptr;
    SettingsComboBox *m_targetCombo = nullptr;
    QLabel *m_privacy = nullptr;
    QLabel *m_testStatus = nullptr;

    // File associations.
    FileAssociationSettings *m_associations = nullptr;

    // Appearance.
    SettingsComboBox *m_modeCombo = nullptr;
    QLabel *m_appearanceTitle = nullptr;
    QLabel *m_appearanceText = nullptr;
    QVector<QPushButton *> m_swatches;
    QLineEdit *m_accentField = nullptr;
    QPushButton *m_customColor = nullptr;
    QPushButton *m_preview = nullptr;

    // About.
    UpdatePanel *m_updatePanel = nullptr;
    QPushButton *m_feedback = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_description = nullptr;
    QLabel *m_features = nullptr;

    QDialogButtonBox *m_buttons = nullptr;
    QPushButton *m_testButton = nullptr;
    QNetworkAccessManager *m_network = nullptr;
    int m_testTimeoutMs = 15000;
};
