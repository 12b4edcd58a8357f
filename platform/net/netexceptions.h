// Exceptions of the network layer.
#pragma once

#include "platform/rtl/exceptions.h"

// A request could not be made at all (bad request data) or got no HTTP answer.
QV_DECLARE_EXCEPTION(ENetHTTPClientException, Exception);
// Raised by the REST request when an execution fails.
QV_DECLARE_EXCEPTION(ERESTException, Exception);
