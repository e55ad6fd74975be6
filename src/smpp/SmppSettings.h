#pragma once
// The SMPP account the SMPP sub-page stores (the RB_OPTIONS columns SMPP*): where the SMSC is,
// how the program binds to it and how hard it may push. Read once when a channel opens.
#include <QString>

struct SmppSettings {
  enum class Bind { Transmitter, Transceiver };

  QString host;
  int port = 2775;
  QString systemId;
  QString password;
  QString systemType;
  QString sourceAddress; // empty: the SMSC fills in the account's default
  int sourceTon = 5;     // alphanumeric
  int sourceNpi = 0;
  Bind bind = Bind::Transceiver; // a transmitter gets no receipts on its connection
  int window = 10;               // submit_sm requests in flight at once
  int maxPerSecond = 0;          // 0: no cap
  int enquireLinkSeconds = 30;   // quiet time before the link is checked
  bool tls = false;
  bool reports = false; // registered_delivery: the SMSC sends a receipt for every part
};
