#pragma once
// Brings a database made by an older version of the program up to db/schema.sql: every
// table, index and generator the script creates that the database lacks is created, in one
// transaction of its own, so a database is either upgraded whole or left as it was.
// Objects that exist are never touched.
#include "data/DatabaseError.h"

#include <QStringList>

class Attachment;

// The login may not create the missing objects; text() holds the engine's own words.
BL_ERROR_CLASS(SchemaUpgradeRefused, DatabaseErrorBase)

class SchemaUpgrade {
public:
  // The CREATE statements of the schema whose object the database lacks, in script order.
  static QStringList missingStatements(Attachment &db);
  // Creates what is missing and commits; returns how many objects were created (0: the
  // database was up to date). A refusal for want of rights throws SchemaUpgradeRefused,
  // any other failure DatabaseError; nothing is created then.
  static int apply(Attachment &db);
};
