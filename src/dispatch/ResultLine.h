#pragma once
// The line the result list gets for one recipient: T the personalised text, P the phone
// number, A the operator's (gateway's or modem's) answer. The failure line holds CR LF.
#include <QString>

namespace result_line {

QString accepted(const QString &text, const QString &phone);
QString refused(const QString &text, const QString &phone, const QString &answer);
// Not sent: the number is on the opt-out list.
QString optedOut(const QString &phone);
// Not sent: the number is not valid for the default country; reason says why.
QString invalidNumber(const QString &text, const QString &phone, const QString &reason);
// Not sent: the same number got the message in this run, as the contact named.
QString alreadySent(const QString &text, const QString &phone, const QString &firstContact);

} // namespace result_line
