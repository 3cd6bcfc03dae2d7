#include "settings/embeddedpages.h"

#include "telemetry/startuptelemetry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

// Until the association page and the update panel are part of the build, the dialog shows plain stand-ins.
#if __has_include("associations/fileassociationsettings.h")
#include "associations/fileassociationsettings.h"
// Set only after the header was found, so creation and the casts below always agree on the page's
// real type.
#define ORVEX_HAVE_ASSOCIATION_PAGE 1
#endif
#if __has_include("updates/updatepanel.h")
#include "updates/updatepanel.h"
#define ORVEX_HAVE_UPDATE_PANEL 1
#endif

namespace embedded_pages {

QWidget *createAssociationPage(QWidget *parent)
{
#ifdef ORVEX_HAVE_ASSOCIATION_PAGE
    return new FileAssociationSettings(parent);
#else
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("fileAssociationSettings"));
    auto *column = new QVBoxLayout(page);
    auto *title = new QLabel(page);
    title->setObjectName(QStringLiteral("settingsTitle"));
    column->addWidget(title);
    column->addStretch();
    return page;
#endif
}

void setAssociationLanguage(QWidget *page, const QString &code)
{
#ifdef ORVEX_HAVE_ASSOCIATION_PAGE
    static_cast<FileAssociationSettings *>(page)->setLanguage(code);
#else
    Q_UNUSED(page);
    Q_UNUSED(code);
#endif
}

void setAssociationGuide(QWidget *page, bool installed)
{
#ifdef ORVEX_HAVE_ASSOCIATION_PAGE
    static_cast<FileAssociationSettings *>(page)->setInstallationGuide(installed);
#else
    Q_UNUSED(page);
    Q_UNUSED(installed);
#endif
}

void applyAssociationTheme(QWidget *page, const QColor &accent)
{
#ifdef ORVEX_HAVE_ASSOCIATION_PAGE
    static_cast<FileAssociationSettings *>(page)->applyTheme(accent);
#else
    Q_UNUSED(page);
    Q_UNUSED(accent);
#endif
}

QWidget *createUpdatePanel(std::function<void()> restartAction, QWidget *parent)
{
#ifdef ORVEX_HAVE_UPDATE_PANEL
    return new UpdatePanel(std::move(restartAction), parent);
#else
    Q_UNUSED(restartAction);
    auto *panel = new QWidget(parent);
    // The names let the panel and its row be found later; addUpdatePanelButton depends on the
    // row's name.
    panel->setObjectName(QStringLiteral("updatePanel"));
    auto *row = new QHBoxLayout(panel);
    row->setObjectName(QStringLiteral("updateActionRow"));
    return panel;
#endif
}

void setUpdatePanelEnglish(QWidget *panel, bool english)
{
#ifdef ORVEX_HAVE_UPDATE_PANEL
    static_cast<UpdatePanel *>(panel)->setEnglish(english);
#else
    Q_UNUSED(panel);
    Q_UNUSED(english);
#endif
}

void addUpdatePanelButton(QWidget *panel, QPushButton *button)
{
#ifdef ORVEX_HAVE_UPDATE_PANEL
    static_cast<UpdatePanel *>(panel)->addActionButton(button);
#else
    // Adding the button to the row also makes it a child of the panel. The stretch of 1 shares the
    // width evenly between buttons added this way.
    if (auto *row = panel->findChild<QHBoxLayout *>(QStringLiteral("updateActionRow")))
        row->addWidget(button, 1);
#endif
}

bool statisticsEnabled()
{
    return StartupTelemetry::enabled();
}

// Reaches StartupTelemetry only when the build defines ORVEX_HAVE_STATISTICS_SWITCH; otherwise the
// call does nothing.
void setStatisticsEnabled(bool on)
{
#if __has_include("telemetry/startuptelemetry.h") && defined(ORVEX_HAVE_STATISTICS_SWITCH)
    StartupTelemetry::setEnabled(on);
#else
    Q_UNUSED(on);
#endif
}

} // namespace embedded_pages
