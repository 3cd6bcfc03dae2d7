/*
 * Decides whether windows can be see-through, from a forced answer or else the platform, and
 * derives popup backgrounds and corner radii from that.
 */
#include "app/popupsurface.h"

#include "app/macwindowchrome.h"

#include <QGuiApplication>
#include <QWidget>

namespace popup_surface {
namespace {

int &forcedAnswer()
{
    static int answer = -1;
    return answer;
}

} // namespace

bool translucencyAvailable()
{
    if (forcedAnswer() >= 0)
        return forcedAnswer() == 1;
    // "xcb" is Qt's X11 platform.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    return mac_window_chrome::windowTransparencyComposited();
}

bool prepare(QWidget *window)
{
    const bool translucent = translucencyAvailable();
    if (window)
        window->setAttribute(Qt::WA_TranslucentBackground, translucent);
    return translucent;
}

int cornerRadius(int rounded)
{
    return translucencyAvailable() ? rounded : 0;
}

void setTranslucencyForTesting(int available)
{
    // Normalises the input: -5 is stored as -1 and 7 as 1.
    forcedAnswer() = available < 0 ? -1 : (available ? 1 : 0);
}

} // namespace popup_surface
