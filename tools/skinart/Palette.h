#pragma once
// The colours of the light sky-blue skin, in one place so that every part agrees. Some of them
// are read back by the program as colours (see the comments), so changing one changes the look
// of whole controls, not only of the picture it sits in.
#include "tools/skinart/Raster.h"

namespace art::pal {

// Window and menu frame: a dark teal outline with a light sky inner line. The program mixes
// these two 67 % for every one-pixel frame it draws (100, 171, 202), so they are fixed.
inline const Color Outline = C(25, 85, 95);
inline const Color InnerLine = C(137, 214, 255);
// The title bar's reference pixel: the whole skin is recoloured relative to this colour's HSV.
inline const Color Reference = C(71, 206, 241);
// Client background of every window and view.
inline const Color Client = C(240, 248, 253);
// Top of the soft strip under the title (fades into Client over 18 rows).
inline const Color ClientTop = C(212, 237, 250);
// Tall bottom bar (status area) body: top and bottom of its vertical gradient.
inline const Color StatusTop = C(232, 245, 252);
inline const Color StatusBottom = C(186, 226, 246);
inline const Color StatusHighlight = C(255, 255, 255);

// Glossy sky faces (buttons, titles, highlights).
inline const Color White = C(255, 255, 255);
inline const Color Ink = C(36, 72, 98);  // dark glyph ink that works on light and sky faces
inline const Color InkSoft = C(72, 110, 136);
inline const Color SkyBorder = C(56, 156, 212);  // border of hot faces
inline const Color SkyDeep = C(38, 128, 182);    // border of pressed faces
inline const Color RestBorder = C(128, 178, 208);

// Menu: icon column and text area (top and bottom of their gradients), separator line.
inline const Color MenuIconTop = C(234, 245, 252);
inline const Color MenuIconBottom = C(208, 233, 248);
inline const Color MenuTextTop = C(255, 255, 255);
inline const Color MenuTextBottom = C(244, 250, 254);
inline const Color MenuSeparator = C(178, 210, 230);

// Skinned edit borders: at rest, and the two lines when the pointer is over the box.
inline const Color EditRest = C(130, 182, 211);
inline const Color EditHotOuter = C(48, 158, 220);
inline const Color EditHotInner = C(178, 224, 248);

}  // namespace art::pal
