#pragma once
// The sending window of the options row: messages leave only between QUIETFROM and QUIETTO
// ("HH:MM", local time). A window whose end comes before its start runs over midnight
// (22:00 to 06:00 is the night). No window (always open): either column empty or not a
// time, or both the same.
#include <QDateTime>
#include <QString>
#include <QTime>

class Attachment;

class QuietHours {
public:
  QuietHours() = default;
  QuietHours(QTime from, QTime to);
  // The two texts as the settings store them; one that is not "H:MM" or "HH:MM" means none.
  static QuietHours fromTexts(const QString &from, const QString &to);
  // "H:MM" or "HH:MM" as a time; invalid for anything else.
  static QTime timeOf(const QString &text);
  // The columns of the first options row, in a transaction of its own; no row: none.
  static QuietHours read(Attachment &db);

  bool isSet() const { return from_.isValid() && to_.isValid() && from_ != to_; }
  QTime from() const { return from_; }
  QTime to() const { return to_; }

  // Whether a message may leave at when.
  bool allows(const QDateTime &when) const;
  // when itself when allowed, else the next start of the window.
  QDateTime nextStart(const QDateTime &when) const;

private:
  QTime from_;
  QTime to_;
};
