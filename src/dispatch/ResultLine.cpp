/*
 * Each function joins fixed Russian text around its arguments in a fixed order, with no escaping,
 * so quotes inside the text or names appear as given.
 */
#include "dispatch/ResultLine.h"

namespace result_line {

QString accepted(const QString &text, const QString &phone) {
  return QStringLiteral(u"Сообщение \"") + text + QStringLiteral(u"\" доставлено успешно. Номер телефона: ") +
         phone;
}

QString refused(const QString &text, const QString &phone, const QString &answer) {
  return QStringLiteral(u"При отправке сообщения \"") + text +
         QStringLiteral(u"\" произошла ошибка. Номер телефона: ") + phone +
         QStringLiteral(u"\r\nОтвет оператора: ") + answer;
}

QString optedOut(const QString &phone) {
  // Unlike the other lines, this one does not quote the message text.
  return QStringLiteral(u"Сообщение не отправлено: номер в списке отказавшихся от рассылки. Номер телефона: ") + phone;
}

// reason sits in parentheses, before the phone number.
QString invalidNumber(const QString &text, const QString &phone, const QString &reason) {
  return QStringLiteral(u"Сообщение \"") + text +
         QStringLiteral(u"\" не отправлено: номер телефона недействителен (") + reason +
         QStringLiteral(u"). Номер телефона: ") + phone;
}

// firstContact is quoted as given; the send loop passes the name it looks up for the first
// recipient.
QString alreadySent(const QString &text, const QString &phone, const QString &firstContact) {
  return QStringLiteral(u"Сообщение \"") + text +
         QStringLiteral(u"\" не отправлено: этот номер уже получил сообщение в этой рассылке (контакт \"") +
         firstContact + QStringLiteral(u"\"). Номер телефона: ") + phone;
}

} // namespace result_line
