#pragma once

#include <QObject>
#include <QPointer>

class QEvent;
class QLabel;
class QWidget;

// While a save runs: the busy cursor and a note on the page; keys, clicks, wheel turns, touches and drops given
// to the page's window meanwhile are dropped, and closes of the window held back until the file is in place (the
// close is repeated once the save is over). Input is dropped rather than held: held input would be replayed once
// the save is over, when the editor it was given to may have closed and the viewer would take it (a Delete meant
// for a shape would ask to move the photo to the trash). Other windows, and a dialog that opens meanwhile, take
// their input as ever. GUI thread.
class SaveBusyState : public QObject
{
public:
    explicit SaveBusyState(QWidget *page);
    ~SaveBusyState() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The event goes to the page's window or to one of its widgets.
    bool forTheWindow(QObject *watched) const;

    QPointer<QWidget> m_window;
    QPointer<QLabel> m_note;
    bool m_closeHeld = false;
};
