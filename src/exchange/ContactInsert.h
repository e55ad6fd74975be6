#pragma once
// The one statement that stores imported contacts (CSV file, mailbox, address book): prepared
// once on the import's transaction, then run for each new contact of one group. A new
// contact takes its key from GEN_CONTACTS_ID and starts without any dispatch status; a
// field it is not given is NULL.
#include "data/Query.h"
#include "exchange/ImportColumns.h"

#include <QVariant>

#include <array>

class Transaction;

class ContactInsert {
public:
  // The seven importable fields of one contact, by ImportColumns::Field; invalid is NULL.
  using Fields = std::array<QVariant, ImportColumns::fieldCount>;

  ContactInsert(Transaction &transaction, const QVariant &group);

  // Stores one contact; throws DatabaseError when the database refuses it (a value longer
  // than its column, for one).
  void insert(const Fields &fields);

private:
  Query query_;
};
