#pragma once
// What the contacts page shows: the fixed columns of the contacts grid with their starting
// widths, their titles from the language file and the status words of the dispatch outcome.
// Which columns show is the field descriptors' (data/contacts/FieldDescriptors.h).
#include <QList>
#include <QString>
#include <QVariant>

namespace contact_grid {

struct Column {
  QString field;
  int width; // starting width in pixels; 0 keeps the view's default
};

// The twelve shown columns of CONTACTS, in grid order; column k is described by the
// descriptor row with ID k + 1.
const QList<Column> &columns();

// The groups grid shows NAME only, this wide.
inline constexpr int groupsNameWidth = 115;

// Title of a contacts grid column: section [Fields], key "DS" + field; empty when missing.
QString columnTitle(const QString &lang, const QString &field);
// Title of the groups grid's column: section [Fields], key "DSGROUPS".
QString groupsTitle(const QString &lang);

// The word drawn in place of a SEND or FERROR value (a NULL reads as 0): SEND 1 "Да",
// 2 "Нет", 3 "Доставлено"; FERROR 0 "Нет". An invalid QVariant when the plain value shows.
QVariant statusWord(const QString &field, const QVariant &value);

// The number with a mark after it when it is not valid for the default country (region; empty:
// the system's), an invalid QVariant when it shows as stored. An empty number has no mark.
QVariant phoneMark(const QString &region, const QVariant &phone);
// What the mark looks like.
inline const QString invalidPhoneMark = QStringLiteral(u" \u26A0");

} // namespace contact_grid
