#pragma once
// The launcher's start-up, the same whichever backend shows its windows, in this order:
//   1. the skin's reference colour, read from its reference part (loaded for it), which a
//      new catalogue records as its colour scheme;
//   2. the catalogue, read, or created with that colour on a first start;
//   3. the main window on the document just read.
// Each step needs what the one before gave; the main window never reads the file itself.
#include <memory>
#include <string>

#include "catalogue/ToolsConfig.h"

class TForm1;
class TLtSkinManagers;

// The colour of the skin as shipped, from the reference pixel of its frame part. Zero when the
// part cannot be loaded.
TColorScheme SkinBaseScheme(TLtSkinManagers& Skin);

// Steps 1 and 2: the catalogue at File, or the default file with Skin's base colour when there
// is none yet. A file that exists but cannot be read raises (the text names the file) and is
// left as it is.
std::unique_ptr<TLtXmlDocument> LoadStartCatalogue(const std::string& File, TLtSkinManagers& Skin);

// Step 3: the application's main window on Document, created and shown (topmost, off the
// taskbar).
TForm1* CreateMainWindow(const std::string& File, std::unique_ptr<TLtXmlDocument> Document);

// The three steps with the program's own skin. Null when the catalogue cannot be read; Error
// then says why.
TForm1* StartLauncher(const std::string& File, std::string& Error);
