// What quickwiz32 calls of uiparts32 through its import table.
#pragma once

namespace ks::quickwiz {

// uiparts32's KSCInitControlsS: its modules started; false when one failed.
bool InitToolkitControls();

}  // namespace ks::quickwiz
