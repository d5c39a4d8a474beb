// Carries out what the administration sheet's OK decided (PlanSheetOk, PlanFrameRates) on the
// main window: the registry, the settings file, the live values, the day log and the labels.
#pragma once

#include "dvr/admin/admin_values.h"

namespace dvr {

class CDvrMainDlg;

// The sheet's OK. A root whose registry value cannot be written keeps its old value (after
// string 290); a settings file that cannot be written is reported once, the change stays in
// force until the program ends.
void ApplySheetOk(CDvrMainDlg& main, AdminEdits edits);

// The frame rates, once the sheet has closed after OK: changed display rates restart their
// channel's capture, changed record rates take effect with the next record file.
void ApplyFrameRates(CDvrMainDlg& main, const AdminEdits& edits);

}  // namespace dvr
