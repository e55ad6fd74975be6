/*
 * Turns a command_id into its SMPP 3.4 name by a linear search of a constant table. Any id the
 * table does not list comes back as "0x" and eight hex digits.
 */
#include "smpp/CommandId.h"

#include <array>

namespace smpp::command_id {

namespace {

struct Named {
  quint32 id;
  const char *name;
};
// The count in the array's type must match the entries listed, so adding an id means raising it.
constexpr std::array<Named, 27> kNames = {{
    {GenericNack, "generic_nack"},
    {BindReceiver, "bind_receiver"},
    {BindReceiverResp, "bind_receiver_resp"},
    {BindTransmitter, "bind_transmitter"},
    {BindTransmitterResp, "bind_transmitter_resp"},
    {QuerySm, "query_sm"},
    {QuerySmResp, "query_sm_resp"},
    {SubmitSm, "submit_sm"},
    {SubmitSmResp, "submit_sm_resp"},
    {DeliverSm, "deliver_sm"},
    {DeliverSmResp, "deliver_sm_resp"},
    {Unbind, "unbind"},
    {UnbindResp, "unbind_resp"},
    {ReplaceSm, "replace_sm"},
    {ReplaceSmResp, "replace_sm_resp"},
    {CancelSm, "cancel_sm"},
    {CancelSmResp, "cancel_sm_resp"},
    {BindTransceiver, "bind_transceiver"},
    {BindTransceiverResp, "bind_transceiver_resp"},
    {Outbind, "outbind"},
    {EnquireLink, "enquire_link"},
    {EnquireLinkResp, "enquire_link_resp"},
    {SubmitMulti, "submit_multi"},
    {SubmitMultiResp, "submit_multi_resp"},
    {AlertNotification, "alert_notification"},
    {DataSm, "data_sm"},
    {DataSmResp, "data_sm_resp"},
}};

} // namespace

QString name(quint32 id) {
  for (const Named &n : kNames)
    if (n.id == id)
      return QString::fromLatin1(n.name);
  // Zero-padded to eight digits: 0x104 is not listed and gives "0x00000104".
  return QStringLiteral("0x%1").arg(id, 8, 16, QLatin1Char('0'));
}

} // namespace smpp::command_id
