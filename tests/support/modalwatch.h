#pragma once

// A watch over the modal dialogs of one test row (header only: it needs Qt Widgets, which not every program that
// links the test support has).
//
// A dialog run with exec() blocks the test inside the call that opens it, so the test cannot answer it in line:
// something has to do it from inside the dialog's own event loop. The watch does, and because it lives on the
// row's stack it can never outlive the row:
//
//     ModalWatch watch;
//     const auto shown = watch.expect(QStringLiteral("renameDialog"), [&](QDialog *dialog) { ... });
//     MainWindowTestAccess::renameCurrentFile(window);
//     QVERIFY(*shown);
//
// - expect() runs a handler once on the next modal whose object name or class matches, if it shows within a
//   limit (a few seconds unless given). A dialog that matches only after its limit is late: it is closed
//   unanswered, and the expectation stays unmet.
// - Any modal that no expectation takes is closed unanswered too, and recorded, so a test can check that no
//   dialog appeared; nothing is ever left open for Qt Test's watchdog.
// - Every modal it saw is recorded: object name, class, title and the texts of its labels.
// - When the row ends, the destructor stops watching for good, closes any modal still open, and fails the row
//   if an expected dialog never showed, one had to be closed unanswered, or a handler left its dialog open.
//   It never runs a handler again, so handlers may capture the row's locals by reference as long as the watch
//   is declared after them (it is then destroyed first).
//
// Handlers should end their dialog. One that returns with the row failed (a check in it failed) has its dialog
// rejected at once; one still open a while after a passing handler returned is closed then and reported.
// Only the newest live watch answers, so a helper may use a watch of its own inside a row that has one.
// A modal that shows while no watch is alive is left to the suite's guard (support/modalguard.h), which fails
// the row when such a modal keeps the test waiting.

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>
#include <QWidget>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

class ModalWatch : public QObject
{
public:
    // What became of a modal the watch saw.
    enum class Outcome {
        Answered,     // an expectation's handler ran on it
        Unexpected,   // no expectation was waiting for it: closed unanswered
        Late,         // it matched an expectation only after that one's limit: closed unanswered
    };

    struct Sight
    {
        QString objectName;
        QString className;
        QString title;
        QStringList texts;   // the text of each of its labels as it showed, hidden ones included
        Outcome outcome = Outcome::Unexpected;
        qint64 afterMs = 0;     // since the watch began
        bool leftOpen = false;  // its handler returned and left it open, so the watch closed it
    };

    using Handler = std::function<void(QDialog *)>;

    // Long enough for a dialog that a call opens at once on a loaded machine under the sanitizers; a dialog
    // that takes longer is a fault the test should see.
    static constexpr int kDefaultLimitMs = 5000;
    // How long a dialog may stay open after its handler returned, for a handler whose answer closes it late.
    static constexpr int kAnswerGraceMs = 2000;

    explicit ModalWatch(int limitMs = kDefaultLimitMs)
        : m_limitMs(limitMs)
    {
        m_clock.start();
        // A modal already open was not opened under this watch: it is left to whoever opened it.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->isModal())
                m_before << widget;
        }
        watches().append(this);
        qApp->installEventFilter(this);
    }

    ~ModalWatch() override
    {
        qApp->removeEventFilter(this);
        watches().removeOne(this);
        // Nothing on the stack runs a modal that is still open (exec() would still be running above us), so it
        // was shown with open() or show() during the row; it goes with the row.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (!widget->isVisible() || !widget->isModal() || m_before.contains(widget))
                continue;
            if (!isOpen(widget)) {
                Sight sight = describe(widget);
                sight.outcome = Outcome::Unexpected;
                m_seen << sight;
            } else {
                m_seen[m_open.at(openIndex(widget)).sight].leftOpen = true;
            }
            closeUnanswered(widget);
        }
        const QString report = problems();
        // Handlers may hold the row's state: let it go now, before anything else could call them.
        m_expected.clear();
        if (report.isEmpty() || !QTest::currentTestFunction())
            return;
        if (QTest::currentTestFailed())
            qWarning("%s", qPrintable(report));
        else
            QTest::qFail(qPrintable(report), __FILE__, __LINE__);
    }

    ModalWatch(const ModalWatch &) = delete;
    ModalWatch &operator=(const ModalWatch &) = delete;

    // Runs handler once on the next modal dialog whose object name is `dialog`, or whose class is or inherits
    // the class of that name (any modal dialog when it is empty), if it shows within limitMs of this call (the
    // watch's limit when negative). The flag tells whether the handler ran.
    std::shared_ptr<const bool> expect(const QString &dialog, Handler handler, int limitMs = -1)
    {
        auto expectation = std::make_shared<Expectation>();
        expectation->dialog = dialog;
        expectation->handler = std::move(handler);
        expectation->limitMs = limitMs < 0 ? m_limitMs : limitMs;
        expectation->deadline = QDeadlineTimer(expectation->limitMs);
        m_expected << expectation;
        return expectation->ran;
    }

    // Waits, with the event loop running, until every expectation ran or its limit passed; whether all ran.
    // For a dialog that a call opens later than on its own stack.
    bool waitForExpected()
    {
        qint64 longest = 0;
        for (const auto &expectation : qAsConst(m_expected))
            longest = std::max(longest, expectation->deadline.remainingTime());
        const bool settled = QTest::qWaitFor([this] { return !waitingForAny(); }, int(longest) + 1);
        return settled && missing().isEmpty();
    }

    // Whether any watch is alive now: the suite's guard against unanswered modals (support/modalguard.h)
    // stands aside while one is.
    static bool anyLive() { return !watches().isEmpty(); }

    // Every modal seen so far, in the order they showed.
    QVector<Sight> seen() const { return m_seen; }

    QStringList seenNames() const
    {
        QStringList names;
        for (const Sight &sight : m_seen)
            names << sight.objectName;
        return names;
    }

    // The modals closed without a handler: unexpected or late.
    QVector<Sight> unanswered() const
    {
        QVector<Sight> result;
        std::copy_if(m_seen.cbegin(), m_seen.cend(), std::back_inserter(result),
                     [](const Sight &sight) { return sight.outcome != Outcome::Answered; });
        return result;
    }

    // The expectations whose handler has not run, each as "dialog (limit)".
    QStringList missing() const
    {
        QStringList result;
        for (const auto &expectation : m_expected) {
            if (!*expectation->ran)
                result << QStringLiteral("%1 (within %2 ms)").arg(name(expectation->dialog)).arg(expectation->limitMs);
        }
        return result;
    }

    // What went wrong with the row's dialogs, one line each; empty when nothing did.
    QString problems() const
    {
        QStringList lines;
        for (const QString &dialog : missing())
            lines << QStringLiteral("The expected dialog %1 never showed.").arg(dialog);
        for (const Sight &sight : m_seen) {
            if (sight.outcome == Outcome::Unexpected)
                lines << QStringLiteral("A dialog nobody expected showed after %1 ms and was closed unanswered: %2")
                             .arg(sight.afterMs).arg(describe(sight));
            else if (sight.outcome == Outcome::Late)
                lines << QStringLiteral("A dialog showed after %1 ms, past the limit of the expectation it matched, "
                                        "and was closed unanswered: %2").arg(sight.afterMs).arg(describe(sight));
            if (sight.leftOpen)
                lines << QStringLiteral("A dialog was still open after its handler and was closed: %1")
                             .arg(describe(sight));
        }
        return lines.join(QLatin1Char('\n'));
    }

    // The text of every label of a dialog, in the order they were made.
    static QStringList labelTexts(const QWidget *dialog)
    {
        QStringList texts;
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            texts << label->text();
        return texts;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
            return false;
        if (!watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (!widget->isWindow())
            return false;
        if (event->type() == QEvent::Hide) {
            const int index = openIndex(widget);
            if (index >= 0)
                m_open.remove(index);
        } else if (widget->isModal() && watches().last() == this) {
            // Answered from the event loop, which for exec() is the dialog's own: answered inside show(), the
            // dialog would end before its loop started and the loop would never be told to stop.
            QTimer::singleShot(0, this, [this, guarded = QPointer<QWidget>(widget)] { consider(guarded); });
        }
        return false;
    }

private:
    struct Expectation
    {
        QString dialog;
        Handler handler;
        int limitMs = 0;
        QDeadlineTimer deadline;
        std::shared_ptr<bool> ran = std::make_shared<bool>(false);

        bool matches(const QWidget *widget) const
        {
            return dialog.isEmpty() || widget->objectName() == dialog
                || widget->inherits(dialog.toLatin1().constData());
        }
    };

    // A modal showing now, and its record in m_seen.
    struct Open
    {
        QPointer<QWidget> widget;
        int showing = 0;
        int sight = 0;
    };

    static QVector<ModalWatch *> &watches()
    {
        static QVector<ModalWatch *> list;
        return list;
    }

    static QString name(const QString &dialog) { return dialog.isEmpty() ? QStringLiteral("(any)") : dialog; }

    static QString describe(const Sight &sight)
    {
        return QStringLiteral("%1 (%2) titled \"%3\", saying \"%4\"")
            .arg(sight.objectName.isEmpty() ? QStringLiteral("(no name)") : sight.objectName, sight.className,
                 sight.title, sight.texts.join(QStringLiteral("\" \"")));
    }

    Sight describe(const QWidget *widget) const
    {
        Sight sight;
        sight.objectName = widget->objectName();
        sight.className = QString::fromLatin1(widget->metaObject()->className());
        sight.title = widget->windowTitle();
        sight.texts = labelTexts(widget);
        sight.afterMs = m_clock.elapsed();
        return sight;
    }

    int openIndex(const QWidget *widget) const
    {
        for (int i = 0; i < m_open.size(); ++i) {
            if (m_open.at(i).widget == widget)
                return i;
        }
        return -1;
    }

    bool isOpen(const QWidget *widget) const { return openIndex(widget) >= 0; }

    bool waitingForAny() const
    {
        return std::any_of(m_expected.cbegin(), m_expected.cend(), [](const std::shared_ptr<Expectation> &expectation) {
            return !*expectation->ran && !expectation->deadline.hasExpired();
        });
    }

    static void closeUnanswered(QWidget *widget)
    {
        if (auto *dialog = qobject_cast<QDialog *>(widget)) {
            dialog->reject();
            // A dialog may turn a reject down (to ask first); done() ends it regardless.
            if (dialog->isVisible())
                dialog->done(QDialog::Rejected);
        } else {
            widget->close();
        }
    }

    void consider(const QPointer<QWidget> &widget)
    {
        if (!widget || !widget->isVisible() || !widget->isModal() || isOpen(widget) || m_before.contains(widget))
            return;
        const int showing = ++m_showings;
        m_open.append({widget, showing, int(m_seen.size())});
        m_seen << describe(widget);
        const int sightIndex = m_seen.size() - 1;

        auto *dialog = qobject_cast<QDialog *>(widget.data());
        std::shared_ptr<Expectation> taken;
        std::shared_ptr<Expectation> passed;
        for (const auto &expectation : qAsConst(m_expected)) {
            if (*expectation->ran || !expectation->matches(widget))
                continue;
            if (!expectation->deadline.hasExpired()) {
                taken = expectation;
                break;
            }
            if (!passed)
                passed = expectation;
        }
        if (!taken || !dialog) {
            m_seen[sightIndex].outcome = passed && dialog ? Outcome::Late : Outcome::Unexpected;
            qWarning("ModalWatch: %s", qPrintable(describe(m_seen.at(sightIndex))));
            closeUnanswered(widget);
            return;
        }
        m_seen[sightIndex].outcome = Outcome::Answered;
        *taken->ran = true;
        // A copy: the handler may add expectations, which may move the list it sits in.
        const Handler handler = taken->handler;
        handler(dialog);
        if (!widget || !widget->isVisible() || !isOpen(widget) || m_open.at(openIndex(widget)).showing != showing)
            return;
        if (QTest::currentTestFailed()) {
            // A check in the handler failed and returned before it answered: the row fails on that check
            // instead of waiting on the dialog.
            closeUnanswered(widget);
            return;
        }
        QTimer::singleShot(kAnswerGraceMs, this, [this, widget, showing] {
            const int index = widget ? openIndex(widget) : -1;
            if (index < 0 || m_open.at(index).showing != showing || !widget->isVisible())
                return;
            m_seen[m_open.at(index).sight].leftOpen = true;
            closeUnanswered(widget);
        });
    }

    int m_limitMs;
    QElapsedTimer m_clock;
    QVector<QPointer<QWidget>> m_before;
    QVector<std::shared_ptr<Expectation>> m_expected;
    QVector<Sight> m_seen;
    QVector<Open> m_open;
    int m_showings = 0;
};
