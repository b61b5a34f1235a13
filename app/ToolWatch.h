#pragma once
// The main window's live "missing" marks: a tool whose program file disappears turns grey in
// the tree and the bar, and back when the file returns, without a rebuild. The programs'
// folders are watched (TLtPathWatch); when there are too many of them to watch, every tool is
// checked again whenever the window is shown.
#include <memory>
#include <string>
#include <vector>

#include "platform/os/PathWatch.h"
#include "platform/ui/WndHook.h"

class TForm1;

class TToolWatch : public TComponent {
 public:
  // Owned by the form; follows each build of its presentation from now on.
  explicit TToolWatch(TForm1* Form, size_t MaxFolders = 256);
  ~TToolWatch() override;

  // Checks every tool's program again, repaints the rows whose mark changed and watches the
  // programs' folders anew.
  void Recheck();
  bool Complete() const { return FWatch.Complete(); }

 private:
  TForm1* FForm;
  TLtPathWatch FWatch;
  TWndProcHook FHook;
};
