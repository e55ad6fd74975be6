#pragma once

namespace net {

// libcurl's global state, initialised once per process before the first handle exists (it
// runs when the program starts; a failure then is thrown again here). Throws NetError.
void ensureCurlInitialised();

} // namespace net
