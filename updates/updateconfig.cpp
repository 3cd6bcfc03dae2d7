/*
 * Chooses the addresses the updater uses: the feed, the archive and the page for a manual
 * download. The choices rest on an UpdateConfig record and a source word, "github" or "website",
 * kept in the settings. An official feed lets the source word switch feed and archive between the
 * product web host and the release hosting; beside any other feed the addresses stay as given,
 * apart from an optional mirror for the archive.
 */
#include "updates/updateconfig.h"

#include "updatehelper/buildinfo.h"

#include <QRegularExpression>
#include <QSettings>

namespace updates {

namespace {

const QString kVersionJson = QStringLiteral("/version.json");
const QString kReleaseFeedPath = QStringLiteral("/morlu/orvex-releases/releases/latest/download/version.json");
const QString kReleaseDownloadPath = QStringLiteral("/morlu/orvex-releases/releases/download/");
// Captures the tag and the file name: "v1.2.3-build45/Orvex-a.zip" gives "v1.2.3-build45" and
// "Orvex-a.zip". It has no start anchor of its own, so each user puts "^" and a path prefix in
// front.
const QString kTagAndName = QStringLiteral("(v[0-9]+\\.[0-9]+\\.[0-9]+(?:-build[0-9]+)?)/(Orvex[A-Za-z0-9._-]+)$");

bool isHost(const QUrl &url, const QString &host)
{
    // Without the empty check, an address that has no host would match a host the build leaves
    // empty. QUrl lower-cases hosts, so a configured host has to be lower case to match.
    return !host.isEmpty() && url.host(QUrl::FullyDecoded) == host;
}

// https without user info, port, query or fragment: the only form of download address that is ever rewritten.
bool plainAddress(const QUrl &url)
{
    // A port of -1 means none was written, so even an explicit ":443" disqualifies the address, as
    // does a bare "?" or "#".
    return url.scheme() == QLatin1String("https") && url.userInfo().isEmpty() && url.port() == -1
        && !url.hasQuery() && !url.hasFragment();
}

QUrl plainUrl(const QString &host, const QString &path)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPath(path);
    return url;
}

// "https://<host>/#download".
QUrl downloadSection(const QString &host)
{
    QUrl page = plainUrl(host, QStringLiteral("/"));
    // Set apart from the path, where "#" would be percent-encoded.
    page.setFragment(QStringLiteral("download"));
    return page;
}

// Works in two steps: a web or download host address is first turned into its release-hosting
// form, then the source decides. For "website", "/releases/v1.2.3/Orvex.zip" on the download host
// thus ends up under the same path on the web host.
QUrl rewriteDownloadUrl(const QUrl &assetUrl, const QString &source, const UpdateConfig &config)
{
    static const QRegularExpression webPath(QStringLiteral("^/releases/") + kTagAndName);
    static const QRegularExpression releasePath(QStringLiteral("^") + QRegularExpression::escape(kReleaseDownloadPath)
                                                + kTagAndName);
    const QString path = assetUrl.path(QUrl::FullyDecoded);
    if (plainAddress(assetUrl) && (isHost(assetUrl, config.webHost) || isHost(assetUrl, config.downloadHost))
        && !config.releaseHost.isEmpty()) {
        const QRegularExpressionMatch match = webPath.match(path);
        if (match.hasMatch()) {
            const QUrl hosted = plainUrl(config.releaseHost, kReleaseDownloadPath + match.captured(1)
                                                                 + QLatin1Char('/') + match.captured(2));
            // Recurses once at most: the new path starts with the release-hosting prefix, which
            // webPath cannot match.
            return rewriteDownloadUrl(hosted, source, config);
        }
    }
    if (!plainAddress(assetUrl) || !isHost(assetUrl, config.releaseHost))
        return assetUrl;
    const QRegularExpressionMatch match = releasePath.match(path);
    if (!match.hasMatch() || source == QLatin1String("github") || config.webHost.isEmpty())
        return assetUrl;
    return plainUrl(config.webHost,
                    QStringLiteral("/releases/") + match.captured(1) + QLatin1Char('/') + match.captured(2));
}

} // namespace

UpdateConfig UpdateConfig::fromBuild()
{
    UpdateConfig config;
    config.webHost = QStringLiteral(ORVEX_UPDATE_WEB_HOST);
    config.downloadHost = QStringLiteral(ORVEX_UPDATE_DOWNLOAD_HOST);
    config.releaseHost = QStringLiteral(ORVEX_UPDATE_RELEASE_HOST);
    const QString feed = QStringLiteral(ORVEX_UPDATE_FEED_URL);
    // An explicit feed wins over the web host's default. With neither, feedUrl stays empty and
    // does not count as official.
    if (!feed.isEmpty())
        config.feedUrl = QUrl(feed);
    else if (!config.webHost.isEmpty())
        config.feedUrl = plainUrl(config.webHost, kVersionJson);
    config.publicKey = macupdate::updatePublicKeyBase64();
    return config;
}

QUrl releaseHostingFeedUrl(const UpdateConfig &config)
{
    return plainUrl(config.releaseHost, kReleaseFeedPath);
}

bool isOfficialFeedUrl(const QUrl &url, const UpdateConfig &config)
{
    // A bare "?" or "#" leaves an empty query or fragment, which counts as none.
    if (url.scheme() != QLatin1String("https") || !url.userInfo().isEmpty() || url.port() != -1
        || !url.query().isEmpty() || !url.fragment().isEmpty())
        return false;
    const QString path = url.path(QUrl::FullyDecoded);
    if (isHost(url, config.webHost) || isHost(url, config.downloadHost))
        return path == kVersionJson;
    return isHost(url, config.releaseHost) && path == kReleaseFeedPath;
}

QUrl feedUrl(const QUrl &url, const QString &source, const UpdateConfig &config)
{
    if (!isOfficialFeedUrl(url, config))
        return url;
    if (source == QLatin1String("github"))
        return releaseHostingFeedUrl(config);
    // Returns the built-in feed rather than url, so an official address on another host is
    // replaced too.
    return config.feedUrl;
}

QUrl downloadPageUrl(const UpdateConfig &config, const QString &source, const QUrl &manifestPage)
{
    // A build that names no such host has no page there: an address without a host would only open nonsense.
    const QUrl latest = config.releaseHost.isEmpty()
        ? QUrl()
        : plainUrl(config.releaseHost, QStringLiteral("/morlu/orvex-releases/releases/latest"));
    if (isOfficialFeedUrl(config.feedUrl, config)) {
        if (source == QLatin1String("github"))
            return latest;
        return config.webHost.isEmpty() ? QUrl() : downloadSection(config.webHost);
    }
    // The page goes to the system browser, so only a web address is handed on.
    if (manifestPage.isValid() && manifestPage.scheme() == QLatin1String("https") && !manifestPage.host().isEmpty())
        return manifestPage;
    return latest;
}

QUrl officialDownloadUrl(const QUrl &assetUrl, const QUrl &feedAddress, const QString &source,
                         const UpdateConfig &config)
{
    if (!isOfficialFeedUrl(feedAddress, config))
        return assetUrl;
    return rewriteDownloadUrl(assetUrl, source, config);
}

QUrl officialDownloadUrl(const QUrl &assetUrl, const QUrl &feedAddress, const QString &source)
{
    return officialDownloadUrl(assetUrl, feedAddress, source, UpdateConfig::fromBuild());
}

QUrl archiveAddress(const QUrl &assetUrl, const QUrl &feedAddress, const QString &source, const QString &mirror,
                    const UpdateConfig &config, bool *mirrorInvalid)
{
    *mirrorInvalid = false;
    const QUrl address = officialDownloadUrl(assetUrl, feedAddress, source, config);
    // Beside an official feed the mirror is not even examined, so a malformed one raises no error
    // there.
    if (mirror.isEmpty() || isOfficialFeedUrl(feedAddress, config))
        return address;
    const QUrl base(mirror);
    if (base.scheme() != QLatin1String("https") || base.host().isEmpty()) {
        *mirrorInvalid = true;
        // Empty rather than the unmirrored address, so a bad mirror stops the download instead of
        // being silently bypassed.
        return QUrl();
    }
    // A path ending in "/" receives the file name; otherwise the file name replaces its last segment.
    QUrl name;
    name.setPath(address.fileName(QUrl::FullyDecoded));
    // For "Orvex.zip", a mirror path "/files/" gives "/files/Orvex.zip", while "/files" gives
    // "/Orvex.zip". The mirror's port is kept, its query dropped.
    return base.resolved(name);
}

QUrl productDownloadPage(const UpdateConfig &config)
{
    return config.webHost.isEmpty() ? QUrl() : downloadSection(config.webHost);
}

QString downloadSource()
{
    const QString value = QSettings().value(QStringLiteral("updates/downloadSource")).toString();
    // The comparison is case-sensitive, so a stored "GitHub" reads as "website". The setting is
    // read afresh at each call, so a change applies to the next request.
    return value == QLatin1String("github") ? value : QStringLiteral("website");
}

void setDownloadSource(const QString &source)
{
    QSettings settings;
    settings.setValue(QStringLiteral("updates/downloadSource"),
                      source == QLatin1String("github") ? QStringLiteral("github") : QStringLiteral("website"));
    // Writes the choice out now rather than at a later turn of the event loop.
    settings.sync();
}

} // namespace updates
