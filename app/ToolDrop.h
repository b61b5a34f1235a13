#pragma once
// Files dropped onto the launcher become tools: an executable starts itself, a desktop entry
// starts what it describes, anything else (a document, a folder) is opened with the desktop's
// handler. The main window saves each drop at once; the settings dialog keeps it with its other
// edits until OK.
#include <string>
#include <vector>

#include "catalogue/DesktopEntry.h"
#include "catalogue/LtXmlDoc.h"
#include "platform/ui/DragDrop.h"

class TForm1;
class TForm5;

// The tool for one dropped path; false with a reason for the user when the path cannot be one
// (gone, a name the catalogue cannot hold, a desktop entry that cannot be read). SearchPath is
// $PATH, where the desktop's handler and an entry's program are looked for.
// What one dropped path becomes is told in the terms of a desktop entry's tool (Icon empty
// unless it is one).
bool MakeDroppedTool(const std::string& Path, const std::string& SearchPath, TLtDesktopTool& Out,
                     std::string& Error);

// What adding a drop to a document did.
struct TDropOutcome {
  int Group = -1;   // index of the group the tools went to; -1 when nothing could be added
  int Select = -1;  // index in that group of the tool to select: the last one added or found
  int Added = 0;    // tools new to the document
  std::vector<std::string> Errors;  // one line per path that became no tool
};

// Adds the tools for Files to group Group of Root; a Group that names none gets a new group
// "新建组" at the end (made only when some path becomes a tool). A tool that is already in the
// group (same program and parameters, as the import dialog decides) is not added again but
// selected.
TDropOutcome AddDroppedTools(TLtXmlElement* Root, int Group, const std::vector<std::string>& Files,
                             const std::string& SearchPath);

// The message for what could not be added; empty when everything was.
std::string DropReport(const std::vector<TLtUriRefusal>& Refused,
                       const std::vector<std::string>& Errors);

// A drop on the main window: into the group under the point (a tree row or a bar page), else
// the selected group, else a new one; saved at once, then shown and selected.
void DropOnMainWindow(TForm1& Form, const TLtDropFiles& Drop);
// A drop on the settings dialog's tool list: into the selected group, else a new one.
void DropOnToolList(TForm5& Dialog, const TLtDropFiles& Drop);
