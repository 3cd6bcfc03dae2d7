#include "app/framelessdialogshell.h"

#include "app/framelessdialogtitlebar.h"
#include "app/macwindowchrome.h"
#include "app/viewertheme.h"

#include <QDialog>
#include <QFrame>
#include <QIcon>
#include <QVBoxLayout>

QVBoxLayout *buildFramelessDialogShell(QDialog *dialog, const QString &title, const QString &darkSheet,
                                       const QMargins &contentMargins, int contentSpacing)
{
    dialog->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                           | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    dialog->setWindowIcon(QIcon(QStringLiteral(":/branding/app.png")));
    viewer_theme::applyStyle(dialog, darkSheet);

    auto *outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *frame = new QFrame(dialog);
    frame->setObjectName(QStringLiteral("settingsWindowFrame"));
    outer->addWidget(frame);
    auto *inner = new QVBoxLayout(frame);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    auto *titleBar = new FramelessDialogTitleBar(dialog, title);
    inner->addWidget(titleBar);
    auto *content = new QWidget(frame);
    content->setObjectName(QStringLiteral("settingsDialogContent"));
    inner->addWidget(content, 1);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(contentMargins);
    column->setSpacing(contentSpacing);
    // The native buttons are kept inside the title bar, sized as the dialog is now.
    mac_window_chrome::configure(dialog->winId(), QRect(0, 0, dialog->width(), titleBar->height()));
    return column;
}
