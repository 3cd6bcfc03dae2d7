#pragma once

#include <QString>

#include <functional>

class QWidget;

// A build made for direct distribution asks through "distribution.json" in its Resources folder for an
// installation guide: started from anywhere but an Applications folder, it opens the file-association setup,
// whose text asks the user to move the application into Applications first.

// Whether the packaging file asks for the guide ("installationGuide" is the number 1) and it is not done.
bool macInstallGuideShouldShow(const QString &applicationDirPath, bool done);
// Whether the bundle around applicationDirPath (its Contents/MacOS folder) lies, symbolic links resolved, in
// "/Applications/" or in the home folder's "Applications/". A program outside a bundle is not installed.
bool macInstallGuideIsInstalled(const QString &applicationDirPath, const QString &homePath);
// Once per windowed run: when the guide applies ("onboarding/macFileAssociationsV1" not set), showSetup runs
// 400 ms later if the window is visible then. The main window passes its file-association setup.
void scheduleMacInstallGuide(QWidget *window, const std::function<void()> &showSetup);
