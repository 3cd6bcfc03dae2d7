// orvex-seal <bundle>: seals a finished application folder so that the update checks can prove it intact.
// Run by the build once the programs, the models and Info.plist are in place.
#include "updatehelper/bundleseal.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QTextStream err(stderr);
    if (arguments.size() != 2) {
        err << "usage: orvex-seal <bundle>\n";
        return 2;
    }
    QString error;
    if (!macupdate::writeSeal(arguments.at(1), &error)) {
        err << "orvex-seal: " << error << '\n';
        return 1;
    }
    return 0;
}
