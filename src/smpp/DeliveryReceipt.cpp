/*
 * Turns a deliver_sm into a delivery receipt. receiptOf first checks the esm_class receipt bit. It
 * then takes the text from short_message, or from message_payload when short_message is empty,
 * decoding it as UCS-2 or Latin-1 by data_coding. parseReceiptText cuts that text into key:value
 * fields. The receipted_message_id, message_state and network_error_code TLVs then override or
 * fill in id, stat, outcome and error. A receipt left without an id throws.
 */
#include "smpp/DeliveryReceipt.h"
#include "smpp/MessageFields.h"
#include "smpp/SmppError.h"

#include <QRegularExpression>

#include <array>

namespace smpp {

namespace {

using Outcome = DeliveryReceipt::Outcome;

// message_state (SMPP 3.4 section 5.2.28) and the receipt's word for it.
struct State {
  // message_state value as the TLV carries it.
  quint8 value;
  const char *stat;
  Outcome outcome;
};
// Each message_state value with its seven-letter stat word and the outcome that word stands for.
constexpr std::array<State, 8> kStates = {{
    {1, "ENROUTE", Outcome::Pending},
    {2, "DELIVRD", Outcome::Delivered},
    {3, "EXPIRED", Outcome::Expired},
    {4, "DELETED", Outcome::Undelivered},
    {5, "UNDELIV", Outcome::Undelivered},
    {6, "ACCEPTD", Outcome::Pending},
    {7, "UNKNOWN", Outcome::Pending},
    {8, "REJECTD", Outcome::Undelivered},
}};

// Null for any value outside the eight listed, which makes receiptOf ignore the TLV.
const State *stateOf(quint8 value) {
  for (const State &s : kStates)
    if (s.value == value)
      return &s;
  return nullptr;
}

// The words written out ("DELIVERED", "UNDELIVERABLE") share their first five letters with
// the seven-letter forms.
struct StatPrefix {
  const char *prefix;
  Outcome outcome;
};
// Matched against the start of the upper-cased word, so DELIVRD and DELIVERED both give Delivered.
// ENROUTE, ACCEPTD and UNKNOWN match no prefix and fall through to Pending.
constexpr std::array<StatPrefix, 5> kStatPrefixes = {{
    {"DELIV", Outcome::Delivered},
    {"UNDEL", Outcome::Undelivered},
    {"REJEC", Outcome::Undelivered},
    {"DELET", Outcome::Undelivered},
    {"EXPIR", Outcome::Expired},
}};

QString receiptText(const MessageFields &m) {
  QByteArray bytes = m.shortMessage;
  // An empty short_message means the text travels in message_payload. With neither present, the
  // text is empty.
  if (bytes.isEmpty())
    bytes = findTlv(m.tlvs, tlv_tag::MessagePayload).value_or(QByteArray());
  // Every coding but UCS-2 is read one octet per character, so an ASCII receipt reads the same
  // under GSM 7 or Latin-1.
  if (m.dataCoding != data_coding::kUcs2)
    return QString::fromLatin1(bytes);
  QString text;
  // Two octets per character, high octet first. An odd last octet is dropped: 00 69 00 gives "i".
  for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
    text.append(QChar(char16_t(quint8(bytes[i]) << 8 | quint8(bytes[i + 1]))));
  return text;
}

QString cOctetValue(const QByteArray &value) {
  // A TLV value read as a C-octet string: it stops at the first NUL, or takes the whole value when
  // there is none, and is then trimmed.
  const qsizetype end = value.indexOf('\0');
  return QString::fromLatin1(end < 0 ? value : value.first(end)).trimmed();
}

} // namespace

DeliveryReceipt::Outcome outcomeOfStat(QStringView stat) {
  const QString word = stat.trimmed().toString().toUpper();
  for (const StatPrefix &p : kStatPrefixes)
    if (word.startsWith(QLatin1String(p.prefix)))
      return p.outcome;
  return Outcome::Pending;
}

DeliveryReceipt parseReceiptText(QStringView text) {
  // A key counts only at the start of the text or after whitespace, so the "id:" inside "xid:" is
  // not a key. "submit date" and "submit_date" both match, in any case.
  static const QRegularExpression key(
      QStringLiteral(R"((?:^|\s)(id|sub|dlvrd|submit[ _]date|done[ _]date|stat|err|text):)"),
      QRegularExpression::CaseInsensitiveOption);
  struct Field {
    QString name;
    qsizetype valueStart;
    qsizetype keyStart;
  };
  QList<Field> fields;
  for (auto it = key.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    const QString name = match.captured(1).toLower();
    fields.append({name, match.capturedEnd(0), match.capturedStart(0)});
    if (name == QLatin1String("text"))
      break; // the message's own first characters: anything may follow
  }
  DeliveryReceipt receipt;
  for (qsizetype i = 0; i < fields.size(); ++i) {
    // A value runs up to where the next key's match starts, which includes the space before that
    // key, and is then trimmed. The last value runs to the end of the text. "id:42 stat:DELIVRD"
    // gives id "42" and stat "DELIVRD".
    const qsizetype end = i + 1 < fields.size() ? fields.at(i + 1).keyStart : text.size();
    const QString value =
        text.sliced(fields.at(i).valueStart, end - fields.at(i).valueStart).trimmed().toString();
    const QString &name = fields.at(i).name;
    // The first occurrence of a key wins. sub, dlvrd, the dates and text are found only so they
    // can bound the values next to them.
    if (name == QLatin1String("id") && receipt.messageId.isEmpty())
      receipt.messageId = value;
    else if (name == QLatin1String("stat") && receipt.stat.isEmpty())
      receipt.stat = value;
    else if (name == QLatin1String("err") && receipt.error.isEmpty())
      receipt.error = value;
  }
  receipt.outcome = outcomeOfStat(receipt.stat);
  return receipt;
}

std::optional<DeliveryReceipt> receiptOf(const MessageFields &deliverSm) {
  // Without the receipt bit it is an ordinary message, and nothing here throws.
  if ((deliverSm.esmClass & esm_class::kReceipt) == 0)
    return std::nullopt;
  DeliveryReceipt receipt = parseReceiptText(receiptText(deliverSm));

  // The TLV id replaces the text's id only when something remains after cutting at the NUL and
  // trimming.
  if (const auto id = findTlv(deliverSm.tlvs, tlv_tag::ReceiptedMessageId)) {
    if (const QString tlvId = cOctetValue(*id); !tlvId.isEmpty())
      receipt.messageId = tlvId;
  }
  if (const auto state = findTlv(deliverSm.tlvs, tlv_tag::MessageState); state && state->size() == 1) {
    if (const State *s = stateOf(quint8(state->at(0)))) {
      // The text's word is kept when it means the same outcome, so "DELIVERED" with state 2 stays
      // "DELIVERED". Otherwise the state's own word replaces it.
      if (receipt.stat.isEmpty() || outcomeOfStat(receipt.stat) != s->outcome)
        receipt.stat = QString::fromLatin1(s->stat);
      // The TLV's outcome is final even where the text said something else.
      receipt.outcome = s->outcome;
    }
  }
  // network_error_code: the network's type, then its 16-bit code.
  if (const auto network = findTlv(deliverSm.tlvs, tlv_tag::NetworkErrorCode);
      network && network->size() == 3 && receipt.error.isEmpty())
    receipt.error = QString::number(quint8(network->at(1)) << 8 | quint8(network->at(2)));

  // Checked last, after the TLVs have had their chance to supply an id.
  if (receipt.messageId.isEmpty())
    throw SmppError(
        QStringLiteral("SMPP delivery receipt names no message: \"%1\"").arg(receiptText(deliverSm)));
  return receipt;
}

} // namespace smpp
