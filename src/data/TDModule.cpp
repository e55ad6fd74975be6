/*
 * Holds the program's data sets over one attachment and gives each its select, table columns, key
 * generator and close ending. configure runs once from the constructor. openAt opens the
 * attachment and then each data set, and closes everything again if one fails. close shuts the
 * data sets before the attachment and reports the first failure. The contacts are tied to the
 * groups as their master.
 */
#include "data/TDModule.h"

#include "data/DatabaseError.h"
#include "data/DbSettings.h"

namespace {
// The options columns are listed once and used both for the select and, split up, as the table's
// column list, so the two stay in step.
const QString optionsColumns =
    QStringLiteral("GSMLOG, GSMTIME, ID, LOGFILE, SHBLANCE, SHFROM, SHLOGIN, SHPASSWORD, COMBIT, "
                   "COMCONTROL, COMPARITY, COMRATE, COMSTOPBIT, EMLOGIN, EMPASS, EMPOP, INFLIGHT, RATECAP, COUNTRY, PHONEFORM, "
                   "QUIETFROM, QUIETTO, LONGTEXTS, GSMREPORTS, SMPPHOST, SMPPPORT, SMPPSYSID, SMPPPASS, SMPPSYSTYPE, "
                   "SMPPSOURCE, SMPPTON, SMPPNPI, SMPPBIND, SMPPWINDOW, SMPPRATE, SMPPENQUIRE, SMPPTLS, SMPPREPORTS");
} // namespace

const QString TDModule::groupsSelectSql = QStringLiteral("SELECT ID, NAME\n  FROM LISTGROUPS");
const QString TDModule::contactsSelectSql = QStringLiteral("SELECT * FROM CONTACTS\nWHERE IDGROUP = :ID");
// The field descriptors and the operators are read by key: their positions are the field
// and comparison numbers used everywhere else.
const QString TDModule::fieldsSelectSql = QStringLiteral(
    "select FORTEMP, FTYPE, FVISIBLE, FWIDTH, ID, NAMEDISP, NAMEDS, TEMPL\nFROM RB_FIELDS\nORDER BY ID");
const QString TDModule::templateSelectSql = QStringLiteral("select FTEXT, ID, NAME\nfrom TEMPLATE");
const QString TDModule::optionsSelectSql =
    QStringLiteral("select ") + optionsColumns + QStringLiteral("\nfrom RB_OPTIONS");
const QString TDModule::operSelectSql = QStringLiteral("select FTYPE, ID, NAME\nfrom RB_OPER\nORDER BY ID");
const QString TDModule::filterSelectSql = QStringLiteral("select FILT, ID, NAME\nfrom LISTFILT");

namespace {
// Splits only on a comma followed by one space, so every list given here must be written that way.
QStringList columnsOf(const QString &list) {
  return list.split(QStringLiteral(", "));
}
} // namespace

TDModule::TDModule(QObject *parent) : QObject(parent) {
  configure();
}

TDModule::~TDModule() {
  try {
    close();
  } catch (const DatabaseError &) {
    // Shutting down: nothing is left to report the failure to.
  }
}

void TDModule::configure() {
  IBGroups.setStoredSelectSql(groupsSelectSql);
  IBGroups.setTable(QStringLiteral("LISTGROUPS"), columnsOf(QStringLiteral("ID, NAME")));
  IBGroups.setGenerator(QStringLiteral("GEN_LISTGROUPS_ID"));
  // Commit-retaining on close commits the work but keeps the transaction's context, so cursors of
  // other data sets in it survive.
  IBGroups.setEndOnClose(Transaction::Ending::CommitRetaining);

  IBContacts.setStoredSelectSql(contactsSelectSql);
  IBContacts.setTable(
      QStringLiteral("CONTACTS"),
      columnsOf(QStringLiteral("PHONE, NAME, BIRTHDATE, DFIELD, EFIELD, FFIELD, GFIELD, SEND, "
                               "DATESEND, TIMESEND, PARTSEND, FERROR, ID, IDGROUP, IDMESSAGE")));
  IBContacts.setGenerator(QStringLiteral("GEN_CONTACTS_ID"));
  IBContacts.setEndOnClose(Transaction::Ending::CommitRetaining);
  // The contacts select filters by :ID, with IBGroups as the master data set.
  IBContacts.setMaster(&IBGroups);
  // A new contact starts in the group that is current when it is inserted.
  IBContacts.onNewRecord = [this](DataSet &contacts) {
    contacts.setValue(QStringLiteral("IDGROUP"), IBGroups.value(QStringLiteral("ID")));
  };

  IBFields.setStoredSelectSql(fieldsSelectSql);
  IBFields.setTable(
      QStringLiteral("RB_FIELDS"),
      columnsOf(QStringLiteral("FORTEMP, FTYPE, FVISIBLE, FWIDTH, ID, NAMEDISP, NAMEDS, TEMPL")));
  IBFields.setRefreshAfterPost(true);
  IBFields.setEndOnClose(Transaction::Ending::Commit);

  IBTemplate.setStoredSelectSql(templateSelectSql);
  IBTemplate.setTable(QStringLiteral("TEMPLATE"), columnsOf(QStringLiteral("FTEXT, ID, NAME")));
  IBTemplate.setGenerator(QStringLiteral("GEN_TEMPLATE_ID"));

  IBOptions.setStoredSelectSql(optionsSelectSql);
  IBOptions.setTable(QStringLiteral("RB_OPTIONS"), columnsOf(optionsColumns));
  IBOptions.setGenerator(QStringLiteral("GEN_RB_OPTIONS_ID"));

  IBOper.setStoredSelectSql(operSelectSql);
  IBOper.setTable(QStringLiteral("RB_OPER"), columnsOf(QStringLiteral("FTYPE, ID, NAME")));

  IBFilter.setStoredSelectSql(filterSelectSql);
  IBFilter.setTable(QStringLiteral("LISTFILT"), columnsOf(QStringLiteral("FILT, ID, NAME")));
  IBFilter.setGenerator(QStringLiteral("GEN_LISTFILT_ID"));
  // Runs before every post, so a filter row never reaches the table with a NULL FILT.
  IBFilter.beforePost = [this](DataSet &filters) {
    if (filters.value(QStringLiteral("FILT")).isNull())
      filters.setValue(QStringLiteral("FILT"), PendingFilter);
  };
}

void TDModule::open() {
  // The location and login come from the stored settings.
  openAt(dbNameSetting(), dbLoginSetting());
}

void TDModule::openAt(const QString &location, const DbLogin &login) {
  // Whatever is open is closed first, so the call also serves to reopen, possibly at another
  // location.
  close();
  KyvBase.open(location, login);
  try {
    // Groups open before contacts, whose master they are.
    for (DataSet *ds : {&IBGroups, &IBContacts, &IBFields, &IBTemplate, &IBOptions, &IBOper, &IBFilter})
      ds->open();
  } catch (const DatabaseError &) {
    // A failure while cleaning up is dropped, so the open error is the one rethrown.
    try {
      close();
    } catch (const DatabaseError &) {
    }
    throw;
  }
}

void TDModule::close() {
  // Every step runs even when an earlier one fails; the first failure is reported.
  std::optional<DatabaseError> failure;
  // Contacts close before their master groups, and the attachment closes only after every data
  // set.
  for (DataSet *ds : {&IBContacts, &IBGroups, &IBFields, &IBTemplate, &IBOptions, &IBOper, &IBFilter}) {
    try {
      ds->close();
    } catch (const DatabaseError &e) {
      if (!failure)
        failure = e;
    }
  }
  try {
    KyvBase.close();
  } catch (const DatabaseError &e) {
    if (!failure)
      failure = e;
  }
  if (failure)
    throw *failure;
}
