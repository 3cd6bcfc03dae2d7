#pragma once

#include <QByteArray>
#include <QString>

// What this build is, as both programs must agree on it: the bundle identity, the build number, the processor
// architecture it was compiled for and the release-signing settings it was configured with.
namespace macupdate {

QString bundleIdentifier();          // "local.quorvelind.viewer"
qint64 buildNumber();                // the CFBundleVersion of this build
QString buildArchitecture();         // "x86_64" or "arm64": the architecture this build runs on
QString platformKey();               // "macos-<architecture>-direct": the release asset this build installs
QByteArray updatePublicKeyBase64();  // the configured update-signing key; empty when none was configured
QString signingTeamIdentifier();     // the configured code-signing team; empty in unsigned builds
// "<version> (<build number>)", as the update program answers "--version": the application checks with it
// that the update program it ships is of its own build.
QString versionText();

} // namespace macupdate
