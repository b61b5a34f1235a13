#pragma once
// What the window system holds at a moment: windows not yet destroyed (hidden message windows
// included) and running timers. A long run compares these to find what grows.
struct TLtWindowCensus {
  int Windows = 0;
  int Timers = 0;
};

TLtWindowCensus LtTakeWindowCensus();
