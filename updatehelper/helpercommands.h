#pragma once

#include "updatehelper/helpersettings.h"

#include <QStringList>

namespace macupdate {

// The update program's command line (arguments without the program name): the install in its two modes and
// the commands "--public-key", "--audit-zip", "--verify-bundle", "--verify-update", "--recover" and
// "--complete-install". Returns the exit code: 0 success, 1 refused or failed, 2 usage error or refused path.
int runHelperCommand(const QStringList &arguments, const HelperSettings &settings);

} // namespace macupdate
