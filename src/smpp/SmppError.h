#pragma once
// What went wrong with the SMSC: the link, the bind, or a PDU that could not be read.
#include "common/Error.h"

BL_ERROR_CLASS(SmppError, AppError)
