#pragma once
// The message service failures a modem reports as "+CMS ERROR: n" (3GPP TS 27.005, 3.2.5):
// 0-127 are the network's RP causes (3GPP TS 24.011, E.2), 128-255 the service centre's
// failure causes (3GPP TS 23.040, 9.2.3.22), 300-500 the modem's own, 512 on its maker's.
#include <QString>

namespace cms_error {

// The meaning of code in the standard's words.
QString meaning(int code);
// "+CMS ERROR: 38 (network out of order)"
QString describe(int code);

} // namespace cms_error
