#pragma once
// The numbers of one run, checked before each message leaves: a number the default country
// cannot read is not sent, and a number already given a message in this run (the same E.164
// number, however written) is not sent again. A valid number leaves in the form its channel
// takes: the modem and the SMSC get the E.164 digits (international type of address); the gateway gets
// the number as stored or in E.164, as the options row says. Each recipient is parsed once.
#include "common/MasNameValue.h"
#include "dispatch/DispatchChannel.h"
#include "numbers/PhoneNumbers.h"

#include <QHash>
#include <QString>

// FERROR of a recipient whose number is not valid (beside 1000, the gateway's refusal).
constexpr qint32 kInvalidNumberError = 1001;

class RecipientNumbers {
public:
  // gatewayE164: the gateway gets the E.164 form instead of the number as stored.
  RecipientNumbers(const QString &region, DispatchChannel::Kind channel, bool gatewayE164);

  struct Verdict {
    enum class Kind { Send, Invalid, AlreadySent };
    Kind kind = Kind::Send;
    QString phone;          // Send: the number handed to the channel
    QString reason;         // Invalid: why
    qint32 firstContact = 0; // AlreadySent: the recipient that got the message
  };

  // Reads the numbers of the recipients about to leave, half on a helper thread, so that
  // check() finds them read; the order of the run is still check()'s.
  void readAhead(const QList<TRecSMS> &recipients);
  // The recipient's number as readAhead() read it; null when it was not read.
  const CheckedNumber *readFor(qint32 contactId) const;
  // Checks a recipient's number; a number that may leave is taken from now on.
  Verdict check(qint32 contactId, const QString &written);
  // A recipient an earlier session of the run already tried: its number is taken.
  void taken(qint32 contactId, const QString &written);

  const QString &region() const { return numbers_.region(); }

private:
  PhoneNumbers numbers_;
  DispatchChannel::Kind channel_;
  bool gatewayE164_;
  QHash<QString, qint32> taken_; // E.164 number -> the recipient it went to
  QHash<qint32, CheckedNumber> readAhead_; // by recipient, until check() takes it
};
