#pragma once

#include <QObject>
#include <QTimer>

class QWidget;

// Shows a loading indicator only when loading lasts longer than 100 ms, so quick loads never flash it.
// The target widget is also the parent.
class DelayedLoadingVisibility : public QObject
{
public:
    explicit DelayedLoadingVisibility(QWidget *target);
    ~DelayedLoadingVisibility() override;

    // true starts the delay (a second true while active keeps the running delay); false hides at once.
    void setActive(bool active);
    bool isActive() const { return m_active; }

private:
    QWidget *m_target = nullptr;
    QTimer m_timer;
    bool m_active = false;
};
