#include "app/programentry.h"

#include <QApplication>

int main(int argc, char **argv)
{
    program_entry::enterProcess();
    program_entry::setApplicationAttributes();
    program_entry::useOffscreenPlatformWithoutDisplay();
    QApplication application(argc, argv);
    return program_entry::run(application);
}
