/*
 * Reduces timing lists to single figures and formats them as text. The two reducers take their
 * list by value, so sorting leaves the caller's order alone.
 */
#include "figures.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace bench_figures {

QTextStream &out()
{
    static QTextStream stream(stdout);
    static const bool utf8 = [] {
        stream.setCodec("UTF-8");
        return true;
    }();
    Q_UNUSED(utf8)
    return stream;
}

double percentile(QVector<double> values, double p)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    // Nearest rank, without interpolation: 9 values and p = 0.5 give ceil(4.5) - 1 = 4, the fifth
    // smallest. The clamp keeps p = 0 at index 0.
    const int index = qBound(0, int(std::ceil(p * values.size())) - 1, values.size() - 1);
    return values[index];
}

double median(QVector<double> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

QString msText(double ms)
{
    return ms < 0 ? QStringLiteral("–") : QString::number(ms, 'f', 0);
}

} // namespace bench_figures
