#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>

#include <functional>

// The application object of every run mode. It turns open-file requests of the desktop into calls of one
// handler, keeping the requests that arrive before the handler exists; it lets one handler veto a quit; and
// it deletes the application-wide thread pools (its direct QThreadPool children) before anything else of it
// goes away, so their running tasks finish while the application still exists. GUI thread only.
class ViewerApplication : public QApplication
{
public:
    ViewerApplication(int &argc, char **argv);
    ~ViewerApplication() override;

    // Answers whether a quit may go ahead. An empty function removes the handler.
    void setQuitHandler(std::function<bool()> handler);
    // Replaces the file-open handler, then hands it the requests queued so far in arrival order (an empty
    // handler keeps them queued).
    void setFileOpenHandler(std::function<void(const QString &)> handler);

    QStringList pendingPaths() const { return m_pendingPaths; }

protected:
    bool event(QEvent *event) override;

private:
    QStringList m_pendingPaths;
    std::function<void(const QString &)> m_fileOpenHandler;
    std::function<bool()> m_quitHandler;
    bool m_inQuitHandler = false;
};
