#pragma once

#include <QPointer>
#include <QPushButton>
#include <QToolButton>

// The title bar's update button. It stays hidden until the update service offers a version.
class UpdateTitleButton : public QPushButton
{
public:
    class DismissButton : public QToolButton
    {
    public:
        explicit DismissButton(QWidget *parent)
            : QToolButton(parent)
        {
        }
    };

    explicit UpdateTitleButton(QWidget *parent);

    DismissButton *dismissButton() const { return m_dismissButton; }

private:
    QPointer<DismissButton> m_dismissButton;
};
