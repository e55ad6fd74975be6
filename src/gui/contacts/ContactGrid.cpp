/*
 * Gives the contacts page its fixed column list, looks up column titles in the language file's
 * [Fields] section, and works out the text a grid cell draws in place of a raw SEND or FERROR code
 * or a phone number.
 */
#include "gui/contacts/ContactGrid.h"

#include "common/LangConstants.h"
#include "numbers/PhoneNumbers.h"

namespace contact_grid {

const QList<Column> &columns() {
  // Built on the first call and shared after that; the order here is the grid order, so reordering
  // it changes which descriptor row describes each column.
  static const QList<Column> list{
      {QStringLiteral("PHONE"), 109},   {QStringLiteral("NAME"), 123},   {QStringLiteral("BIRTHDATE"), 0},
      {QStringLiteral("DFIELD"), 124},  {QStringLiteral("EFIELD"), 98},  {QStringLiteral("FFIELD"), 95},
      {QStringLiteral("GFIELD"), 92},   {QStringLiteral("SEND"), 89},    {QStringLiteral("DATESEND"), 86},
      {QStringLiteral("TIMESEND"), 87}, {QStringLiteral("PARTSEND"), 0}, {QStringLiteral("FERROR"), 0},
  };
  return list;
}

QString columnTitle(const QString &lang, const QString &field) {
  return langText(lang, QStringLiteral("Fields"), QStringLiteral("DS") + field);
}

QString groupsTitle(const QString &lang) {
  return langText(lang, QStringLiteral("Fields"), QStringLiteral("DSGROUPS"));
}

QVariant statusWord(const QString &field, const QVariant &value) {
  // A NULL and a value that is not a number both read as 0, so an empty FERROR draws the "no"
  // word.
  const int code = value.isNull() ? 0 : value.toInt();
  if (field == QLatin1String("SEND")) {
    switch (code) {
    case 1:
      return QStringLiteral("Да");
    case 2:
      return QStringLiteral("Нет");
    case 3:
      return QStringLiteral("Доставлено");
    default:
      return QVariant();
    }
  }
  if (field == QLatin1String("FERROR") && code == 0)
    return QStringLiteral("Нет");
  return QVariant();
}

QVariant phoneMark(const QString &region, const QVariant &phone) {
  const QString written = phone.toString();
  // A blank or whitespace-only number stays as stored; any other number is checked by a fresh
  // PhoneNumbers for region on every call, and a rejected one draws as itself followed by the
  // mark.
  if (written.trimmed().isEmpty() || PhoneNumbers(region).check(written).valid)
    return QVariant();
  return written + invalidPhoneMark;
}

} // namespace contact_grid
