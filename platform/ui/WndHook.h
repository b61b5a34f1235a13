#pragma once
// Hooks on a control's message chain that come off in any order.
//
// A component that wants to see a control's messages (a frame drawn around a form, docking, a
// dialog) holds a TWndProcHook. The hook sees every message that reaches the control through its
// WindowProc, newest hook first, and passes the message on by calling Next; the last link is
// the control's own WndProc. Unhooking (or destroying the holder) takes out exactly that link
// and leaves every other hook chained in its order, whichever was added first or last. When the
// control goes first, its holders are told, so a holder never touches a freed control.
//
// Replacing TControl::WindowProc by assignment still works and wraps the whole chain; a
// component must not do it, because it cannot put the old value back safely once someone else
// replaced it in turn.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Controls.h"

// One link: handle the message, call Next(Message) to pass it on (or don't, to keep it).
using TWndHookProc = std::function<void(TMessage& Message, const TWndMethod& Next)>;

class TWndProcHook {
 public:
  TWndProcHook() = default;
  TWndProcHook(TControl* Control, TWndHookProc Proc) { Hook(Control, std::move(Proc)); }
  ~TWndProcHook() { Unhook(); }
  TWndProcHook(const TWndProcHook&) = delete;
  TWndProcHook& operator=(const TWndProcHook&) = delete;

  // Hooks Control (after unhooking from whatever this held before). A null control only unhooks.
  void Hook(TControl* Control, TWndHookProc Proc);
  void Unhook();
  TControl* Control() const { return FControl; }
  bool Hooked() const { return FControl != nullptr; }

 private:
  friend class TWndHookChain;
  TControl* FControl = nullptr;
  uint64_t FId = 0;
};

// The hooks of one control, kept by the control once the first hook arrives.
class TWndHookChain {
 public:
  explicit TWndHookChain(TControl* Control) : FControl(Control) {}
  // The control is going: every holder lets go of it.
  ~TWndHookChain();
  TWndHookChain(const TWndHookChain&) = delete;
  TWndHookChain& operator=(const TWndHookChain&) = delete;

  // Runs a message through the hooks added before the one with id Below (all of them by
  // default), newest first, and then through the control's WndProc.
  void Call(TMessage& Message, uint64_t Below = UINT64_MAX);
  int Count() const { return static_cast<int>(FLinks.size()); }

 private:
  friend class TWndProcHook;
  struct TLink {
    uint64_t Id;
    TWndHookProc Proc;
    TWndProcHook* Holder;
  };
  uint64_t Add(TWndProcHook* Holder, TWndHookProc Proc);
  void Remove(uint64_t Id);

  TControl* FControl;
  // Oldest first. Shared, so that a link that is removed while it runs lives until it returns.
  std::vector<std::shared_ptr<TLink>> FLinks;
  uint64_t FNextId = 1;
};
