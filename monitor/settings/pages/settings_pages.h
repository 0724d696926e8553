#pragma once

// The three settings pages of the "Setting" panel: each edits a copy of its
// settings in its own choice marks and fields, and Apply, Cancel and Default
// act on that page alone. The page on view is CurrentSettingsPage.
//
// Still to come. Made by the main window like the display's behaviours, it
// will be given: views of the pages' controls, the settings group and its
// save, the protocol window (to switch the link), the indicator codes shown
// now (to restart a countdown on Apply), and as calls the window's countdown
// operations. SBSettingP1Click ... and BuSettingP1ApplyClick ... become thin
// calls into it.
class SettingsPages {};
