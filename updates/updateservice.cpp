#include "updates/updateservice.h"

namespace updates {

namespace {
UpdateService *g_instance = nullptr;
}

UpdateService::UpdateService(QObject *parent)
    : QObject(parent)
{
    g_instance = this;
}

UpdateService::~UpdateService()
{
    if (g_instance == this)
        g_instance = nullptr;
}

UpdateService *UpdateService::instance()
{
    return g_instance;
}

void UpdateService::check(bool)
{
}

bool UpdateService::prepareForClose()
{
    return true;
}

void UpdateService::abortPreparedInstall()
{
}

} // namespace updates
