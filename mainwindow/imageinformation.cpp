/*
 * Gathers what is known of one image file into a Facts value, turns that into labelled rows and
 * shows them in a non-modal window that closes when the user goes on to another one. Control
 * starts in show: readFacts fills the Facts from the file, the shown image and the motion data,
 * the locale is added, then subtitle and rows format the result into labels. The dialog and the
 * copy menu of its labels share two flags, m_menuOpen and m_menuClosed, which keep the dialog open
 * while the menu holds the activation.
 */
#include "mainwindow/imageinformation.h"

#include "app/viewertheme.h"
#include "app/framelessdialogshell.h"

#include <QApplication>
#include <QClipboard>
#include <QColorSpace>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>

#include <limits>
#include <numeric>

namespace image_information {
namespace {


// In logical pixels. The preview label is 120 wide and high, so 4 are left on either side of the
// longer edge.
constexpr int kPreviewSide = 112;
// Counted after trimming. A longer text is left out whole, not cut.
constexpr int kMaxTextEntryLength = 240;

// The selectors here and below match object names set further down; renaming an object without its
// rule drops the style with no error.
const char kDialogRules[] =
    "QDialog#imageInfoDialog { background: #242424; color: #eeeeee; }"
    "QLabel { background: transparent; border: 0; color: #eeeeee; }";
const char kContentRules[] =
    "QLabel#imageInfoFilename { font-size: 16px; font-weight: 600; }"
    "QLabel#imageInfoSubtitle { color: #aaaaaa; font-size: 12px; line-height: 1.5; }"
    "QLabel#imageInfoPreview { background: #303032; border-radius: 8px; }"
    "QWidget#imageInfoDetails { background: #292929; border-radius: 8px; }"
    "QScrollArea { background: transparent; border: 0; }"
    "QLabel#imageInfoLabel { color: #aaaaaa; font-size: 12px; min-width: 90px; }"
    "QLabel#imageInfoSection { color: #eeeeee; font-size: 13px; font-weight: 600; padding-top: 4px; }"
    "QLabel#imageInfoValue { color: #eeeeee; font-size: 13px; }";

// %1 to %3 take the red, green and blue of the accent colour when the menu is built.
const char kMenuSheet[] =
    "QMenu { background: #292929; color: #dedede; border: 1px solid #464646; border-radius: 8px; padding: 6px; "
    "font-size: 13px; }"
    "QMenu::item { padding: 8px 14px; margin: 1px 0; border-radius: 5px; }"
    "QMenu::item:selected { background: rgba(%1,%2,%3,45); }"
    "QMenu::item:disabled { color: #999999; }";

// Decides whether the shooting section gets its heading. An empty text, an invalid time or a
// number of 0 counts as not recorded; one recorded value is enough.
bool hasCameraFacts(const ExifMetadata &exif)
{
    return !exif.make.isEmpty() || !exif.model.isEmpty() || !exif.lens.isEmpty() || exif.captureTime.isValid()
        || exif.fNumber > 0 || exif.exposureTime > 0 || exif.focalLength > 0 || exif.focalLength35mm > 0
        || exif.iso >= 1;
}

// The dialog's texts belong to the window's catalogue context.
class InfoTexts
{
    // Gives the static methods a tr without a QObject. A translation is looked up by context and
    // source text together, so another context name would leave these texts untranslated.
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    static QString colorSpaceText(const QColorSpace &space);
    static QVector<Row> rows(const Facts &facts);
    static QString title();
    static QString copySelection();
    static QString copyValue();
};

QString InfoTexts::title()
{
    return tr("Image information");
}

QString InfoTexts::copySelection()
{
    return tr("Copy selection");
}

QString InfoTexts::copyValue()
{
    return tr("Copy value");
}

// Three spaces are recognised by comparison with Qt's own definitions, and their names are not
// translated. The caller passes a valid space, so whatever is left gets the general text.
QString InfoTexts::colorSpaceText(const QColorSpace &space)
{
    if (space == QColorSpace(QColorSpace::SRgb))
        return QStringLiteral("sRGB");
    if (space == QColorSpace(QColorSpace::DisplayP3))
        return QStringLiteral("Display P3");
    if (space == QColorSpace(QColorSpace::AdobeRgb))
        return QStringLiteral("Adobe RGB");
    return tr("ICC color profile");
}

// A popover-like window: it closes as soon as another window becomes active, except while its own copy
// menu (which may take the activation) is open.
class ImageInformationDialog : public QDialog
{
public:
    explicit ImageInformationDialog(QWidget *parent)
        : QDialog(parent)
    {
        // Needed besides the activation events: the focus may go from the menu straight to another
        // window, and the dialog then gets no WindowActivate to react to.
        m_focusConnection =
            QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] { settleAfterMenu(); });
    }

    // Taking the window down moves the focus; by then this class is gone and must not be asked.
    ~ImageInformationDialog() override { QObject::disconnect(m_focusConnection); }

    // Set just before the copy menu pops up and cleared in settleAfterMenu; while it is true a
    // deactivation does not close the dialog.
    bool m_menuOpen = false;
    // The copy menu is gone; the activation it took is on its way back.
    bool m_menuClosed = false;

    // After the copy menu has closed, whoever holds the activation next tells whether the user came back to
    // the dialog or went on to another window. The window system may take its time to hand the activation
    // back on a busy machine, so nothing is decided before it has.
    void settleAfterMenu()
    {
        // A submenu or another popup still holds the activation; the flag stays until it is gone too.
        if (!m_menuOpen || !m_menuClosed || QApplication::activePopupWidget())
            return;
        // Still nobody's, or still the closed menu's: the window system has not handed it on yet.
        QWindow *focus = QGuiApplication::focusWindow();
        if (!focus || !focus->isVisible() || focus->type() == Qt::Popup)
            return;
        // Cleared before the windows are compared, so from here on a deactivation closes the
        // dialog again. If the focus is back on the dialog's own window it stays open.
        m_menuOpen = false;
        if (focus != windowHandle() && isVisible())
            reject();
    }

private:
    QMetaObject::Connection m_focusConnection;

protected:
    bool event(QEvent *event) override
    {
        // The base class handles the event first and its result is kept. The isVisible test below
        // keeps a deactivation that arrives once the dialog is hidden from rejecting it again.
        const bool result = QDialog::event(event);
        if (event->type() == QEvent::WindowActivate)
            settleAfterMenu();
        else if (event->type() == QEvent::WindowDeactivate && isVisible() && !m_menuOpen)
            reject();
        return result;
    }
};

// popup returns at once, so the rest happens in the connections: the actions copy, the hiding menu
// deletes itself, and its destruction makes the dialog settle. The menu is a child of the label
// and cannot outlive it.
void showImageInfoTextMenu(ImageInformationDialog *dialog, QLabel *label, const QPoint &position)
{
    auto *menu = new QMenu(label);
    menu->setObjectName(QStringLiteral("imageInfoTextMenu"));
    menu->setWindowFlags(menu->windowFlags() | Qt::FramelessWindowHint);
    menu->setMinimumWidth(170);
    const QColor accent = viewer_theme::accentStorage();
    viewer_theme::applyStyle(menu, QString::fromLatin1(kMenuSheet)
                                       .arg(accent.red())
                                       .arg(accent.green())
                                       .arg(accent.blue()));

    QAction *copySelection = menu->addAction(InfoTexts::copySelection());
    copySelection->setObjectName(QStringLiteral("imageInfoCopySelection"));
    // Asked once, as the menu is built; with nothing selected, copying would only replace the
    // clipboard's content with an empty text.
    copySelection->setEnabled(label->hasSelectedText());
    QObject::connect(copySelection, &QAction::triggered, label,
                     [label] { QApplication::clipboard()->setText(label->selectedText()); });
    QAction *copyValue = menu->addAction(InfoTexts::copyValue());
    copyValue->setObjectName(QStringLiteral("imageInfoCopyValue"));
    QObject::connect(copyValue, &QAction::triggered, label,
                     [label] { QApplication::clipboard()->setText(label->text()); });

    // Both flags are set before popup, because the menu may take the activation as soon as it is
    // shown and the deactivation would then close the dialog.
    dialog->m_menuOpen = true;
    dialog->m_menuClosed = false;
    // Deleted later, not at once: the menu hides before the chosen action is triggered, so its
    // actions must live until control is back in the event loop.
    QObject::connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    // Queued: the focus changes that taking the menu's window down causes have been delivered by then.
    QObject::connect(
        menu, &QObject::destroyed, dialog,
        [dialog] {
            dialog->m_menuClosed = true;
            dialog->settleAfterMenu();
        },
        Qt::QueuedConnection);
    menu->popup(label->mapToGlobal(position));
}

// The label is made without a parent; the layout it is added to gives it one.
QLabel *selectableLabel(ImageInformationDialog *dialog, const QString &text, const QString &objectName)
{
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    // Names and values come from the file: shown exactly as written, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Puts the menu above in place of the one QLabel itself offers for selectable text.
    label->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(label, &QLabel::customContextMenuRequested, dialog,
                     [dialog, label](const QPoint &position) { showImageInfoTextMenu(dialog, label, position); });
    return label;
}

// Only the value can be selected and copied; the name is an ordinary label.
void addImageInfoRow(ImageInformationDialog *dialog, QFormLayout *form, const QString &name, const QString &value)
{
    auto *label = new QLabel(name);
    label->setObjectName(QStringLiteral("imageInfoLabel"));
    label->setTextFormat(Qt::PlainText);
    form->addRow(label, selectableLabel(dialog, value, QStringLiteral("imageInfoValue")));
}

} // namespace

// Divides both sides by their greatest common divisor: 4000 × 3000 has the divisor 1000 and reads
// 4 : 3 with 12.00 MP. With just one side 0 the divisor is the other side, so 0 × 500 gives 0 : 1.
// An invalid size gives an empty text, and rows then leaves the row out.
QString aspectRatioText(const QSize &size, const QLocale &locale)
{
    // Both sides 0 leave no ratio to reduce (and nothing to divide by).
    if (!size.isValid() || (size.width() == 0 && size.height() == 0))
        return QString();
    const int divisor = std::gcd(size.width(), size.height());
    // Multiplied as doubles, since the product of two int sides can pass the int range, as 50000 ×
    // 50000 does.
    const double megapixels = double(size.width()) * double(size.height()) / 1000000.0;
    return QStringLiteral("%1 : %2  ·  %3 MP")
        .arg(size.width() / divisor)
        .arg(size.height() / divisor)
        .arg(locale.toString(megapixels, 'f', 2));
}

// Returns false before anything is written to facts when the path is empty or names no existing
// file. The locale is not touched; the caller sets it.
bool readFacts(const QString &path, const QImage &shownImage, const MotionPhotoInfo &motion, Facts *facts)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isFile())
        return false;
    QImageReader reader(path);
    reader.setAutoDetectImageFormat(true);
    // Asks for the size without decoding the picture here. When the reader cannot tell it, the
    // size of the shown image is used.
    const QSize readerSize = reader.size();
    facts->pixelSize = readerSize.isValid() ? readerSize : shownImage.size();
    // The format is empty for a file the reader cannot handle; the suffix then stands in, so a
    // name ending in .heic gives HEIC.
    const QByteArray format = reader.format();
    facts->format = format.isEmpty() ? info.suffix().toUpper() : QString::fromLatin1(format).toUpper();
    facts->fileName = info.fileName();
    facts->folder = info.absolutePath();
    facts->fileSize = info.size();
    facts->modified = info.lastModified();
    facts->image = shownImage;
    facts->exif = readExifMetadata(path, CancelFlag());
    facts->motion = motion;
    // The entries below are appended, so those of an earlier call must go first.
    facts->texts.clear();
    const QStringList keys = reader.textKeys();
    for (const QString &key : keys)
        facts->texts.append({key, reader.text(key)});
    return true;
}

// The file size is divided by powers of 1024 and gets two decimals, so 1536 bytes read as 1.50 in
// the kilobyte unit.
QString subtitle(const Facts &facts)
{
    return QStringLiteral("%1  ·  %2 × %3 px\n%4")
        .arg(facts.format)
        .arg(facts.pixelSize.width())
        .arg(facts.pixelSize.height())
        .arg(facts.locale.formattedDataSize(facts.fileSize, 2, QLocale::DataSizeTraditionalFormat));
}

// The way in for callers outside, who cannot name InfoTexts because it sits in the unnamed
// namespace.
QVector<Row> rows(const Facts &facts)
{
    return InfoTexts::rows(facts);
}

// The order of the appends is the order on screen. Location, file size and modification time are
// always given; the other rows depend on what is known.
QVector<Row> InfoTexts::rows(const Facts &facts)
{
    QVector<Row> result;
    const QLocale &locale = facts.locale;
    result.append({tr("Location"), facts.folder});
    // The count picks the plural form (past the int range every language here uses its plural); the number
    // itself is written in full, grouped as the locale groups digits.
    const int sizeForm = int(qMin<qint64>(facts.fileSize, std::numeric_limits<int>::max()));
    // tr fills in only %n, so %1 stays in the text until the arg call below puts the grouped
    // number there.
    const QString bytes = facts.fileSize == 1 ? tr("%1 byte", nullptr, sizeForm) : tr("%1 bytes", nullptr, sizeForm);
    result.append({tr("File size"), bytes.arg(locale.toString(facts.fileSize))});
    const QString ratio = aspectRatioText(facts.pixelSize, locale);
    if (!ratio.isEmpty())
        result.append({tr("Aspect ratio"), ratio});
    // These two rows describe the image as it is shown, not the file, and both are dropped when no
    // image was passed.
    if (!facts.image.isNull()) {
        const bool alpha = facts.image.hasAlphaChannel();
        result.append({tr("Transparency"), alpha ? tr("Supported") : tr("Opaque")});
        if (facts.image.colorSpace().isValid())
            result.append({tr("Display color space"), InfoTexts::colorSpaceText(facts.image.colorSpace())});
    }
    result.append({tr("Modified"), locale.toString(facts.modified, QLocale::ShortFormat)});

    const ExifMetadata &exif = facts.exif;
    if (hasCameraFacts(exif)) {
        // The third value marks a section heading: show then uses only the name and leaves the
        // value aside.
        result.append({tr("Shooting parameters"), QString(), true});
        const QString camera = exifCameraText(exif);
        if (!camera.isEmpty())
            result.append({tr("Camera"), camera});
        if (!exif.lens.isEmpty())
            result.append({tr("Lens"), exif.lens});
        const QString focal = exifFocalText(exif, locale);
        if (!focal.isEmpty())
            result.append({tr("Focal length"), focal});
        const QString aperture = exifFNumberText(exif.fNumber, locale);
        if (!aperture.isEmpty())
            result.append({tr("Aperture"), aperture});
        const QString shutter = exifExposureText(exif.exposureTime, locale);
        if (!shutter.isEmpty())
            result.append({tr("Shutter speed"), shutter});
        if (exif.iso > 0)
            result.append({tr("ISO"), QString::number(exif.iso)});
        if (exif.captureTime.isValid())
            result.append({tr("Date taken"), locale.toString(exif.captureTime, QLocale::ShortFormat)});
    }

    // A size alone is not enough: without the path of a paired video there is no file name to
    // give, and the row is left out.
    if (facts.motion.videoSize > 0 && !facts.motion.pairedVideoPath.isEmpty()) {
        const QString video = QFileInfo(facts.motion.pairedVideoPath).fileName();
        const QString pairing = facts.motion.pairedByFileName ? tr("Paired by file name: %1")
                                                              : tr("Paired by ContentIdentifier: %1");
        result.append({tr("Live Photo"), pairing.arg(video)});
    }

    for (const auto &entry : facts.texts) {
        // Skipped by key, in upper or lower case and anywhere in it, so that metadata packets do
        // not fill the list with markup.
        if (entry.first.contains(QLatin1String("XML"), Qt::CaseInsensitive)
            || entry.first.contains(QLatin1String("XMP"), Qt::CaseInsensitive))
            continue;
        // A comment written as a C string keeps its terminating NUL (and whatever a buffer held after it):
        // the text ends there.
        const QString text = entry.second.left(entry.second.indexOf(QChar(0))).trimmed();
        // A text without a NUL comes through complete, since indexOf gives -1 and left(-1) returns
        // the whole string. A length of 240 still passes, 241 does not.
        if (text.isEmpty() || text.size() > kMaxTextEntryLength)
            continue;
        result.append({entry.first, text});
    }
    return result;
}

// Returns null and shows nothing when there is no file to read. Otherwise the dialog deletes
// itself on closing, so a caller that keeps the pointer must watch for its destruction.
QDialog *show(QWidget *parent, const QString &path, const QImage &shownImage, const MotionPhotoInfo &motion,
              const QLocale &locale)
{
    Facts facts;
    if (!readFacts(path, shownImage, motion, &facts))
        return nullptr;
    // Must be in place before subtitle and rows are called below, which format numbers and dates
    // with it.
    facts.locale = locale;

    auto *dialog = new ImageInformationDialog(parent);
    dialog->setObjectName(QStringLiteral("imageInfoDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(InfoTexts::title());
    dialog->setModal(false);
    dialog->resize(540, 540);
    // Sized first: the title bar's native buttons are placed for this width.
    QVBoxLayout *contentLayout =
        buildFramelessDialogShell(dialog, InfoTexts::title(), framelessDialogSheet(kDialogRules, kContentRules),
                                  QMargins(22, 18, 22, 20), 20);
    // The shell returns only the layout; the widget it lies on becomes the parent of the parts
    // built here.
    QWidget *content = contentLayout->parentWidget();

    auto *header = new QHBoxLayout;
    header->setSpacing(20);
    contentLayout->addLayout(header);
    auto *preview = new QLabel(content);
    preview->setObjectName(QStringLiteral("imageInfoPreview"));
    preview->setFixedSize(120, 120);
    preview->setAlignment(Qt::AlignCenter);
    if (!shownImage.isNull()) {
        const qreal ratio = dialog->devicePixelRatioF();
        // Scaled in device pixels to stay sharp: at a ratio of 1.5 the side is 168, and the ratio
        // set on the pixmap brings it back to 112 logical pixels.
        const int side = qRound(ratio * kPreviewSide);
        QPixmap pixmap =
            QPixmap::fromImage(shownImage.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(ratio);
        preview->setPixmap(pixmap);
    }
    header->addWidget(preview);
    auto *column = new QVBoxLayout;
    column->setSpacing(8);
    header->addLayout(column, 1);
    column->addWidget(selectableLabel(dialog, facts.fileName, QStringLiteral("imageInfoFilename")));
    auto *subtitleLabel = new QLabel(subtitle(facts), content);
    subtitleLabel->setObjectName(QStringLiteral("imageInfoSubtitle"));
    subtitleLabel->setTextFormat(Qt::PlainText);
    column->addWidget(subtitleLabel);
    column->addStretch();

    auto *scroll = new QScrollArea(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumHeight(240);
    // Values wrap to the width; only the rows scroll.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    contentLayout->addWidget(scroll, 1);
    auto *details = new QWidget;
    details->setObjectName(QStringLiteral("imageInfoDetails"));
    // Has the widget paint the rounded background its style rule gives it.
    details->setAttribute(Qt::WA_StyledBackground);
    auto *form = new QFormLayout(details);
    form->setContentsMargins(16, 12, 16, 12);
    form->setHorizontalSpacing(24);
    form->setVerticalSpacing(14);
    // Lets the value labels take all the width left beside the names, so that long values wrap as
    // late as possible.
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    for (const Row &row : rows(facts)) {
        if (row.section) {
            auto *heading = new QLabel(row.name);
            heading->setObjectName(QStringLiteral("imageInfoSection"));
            heading->setTextFormat(Qt::PlainText);
            // Added as a single widget, the heading spans both columns.
            form->addRow(heading);
        } else {
            addImageInfoRow(dialog, form, row.name, row.value);
        }
    }
    // Set only now that the layout is in place, as QScrollArea asks; the scroll area owns the
    // widget from here on.
    scroll->setWidget(details);

    viewer_theme::applyStyle(scroll, QStringLiteral("QScrollArea { background: transparent; border: 0; }")
                                         + viewer_theme::scrollbars());
    viewer_theme::applyStyle(scroll->verticalScrollBar(), viewer_theme::scrollbars());
    dialog->resize(540, 540);
    // Returns at once, unlike exec; from here the dialog lives on its own events.
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

} // namespace image_information
