#pragma once
#include <curl/curl.h>

#include <QByteArray>
#include <QList>

namespace net {

// Owns a list of lines handed to libcurl (CURLOPT_HTTPHEADER); it must outlive the transfers
// that use it.
class CurlHeaderList {
public:
  CurlHeaderList() = default;
  // Throws NetError when memory runs out.
  explicit CurlHeaderList(const QList<QByteArray> &lines);
  ~CurlHeaderList();
  CurlHeaderList(const CurlHeaderList &) = delete;
  CurlHeaderList &operator=(const CurlHeaderList &) = delete;

  void append(const QByteArray &line);
  curl_slist *get() const { return list_; }

private:
  curl_slist *list_ = nullptr;
};

} // namespace net
