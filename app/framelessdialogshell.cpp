/*
 * Builds the window the dark dialogs share and works out a height that fits the screen. The caller
 * joins its rules with framelessDialogSheet(), passes the sheet to buildFramelessDialogShell() and
 * fills the column it returns. The object names set here must match the selectors in the shared
 * rules, or the frame and content lose their look.
 */
#include "app/framelessdialogshell.h"

#include "app/framelessdialogtitlebar.h"
#include "app/macwindowchrome.h"
#include "app/viewertheme.h"

#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QVBoxLayout>

QString framelessDialogSheet(const char *dialogRules, const char *contentRules)
{
    static const char shellRules[] =
    "QFrame#settingsWindowFrame { background: #242424; border: 0; }"
    "QWidget#settingsDialogContent { background: transparent; }"
    "QWidget#settingsTitleBar { background: #3b3b3d; border-bottom: 1px solid #343434; }"
    "QLabel#settingsTitleIcon { background: transparent; }"
    "QLabel#settingsWindowTitle { color: #eeeeee; font-size: 13px; font-weight: 600; }"
    "QPushButton#settingsTitleCloseButton { background: transparent; border: 0; color: #eeeeee; font-size: 16px; }"
    "QPushButton#settingsTitleCloseButton:hover { background: #e81123; color: white; }";
    // Between rules of equal specificity the later one wins, so content rules can override the
    // shared ones, and those the dialog's.
    return QString::fromLatin1(dialogRules) + QLatin1String(shellRules) + QString::fromLatin1(contentRules);
}

QVBoxLayout *buildFramelessDialogShell(QDialog *dialog, const QString &title, const QString &darkSheet,
                                       const QMargins &contentMargins, int contentSpacing)
{
    // This replaces all the window flags, and changing them hides a visible window, so the shell
    // is built before the dialog is shown and before winId() is asked for below.
    dialog->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                           | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    dialog->setWindowIcon(QIcon(QStringLiteral(":/branding/app.png")));
    viewer_theme::applyStyle(dialog, darkSheet);

    // The dialog must not have a layout yet: Qt refuses a second one.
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
    // Adding the bar makes the frame its parent; it still reaches the dialog through the pointer
    // given to its constructor.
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

int fittedDialogHeight(int preferred, int availableHeight)
{
    // A preferred 700 on a screen with 600 available becomes 540; with 1000 available it stays
    // 700.
    return availableHeight > 0 ? qMin(preferred, availableHeight - 60) : preferred;
}

int availableScreenHeight(const QWidget *widget)
{
    const QWidget *window = widget ? widget->window() : nullptr;
    const QScreen *screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // fittedDialogHeight() reads the 0 as unknown and keeps the preferred height.
    return screen ? screen->availableGeometry().height() : 0;
}
