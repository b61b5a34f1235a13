#include "platform/ui/WndHook.h"

#include <algorithm>

void TWndProcHook::Hook(TControl* Control, TWndHookProc Proc) {
  Unhook();
  if (!Control || !Proc) return;
  FId = Control->WindowHooks().Add(this, std::move(Proc));
  FControl = Control;
}

void TWndProcHook::Unhook() {
  if (!FControl) return;
  TControl* c = FControl;
  FControl = nullptr;
  c->WindowHooks().Remove(FId);
  FId = 0;
}

TWndHookChain::~TWndHookChain() {
  for (auto& link : FLinks)
    if (link->Holder) link->Holder->FControl = nullptr;
}

uint64_t TWndHookChain::Add(TWndProcHook* Holder, TWndHookProc Proc) {
  uint64_t id = FNextId++;
  FLinks.push_back(std::make_shared<TLink>(TLink{id, std::move(Proc), Holder}));
  return id;
}

void TWndHookChain::Remove(uint64_t Id) {
  FLinks.erase(
      std::remove_if(FLinks.begin(), FLinks.end(), [Id](const auto& l) { return l->Id == Id; }),
      FLinks.end());
}

void TWndHookChain::Call(TMessage& Message, uint64_t Below) {
  // The next link is looked up when it is called, not fixed in advance: a hook may add or remove
  // hooks (itself included) while it handles a message, and the chain below it stays intact.
  std::shared_ptr<TLink> link;
  for (auto it = FLinks.rbegin(); it != FLinks.rend(); ++it)
    if ((*it)->Id < Below) {
      link = *it;
      break;
    }
  if (!link) {
    FControl->WndProc(Message);
    return;
  }
  const uint64_t id = link->Id;
  link->Proc(Message, [this, id](TMessage& M) { Call(M, id); });
}
