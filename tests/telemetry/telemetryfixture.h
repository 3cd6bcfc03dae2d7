#pragma once

#include "support/chatservice.h"
#include "telemetry/startuptelemetry.h"
#include "telemetry/telemetryconfig.h"
#include "telemetry/telemetryevents.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/time.h>

// One throw-away world for a statistics client: settings and the queue inside a temporary folder, a fixed
// clock and system, and a "telemetry.json" that names a loopback service standing in for the vendor's.
class TelemetryFixture
{
public:
    static constexpr qint64 Start = 1735689600000; // 2025-01-01T00:00:00Z
    static constexpr qint64 DayMs = 24 * 60 * 60 * 1000;

    QTemporaryDir dir;
    ChatService service;
    TelemetryConfig config;
    QByteArray key = QByteArray("phc_") + QByteArray(24, 'k');

    TelemetryFixture()
    {
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("settings")));
        // The developer switch's own store is a native one: keep it out of the real home as well.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("settings")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
        QCoreApplication::setOrganizationName(QStringLiteral("Quorvelind"));
        QCoreApplication::setApplicationName(QStringLiteral("Quorvelind"));
        QCoreApplication::setApplicationVersion(QStringLiteral("0.1.24"));
        StartupTelemetry::setClockForTesting([] { return Start; });
        StartupTelemetry::setSystemForTesting(QStringLiteral("12"), QStringLiteral("x86_64"));
        service.start();
        const QString host = QStringLiteral("http://127.0.0.1:%1").arg(service.serverPort());
        config = TelemetryConfig{{host}, QStringLiteral("phc_")};
        StartupTelemetry::setConfigForTesting(&config);
        const QString bin = dir.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        QFile file(bin + QStringLiteral("/telemetry.json"));
        if (file.open(QIODevice::WriteOnly))
            file.write(QJsonDocument(QJsonObject{{"provider", "posthog"}, {"host", host},
                                                 {"project_key", QString::fromUtf8(key)}})
                           .toJson(QJsonDocument::Compact));
        StartupTelemetry::setExecutableFolderForTesting(bin);
    }

    ~TelemetryFixture()
    {
        StartupTelemetry::setConfigForTesting(nullptr);
        StartupTelemetry::setExecutableFolderForTesting(QString());
        StartupTelemetry::setClockForTesting({});
        StartupTelemetry::setSystemForTesting(QString(), QString());
        StartupTelemetry::setReplyTimeoutForTesting(0);
        qunsetenv("XDG_DATA_HOME");
    }

    static QString queueFolder() { return StartupTelemetry().directory(); }

    // The queue's file names, oldest first as the client orders them.
    static QStringList queued()
    {
        QDir folder(queueFolder());
        return folder.entryList({QStringLiteral("*.json")}, QDir::Files | QDir::System, QDir::Time | QDir::Reversed);
    }

    // A valid queued event, as the association prompt would record it.
    static QJsonObject choiceEvent(int selected = 2)
    {
        return StartupTelemetry::associationChoiceEvent(QStringLiteral("later"), selected, 21);
    }

    // Writes a queue file by hand, modified at the given time of the fixture's clock.
    static QString writeQueued(const QString &name, const QByteArray &bytes, qint64 modifiedMs)
    {
        QDir().mkpath(queueFolder());
        const QString path = queueFolder() + QLatin1Char('/') + name;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(bytes);
        file.flush(); // else closing would write again and move the time
        file.setFileTime(QDateTime::fromMSecsSinceEpoch(modifiedMs, Qt::UTC), QFileDevice::FileModificationTime);
        return path;
    }

    // A symbolic link in the queue, itself modified at the given time.
    static bool linkQueued(const QString &name, const QString &target, qint64 modifiedMs)
    {
        QDir().mkpath(queueFolder());
        const QByteArray path = QFile::encodeName(queueFolder() + QLatin1Char('/') + name);
        if (!QFile::link(target, QFile::decodeName(path)))
            return false;
        const timeval times[2] = {{time_t(modifiedMs / 1000), suseconds_t(modifiedMs % 1000 * 1000)},
                                  {time_t(modifiedMs / 1000), suseconds_t(modifiedMs % 1000 * 1000)}};
        return ::lutimes(path.constData(), times) == 0;
    }

    static QByteArray compact(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

    // The permission bits as the file system holds them.
    static int mode(const QString &path)
    {
        struct stat info;
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    }
};
