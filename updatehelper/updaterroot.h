#pragma once

#include <QString>

// Where both programs keep the update program's results and transaction folders. The update program compares
// paths with this one as strings, so both must build it the same way.
namespace macupdate {

// "<XDG_DATA_HOME>/OrvexUpdater", with "$HOME/.local/share" when XDG_DATA_HOME is unset, empty or relative (the
// XDG rule); cleaned, with the links of the data folder resolved (a home reached through /home -> /var/home),
// so that nothing below it needs to be a link.
QString updaterRoot();

// The path with the links of its longest existing leading part resolved and the rest appended as it is: the
// form a root keeps whether or not it has been created yet.
QString resolvedRootPath(const QString &path);

} // namespace macupdate
