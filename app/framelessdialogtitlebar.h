#pragma once

#include <QPoint>
#include <QWidget>

class QDialog;
class QLabel;

// The 40 px strip at the top of every dialog: a centred title, drag to move, and the native window buttons
// kept inside it. Dialogs style it through the object names "settingsTitleBar", "settingsWindowTitle",
// "settingsTitleIcon" and "settingsTitleCloseButton". The icon stays hidden; the close button shows at the right
// end only while no window manager draws a frame with its own close button (no window manager, or a platform
// without one), so that a mouse user can always close the dialog.
class FramelessDialogTitleBar : public QWidget
{
public:
    static constexpr int kHeight = 40;

    FramelessDialogTitleBar(QDialog *dialog, const QString &title);
    ~FramelessDialogTitleBar() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void configureChrome();
    void updateCloseButton();

    QDialog *m_dialog = nullptr;
    QLabel *m_titleLabel = nullptr;
    QWidget *m_closeButton = nullptr;
    QPoint m_dragOffset;   // pointer minus the dialog's frame top-left at the press; (0, 0): no drag
};
