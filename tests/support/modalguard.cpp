#include "support/modalguard.h"

#include "support/modalwatch.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QString>
#include <QThread>
#include <QTimer>
#include <QVector>
#include <QWidget>
#include <QtTest>

#include <algorithm>

namespace modal_guard {
namespace {

// The row Qt Test runs now, as its log names it; empty outside the test functions.
QString currentRow()
{
    const char *function = QTest::currentTestFunction();
    if (!function)
        return QString();
    QString row = QString::fromLatin1(function) + QStringLiteral("()");
    const char *tag = QTest::currentDataTag();
    if (tag && *tag)
        row += QStringLiteral(" row \"%1\"").arg(QString::fromUtf8(tag));
    return row;
}

// Its name, class, title and the texts of its labels that say something.
QString describe(const QWidget *widget)
{
    return QStringLiteral("%1 (%2) titled \"%3\", saying \"%4\"")
        .arg(widget->objectName().isEmpty() ? QStringLiteral("(no name)") : widget->objectName(),
             QString::fromLatin1(widget->metaObject()->className()), widget->windowTitle(),
             ModalWatch::labelTexts(widget).filter(QRegularExpression(QStringLiteral("\\S"))).join(QStringLiteral("\" \"")));
}

void closeUnanswered(QWidget *widget)
{
    const QPointer<QWidget> guarded(widget);
    if (auto *dialog = qobject_cast<QDialog *>(widget)) {
        dialog->reject();
        // A dialog may turn a reject down (to ask first); done() ends it regardless.
        if (guarded && dialog->isVisible())
            dialog->done(QDialog::Rejected);
    } else {
        widget->close();
    }
    if (guarded && guarded->isVisible())
        guarded->hide();
}

// Fails the row running now with the message; outside the rows, or in a row that failed already, it is a
// warning.
void report(const QString &message)
{
    if (!QTest::currentTestFunction() || QTest::currentTestFailed())
        qWarning("%s", qPrintable(message));
    else
        QTest::qFail(qPrintable(message), __FILE__, __LINE__);
}

class Guard : public QObject
{
public:
    explicit Guard(QObject *parent)
        : QObject(parent)
    {
        bool ok = false;
        const int limit = qEnvironmentVariableIntValue("ORVEX_MODAL_GUARD_MS", &ok);
        m_limitMs = ok && limit > 0 ? limit : kLimitMs;
        m_ticker.setInterval(kTickMs);
        connect(&m_ticker, &QTimer::timeout, this, &Guard::tick);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow() && widget->isModal())
            note(widget);
        return false;
    }

private:
    // A modal showing now.
    struct Noted
    {
        QPointer<QWidget> widget;
        int showLevel = 0;   // the event loop level it showed at; its own exec() loop runs one deeper
        QString row;         // the row it showed in
        qint64 waitedMs = 0; // how long the code that showed it has been kept waiting
    };

    void note(QWidget *widget)
    {
        Noted noted;
        noted.widget = widget;
        noted.showLevel = QThread::currentThread()->loopLevel();
        noted.row = currentRow();
        const auto same = std::find_if(m_noted.begin(), m_noted.end(),
                                       [widget](const Noted &other) { return other.widget == widget; });
        if (same != m_noted.end())
            *same = noted;
        else
            m_noted << noted;
        if (!m_ticker.isActive()) {
            m_sinceTick.start();
            m_ticker.start();
        }
    }

    void tick()
    {
        // A late tick (the loop was busy) counts as two: the guard never hurries a test that is working.
        const qint64 elapsed = std::min<qint64>(m_sinceTick.restart(), 2 * kTickMs);
        m_noted.erase(std::remove_if(m_noted.begin(), m_noted.end(),
                                     [](const Noted &noted) {
                                         return !noted.widget || !noted.widget->isVisible() || !noted.widget->isModal();
                                     }),
                      m_noted.end());
        if (m_noted.isEmpty()) {
            m_ticker.stop();
            return;
        }
        if (ModalWatch::anyLive()) {
            for (Noted &noted : m_noted)
                noted.waitedMs = 0;
            return;
        }
        const int level = QThread::currentThread()->loopLevel();
        const QString row = currentRow();
        QVector<Noted> due;
        for (Noted &noted : m_noted) {
            if (noted.row != row) {
                due << noted;
                continue;
            }
            noted.waitedMs = level > noted.showLevel ? noted.waitedMs + elapsed : 0;
            if (noted.waitedMs >= m_limitMs)
                due << noted;
        }
        // Closing one may show or close others (or end a loop above this one): each is looked at afresh.
        for (const Noted &noted : qAsConst(due)) {
            m_noted.erase(std::remove_if(m_noted.begin(), m_noted.end(),
                                         [&noted](const Noted &other) { return other.widget == noted.widget; }),
                          m_noted.end());
            QWidget *widget = noted.widget;
            if (!widget || !widget->isVisible() || !widget->isModal())
                continue;
            const QString description = describe(widget);
            QString message;
            if (noted.row == row) {
                message = QStringLiteral("A modal dialog that no ModalWatch awaited kept the test waiting for %1 ms "
                                         "and was closed unanswered: %2")
                              .arg(noted.waitedMs).arg(description);
            } else {
                message = QStringLiteral("A modal dialog that no ModalWatch awaited, shown in %1, was still open "
                                         "here and was closed unanswered: %2")
                              .arg(noted.row.isEmpty() ? QStringLiteral("no test row") : noted.row, description);
            }
            closeUnanswered(widget);
            report(message);
        }
    }

    int m_limitMs = kLimitMs;
    QTimer m_ticker;
    QElapsedTimer m_sinceTick;
    QVector<Noted> m_noted;
};

QPointer<Guard> &guard()
{
    static QPointer<Guard> instance;
    return instance;
}

// Called as the application object is made (and at once for one that exists already).
void install()
{
    auto *application = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!application || guard())
        return;
    guard() = new Guard(application);
    application->installEventFilter(guard());
}

} // namespace

bool installed()
{
    return !guard().isNull();
}

} // namespace modal_guard

static void installModalGuard()
{
    modal_guard::install();
}
Q_COREAPP_STARTUP_FUNCTION(installModalGuard)
