#pragma once

#include <QSettings>
#include <QString>

#include <functional>

// The settings file as the program writes it: a settings object whose changes wait for an explicit sync, and
// the one check after a write that tells the user when the file cannot be written. GUI thread only.
namespace settings_store {

// A settings object whose changes reach the file only through sync() (or when it is destroyed). A plain
// QSettings rewrites its whole file on the next turn of the event loop after every change; for a value that
// changes with each keystroke that is a file rewrite per key. Changes are visible at once to every other
// settings object of the program, as with a plain one.
class BatchedSettings : public QSettings
{
public:
    using QSettings::QSettings;

protected:
    bool event(QEvent *event) override;
};

// Writes what settings holds to its file. True when the file was written; else false, and the first failure
// of the run is told to the user (once: later failures only go to the log), naming the file and the reason.
bool sync(QSettings &settings);

// Why the settings file cannot be written, in the interface language ("a folder is in its place", "it is
// locked against changes", …); empty when nothing is found in the way.
QString unwritableReason(const QString &file);
// The text that tells the user.
QString cannotSaveText(const QString &file, const QString &reason);

// Where the user is told: by default a message dialog over the active window, opened from the event loop.
// Tests replace it; it is called from the event loop as the dialog would be, with the heading and the text.
// An empty function restores the default. Also forgets whether this run has told already.
using Reporter = std::function<void(const QString &heading, const QString &text)>;
void setReporterForTest(Reporter reporter);

} // namespace settings_store
