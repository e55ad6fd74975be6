#pragma once
// Brings a database made by an older version of the program up to db/schema.sql: every
// table, index and generator the script creates that the database lacks is created, and
// every column a CREATE TABLE declares that the existing table lacks is added with
// ALTER TABLE ... ADD and its definition as written, all in one transaction of its own, so
// a database is either upgraded whole or left as it was. What exists is never touched, so
// a column added later to the script must be nullable or have a DEFAULT.
#include "data/DatabaseError.h"

#include <QStringList>

class Attachment;

// The login may not create the missing objects; text() holds the engine's own words.
BL_ERROR_CLASS(SchemaUpgradeRefused, DatabaseErrorBase)

class SchemaUpgrade {
public:
  // The CREATE statements of the schema whose object the database lacks and the ALTER
  // TABLE statements of the columns its tables lack, in script order.
  static QStringList missingStatements(Attachment &db);
  // Creates what is missing and commits; returns how many objects and columns were added
  // (0: the database was up to date). A refusal for want of rights throws
  // SchemaUpgradeRefused, any other failure DatabaseError; nothing is changed then.
  static int apply(Attachment &db);
};
