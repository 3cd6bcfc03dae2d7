#pragma once

#include <QList>
#include <QString>

class QWidget;

// What the settings dialog needs of the viewer window that opens it. The window lives above this library,
// so the dialog reaches it only through this interface; every call runs on the GUI thread.
class SettingsOwner
{
public:
    virtual ~SettingsOwner() = default;

    // The window itself: the dialog's parent.
    virtual QWidget *ownerWidget() = 0;
    // The window's keyed texts, translated with its current language; an unknown key returns itself.
    virtual QString uiText(const QString &key) const = 0;
    // The window's UI language code ("zh-CN", "en-US", …).
    virtual QString language() const = 0;
    virtual void setLanguage(const QString &code) = 0;
    // Installs the window's language and re-labels it.
    virtual void applyLanguage() = 0;
    // Applies the process-wide theme mode and accent to the window and its pages.
    virtual void applyThemeMode() = 0;
    // Recomputes the window's page, toolbar states and title.
    virtual void updateUiState(const QString &status = QString()) = 0;
    // Restyles the window's own sheet with the process-wide accent and re-themes the assistant, editor and
    // welcome page, then repaints every widget of the window.
    virtual void applyAccentStyle() = 0;
    // Drops a translated image and aborts a translation in flight.
    virtual void resetImageTranslation() = 0;
    // Follows a change of the same-name pairing switch: empties the preview cache, forgets the thumbnails of
    // the folder's files and lists the open folder again, keeping the current file selected.
    virtual void relistAfterPairingChange() = 0;
    // Whether the window's close was accepted (and it has not opened anything since).
    virtual bool isClosed() const = 0;
    // Every viewer window of the application that is not closed, this one included.
    virtual QList<SettingsOwner *> liveWindows() const = 0;
};
