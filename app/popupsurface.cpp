#include "app/popupsurface.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

namespace popup_surface {
namespace {

int &forcedAnswer()
{
    static int answer = -1;
    return answer;
}

// A connection of its own to the X server, opened on first use and kept for the run: the toolkit's
// connection is not reachable through public interfaces. Null when the display cannot be reached.
xcb_connection_t *xConnection(int *screenNumber)
{
    static int screen = 0;
    static xcb_connection_t *connection = [] {
        xcb_connection_t *opened = xcb_connect(nullptr, &screen);
        if (xcb_connection_has_error(opened)) {
            xcb_disconnect(opened);
            return static_cast<xcb_connection_t *>(nullptr);
        }
        return opened;
    }();
    *screenNumber = screen;
    return connection;
}

// A compositing manager announces itself by owning the selection "_NET_WM_CM_S<screen>".
bool compositingManagerRuns()
{
    int screen = 0;
    xcb_connection_t *connection = xConnection(&screen);
    if (!connection)
        return false;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    if (selection == XCB_ATOM_NONE)
        return false;   // never interned: nobody ever owned it
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    if (!owner)
        return false;
    const bool owned = owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return owned;
}

} // namespace

bool translucencyAvailable()
{
    if (forcedAnswer() >= 0)
        return forcedAnswer() == 1;
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    return compositingManagerRuns();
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
    forcedAnswer() = available < 0 ? -1 : (available ? 1 : 0);
}

} // namespace popup_surface
