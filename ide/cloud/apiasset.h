#pragma once
// The "Asset" and "Template" (cloud tables) sub-clients.
#include "ide/cloud/apisubclient.h"

class TQuorvelApiAsset : public TQuorvelApiSubClient {
public:
  using TQuorvelApiSubClient::TQuorvelApiSubClient;
};

class TQuorvelApiTemplate : public TQuorvelApiSubClient {
public:
  using TQuorvelApiSubClient::TQuorvelApiSubClient;
};
