#pragma once
// The icons the catalogue's tools are drawn with. A tool made from a desktop entry keeps the
// entry's icon name (its Icon attribute) and shows that icon; a tool without one whose program
// an installed application starts shows that application's icon (a terminal shows the
// terminal's icon rather than the one every program shares); any other tool its file type's.
// Worked out when the catalogue is built, so that a paint only looks pictures up.
#include "catalogue/InstalledApps.h"

class TLtXmlElement;
class TFileIcons;

// Gives Icons the names for the tools under Root (null: none) and for the programs of the
// applications installed at Places. Call after Icons.Forget().
void LendToolIcons(const TLtXmlElement* Root, TFileIcons& Icons, const TLtAppPlaces& Places);
