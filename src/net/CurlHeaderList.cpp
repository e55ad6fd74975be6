/*
 * Owns a libcurl string list built line by line; each append either grows it or throws.
 */
#include "net/CurlHeaderList.h"

#include "net/NetError.h"

namespace net {

CurlHeaderList::CurlHeaderList(const QList<QByteArray> &lines) {
  try {
    for (const QByteArray &line : lines)
      append(line);
  } catch (...) {
    curl_slist_free_all(list_); // no destructor runs for a constructor that throws
    throw;
  }
}

CurlHeaderList::~CurlHeaderList() {
  curl_slist_free_all(list_);
}

void CurlHeaderList::append(const QByteArray &line) {
  // list_ is replaced only when the append succeeds, so after a failure the earlier lines are
  // still owned and freed.
  curl_slist *grown = curl_slist_append(list_, line.constData());
  if (!grown)
    throw NetError(QStringLiteral("Out of memory while building a list for the network library"));
  list_ = grown;
}

} // namespace net
