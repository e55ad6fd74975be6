#include "gsm/TSendSMS.h"
#include "common/Cp1251.h"
#include "gsm/CmsErrors.h"
#include "gsm/GsmAlphabet.h"
#include "gsm/ModemReply.h"
#include "gsm/PduEncoder.h"
#include "gsm/SmsParts.h"
#include "gsm/SmsSplit.h"

#include <QRandomGenerator>

namespace {

// The number as it is dialled: contacts hold numbers as people write them ("+7 (900)
// 123-45-01"); a leading plus and the blanks, hyphens, dots and parentheses are dropped.
QString dialledNumber(const QString &written) {
  QString number;
  number.reserve(written.size());
  for (QChar c : written)
    if (!QStringView(u" \u00A0-.()").contains(c))
      number += c;
  if (number.startsWith(QLatin1Char('+')))
    number.remove(0, 1);
  return number;
}

bool validNumber(const QString &number) {
  if (number.isEmpty() || number.size() > pdu::kMaxNumberDigits)
    return false;
  for (QChar c : number)
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
      return false;
  return true;
}

// A UCS-2 text is counted and sliced in cp1251 characters: whatever cp1251 cannot hold counts
// as one character, as it would in a stored text.
QString asStoredText(const QString &text) {
  return cp1251::decode(cp1251::encode(text));
}

// The reference of "+CMGS: <mr>[,<scts>]", -1 when there is none.
int messageReference(const QByteArray &answer) {
  const qsizetype at = answer.indexOf("+CMGS:");
  if (at < 0)
    return -1;
  bool ok = false;
  QByteArray value = answer.mid(at + 6);
  value.truncate(value.indexOf('\r') < 0 ? value.size() : value.indexOf('\r'));
  if (value.contains(','))
    value.truncate(value.indexOf(','));
  const int reference = value.trimmed().toInt(&ok);
  return ok && reference >= 0 && reference <= 255 ? reference : -1;
}

} // namespace

TSendSMS::TSendSMS(quint8 portNumber, const QString &logFileName, std::shared_ptr<WakeUpEvent> wakeUp)
    : TWorkCom(wakeUp ? std::move(wakeUp) : std::make_shared<WakeUpEvent>()),
      // A fresh start must not reuse the reference of a message the phone may still be joining.
      nextReference_(quint8(QRandomGenerator::global()->bounded(256))) {
  if (portNumber == 0)
    CreateSearch(logFileName);
  else
    Create(portNumber, logFileName);
}

QString TSendSMS::EncodePhone(const QString &number) {
  return pdu::EncodePhone(number);
}
QString TSendSMS::PackSeptets(const QString &text) {
  return pdu::PackSeptets(text);
}
QString TSendSMS::TextToUcs2Hex(const QString &text) {
  return pdu::TextToUcs2Hex(text);
}

void TSendSMS::CheckSevenBit() {
  SevenBit = gsm_alphabet::isGsmText(MessageText);
}

int TSendSMS::CountParts() {
  PartCount = int(sms_split::slices(MessageText, SevenBit).size());
  return PartCount;
}

bool TSendSMS::Refuse(quint8 code, const QString &answer, const AtFinalResult &final) {
  LastError = code;
  if (code == link_error::MessageRefused || code == link_error::NoAnswer) {
    ErrorAnswer = answer;
    refusal_ = final;
  }
  return false;
}

QString TSendSMS::RefusalText() const {
  if (DeviceGone())
    return QStringLiteral("COM%1: %2").arg(PortNumber).arg(GoneText());
  if (Unanswered)
    return QStringLiteral("COM%1: no final answer from the modem within %2 s")
        .arg(PortNumber)
        .arg(LateAnswerLimit / 1000);
  if (refusal_.kind == AtFinalResult::Kind::CmsError && refusal_.code >= 0)
    return cms_error::describe(refusal_.code);
  return ErrorAnswer;
}

bool TSendSMS::SubmitPdu() {
  CheckSevenBit();
  const QString text = SevenBit ? MessageText : asStoredText(MessageText);
  const int units = sms_split::unitLength(text, SevenBit);
  // Numbered messages keep to 64 UCS-2 characters; a joined message uses all 70.
  const int ucs2Limit = LongTexts == LongTextMode::Joined ? sms_parts::kSingleUcs2 : pdu::kMaxUcs2Chars;
  if (units > (SevenBit ? pdu::kMaxSeptets : ucs2Limit))
    return Refuse(link_error::TextTooLong, {});
  // Anything but digits would corrupt the PDU or, as CR or Ctrl-Z, the dialogue itself.
  const QString number = dialledNumber(DestNumber);
  if (!validNumber(number))
    return Refuse(link_error::MessageRefused,
                  QStringLiteral("Invalid destination number: \"%1\"").arg(DestNumber));
  if (RefuseInterrupted())
    return false;
  Purge();
  const pdu::Submission submission = pdu::build(text, SevenBit, number, Flash, part_, StatusReports);
  const QByteArray prompt = Exchange("AT+CMGS=" + QByteArray::number(submission.length) + "\r\n", ">");
  if (LastError == link_error::Interrupted)
    return false;
  bool result = true;
  if (ModemReply::hasPrompt(prompt)) {
    // The network may take seconds to accept; only this exchange waits longer.
    CommTimeouts timeouts = CurrentTimeouts();
    timeouts.ReadTotalTimeoutConstant = PduReadTotalTimeoutConstant;
    ApplyTimeouts(timeouts);
    // Once the PDU is out the modem owes its answer, however long the network takes.
    const QByteArray answer = Exchange(submission.pduText, "OK", AnswerWait::Owed);
    PduWritten = PduWritten || CommandWritten();
    timeouts.ReadTotalTimeoutConstant = ReadTotalTimeoutConstant;
    ApplyTimeouts(timeouts);
    if (LastError == link_error::Interrupted)
      return false; // a stopped link does nothing more with the port
    if (ModemReply::isAccepted(answer)) {
      LastError = link_error::None; // the message reference is the network's word, OK or not
      MessageReferences.append(messageReference(answer));
    } else if (LastError == link_error::NoAnswer && CommandWritten() && !DeviceGone()) {
      Unanswered = true;
      result = Refuse(link_error::NoAnswer, cp1251::decode(answer));
    } else {
      result = Refuse(link_error::MessageRefused, cp1251::decode(answer), LastFinal());
    }
  } else {
    const AtFinalResult refusal = LastFinal();
    // No final result: the prompt may still come, and the next command would go in as text.
    if (refusal.kind == AtFinalResult::Kind::None) {
      WithdrawPrompt();
      if (LastError == link_error::Interrupted)
        return false;
    }
    result = Refuse(link_error::MessageRefused, cp1251::decode(prompt), refusal);
  }
  Purge();
  return result;
}

bool TSendSMS::Send() {
  PartsSent = 0;
  MessageReferences.clear();
  PduWritten = false;
  Unanswered = false;
  refusal_ = {};
  if (RefuseInterrupted())
    return false;
  const SmsParts parts = sms_parts::split(MessageText, LongTexts);
  SevenBit = parts.sevenBit;
  if (parts.texts.size() == 1) {
    MessageText = parts.texts.first();
    const bool ok = SubmitPdu();
    if (ok)
      PartsSent = 1;
    return ok;
  }
  PartCount = int(parts.texts.size());
  if (parts.joined && PartCount > 255)
    return Refuse(link_error::TextTooLong, {}); // the header counts parts in one octet
  std::optional<pdu::Concatenation> header;
  if (parts.joined)
    header = pdu::Concatenation{nextReference_++, quint8(PartCount), 0};
  bool result = true;
  for (int i = 1; i <= PartCount; ++i) {
    MessageText = parts.texts.at(i - 1);
    if (header) {
      header->sequence = quint8(i);
      part_ = header;
    }
    const bool accepted = SubmitPdu();
    part_.reset();
    if (accepted) {
      ++PartsSent;
    } else if (DeviceGone() || Interrupted() || Unanswered) {
      return false; // the parts left have nowhere to go, or might overtake one still unanswered
    } else {
      Log(QStringLiteral(u"Ошибка при отправке SMS. Код ошибки: %1").arg(LastError));
      result = false;
    }
  }
  return result;
}

bool TSendSMS::RouteStatusReports() {
  // Reports straight to the link ("+CDS:"), or, where the modem keeps them, stored and
  // announced ("+CDSI:"); new messages stay where the modem puts them.
  for (const char *command : {"AT+CNMI=2,1,0,1,0\r\n", "AT+CNMI=2,1,0,2,0\r\n"}) {
    Exchange(command, "OK");
    if (LastError != link_error::None)
      return false;
    if (LastFinal().kind == AtFinalResult::Kind::Ok)
      return true;
  }
  return false;
}

QList<StatusReport> TSendSMS::TakeStatusReports() {
  QList<StatusReport> reports;
  if (IsOpen() && !DeviceGone() && !Interrupted())
    Purge(); // what came since the last answer
  const QList<QByteArray> unsolicited = TakeUnsolicited();
  for (const QByteArray &line : statusReportLines(unsolicited)) {
    try {
      reports.append(decodeStatusReport(line));
    } catch (const StatusReportError &error) {
      Log(error.text());
    }
  }
  for (const QByteArray &line : unsolicited) {
    const StoredReport notice = storedReportNotice(line);
    if (notice.storage.isEmpty() || Interrupted() || DeviceGone())
      continue;
    const QByteArray index = QByteArray::number(notice.index);
    const QByteArray answer = Exchange("AT+CMGR=" + index + "\r\n", "OK");
    if (LastError != link_error::None)
      break;
    for (const ListedPdu &read : listedPdus(answer)) {
      try {
        reports.append(decodeStatusReport(read.pdu));
      } catch (const StatusReportError &error) {
        Log(error.text());
      }
    }
    Exchange("AT+CMGD=" + index + "\r\n", "OK");
  }
  LastError = link_error::None;
  return reports;
}

QList<StatusReport> TSendSMS::ReadStoredReports() {
  QList<StatusReport> reports;
  // Every stored message (status 4 "all"): the reports among them are known by their type.
  const QByteArray answer = Exchange("AT+CMGL=4\r\n", "OK");
  if (LastError != link_error::None)
    return reports;
  for (const ListedPdu &listed : listedPdus(answer)) {
    try {
      reports.append(decodeStatusReport(listed.pdu));
    } catch (const StatusReportError &) {
      continue; // a received message or a draft: not ours to delete
    }
    if (listed.index >= 0)
      Exchange("AT+CMGD=" + QByteArray::number(listed.index) + "\r\n", "OK");
  }
  LastError = link_error::None;
  return reports;
}
