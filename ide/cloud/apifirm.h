#pragma once
// The "Firm" and "Project" sub-clients.
#include "ide/cloud/apisubclient.h"

class TQuorvelApiFirm : public TQuorvelApiSubClient {
public:
  using TQuorvelApiSubClient::TQuorvelApiSubClient;
};

class TQuorvelApiProject : public TQuorvelApiSubClient {
public:
  using TQuorvelApiSubClient::TQuorvelApiSubClient;
};
