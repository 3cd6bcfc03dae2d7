#include "viewer/viewerwelcomepage.h"

#include "app/viewertheme.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Written for the dark theme; %1 accent, %2 text on the accent, %3 hover, %4 pressed, %5 focus border.
const char kSheet[] =
    "QWidget#viewerWelcomePage { background: #242424; }"
    "QLabel { background: transparent; border: none; }"
    "QLabel#welcomeTitle { color: #eeeeee; font-size: 26px; font-weight: 600; }"
    "QLabel#welcomeHint { color: #b8b8bd; font-size: 14px; font-weight: 400; }"
    "QLabel#welcomeShortcut { color: #b8b8bd; font-size: 12px; font-weight: 400; }"
    "QLabel#welcomeNotice { color: #eeeeee; font-size: 13px; font-weight: 400; }"
    "QPushButton { font-size: 14px; font-weight: 500; border: 1px solid transparent; border-radius: 7px; "
    "padding: 0 12px; }"
    "QPushButton#welcomeOpenFile { background: %1; color: %2; border-color: %1; }"
    "QPushButton#welcomeOpenFile:hover { background: %3; }"
    "QPushButton#welcomeOpenFile:pressed { background: %4; }"
    "QPushButton#welcomeOpenFile:focus { border-color: %5; }";

} // namespace

ViewerWelcomePage::ViewerWelcomePage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("viewerWelcomePage"));
    // A plain child widget paints the background of its style sheet only with this attribute; without it the
    // page would show whatever lies behind it in the window.
    setAttribute(Qt::WA_StyledBackground, true);

    auto *pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(24, 20, 24, 20);
    pageLayout->addStretch();
    // The content column is centred between two stretches rather than by an alignment flag: an aligned
    // widget is laid out at its hint width while the page reserves height for the full width, which cuts off
    // the bottom of a column whose hint wraps onto more lines.
    auto *content = new QWidget(this);
    content->setMaximumWidth(460);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *centreRow = new QHBoxLayout;
    centreRow->setContentsMargins(0, 0, 0, 0);
    centreRow->addStretch(1);
    centreRow->addWidget(content, 1000); // takes all the width it may have before the stretches share the rest
    centreRow->addStretch(1);
    pageLayout->addLayout(centreRow);
    pageLayout->addStretch();

    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);

    auto *logo = new QLabel(content);
    logo->setObjectName(QStringLiteral("welcomeLogo"));
    logo->setAlignment(Qt::AlignCenter);
    const qreal ratio = devicePixelRatioF();
    const int side = int(std::lround(72 * ratio));
    QPixmap pixmap = QPixmap(QStringLiteral(":/branding/app.png"))
                         .scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    pixmap.setDevicePixelRatio(ratio);
    logo->setPixmap(pixmap);
    contentLayout->addWidget(logo, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    contentLayout->addSpacing(18);

    auto *title = new QLabel(QStringLiteral("Orvex"), content);
    title->setObjectName(QStringLiteral("welcomeTitle"));
    title->setAlignment(Qt::AlignCenter);
    contentLayout->addWidget(title);
    contentLayout->addSpacing(10);

    m_hintLabel = new QLabel(content);
    m_hintLabel->setObjectName(QStringLiteral("welcomeHint"));
    m_hintLabel->setAlignment(Qt::AlignCenter);
    m_hintLabel->setWordWrap(true);
    contentLayout->addWidget(m_hintLabel);
    contentLayout->addSpacing(28);

    m_openButton = new QPushButton(content);
    m_openButton->setObjectName(QStringLiteral("welcomeOpenFile"));
    m_openButton->setMinimumHeight(44);
    m_openButton->setCursor(Qt::PointingHandCursor);
    m_openButton->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    m_openButton->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_openButton->setAutoDefault(false);
    m_openButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(12);
    buttonRow->addWidget(m_openButton, 1);
    contentLayout->addLayout(buttonRow);
    contentLayout->addSpacing(10);

    m_shortcutLabel = new QLabel(content);
    m_shortcutLabel->setObjectName(QStringLiteral("welcomeShortcut"));
    m_shortcutLabel->setAlignment(Qt::AlignCenter);
    auto *shortcutRow = new QHBoxLayout;
    shortcutRow->setSpacing(12);
    shortcutRow->addWidget(m_shortcutLabel, 1);
    contentLayout->addLayout(shortcutRow);

    m_noticeLabel = new QLabel(content);
    m_noticeLabel->setObjectName(QStringLiteral("welcomeNotice"));
    m_noticeLabel->setAlignment(Qt::AlignCenter);
    m_noticeLabel->setTextFormat(Qt::PlainText);
    // Its own top margin: a hidden notice leaves no gap below the shortcut.
    m_noticeLabel->setContentsMargins(0, 22, 0, 0);
    m_noticeLabel->hide();
    contentLayout->addWidget(m_noticeLabel);

    connect(m_openButton, &QPushButton::clicked, this, &ViewerWelcomePage::openRequested);
    setLanguage(QStringLiteral("zh-CN"));
}

ViewerWelcomePage::~ViewerWelcomePage() = default;

void ViewerWelcomePage::setLanguage(const QString &)
{
    m_hintLabel->setText(tr("Drop images, videos or a folder here to start browsing"));
    m_openButton->setText(tr("Open file or folder"));
    m_openButton->setAccessibleName(m_openButton->text());
    // The key names are translated too ("Strg" in German): written again from the installed catalogue.
    m_shortcutLabel->setText(QKeySequence(Qt::CTRL | Qt::Key_O).toString(QKeySequence::NativeText));
    m_openButton->setToolTip(m_shortcutLabel->text());
    applyTheme();
}

void ViewerWelcomePage::setNotice(const QString &text)
{
    m_notice = text;
    showNotice();
}

void ViewerWelcomePage::showNotice()
{
    if (m_notice.isEmpty()) {
        m_noticeLabel->clear();
        m_noticeLabel->setToolTip(QString());
        m_noticeLabel->hide();
        return;
    }
    // A path has no place to break: it is shortened rather than let widen the column.
    m_noticeLabel->ensurePolished();
    const QFontMetrics metrics(m_noticeLabel->font());
    const int room = m_noticeLabel->parentWidget()->maximumWidth();
    QStringList lines = m_notice.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = metrics.elidedText(line, Qt::ElideMiddle, room);
    m_noticeLabel->setText(lines.join(QLatin1Char('\n')));
    m_noticeLabel->setToolTip(m_notice);
    m_noticeLabel->show();
}

void ViewerWelcomePage::applyTheme()
{
    const QColor accent = viewer_theme::accentStorage();
    const QString sheet = QString::fromLatin1(kSheet).arg(accent.name(), viewer_theme::foreground(accent),
                                                          accent.lighter(108).name(), accent.darker(108).name(),
                                                          accent.darker(135).name());
    viewer_theme::applyStyle(this, sheet);
    m_openButton->setMinimumWidth(0);
    m_openButton->setMinimumWidth(m_openButton->sizeHint().width());
    // The notice's font follows the sheet: measured again.
    if (!m_notice.isEmpty())
        showNotice();
}
