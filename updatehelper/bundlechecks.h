#pragma once

#include <QString>

#include <functional>

// The checks that decide whether an application folder may be trusted: intact and this program in the
// expected version (signedBundle), fit to install from an update archive (releaseBundle), and placed where the
// update program may replace it (trustedTarget). Each answers with a bool only.
namespace macupdate {

// A null version, build or architecture skips that check. A non-empty team identifier fails: this platform
// has no identity check that could prove a signing team, so it fails closed.
bool signedBundle(const QString &bundlePath, const QString &teamIdentifier, const QString &version,
                  const QString &build, const QString &architecture);

// signedBundle with this build's architecture.
bool releaseBundle(const QString &bundlePath, const QString &teamIdentifier, const QString &version,
                   const QString &build);

// The file-system questions trustedTarget asks, replaceable so that tests can answer for a read-only volume
// or a folder the user may not write (the test runs as root, where every folder is writable).
struct TargetProbe {
    std::function<bool(const QString &folder, bool *readOnly)> volumeReadOnly; // false: statfs failed
    std::function<bool(const QString &folder)> writable;                       // access(W_OK)
};
TargetProbe systemTargetProbe();

// True when the bundle lies directly in "/Applications" or "$HOME/Applications", reached without any link
// below "/" or the home folder (the home folder itself may be a link), on a writable volume, in a folder
// others may not write and the current user may.
bool trustedTarget(const QString &bundlePath);
bool trustedTarget(const QString &bundlePath, const TargetProbe &probe);

// The path as it reads with the root's links resolved and nothing else changed: what realpath of the path
// must give when nothing below the root is a link. Empty when the path is not below the root or the root
// cannot be resolved.
QString resolvedBelowRoot(const QString &path, const QString &root);

// The bundle path with its folder's links resolved, the form in which running processes name it; the bundle
// itself need not exist. Empty when the folder cannot be resolved.
QString resolvedBundlePath(const QString &bundlePath);

} // namespace macupdate
