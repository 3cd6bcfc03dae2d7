#pragma once

#include <QString>

// Where both programs keep the update program's results and transaction folders. The update program compares
// paths with this one as strings, so both must build it the same way.
namespace macupdate {

// "<XDG_DATA_HOME>/OrvexUpdater", with "$HOME/.local/share" when XDG_DATA_HOME is unset, empty or relative (the
// XDG rule); cleaned, links not resolved.
QString updaterRoot();

} // namespace macupdate
