/*
 * Turns the names given on the command line into the inputs of a run and its recipients, reading
 * each name from the database in its own read-only transaction. byName runs a query with one
 * parameter and takes the first column of the first row. runInputs puts together the channel, the
 * template text, the scope of the group and one joined filter. recipientInputs reads the settings
 * row and keeps the defaults when that row is missing.
 */
#include "SendInputs.h"

#include "gsm/LongTextMode.h"

#include "data/Query.h"
#include "data/Transaction.h"
#include "select/BirthdaySelection.h"

namespace send_inputs {

namespace {

// The one value of the row named name; UsageError naming what when there is none.
QVariant byName(Attachment &db, const QString &sql, const QString &name, const QString &what) {
  Transaction read(db, Transaction::Ending::Commit, Transaction::Access::ReadOnly);
  Query q(read, sql);
  q.setParam(QStringLiteral("NAME"), name);
  q.open();
  // No row means the name is unknown. When several rows share a name, ORDER BY ID makes the lowest
  // ID win.
  if (!q.fetch())
    throw UsageError(QStringLiteral("there is no %1 named \"%2\"").arg(what, name));
  const QVariant value = q.value(0);
  q.close();
  return value;
}

} // namespace

RunInputs runInputs(Attachment &db, const SendOptions &options, SharedLanguage language, const QDate &today) {
  RunInputs in;
  in.language = std::move(language);
  // Any choice other than Modem or Smpp maps to Gateway.
  in.channel = options.channel == SendOptions::Channel::Modem  ? dispatch_channel::Modem
               : options.channel == SendOptions::Channel::Smpp ? dispatch_channel::Smpp
                                                               : dispatch_channel::Gateway;
  in.portNumber = 0; // the automatic search
  in.templateText =
      options.templateName.isEmpty()
          ? options.text
          : byName(db, QStringLiteral("SELECT FTEXT FROM TEMPLATE WHERE NAME = :NAME ORDER BY ID"),
                   options.templateName, QStringLiteral("template"))
                .toString();
  // With --all the group key stays empty. Otherwise the group's ID is looked up, and an unknown
  // group throws UsageError before the filter is read.
  if (options.all)
    in.scope = {true, false, {}};
  else
    in.scope = {false, true,
                byName(db, QStringLiteral("SELECT ID FROM LISTGROUPS WHERE NAME = :NAME ORDER BY ID"),
                       options.group, QStringLiteral("group"))};
  // The saved filter is wrapped in parentheses, so an OR inside it does not mix with the birthday
  // AND. For example, "A OR B" with --birthday gives "(A OR B) AND " followed by the birthday
  // condition. With neither filter nor birthday the filter is empty.
  QStringList conditions;
  if (!options.filter.isEmpty())
    conditions << QStringLiteral("(%1)").arg(
        byName(db, QStringLiteral("SELECT FILT FROM LISTFILT WHERE NAME = :NAME ORDER BY ID"), options.filter,
               QStringLiteral("filter"))
            .toString());
  if (options.birthday)
    conditions << birthdayCondition(today);
  in.filter = conditions.join(QStringLiteral(" AND "));
  return in;
}

RecipientInputs recipientInputs(Attachment &db) {
  Transaction read(db, Transaction::Ending::Commit, Transaction::Access::ReadOnly);
  Query q(read,
          QStringLiteral("SELECT SHLOGIN, SHPASSWORD, LONGTEXTS, GSMREPORTS FROM RB_OPTIONS ORDER BY ID"));
  q.open();
  RecipientInputs account;
  // When there is no settings row, the account keeps its default-constructed values.
  if (q.fetch()) {
    account.login = q.value(0).toString();
    account.password = q.value(1).toString();
    account.longTexts = longTextModeOf(q.value(2).toInt());
    // Status reports are on only when the column holds exactly 1.
    account.statusReports = q.value(3).toInt() == 1;
    q.close();
  }
  return account;
}

} // namespace send_inputs
