#pragma once

#include <QObject>
#include <QString>

#include <functional>

#include "updates/macupdateinstaller.h"

namespace updates {

// The one update service of a windowed run. Feed checks, downloads and installs come later; for now the
// service exists, answers the window's questions and never prepares an install.
class UpdateService : public QObject
{
    Q_OBJECT

public:
    explicit UpdateService(QObject *parent = nullptr);
    ~UpdateService() override;

    // The live service, or null in the command-line and self-test runs.
    static UpdateService *instance();

    void check(bool manual);
    // False refuses a close while an install is being prepared; none ever is yet.
    bool prepareForClose();
    void abortPreparedInstall();
    // The build number of the staged update, 0 while none is staged.
    qint64 stagedBuild() const { return 0; }

    std::function<bool()> mayExitHook;
    std::function<void()> saveSessionHook;
    std::function<void()> discardSessionHook;

signals:
    void changed();
    void progress(qint64 received, qint64 total);
};

} // namespace updates
