#include "app/fittingbuttonrow.h"

#include <QSet>
#include <QTest>
#include <QWidget>

namespace {

// A button stand-in whose text needs exactly `width` pixels.
class Sized : public QWidget
{
public:
    explicit Sized(int width)
        : m_width(width)
    {
    }
    QSize sizeHint() const override { return QSize(m_width, 30); }

private:
    int m_width;
};

} // namespace

class TestFittingButtonRow : public QObject
{
    Q_OBJECT

private slots:
    void rows_data()
    {
        QTest::addColumn<QList<int>>("needs");
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("rowSizes");
        // 600 px wide, 10 px between buttons.
        QTest::newRow("all fit side by side") << QList<int>{150, 120, 180} << 600 << QList<int>{3};
        // A long third text: the first two share a row, the third has one of its own, rather than three rows.
        QTest::newRow("long last wraps alone") << QList<int>{240, 130, 340} << 600 << QList<int>{2, 1};
        QTest::newRow("long first stands alone") << QList<int>{340, 130, 240} << 600 << QList<int>{1, 2};
        QTest::newRow("one too wide for any pair") << QList<int>{400, 300, 300} << 600 << QList<int>{1, 1, 1};
        QTest::newRow("four in two pairs") << QList<int>{250, 250, 250, 250} << 600 << QList<int>{2, 2};
        QTest::newRow("hidden take no room") << QList<int>{150, -1, 150} << 600 << QList<int>{2};
    }

    // The buttons wrap into as few rows as let every text fit, each row sharing the width equally, and the
    // height asked for is what the rows take.
    void rows()
    {
        QFETCH(QList<int>, needs);
        QFETCH(int, width);
        QFETCH(QList<int>, rowSizes);
        QWidget host;
        auto *row = new FittingButtonRow(&host);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        QList<QWidget *> buttons;
        for (int need : needs) {
            auto *button = new Sized(qAbs(need));
            button->setParent(&host);
            row->addWidget(button);
            if (need < 0)
                button->hide();
            else
                buttons << button;
        }
        const int height = row->heightForWidth(width);
        QCOMPARE(height, int(rowSizes.size()) * 30 + (int(rowSizes.size()) - 1) * 10);
        QCOMPARE(row->stacksAt(width), rowSizes.size() > 1);
        row->setGeometry(QRect(0, 0, width, height));

        int first = 0;
        for (int r = 0; r < rowSizes.size(); ++r) {
            const int inRow = rowSizes.at(r);
            QSet<int> tops;
            int right = -11;
            for (int i = first; i < first + inRow; ++i) {
                const QRect g = buttons.at(i)->geometry();
                tops.insert(g.top());
                QVERIFY2(g.width() >= buttons.at(i)->sizeHint().width(), qPrintable(QString::number(i)));
                QCOMPARE(g.left(), right + 11);
                right = g.right();
            }
            QCOMPARE(tops.size(), 1);
            QCOMPARE(*tops.begin(), r * 40);
            QCOMPARE(right, width - 1);
            first += inRow;
        }
        QCOMPARE(first, int(buttons.size()));
    }
};

QTEST_MAIN(TestFittingButtonRow)
#include "tst_fittingbuttonrow.moc"
