// Figures of the reading of AI replies:
//   - resident memory kept after each of five parses of a 13 MB reply of the shape {"a":[0],"a":[0],...}:
//     Qt's reader alone beside the window's reading (the scan refuses it before the reader sees it);
//   - the time of the scan over a sound 16 MiB reply, beside Qt's parse of it;
//   - the time a text view needs to show a one-paragraph answer whole (64 Ki and 128 Ki characters; the time
//     grows with the square of the length) beside the shortened text of a 16 Mi-character answer.
//
//   bench_aireply            every figure (the memory figures each in a child process of their own)
//   bench_aireply --memory qt|reading   one memory figure, in this process
//
// Targets: no memory kept across parses by the reading; the shortened view in well under 100 ms.

#include "ai/aireplyreading.h"
#include "ai/jsonkeyscan.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTextStream>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

qint64 residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * 4096 / (1024 * 1024);
}

QByteArray repeatedReply()
{
    QByteArray body = "{\"a\":[0]";
    while (body.size() < 13 * 1000 * 1000)
        body += ",\"a\":[0]";
    return body + '}';
}

int memory(const QString &kind)
{
    const QByteArray body = repeatedReply();
    const qint64 before = residentMiB();
    out() << kind.leftJustified(8) << " 13 MB reply, resident MiB after each parse:";
    for (int i = 0; i < 5; ++i) {
        if (kind == QLatin1String("qt"))
            QJsonDocument::fromJson(body);
        else
            readAiReply(body, false, false);
        out() << ' ' << (residentMiB() - before);
    }
    out() << Qt::endl;
    return 0;
}

QByteArray soundReply(int size)
{
    QByteArray content;
    while (content.size() < size)
        content += "{\"id\":12345,\"object\":\"chat.completion\",\"text\":\"lorem ipsum dolor sit amet\"},";
    return "{\"choices\":[{\"message\":{\"content\":\"ok\"}}],\"items\":[" + content + "{}]}";
}

qint64 showMs(QPlainTextEdit &view, const QString &text)
{
    QElapsedTimer clock;
    clock.start();
    view.setPlainText(text);
    view.repaint();
    QApplication::processEvents();
    return clock.elapsed();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--memory"))
        return memory(arguments.at(2));

    for (const char *kind : {"qt", "reading"}) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QApplication::applicationFilePath(), {QStringLiteral("--memory"), QLatin1String(kind)});
        child.waitForFinished(-1);
    }

    const QByteArray sound = soundReply(16 * 1024 * 1024);
    QElapsedTimer clock;
    clock.start();
    const bool repeats = jsonRepeatsKey(sound);
    const qint64 scanMs = clock.restart();
    QJsonDocument::fromJson(sound);
    const qint64 parseMs = clock.elapsed();
    out() << "sound 16 MiB reply: scan " << scanMs << " ms (repeats: " << (repeats ? "yes" : "no") << "), Qt parse "
          << parseMs << " ms" << Qt::endl;

    QPlainTextEdit view;
    view.resize(400, 600);
    view.setReadOnly(true);
    view.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    view.show();
    QApplication::processEvents();
    const auto paragraph = [](int size) {
        QString text;
        text.reserve(size);
        while (text.size() < size)
            text += QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
        return text.left(size);
    };
    for (const int size : {64 * 1024, 128 * 1024})
        out() << "one paragraph of " << size / 1024 << " Ki characters shown whole: " << showMs(view, paragraph(size))
              << " ms" << Qt::endl;
    const QString huge = paragraph(16 * 1024 * 1024);
    clock.restart();
    const AiShownText shown = aiShownText(huge);
    const qint64 shortenMs = clock.elapsed();
    out() << "one paragraph of 16 Mi characters shortened: " << shortenMs << " ms to cut, "
          << showMs(view, shown.text) << " ms to show" << Qt::endl;
    return 0;
}
