#pragma once
// The states a run and each of its recipients go through, as the journal tables store them.
namespace journal {

enum class RunState {
  Running = 0,
  Finished = 1,    // every recipient tried
  Stopped = 2,     // the operator stopped it
  Failed = 3,      // a database error, or the modem not ready when continuing
  Interrupted = 4, // the program died while it ran
};

enum class ItemState {
  Waiting = 0,  // never tried
  InFlight = 1, // the message is on its way; only ever seen in the journal while a run goes
  Accepted = 2,
  Refused = 3,
  Unknown = 4, // was in flight when the program died: it may or may not have gone out
  Skipped = 5, // not sent: the contact is gone, or a later run has taken it
  Delivered = 6,
  OptedOut = 7, // not sent: the number is on the opt-out list
  Undelivered = 8, // accepted, but the network reported it could not be delivered
};

// What the operator decides for the unknown recipients before a run is continued.
enum class UnknownChoice {
  SendAgain, // they become waiting and are sent with the rest
  CountSent, // they are recorded as accepted (the gateway or the phone shows they went out)
  Leave,     // they stay unknown and are not sent
};

} // namespace journal
