/*
 * Wraps one prepared INSERT into CONTACTS whose group is bound once in the constructor. Each
 * insert() call rebinds only the importable fields and takes a new key from GEN_CONTACTS_ID.
 */
#include "exchange/ContactInsert.h"

namespace {
const QString insertSql = QStringLiteral(
    "INSERT INTO CONTACTS (BIRTHDATE, DATESEND, DFIELD, EFIELD, FERROR, FFIELD, GFIELD, ID, IDGROUP,\n"
    "NAME, PARTSEND, PHONE, SEND, TIMESEND)\n"
    "VALUES (:BIRTHDATE, NULL, :DFIELD, :EFIELD, NULL, :FFIELD, :GFIELD,\n"
    "GEN_ID(GEN_CONTACTS_ID, 1), :IDGROUP, :NAME, NULL, :PHONE, NULL, NULL)");
} // namespace

ContactInsert::ContactInsert(Transaction &transaction, const QVariant &group)
    : query_(transaction, insertSql) {
  query_.setParam(QStringLiteral("IDGROUP"), group);
}

void ContactInsert::insert(const Fields &fields) {
  // Every field is bound again on each call, so no value carries over from the previous contact.
  for (int f = 0; f < ImportColumns::fieldCount; ++f)
    query_.setParam(ImportColumns::contactColumn(ImportColumns::Field(f)), fields[f]);
  query_.execute();
}
