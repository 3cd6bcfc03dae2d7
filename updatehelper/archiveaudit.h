#pragma once

#include <QString>

// Update archives: the audit that proves unpacking can create nothing but "Orvex.app" (and the "__MACOSX"
// folder some archivers add), the verification that an archive belongs to the signed release, and the
// unpacking of an audited archive.
namespace macupdate {

// Reads only the entry headers. True when every name is relative, clean and inside "Orvex.app/" (or
// "__MACOSX/"), no two names collide without regard to case and Unicode composition, there are at most
// 200,000 entries declaring at most 16 GiB (and no more than deflate could have packed into the archive's
// size), there are only folders, files and relative links with a target, nothing lies beneath a link, a
// folder "X/" never stands beside a file or link "X", and every chain of links ends inside the bundle within
// 64 expansions. Each link is resolved once, so the time stays near that of walking the directory. On failure
// *reason (when given) says in one English sentence what is wrong, naming the entry where there is one.
bool auditZip(const QString &zipPath, QString *reason = nullptr);

// The comparison form of an archive path: its components joined with "/", in Unicode composition (NFC),
// lower-cased.
QString entryKey(const QString &path);

// True when the archive, the manifest and its detached signature prove the release: signature under the key
// (base64 of the DER key), product, channel, version, build, publication and expiry dates, the archive's exact
// size and SHA-256, and finally auditZip. On failure *reason (when given) says in one English sentence which
// check failed, for the person who runs "--verify-update" by hand.
bool verifyArchive(const QString &archivePath, const QString &manifestPath, const QString &signaturePath,
                   const QByteArray &publicKeyBase64, const QString &channel, const QString &version,
                   const QString &build, QString *reason = nullptr);

// Unpacks an audited archive into folder (created when missing): permission bits restored without owner,
// setuid, setgid or sticky bits and without write access for group and others, times kept, every file exactly
// its declared size (anything else fails), "__MACOSX/" entries skipped, and libarchive's guards against
// links, ".." and absolute names on. Only ever given archives that passed auditZip. On failure *systemError
// (when given) tells a full disk or another fault of the system (its errno, such as ENOSPC or EIO), which the
// same archive may pass once it is gone, from a fault of the archive itself (0), which it never will.
bool extractZip(const QString &archivePath, const QString &folder, int *systemError = nullptr);

// Tests only: called before every block the unpacking writes with the bytes written so far; a non-zero answer
// fails that write with this errno, as a full disk would. nullptr restores plain writing.
using ExtractWriteFault = int (*)(qint64 written);
void setExtractWriteFaultForTesting(ExtractWriteFault fault);

} // namespace macupdate
