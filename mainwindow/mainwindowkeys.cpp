/*
 * Turns key events into viewer commands and tracks whether a step key is being held. Keys arrive
 * by two routes: as events, through eventFilter or keyPressEvent, and as activated QShortcut
 * objects, through runShortcut. The event route asks one ordered key map for an action and then
 * performs it; the shortcut route asks the same map first while a video, an animation or a motion
 * photo shows, and otherwise runs its own lambda. The bindings therefore exist twice, and a
 * changed key usually has to be changed in both places. The event filter also handles title bar
 * clicks and canvas size changes.
 */
#include "mainwindow/mainwindow.h"

#include "app/macwindowchrome.h"
#include "viewer/imagepreviewlabel.h"
#include "viewer/imagethumbnaillist.h"
#include "viewer/imageviewertoolbar.h"
#include "viewer/imageviewerwidget.h"
#include "viewer/videoplayerwidget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QStackedWidget>

namespace {

// Compares the whole modifier set instead of testing one bit, so any extra modifier makes it fail:
// Ctrl+Shift is not Ctrl, and a press carrying Qt's keypad flag is not NoModifier.
bool exactly(Qt::KeyboardModifiers modifiers, Qt::KeyboardModifiers wanted)
{
    return modifiers == wanted;
}

// Tells performViewerKeyAction whether to refresh the player's full-screen state afterwards. The
// default branch hides an omission from the compiler, so a new video action has to be added here
// by hand.
bool isVideoKeyAction(ViewerKeyAction action)
{
    switch (action) {
    case ViewerKeyAction::VideoSeekBack:
    case ViewerKeyAction::VideoSeekForward:
    case ViewerKeyAction::VideoTogglePlayback:
    case ViewerKeyAction::VideoFit:
    case ViewerKeyAction::VideoActualSize:
    case ViewerKeyAction::VideoToggleMuted:
    case ViewerKeyAction::VideoEscape:
    case ViewerKeyAction::VideoFullScreen:
        return true;
    default:
        return false;
    }
}

} // namespace

// The first match wins, so the order of the tests is the priority. Plain Space, for example, means
// ToggleAnimation with an animation loaded, else MotionSpace on a motion photo outside the video
// page, else VideoTogglePlayback on the video page, and Next only when none of these apply. The
// result depends on the arguments alone; nothing is performed here.
ViewerKeyAction MainWindow::viewerKeyAction(const ViewerKeyContext &context, int key, Qt::KeyboardModifiers modifiers)
{
    const bool none = exactly(modifiers, Qt::NoModifier);
    const bool shiftOnly = exactly(modifiers, Qt::ShiftModifier);
    const bool ctrlOnly = exactly(modifiers, Qt::ControlModifier);
    const bool ctrlShift = exactly(modifiers, Qt::ControlModifier | Qt::ShiftModifier);

    // A playing medium on the viewer page takes Space (and Escape while a motion video is up).
    if (context.animation && none && key == Qt::Key_Space)
        return ViewerKeyAction::ToggleAnimation;
    // On the video page Space must fall through to the block below, where it toggles the player
    // directly.
    if (context.motionPhoto && !context.videoPage && none && key == Qt::Key_Space)
        return ViewerKeyAction::MotionSpace;
    // Tested before the video block, so Escape leaves a motion video for its photo instead of
    // becoming VideoEscape.
    if (context.motionBusy && none && key == Qt::Key_Escape)
        return ViewerKeyAction::MotionReturn;

    // Only keys with a meaning of their own for video return from this block. The rest fall
    // through to the shared bindings, so plain Right still steps to the next file and Delete still
    // deletes.
    if (context.videoPage) {
        if (shiftOnly && key == Qt::Key_Left)
            return ViewerKeyAction::VideoSeekBack;
        if (shiftOnly && key == Qt::Key_Right)
            return ViewerKeyAction::VideoSeekForward;
        if (none) {
            switch (key) {
            case Qt::Key_Space:
                return ViewerKeyAction::VideoTogglePlayback;
            case Qt::Key_0:
            case Qt::Key_F:
                return ViewerKeyAction::VideoFit;
            case Qt::Key_1:
                return ViewerKeyAction::VideoActualSize;
            case Qt::Key_M:
                return ViewerKeyAction::VideoToggleMuted;
            case Qt::Key_Escape:
                return ViewerKeyAction::VideoEscape;
            case Qt::Key_F11:
                return ViewerKeyAction::VideoFullScreen;
            default:
                break;
            }
        }
    }

    // Renaming is withheld on the video page, while deleting below needs only a current file.
    if (none && key == Qt::Key_F2 && context.hasMedium && !context.videoPage)
        return ViewerKeyAction::Rename;
    if (none && key == Qt::Key_Delete && context.hasMedium)
        return ViewerKeyAction::Delete;
    if (key == Qt::Key_O && (ctrlOnly || ctrlShift))
        return ViewerKeyAction::Open;
    // A temporary event, never sent, lets Qt compare the key with the platform's own bindings for
    // Copy and Select All instead of a fixed combination.
    QKeyEvent probe(QEvent::KeyPress, key, modifiers);
    if (probe.matches(QKeySequence::Copy))
        return ViewerKeyAction::Copy;
    if (probe.matches(QKeySequence::SelectAll))
        return ViewerKeyAction::SelectAll;
    // Space and Escape get here only after the animation, motion photo and video tests above have
    // passed them over.
    if (none) {
        switch (key) {
        case Qt::Key_Space:
        case Qt::Key_BracketRight:
        case Qt::Key_Right:
        case Qt::Key_PageDown:
            return ViewerKeyAction::Next;
        case Qt::Key_Escape:
            return ViewerKeyAction::ClearSelection;
        case Qt::Key_Home:
            return ViewerKeyAction::First;
        case Qt::Key_End:
            return ViewerKeyAction::Last;
        case Qt::Key_Left:
        case Qt::Key_PageUp:
        case Qt::Key_BracketLeft:
            return ViewerKeyAction::Previous;
        default:
            break;
        }
    }
    if (shiftOnly && key == Qt::Key_Space)
        return ViewerKeyAction::Previous;
    // Zoom keys work with or without Ctrl. Shift is not accepted, so on layouts where plus is
    // Shift and equals, the unshifted equals key does the zooming in.
    if (none || ctrlOnly) {
        if (key == Qt::Key_Equal || key == Qt::Key_Plus)
            return ViewerKeyAction::ZoomIn;
        if (key == Qt::Key_0)
            return ViewerKeyAction::Fit;
        if (key == Qt::Key_Minus)
            return ViewerKeyAction::ZoomOut;
    }
    // On the video page 1, F and F11 have already been taken above, so these meanings of them
    // apply to images.
    if (none) {
        switch (key) {
        case Qt::Key_Comma:
            return ViewerKeyAction::RotateLeft;
        case Qt::Key_Period:
            return ViewerKeyAction::RotateRight;
        case Qt::Key_1:
            return ViewerKeyAction::ActualSize;
        case Qt::Key_F:
            return ViewerKeyAction::Fit;
        case Qt::Key_T:
            return ViewerKeyAction::ToggleThumbnails;
        case Qt::Key_F11:
            return ViewerKeyAction::FullScreen;
        default:
            break;
        }
    }
    return ViewerKeyAction::None;
}

// Keeps the key map away from dialogs, menus and text being typed. With no focus widget both casts
// give null, which leaves the gates open.
bool MainWindow::keyMapGatesOpen() const
{
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    QWidget *focus = QApplication::focusWidget();
    return !qobject_cast<QLineEdit *>(focus) && !qobject_cast<QPlainTextEdit *>(focus);
}

// Takes a fresh snapshot for each key, so the map judges the state at the moment of the press.
ViewerKeyContext MainWindow::viewerKeyContext() const
{
    ViewerKeyContext context;
    context.videoPage = isVideoMode();
    context.animation = m_imageMovie != nullptr;
    context.motionPhoto = m_motionPhoto.hasMotionVideo();
    // Preparing counts as busy too, so Escape can call off a motion video before it has begun to
    // play.
    context.motionBusy = m_motionPhotoActive || m_motionPhotoPreparing;
    context.hasMedium = !m_currentPath.isEmpty();
    return context;
}

// Returns true when the key was used. On false the caller has to pass the event on, as
// keyPressEvent and eventFilter do, or run its own action, as runShortcut does.
bool MainWindow::handleViewerShortcut(QKeyEvent *event)
{
    if (!event || !keyMapGatesOpen())
        return false;
    // While editing, the editor alone decides; a key it declines is not offered to the viewer map.
    if (isEditing())
        return handleEditorKey(event);
    const ViewerKeyAction action = viewerKeyAction(viewerKeyContext(), event->key(), event->modifiers());
    if (action == ViewerKeyAction::None)
        return false;
    performViewerKeyAction(action);
    event->accept();
    return true;
}

// Carries out what viewerKeyAction chose. The video actions are chosen only with videoPage set,
// and their branches count on the player existing then; the image actions check the canvas, which
// may be null.
void MainWindow::performViewerKeyAction(ViewerKeyAction action)
{
    ImagePreviewLabel *preview = canvas();
    switch (action) {
    case ViewerKeyAction::None:
        return;
    case ViewerKeyAction::ToggleAnimation:
        toggleImageAnimation();
        break;
    case ViewerKeyAction::MotionSpace:
        // With the motion video already up, Space pauses or resumes it; otherwise it starts it.
        // The controls are brought into line after either.
        if (m_motionPhotoActive && m_videoPlayer)
            m_videoPlayer->togglePlayback();
        else
            playMotionPhoto();
        syncMotionPhotoUi();
        break;
    case ViewerKeyAction::MotionReturn:
        returnToMotionPhoto();
        break;
    case ViewerKeyAction::VideoSeekBack:
        // The offset is in milliseconds, so one press moves five seconds back.
        m_videoPlayer->seekBy(-5000);
        break;
    case ViewerKeyAction::VideoSeekForward:
        m_videoPlayer->seekBy(5000);
        break;
    case ViewerKeyAction::VideoTogglePlayback:
        m_videoPlayer->togglePlayback();
        break;
    case ViewerKeyAction::VideoFit:
        m_videoPlayer->setFitToWindow(true);
        break;
    case ViewerKeyAction::VideoActualSize:
        m_videoPlayer->setFitToWindow(false);
        break;
    case ViewerKeyAction::VideoToggleMuted:
        m_videoPlayer->toggleMuted();
        break;
    case ViewerKeyAction::VideoEscape:
        // Escape first leaves full screen, then pauses.
        if (isFullScreen())
            showNormal();
        else if (m_videoPlayer->isPlaying())
            m_videoPlayer->togglePlayback();
        break;
    case ViewerKeyAction::VideoFullScreen:
    case ViewerKeyAction::FullScreen:
        toggleFullScreen();
        break;
    case ViewerKeyAction::Open:
        openWithDialog();
        break;
    case ViewerKeyAction::SelectAll:
        if (preview)
            preview->selectAllText();
        break;
    case ViewerKeyAction::Next:
        openAdjacentImage(1);
        break;
    case ViewerKeyAction::Previous:
        openAdjacentImage(-1);
        break;
    case ViewerKeyAction::ClearSelection:
        if (preview)
            preview->clearSelection();
        // Runs even without a canvas, so Escape closes the panel in that case too.
        closeAssistantPanel();
        break;
    case ViewerKeyAction::First:
        // constFirst and constLast need a non-empty list, hence the check here and for Last.
        if (!m_imageFiles.isEmpty())
            openImageFile(m_imageFiles.constFirst(), false);
        break;
    case ViewerKeyAction::Last:
        if (!m_imageFiles.isEmpty())
            openImageFile(m_imageFiles.constLast(), false);
        break;
    case ViewerKeyAction::ZoomIn:
        if (preview)
            preview->zoomIn();
        break;
    case ViewerKeyAction::ZoomOut:
        if (preview)
            preview->zoomOut();
        break;
    case ViewerKeyAction::Fit:
        if (preview)
            preview->fitToWindow();
        break;
    case ViewerKeyAction::ActualSize:
        if (preview)
            preview->actualSize();
        break;
    case ViewerKeyAction::RotateLeft:
        if (preview)
            preview->rotateLeft();
        break;
    case ViewerKeyAction::RotateRight:
        if (preview)
            preview->rotateRight();
        break;
    case ViewerKeyAction::ToggleThumbnails:
        toggleThumbnailStrip();
        break;
    case ViewerKeyAction::Rename:
        renameCurrentFile();
        break;
    case ViewerKeyAction::Delete:
        deleteCurrentFile();
        break;
    case ViewerKeyAction::Copy:
        copyCurrentSelectionOrImage();
        break;
    }
    // VideoEscape and VideoFullScreen may just have changed the window, so the player is told the
    // resulting state. After Escape in full screen, for example, showNormal has run and the player
    // receives false.
    if (isVideoKeyAction(action) && m_videoPlayer)
        m_videoPlayer->setFullScreenState(isFullScreen());
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    if (!handleViewerShortcut(event))
        QWidget::keyPressEvent(event);
}

// Returning true swallows an event, and the order matters: step keys are noted before the key map
// is asked, because a press the map uses ends here and would otherwise go unnoted.
bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The canvas's size or screen decides how large motion frames are decoded; the event goes on.
    if (watched == canvas() && (event->type() == QEvent::Resize || event->type() == QEvent::ScreenChangeInternal))
        updateMotionPhotoFrameDimension();
    // The bare title bar moves and maximises the window.
    if (watched == m_titleBar) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            if (isMaximized())
                showNormal();
            else
                showMaximized();
            return true;
        }
        // Only the left button starts a drag; other presses on the title bar continue to the
        // normal handling.
        if (event->type() == QEvent::MouseButtonPress
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            mac_window_chrome::beginDrag(winId());
            return true;
        }
    }
    // Whether a step key is being held is read from every key event of this window, also from the override
    // query the shortcut map sends before a shortcut fires (the press itself then never arrives).
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease
         || event->type() == QEvent::ShortcutOverride)
        && watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == this)
        noteStepKeyEvent(static_cast<QKeyEvent *>(event));
    // A key held while the window loses the focus is let go somewhere else.
    if (event->type() == QEvent::WindowDeactivate && watched == this && m_stepKeyRepeating) {
        // Cleared before landing, so a release that still arrives later does not land a second
        // time.
        m_stepKeyRepeating = false;
        landOnCurrentImage();
    }
    // Keys typed anywhere in this window reach the key map first while the window is active.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        // A press the map uses stops here and never reaches the focused widget; a declined one
        // goes on to it as usual.
        if (widget->window() == this && QApplication::activeWindow() == this
            && handleViewerShortcut(static_cast<QKeyEvent *>(event)))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// A step key held down repeats as presses marked auto-repeat (each with a matching release); the last release
// is not marked. The toolkit marks a repeat only when it finds the repeat's press already queued behind its
// release, so a press stamped with the very time of the release before it is a repeat as well; any other
// press is a new, separate step.
void MainWindow::noteStepKeyEvent(const QKeyEvent *event)
{
    // These are the keys that step through the files. Home and End jump once and are not tracked.
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Left:
    case Qt::Key_BracketRight:
    case Qt::Key_BracketLeft:
    case Qt::Key_Space:
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
        break;
    default:
        return;
    }
    // Covers both the override query and the press. Both carry the same timestamp, so judging one
    // keystroke twice gives the same answer. A stored release time of 0 means none is known, which
    // keeps events without a timestamp from passing as repeats.
    if (event->type() != QEvent::KeyRelease) {
        m_stepKeyRepeating = event->isAutoRepeat()
            || (m_stepKeyReleaseTime != 0 && event->timestamp() == m_stepKeyReleaseTime);
        return;
    }
    // A marked release sits in the middle of a hold, with another press to follow, so it neither
    // ends the run nor sets the release time.
    if (event->isAutoRepeat())
        return;
    // Stored for every unmarked release, because the next press is compared with it. A release at
    // 5000 followed by a press at 5000 counts as a repeat; a press at 5080 is a new step. Landing
    // happens only after a run of repeats, not after a single tap.
    m_stepKeyReleaseTime = event->timestamp();
    if (m_stepKeyRepeating) {
        m_stepKeyRepeating = false;
        landOnCurrentImage();
    }
}

// Entry point of every QShortcut made in setupViewerShortcuts. It does nothing under a dialog or
// popup or while editing, so the shortcuts cannot act behind those.
void MainWindow::runShortcut(const QKeySequence &sequence, const std::function<void()> &action)
{
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget() || isEditing())
        return;
    // While a video, an animation or a motion photo shows, a single key means what the key map says.
    if ((isVideoMode() || m_imageMovie || m_motionPhoto.hasMotionVideo()) && sequence.count() == 1) {
        // One int packs the key and its modifiers, and the mask separates them. Shift+Left is
        // 0x03000012, which splits into the key 0x01000012 and the Shift bit 0x02000000.
        const int combination = sequence[0];
        const auto key = combination & ~int(Qt::KeyboardModifierMask);
        const auto modifiers = Qt::KeyboardModifiers(combination & int(Qt::KeyboardModifierMask));
        // Handed straight to the map and not posted, so the event filter does not see it and the
        // held-key state stays untouched.
        QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), false, 1);
        if (handleViewerShortcut(&event))
            return;
    }
    // Reached for ordinary images, and also for media when the map has no use for the key.
    action();
}

// Registers the window's shortcuts. F2 and Delete are absent, so renaming and deleting by key go
// through the event route alone.
void MainWindow::setupViewerShortcuts()
{
    // Makes one QShortcut per sequence, owned by the window. Each keeps its own sequence, since
    // runShortcut needs it to rebuild the key press.
    const auto add = [this](const QList<QKeySequence> &sequences, const std::function<void()> &action) {
        for (const QKeySequence &sequence : sequences) {
            auto *shortcut = new QShortcut(sequence, this, nullptr, nullptr, Qt::WindowShortcut);
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, this, [this, sequence, action] { runShortcut(sequence, action); });
        }
    };
    // Looks up the canvas when the shortcut fires, not when it is registered, so a canvas that is
    // absent or replaced later is handled.
    const auto onCanvas = [this](void (ImagePreviewLabel::*member)()) {
        return [this, member] {
            if (ImagePreviewLabel *preview = canvas())
                (preview->*member)();
        };
    };
    const auto key = [](int combination) { return QKeySequence(combination); };

    // Settings and Close have no entry in the key map. With a video showing, the map returns None
    // for them and runShortcut falls through to these lambdas.
    add({key(Qt::CTRL | Qt::Key_Comma)}, [this] { showSettingsDialog(false, false); });
    add({QKeySequence(QKeySequence::Close)}, [this] { close(); });
    add({key(Qt::CTRL | Qt::Key_O), key(Qt::CTRL | Qt::SHIFT | Qt::Key_O)}, [this] { openWithDialog(); });
    add({QKeySequence(QKeySequence::Copy)}, [this] { copyCurrentSelectionOrImage(); });
    add({QKeySequence(QKeySequence::SelectAll)}, onCanvas(&ImagePreviewLabel::selectAllText));
    add({key(Qt::Key_Escape)}, [this] {
        if (ImagePreviewLabel *preview = canvas())
            preview->clearSelection();
        closeAssistantPanel();
    });
    // The lambda covers ordinary images; with an animation or a video showing, runShortcut lets
    // the map turn Space into play or pause first.
    add({key(Qt::Key_Right), key(Qt::Key_BracketRight), key(Qt::Key_Space), key(Qt::Key_PageDown)},
        [this] { openAdjacentImage(1); });
    add({key(Qt::Key_Left), key(Qt::Key_BracketLeft), key(Qt::SHIFT | Qt::Key_Space), key(Qt::Key_PageUp)},
        [this] { openAdjacentImage(-1); });
    add({key(Qt::Key_Home)}, [this] {
        if (!m_imageFiles.isEmpty())
            openImageFile(m_imageFiles.constFirst(), false);
    });
    add({key(Qt::Key_End)}, [this] {
        if (!m_imageFiles.isEmpty())
            openImageFile(m_imageFiles.constLast(), false);
    });
    // No action of their own: in video mode the key map turns them into the five-second seek.
    add({key(Qt::SHIFT | Qt::Key_Left), key(Qt::SHIFT | Qt::Key_Right)}, [] {});
    add({key(Qt::Key_Plus), key(Qt::Key_Equal), key(Qt::CTRL | Qt::Key_Plus), key(Qt::CTRL | Qt::Key_Equal)},
        onCanvas(&ImagePreviewLabel::zoomIn));
    add({key(Qt::Key_Minus), key(Qt::CTRL | Qt::Key_Minus)}, onCanvas(&ImagePreviewLabel::zoomOut));
    add({key(Qt::Key_0), key(Qt::CTRL | Qt::Key_0), key(Qt::Key_F)}, onCanvas(&ImagePreviewLabel::fitToWindow));
    add({key(Qt::Key_1)}, onCanvas(&ImagePreviewLabel::actualSize));
    add({key(Qt::Key_Comma)}, onCanvas(&ImagePreviewLabel::rotateLeft));
    add({key(Qt::Key_Period)}, onCanvas(&ImagePreviewLabel::rotateRight));
    add({key(Qt::Key_T)}, [this] { toggleThumbnailStrip(); });
    // On the video page the map picks VideoFullScreen instead, which also updates the player's
    // full-screen state.
    add({key(Qt::Key_F11)}, [this] { toggleFullScreen(); });
}

// Changes the window only; telling the player about it is left to performViewerKeyAction.
void MainWindow::toggleFullScreen()
{
    if (isFullScreen())
        showNormal();
    else
        showFullScreen();
}
