#pragma once

#include <QString>

// The bundle seal: where macOS keeps a code signature, the build writes "Contents/_CodeSignature/seal.json",
// a list of every entry of the application folder (relative path, kind, the owner's executable bit, SHA-256
// of each file, the target of each link). A bundle is intact when the folder matches its seal exactly:
// nothing missing, changed or added, and every link, followed through any others, staying inside.
namespace macupdate {

QString sealRelativePath();   // "Contents/_CodeSignature/seal.json"

// Seals the bundle as it is now (replacing an earlier seal). False when a name is not UTF-8, an entry is
// neither folder, file nor link, a link leaves the folder, or a file cannot be read or the seal written.
bool writeSeal(const QString &bundlePath, QString *error = nullptr);

// True when the bundle's seal exists and the folder matches it exactly.
bool sealMatches(const QString &bundlePath);

} // namespace macupdate
