#include "mainwindow/mainwindow.h"

#include <QTimer>
#include <QToolButton>

namespace {

// The title bar's Live button. Motion playback is not part of this build yet, so it stays hidden; it keeps
// its place, size and spinner clock in the title bar for when it joins.
class MotionPhotoButton : public QToolButton
{
public:
    explicit MotionPhotoButton(QWidget *parent)
        : QToolButton(parent)
        , m_spinner(new QTimer(this))
    {
        m_spinner->setInterval(40);
    }

private:
    QTimer *m_spinner;
};

} // namespace

QToolButton *MainWindow::createLiveButton(QWidget *parent)
{
    auto *button = new MotionPhotoButton(parent);
    button->setObjectName(QStringLiteral("motionPhotoLiveButton"));
    button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    button->setFixedSize(76, 36);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    button->hide();
    return button;
}

void MainWindow::playMotionPhoto()
{
}

void MainWindow::returnToMotionPhoto()
{
}

void MainWindow::resetMotionPhoto()
{
}

void MainWindow::syncMotionPhotoUi()
{
}

void MainWindow::updateMotionPhotoFrameDimension()
{
}

bool MainWindow::shownPhotoHasMotionVideo() const
{
    return m_motionPhoto.hasMotionVideo();
}
