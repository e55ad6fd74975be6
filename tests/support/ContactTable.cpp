/*
 * Seeds and reads back a Firebird test database through Query objects with named parameters.
 * execute runs one statement in its own transaction and commits it, while scalar, rows and row
 * each open a transaction for one read and return what they fetched. Each add helper first draws a
 * key from a generator through scalar, then inserts with execute, and returns that key.
 */
#include "support/ContactTable.h"

#include "data/Query.h"
#include "data/Transaction.h"

#include <QStringList>

void ContactTable::execute(const QString &sql, const QVariantMap &params) {
  Transaction tr(connection_, Transaction::Ending::Commit);
  Query q(tr, sql);
  q.setParams(params);
  q.execute();
  tr.commit();
}

QVariant ContactTable::scalar(const QString &sql, const QVariantMap &params) {
  Transaction tr(connection_);
  Query q(tr, sql);
  q.setParams(params);
  q.open();
  // An empty result gives a null QVariant, which toInt() in the add helpers turns into 0.
  return q.fetch() ? q.value(0) : QVariant();
}

QList<QVariantList> ContactTable::rows(const QString &sql, const QVariantMap &params) {
  Transaction tr(connection_);
  Query q(tr, sql);
  q.setParams(params);
  q.open();
  QList<QVariantList> out;
  while (q.fetch())
    out << q.row();
  return out;
}

int ContactTable::addGroup(const QString &name) {
  const int id = scalar("SELECT GEN_ID(GEN_LISTGROUPS_ID, 1) FROM RDB$DATABASE").toInt();
  execute("INSERT INTO LISTGROUPS (ID, NAME) VALUES (:ID, :NAME)", {{"ID", id}, {"NAME", name}});
  return id;
}

int ContactTable::addContact(int group, const QVariantMap &values) {
  const int id = scalar("SELECT GEN_ID(GEN_CONTACTS_ID, 1) FROM RDB$DATABASE").toInt();
  QStringList columns{"ID", "IDGROUP"};
  QStringList params{":ID", ":IDGROUP"};
  // values must not hold ID or IDGROUP, or that column would be listed twice. QVariantMap iterates
  // in key order, so {PHONE, NAME} gives INSERT INTO CONTACTS (ID, IDGROUP, NAME, PHONE) VALUES
  // (:ID, :IDGROUP, :NAME, :PHONE).
  QVariantMap all = values;
  all.insert("ID", id);
  all.insert("IDGROUP", group);
  for (auto it = values.begin(); it != values.end(); ++it) {
    columns << it.key();
    params << ':' + it.key();
  }
  execute(QStringLiteral("INSERT INTO CONTACTS (%1) VALUES (%2)").arg(columns.join(", "), params.join(", ")),
          all);
  return id;
}

int ContactTable::addRun(int channel) {
  const int id = scalar("SELECT GEN_ID(GEN_DISPATCH_RUNS_ID, 1) FROM RDB$DATABASE").toInt();
  // Only ID and CHANNEL vary; STARTED takes the server's time and the other columns are fixed.
  execute("INSERT INTO DISPATCH_RUNS (ID, STARTED, CHANNEL, STATE, TRANSLIT, ALLGROUPS) "
          "VALUES (:ID, CURRENT_TIMESTAMP, :CHANNEL, 1, 0, 1)",
          {{"ID", id}, {"CHANNEL", channel}});
  return id;
}

void ContactTable::addRunItem(int run, int contact, int state, const QVariant &idMessage) {
  execute("INSERT INTO DISPATCH_ITEMS (RUNID, CONTACTID, STATE, IDMESSAGE) VALUES (:R, :C, :S, :M)",
          {{"R", run}, {"C", contact}, {"S", state}, {"M", idMessage}});
}

QVariant ContactTable::value(int contact, const QString &column) {
  // column is pasted into the SQL text rather than bound, so it must be a plain column name.
  return scalar(QStringLiteral("SELECT %1 FROM CONTACTS WHERE ID = :ID").arg(column), {{"ID", contact}});
}

QVariantList ContactTable::row(int contact) {
  Transaction tr(connection_);
  Query q(tr, "SELECT * FROM CONTACTS WHERE ID = :ID");
  q.setParam("ID", contact);
  q.open();
  // A contact that does not exist gives an empty list.
  return q.fetch() ? QVariantList(q.row().begin(), q.row().end()) : QVariantList();
}
