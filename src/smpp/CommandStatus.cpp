/*
 * Names and explains command_status values from one constant table that find searches linearly.
 * name, meaning and describe all go through find. A value missing from the table therefore gets a
 * hex name, an empty meaning, and a describe equal to its name. isRetryLater stands apart and
 * compares against two constants.
 */
#include "smpp/CommandStatus.h"

#include <array>

namespace smpp::command_status {

namespace {

// One row of table 5-2: the value, its ESME_ name and a short plain-words meaning.
struct Described {
  quint32 status;
  const char *name;
  const char *meaning;
};
// SMPP 3.4 table 5-2.
constexpr std::array<Described, 48> kStatuses = {{
    {0x00, "ESME_ROK", "no error"},
    {0x01, "ESME_RINVMSGLEN", "message length is invalid"},
    {0x02, "ESME_RINVCMDLEN", "command length is invalid"},
    {0x03, "ESME_RINVCMDID", "invalid command ID"},
    {0x04, "ESME_RINVBNDSTS", "incorrect bind status for the command"},
    {0x05, "ESME_RALYBND", "already bound"},
    {0x06, "ESME_RINVPRTFLG", "invalid priority flag"},
    {0x07, "ESME_RINVREGDLVFLG", "invalid registered delivery flag"},
    {0x08, "ESME_RSYSERR", "system error"},
    {0x0A, "ESME_RINVSRCADR", "invalid source address"},
    {0x0B, "ESME_RINVDSTADR", "invalid destination address"},
    {0x0C, "ESME_RINVMSGID", "message ID is invalid"},
    {0x0D, "ESME_RBINDFAIL", "bind failed"},
    {0x0E, "ESME_RINVPASWD", "invalid password"},
    {0x0F, "ESME_RINVSYSID", "invalid system ID"},
    {0x11, "ESME_RCANCELFAIL", "cancel SM failed"},
    {0x13, "ESME_RREPLACEFAIL", "replace SM failed"},
    {0x14, "ESME_RMSGQFUL", "message queue full"},
    {0x15, "ESME_RINVSERTYP", "invalid service type"},
    {0x33, "ESME_RINVNUMDESTS", "invalid number of destinations"},
    {0x34, "ESME_RINVDLNAME", "invalid distribution list name"},
    {0x40, "ESME_RINVDESTFLAG", "destination flag is invalid"},
    {0x42, "ESME_RINVSUBREP", "invalid submit with replace request"},
    {0x43, "ESME_RINVESMCLASS", "invalid esm_class field data"},
    {0x44, "ESME_RCNTSUBDL", "cannot submit to distribution list"},
    {0x45, "ESME_RSUBMITFAIL", "submit_sm or submit_multi failed"},
    {0x48, "ESME_RINVSRCTON", "invalid source address TON"},
    {0x49, "ESME_RINVSRCNPI", "invalid source address NPI"},
    {0x50, "ESME_RINVDSTTON", "invalid destination address TON"},
    {0x51, "ESME_RINVDSTNPI", "invalid destination address NPI"},
    {0x53, "ESME_RINVSYSTYP", "invalid system_type field"},
    {0x54, "ESME_RINVREPFLAG", "invalid replace_if_present flag"},
    {0x55, "ESME_RINVNUMMSGS", "invalid number of messages"},
    {0x58, "ESME_RTHROTTLED", "throttling error, the account's message rate was exceeded"},
    {0x61, "ESME_RINVSCHED", "invalid scheduled delivery time"},
    {0x62, "ESME_RINVEXPIRY", "invalid message validity period"},
    {0x63, "ESME_RINVDFTMSGID", "predefined message invalid or not found"},
    {0x64, "ESME_RX_T_APPN", "ESME receiver temporary application error"},
    {0x65, "ESME_RX_P_APPN", "ESME receiver permanent application error"},
    {0x66, "ESME_RX_R_APPN", "ESME receiver reject message error"},
    {0x67, "ESME_RQUERYFAIL", "query_sm request failed"},
    {0xC0, "ESME_RINVOPTPARSTREAM", "error in the optional part of the PDU body"},
    {0xC1, "ESME_ROPTPARNOTALLWD", "optional parameter not allowed"},
    {0xC2, "ESME_RINVPARLEN", "invalid parameter length"},
    {0xC3, "ESME_RMISSINGOPTPARAM", "expected optional parameter missing"},
    {0xC4, "ESME_RINVOPTPARAMVAL", "invalid optional parameter value"},
    {0xFE, "ESME_RDELIVERYFAILURE", "delivery failure"},
    {0xFF, "ESME_RUNKNOWNERR", "unknown error"},
}};

// Returns a pointer into the static table, good for the program's whole life. Returns null when
// the value is not listed.
const Described *find(quint32 status) {
  for (const Described &d : kStatuses)
    if (d.status == status)
      return &d;
  return nullptr;
}

} // namespace

QString name(quint32 status) {
  if (const Described *d = find(status))
    return QString::fromLatin1(d->name);
  // Unlisted vendor codes keep their number: 0x400 gives "0x00000400".
  return QStringLiteral("0x%1").arg(status, 8, 16, QLatin1Char('0'));
}

// An empty meaning is what tells describe to leave off the colon part.
QString meaning(quint32 status) {
  const Described *d = find(status);
  return d ? QString::fromLatin1(d->meaning) : QString();
}

QString describe(quint32 status) {
  const QString m = meaning(status);
  // 0x0E gives "ESME_RINVPASWD: invalid password", while 0x400 gives just "0x00000400".
  return m.isEmpty() ? name(status) : name(status) + QStringLiteral(": ") + m;
}

bool isRetryLater(quint32 status) {
  // Only throttled and queue-full return true. Every other value returns false, ESME_RSYSERR
  // included.
  return status == ESME_RTHROTTLED || status == ESME_RMSGQFUL;
}

} // namespace smpp::command_status
