/*
 * Decides whether an archive is the release that a signed manifest describes. verifyArchive reads
 * the manifest and the signature into bounded buffers, checks the signature over those exact bytes
 * and only then parses them, so no field is used before the signature has matched. Identity,
 * version and date checks follow, and last the archive itself is measured, hashed and handed to
 * auditZip. The first check that fails ends the run with its own sentence. The helpers share no
 * state; beside the arguments and the files, the result depends on the clock and on this build's
 * platform key.
 */
#include "updatehelper/archiveaudit.h"

#include "updatehelper/buildinfo.h"
#include "updatehelper/filedigest.h"
#include "updatehelper/isodatetime.h"
#include "updatehelper/updateclock.h"
#include "updatehelper/updatesignature.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace macupdate {

namespace {

constexpr qint64 kMaximumManifestBytes = 1048576;
constexpr qint64 kMaximumSignatureBytes = 16384;
constexpr qint64 kMaximumPublishLeadMs = 86400LL * 1000;
// A double, because it is compared with the JSON number before that is converted to an integer; 2
// to the 33rd is held exactly.
constexpr double kMaximumArchiveSize = 8589934592.0; // 8 GiB

// Closes the descriptor on every path out of the routine.
struct FileDescriptor {
    int fd = -1;
    explicit FileDescriptor(int value) : fd(value) {}
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
};

// Judges the entry itself, since lstat does not follow a link in the last component. A negative
// limit leaves the size out; otherwise a size equal to the limit still passes.
bool plainFileWithin(const QString &path, qint64 limit)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && !S_ISLNK(status.st_mode)
        && (limit < 0 || status.st_size <= limit);
}

// Reads a small file whole, refusing links and files that grew past the limit since they were measured.
bool readSmallFile(const QString &path, qint64 limit, QByteArray *bytes)
{
    const FileDescriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (file.fd < 0)
        return false;
    bytes->clear();
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes->append(buffer, int(n));
            // Tested after each block is added, so a growing file can exceed the limit by at most
            // one 16384-byte block before it is refused. On failure the caller's buffer keeps what
            // was read so far.
            if (bytes->size() > limit)
                return false;
        } else if (n == 0) {
            return true;
        } else if (errno != EINTR) {
            return false;
        }
    }
}

// The decimal text of a JSON number, as the release's build is compared.
QString decimalText(double number)
{
    // Up to 2 to the 53rd a double holds every whole number, so 412.0 becomes "412". A fraction
    // such as 1.5 goes to the line below and becomes "1.5".
    if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) <= 9007199254740992.0)
        return QString::number(qint64(number));
    return QString::number(number, 'g', 17);
}

bool archiveMatches(const QString &archivePath, qint64 size, const QString &sha256)
{
    const FileDescriptor archive(
        ::open(QFile::encodeName(archivePath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (archive.fd < 0)
        return false;
    // Size and digest come from one open descriptor, so both describe the same file even if the
    // path is replaced meanwhile. The size goes first because a mismatch spares the hashing.
    struct stat status;
    if (::fstat(archive.fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size != size)
        return false;
    const std::optional<QByteArray> digest = sha256Hex(archive.fd);
    // Only the manifest's digits are lower-cased, so the comparison relies on sha256Hex giving
    // lower-case ones.
    return digest && QString::fromLatin1(*digest) == sha256.toLower();
}

} // namespace

bool verifyArchive(const QString &archivePath, const QString &manifestPath, const QString &signaturePath,
                   const QByteArray &publicKeyBase64, const QString &channel, const QString &version,
                   const QString &build, QString *reason)
{
    // Returns false so that each check can end with "return refuse(...)"; on success *reason stays
    // untouched.
    const auto refuse = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    for (const QString &path : {archivePath, manifestPath, signaturePath}) {
        if (!plainFileWithin(path, -1))
            return refuse(QStringLiteral("%1 is missing, a link or unreadable").arg(path));
    }
    if (!plainFileWithin(manifestPath, kMaximumManifestBytes))
        return refuse(QStringLiteral("the manifest is larger than 1 MiB"));
    if (!plainFileWithin(signaturePath, kMaximumSignatureBytes))
        return refuse(QStringLiteral("the signature is larger than 16 KiB"));
    QByteArray manifest;
    QByteArray signature;
    if (!readSmallFile(manifestPath, kMaximumManifestBytes, &manifest)
        || !readSmallFile(signaturePath, kMaximumSignatureBytes, &signature))
        return refuse(QStringLiteral("the manifest or the signature cannot be read"));
    // Without the abort option Qt skips characters outside the alphabet; with it even a trailing
    // line break makes the key invalid, so callers must pass the text trimmed.
    const QByteArray::FromBase64Result key = QByteArray::fromBase64Encoding(
        publicKeyBase64, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray keyBytes = key ? key.decoded : QByteArray();
    // Has to come before the test of the decoding result: PEM text is no valid base64 and would
    // otherwise get the less helpful message below.
    if (publicKeyBase64.contains("PRIVATE KEY"))
        return refuse(QStringLiteral("the key file holds a private key; give the public key as one line of base64 "
                                     "(update-signing.b64)"));
    if (!key || keyBytes.isEmpty())
        return refuse(QStringLiteral("the key file is not one line of base64 text (update-signing.b64)"));
    const auto bytes = [](const QByteArray &b) { return reinterpret_cast<const unsigned char *>(b.constData()); };
    if (!updatesignature::verify(bytes(manifest), size_t(manifest.size()), bytes(signature), size_t(signature.size()),
                                 bytes(keyBytes), size_t(keyBytes.size())))
        return refuse(QStringLiteral("the signature does not match the manifest under this key (a changed manifest "
                                     "needs a new signature; the key must be the public half of the signing key, "
                                     "of at least 3072 bits)"));

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(manifest, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return refuse(QStringLiteral("the manifest is not a JSON object"));
    const QJsonObject root = document.object();
    const QJsonValue schema = root.value(QLatin1String("schemaVersion"));
    if (!schema.isDouble() || schema.toDouble() != 1.0)
        return refuse(QStringLiteral("the manifest's schemaVersion is not 1"));
    // Comparing QJsonValue objects compares the type too, so a missing product or one that is not
    // a string is refused here as well.
    if (root.value(QLatin1String("product")) != QJsonValue(QStringLiteral("orvex")))
        return refuse(QStringLiteral("the manifest's product is not \"orvex\""));
    if (root.value(QLatin1String("channel")) != QJsonValue(channel))
        return refuse(QStringLiteral("the manifest's channel is not \"%1\"").arg(channel));
    const QJsonValue assets = root.value(QLatin1String("assets"));
    const QJsonValue assetValue = assets.toObject().value(platformKey());
    if (!assets.isObject() || !assetValue.isObject())
        return refuse(QStringLiteral("the manifest has no asset \"%1\"").arg(platformKey()));
    const QJsonObject asset = assetValue.toObject();

    // An asset's own version or build takes precedence over the manifest's. Presence decides, not
    // type: an asset with "version": null is refused as "missing" and does not fall back to the
    // root.
    const QJsonValue releaseVersion = asset.contains(QLatin1String("version")) ? asset.value(QLatin1String("version"))
                                                                                : root.value(QLatin1String("version"));
    const QJsonValue releaseBuild = asset.contains(QLatin1String("build")) ? asset.value(QLatin1String("build"))
                                                                            : root.value(QLatin1String("build"));
    if (!releaseVersion.isString() || releaseVersion.toString() != version)
        return refuse(QStringLiteral("the manifest's version is %1, not %2")
                          .arg(releaseVersion.isString() ? releaseVersion.toString() : QStringLiteral("missing"),
                               version));
    if (!releaseBuild.isDouble() || decimalText(releaseBuild.toDouble()) != build)
        return refuse(QStringLiteral("the manifest's build is %1, not %2")
                          .arg(releaseBuild.isDouble() ? decimalText(releaseBuild.toDouble()) : QStringLiteral("missing"),
                               build));

    const QDateTime now = currentUtc();
    const QJsonValue publishedValue = root.value(QLatin1String("publishedAt"));
    const QDateTime published =
        publishedValue.isString() ? parseInternetDateTime(publishedValue.toString()) : QDateTime();
    if (!published.isValid())
        return refuse(QStringLiteral("the manifest's publishedAt is missing or not an ISO 8601 date and time"));
    // msecsTo is positive when publication lies ahead: 25 hours ahead gives 90,000,000 ms, above
    // the 86,400,000 allowed, and is refused; 23 hours gives 82,800,000 and passes. Past dates
    // give negative values and pass.
    if (now.msecsTo(published) > kMaximumPublishLeadMs)
        return refuse(QStringLiteral("the manifest's publishedAt lies more than a day ahead"));
    if (root.contains(QLatin1String("expiresAt"))) {
        const QJsonValue expiresValue = root.value(QLatin1String("expiresAt"));
        const QDateTime expires =
            expiresValue.isString() ? parseInternetDateTime(expiresValue.toString()) : QDateTime();
        if (!expires.isValid())
            return refuse(QStringLiteral("the manifest's expiresAt is not an ISO 8601 date and time"));
        // A manifest expires at the very instant it names; one without expiresAt does not expire.
        if (expires <= now)
            return refuse(QStringLiteral("the manifest has expired"));
    }

    const QJsonValue kind = asset.value(QLatin1String("kind"));
    const QJsonValue sizeValue = asset.value(QLatin1String("size"));
    const QJsonValue digest = asset.value(QLatin1String("sha256"));
    if (kind != QJsonValue(QStringLiteral("app-zip")))
        return refuse(QStringLiteral("the asset's kind is not \"app-zip\""));
    const double size = sizeValue.toDouble();
    // The range is tested before the cast, because converting a double outside qint64's range is
    // undefined. The cast then exposes fractions: 1536.5 becomes 1536, which differs, so it is
    // refused.
    if (!sizeValue.isDouble() || !(size >= 1 && size <= kMaximumArchiveSize) || double(qint64(size)) != size)
        return refuse(QStringLiteral("the asset's size is not a whole number of bytes from 1 to 8 GiB"));
    // Only the length is tested here; 64 characters that are not all hexadecimal fail later, when
    // archiveMatches compares them with the real digest.
    if (!digest.isString() || digest.toString().size() != 64)
        return refuse(QStringLiteral("the asset's sha256 is not 64 hexadecimal digits"));
    if (!archiveMatches(archivePath, qint64(size), digest.toString()))
        return refuse(QStringLiteral("the archive's size or SHA-256 differs from the manifest's"));
    QString unsafe;
    if (!auditZip(archivePath, &unsafe))
        return refuse(unsafe);
    return true;
}

} // namespace macupdate
