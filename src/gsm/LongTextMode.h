#pragma once
// How a text longer than one SMS goes out over the modem.
enum class LongTextMode {
  Numbered, // separate messages labelled "(i/n)", each shown on its own
  Joined    // concatenated parts with a user data header, shown by the phone as one message
};
