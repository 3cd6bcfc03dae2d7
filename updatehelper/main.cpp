// OrvexUpdateHelper: the update program the application copies into a transaction folder and starts.
#include "updatehelper/buildinfo.h"
#include "updatehelper/helpercommands.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    // libarchive converts every entry's time with mktime; with TZ unset glibc reads /etc/localtime again on
    // every call, which more than doubles the audit of a large archive.
    if (!std::getenv("TZ"))
        ::setenv("TZ", ":/etc/localtime", 1);
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    if (arguments == QStringList{QStringLiteral("--version")}) {
        std::printf("%s\n", qUtf8Printable(macupdate::versionText()));
        return 0;
    }

    macupdate::HelperSettings settings;
    settings.team = macupdate::signingTeamIdentifier();
#ifdef ORVEX_UPDATE_HELPER_TEST_BUILD
    // The test build carries the test key and lets tests shorten its waits and stop it at a named step.
    settings.publicKey = QByteArrayLiteral(ORVEX_UPDATE_HELPER_TEST_KEY);
    if (qEnvironmentVariableIsSet("ORVEX_UPDATE_TEST_EXIT_POLLS"))
        settings.exitPolls = qEnvironmentVariableIntValue("ORVEX_UPDATE_TEST_EXIT_POLLS");
    if (qEnvironmentVariableIsSet("ORVEX_UPDATE_TEST_HEALTH_POLLS"))
        settings.healthPolls = qEnvironmentVariableIntValue("ORVEX_UPDATE_TEST_HEALTH_POLLS");
    settings.crashAt = qEnvironmentVariable("ORVEX_UPDATE_TEST_CRASH_AT");
    settings.stopAt = qEnvironmentVariable("ORVEX_UPDATE_TEST_STOP_AT");
    settings.failWrite = qEnvironmentVariable("ORVEX_UPDATE_TEST_FAIL_WRITE");
    settings.exchange = qgetenv("ORVEX_UPDATE_TEST_NO_EXCHANGE") != "1";
#else
    settings.publicKey = macupdate::updatePublicKeyBase64();
#endif
    return macupdate::runHelperCommand(arguments, settings);
}
