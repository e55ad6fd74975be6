#pragma once
#include "common/Error.h"

// Any failure of a gateway call: no connection, time-out, HTTP status, wrong content type,
// SOAP fault or an unreadable answer. The text is what the operator and the result list see.
BL_ERROR_CLASS(GatewayError, AppError)
// No connection to the gateway could be made: the request never left this computer.
BL_ERROR_CLASS(GatewayUnreachable, GatewayError)
// The request may have reached the gateway, but no answer came (time-out, connection
// dropped): the message may or may not have been accepted.
BL_ERROR_CLASS(GatewayNoAnswer, GatewayError)
