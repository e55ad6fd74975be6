#pragma once
// The command_id values of SMPP 3.4 (section 5.1.2.1) the program sends or may receive.
// A response is its request's id with the top bit set.
#include <QString>

namespace smpp::command_id {

constexpr quint32 kResponse = 0x80000000;

constexpr quint32 GenericNack = 0x80000000;
constexpr quint32 BindReceiver = 0x00000001;
constexpr quint32 BindReceiverResp = 0x80000001;
constexpr quint32 BindTransmitter = 0x00000002;
constexpr quint32 BindTransmitterResp = 0x80000002;
constexpr quint32 QuerySm = 0x00000003;
constexpr quint32 QuerySmResp = 0x80000003;
constexpr quint32 SubmitSm = 0x00000004;
constexpr quint32 SubmitSmResp = 0x80000004;
constexpr quint32 DeliverSm = 0x00000005;
constexpr quint32 DeliverSmResp = 0x80000005;
constexpr quint32 Unbind = 0x00000006;
constexpr quint32 UnbindResp = 0x80000006;
constexpr quint32 ReplaceSm = 0x00000007;
constexpr quint32 ReplaceSmResp = 0x80000007;
constexpr quint32 CancelSm = 0x00000008;
constexpr quint32 CancelSmResp = 0x80000008;
constexpr quint32 BindTransceiver = 0x00000009;
constexpr quint32 BindTransceiverResp = 0x80000009;
constexpr quint32 Outbind = 0x0000000B;
constexpr quint32 EnquireLink = 0x00000015;
constexpr quint32 EnquireLinkResp = 0x80000015;
constexpr quint32 SubmitMulti = 0x00000021;
constexpr quint32 SubmitMultiResp = 0x80000021;
constexpr quint32 AlertNotification = 0x00000102;
constexpr quint32 DataSm = 0x00000103;
constexpr quint32 DataSmResp = 0x80000103;

inline bool isResponse(quint32 id) {
  return (id & kResponse) != 0;
}
// The SMPP 3.4 name ("submit_sm_resp"); "0x%08x" for an id it does not define.
QString name(quint32 id);

} // namespace smpp::command_id
