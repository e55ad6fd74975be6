// The sending limits as the options row holds them.
#include "support/TestDatabase.h"

#include "data/Attachment.h"
#include "data/Query.h"
#include "data/SendingLimits.h"
#include "data/Transaction.h"

#include <QTest>

class TestSendingLimits : public QObject {
  Q_OBJECT

private slots:
  // Each row gives a statement to run on a fresh database and the limits it should then read; NULL
  // columns or no options row at all give the defaults 16 and 0.
  void readFromTheOptionsRow_data() {
    QTest::addColumn<QString>("row"); // how the options row is left; empty: as created
    QTest::addColumn<int>("inFlight");
    QTest::addColumn<int>("rateCap");
    QTest::newRow("a new database") << "" << 16 << 0;
    QTest::newRow("stored") << "UPDATE RB_OPTIONS SET INFLIGHT = 40, RATECAP = 25" << 40 << 25;
    QTest::newRow("the bounds") << "UPDATE RB_OPTIONS SET INFLIGHT = 1, RATECAP = 100000" << 1 << 100000;
    QTest::newRow("NULL: the defaults") << "UPDATE RB_OPTIONS SET INFLIGHT = NULL, RATECAP = NULL" << 16 << 0;
    QTest::newRow("no options row: the defaults") << "DELETE FROM RB_OPTIONS" << 16 << 0;
    // Values out of range are clamped: an in-flight count of 0 reads as 1, and a rate cap of -5
    // reads as 0.
    QTest::newRow("none in flight: one") << "UPDATE RB_OPTIONS SET INFLIGHT = 0, RATECAP = -5" << 1 << 0;
    // Only INFLIGHT changes here, so the rate cap keeps the new database's 0; 300 is cut to 256.
    QTest::newRow("too many in flight: the most") << "UPDATE RB_OPTIONS SET INFLIGHT = 300" << 256 << 0;
  }
  void readFromTheOptionsRow() {
    QFETCH(QString, row);
    TestDatabase db;
    Attachment att;
    att.open(db.path());
    // The statement's transaction is set to commit and ends with this block, so the read below
    // sees its change.
    if (!row.isEmpty()) {
      Transaction tr(att, Transaction::Ending::Commit);
      Query(tr, row).execute();
    }
    const SendingLimits limits = readSendingLimits(att);
    QTEST(limits.inFlight, "inFlight");
    QTEST(limits.rateCap, "rateCap");
  }
};

QTEST_GUILESS_MAIN(TestSendingLimits)
#include "test_sending_limits.moc"
