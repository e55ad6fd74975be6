#pragma once
// A wait for the SMSC cut short on purpose (a stop): nothing is wrong with the link.
#include "smpp/SmppError.h"

BL_ERROR_CLASS(SmppInterrupted, SmppError)
