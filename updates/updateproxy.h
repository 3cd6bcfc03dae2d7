#pragma once

#include <QNetworkProxyFactory>

class SecretStore;

namespace updates {

// The proxy of every update request: the address in "updates/proxy" ("http" or "socks5", a host and an
// optional port) with the credentials the secret store keeps for that host and port, else the system's proxy.
class SystemUpdateProxy : public QNetworkProxyFactory
{
public:
    // store null: the store of this run.
    explicit SystemUpdateProxy(SecretStore *store = nullptr);
    ~SystemUpdateProxy() override;

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query = QNetworkProxyQuery()) override;

    // The secret-store entry of the credentials for a proxy host and port.
    static QString credentialName(const QString &host, int port);

private:
    SecretStore *m_store;
};

} // namespace updates
