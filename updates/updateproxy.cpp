/*
 * Turns the proxy address in the settings into the proxy for a network request, reading settings
 * and secret store afresh on each query, so a changed setting applies without a restart.
 * Credentials travel as a small JSON object under a name built from host and port. A query can
 * also write: it may move credentials from the address into the store.
 */
#include "updates/updateproxy.h"

#include "app/secretstore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QUrl>

namespace updates {

namespace {

const QString kProxyKey = QStringLiteral("updates/proxy");

struct Credentials {
    QString user;
    QString password;
    bool empty() const { return user.isEmpty() && password.isEmpty(); }
};

QString encode(const Credentials &credentials)
{
    const QJsonObject object{{QStringLiteral("user"), credentials.user},
                             {QStringLiteral("password"), credentials.password}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Text that is not a JSON object yields two empty strings, which the caller treats as no
// credentials.
Credentials decode(const QString &text)
{
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    return {object.value(QStringLiteral("user")).toString(), object.value(QStringLiteral("password")).toString()};
}

} // namespace

// The store is borrowed, so one passed in must outlive this factory.
SystemUpdateProxy::SystemUpdateProxy(SecretStore *store)
    : m_store(store ? store : &SecretStore::instance())
{
}

SystemUpdateProxy::~SystemUpdateProxy() = default;

QString SystemUpdateProxy::credentialName(const QString &host, int port)
{
    return QStringLiteral("updates/proxy/%1:%2").arg(host).arg(port);
}

QList<QNetworkProxy> SystemUpdateProxy::queryProxy(const QNetworkProxyQuery &query)
{
    QSettings settings;
    const QString stored = settings.value(kProxyKey).toString();
    const QUrl url(stored, QUrl::TolerantMode);
    const QString scheme = url.scheme();
    const bool socks = scheme == QLatin1String("socks5");
    // An unset address has an empty scheme and so ends here too.
    if ((!socks && scheme != QLatin1String("http")) || url.host().isEmpty())
        return QNetworkProxyFactory::systemProxyForQuery(query);

    const int port = url.port(socks ? 1080 : 8080);
    const QString entry = credentialName(url.host(), port);
    Credentials credentials;
    QString text;
    QString error;
    const bool found = m_store->read(entry, &text, &error);
    if (found)
        credentials = decode(text);

    // An earlier version kept the credentials inside the stored address. They still serve this request; they
    // move into the secret store, and leave the settings file only once the store has them.
    const Credentials embedded{url.userName(QUrl::FullyDecoded), url.password(QUrl::FullyDecoded)};
    if (!embedded.empty()) {
        if (credentials.empty())
            credentials = embedded;
        // An existing entry is not overwritten, and a failed read does not count as a missing
        // entry.
        if (!found && error.isEmpty() && m_store->write(entry, encode(embedded))) {
            settings.setValue(kProxyKey, url.adjusted(QUrl::RemoveUserInfo).toString());
            settings.sync();
        }
    }

    QNetworkProxy proxy(socks ? QNetworkProxy::Socks5Proxy : QNetworkProxy::HttpProxy, url.host(), quint16(port),
                        credentials.user, credentials.password);
    return {proxy};
}

} // namespace updates
