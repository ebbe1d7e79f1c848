#pragma once
// The finished spread's own controls, right of its interpretation list: the note (and, later, the share;
// see knopka.hpp for their places). They show once every position holds a card and no layer is open.
#include <string>

namespace tarot {

// The note of the reading on r_rasklad; empty at each new reading.
inline std::string zametka_rasklada;

void place_reading_controls();

}  // namespace tarot
