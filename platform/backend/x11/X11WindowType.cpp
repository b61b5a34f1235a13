// The window type a top-level window states to the window manager, and the switch to a dock
// window while the window is docked at a screen edge.
//
// Several window managers (among them the ones of the big Wayland desktops, for programs under
// Xwayland) pull a normal or utility window fully back onto the screen when it asks to stand
// partly off it, which would stop a docked window from sliding out of sight. A dock window is
// left where it asks. The managers that do this follow a change of the type on a mapped window
// at once, so the switch needs no unmapping and mapping again, and nothing flickers; the window
// keeps its stacking (_NET_WM_STATE_ABOVE holds) and stays off the taskbar. What a dock window
// loses is the keyboard focus on a click: those managers give it to no dock, so a docked window
// takes it itself when clicked (HandleXEvent). A manager that pulls even dock windows back
// (or ignores the change) leaves the window to the override-redirect fallback of SetBounds.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/backend/x11/X11Window.h"

void TX11Window::StateWindowType() {
  const TX11Atoms& at = FDisplay.Atoms();
  ::Atom type = at._NET_WM_WINDOW_TYPE_NORMAL;
  if (FOptions.Kind == TX11WindowKind::Dialog) type = at._NET_WM_WINDOW_TYPE_DIALOG;
  if (FOptions.Kind == TX11WindowKind::Popup) type = at._NET_WM_WINDOW_TYPE_POPUP_MENU;
  if (FOptions.Kind == TX11WindowKind::Normal && FOptions.Docked)
    type = FDisplay.InternAtom("_NET_WM_WINDOW_TYPE_DOCK");
  XChangeProperty(FDisplay.Dpy(), FWindow, at._NET_WM_WINDOW_TYPE, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&type), 1);
}

void TX11Window::SetDocked(bool on) {
  if (FOptions.Docked == on) return;
  FOptions.Docked = on;
  StateWindowType();
  XFlush(FDisplay.Dpy());
}
