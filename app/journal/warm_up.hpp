#pragma once
// SQLite's code run once, a piece at a time, on a scratch journal in memory. A wasm engine compiles each
// function when it is first called, so the journal's first opening and its first write would otherwise
// compile most of SQLite in one go: a seventh of a second on a phone, with the page frozen. Each piece is
// a few milliseconds; none touches the journal's file, so what the journal holds is never at stake.
#include <functional>
#include <vector>

namespace tarot::journal {

// The pieces, in order; each may run in a turn of its own. Run in any other order, or not all of them,
// they only warm less.
std::vector<std::function<void()>> warm_up_pieces();

}  // namespace tarot::journal
