#pragma once
// The executable folder of a test whose gateway is a local one: kyv.ini names its address.
#include "GatewayTestFiles.h"
#include "RefusingPort.h"
#include "support/AppFolder.h"

class GatewayFolder : public AppFolder {
public:
  explicit GatewayFolder(const QString &gatewayUrl) {
    keepTrafficLocal();
    pointAt(gatewayUrl);
  }
  void pointAt(const QString &gatewayUrl) { writeText("kyv.ini", "[gateway]\r\nUrl=" + gatewayUrl + "\r\n"); }
};
