#pragma once
// The opt-out list: numbers that never receive a message (table OPT_OUTS). Numbers are
// compared in one form, whatever way they are written: the key. The stored rows hold keys,
// so with the default country RU "8 900 123-45-67", "+7 (900) 123 45 67" and "79001234567"
// are one entry.
//
// The key of a valid number is its E.164 digits for the default country of the options row;
// a number libphonenumber does not take (a short code) is keyed by its digits alone.
#include "numbers/PhoneNumbers.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

class Attachment;

class OptOutList {
public:
  // Empty when phone holds no digit: such a number is never on the list.
  static QString keyOf(const QString &phone, const PhoneNumbers &numbers);

  OptOutList() = default;
  OptOutList(QSet<QString> keys, PhoneNumbers numbers);

  // The list as the table holds it now, with the default country of the options row, read
  // in a transaction of its own.
  static OptOutList load(Attachment &db);

  bool contains(const QString &phone) const;
  // The same for a number already read for the list's default country: a run reads each
  // recipient's number once.
  bool contains(const QString &phone, const CheckedNumber &read) const;
  bool isEmpty() const { return keys_.isEmpty(); }
  qsizetype size() const { return keys_.size(); }

  // Puts the numbers on the list (those already on it keep their date) and commits; returns
  // how many were new. Numbers without a digit are passed over.
  static int add(Attachment &db, const QStringList &phones, const QDateTime &when);
  // Takes the numbers off the list and commits; returns how many were on it.
  static int remove(Attachment &db, const QStringList &phones);

  struct Entry {
    QString phone; // the key
    QDateTime added;
  };
  // Every entry, in key order.
  static QList<Entry> entries(Attachment &db);

  // The numbers of an imported text: one a line, or the first column of a CSV line (comma
  // or semicolon, quotes taken off). Blank lines and lines without a digit (a header) are
  // left out.
  static QStringList numbersInText(const QString &text);

private:
  QSet<QString> keys_;
  PhoneNumbers numbers_;
};
