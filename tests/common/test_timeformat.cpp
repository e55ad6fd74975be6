// The time of day as the operator's region writes it, without a time zone.
#include "common/TimeFormat.h"

#include <QTest>

class TestTimeFormat : public QObject {
  Q_OBJECT

private slots:
  // The zone field (t up to tttt) is removed together with one space beside it. A t inside quotes
  // is literal text and stays.
  void withoutZone_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zone at the end") << "HH:mm:ss t"
                                     << "HH:mm:ss";
    QTest::newRow("long zone name first") << "tttt HH:mm:ss"
                                          << "HH:mm:ss";
    // Of the two spaces around the zone, one is removed.
    QTest::newRow("zone between parts") << "h:mm:ss t AP"
                                        << "h:mm:ss AP";
    QTest::newRow("quoted t stays") << "HH:mm 'at' t"
                                    << "HH:mm 'at'";
    QTest::newRow("no zone") << "HH:mm:ss"
                             << "HH:mm:ss";
  }
  void withoutZone() {
    QFETCH(QString, format);
    QTEST(time_format::withoutZone(format), "expected");
  }

  // In both regions the long format without its zone prints 9:05:07 as 09:05:07, with the leading
  // zero of the hour.
  void longTimeOfRegions_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("time");
    QTest::newRow("Russian") << QLocale(QLocale::Russian, QLocale::Russia) << "09:05:07";
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "09:05:07";
  }
  void longTimeOfRegions() {
    QFETCH(QLocale, locale);
    QFETCH(QString, time);
    QCOMPARE(locale.toString(QTime(9, 5, 7), time_format::longTime(locale)), time);
  }
};

QTEST_APPLESS_MAIN(TestTimeFormat)
#include "test_timeformat.moc"
