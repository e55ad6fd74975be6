#pragma once
// The command_status values of SMPP 3.4 (section 5.1.3) with their names and what they mean,
// for the result lines and the log: "ESME_RTHROTTLED: throttling error, the account's message
// rate was exceeded".
#include <QString>

namespace smpp::command_status {

constexpr quint32 ESME_ROK = 0x00;
constexpr quint32 ESME_RINVMSGLEN = 0x01;
constexpr quint32 ESME_RINVCMDLEN = 0x02;
constexpr quint32 ESME_RINVCMDID = 0x03;
constexpr quint32 ESME_RINVBNDSTS = 0x04;
constexpr quint32 ESME_RALYBND = 0x05;
constexpr quint32 ESME_RSYSERR = 0x08;
constexpr quint32 ESME_RINVSRCADR = 0x0A;
constexpr quint32 ESME_RINVDSTADR = 0x0B;
constexpr quint32 ESME_RINVMSGID = 0x0C;
constexpr quint32 ESME_RBINDFAIL = 0x0D;
constexpr quint32 ESME_RINVPASWD = 0x0E;
constexpr quint32 ESME_RINVSYSID = 0x0F;
constexpr quint32 ESME_RMSGQFUL = 0x14;
constexpr quint32 ESME_RINVSERTYP = 0x15;
constexpr quint32 ESME_RINVESMCLASS = 0x43;
constexpr quint32 ESME_RSUBMITFAIL = 0x45;
constexpr quint32 ESME_RINVSRCTON = 0x48;
constexpr quint32 ESME_RINVSRCNPI = 0x49;
constexpr quint32 ESME_RINVDSTTON = 0x50;
constexpr quint32 ESME_RINVDSTNPI = 0x51;
constexpr quint32 ESME_RINVSYSTYP = 0x53;
constexpr quint32 ESME_RTHROTTLED = 0x58;
constexpr quint32 ESME_RINVEXPIRY = 0x62;
constexpr quint32 ESME_RINVOPTPARSTREAM = 0xC0;
constexpr quint32 ESME_RINVPARLEN = 0xC2;
constexpr quint32 ESME_RDELIVERYFAILURE = 0xFE;
constexpr quint32 ESME_RUNKNOWNERR = 0xFF;

// "ESME_RTHROTTLED"; "0x%08x" for a value SMPP 3.4 does not name (vendor codes).
QString name(quint32 status);
// What it means in a few words ("throttling error, the account's message rate was exceeded");
// empty for a value SMPP 3.4 does not name.
QString meaning(quint32 status);
// The name with its meaning, as a result line gives the SMSC's answer:
// "ESME_RINVPASWD: invalid password"; just the name when there is no meaning.
QString describe(quint32 status);
// The SMSC asks to slow down and send the same message again later.
bool isRetryLater(quint32 status);

} // namespace smpp::command_status
