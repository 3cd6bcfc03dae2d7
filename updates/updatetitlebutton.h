#pragma once

#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <QToolButton>

class QFrame;
class QLabel;
class QScrollArea;

// The title bar's update button: hidden until the update service offers a version, it fills with the download
// progress, reads "Restart" once the update is ready, and shows the offered release's notes in a popover while
// the pointer rests on it. A small round close button at its corner (a sibling, so that it may stick out of
// the button) hides the feature. The owning window labels and fills it.
class UpdateTitleButton : public QPushButton
{
public:
    class DismissButton : public QToolButton
    {
    public:
        explicit DismissButton(QWidget *parent);
        ~DismissButton() override;

    protected:
        void paintEvent(QPaintEvent *event) override;
    };

    explicit UpdateTitleButton(QWidget *parent);
    ~UpdateTitleButton() override;

    // Shows the popover under the button, or lays it out again; nothing while there are no notes.
    void showPopover();
    // The popover's texts; a popover on screen follows at once.
    void setPopoverContent(const QString &title, const QString &status, const QString &notes);
    // The progress fill: on or off and its percentage (0 to 100); repaints on a change.
    void setProgress(bool progressMode, int percent);

    DismissButton *dismissButton() const { return m_dismissButton; }
    QFrame *popover() const { return m_popover; }
    bool isProgressMode() const { return m_progressMode; }
    int progressPercent() const { return m_progressPercent; }
    // The delays in flight: the popover about to show, the popover and close button about to hide.
    bool isShowPending() const { return m_showTimer.isActive(); }
    bool isHidePending() const { return m_hideTimer.isActive(); }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool engaged() const;
    void syncDismissButton();
    void placeDismissButton();
    void disengage();
    void hideExtras();
    void buildPopover();

    QPointer<DismissButton> m_dismissButton;
    // The dismiss button as a plain object, for telling its events apart in eventFilter: events still arrive
    // while it is being destroyed, when it may no longer be treated as a DismissButton.
    const QObject *m_dismissObject = nullptr;
    QFrame *m_popover = nullptr;
    QScrollArea *m_popoverScroll = nullptr;
    QLabel *m_popoverTitleLabel = nullptr;
    QLabel *m_popoverStatusLabel = nullptr;
    QLabel *m_popoverNotesLabel = nullptr;
    QString m_popoverTitle;
    QString m_popoverStatus;
    QString m_popoverNotes;
    QTimer m_showTimer;
    QTimer m_hideTimer;
    bool m_hovered = false;
    bool m_progressMode = false;
    int m_progressPercent = 0;
};
