#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// Where this build looks for its releases and which key signs them. The values are fixed when the program is
// built; tests construct their own record to point a service at a loopback server with their own key.
namespace updates {

struct UpdateConfig {
    QString webHost;      // the product web site; its "/version.json" is the default feed
    QString downloadHost; // the product download site, a second official feed host
    QString releaseHost;  // the release-hosting service
    QUrl feedUrl;         // the built-in feed address
    QByteArray publicKey; // base64 of the DER update-signing key

    // The values this program was built with. An empty host matches nothing, so nothing counts as official.
    static UpdateConfig fromBuild();
};

// "https://<release host>/morlu/orvex-releases/releases/latest/download/version.json".
QUrl releaseHostingFeedUrl(const UpdateConfig &config);

// An official feed address: https, no user info, no explicit port, empty query and fragment, and either the
// web or download host with the path "/version.json" or the release-hosting feed path on its host.
bool isOfficialFeedUrl(const QUrl &url, const UpdateConfig &config);

// The feed to read for a download source: an unofficial address as it is; for an official one the
// release-hosting feed when source is "github", else the built-in feed address.
QUrl feedUrl(const QUrl &url, const QString &source, const UpdateConfig &config);

// The web page for a manual download: for an official feed the release-hosting service's latest release
// ("github") or the product web host's "/#download" (anything else); beside any other feed the release's own
// https page, else the latest release on the release-hosting service. Empty when the build names no host for it.
QUrl downloadPageUrl(const UpdateConfig &config, const QString &source, const QUrl &manifestPage);

// The product web site's download section, "https://<web host>/#download"; empty without a web host.
QUrl productDownloadPage(const UpdateConfig &config);

// Where the archive of assetUrl is fetched from for a feed and download source: for an official feed, the
// release-hosting service ("github") or the product web host (anything else); any other address unchanged.
QUrl officialDownloadUrl(const QUrl &assetUrl, const QUrl &feedAddress, const QString &source,
                         const UpdateConfig &config);
QUrl officialDownloadUrl(const QUrl &assetUrl, const QUrl &feedAddress, const QString &source);

// The address an archive is fetched from: officialDownloadUrl, or, beside a feed that is not official, the file
// name of that address resolved against a non-empty mirror. A mirror that is not an https address with a host
// yields an empty address and sets *mirrorInvalid.
QUrl archiveAddress(const QUrl &assetUrl, const QUrl &feedAddress, const QString &source, const QString &mirror,
                    const UpdateConfig &config, bool *mirrorInvalid);

// The setting "updates/downloadSource": "github" when it holds exactly that word, else "website".
QString downloadSource();
void setDownloadSource(const QString &source);

} // namespace updates
