/*
 * Reads the first row of RB_OPTIONS for a run, each reader on a transaction of its own that ends
 * by committing, and turns the SMPP columns into an SmppSettings and back. readSmppSettings builds
 * its SELECT from smppColumns and hands smppSettingsOf a lookup by column name, so any source of
 * column values is read by the same rules. smppColumnValues is the way back for storing, with
 * empty texts written as NULL. A table with no row gives an empty log file, default NumberRules or
 * default SmppSettings.
 */
#include "dispatch/SettingsRow.h"

#include "data/Query.h"
#include "data/Transaction.h"

QString readLogFile(Attachment &db) {
  Transaction transaction(db, Transaction::Ending::Commit);
  // FIRST 1 takes whichever row the query yields first; an empty row() below means the table has
  // no row.
  Query select(transaction, QStringLiteral("SELECT FIRST 1 LOGFILE\nFROM RB_OPTIONS"));
  select.execute();
  return select.row().isEmpty() ? QString() : select.value(0).toString();
}

NumberRules readNumberRules(Attachment &db) {
  Transaction transaction(db, Transaction::Ending::Commit);
  Query select(transaction, QStringLiteral("SELECT FIRST 1 COUNTRY, PHONEFORM\nFROM RB_OPTIONS"));
  select.execute();
  NumberRules rules;
  if (!select.row().isEmpty()) {
    rules.country = select.value(0).toString().trimmed();
    // Only a stored 1 selects the E.164 form. NULL reads as 0, so NULL, 0 or any other number
    // keeps the number as stored.
    rules.gatewayE164 = select.value(1).toInt() == 1;
  }
  return rules;
}

namespace {
// A whole number of the row, kept only when it lies in [low, high].
void readInt(const QVariant &value, int low, int high, int &into) {
  // A NULL column keeps the default in place, and so does text that is not a whole number or a
  // number outside the range. For example, SMPPPORT 70000 against [1, 65535] leaves settings.port
  // unchanged.
  if (value.isNull())
    return;
  bool ok = false;
  const int number = value.toInt(&ok);
  if (ok && number >= low && number <= high)
    into = number;
}
} // namespace

const QStringList smppColumns{
    QStringLiteral("SMPPHOST"),   QStringLiteral("SMPPPORT"),    QStringLiteral("SMPPSYSID"),
    QStringLiteral("SMPPPASS"),   QStringLiteral("SMPPSYSTYPE"), QStringLiteral("SMPPSOURCE"),
    QStringLiteral("SMPPTON"),    QStringLiteral("SMPPNPI"),     QStringLiteral("SMPPBIND"),
    QStringLiteral("SMPPWINDOW"), QStringLiteral("SMPPRATE"),    QStringLiteral("SMPPENQUIRE"),
    QStringLiteral("SMPPTLS"),    QStringLiteral("SMPPREPORTS")};

SmppSettings smppSettingsOf(const std::function<QVariant(const QString &)> &column) {
  SmppSettings settings;
  settings.host = column(QStringLiteral("SMPPHOST")).toString().trimmed();
  readInt(column(QStringLiteral("SMPPPORT")), 1, 65535, settings.port);
  settings.systemId = column(QStringLiteral("SMPPSYSID")).toString();
  settings.password = column(QStringLiteral("SMPPPASS")).toString();
  settings.systemType = column(QStringLiteral("SMPPSYSTYPE")).toString();
  settings.sourceAddress = column(QStringLiteral("SMPPSOURCE")).toString().trimmed();
  readInt(column(QStringLiteral("SMPPTON")), 0, smppLimits::maxTon, settings.sourceTon);
  readInt(column(QStringLiteral("SMPPNPI")), 0, smppLimits::maxNpi, settings.sourceNpi);
  // Only a non-NULL 0 selects a transmitter-only bind; NULL or any other value keeps the bind
  // SmppSettings starts with.
  if (const QVariant bind = column(QStringLiteral("SMPPBIND")); !bind.isNull() && bind.toInt() == 0)
    settings.bind = SmppSettings::Bind::Transmitter;
  readInt(column(QStringLiteral("SMPPWINDOW")), 1, smppLimits::maxWindow, settings.window);
  // The rate's lowest accepted value is 0, while the window and the enquire interval start at 1.
  readInt(column(QStringLiteral("SMPPRATE")), 0, smppLimits::maxPerSecond, settings.maxPerSecond);
  readInt(column(QStringLiteral("SMPPENQUIRE")), 1, smppLimits::maxEnquireSeconds,
          settings.enquireLinkSeconds);
  // NULL reads as 0, so TLS and reports are on only for a stored 1.
  settings.tls = column(QStringLiteral("SMPPTLS")).toInt() == 1;
  settings.reports = column(QStringLiteral("SMPPREPORTS")).toInt() == 1;
  return settings;
}

QList<std::pair<QString, QVariant>> smppColumnValues(const SmppSettings &settings) {
  // Host and source are trimmed before this test, so a blank one is stored as NULL, just like an
  // empty one.
  const auto text = [](const QString &value) { return value.isEmpty() ? QVariant() : QVariant(value); };
  return {{QStringLiteral("SMPPHOST"), text(settings.host.trimmed())},
          {QStringLiteral("SMPPPORT"), settings.port},
          {QStringLiteral("SMPPSYSID"), text(settings.systemId)},
          {QStringLiteral("SMPPPASS"), text(settings.password)},
          {QStringLiteral("SMPPSYSTYPE"), text(settings.systemType)},
          {QStringLiteral("SMPPSOURCE"), text(settings.sourceAddress.trimmed())},
          {QStringLiteral("SMPPTON"), settings.sourceTon},
          {QStringLiteral("SMPPNPI"), settings.sourceNpi},
          {QStringLiteral("SMPPBIND"), settings.bind == SmppSettings::Bind::Transmitter ? 0 : 1},
          {QStringLiteral("SMPPWINDOW"), settings.window},
          {QStringLiteral("SMPPRATE"), settings.maxPerSecond},
          {QStringLiteral("SMPPENQUIRE"), settings.enquireLinkSeconds},
          {QStringLiteral("SMPPTLS"), settings.tls ? 1 : 0},
          {QStringLiteral("SMPPREPORTS"), settings.reports ? 1 : 0}};
}

SmppSettings readSmppSettings(Attachment &db) {
  Transaction transaction(db, Transaction::Ending::Commit);
  Query select(transaction, QStringLiteral("SELECT FIRST 1 ") + smppColumns.join(QStringLiteral(", ")) +
                                QStringLiteral("\nFROM RB_OPTIONS"));
  select.execute();
  if (select.row().isEmpty())
    return {};
  // Each column is looked up by name in the selected row, so the parsing never depends on column
  // positions.
  return smppSettingsOf([&select](const QString &name) { return select.value(name); });
}
