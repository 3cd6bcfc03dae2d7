#pragma once

#include <QObject>
#include <QPointer>

class QEvent;
class QLabel;
class QWidget;

// While a save runs: the busy cursor and a note on the page, and closes of the window held back until the
// file is in place (the close is repeated once the save is over). GUI thread.
class SaveBusyState : public QObject
{
public:
    explicit SaveBusyState(QWidget *page);
    ~SaveBusyState() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    QPointer<QLabel> m_note;
    bool m_closeHeld = false;
};
