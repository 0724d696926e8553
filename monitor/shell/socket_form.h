#pragma once
#include "framework/form.h"

// Holds a client and a server socket setting on port 4567, both inactive;
// nothing in the program uses them, so no socket is ever opened.
class TSocketForm : public framework::Form {
 public:
  TSocketForm() : framework::Form("SocketForm") {}
  struct SocketSetting {
    int port = 4567;
    bool active = false;
  };
  SocketSetting ClientSocket1, ServerSocket1;
};
