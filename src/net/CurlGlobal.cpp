#include "net/CurlGlobal.h"

#include "net/NetError.h"

#include <curl/curl.h>

#include <mutex>

namespace net {

namespace {

CURLcode initialised = CURLE_OK;

void initialiseOnce() {
  static std::once_flag once;
  std::call_once(once, [] { initialised = curl_global_init(CURL_GLOBAL_ALL); });
}

// curl_global_init is not thread-safe: run it when the program starts, before any worker
// thread exists.
const bool initialisedAtStart = [] {
  initialiseOnce();
  return true;
}();

} // namespace

void ensureCurlInitialised() {
  initialiseOnce();
  if (initialised != CURLE_OK)
    throw NetError(QStringLiteral("The network library could not be initialised: %1")
                       .arg(QString::fromUtf8(curl_easy_strerror(initialised))));
}

} // namespace net
