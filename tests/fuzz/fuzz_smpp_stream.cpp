// The SMSC's byte stream as the SMPP session reads it, in reads of at most 255 bytes, each
// read's length taken from one byte of the input. The PDUs taken, written out again, are the
// stream's bytes in order, the rest waiting in the buffer; the stream stops only at a
// command_length below 16 or above the limit. A deliver_sm, submit_sm_resp or bind response
// reads or fails with SmppError; a receipt read from a deliver_sm names a message, and a
// matcher expecting that message settles it when the receipt is final.
#include "FuzzCheck.h"

#include "smpp/CommandId.h"
#include "smpp/DeliveryReceipt.h"
#include "smpp/Pdu.h"
#include "smpp/PduReaders.h"
#include "smpp/ReceiptMatcher.h"
#include "smpp/SmppError.h"

#include <algorithm>

namespace {

quint32 lengthAtFront(const QByteArray &buffer) {
  return quint32(quint8(buffer[0])) << 24 | quint32(quint8(buffer[1])) << 16 |
         quint32(quint8(buffer[2])) << 8 | quint32(quint8(buffer[3]));
}

void checkReceipt(const smpp::MessageFields &message) {
  std::optional<DeliveryReceipt> receipt;
  try {
    receipt = smpp::receiptOf(message);
  } catch (const SmppError &) {
    return;
  }
  if (!receipt)
    return;
  FUZZ_CHECK(!receipt->messageId.isEmpty(), QString());
  smpp::ReceiptMatcher matcher;
  matcher.expect(1, {receipt->messageId});
  const auto settled = matcher.take(*receipt);
  FUZZ_CHECK(settled.has_value() == (receipt->outcome != DeliveryReceipt::Outcome::Pending),
             receipt->messageId);
  FUZZ_CHECK(!settled || settled->recipient == 1, QString());
}

void read(const smpp::Pdu &pdu) {
  using namespace smpp::command_id;
  try {
    switch (pdu.commandId) {
    case DeliverSm:
      checkReceipt(smpp::readDeliverSm(pdu));
      break;
    case SubmitSmResp:
      smpp::readSubmitSmResp(pdu);
      break;
    case BindTransceiverResp:
    case BindTransmitterResp:
      smpp::readBindResp(pdu);
      break;
    default:
      break;
    }
  } catch (const SmppError &) {
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  QByteArray buffer;
  QByteArray fed;
  QByteArray taken;
  size_t at = 0;
  while (at < size) {
    const size_t announced = data[at++];
    const size_t length = std::min(announced, size - at);
    const QByteArray got = fuzz::bytes(data + at, length);
    at += length;
    buffer += got;
    fed += got;
    try {
      while (const auto pdu = smpp::takePdu(buffer)) {
        FUZZ_CHECK(pdu->toBytes().size() >= smpp::kHeaderLength, QString());
        taken += pdu->toBytes();
        read(*pdu);
      }
    } catch (const SmppError &) {
      FUZZ_CHECK(buffer.size() >= 4, QString());
      const quint32 length = lengthAtFront(buffer);
      FUZZ_CHECK(length < quint32(smpp::kHeaderLength) || length > smpp::kMaxPduLength,
                 QString::number(length));
      return 0;
    }
    FUZZ_CHECK(taken + buffer == fed, QString::fromLatin1(fed.toHex()));
  }
  return 0;
}
