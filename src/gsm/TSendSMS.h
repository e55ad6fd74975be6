#pragma once
// SMS submission over the link: one text and one number become one or more SMS-SUBMIT PDUs
// sent with AT+CMGS. The modem must already be in PDU mode; nothing here selects the format.
#include "gsm/LongTextMode.h"
#include "gsm/PduEncoder.h"
#include "gsm/StatusReport.h"
#include "gsm/TWorkCom.h"

#include <QString>

#include <optional>

class TSendSMS : public TWorkCom {
public:
  // Port 0 searches COM1..COM30; any other number opens that port. wakeUp, when given, stops
  // the opening or search from another thread, and later works as interrupt() does.
  TSendSMS(quint8 portNumber, const QString &logFileName, std::shared_ptr<WakeUpEvent> wakeUp = nullptr);

  // Sends MessageText to DestNumber; true when every part was accepted. Afterwards
  // MessageText holds the last part's text. An interrupted link fails with LastError 27 and
  // sends no further part; so does a link whose device went away, and a part the modem did
  // not answer within LateAnswerLimit (LastError 26, Unanswered).
  bool Send();
  // Why the last Send() failed, as the operator reads it: the port and the system's words
  // when the device went away or stayed silent, a +CMS ERROR with its code and meaning, else
  // the modem's answer (ErrorAnswer).
  QString RefusalText() const;

  // Delivery reports. RouteStatusReports() asks the modem to hand reports to the link, as
  // "+CDS:" with the report, or else as "+CDSI:" for one it stored; false when it takes
  // neither. TakeStatusReports() decodes the reports that came since the last call, reading
  // and deleting the stored ones announced; ReadStoredReports() reads and deletes every report
  // waiting in the modem's storage. Reports that cannot be decoded are dropped.
  bool RouteStatusReports();
  QList<StatusReport> TakeStatusReports();
  QList<StatusReport> ReadStoredReports();

  // Inner steps, public for the callers that need one of them alone.
  void CheckSevenBit();
  int CountParts();
  bool SubmitPdu();
  static QString EncodePhone(const QString &number);
  static QString PackSeptets(const QString &text);
  static QString TextToUcs2Hex(const QString &text);

  QString MessageText;
  // Country code first, 1 to 20 digits; a leading plus and the blanks, hyphens, dots and
  // parentheses of a written number are dropped when it is sent. Anything else is refused.
  QString DestNumber;
  bool Flash = false;
  // A text longer than one SMS: numbered separate messages, or one joined message.
  LongTextMode LongTexts = LongTextMode::Numbered;
  qint32 PartCount = 0;
  qint32 PartsSent = 0; // parts the modem accepted
  // Each accepted part asks the network for a status report (TP-SRR).
  bool StatusReports = false;
  // The message reference (TP-MR) of each part accepted by the last Send(), as the modem
  // answered "+CMGS: <mr>"; -1 when the answer did not give one.
  QList<int> MessageReferences;
  bool SevenBit = true;
  QString ErrorAnswer;
  // A PDU of the last Send() was written (or its writing begun): it may have gone out.
  bool PduWritten = false;
  // A PDU of the last Send() got no final answer within LateAnswerLimit: it may have gone out.
  bool Unanswered = false;
  // The read total constant, in ms, of the exchange that carries a PDU: the network may take
  // seconds to accept.
  quint32 PduReadTotalTimeoutConstant = 5000;

private:
  bool Refuse(quint8 code, const QString &answer, const AtFinalResult &final = {});
  AtFinalResult refusal_;                  // how the modem ended its answer to the last refusal
  std::optional<pdu::Concatenation> part_; // the header of the joined part being submitted
  quint8 nextReference_;                   // of the next joined message
};
