#include "smpp/DeliveryReceipt.h"
