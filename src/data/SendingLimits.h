#pragma once
// How hard a run may drive the gateway: the messages in flight at once and the most messages
// a second, kept in the options row (the first row of RB_OPTIONS, columns INFLIGHT and
// RATECAP).
class Attachment;

struct SendingLimits {
  int inFlight = 16; // 1..256
  int rateCap = 0;   // messages a second; 0: no cap
};

// Reads the limits in a transaction of its own. A missing row or a NULL gives the default;
// a stored value out of range is taken as the nearest allowed one. Fails with DatabaseError.
SendingLimits readSendingLimits(Attachment &db);
