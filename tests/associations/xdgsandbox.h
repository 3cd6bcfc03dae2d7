#pragma once

#include "associations/launchservices.h"
#include "support/fixtureprogram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

// A throw-away home with the XDG variables pointing into it, so no test reads or writes the real desktop
// configuration. The "system" folders lie inside it too; only the MIME database is the machine's, linked in.
class XdgSandbox
{
public:
    XdgSandbox()
    {
        m_home = m_dir.path() + QStringLiteral("/home");
        m_dataHome = m_home + QStringLiteral("/.local/share");
        m_configHome = m_home + QStringLiteral("/.config");
        m_systemData = m_dir.path() + QStringLiteral("/usr/share");
        m_systemConfig = m_dir.path() + QStringLiteral("/etc/xdg");
        for (const QString &dir : {m_dataHome, m_configHome, m_systemData, m_systemConfig})
            QDir().mkpath(dir);
        QFile::link(QStringLiteral("/usr/share/mime"), m_systemData + QStringLiteral("/mime"));
        qputenv("HOME", m_home.toUtf8());
        qputenv("XDG_DATA_HOME", m_dataHome.toUtf8());
        qputenv("XDG_CONFIG_HOME", m_configHome.toUtf8());
        qputenv("XDG_DATA_DIRS", m_systemData.toUtf8());
        qputenv("XDG_CONFIG_DIRS", m_systemConfig.toUtf8());
        qunsetenv("XDG_CURRENT_DESKTOP");
    }

    // Forgets every application and association; the MIME database stays.
    void reset()
    {
        // A rebuild of the applications folder's cache that a test started must not land in the next one.
        QTRY_VERIFY_WITH_TIMEOUT(!launch_services::refreshingApplicationsCache(), 30000);
        for (const QString &dir : {m_configHome, m_systemConfig, userApplications(), systemApplications(),
                                   m_dir.path() + QStringLiteral("/bundles")}) {
            QDir(dir).removeRecursively();
            QDir().mkpath(dir);
        }
    }

    QString path() const { return m_dir.path(); }
    QString configHome() const { return m_configHome; }
    QString dataHome() const { return m_dataHome; }
    QString systemConfig() const { return m_systemConfig; }
    QString userApplications() const { return m_dataHome + QStringLiteral("/applications"); }
    QString systemApplications() const { return m_systemData + QStringLiteral("/applications"); }
    QString bundles() const { return m_dir.path() + QStringLiteral("/bundles"); }

    static void write(const QString &path, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A fake viewer: a desktop entry that starts /bin/true for the given MIME types.
    static QString addApplication(const QString &folder, const QString &id, const QString &name,
                                  const QStringList &mimeTypes, const QByteArray &extra = QByteArray())
    {
        const QString path = folder + QLatin1Char('/') + id + QStringLiteral(".desktop");
        write(path, "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=/bin/true %F\nMimeType="
                        + mimeTypes.join(QLatin1Char(';')).toUtf8() + ";\n" + extra);
        return path;
    }

    // A bundle folder shaped like the packaged program, carrying the given identifier.
    static QString addBundle(const QString &path, const QString &identifier = QStringLiteral("local.quorvelind.viewer"))
    {
        write(path + QStringLiteral("/Contents/Info.plist"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
              "  <key>CFBundleName</key>\n  <string>Orvex</string>\n"
              "  <key>CFBundleIdentifier</key>\n  <string>"
                  + identifier.toUtf8() + "</string>\n</dict>\n</plist>\n");
        const QString program = path + QStringLiteral("/Contents/MacOS/Orvex");
        write(program, "#!/bin/sh\n");
        // The desktop only counts an entry whose program it can start.
        QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                           | QFileDevice::ExeOther);
        return path;
    }

    // What xdg-mime, run in this sandbox with a plain environment, names as the type's default.
    QString xdgMimeDefault(const QString &mimeType) const
    {
        return run(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    }

    // What GIO (the desktop library behind "gio open" and most desktops' file managers) names as the type's
    // default: the desktop-file ID, or empty when it has none.
    QString gioDefault(const QString &mimeType) const
    {
        const QString out = run(QStringLiteral("gio"), {QStringLiteral("mime"), mimeType});
        const QString marker = QStringLiteral("”: ");
        const QString first = out.section(QLatin1Char('\n'), 0, 0);
        if (!first.startsWith(QLatin1String("Default application")))
            return QString();
        return first.mid(first.indexOf(marker) + marker.size()).trimmed();
    }

    // Everything GIO prints for the type: its default and the applications it registers and recommends.
    QString gioListing(const QString &mimeType) const { return run(QStringLiteral("gio"), {QStringLiteral("mime"), mimeType}); }

private:
    static QString run(const QString &program, const QStringList &arguments)
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS",
                                 "XDG_CURRENT_DESKTOP"}) {
            if (qEnvironmentVariableIsSet(name))
                environment.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
        }
        // What the tool prints is the answer, whatever its exit status.
        fixture_program::Options options;
        options.environment = environment;
        QByteArray output;
        fixture_program::run(program, arguments, nullptr, &output, options);
        return QString::fromUtf8(output).trimmed();
    }

    QTemporaryDir m_dir;
    QString m_home;
    QString m_dataHome;
    QString m_configHome;
    QString m_systemData;
    QString m_systemConfig;
};
