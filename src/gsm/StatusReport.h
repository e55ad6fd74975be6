#pragma once
// SMS-STATUS-REPORT protocol data units (3GPP TS 23.040 9.2.2.3) as the modem gives them in PDU
// mode: after "+CDS: <length>", in the answer of AT+CMGR and in the list of AT+CMGL, each with
// the service centre address in front.
#include "common/Error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

BL_ERROR_CLASS(StatusReportError, AppError)

struct StatusReport {
  enum class Outcome { Pending, Delivered, Failed };

  int reference = 0; // TP-MR: the message reference the modem answered +CMGS with
  QString recipient; // TP-RA digits (the "+" of an international number left out)
  int status = 0;    // TP-ST

  // 0x00..0x1F: the transaction is complete (delivered, forwarded, replaced); 0x20..0x3F: the
  // centre still tries; 0x40..0x7F: given up (permanent error, or temporary and no more tries).
  Outcome outcome() const;
};

// Decodes one PDU (hex text, upper or lower case). Throws StatusReportError when the text is
// not hex, is cut short or is no status report.
StatusReport decodeStatusReport(QByteArrayView hex);

// The PDU lines of the status reports among unsolicited results: each "+CDS: <length>" result
// is followed by its PDU line. Other results are left out.
QList<QByteArray> statusReportLines(const QList<QByteArray> &unsolicited);

// A stored report announced by "+CDSI: <mem>,<index>": the storage and the index, or an empty
// storage when the line is not one.
struct StoredReport {
  QByteArray storage;
  int index = -1;
};
StoredReport storedReportNotice(QByteArrayView unsolicited);

// The messages of an AT+CMGL or AT+CMGR answer in PDU mode: each "+CMGL: <index>,..." (or
// "+CMGR: ...", index -1) line with the PDU line that follows it.
struct ListedPdu {
  int index = -1;
  QByteArray pdu;
};
QList<ListedPdu> listedPdus(QByteArrayView answer);
