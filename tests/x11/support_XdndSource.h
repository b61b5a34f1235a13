#pragma once
// A drag source for the tests, as a file manager is one: it offers a text/uri-list over XDND
// (version 5) to whatever window lies under a point of the screen, reports what the target
// answered, and hands the list over when the target asks for it after the drop. It speaks to
// the server through a connection of its own and waits for the target's answers as events,
// never for a fixed time.
#include <string>
#include <vector>

#include "platform/gfx/Types.h"

struct _XDisplay;

class TXdndSource {
 public:
  // Types offered besides text/uri-list, in front of it (a compositor's Wayland bridge lists
  // another type first).
  TXdndSource(const std::string& display, std::string uriList,
              std::vector<std::string> typesBefore = {});
  ~TXdndSource();
  TXdndSource(const TXdndSource&) = delete;
  TXdndSource& operator=(const TXdndSource&) = delete;

  // Enters the XdndAware window under the root point and moves to it; true when an XdndStatus
  // came back, with its accept flag in *accepted.
  bool MoveTo(TPoint root, bool* accepted);
  // Drops where the last move went; answers the target's request for the data and waits for
  // XdndFinished. leaveAfterDrop sends XdndLeave right behind the drop, as the Wayland bridge
  // does. True when the target finished, with its success flag in *succeeded.
  bool Drop(bool leaveAfterDrop, bool* succeeded);
  // How often the target asked for the data.
  int Requests() const { return FRequests; }

 private:
  bool WaitForClientMessage(unsigned long type, long* data, int timeoutMs);
  void Send(unsigned long type, long l1, long l2, long l3, long l4);
  void Answer(void* request);
  unsigned long ServerTime();
  unsigned long Intern(const char* name);

  _XDisplay* FDpy = nullptr;
  unsigned long FWindow = 0;  // ours: owns XdndSelection
  unsigned long FTarget = 0;
  unsigned long FTime = 0;
  std::string FUris;
  std::vector<std::string> FTypes;  // all offered, text/uri-list last
  int FRequests = 0;
};
