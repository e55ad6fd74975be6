#pragma once
// The opt-out list: numbers that never receive a message (table OPT_OUTS). Numbers are
// compared in one form, whatever way they are written: the key. The stored rows hold keys,
// so "8 900 123-45-67", "+7 (900) 123 45 67" and "79001234567" are one entry.
//
// The key is made by a Normalise function handed in by whoever builds the list; the default,
// keyOf(), keeps the digits and writes a Russian national "8" + ten digits as "7" + ten.
// A number parser that knows the default country can take its place (its E.164 digits).
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class Attachment;

class OptOutList {
public:
  using Normalise = std::function<QString(const QString &)>;

  // The digits of phone; 11 digits starting with 8 start with 7 instead. Empty when phone
  // holds no digit: such a number is never on the list.
  static QString keyOf(const QString &phone);

  OptOutList() = default;
  explicit OptOutList(QSet<QString> keys, Normalise normalise = keyOf);

  // The list as the table holds it now, read in a transaction of its own.
  static OptOutList load(Attachment &db, Normalise normalise = keyOf);

  bool contains(const QString &phone) const;
  bool isEmpty() const { return keys_.isEmpty(); }
  qsizetype size() const { return keys_.size(); }

  // Puts the numbers on the list (those already on it keep their date) and commits; returns
  // how many were new. Numbers without a digit are passed over.
  static int add(Attachment &db, const QStringList &phones, const QDateTime &when, Normalise normalise = keyOf);
  // Takes the numbers off the list and commits; returns how many were on it.
  static int remove(Attachment &db, const QStringList &phones, Normalise normalise = keyOf);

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
  Normalise normalise_ = keyOf;
};
