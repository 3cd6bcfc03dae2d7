#pragma once

// What the cases print and how they reduce their timings.

#include <QString>
#include <QTextStream>
#include <QVector>

namespace bench_figures {

// Standard output, in UTF-8 whatever the locale of the shell (the dashes of the tables).
QTextStream &out();
// The value below which the share p (0 to 1) of the values lies; -1 for none.
double percentile(QVector<double> values, double p);
// -1 for none.
double median(QVector<double> values);
// The machine's 1, 5 and 15 minute load averages, as /proc/loadavg gives them.
QString loadAverage();
// Milliseconds without decimals; a dash for a negative (missing) figure.
QString msText(double ms);

} // namespace bench_figures
