#pragma once
// The "Param" sub-client: the project's units.
#include "ide/cloud/apisubclient.h"

class TQuorvelApiParam : public TQuorvelApiSubClient {
public:
  using TQuorvelApiSubClient::TQuorvelApiSubClient;
};
