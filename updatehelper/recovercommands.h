#pragma once

#include "updatehelper/helpersettings.h"

#include <QString>

namespace macupdate {

// Settles a transaction the install left open. "--complete-install": the new version proved it runs, so the
// backup goes. "--recover": the previous bundle goes back to the target, or an untouched target is recorded as
// "cancelled". Exit codes: 0 settled, 1 a check at run time failed, 2 the folder or journal was refused.
int runCompleteInstall(const QString &transaction, const QString &processId, const HelperSettings &settings);
int runRecover(const QString &transaction, const HelperSettings &settings);

} // namespace macupdate
