/*
 * A single-shot timer stands between asking for the indicator and showing it: going active hides
 * the target and starts the wait, and the target is shown once that wait runs out without being
 * called off.
 */
#include "viewer/delayedloadingvisibility.h"

#include <QWidget>

DelayedLoadingVisibility::DelayedLoadingVisibility(QWidget *target)
    : QObject(target)
    , m_target(target)
    , m_timer(this)
{
    m_timer.setObjectName(QStringLiteral("delayedLoadingTimer"));
    m_timer.setSingleShot(true);
    m_timer.setInterval(100);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (!m_active || !m_target)
            return;
        m_target->show();
        // Lifts the target above siblings stacked over it.
        m_target->raise();
    });
}

DelayedLoadingVisibility::~DelayedLoadingVisibility() = default;

void DelayedLoadingVisibility::setActive(bool active)
{
    if (active) {
        if (m_active)
            return;
        m_active = true;
        if (m_target)
            m_target->hide();
        m_timer.start();
        return;
    }
    m_active = false;
    m_timer.stop();
    if (m_target)
        m_target->hide();
}
