#pragma once

namespace handover {

// Puts every hand-over record back to its initial value, as at the start of the app: no selection, no
// waiting room, no finished game, board 0 and empty lists. Test fixtures call it before and after each
// test; a new record type adds its statics here.
void ResetAll();

}  // namespace handover
