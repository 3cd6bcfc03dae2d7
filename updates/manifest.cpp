/*
 * Turns the JSON text of a release feed into a Manifest for one channel and platform, checks a
 * signature over such text, and orders version strings. Parsing and signature checking are
 * separate: parse never looks at a signature, so its caller has to call verifyManifestSignature on
 * the same bytes. Within parse the first check that fails decides the error code, and the version
 * and build settled early on also select the notes and changelog. Nothing is kept between calls
 * except the compiled patterns.
 */
#include "updates/manifest.h"

#include "updates/releasehistory.h"

#include "updatehelper/buildinfo.h"
#include "updatehelper/isodatetime.h"
#include "updatehelper/updateclock.h"
#include "updatehelper/updatesignature.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QRegularExpression>

#include <cmath>

namespace updates {

namespace {

// JSON numbers arrive as doubles; above this limit neighbouring whole numbers are no longer
// distinct, so two different builds could look equal.
constexpr double kMaximumBuild = 9007199254740991.0;  // 2^53 - 1
constexpr double kMaximumAssetSize = 8589934592.0;    // 8 GiB
// How far publishedAt may lie ahead of the current time, one day, so that a clock running somewhat
// slow does not refuse a fresh release.
constexpr qint64 kMaximumPublishLeadSeconds = 86400;

// Compiled once and shared: QRegularExpression may be matched from several threads at once.
QRegularExpression compiled(const QString &pattern)
{
    QRegularExpression expression(pattern);
    expression.optimize();
    return expression;
}

// Groups 1 to 3 are the numbers and group 4 the pre-release without its hyphen. Build metadata
// after "+" is matched but not captured, so it never affects the order.
const QRegularExpression &versionPattern()
{
    static const QRegularExpression pattern = compiled(QStringLiteral(
        "^(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)(?:-([0-9A-Za-z-]+(?:\\.[0-9A-Za-z-]+)*))?"
        "(?:\\+[0-9A-Za-z-]+(?:\\.[0-9A-Za-z-]+)*)?$"));
    return pattern;
}

// Accepts ASCII digits only, whereas QChar::isDigit would also take digits of other scripts; empty
// text is not a number.
bool allDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Digit strings of any length compare as numbers: the longer is greater, equal lengths compare by character.
int compareNumeric(const QString &a, const QString &b)
{
    // Holds only without leading zeros, which validVersion rules out. "10" beats "9" by length,
    // and no conversion to an integer can overflow.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// Takes group 4 of the version pattern; empty means a final release, which ranks above its
// pre-releases. Identifiers compare pairwise, a numeric one below a textual one: for "beta.2" and
// "beta.11" the first pair ties, then 2 is below 11.
int comparePreRelease(const QString &a, const QString &b)
{
    if (a == b)
        return 0;
    if (a.isEmpty())
        return 1;
    if (b.isEmpty())
        return -1;
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    for (int i = 0; i < qMin(left.size(), right.size()); ++i) {
        const QString &x = left.at(i);
        const QString &y = right.at(i);
        const bool xNumeric = allDigits(x);
        const bool yNumeric = allDigits(y);
        int order = 0;
        if (xNumeric && yNumeric)
            order = compareNumeric(x, y);
        else if (xNumeric != yNumeric)
            order = xNumeric ? -1 : 1;
        else
            order = x.compare(y) < 0 ? -1 : (x.compare(y) > 0 ? 1 : 0);
        if (order != 0)
            return order;
    }
    // The shared identifiers are all equal here, so the longer list is greater: "beta.1" comes
    // after "beta".
    if (left.size() == right.size())
        return 0;
    return left.size() < right.size() ? -1 : 1;
}

bool httpsWithHost(const QUrl &url)
{
    return url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

// A valid date rather than a null one, so a feed without expiresAt passes the same expiry check as
// the others.
QDateTime neverExpires()
{
    return QDateTime(QDate(9999, 12, 31), QTime(23, 59), Qt::UTC);
}

// A JSON number that is a whole value within [1, maximum]; 0 otherwise.
qint64 wholeNumber(const QJsonValue &value, double maximum)
{
    // A number written as a string, such as "12", counts as invalid too. Since 1 is the smallest
    // accepted value, callers can take 0 as failure.
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::trunc(number) || number < 1 || number > maximum)
        return 0;
    return qint64(number);
}

} // namespace

bool validVersion(const QString &version)
{
    const QRegularExpressionMatch match = versionPattern().match(version);
    if (!match.hasMatch())
        return false;
    // The pattern lets "1.0.0-01" through; this loop rejects it, while "0" and "0a" stay valid.
    // Without a pre-release the split yields one empty identifier, which passes.
    const QStringList identifiers = match.captured(4).split(QLatin1Char('.'));
    for (const QString &identifier : identifiers) {
        if (identifier.size() > 1 && identifier.startsWith(QLatin1Char('0')) && allDigits(identifier))
            return false;
    }
    return true;
}

// Both versions must be valid: text that does not match gives empty groups, so two malformed
// strings would compare as equal.
int compareVersions(const QString &a, const QString &b)
{
    const QRegularExpressionMatch left = versionPattern().match(a);
    const QRegularExpressionMatch right = versionPattern().match(b);
    for (int part = 1; part <= 3; ++part) {
        const int order = compareNumeric(left.captured(part), right.captured(part));
        if (order != 0)
            return order;
    }
    return comparePreRelease(left.captured(4), right.captured(4));
}

// False also when either version is malformed, so it does not prove that the other one is newer or
// the same.
bool Manifest::newerThan(const QString &other) const
{
    return validVersion(version) && validVersion(other) && compareVersions(version, other) > 0;
}

// The asset's entry wins by being present, not by being usable: a version that is not a string
// gives empty text, which parse refuses, instead of falling back to the root.
QString platformReleaseVersion(const QJsonObject &root, const QJsonObject &asset)
{
    if (asset.contains(QLatin1String("version")))
        return asset.value(QLatin1String("version")).toString();
    return root.value(QLatin1String("version")).toString();
}

// Chosen independently of the version, so an asset may override one and inherit the other.
qint64 platformReleaseBuild(const QJsonObject &root, const QJsonObject &asset)
{
    const QJsonValue value = asset.contains(QLatin1String("build")) ? asset.value(QLatin1String("build"))
                                                                      : root.value(QLatin1String("build"));
    return wholeNumber(value, kMaximumBuild);
}

// The root notes describe the root version only. When the asset has another version, the notes are
// rebuilt from the changelog, or left empty if no entry is found.
QJsonObject releaseNotesForVersion(const QJsonObject &root, const QString &version, qint64 build)
{
    if (root.value(QLatin1String("version")).toString() == version)
        return root.value(QLatin1String("notes")).toObject();
    const QJsonArray entries = latestReleaseChangelog(root.value(QLatin1String("changelog")).toArray(), version, build);
    if (entries.isEmpty())
        return QJsonObject();
    QJsonObject notes;
    const QJsonObject sections = entries.first().toObject().value(QLatin1String("sections")).toObject();
    // Flattens the groups of each language into one text: groups with items A, B and C become
    // three lines in that order.
    for (auto language = sections.constBegin(); language != sections.constEnd(); ++language) {
        QStringList lines;
        for (const QJsonValue &group : language.value().toArray()) {
            for (const QJsonValue &item : group.toObject().value(QLatin1String("items")).toArray()) {
                if (item.isString())
                    lines << item.toString();
            }
        }
        notes.insert(language.key(), lines.join(QLatin1Char('\n')));
    }
    return notes;
}

bool verifyManifestSignature(const QByteArray &manifest, const QByteArray &signature, const QByteArray &publicKey)
{
    // An empty key selects the one built into the program. Decoding is strict because the default
    // skips invalid characters, which would turn a damaged key into different bytes.
    const QByteArray keyText = publicKey.isEmpty() ? macupdate::updatePublicKeyBase64() : publicKey;
    const QByteArray::FromBase64Result key =
        QByteArray::fromBase64Encoding(keyText, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!key)
        return false;
    const auto bytes = [](const QByteArray &b) { return reinterpret_cast<const unsigned char *>(b.constData()); };
    return updatesignature::verify(bytes(manifest), size_t(manifest.size()), bytes(signature), size_t(signature.size()),
                                   bytes(key.decoded), size_t(key.decoded.size()));
}

// Writes *error only on failure and *out only on success, so a refused feed leaves the caller's
// manifest as it was.
bool Manifest::parse(const QByteArray &data, const QString &channel, const QString &platformKey, Manifest *out,
                     QString *error)
{
    const auto fail = [error](const char *code) {
        *error = QString::fromLatin1(code);
        return false;
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return fail("FeedInvalid");
    const QJsonObject root = document.object();
    // Compared as JSON values, so the type counts: a schemaVersion of "1" as a string is refused.
    if (root.value(QLatin1String("schemaVersion")) != QJsonValue(1)
        || root.value(QLatin1String("product")) != QJsonValue(QStringLiteral("orvex"))
        || root.value(QLatin1String("channel")) != QJsonValue(channel))
        return fail("FeedInvalid");

    // A missing or mistyped level reads as an empty object, so every such case ends as an
    // unsupported platform.
    const QJsonObject asset = root.value(QLatin1String("assets")).toObject().value(platformKey).toObject();
    if (asset.isEmpty())
        return fail("UnsupportedPlatform");

    const QString version = platformReleaseVersion(root, asset);
    const qint64 build = platformReleaseBuild(root, asset);
    if (!validVersion(version) || build == 0)
        return fail("VersionInvalid");
    // On the stable channel 1.2.0-beta.1 is refused, but 1.2.0+5 passes because metadata is not a
    // pre-release.
    if (channel == QLatin1String("stable") && !versionPattern().match(version).captured(4).isEmpty())
        return fail("VersionInvalid");

    QJsonObject notes = releaseNotesForVersion(root, version, build);
    if (!notes.contains(QLatin1String("en-US")) && notes.contains(QLatin1String("en")))
        notes.insert(QStringLiteral("en-US"), notes.value(QLatin1String("en")));
    const QJsonArray changelog = fullReleaseChangelog(root.value(QLatin1String("changelog")).toArray(), version, build);
    const QUrl pageUrl(root.value(QLatin1String("url")).toString(), QUrl::TolerantMode);

    const QDateTime now = macupdate::currentUtc();
    const QDateTime published = macupdate::parseInternetDateTime(root.value(QLatin1String("publishedAt")).toString());
    // The difference is positive when the release lies in the future: 25 hours ahead is 90,000,000
    // ms, above the 86,400,000 allowed. A past date passes however old it is.
    if (!published.isValid() || now.msecsTo(published) > kMaximumPublishLeadSeconds * 1000)
        return fail("FeedExpiredOrInvalid");
    if (!httpsWithHost(pageUrl))
        return fail("FeedExpiredOrInvalid");

    const QUrl assetUrl(asset.value(QLatin1String("url")).toString(), QUrl::TolerantMode);
    const QString kind = asset.value(QLatin1String("kind")).toString();
    // Lowered before the check, so a digest in capitals is accepted and stored in one form.
    const QString sha256 = asset.value(QLatin1String("sha256")).toString().toLower();
    const QString minimumOS = asset.value(QLatin1String("minimumOS")).toString();
    const qint64 size = wholeNumber(asset.value(QLatin1String("size")), kMaximumAssetSize);
    if (size == 0)
        return fail("AssetInvalid");
    static const QRegularExpression digestPattern = compiled(QStringLiteral("^[a-f0-9]{64}$"));
    // Two or three numeric parts: "13.0" and "13.0.1" match, "13" does not.
    static const QRegularExpression systemPattern = compiled(QStringLiteral("^[0-9]+(?:\\.[0-9]+){1,2}$"));
    const QString expectedKind =
        platformKey.startsWith(QLatin1String("macos-")) ? QStringLiteral("app-zip") : QStringLiteral("inno-setup");
    if (!digestPattern.match(sha256).hasMatch() || !httpsWithHost(assetUrl)
        || !systemPattern.match(minimumOS).hasMatch() || kind != expectedKind)
        return fail("AssetInvalid");

    // Only an absent expiresAt means no expiry; one that is present but unreadable gives an
    // invalid date and fails below.
    const QDateTime expiresAt = root.contains(QLatin1String("expiresAt"))
        ? macupdate::parseInternetDateTime(root.value(QLatin1String("expiresAt")).toString())
        : neverExpires();
    if (!expiresAt.isValid() || expiresAt <= now)
        return fail("FeedExpiredOrInvalid");

    out->version = version;
    out->channel = channel;
    out->build = build;
    out->notes = notes;
    out->changelog = changelog;
    out->pageUrl = pageUrl;
    out->expiresAt = expiresAt;
    out->assetUrl = assetUrl;
    out->kind = kind;
    out->sha256 = sha256;
    out->minimumOS = minimumOS;
    out->size = size;
    return true;
}

} // namespace updates
