#include "associations/associationentry.h"

#include "app/installguide.h"
#include "app/settingsstore.h"
#include "associations/associationactions.h"
#include "associations/firstrunassociationdialog.h"
#include "associations/launchservices.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <QWidget>

// The bundle's registration lives with the rest of the desktop layer (launchservices.cpp).

namespace {

const char ScheduledProperty[] = "associationPromptScheduled";
constexpr int TickMs = 900;

void endWaiting(QWidget *window, QTimer *timer)
{
    timer->stop();
    timer->deleteLater();
    window->setProperty(ScheduledProperty, false);
}

} // namespace

void scheduleFirstRunAssociationPrompt(QWidget *window)
{
    if (!window || !association_actions::shouldShowFirstRunPrompt())
        return;
    if (window->property(ScheduledProperty).toBool())
        return;
    if (qgetenv("ORVEX_FORCE_ASSOCIATION_PROMPT") != "1") {
        const bool setupDone = QSettings().value(QStringLiteral("onboarding/macFileAssociationsV1"), false).toBool();
        const QString folder = launch_services::executableFolder();
        // The install guide takes the first launch of a copy that still has to be moved into place.
        if (macInstallGuideShouldShow(folder, setupDone) && !macInstallGuideIsInstalled(folder, QDir::homePath()))
            return;
        if (!macFileAssociationsAvailable())
            return;
        // Another copy that the desktop opens the formats with made the offer, or will.
        if (!launch_services::desktopEntryNamesThisCopy())
            return;
    }

    window->setProperty(ScheduledProperty, true);
    auto *timer = new QTimer(window);
    timer->setInterval(TickMs);
    QObject::connect(timer, &QTimer::timeout, window, [window, timer] {
        if (!window->isVisible() || !association_actions::shouldShowFirstRunPrompt()) {
            endWaiting(window, timer); // tried again at a later start
            return;
        }
        // Never over another modal window or an open menu: the next tick tries again.
        if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
            return;
        endWaiting(window, timer);
        association_actions::markFirstRunPromptShown();
        QSettings settings;
        settings.setValue(QStringLiteral("onboarding/macFileAssociationsV1"), true);
        settings_store::sync(settings);
        FirstRunAssociationDialog dialog(window);
        dialog.exec();
    });
    timer->start();
}
