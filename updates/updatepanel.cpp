/*
 * Presents the state of the update service as a status line, a progress bar and a row of buttons,
 * and turns clicks into calls on that service. The panel keeps no update state of its own: the
 * service's changed signal makes refresh read everything again, while its progress signal moves
 * only the bar and the status text through setProgress. A click on the primary button reads the
 * state afresh in onPrimaryClicked, whose cases have to agree with the button texts chosen in
 * refresh. The constructor creates the widgets, connects them and ends with setEnglish, which
 * performs the first refresh.
 */
#include "updates/updatepanel.h"

#include "app/settingscombobox.h"
#include "app/uilanguage.h"
#include "app/viewertheme.h"
#include "updates/macupdateinstaller.h"
#include "updates/updateconfig.h"
#include "updates/updatenotesdialog.h"
#include "updates/updateservice.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {

using updates::UpdateService;

constexpr int kColumnWidth = 464;
// The bar counts in thousandths instead of bytes, because QProgressBar works with int and a byte
// count may not fit in one.
constexpr int kProgressRange = 1000;

const QString kStatusSheet = QStringLiteral("font-size: 12px; color: #cccccc;");
const QString kStatusEmphasisSheet = QStringLiteral("font-size: 13px; font-weight: 600; color: #eeeeee;");
const QString kButtonSheet = QStringLiteral(
    "QPushButton { border: 1px solid #454545; border-radius: 6px; color: #e4e4e4; min-height: 34px; "
    "min-width: 80px; padding: 0 12px; background: #292929; }"
    "QPushButton:hover { background: #363636; }"
    "QPushButton:disabled { background: #303030; color: #aaaaaa; }");
// The placeholder takes the accent colour when the constructor applies the sheet, so the sheet
// cannot be used before arg() has filled it in.
const QString kProgressSheet = QStringLiteral(
    "QProgressBar { background: #1c1c1c; border: 0; border-radius: 3px; }"
    "QProgressBar::chunk { background: %1; border-radius: 3px; }");

// The button comes without a text; the caller or refresh sets it. The expanding width lets the
// buttons share the row evenly. WA_LayoutUsesWidgetRect makes the layout work with the widget's
// full rectangle, where the macOS style would otherwise report a smaller one and shift the styled
// buttons against their neighbours.
QPushButton *actionButton(const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewer_theme::applyStyle(button, kButtonSheet);
    return button;
}

// Falls back to the address in the build's own configuration, so the website link works even when
// no service exists.
QUrl productDownloadPage()
{
    if (const UpdateService *service = UpdateService::instance())
        return service->productDownloadPage();
    return updates::productDownloadPage(updates::UpdateConfig::fromBuild());
}

void openInBrowser(const QUrl &url)
{
    // A failed browser start is not reported; an empty address is not handed on.
    if (url.isValid() && !url.isEmpty())
        QDesktopServices::openUrl(url);
}

} // namespace

// The restart is left to the caller's function, which onPrimaryClicked runs in the Ready state. An
// empty function is allowed; the click then does nothing.
UpdatePanel::UpdatePanel(std::function<void()> restartAction, QWidget *parent)
    : QWidget(parent)
    , m_restartAction(std::move(restartAction))
{
    setObjectName(QStringLiteral("updatePanel"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 4, 0, 0);
    outer->setSpacing(10);

    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("updateStatus"));
    m_statusLabel->setAlignment(Qt::AlignCenter);
    m_statusLabel->setWordWrap(true);
    m_statusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    viewer_theme::applyStyle(m_statusLabel, kStatusSheet);
    outer->addWidget(m_statusLabel);

    auto *row = new QHBoxLayout;
    auto *column = new QWidget(this);
    // At least the designed width, wider when a translation or the desktop's font needs it: a cut-off button
    // text is worse than a wider column. A strut keeps the layout's own minimum (the buttons' texts) in force,
    // where a minimum width set on the column would replace it.
    column->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(10);
    columnLayout->addStrut(kColumnWidth);

    m_progressBar = new QProgressBar(column);
    m_progressBar->setObjectName(QStringLiteral("updateProgress"));
    // The share is written in the status label by downloadingText, so the bar does not repeat it.
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedHeight(6);
    m_progressBar->setRange(0, kProgressRange);
    viewer_theme::applyStyle(m_progressBar, kProgressSheet.arg(viewer_theme::accentStorage().name()));
    columnLayout->addWidget(m_progressBar);

    m_actionRow = new QHBoxLayout;
    m_actionRow->setContentsMargins(0, 0, 0, 0);
    m_actionRow->setSpacing(10);
    // The three buttons share one object name, so a lookup by that name cannot tell them apart;
    // they are reached through their members.
    m_primaryButton = actionButton(QStringLiteral("settingsSecondaryButton"), column);
    m_historyButton = actionButton(QStringLiteral("settingsSecondaryButton"), column);
    m_manualButton = actionButton(QStringLiteral("settingsSecondaryButton"), column);
    m_manualButton->setText(tr("Download manually"));
    m_actionRow->addWidget(m_primaryButton, 1);
    m_actionRow->addWidget(m_historyButton, 1);
    m_actionRow->addWidget(m_manualButton, 1);
    columnLayout->addLayout(m_actionRow);

    // No member points to this label: setEnglish finds it by its object name and gives it its
    // text. If the two names differed, the label would stay empty.
    auto *help = new QLabel(column);
    help->setObjectName(QStringLiteral("updateDownloadHelp"));
    help->setAlignment(Qt::AlignCenter);
    help->setWordWrap(true);
    help->setTextFormat(Qt::RichText);
    // The link can be activated by mouse and keyboard, but opening external links is not switched
    // on. QLabel therefore emits linkActivated, and the handler connected below decides which
    // address is opened.
    help->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    viewer_theme::applyStyle(help, QStringLiteral("QLabel { font-size: 11px; color: #999999; }"));
    columnLayout->addWidget(help);
    columnLayout->addSpacing(2);

    auto *card = new QFrame(column);
    card->setObjectName(QStringLiteral("settingsCard"));
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(18, 14, 18, 14);
    cardLayout->setSpacing(10);
    // Subtracts the card's left and right margins of 18 each, which leaves 428. That is exactly
    // what the source line needs: 68 for the caption, 12 for the spacing and 348 for the combo
    // box.
    cardLayout->addStrut(kColumnWidth - 36);
    auto *sourceLine = new QHBoxLayout;
    sourceLine->setContentsMargins(0, 0, 0, 0);
    sourceLine->setSpacing(12);
    m_sourceLabel = new QLabel(card);
    m_sourceLabel->setObjectName(QStringLiteral("settingsLabel"));
    // At least the designed caption width, wider for a longer caption ("Downloadquelle").
    m_sourceLabel->setMinimumWidth(68);
    m_sourceCombo = new SettingsComboBox(card);
    m_sourceCombo->setObjectName(QStringLiteral("updateDownloadSource"));
    // The second argument is the value that is stored and looked up again, so it must not be
    // translated, while the visible caption may change. The order matters as well: refresh renames
    // the entries by their index, 0 for this one and 1 for the next.
    m_sourceCombo->addItem(tr("Direct"), QStringLiteral("website"));
    m_sourceCombo->addItem(tr("Backup"), QStringLiteral("github"));
    m_sourceCombo->setControlWidth(348);
    m_sourceCombo->setExpandPopupToContent(false);
    // Selected before currentIndexChanged is connected further down, so showing the stored source
    // does not write it back. The two check boxes below get their first values ahead of their
    // connections for the same reason.
    m_sourceCombo->setCurrentIndex(m_sourceCombo->findData(updates::downloadSource()));
    sourceLine->addWidget(m_sourceLabel);
    sourceLine->addWidget(m_sourceCombo);
    sourceLine->addStretch(1);
    cardLayout->addLayout(sourceLine);

    m_autoCheckBox = new QCheckBox(card);
    m_autoCheckBox->setObjectName(QStringLiteral("updateAutoCheck"));
    m_autoCheckBox->setChecked(UpdateService::autoCheckEnabled());
    cardLayout->addWidget(m_autoCheckBox);
    m_titleBarCheckBox = new QCheckBox(card);
    m_titleBarCheckBox->setObjectName(QStringLiteral("updateTitleBarCheck"));
    m_titleBarCheckBox->setChecked(UpdateService::titleBarButtonEnabled());
    cardLayout->addWidget(m_titleBarCheckBox);
    columnLayout->addWidget(card);

    row->addStretch();
    row->addWidget(column);
    row->addStretch();
    outer->addLayout(row);

    connect(m_manualButton, &QPushButton::clicked, this, [] {
        if (const UpdateService *service = UpdateService::instance())
            openInBrowser(service->downloadPage());
    });
    // The link's own target is not read: the label shows the same fixed address it opens.
    connect(help, &QLabel::linkActivated, this, [] { openInBrowser(productDownloadPage()); });
    connect(m_sourceCombo, &SettingsComboBox::currentIndexChanged, this,
            [this] { updates::setDownloadSource(m_sourceCombo->currentData().toString()); });
    connect(m_autoCheckBox, &QCheckBox::toggled, this, [](bool on) { UpdateService::setAutoCheckEnabled(on); });
    connect(m_titleBarCheckBox, &QCheckBox::toggled, this, [](bool on) {
        UpdateService::setTitleBarButtonEnabled(on);
        // Every panel and every window's title-bar button follow at once.
        if (UpdateService *service = UpdateService::instance())
            emit service->changed();
    });
    // Without a service there is nothing to follow, and the panel keeps what the first refresh
    // showed. With this panel as the receiver, Qt drops both connections when it is destroyed.
    if (UpdateService *service = UpdateService::instance()) {
        connect(service, &UpdateService::changed, this, &UpdatePanel::refresh);
        connect(service, &UpdateService::progress, this, &UpdatePanel::setProgress);
    }
    connect(m_historyButton, &QPushButton::clicked, this,
            [this] {
                // The language is read at the moment of the click, so a language chosen after the
                // panel was built applies to the next dialog. The top-level window becomes the
                // parent, which is the window the dialog blocks.
                QSettings settings;
                UpdateNotesDialog::openHistory(ui_language::preferred(settings, QLocale::system().uiLanguages()),
                                               window());
            });
    connect(m_primaryButton, &QPushButton::clicked, this, &UpdatePanel::onPrimaryClicked);

    QSettings settings;
    const QString language = ui_language::preferred(settings, QLocale::system().uiLanguages());
    // Has to stay the last step, since it leads to refresh, which uses nearly every widget created
    // above. Any language that is not Chinese counts as English here: "de" gives true, "zh-CN"
    // gives false.
    setEnglish(!language.startsWith(QLatin1String("zh")));
}

UpdatePanel::~UpdatePanel() = default;

// The flag chooses only between the two built-in texts of the website link; the other captions
// come from tr() in refresh, which is why the method ends by calling it. The link colour is
// written into the markup, so after a theme change it stays as it was until the next call.
void UpdatePanel::setEnglish(bool english)
{
    m_english = english;
    if (auto *help = findChild<QLabel *>(QStringLiteral("updateDownloadHelp"))) {
        const QUrl page = productDownloadPage();
        // Without a product web site there is nowhere to send the user; a dead link would only mislead.
        help->setVisible(!page.isEmpty());
        const QString text = english ? QStringLiteral("Update failed? Download the latest version from our website.")
                                     : QStringLiteral("更新失败？前往官网下载最新版本");
        const QString colour = viewer_theme::isDark() ? QStringLiteral("#aaaaaa") : QStringLiteral("#666666");
        // The three values go in through a single arg() call, which replaces the markers in one
        // pass. With chained calls, a percent sequence in the encoded address, such as "%20",
        // could be taken for another marker. Escaping keeps a quote or an ampersand in the address
        // from breaking the href attribute.
        help->setText(QStringLiteral("<a style=\"color: %1;\" href=\"%2\">%3</a>")
                          .arg(colour, page.toString(QUrl::FullyEncoded).toHtmlEscaped(), text.toHtmlEscaped()));
    }
    refresh();
}

// Appends a button made by the caller, who stays in charge of its text, visibility and click. A
// null button is ignored. Its minimum width is not set here but by the loop at the end of the next
// refresh, which goes through the whole row.
void UpdatePanel::addActionButton(QPushButton *button)
{
    if (!button || !m_actionRow)
        return;
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_actionRow->addWidget(button, 1);
}

namespace {

// A free function has no tr() of its own, so this one and those below borrow the panel's, which
// puts their texts in the same translation context.
QString buildNotHigherText()
{
    return UpdatePanel::tr("This update cannot be installed: its build number is not higher than that of the "
                           "installed copy. Wait for a corrected release or download it manually.");
}

QString folderWritableText()
{
    return UpdatePanel::tr("This copy cannot update itself: its application folder can be written by other users. "
                           "Remove their write access to that folder, or update Orvex manually.");
}

// The first match decides, so the order is part of the logic: exact codes come before the searches
// for a word inside a code, which would catch more than intended if they ran earlier. A code that
// nothing matches, such as "ManifestExpired" or "HelperLaunchFailed", gets the general message at
// the end.
QString failureMessage(const updates::UpdateError &error)
{
    const QString &code = error.code;
    const auto is = [&code](const char *word) { return code == QLatin1String(word); };
    const auto contains = [&code](const char *word) { return code.contains(QLatin1String(word)); };
    if (is("CacheInUse"))
        return UpdatePanel::tr("Another open copy of Orvex is already working on this update. Install it from "
                               "there, or quit that copy and retry here.");
    if (is("OtherCopiesRunning"))
        return UpdatePanel::tr("Another copy of Orvex is still open. Quit it, then choose Retry to install the "
                               "update.");
    if (is("EncodedResponse"))
        return UpdatePanel::tr("The download server sent the update in a form that cannot be checked. Retry "
                               "later or download it manually.");
    if (is("InsecureRedirect"))
        return UpdatePanel::tr("The update server redirected to an insecure (http) address, so nothing was "
                               "downloaded. Try again later or download the update manually.");
    // A request that got nowhere says why: no answer in time, a certificate this system does not trust, the
    // server's error answer, or no connection at all.
    if ((is("NetworkFailure") || is("NetworkOrSizeFailure")) && error.timedOut)
        return UpdatePanel::tr("The update server did not answer in time. Retry later or download the update "
                               "manually.");
    if ((is("NetworkFailure") || is("NetworkOrSizeFailure")) && error.untrustedCertificate)
        return UpdatePanel::tr("The update server's certificate is not trusted by this system, so nothing was "
                               "downloaded. Retry later or download the update manually.");
    // Reached only when the request neither timed out nor met an untrusted certificate. A
    // "NetworkFailure" with status 404 therefore reads "error 404", and the tests for an
    // unreachable server and a broken connection are not reached.
    if ((is("NetworkFailure") || is("NetworkOrSizeFailure")) && error.httpStatus > 0)
        return UpdatePanel::tr("The server answered with error %1. Retry later or download the update manually.")
            .arg(error.httpStatus);
    if ((is("NetworkFailure") || is("NetworkOrSizeFailure")) && error.unreachable)
        return UpdatePanel::tr("The server cannot be reached. Check the internet connection, then retry.");
    // What remains is a request with none of the four known causes, which is reported as a
    // connection cut short.
    if (is("NetworkFailure") || is("NetworkOrSizeFailure"))
        return UpdatePanel::tr("Connection interrupted. Retry to resume the download.");
    // Something else answered for the release information: a network's sign-in page, say.
    if (is("NotReleaseInformation"))
        return UpdatePanel::tr("The update server's answer is not release information (a network sign-in page, "
                               "perhaps). Sign in to the network if needed, then retry.");
    // A signed manifest that cannot be read as a release of this product.
    if (error.kind == QLatin1String("manifest") && (is("FeedInvalid") || is("VersionInvalid") || is("AssetInvalid")))
        return UpdatePanel::tr("The release information from the update server is unreadable. Retry later or "
                               "download the update manually.");
    // The update program unpacks the release beside the installed copy: a failure there is that disk running
    // full, as the update cache's own.
    if (is("InsufficientSpace") || is("SameVolumeStageFailed"))
        return UpdatePanel::tr("Not enough disk space. Free some space and retry.");
    // Two codes share one text: finishInstall passes on "DowngradeRejected" when the update
    // program itself refuses the build.
    if (is("BuildNotHigher") || is("DowngradeRejected"))
        return buildNotHigherText();
    if (code == updates::installer::folderWritableByOthers)
        return folderWritableText();
    // "HashOrSizeMismatch" and "InvalidContentRange" contain none of the three words, so they are
    // listed in full. UpdateService::retry also searches for "Bundle" and "Authentication": after
    // such a failure it does not install the staged bundle again.
    if (contains("Signature") || contains("Bundle") || contains("Authentication") || is("HashOrSizeMismatch")
        || is("InvalidContentRange"))
        return UpdatePanel::tr("Update verification failed. Retry or download a fresh installer.");
    if (is("HelperHandshakeFailed"))
        return UpdatePanel::tr("Preparing the installer timed out. Your current version is unchanged. Please retry.");
    if (is("RolledBack"))
        return UpdatePanel::tr(
            "The update was rolled back. Your previous version is safe. You can retry or download manually.");
    // Has to follow the verification test: a code containing both "Bundle" and "File" is reported
    // as a failed verification, not as a write problem.
    if (is("NotInstalled") || contains("Writable") || contains("File"))
        return UpdatePanel::tr("Could not write the update. Check disk space and application folder permissions, "
                               "or download manually.");
    return UpdatePanel::tr("Could not update Orvex. Please try again or download it manually.");
}

// Three situations end in the ManualRequired state, and the error code is looked at first. The
// second is recognised by a phrase in the service's status text, so a change to that wording there
// would send this case to the last message.
QString manualMessage(const UpdateService &service)
{
    if (service.error().code == QLatin1String("RecoveryRequired"))
        return UpdatePanel::tr("The update could not finish. Your previous version backup is retained. Download the "
                               "latest installer to repair the application.");
    if (service.statusText().contains(QLatin1String("Unsupported macOS")))
        return UpdatePanel::tr("This update requires a newer system version.");
    return UpdatePanel::tr("Automatic updates are unavailable in this build.");
}

} // namespace

// Derives the whole display from the service each time, without relying on what was shown before,
// so it can be called at any moment and as often as needed. With no service the state counts as
// Idle, the status says that updates are unavailable, and the primary button is disabled.
void UpdatePanel::refresh()
{
    const UpdateService *service = UpdateService::instance();
    const bool canInstall = service && service->canInstall();
    const bool enabled = service && service->enabled();
    const UpdateService::State state = service ? service->state() : UpdateService::Idle;
    const QString version = QCoreApplication::applicationVersion();
    const QString offered = service ? service->manifest().version : QString();

    QString status;
    QString buttonText = tr("Check for updates");
    // Says only whether the current state has something to click; whether updates are enabled at
    // all is added where the button is set up below.
    bool actionable = service != nullptr;
    switch (state) {
    case UpdateService::Idle:
        // The order of these tests also guards the pointer: enabled can be true only when a
        // service exists, so the next branch may use it without a check. A copy that can install
        // gets no text here, and the label is hidden.
        if (!enabled)
            status = tr("Automatic updates are unavailable in this build.");
        else if (!canInstall && service->notInstalledReason() == updates::installer::folderWritableByOthers)
            status = folderWritableText();
        else if (!canInstall)
            status = tr("This copy was not installed by the Orvex installer, so it can only be updated manually.");
        break;
    case UpdateService::Checking:
        status = tr("Checking for updates…");
        buttonText = tr("Cancel");
        break;
    case UpdateService::UpToDate:
        // The release the feed offers is the one whose install was just rolled back: not "up to date".
        if (service->holdsBackRelease())
            status = tr("Orvex %1 is held back because its install was rolled back. Choose Check for updates to "
                        "install it anyway.")
                         .arg(offered);
        else
            status = tr("Orvex %1 is up to date.").arg(version);
        break;
    // A copy that cannot install itself still learns of the release, but its button opens the
    // download page. onPrimaryClicked makes the same distinction with canInstall.
    case UpdateService::Available:
        status = tr("%1 available  ·  current %2").arg(offered, version);
        buttonText = canInstall ? tr("Download update") : tr("Open download page");
        break;
    case UpdateService::Downloading:
        // The share already held shows at once, also for a resumed download or a stalled server.
        status = downloadingText(service->receivedBytes(), service->manifest().size);
        buttonText = tr("Cancel");
        break;
    case UpdateService::Verifying:
        status = tr("Verifying update…");
        buttonText = tr("Cancel");
        break;
    case UpdateService::Ready:
        buttonText = tr("Restart to update");
        // Another window's install waits for every copy to end; a restart here would only be refused.
        if (service->installWaitsElsewhere()) {
            status = tr("Another Orvex window is already installing %1. It installs when every Orvex window is "
                        "closed.")
                         .arg(offered);
            actionable = false;
        } else {
            status = tr("%1 downloaded. Quit to install without reopening, or restart to update now.").arg(offered);
        }
        break;
    case UpdateService::PreparingExit:
    case UpdateService::PreparingUpdate:
        status = tr("Preparing update. You can continue using this window…");
        // A click in this state would fall into the default branch of onPrimaryClicked and start a
        // check, so the button is disabled while the update program is being prepared.
        actionable = false;
        break;
    case UpdateService::Restarting:
    case UpdateService::QuittingAfterUpdate:
        status = tr("Installing update…");
        actionable = false;
        break;
    case UpdateService::Completed:
        status = tr("Updated to Orvex %1.").arg(version);
        break;
    case UpdateService::Cancelled:
        status = tr("Update cancelled. The downloaded portion is kept for your next attempt.");
        buttonText = tr("Resume update");
        break;
    case UpdateService::Failed:
        status = failureMessage(service ? service->error() : updates::UpdateError());
        buttonText = tr("Retry");
        break;
    case UpdateService::ManualRequired:
        status = service ? manualMessage(*service) : QString();
        buttonText = tr("Download manually");
        break;
    }

    const bool emphasis = state == UpdateService::Available || state == UpdateService::Downloading
        || state == UpdateService::Verifying || state == UpdateService::Ready;
    const bool downloading = state == UpdateService::Downloading;
    const bool verifying = state == UpdateService::Verifying;

    // Without a page to send the user to (a build that names no download host) there is no manual download.
    const bool manualPage = service && !service->downloadPage().host().isEmpty();
    // Only a failure shows this extra button. In the ManualRequired state the primary button opens
    // the page, and a second one would do the same.
    m_manualButton->setVisible(state == UpdateService::Failed && manualPage);
    m_statusLabel->setText(status);
    m_statusLabel->setVisible(!status.isEmpty());
    viewer_theme::applyStyle(m_statusLabel, emphasis ? kStatusEmphasisSheet : kStatusSheet);
    m_progressBar->setVisible(downloading || verifying);
    // A range from 0 to 0 turns the bar into a busy indicator, as no share is computed while
    // verifying. The other states get the normal range back before the value is set below.
    m_progressBar->setRange(0, verifying ? 0 : kProgressRange);
    if (downloading) {
        // Multiplying before dividing keeps the fraction in integer arithmetic: 45,000,000 of
        // 60,000,000 bytes gives 750 of 1000, where dividing first would give 0. An unknown size
        // of 0 leaves the bar empty and avoids a division by zero.
        const qint64 total = service->manifest().size;
        m_progressBar->setValue(total >= 1 ? int(service->receivedBytes() * kProgressRange / total) : 0);
    } else {
        m_progressBar->setValue(0);
    }
    m_primaryButton->setText(buttonText);
    // ManualRequired is let through even with updates off, because its click only opens a web
    // page. The next line hides the button when there is no page to open.
    m_primaryButton->setEnabled(actionable && (enabled || state == UpdateService::ManualRequired));
    m_primaryButton->setVisible(state != UpdateService::ManualRequired || manualPage);
    m_sourceCombo->setEnabled(!downloading);

    m_historyButton->setText(tr("Update history"));
    m_historyButton->setVisible(true);
    m_sourceLabel->setText(tr("Download source"));
    m_sourceCombo->setItemText(0, tr("Direct"));
    m_sourceCombo->setItemText(1, tr("Backup"));
    m_sourceCombo->setToolTip(tr("Applies to the next check or download. Downloaded packages are reused."));
    {
        // Selecting the stored source from code must not look like a choice by the user:
        // unblocked, the signal would write the setting again.
        const QSignalBlocker blocker(m_sourceCombo);
        m_sourceCombo->setCurrentIndex(m_sourceCombo->findData(updates::downloadSource()));
    }
    m_autoCheckBox->setText(tr("Automatically check for and download updates"));
    m_autoCheckBox->setEnabled(canInstall);
    {
        // The handler of this box emits changed, which leads back to refresh. Without the blocker,
        // a panel catching up with another one's tick would save the setting and emit changed
        // again from inside its own refresh.
        const QSignalBlocker blocker(m_titleBarCheckBox);
        m_titleBarCheckBox->setChecked(UpdateService::titleBarButtonEnabled());
    }
    m_titleBarCheckBox->setText(tr("Show Update in the title bar when a new version is available"));
    m_titleBarCheckBox->setEnabled(canInstall);
    // Covers a report that arrives while the panel is already on screen; showEvent covers one that
    // arrived while it was hidden.
    noteShown();
    // The buttons share the row but never get less than their texts need.
    for (int i = 0; i < m_actionRow->count(); ++i) {
        // The cast gives null for a layout item that is not a button, which is then skipped.
        // Buttons added through addActionButton are included. The width is measured only now
        // because the texts were set above and differ between states.
        if (auto *button = qobject_cast<QPushButton *>(m_actionRow->itemAt(i)->widget())) {
            button->setMinimumWidth(0);
            button->setMinimumWidth(button->sizeHint().width());
        }
    }
}

// With a known size the share is rounded down, so 999 of 1000 bytes reads 99%. With a size of 0
// the amount is shown instead: 1,572,864 bytes divided by 1,048,576 gives 1.5 MB.
QString UpdatePanel::downloadingText(qint64 done, qint64 total)
{
    // Megabytes with the decimal separator of the interface language ("1,5 MB" in French and German).
    const QString amount =
        total >= 1 ? QStringLiteral("%1%").arg(done * 100 / total)
                   : QStringLiteral("%1 MB").arg(ui_language::installedLocale().toString(double(done) / 1048576.0, 'f', 1));
    return tr("Downloading update… %1").arg(amount);
}

void UpdatePanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt marks a widget as visible before it sends the show event, so the isVisible() test in
    // noteShown already holds here.
    noteShown();
}

void UpdatePanel::noteShown()
{
    // A report that waits to be seen (a rolled-back install) counts as seen once the panel shows it.
    if (UpdateService *service = UpdateService::instance(); service && isVisible())
        service->reportSeen();
}

// Runs for each progress signal and touches only the bar and the label, leaving the rest to
// refresh. The calculation is the one refresh uses, so both give the same position for the same
// byte counts.
void UpdatePanel::setProgress(qint64 done, qint64 total)
{
    m_progressBar->setValue(total >= 1 ? int(done * kProgressRange / total) : 0);
    m_statusLabel->setText(downloadingText(done, total));
}

// Acts on the state at the time of the click, not on the button's text, so a change since the last
// refresh cannot trigger an outdated action. A new state that gets its own button text in refresh
// needs a case here too, or the click starts a check.
void UpdatePanel::onPrimaryClicked()
{
    UpdateService *service = UpdateService::instance();
    if (!service)
        return;
    switch (service->state()) {
    case UpdateService::Checking:
    case UpdateService::Downloading:
    case UpdateService::Verifying:
        service->cancel();
        break;
    case UpdateService::Available:
        if (service->canInstall())
            service->download();
        else
            openInBrowser(service->downloadPage());
        break;
    case UpdateService::Ready:
        if (m_restartAction)
            m_restartAction();
        break;
    // Both cases go through retry(), which chooses the way on: a failed install may start again
    // from the staged bundle, a cancelled download continues from the cache or is fetched, and a
    // refused release is checked for anew.
    case UpdateService::Cancelled:
    case UpdateService::Failed:
        service->retry();
        break;
    case UpdateService::ManualRequired:
        openInBrowser(service->downloadPage());
        break;
    // Idle, UpToDate and Completed arrive here with the text "Check for updates". The states that
    // are preparing or installing would too, but refresh has disabled the button for them.
    default:
        service->check(true);
        break;
    }
}
