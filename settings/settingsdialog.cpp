/*
 * Builds the settings window with its four tabs and stores changes as they are made. The
 * constructor reads the stored values, builds and fills the pages, connects the handlers that act
 * on a change, and connects save() last, so filling the controls saves nothing. Saved values reach
 * the settings file through a short delay timer, and the destructor writes what is left. The
 * static run function is the whole life of a dialog: build, run modally, finish, destroy. Welcome
 * mode adds a button box and opens on the file associations; about mode opens on the About tab.
 */
#include "settings/settingsdialog.h"

#include "ai/aiservice.h"
#include "app/framelessdialogshell.h"
#include "app/framelessdialogtitlebar.h"
#include "app/installguide.h"
#include "app/secretstore.h"
#include "app/settingscombobox.h"
#include "app/uilanguage.h"
#include "app/viewertheme.h"
#include "media/samenamepairing.h"
#include "associations/fileassociationsettings.h"
#include "settings/settingsowner.h"
#include "telemetry/feedbackdialog.h"
#include "telemetry/startuptelemetry.h"
#include "updates/updatepanel.h"
#include "updates/updateservice.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Written for the dark theme; the light sheet and the accent colours are derived from it.
const char kDialogRules[] =
    "QDialog#aiSettingsDialog { background: #242424; color: #eeeeee; }"
    "QLabel { background: transparent; color: #eeeeee; }";
// These rules match widgets by object name, as set by the helpers below and by the page builders.
// Renaming a widget without its rule leaves it unstyled, with no error.
const char kContentRules[] =
    "QLabel#settingsTitle { color: #f3f3f3; font-size: 18px; font-weight: 600; }"
    "QLabel#settingsSubtitle { color: #aaaaaa; font-size: 12px; }"
    "QFrame#settingsCard { background: #252525; border: 1px solid #373737; border-radius: 8px; }"
    "QLabel#settingsLabel { color: #dddddd; font-size: 13px; font-weight: 400; "
    "font-family: 'Microsoft YaHei', 'PingFang SC', 'Noto Sans CJK SC', sans-serif; }"
    "QLineEdit#settingsField { background: #1c1c1c; border: 1px solid #414141; border-radius: 6px; color: #eeeeee; "
    "min-height: 36px; padding: 0 12px; selection-background-color: #2b6fe8; }"
    "QLineEdit#settingsField:focus { border-color: #4f82d8; }"
    "QLabel#settingsPrivacy { background: #252525; border-radius: 6px; color: #aaaaaa; font-size: 12px; "
    "padding: 10px; }"
    "QLabel#settingsTestStatus { color: #aaaaaa; font-size: 12px; }"
    "QLabel#settingsKeyStatus { color: #e0a050; font-size: 12px; }"
    "QPushButton#settingsSecondaryButton { border: 1px solid #454545; border-radius: 6px; color: #e4e4e4; "
    "min-height: 34px; min-width: 118px; padding: 0 14px; background: #292929; }"
    "QPushButton#settingsSecondaryButton:hover { background: #363636; }"
    "QPushButton#settingsSecondaryButton:disabled { background: #303030; color: #aaaaaa; }"
    "QPushButton#settingsTestButton { border: 1px solid #454545; border-radius: 6px; color: #e4e4e4; "
    "min-height: 34px; min-width: 82px; padding: 0 14px; background: #292929; }"
    "QPushButton#settingsTestButton:hover { background: #363636; }"
    "QPushButton#settingsTestButton:disabled { background: #303030; color: #aaaaaa; }"
    "QDialogButtonBox QPushButton { border: 1px solid #454545; border-radius: 6px; color: #e4e4e4; "
    "min-height: 34px; min-width: 82px; padding: 0 14px; background: #292929; }"
    "QDialogButtonBox QPushButton:hover { background: #363636; }"
    "QDialogButtonBox QPushButton:default { background: #356bd6; border-color: #356bd6; color: white; }"
    "QDialogButtonBox QPushButton:default:hover { background: #4179e4; }";

// How long after the last save the settings file is written.
constexpr int kSyncDelayMs = 400;

// Returned by reference so that setInstallationProbeForTest can replace it. It starts empty, and
// bundleInstalled then makes the real check.
std::function<bool()> &installationProbe()
{
    static std::function<bool()> probe;
    return probe;
}

bool bundleInstalled()
{
    if (installationProbe())
        return installationProbe()();
    return macInstallGuideIsInstalled(QCoreApplication::applicationDirPath(), QDir::homePath());
}

// Passing the card to the constructor installs the form as its layout, so the card must not have
// one yet.
QFormLayout *makeCardForm(QFrame *card)
{
    auto *form = new QFormLayout(card);
    form->setContentsMargins(16, 16, 16, 16);
    form->setHorizontalSpacing(18);
    form->setVerticalSpacing(12);
    return form;
}

// The fields made here share one object name for styling, so they are told apart by the member
// pointers and not by findChild.
QLineEdit *makeField(QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(QStringLiteral("settingsField"));
    field->setMinimumWidth(430);
    field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return field;
}

// A frameless, transparent scroll area around a page, so that the dialog keeps its size on a small screen.
QScrollArea *makePageScroll(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    // The page follows the view's width and height, and scroll bars appear once its minimum size
    // no longer fits.
    scroll->setWidgetResizable(true);
    viewer_theme::applyStyle(scroll, QStringLiteral("QScrollArea { background: transparent; border: 0; }")
                                         + viewer_theme::scrollbars());
    return scroll;
}

// Holds a page that scrolls a list of its own inside a page scroll area: the page fills the view, and the
// view scrolls only when the page's minimum does not fit. Laid out through its height for a width, the page
// would ask for the height of its whole list and the two would scroll together at any height.
class MinimumSizePage : public QWidget
{
public:
    // Takes the page over as a child, so it is destroyed together with this widget.
    MinimumSizePage(QWidget *page, QWidget *parent)
        : QWidget(parent)
        , m_page(page)
    {
        page->setParent(this);
    }
    // Both hints give the page's minimum, so the length of the page's own list does not count
    // towards the size the outer scroll area works with.
    QSize sizeHint() const override { return m_page->minimumSizeHint(); }
    QSize minimumSizeHint() const override { return m_page->minimumSizeHint(); }

protected:
    // There is no layout on this widget, so the page has to be given its geometry by hand at every
    // resize.
    void resizeEvent(QResizeEvent *) override { m_page->setGeometry(rect()); }
    bool event(QEvent *event) override
    {
        // The page's own layout changed (a language switch): the scroll area measures again.
        if (event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QWidget::event(event);
    }

private:
    QWidget *m_page;
};

QLabel *makeLabel(const QString &objectName, QWidget *parent, bool wrap = false)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setWordWrap(wrap);
    return label;
}

// Chinese and Japanese put no space between sentences: a line break after their full stop (or any other
// ideograph, kana or full-width sign) goes away; elsewhere it becomes a space.
bool closesWithoutSpace(QChar c)
{
    const ushort u = c.unicode();
    // The ideographic full stop, 0x3002, falls in the first range and a full-width exclamation
    // mark, 0xff01, in the last. Hangul syllables start at 0xac00 and lie outside, so Korean lines
    // are joined with a space.
    return (u >= 0x3000 && u <= 0x30ff) || (u >= 0x3400 && u <= 0x9fff) || (u >= 0xff00 && u <= 0xffef);
}

// Turns "viewer.\nMade" into "viewer. Made", while a line ending in an ideographic full stop is
// joined directly to the next. A break at the very start is dropped.
QString joinedLines(const QString &text)
{
    QString joined;
    joined.reserve(text.size());
    for (const QChar c : text) {
        if (c != QLatin1Char('\n'))
            joined.append(c);
        else if (!joined.isEmpty() && !closesWithoutSpace(joined.back()))
            joined.append(QLatin1Char(' '));
    }
    return joined;
}

} // namespace

// Has to be called before the dialog is built, since the constructor asks once and keeps the
// answer. An empty function brings back the real check.
void SettingsDialog::setInstallationProbeForTest(std::function<bool()> probe)
{
    installationProbe() = std::move(probe);
}

// The caption may be empty at first; the page builders do this for texts that depend on the
// language.
QLabel *SettingsDialog::makeSettingsLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("settingsLabel"));
    // The designed caption width, wider when a translation needs it.
    label->setMinimumWidth(98);
    return label;
}

// Can be called again to refill the list in another language: the selection is read by its data
// before clear() and looked up afterwards. With nothing selected yet, or a code that is no longer
// listed, the first entry, "follow", is chosen.
void SettingsDialog::fillTranslationTargetCombo(SettingsOwner *owner, SettingsComboBox *combo)
{
    const QVariant remembered = combo->currentData();
    combo->clear();
    combo->addItem(owner->uiText(QStringLiteral("translationTargetFollow")), QStringLiteral("follow"));
    combo->addItem(owner->uiText(QStringLiteral("translationTargetZh")), QStringLiteral("zh-CN"));
    combo->addItem(owner->uiText(QStringLiteral("translationTargetEn")), QStringLiteral("en-US"));
    const QString wanted = remembered.isValid() ? remembered.toString() : QStringLiteral("follow");
    combo->setCurrentIndex(qMax(0, combo->findData(wanted)));
}

int SettingsDialog::dialogHeight(int availableHeight) { return fittedDialogHeight(660, availableHeight); }

// The order of the steps matters: pages exist before they are styled, fields are filled before
// their handlers are connected, and the button box exists before its texts are changed. The owner
// supplies the parent widget and the texts, so it must not be null and must outlive the dialog.
SettingsDialog::SettingsDialog(SettingsOwner *owner, bool welcome, bool about)
    : QDialog(owner->ownerWidget())
    , m_owner(owner)
    , m_welcome(welcome)
    , m_about(about)
{
    // 1. The stored AI values and the window's language. The key is asked for once its field exists (step 12).
    m_settings.beginGroup(QStringLiteral("ai"));
    const QString baseUrl = m_settings.value(QStringLiteral("baseUrl")).toString();
    const QString textModel = m_settings.value(QStringLiteral("textModel")).toString();
    const QString visionModel = m_settings.value(QStringLiteral("visionModel")).toString();
    const QString target = m_settings.value(QStringLiteral("translationTarget"), QStringLiteral("follow")).toString();
    // Closes the group so that later keys on the same object, such as the onboarding flag in
    // finish(), are not stored under "ai/".
    m_settings.endGroup();
    m_language = owner->language();
    // Outside welcome mode the check is not made at all and the value is false.
    m_installed = welcome && bundleInstalled();
    m_accent = viewer_theme::accentStorage();
    m_appliedAccent = m_accent.name();
    m_appliedMode = viewer_theme::modeStorage();

    // 2–5. The frame: our title bar over the native one, the dark sheet, the content column.
    setObjectName(QStringLiteral("aiSettingsDialog"));
    const QString title = welcome ? tr("Welcome to Orvex") : tr("Orvex Settings");
    setWindowTitle(title);
    setMinimumWidth(640);
    QVBoxLayout *content = buildFramelessDialogShell(
        this, title, framelessDialogSheet(kDialogRules, kContentRules), QMargins(22, 18, 22, 20), 14);
    // The shell builder returns only the content column, so the title bar it made is looked up by
    // name.
    m_titleBar = findChild<FramelessDialogTitleBar *>(QStringLiteral("settingsTitleBar"));
    // Picks up the dark sheet before applyDialogTheme runs for the first time. Without the
    // property, the sheet now on the dialog is taken.
    const QVariant dark = property("orvexDarkStyle");
    m_darkSheet = dark.isValid() ? dark.toString() : styleSheet();

    // 6. The tabs.
    QWidget *contentWidget = content->parentWidget();
    m_tabs = new QTabWidget(contentWidget);
    m_tabs->setObjectName(QStringLiteral("settingsTabs"));
    m_tabs->setElideMode(Qt::ElideNone);
    viewer_theme::applyStyle(m_tabs, QStringLiteral(
        "QTabWidget::pane { border: 0; } QTabBar::tab { background: #292929; color: #aaaaaa; padding: 8px 18px; "
        "border-radius: 4px; } QTabBar::tab:selected { background: #3a3a3a; color: #eeeeee; }"));
    content->addWidget(m_tabs, 1);

    // 7. "General / AI": a scroll area whose column is filled in step 12.
    m_generalScroll = makePageScroll(m_tabs);
    auto *general = new QWidget(m_generalScroll);
    // buildGeneralPage finds the page by this name and treats its layout as a QVBoxLayout, so the
    // name and the layout type have to stay as they are.
    general->setObjectName(QStringLiteral("settingsGeneralPage"));
    auto *generalColumn = new QVBoxLayout(general);
    generalColumn->setContentsMargins(0, 12, 0, 0);
    generalColumn->setSpacing(14);
    m_generalScroll->setWidget(general);
    // Tabs are added in the order general, associations, appearance, about; GeneralTab,
    // AssociationsTab and AboutTab are used as indexes and have to match it.
    m_tabs->addTab(m_generalScroll, tr("General / AI"));

    // 8. "File associations". The page lists its formats in a scroll area of its own and fills the page; the
    // page itself scrolls only on a screen too short for its title, a few rows and its buttons.
    QScrollArea *associationsScroll = makePageScroll(m_tabs);
    m_associations = new FileAssociationSettings(associationsScroll);
    m_associations->setLanguage(m_language);
    associationsScroll->setWidget(new MinimumSizePage(m_associations, associationsScroll));
    m_tabs->addTab(associationsScroll, tr("File associations"));
    if (welcome) {
        m_associations->setInstallationGuide(m_installed);
        setWindowTitle(tr("Welcome to Orvex"));
        // A first-time user lands on the associations; step 16 can still move to the About tab.
        m_tabs->setCurrentIndex(AssociationsTab);
    }

    // 9–10. "Appearance" and "About".
    buildAppearancePage();
    buildAboutPage();
    retranslateAboutPage();

    // 11. The accent controls, then a first restyle.
    buildSwatches();
    applyDialogTheme();

    // 12. Fill "General / AI".
    buildGeneralPage();
    startKeyRead();
    // Plain setText calls: the save handlers listen to textEdited, which setText does not emit,
    // and are not connected yet either.
    m_baseUrlField->setText(baseUrl);
    m_textModelField->setText(textModel);
    m_visionModelField->setText(visionModel);
    // A stored code that the list does not know gives -1 and falls back to the first entry,
    // "follow".
    const int targetIndex = m_targetCombo->findData(target);
    m_targetCombo->setCurrentIndex(targetIndex >= 0 ? targetIndex : 0);

    // 13. The button box under the tabs (welcome mode only: every other change is saved as it happens).
    buildButtons();
    content->addWidget(m_buttons);
    // Outside welcome mode the box is empty; hidden, it takes neither height nor spacing in the
    // column.
    m_buttons->setVisible(!m_buttons->buttons().isEmpty());

    // 14. Handlers.
    connectHandlers();

    // 15. Restyle once more, now that every widget exists, and size the dialog to the screen.
    applyDialogTheme();
    // Every page scrolls, so the dialog fits a short screen (1024 x 600 at a scale of 1.5 leaves 400 px).
    resize(680, dialogHeight(availableScreenHeight(parentWidget())));
    fitWidthToPages();

    // 16. Welcome buttons; the About page wins over the welcome page.
    if (welcome) {
        // Replaces the general captions that buildButtons gave these two buttons.
        if (QPushButton *cancel = m_buttons->button(QDialogButtonBox::Cancel))
            cancel->setText(tr("Set up later"));
        if (QPushButton *save = m_buttons->button(QDialogButtonBox::Save))
            save->setText(tr("Done"));
    }
    if (about)
        m_tabs->setCurrentIndex(AboutTab);

    // Return in a field presses no button but the welcome mode's "Done".
    const QList<QPushButton *> pushButtons = findChildren<QPushButton *>();
    for (QPushButton *button : pushButtons) {
        if (!button->isDefault())
            button->setAutoDefault(false);
    }

    // 17. Immediate saving, connected after the handlers of the same signals.
    m_syncTimer = new QTimer(this);
    // Starting a running timer begins its 400 ms again, so a burst of changes leads to one write
    // after the last of them.
    m_syncTimer->setSingleShot(true);
    m_syncTimer->setInterval(kSyncDelayMs);
    connect(m_syncTimer, &QTimer::timeout, this, [this] { settings_store::sync(m_settings); });
    // Slots run in the order they were connected, so the flag is already set when save() runs for
    // the same keystroke.
    connect(m_keyField, &QLineEdit::textEdited, this, [this] { m_keyTyped = true; });
    m_keyField->installEventFilter(this);
    // textEdited reports typing only. Text put into a field by code, such as a key that has been
    // read, is not taken for a change by the user.
    for (QLineEdit *field : {m_keyField, m_baseUrlField, m_textModelField, m_visionModelField})
        connect(field, &QLineEdit::textEdited, this, [this] { save(); });
    // Connected after the box got its stored state, so opening the dialog does not save it back.
    connect(m_pairing, &QCheckBox::toggled, this, [this] { save(); });
    connect(m_targetCombo, &SettingsComboBox::currentIndexChanged, this, [this] { save(); });
    // connectHandlers has already connected applyThemeModeChange to this signal, so the new mode
    // is applied before it is saved.
    connect(m_modeCombo, &SettingsComboBox::currentIndexChanged, this, [this] { save(); });
    // Unlike textEdited, textChanged also fires for setText, so a colour written into the field by
    // code is saved like a typed one. The check skips texts that are not yet a savable colour.
    connect(m_accentField, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (isSavableAccentText(text))
            save();
    });
}

SettingsDialog::~SettingsDialog()
{
    // The field is a child and is destroyed by the base class, after this body. Removing the
    // filter keeps its last events away from a dialog that is already partly destroyed.
    m_keyField->removeEventFilter(this);
    // Whatever the last save left goes to the file and the keyring now; the keyring's answer is not waited for.
    saveKey(true);
    // The delay timer may still be waiting and is destroyed with the dialog, so the write cannot
    // be left to it.
    settings_store::sync(m_settings);
}

// Blocks until the dialog is closed. The dialog lives on the stack, so its destructor, with the
// final save, has run before this returns. finish() runs however the dialog was closed.
void SettingsDialog::run(SettingsOwner *owner, bool welcome, bool about)
{
    SettingsDialog dialog(owner, welcome, about);
    dialog.exec();
    dialog.finish();
}

// The flag is set only when the welcome was shown from an installed bundle; a welcome shown from
// anywhere else leaves it unset. It is synced here at once.
void SettingsDialog::finish()
{
    if (m_welcome && m_installed) {
        m_settings.setValue(QStringLiteral("onboarding/macFileAssociationsV1"), true);
        settings_store::sync(m_settings);
    }
}

// Fills the page the constructor prepared. Labels created with an empty text wait for
// retranslateGeneralPage at the end, so a new label belongs before that call.
void SettingsDialog::buildGeneralPage()
{
    auto *page = m_tabs->widget(GeneralTab)->findChild<QWidget *>(QStringLiteral("settingsGeneralPage"));
    auto *column = static_cast<QVBoxLayout *>(page->layout());

    m_generalTitle = makeLabel(QStringLiteral("settingsTitle"), page);
    column->addWidget(m_generalTitle);
    m_languageHint = makeLabel(QStringLiteral("settingsSubtitle"), page);
    column->addWidget(m_languageHint);

    auto *card = new QFrame(page);
    card->setObjectName(QStringLiteral("settingsCard"));
    QFormLayout *form = makeCardForm(card);
    m_languageLabel = makeSettingsLabel(QString(), card);
    m_languageCombo = new SettingsComboBox(card);
    m_languageCombo->setObjectName(QStringLiteral("settingsLanguageCombo"));
    m_languageCombo->setControlWidth(446);
    m_languageCombo->setMaxVisibleItems(9);
    m_languageCombo->setExpandPopupToContent(false);
    // Each language is shown under its own name, while its code is kept as the item's data;
    // lookups go by the code.
    for (const ui_language::Language &language : ui_language::supported())
        m_languageCombo->addItem(language.nativeName, language.code);
    const int languageIndex = m_languageCombo->findData(m_language);
    // A language that is not in the list selects the first entry rather than none.
    m_languageCombo->setCurrentIndex(languageIndex >= 0 ? languageIndex : 0);
    form->addRow(m_languageLabel, m_languageCombo);

    m_livePhotosLabel = makeSettingsLabel(QString(), card);
    m_pairing = new QCheckBox(card);
    m_pairing->setObjectName(QStringLiteral("pairSameNameMedia"));
    m_pairing->setChecked(sameNamePairingEnabled());
    form->addRow(m_livePhotosLabel, m_pairing);

    m_statisticsLabel = makeSettingsLabel(QString(), card);
    m_statistics = new QCheckBox(card);
    m_statistics->setObjectName(QStringLiteral("startupStatistics"));
    // Set before connectHandlers connects toggled, so showing the stored state does not write it
    // again.
    m_statistics->setChecked(StartupTelemetry::enabled());
    form->addRow(m_statisticsLabel, m_statistics);

    m_viewerLabel = makeSettingsLabel(QString(), card);
    m_newWindows = new QCheckBox(card);
    m_newWindows->setObjectName(QStringLiteral("openInNewWindow"));
    // With nothing stored yet, opening in a new window counts as switched on.
    m_newWindows->setChecked(QSettings().value(QStringLiteral("viewer/openInNewWindow"), true).toBool());
    form->addRow(m_viewerLabel, m_newWindows);
    column->addWidget(card);

    m_aiTitle = makeLabel(QStringLiteral("settingsTitle"), page);
    column->addWidget(m_aiTitle);
    m_aiSubtitle = makeLabel(QStringLiteral("settingsSubtitle"), page);
    column->addWidget(m_aiSubtitle);

    auto *aiCard = new QFrame(page);
    aiCard->setObjectName(QStringLiteral("settingsCard"));
    QFormLayout *aiForm = makeCardForm(aiCard);
    aiForm->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_keyField = makeField(aiCard);
    m_keyField->setEchoMode(QLineEdit::Password);
    aiForm->addRow(makeSettingsLabel(QStringLiteral("API Key"), aiCard), m_keyField);
    // What the keyring said when it could not be read, under the field it concerns.
    m_keyStatus = makeLabel(QStringLiteral("settingsKeyStatus"), aiCard, true);
    // Keeps a message that contains angle brackets from being read as rich text.
    m_keyStatus->setTextFormat(Qt::PlainText);
    m_keyStatus->hide();
    // The empty caption puts the message in the field column, directly below the key. The label is
    // hidden until there is something to say.
    aiForm->addRow(QString(), m_keyStatus);
    m_baseUrlField = makeField(aiCard);
    aiForm->addRow(makeSettingsLabel(QStringLiteral("Base URL"), aiCard), m_baseUrlField);
    m_textModelLabel = makeSettingsLabel(QString(), aiCard);
    m_textModelField = makeField(aiCard);
    aiForm->addRow(m_textModelLabel, m_textModelField);
    m_visionModelLabel = makeSettingsLabel(QString(), aiCard);
    m_visionModelField = makeField(aiCard);
    aiForm->addRow(m_visionModelLabel, m_visionModelField);
    m_targetLabel = makeSettingsLabel(QString(), aiCard);
    m_targetCombo = new SettingsComboBox(aiCard);
    m_targetCombo->setObjectName(QStringLiteral("translationTargetCombo"));
    m_targetCombo->setControlWidth(430);
    m_targetCombo->setMaxVisibleItems(4);
    m_targetCombo->setExpandPopupToContent(false);
    // The combo is still empty here, so this selects "follow"; the constructor sets the stored
    // target afterwards.
    fillTranslationTargetCombo(m_owner, m_targetCombo);
    aiForm->addRow(m_targetLabel, m_targetCombo);
    column->addWidget(aiCard);

    // The connection test right under the fields it tests, its result beside the button: both stay in view
    // together, whatever the height of the screen.
    auto *testRow = new QHBoxLayout;
    testRow->setSpacing(12);
    m_testButton = new QPushButton(page);
    m_testButton->setObjectName(QStringLiteral("settingsTestButton"));
    m_testButton->setAutoDefault(false);
    // Makes the layout use the button's full rectangle instead of the smaller one some styles
    // report, notably on macOS, so it lines up with its neighbours.
    m_testButton->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    testRow->addWidget(m_testButton, 0, Qt::AlignTop);
    m_testStatus = makeLabel(QStringLiteral("settingsTestStatus"), page, true);
    // It may quote the service's reply, which is never markup to render.
    m_testStatus->setTextFormat(Qt::PlainText);
    m_testStatus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The stretch gives the status the rest of the row, where a long reply can wrap.
    testRow->addWidget(m_testStatus, 1);
    column->addLayout(testRow);

    m_privacy = makeLabel(QStringLiteral("settingsPrivacy"), page, true);
    column->addWidget(m_privacy);
    column->addStretch();

    retranslateGeneralPage();
    m_testButton->setText(m_owner->uiText(QStringLiteral("testConnection")));
    m_testStatus->setText(m_owner->uiText(QStringLiteral("testReady")));
}

// Shows the same address without and with the "/v1" ending. Only the word between the two goes
// through translation.
QString SettingsDialog::baseUrlPlaceholder() const
{
    const QString example = QStringLiteral("https://api.example.com");
    return example + tr(" or ") + example + QStringLiteral("/v1");
}

void SettingsDialog::buildAppearancePage()
{
    QScrollArea *scroll = makePageScroll(m_tabs);
    auto *page = new QWidget(scroll);
    page->setObjectName(QStringLiteral("settingsAppearancePage"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(12, 16, 12, 12);
    column->setSpacing(14);

    m_modeCombo = new SettingsComboBox(page);
    m_modeCombo->setObjectName(QStringLiteral("themeModeCombo"));
    m_modeCombo->setControlWidth(446);
    m_modeCombo->addItem(tr("Dark"), QStringLiteral("dark"));
    m_modeCombo->addItem(tr("Light"), QStringLiteral("light"));
    m_modeCombo->addItem(tr("Follow system"), QStringLiteral("system"));
    // An unknown stored mode selects the first entry, "dark". The handler is connected later, so
    // this does not switch the theme.
    const int modeIndex = m_modeCombo->findData(viewer_theme::modeStorage());
    m_modeCombo->setCurrentIndex(modeIndex >= 0 ? modeIndex : 0);
    column->addWidget(m_modeCombo);

    m_appearanceTitle = makeLabel(QStringLiteral("settingsTitle"), page);
    column->addWidget(m_appearanceTitle);
    m_appearanceText = makeLabel(QStringLiteral("settingsSubtitle"), page, true);
    column->addWidget(m_appearanceText);

    auto *swatchRow = new QHBoxLayout;
    // The row stays empty here and carries a name by which findChild can look it up.
    swatchRow->setObjectName(QStringLiteral("settingsSwatchRow"));
    swatchRow->setSpacing(12);
    column->addLayout(swatchRow);

    auto *accentRow = new QHBoxLayout;
    accentRow->setSpacing(12);
    m_accentField = new QLineEdit(page);
    m_accentField->setObjectName(QStringLiteral("themeAccentField"));
    // Room for "#" and six hex digits, the form that QColor::name() gives.
    m_accentField->setMaxLength(7);
    m_accentField->setText(m_accent.name());
    accentRow->addWidget(m_accentField);
    m_customColor = new QPushButton(page);
    m_customColor->setObjectName(QStringLiteral("settingsSecondaryButton"));
    accentRow->addWidget(m_customColor);
    column->addLayout(accentRow);

    m_preview = new QPushButton(page);
    m_preview->setObjectName(QStringLiteral("themePreview"));
    column->addWidget(m_preview);
    column->addStretch();
    scroll->setWidget(page);
    m_tabs->addTab(scroll, tr("Appearance"));
    retranslateAppearancePage();
}

void SettingsDialog::buildAboutPage()
{
    QScrollArea *scroll = makePageScroll(m_tabs);
    auto *page = new QWidget(scroll);
    page->setObjectName(QStringLiteral("aboutPage"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(6);
    // Adds each label to the column as it is made, so the order of the calls below is the order on
    // the page. An empty style leaves the label with the dialog's own rules.
    const auto centred = [page, column](const QString &objectName, const QString &style, bool wrap) {
        QLabel *label = makeLabel(objectName, page, wrap);
        label->setAlignment(Qt::AlignCenter);
        if (!style.isEmpty())
            viewer_theme::applyStyle(label, style);
        column->addWidget(label);
        return label;
    };

    QLabel *icon = centred(QString(), QString(), false);
    icon->setPixmap(QIcon(QStringLiteral(":/branding/app.png")).pixmap(76, 76));
    QLabel *name = centred(QString(), QStringLiteral("font-size: 22px; font-weight: 600; color: #f3f3f3;"), false);
    name->setText(QStringLiteral("Orvex"));
    m_version = centred(QStringLiteral("aboutVersion"), QStringLiteral("font-size: 12px; color: #aaaaaa;"), false);
    column->addSpacing(2);
    m_description = centred(QStringLiteral("aboutDescription"), QStringLiteral("font-size: 13px; color: #dedede;"),
                            true);
    m_features = centred(QString(), QStringLiteral("font-size: 12px; color: #aaaaaa;"), true);
    column->addSpacing(6);

    // The panel's restart action: the dialog closes first, then the install starts from the event loop.
    m_updatePanel = new UpdatePanel(
        [this] {
            // reject() ends the modal loop in run(), so the dialog may be gone when the install
            // starts. The queued call therefore captures the service alone and uses it as context,
            // which cancels the call if the service is destroyed first. Without a service the
            // dialog just closes.
            reject();
            if (updates::UpdateService *service = updates::UpdateService::instance())
                QTimer::singleShot(0, service, [service] { service->install(); });
        },
        page);
    column->addWidget(m_updatePanel);
    m_feedback = new QPushButton(page);
    m_feedback->setObjectName(QStringLiteral("aboutFeedbackButton"));
    m_feedback->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    viewer_theme::applyStyle(m_feedback, QStringLiteral(
        "QPushButton#aboutFeedbackButton { border: 1px solid #454545; border-radius: 6px; color: #e4e4e4; "
        "min-height: 34px; min-width: 80px; padding: 0 12px; background: #292929; }"
        "QPushButton#aboutFeedbackButton:hover { background: #363636; }"));
    // The button sits in the panel's own row beside its other actions, not in the page's column.
    m_updatePanel->addActionButton(m_feedback);
    connect(m_feedback, &QPushButton::clicked, this, [this] { openFeedback(); });
    column->addStretch();
    scroll->setWidget(page);
    m_tabs->addTab(scroll, tr("About"));
}

void SettingsDialog::openFeedback()
{
    FeedbackDialog feedback(this);
    feedback.exec();
}

// The panel takes only a yes or no for English: codes starting with "zh" in either case turn it
// off, and any other language, such as "ja", gets English.
void SettingsDialog::retranslateAboutPage()
{
    m_feedback->setText(m_owner->uiText(QStringLiteral("feedback")));
    // After the feedback button's text: the panel keeps every button of its row at least as wide as its text.
    m_updatePanel->setEnglish(!m_owner->language().startsWith(QLatin1String("zh"), Qt::CaseInsensitive));
    QString version = QCoreApplication::applicationVersion();
    // Keeps the line from showing "Version" with no number after it.
    if (version.isEmpty())
        version = QStringLiteral("0.1.0");
    m_version->setText(tr("Version %1").arg(version));
    // The source text has a line break between its sentences; joining them lets the label wrap to
    // its own width.
    m_description->setText(joinedLines(tr("An independent image and video viewer.\nMade for everyday browsing.")));
    const QString features =
        tr("Image browsing · Video playback · Image editing · Text extraction\nLocal viewing and text extraction "
           "work offline.");
    // Shows the first line only. The second is still part of the source text, which is the key its
    // translation is looked up by, so shortening it here would lose existing translations.
    m_features->setText(features.section(QLatin1Char('\n'), 0, 0));
}

// Always creates the box, so the constructor can use it without a null check, but gives it buttons
// only in welcome mode.
void SettingsDialog::buildButtons()
{
    m_buttons = new QDialogButtonBox(m_tabs->parentWidget());
    if (m_welcome) {
        m_buttons->setStandardButtons(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
        QPushButton *save = m_buttons->button(QDialogButtonBox::Save);
        // The default button answers Return, and it is the one the constructor's later loop leaves
        // as it is.
        save->setDefault(true);
        save->setText(m_owner->uiText(QStringLiteral("save")));
        m_buttons->button(QDialogButtonBox::Cancel)->setText(m_owner->uiText(QStringLiteral("cancel")));
    }
}

// Runs after the controls are filled and before save() is connected to the same signals, so each
// change is first applied and then stored.
void SettingsDialog::connectHandlers()
{
    connect(m_accentField, &QLineEdit::textChanged, this, [this](const QString &text) { accentTextChanged(text); });
    connect(m_languageCombo, &SettingsComboBox::currentIndexChanged, this, [this] { applyLanguageChange(); });
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Owned by the dialog, so it is destroyed together with it.
    m_network = new QNetworkAccessManager(this);
    connect(m_testButton, &QPushButton::clicked, this, [this] { startConnectionTest(); });
    connect(m_modeCombo, &SettingsComboBox::currentIndexChanged, this, [this] { applyThemeModeChange(); });
    connect(m_statistics, &QCheckBox::toggled, this, [](bool on) { StartupTelemetry::setEnabled(on); });
    // Goes through its own QSettings object and is written at once, without the delay timer. The
    // lambda needs nothing from the dialog.
    connect(m_newWindows, &QCheckBox::toggled, this, [](bool on) {
        QSettings settings;
        settings.setValue(QStringLiteral("viewer/openInNewWindow"), on);
        settings_store::sync(settings);
    });
}
