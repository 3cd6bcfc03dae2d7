#pragma once

// What a toast must be to be read: shown, inside its window, and with every line of its text inside the toast.

#include "mainwindow/mainwindow.h"

#include <QFontMetrics>
#include <QLabel>
#include <QStringList>

namespace toast_test {

// What keeps the window's toast from being read whole; empty when nothing does.
inline QStringList problems(const MainWindow &window)
{
    QStringList found;
    const QLabel *toast = window.toastLabel();
    if (!toast->isVisible())
        return {QStringLiteral("the toast is not shown")};
    if (!window.rect().contains(toast->geometry())) {
        found << QStringLiteral("toast at %1,%2 %3x%4 outside the %5x%6 window")
                     .arg(toast->x()).arg(toast->y()).arg(toast->width()).arg(toast->height())
                     .arg(window.width()).arg(window.height());
    }
    // The label draws its text wrapped into its contents: what that needs must fit there. Measured as the
    // label measures itself, from the top left (centring would only round).
    const QRect contents = toast->contentsRect();
    const QRect needed = QFontMetrics(toast->font())
                             .boundingRect(QRect(0, 0, contents.width(), 100000),
                                           Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, toast->text());
    if (needed.width() > contents.width() || needed.height() > contents.height()) {
        found << QStringLiteral("the text needs %1x%2, the toast has %3x%4")
                     .arg(needed.width()).arg(needed.height()).arg(contents.width()).arg(contents.height());
    }
    return found;
}

} // namespace toast_test
