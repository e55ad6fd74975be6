/*
 * Keeps the opt-out table and answers membership for a run, comparing numbers by key. keyOf turns
 * a written number into its key, and add and remove key their input the same way before touching
 * OPT_OUTS, each in one write transaction committed after the last number. load reads every stored
 * key and the options row's country into memory, so contains needs no database. numbersInText
 * picks candidate numbers out of imported text for add or remove.
 */
#include "numbers/OptOutList.h"

#include "data/Query.h"
#include "data/Transaction.h"

#include <QRegularExpression>

namespace {

// Keeps only the ASCII digits 0 to 9: "+7 (900) 123" gives "7900123".
QString digitsOf(const QString &phone) {
  QString digits;
  digits.reserve(phone.size());
  for (const QChar c : phone)
    if (c >= u'0' && c <= u'9')
      digits.append(c);
  return digits;
}

// The numbers of the default country of the options row (none stored: the system's).
PhoneNumbers defaultCountry(Transaction &transaction) {
  // At most one options row is read; no row, or a country PhoneNumbers does not know, falls back
  // to the system's region.
  Query q(transaction, QStringLiteral("SELECT FIRST 1 COUNTRY FROM RB_OPTIONS"));
  q.execute();
  return PhoneNumbers(q.row().isEmpty() ? QString() : q.value(0).toString());
}

} // namespace

QString OptOutList::keyOf(const QString &phone, const PhoneNumbers &numbers) {
  const QString digits = digitsOf(phone);
  // No digit means no key: the empty key is never stored by add and never matches in contains.
  if (digits.isEmpty())
    return digits;
  const CheckedNumber checked = numbers.check(phone);
  // digits() drops the leading "+" of the E.164 form; a refused number keeps its bare digits, so
  // it still matches itself written with other spacing.
  return checked.valid ? checked.digits() : digits;
}

OptOutList::OptOutList(QSet<QString> keys, PhoneNumbers numbers)
    : keys_(std::move(keys)), numbers_(std::move(numbers)) {}

OptOutList OptOutList::load(Attachment &db) {
  Transaction read(db, Transaction::Ending::Commit, Transaction::Access::ReadOnly);
  PhoneNumbers numbers = defaultCountry(read);
  Query q(read, QStringLiteral("SELECT PHONE FROM OPT_OUTS"));
  q.open();
  QSet<QString> keys;
  while (q.fetch())
    keys.insert(q.value(0).toString());
  return OptOutList(std::move(keys), std::move(numbers));
}

bool OptOutList::contains(const QString &phone, const CheckedNumber &read) const {
  // An empty list answers without reading or parsing the number at all.
  if (keys_.isEmpty())
    return false;
  // The caller's check result must come from the list's default country, or its key could differ
  // from the stored one.
  const QString key = read.valid ? read.digits() : digitsOf(phone);
  return !key.isEmpty() && keys_.contains(key);
}

bool OptOutList::contains(const QString &phone) const {
  if (keys_.isEmpty())
    return false;
  // Parses the number on every call; the other overload lets a run reuse one parse.
  const QString key = keyOf(phone, numbers_);
  return !key.isEmpty() && keys_.contains(key);
}

int OptOutList::add(Attachment &db, const QStringList &phones, const QDateTime &when) {
  Transaction write(db, Transaction::Ending::Rollback);
  const PhoneNumbers numbers = defaultCountry(write);
  Query present(write, QStringLiteral("SELECT 1 FROM OPT_OUTS WHERE PHONE = :PHONE"));
  Query insert(write, QStringLiteral("INSERT INTO OPT_OUTS (PHONE, ADDED) VALUES (:PHONE, :ADDED)"));
  // seen drops repeats within one call: "8 900 123-45-67" and "+79001234567" give one key, so it
  // is looked up, inserted and counted once.
  QSet<QString> seen;
  int added = 0;
  for (const QString &phone : phones) {
    const QString key = keyOf(phone, numbers);
    if (key.isEmpty() || seen.contains(key))
      continue;
    seen.insert(key);
    present.setParam(QStringLiteral("PHONE"), key);
    present.execute();
    // Already listed: its row and date stay, and it does not count toward the result.
    if (!present.row().isEmpty())
      continue;
    // Every new key of one call gets the same ADDED time.
    insert.setParams({{"PHONE", key}, {"ADDED", when}});
    insert.execute();
    ++added;
  }
  write.commit();
  return added;
}

int OptOutList::remove(Attachment &db, const QStringList &phones) {
  Transaction write(db, Transaction::Ending::Rollback);
  const PhoneNumbers numbers = defaultCountry(write);
  Query present(write, QStringLiteral("SELECT 1 FROM OPT_OUTS WHERE PHONE = :PHONE"));
  Query erase(write, QStringLiteral("DELETE FROM OPT_OUTS WHERE PHONE = :PHONE"));
  int removed = 0;
  for (const QString &phone : phones) {
    const QString key = keyOf(phone, numbers);
    if (key.isEmpty())
      continue;
    present.setParam(QStringLiteral("PHONE"), key);
    present.execute();
    // A number not on the list is skipped, so the result counts only keys that were found before
    // the delete.
    if (present.row().isEmpty())
      continue;
    erase.setParam(QStringLiteral("PHONE"), key);
    erase.execute();
    ++removed;
  }
  write.commit();
  return removed;
}

QList<OptOutList::Entry> OptOutList::entries(Attachment &db) {
  Transaction read(db, Transaction::Ending::Commit, Transaction::Access::ReadOnly);
  Query q(read, QStringLiteral("SELECT PHONE, ADDED FROM OPT_OUTS ORDER BY PHONE"));
  q.open();
  QList<Entry> list;
  while (q.fetch())
    list.append({q.value(0).toString(), q.value(1).toDateTime()});
  return list;
}

QStringList OptOutList::numbersInText(const QString &text) {
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
  static const QRegularExpression separator(QStringLiteral("[,;\t]"));
  QStringList numbers;
  // "\r\n" is tried before "\r", so a Windows line break splits once.
  for (const QString &line : text.split(lineBreak)) {
    QString first = line;
    // A number never holds a comma or a semicolon: the first one ends the first column.
    const qsizetype end = first.indexOf(separator);
    // Example: ' "+7 900 123-45-67";Ivan' is cut at ';', trimmed, then unquoted to "+7 900
    // 123-45-67".
    if (end >= 0)
      first.truncate(end);
    first = first.trimmed();
    // The size test keeps a lone quote from counting as both the opening and closing one.
    if (first.size() >= 2 && first.startsWith(u'"') && first.endsWith(u'"'))
      first = first.sliced(1, first.size() - 2).trimmed();
    // A header such as "Phone" has no digit and is dropped; kept numbers are returned as written
    // and keyed later by add or remove.
    if (digitsOf(first).isEmpty())
      continue;
    numbers.append(first);
  }
  return numbers;
}
