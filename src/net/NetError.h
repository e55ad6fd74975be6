#pragma once
#include "common/Error.h"

// libcurl itself failed: it could not start, make a handle or a list, or refused an option.
// The clients above report it as their own kind of failure, with this text.
BL_ERROR_CLASS(NetError, AppError)
