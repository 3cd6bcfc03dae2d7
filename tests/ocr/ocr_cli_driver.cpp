// A stand-in for the program entry's command-line recognition mode: the same options, parsed the same way,
// handed to runOcrCommandLine. It lives in an application folder laid out like the bundle, so the engines
// find their models the way the program does.
#include "ocr/ocrcommandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Orvex - Image and Video Viewer"));
    parser.addHelpOption();
    parser.addOptions(ocrCommandLineOptions());
    parser.process(app);
    if (!parser.isSet(QStringLiteral("ocr"))) {
        parser.showHelp(2);
    }
    return runOcrCommandLine(parser.value(QStringLiteral("ocr")), parser.value(QStringLiteral("engine")),
                             parser.value(QStringLiteral("lang")), parser.value(QStringLiteral("output")));
}
