// The SMPP account as the options row holds it: stored values, and the defaults for NULL
// columns, values out of range and a missing row.
#include "support/SmppTestAccount.h"
#include "support/TestDatabase.h"

#include "data/Attachment.h"
#include "data/Query.h"
#include "data/Transaction.h"
#include "dispatch/SettingsRow.h"

#include <QTest>

// Checks that readSmppSettings turns the RB_OPTIONS row's SMPP columns into an SmppSettings, and
// that the values smppColumnValues produces for an account read back as that account. Each case
// opens a fresh TestDatabase through an Attachment, changes the options row in a committed
// transaction, then compares fieldsOf of the read result with the expected settings. Defaults come
// from a default-constructed SmppSettings. The metatype declaration lets SmppSettings travel
// through QTest data columns.
Q_DECLARE_METATYPE(SmppSettings)

namespace {
using smpp_test::fieldsOf;
} // namespace

class TestSmppSettingsRow : public QObject {
  Q_OBJECT

private slots:
  void readFromTheOptionsRow_data() {
    QTest::addColumn<QString>("row"); // how the options row is left; empty: as created
    QTest::addColumn<SmppSettings>("expected");
    const SmppSettings defaults;
    QTest::newRow("a new database") << "" << defaults;
    // With the row deleted, the reader still returns the defaults rather than failing.
    QTest::newRow("no options row") << "DELETE FROM RB_OPTIONS" << defaults;

    SmppSettings stored;
    stored.host = "smsc.example";
    stored.port = 3550;
    stored.systemId = "acme";
    stored.password = "s3cr'et";
    stored.systemType = "VMA";
    stored.sourceAddress = "79001234567";
    stored.sourceTon = 1;
    stored.sourceNpi = 1;
    stored.bind = SmppSettings::Bind::Transmitter;
    stored.window = 64;
    stored.maxPerSecond = 200;
    stored.enquireLinkSeconds = 45;
    stored.tls = true;
    stored.reports = true;
    // The host is stored with blanks around it yet expected bare, so the reader trims it; the
    // doubled quote stores one apostrophe; SMPPBIND 0 reads as Transmitter.
    QTest::newRow("every column stored")
        << "UPDATE RB_OPTIONS SET SMPPHOST = ' smsc.example ', SMPPPORT = 3550, SMPPSYSID = 'acme',"
           " SMPPPASS = 's3cr''et', SMPPSYSTYPE = 'VMA', SMPPSOURCE = '79001234567', SMPPTON = 1,"
           " SMPPNPI = 1, SMPPBIND = 0, SMPPWINDOW = 64, SMPPRATE = 200, SMPPENQUIRE = 45,"
           " SMPPTLS = 1, SMPPREPORTS = 1"
        << stored;

    SmppSettings transceiver = defaults;
    transceiver.host = "10.0.0.1";
    // The expected value differs from the defaults only in host, so bind 1 reads as the default
    // bind, and each NULL column reads as its default.
    QTest::newRow("bind 1 is a transceiver, the rest NULL")
        << "UPDATE RB_OPTIONS SET SMPPHOST = '10.0.0.1', SMPPBIND = 1" << transceiver;
    // Every column here falls back on its own to its default, for example port 70000 above 65535
    // and window 0; none of these values is kept.
    QTest::newRow("out of range: the defaults")
        << "UPDATE RB_OPTIONS SET SMPPPORT = 70000, SMPPTON = 9, SMPPNPI = -1, SMPPBIND = 7,"
           " SMPPWINDOW = 0, SMPPRATE = -3, SMPPENQUIRE = 0, SMPPTLS = 2, SMPPREPORTS = 0"
        << defaults;
  }
  void readFromTheOptionsRow() {
    QFETCH(QString, row);
    QFETCH(SmppSettings, expected);
    TestDatabase db;
    Attachment att;
    att.open(db.path());
    if (!row.isEmpty()) {
      // The braces end the transaction, committing the update before readSmppSettings runs.
      Transaction tr(att, Transaction::Ending::Commit);
      Query(tr, row).execute();
    }
    QCOMPARE(fieldsOf(readSmppSettings(att)), fieldsOf(expected));
  }

  // What the sub-page stores for an account reads back as that account; empty texts are NULL.
  void storedValuesReadBack_data() {
    QTest::addColumn<SmppSettings>("account");
    QTest::newRow("the defaults") << SmppSettings();
    SmppSettings full;
    full.host = "smsc.example";
    full.port = 2776;
    full.systemId = "acme";
    full.password = "pw";
    full.systemType = "CMT";
    full.sourceAddress = "Shop";
    full.sourceTon = 5;
    full.sourceNpi = 0;
    full.bind = SmppSettings::Bind::Transmitter;
    full.window = 256;
    // Window, rate, enquire interval and TON sit at their accepted limits; narrowing the reader's
    // ranges would turn this row into defaults and fail it.
    full.maxPerSecond = 100000;
    full.enquireLinkSeconds = 3600;
    full.tls = true;
    full.reports = true;
    QTest::newRow("every field at its bound") << full;
  }
  void storedValuesReadBack() {
    QFETCH(SmppSettings, account);
    TestDatabase db;
    Attachment att;
    att.open(db.path());
    const QList<std::pair<QString, QVariant>> values = smppColumnValues(account);
    QStringList columns;
    QStringList assignments;
    for (const auto &[column, value] : values) {
      columns << column;
      // Each parameter is named after its column, e.g. "SMPPHOST = :SMPPHOST", so setParam can use
      // the same name.
      assignments << column + " = :" + column;
    }
    QCOMPARE(columns, smppColumns);
    {
      Transaction tr(att, Transaction::Ending::Commit);
      Query update(tr, "UPDATE RB_OPTIONS SET " + assignments.join(", "));
      for (const auto &[column, value] : values)
        update.setParam(column, value);
      update.execute();
    }
    QCOMPARE(fieldsOf(readSmppSettings(att)), fieldsOf(account));
    Transaction tr(att, Transaction::Ending::Commit);
    // Counts 1 only when both texts are NULL: the defaults row, whose empty host and source are
    // stored as NULL, gives 1 and the full row gives 0.
    Query empty(tr, "SELECT COUNT(*) FROM RB_OPTIONS WHERE SMPPHOST IS NULL AND SMPPSOURCE IS NULL");
    empty.execute();
    QCOMPARE(empty.value(0).toInt(), account.host.isEmpty() ? 1 : 0);
  }
};

QTEST_GUILESS_MAIN(TestSmppSettingsRow)
#include "test_smpp_settings_row.moc"
