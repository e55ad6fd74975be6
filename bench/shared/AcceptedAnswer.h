#pragma once
// The gateway's answer to SendSMS that accepts a message as number 57, the one the benchmark
// gateways give to every request.
#include <QByteArray>

inline const QByteArray acceptedAnswer =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
    "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><SendSMSResponse "
    "xmlns=\"http://sms.test/ns\"><SendSMSResult><int>57</int><int>0</int><int>2</int></SendSMSResult>"
    "</SendSMSResponse></soap:Body></soap:Envelope>";
