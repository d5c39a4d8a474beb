// The main window's skin.
#include "dvr/shell/main_dialog.h"

namespace dvr {

// The plain window needs no bitmaps; the skinned one loads them here.
void CDvrMainDlg::LoadSkin() {}

}  // namespace dvr
