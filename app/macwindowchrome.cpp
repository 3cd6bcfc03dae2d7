// Every platform decision of the window chrome lives in this file.
//
// On macOS the native frame is kept and made transparent so the system's window buttons sit in the program's
// own title bar. That layer is AppKit code; this build targets Linux, where the window manager draws its own
// frame and buttons, so the window functions below stop at their platform check, except keeping a window on
// top, which the window manager's stays-on-top hint does without re-creating the window. The floating video
// controls are kept above the video window with the window manager's transient-for relation in place of
// AppKit's child windows. The services that do not need a native window work here for real: the system
// appearance comes from the freedesktop desktop portal, the open dialog is Qt's own file dialog, and the
// after-launch hook waits for the event loop. Whether a compositor shows transparent window parts is asked of
// the X server on X11 (the owner of the screen's compositing-manager selection).

#include "app/macwindowchrome.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <optional>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

bool onCocoa()
{
    return QGuiApplication::platformName() == QLatin1String("cocoa");
}

// A portal that is activatable but slow to start must not hold the GUI thread for long.
constexpr int kPortalTimeoutMs = 1000;

// The portal's "color-scheme": 0 no preference, 1 prefers dark, 2 prefers light. ReadOne is the current
// method; older portals only have Read, which wraps the value in one more variant.
std::optional<uint> portalColorScheme()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    for (const char *method : {"ReadOne", "Read"}) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Settings"), QString::fromLatin1(method));
        call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
        const QDBusMessage reply = bus.call(call, QDBus::Block, kPortalTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            const QString error = reply.errorName();
            if (error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
                || error == QLatin1String("org.freedesktop.DBus.Error.NoReply")
                || error == QLatin1String("org.freedesktop.DBus.Error.Timeout"))
                return std::nullopt;   // no portal: the older method will not answer either
            continue;
        }
        QVariant value = reply.arguments().constFirst();
        while (value.userType() == qMetaTypeId<QDBusVariant>())
            value = value.value<QDBusVariant>().variant();
        bool ok = false;
        const uint scheme = value.toUInt(&ok);
        if (ok)
            return scheme;
        return std::nullopt;
    }
    return std::nullopt;
}

bool paletteIsDark()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

// Qt's file dialog chooses either files or folders. Here the Open button also takes a selected folder,
// while a double click still enters it, so one dialog serves both.
class FileOrFolderDialog : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        const QStringList chosen = selectedFiles();
        if (chosen.size() == 1 && QFileInfo(chosen.constFirst()).isDir()) {
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }
};

// Whether a compositing manager owns the X screen, asked over a connection of our own (the one Qt holds is
// not reachable through its public interface), made on first use and kept for the run.
bool x11CompositorRunning()
{
    static xcb_connection_t *connection = nullptr;
    static xcb_atom_t selection = XCB_NONE;
    static bool tried = false;
    if (!tried) {
        tried = true;
        int screen = 0;
        const QByteArray display = qgetenv("DISPLAY");
        connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screen);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            connection = nullptr;
            return false;
        }
        const QByteArray name = QByteArrayLiteral("_NET_WM_CM_S") + QByteArray::number(screen);
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()), nullptr);
        if (atom)
            selection = atom->atom;
        std::free(atom);
    }
    if (!connection || selection == XCB_NONE || xcb_connection_has_error(connection))
        return false;
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool running = owner && owner->owner != XCB_NONE;
    std::free(owner);
    return running;
}

// The window with this identifier among the windows that already have a native window.
QWindow *createdWindow(WId id)
{
    if (!id)
        return nullptr;
    const QWindowList windows = QGuiApplication::allWindows();
    for (QWindow *window : windows) {
        if (window->handle() && window->winId() == id)
            return window;
    }
    return nullptr;
}

bool platformStacksWindows()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

QString translated(const char *text)
{
    return QCoreApplication::translate("MacWindowChrome", text);
}

} // namespace

namespace mac_window_chrome {

void configure(WId window, const QRect &titleBar)
{
    Q_UNUSED(window);
    Q_UNUSED(titleBar);
    if (!onCocoa())
        return;
}

void refreshTitlebarAppearance(WId window)
{
    Q_UNUSED(window);
    if (!onCocoa())
        return;
}

void beginDrag(WId window)
{
    Q_UNUSED(window);
    if (!onCocoa())
        return;
}

void setAlwaysOnTop(WId window, bool onTop)
{
    if (onCocoa() || !window)
        return;
    // Elsewhere the window manager keeps a window above others by its stays-on-top hint. The hint goes to the
    // window that exists: QWidget::setWindowFlag would destroy and rebuild the native window, and a native
    // child drawing into it (the video surface) would go on drawing into the destroyed one. Set on a created
    // window, the platform passes the change to the window manager as a state change (on X11 the EWMH
    // "above" state), and the widget keeps the same flags for when it is created again.
    const QWidgetList topLevels = QApplication::topLevelWidgets();
    for (QWidget *widget : topLevels) {
        if (widget->internalWinId() != window)
            continue;
        const Qt::WindowFlags current = widget->windowFlags();
        if (current.testFlag(Qt::WindowStaysOnTopHint) == onTop)
            return;
        const Qt::WindowFlags flags = onTop ? current | Qt::WindowStaysOnTopHint : current & ~Qt::WindowStaysOnTopHint;
        widget->overrideWindowFlags(flags);
        if (QWindow *handle = widget->windowHandle())
            handle->setFlags(flags);
        return;
    }
}

bool windowTransparencyComposited()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("cocoa") || platform == QLatin1String("windows")
        || platform.startsWith(QLatin1String("wayland")))
        return true;
    if (platform == QLatin1String("xcb"))
        return x11CompositorRunning();
    return false;
}

namespace {

QtMessageHandler g_nextLogHandler = nullptr;

void dropWindowManagerRaces(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && qstrcmp(context.category, "qt.qpa.xcb") == 0 && isWindowManagerRace(message))
        return;
    // Qt hands back its own default handler when none was installed before.
    g_nextLogHandler(type, context, message);
}

} // namespace

bool isWindowManagerRace(const QString &message)
{
    return message.contains(QLatin1String("XCB error: 3 (BadWindow)"))
        && message.contains(QLatin1String("major code: 40 (TranslateCoords)"));
}

void quietWindowManagerRaces()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    g_nextLogHandler = qInstallMessageHandler(dropWindowManagerRaces);
}

bool systemPrefersDark()
{
    if (const std::optional<uint> scheme = portalColorScheme()) {
        if (*scheme == 1)
            return true;
        if (*scheme == 2)
            return false;
    }
    return paletteIsDark();
}

QString openFileOrFolderDialog(const QString &title, const QString &startFolder, const QStringList &extensions,
                               QString *lastFolder)
{
    FileOrFolderDialog dialog(QApplication::activeWindow());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    dialog.setLabelText(QFileDialog::Accept, translated(QT_TRANSLATE_NOOP("MacWindowChrome", "Open")));
    dialog.setLabelText(QFileDialog::Reject, translated(QT_TRANSLATE_NOOP("MacWindowChrome", "Cancel")));
    dialog.setLabelText(QFileDialog::LookIn, translated(QT_TRANSLATE_NOOP("MacWindowChrome", "Look in:")));
    dialog.setLabelText(QFileDialog::FileName, translated(QT_TRANSLATE_NOOP("MacWindowChrome", "Name:")));
    dialog.setLabelText(QFileDialog::FileType, translated(QT_TRANSLATE_NOOP("MacWindowChrome", "Show:")));

    QStringList patterns;
    for (const QString &extension : extensions) {
        const QString suffix = extension.trimmed().toLower();
        if (!suffix.isEmpty())
            patterns.append(QStringLiteral("*.") + suffix);
    }
    if (!patterns.isEmpty()) {
        dialog.setNameFilter(QStringLiteral("%1 (%2)").arg(
            translated(QT_TRANSLATE_NOOP("MacWindowChrome", "Supported files")), patterns.join(QLatin1Char(' '))));
    }
    if (!startFolder.isEmpty() && QFileInfo(startFolder).isDir())
        dialog.setDirectory(startFolder);

    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (lastFolder) {
        const QString folder = dialog.directory().absolutePath();
        if (!folder.isEmpty())
            *lastFolder = folder;
    }
    if (!accepted)
        return QString();
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.constFirst().isEmpty())
        return QString();
    // Links are followed to what they name, as the system's own panel resolves aliases.
    const QFileInfo info(chosen.constFirst());
    const QString resolved = info.canonicalFilePath();
    return resolved.isEmpty() ? info.absoluteFilePath() : resolved;
}

void afterApplicationLaunch(QObject *context, std::function<void()> callback)
{
    if (!context || !callback || !QCoreApplication::instance())
        return;
    // The application has finished launching once its event loop runs; a 0 ms timer fires exactly then,
    // whether the loop is already running or still about to start. The context guards the call.
    QTimer::singleShot(0, context, std::move(callback));
}

} // namespace mac_window_chrome

void macAttachVideoControls(WId videoWindow, WId controlsWindow)
{
    if (onCocoa())
        return;   // AppKit's child windows; that layer is not part of this build
    // Elsewhere the window manager keeps a window above the one it is transient for; the raise puts it back on
    // top among that window's other transients. Platforms without stacking (offscreen, minimal) skip it.
    QWindow *video = createdWindow(videoWindow);
    QWindow *controls = createdWindow(controlsWindow);
    if (!video || !controls || video == controls)
        return;
    if (controls->transientParent() != video)
        controls->setTransientParent(video);
    if (controls->isVisible() && platformStacksWindows())
        controls->raise();
}
