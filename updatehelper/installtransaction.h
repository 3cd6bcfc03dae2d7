#pragma once

#include "updatehelper/helpersettings.h"

#include <QString>

namespace macupdate {

// The eight arguments of an install as the application passes them.
struct InstallRequest {
    QString target;       // the installed bundle
    QString staged;       // the staged new bundle in the download's cache folder
    QString processId;    // the application's process identifier, decimal
    QString version;
    QString build;
    QString transaction;  // the transaction folder
    QString team;         // the signing team identifier
    bool relaunch = true;
};

// Re-verifies and stages the update beside the target, waits for the application to end, swaps the bundles under
// the journal and either relaunches the new version and waits for its health record or leaves completion to its
// next start. The exit code: 0 done (or awaiting the next start), 1 refused, called off, failed or rolled back.
int runInstall(const InstallRequest &request, const HelperSettings &settings);

} // namespace macupdate
